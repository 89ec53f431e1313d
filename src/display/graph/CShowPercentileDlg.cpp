/*
 * Builds one row per percentile, a check box beside a number field, and keeps the edited choice in
 * m_flags and m_levels. A tick goes into m_flags as soon as it changes, even if the dialog is
 * cancelled later, while the numbers stay in their fields until accept() collects them.
 */
#include "display/graph/CShowPercentileDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "display/GFloatSpinButton.h"

namespace quorvant {

CShowPercentileDlg::CShowPercentileDlg(const Flags& flags, const Levels& levels, QWidget* parent)
    : QDialog(parent), m_flags(flags), m_levels(levels)
{
    setWindowTitle(QStringLiteral("Percentile Options"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < kPercentileCount; ++i) {
        const auto row = static_cast<std::size_t>(i);
        m_checks[row] = new QCheckBox(QStringLiteral("Percentile LN (%)"));
        m_fields[row] = new GFloatSpinButton;
        m_fields[row]->SetRange(0.1, 100.0, 1.0, 1);
        m_fields[row]->SetValue(levels[row]);
        // The box is set before its signal is connected, so RowToggled does not run here and the
        // field has to be enabled or disabled by hand.
        m_checks[row]->setChecked(flags[row]);
        m_fields[row]->setEnabled(flags[row]);
        grid->addWidget(m_checks[row], i, 0);
        grid->addWidget(m_fields[row], i, 1);
        connect(m_checks[row], &QCheckBox::toggled, this,
                [this, i](bool checked) { RowToggled(i, checked); });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CShowPercentileDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CShowPercentileDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CShowPercentileDlg::RowToggled(int i, bool checked)
{
    m_flags[static_cast<std::size_t>(i)] = checked;
    m_fields[static_cast<std::size_t>(i)]->setEnabled(checked);
}

void CShowPercentileDlg::accept()
{
    // Unticked rows are read as well, so their numbers survive for the next time they are ticked.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_levels[i] = m_fields[i]->GetValue();
    }
    QDialog::accept();
}

}  // namespace quorvant
