/*
 * Edits two corrections held as plain members beside their fields. The members start with the
 * constructor's values and change only in `accept`, so after Cancel the accessors still return
 * what was passed in.
 */
#include "app/dialogs/CChangeCorrection.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialogs/DialogLayout.h"
#include "display/GFloatSpinButton.h"

namespace quorvant {

CChangeCorrection::CChangeCorrection(double leqCorrection, double levelCorrection,
                                     double uncertainty, QWidget* parent)
    : QDialog(parent), m_leq(leqCorrection), m_level(levelCorrection), m_uncertainty(uncertainty)
{
    setWindowTitle(QStringLiteral("Change Correction"));
    auto* grid = new QGridLayout;
    m_leqField = AddDecimalField(grid, 0, QStringLiteral("Leq Correction (dB)"), -100, 100, 0.1);
    m_levelField =
        AddDecimalField(grid, 1, QStringLiteral("L/Lmax Correction (dB)"), -100, 100, 0.1);
    GFloatSpinButton* shown =
        AddDecimalField(grid, 2, QStringLiteral("Measurement Uncertainty (\u00b1dB)"), 0, 20, 0.1);
    m_leqField->SetValue(leqCorrection);
    m_levelField->SetValue(levelCorrection);
    shown->SetValue(uncertainty);
    shown->setEnabled(false);
    // The link runs one way: editing Leq from 1.5 to 2.0 sets the level correction to 2.0 too, but
    // the level can then be changed alone. Connecting after the fields are filled lets two
    // different stored corrections open unchanged.
    connect(m_leqField, &GFloatSpinButton::Edited, this,
            [this] { m_levelField->SetValue(m_leqField->GetValue()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangeCorrection::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangeCorrection::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CChangeCorrection::accept()
{
    // Copied before the base call, which emits `accepted`, so that slots connected to it already
    // read the new values.
    m_leq = m_leqField->GetValue();
    m_level = m_levelField->GetValue();
    QDialog::accept();
}

}  // namespace quorvant
