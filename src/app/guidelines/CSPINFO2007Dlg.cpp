/*
 * Turns the description of a public event and its measurement into corrections, an uncertainty and
 * level limits, shown live while the fields change. The constructor builds the widgets, loads the
 * stored values, connects the signals and then computes once. After that an edit leads to
 * Recompute, which takes a fresh set of numbers from Compute and spreads them over the read-only
 * fields, captions and warning. Store calls Compute too, so what is saved comes from the same
 * inputs as what is shown. The K1 and Sigma 1 lists steer each other so that both describe the
 * same kind of microphone mounting.
 */
#include "app/guidelines/CSPINFO2007Dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/DialogLayout.h"
#include "app/guidelines/MeterMicrophone.h"
#include "display/GFloatSpinButton.h"
#include "report/SpInfoGuideline.h"

namespace quorvant {

namespace {

constexpr double kLowestLevel = 0.0;
constexpr double kHighestLevel = 200.0;
constexpr double kLevelStep = 1.0;
constexpr double kLowestSigma2 = 0.1;
constexpr double kHighestSigma2 = 1.0;
constexpr double kSigma2Step = 0.1;

QString Decimal(double value, int decimals)
{
    return QString::asprintf("%.*f", decimals, value);
}

QLabel* Caption(const char* utf8)
{
    return new QLabel(QString::fromUtf8(utf8));
}

}  // namespace

// One full set of derived numbers, unrounded, passed by value so that showing and storing don't
// share state that could go stale.
struct CSPINFO2007Dlg::Results {
    SpInfoCorrections corrections;
    double sigma3 = 0.0;
    double uncertainty = 0.0;
    SpInfoLimits warningLevels;
};

// The order matters. BuildLayout needs m_class1Microphone, set in the initializer list, to word
// the Sigma 1 entries. LoadFields needs the widgets and runs before ConnectChanges, so that
// loading can't trigger the list coupling or compute from half-filled fields. No signal has
// computed anything by then, so the final Recompute fills the results and the captions.
CSPINFO2007Dlg::CSPINFO2007Dlg(const SettingsRecord& settings, const LogInfoRecord& info,
                               QWidget* parent)
    : QDialog(parent), m_class1Microphone(MeterMicrophoneClass(settings) == 1)
{
    setWindowTitle(QString::fromUtf8("SP INFO 2004:45 2007 - Inst\u00e4llningar"));
    BuildLayout();
    LoadFields(settings, info);
    ConnectChanges();
    Recompute();
}

// Registers the field under its id; Recompute, LoadFields and Text find it through m_results. The
// field has no parent yet: the grid it is added to gives it one.
QLineEdit* CSPINFO2007Dlg::AddResult(int controlId)
{
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    m_results.emplace_back(controlId, field);
    return field;
}

void CSPINFO2007Dlg::BuildLayout()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* columns = new QHBoxLayout;
    columns->addWidget(BuildCorrectionGroup());
    columns->addWidget(BuildUncertaintyGroup());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // A settings form, not a document: it keeps the size its fields need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* CSPINFO2007Dlg::BuildCorrectionGroup()
{
    auto* group = new QGroupBox(QString::fromUtf8("Korrektioner"));
    auto* grid = new QGridLayout(group);
    const auto levelField = [] {
        auto* field = new GFloatSpinButton;
        field->SetRange(kLowestLevel, kHighestLevel, kLevelStep, 1);
        field->setMinimumWidth(90);
        return field;
    };
    m_arrangement = new QComboBox;
    // The number beside each text is the arrangement code that Compute passes to the guideline
    // rules and Store saves, so it has to keep its meaning when entries are reworded or moved.
    FillList(m_arrangement, {{" R\u00f6rlig publik inomhus (typ klubb/disco)", 0},
                             {" R\u00f6rlig publik utomhus (typ klubb/disco)", 1},
                             {" Stilla sittande publik inomhus (typ konsert)", 2},
                             {" Stilla sittande publik utomhus (typ konsert)", 3}});
    m_k1 = new QComboBox;
    // Unlike the arrangement, K1 is used by list position: SpInfoK1 takes currentIndex, and the
    // coupling treats position 0 as the stand. The entries must keep this order.
    FillList(m_k1, {{" Mikrofonstativ (0 dB)", 0},
                    {" Personburen mik. ljud fr\u00e5n 1 riktning (-2.5dB)", 1},
                    {" Personburen mik. ljud fr\u00e5n alla riktningar (-1dB)", 2}});
    m_k3Position1 = levelField();
    m_k3Position2 = levelField();
    m_reference = levelField();
    m_measured = levelField();
    QLabel* k3Label1 = Caption("K3-Persons vistelse: Pos 1[dansgolv] (dB)");
    QLabel* k3Label2 = Caption("K3-Persons vistelse: Pos 2[bar] (dB)");
    m_k3Row = {k3Label1, m_k3Position1, k3Label2, m_k3Position2};
    // Left empty here because the wording depends on the arrangement; Recompute fills it in.
    m_referenceLabel = new QLabel;
    m_measuredLabel = new QLabel;

    grid->addWidget(Caption("Typ av Arrangemang"), 0, 0);
    grid->addWidget(m_arrangement, 0, 1);
    grid->addWidget(Caption("K1 - Mikrofon typ"), 1, 0);
    grid->addWidget(m_k1, 1, 1);
    grid->addWidget(k3Label1, 2, 0);
    grid->addWidget(m_k3Position1, 2, 1);
    grid->addWidget(k3Label2, 3, 0);
    grid->addWidget(m_k3Position2, 3, 1);
    grid->addWidget(m_referenceLabel, 4, 0);
    grid->addWidget(m_reference, 4, 1);
    grid->addWidget(m_measuredLabel, 5, 0);
    grid->addWidget(m_measured, 5, 1);
    grid->addWidget(Caption("LAF korrektion (dB)"), 6, 0);
    grid->addWidget(AddResult(1109), 6, 1);
    grid->addWidget(Caption("LAeq Korrektion (dB)"), 7, 0);
    grid->addWidget(AddResult(1040), 7, 1);

    m_warning = new QGroupBox(QStringLiteral("Varning !!!"));
    auto* warningText = new QVBoxLayout(m_warning);
    for (const char* line :
         {"Skillnaden f\u00e5r", "inte vara st\u00f6rre", "\u00e4n 5dB f\u00f6r K5."}) {
        warningText->addWidget(Caption(line));
    }
    grid->addWidget(m_warning, 8, 0, 1, 2);
    grid->setRowStretch(9, 1);
    return group;
}

QWidget* CSPINFO2007Dlg::BuildUncertaintyGroup()
{
    auto* group =
        new QGroupBox(QString::fromUtf8("M\u00e4tos\u00e4kerhet och gr\u00e4nsv\u00e4rden"));
    auto* grid = new QGridLayout(group);
    m_sigma1 = new QComboBox;
    // The texts quote the uncertainty for the microphone's class. Positions 0 to 2 mean the same
    // in both lists, and Compute passes the class and the position on to SpInfoSigma1.
    if (m_class1Microphone) {
        FillList(m_sigma1, {{" Frist\u00e5ende mikrofon (0.5dB)", 0},
                            {" Personburen mikrofon ficka (1.2dB)", 1},
                            {" Personburen mikrofon krage (1.5dB)", 2}});
    } else {
        FillList(m_sigma1, {{" Frist\u00e5ende mikrofon (0.75dB)", 0},
                            {" Personburen mikrofon ficka (1.3dB)", 1},
                            {" Personburen mikrofon krage (1.6dB)", 2}});
    }
    m_sigma2 = new GFloatSpinButton;
    m_sigma2->SetRange(kLowestSigma2, kHighestSigma2, kSigma2Step, 1);
    m_sigma2->setMinimumWidth(90);
    m_age = new QComboBox;
    FillList(m_age, {{" Publik utan barn (\u00e5lder >= 13\u00e5r)", 0},
                     {" Publik med barn (barnens \u00e5lder < 13\u00e5r)", 1},
                     {" Publik med sm\u00e5 barn (Knattedisco)", 2}});

    const std::pair<const char*, QWidget*> rows[] = {
        {"Sigma 1", m_sigma1},
        {"Sigma 2 - Repeterbarhet (dB)", m_sigma2},
        {"Sigma 3 - Avst\u00e5nds korrektion (dB)", AddResult(1113)},
        {"MO (\u00b1dB)", AddResult(1044)},
        {"Publikens \u00e5lder", m_age},
        {"Max LAF (dB)", AddResult(1102)},
        {"Max LAeq (dB)", AddResult(1101)},
        {"Mikrofon", AddResult(1142)},
        {"Klass", AddResult(1141)},
    };
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(Caption(label), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
    return group;
}

// Fills the inputs from the stored parameters. K1 and Sigma 1 are stored as values, so each is
// turned back into a list position; Store does the reverse.
void CSPINFO2007Dlg::LoadFields(const SettingsRecord& settings, const LogInfoRecord& info)
{
    const SpInfoParams& stored = info.guidelineParams.spInfo;
    // An arrangement code that isn't in the list selects the first entry, so currentData has a
    // valid code later.
    if (!SelectByData(m_arrangement, stored.arrangementType)) {
        m_arrangement->setCurrentIndex(0);
    }
    m_k1->setCurrentIndex(SpInfoK1Item(stored.k1));
    m_k3Position1->SetValue(stored.k3Position1);
    m_k3Position2->SetValue(stored.k3Position2);
    m_reference->SetValue(stored.referenceLevel);
    m_measured->SetValue(stored.measuredLevel);
    m_sigma1->setCurrentIndex(SpInfoSigma1Item(stored.sigma1));
    // Repeatability is judged afresh for every event: each opening starts at 1 dB (a stored
    // value that was never set would read as the largest one anyway).
    m_sigma2->SetValue(stored.sigma2 > 0.0 ? stored.sigma2 : kHighestSigma2);
    m_sigma2->TextField()->setText(QStringLiteral("1"));
    if (!SelectByData(m_age, stored.audienceAgeClass)) {
        m_age->setCurrentIndex(0);
    }
    // The microphone texts depend on the settings alone, so they are set once, here, and Recompute
    // passes over them.
    for (const auto& [id, field] : m_results) {
        if (id == 1142) {
            field->setText(MeterMicrophoneText(settings, "<Ingen vald>"));
        } else if (id == 1141) {
            field->setText(MeterMicrophoneClassText(settings, "<Ok\u00e4nt>"));
        }
    }
}

// The lists are coupled before Recompute so that the results rest on a matching pair. Changing one
// list from code fires the other's signal, whose handler checks back; by then the pair agrees, so
// the nesting ends there. Recompute may thus run twice for one choice, with the same result.
void CSPINFO2007Dlg::ConnectChanges()
{
    connect(m_sigma1, &QComboBox::currentIndexChanged, this, [this] {
        CoupleSigma1ToK1();
        Recompute();
    });
    connect(m_k1, &QComboBox::currentIndexChanged, this, [this] {
        CoupleK1ToSigma1();
        Recompute();
    });
    for (QComboBox* list : {m_arrangement, m_age}) {
        connect(list, &QComboBox::currentIndexChanged, this, &CSPINFO2007Dlg::Recompute);
    }
    for (GFloatSpinButton* field :
         {m_k3Position1, m_k3Position2, m_reference, m_measured, m_sigma2}) {
        connect(field, &GFloatSpinButton::Edited, this, &CSPINFO2007Dlg::Recompute);
    }
}

// A free-standing microphone has no body correction and the smallest uncertainty; a body-worn
// one has both. Choosing one side of that in either list brings the other list along.
void CSPINFO2007Dlg::CoupleSigma1ToK1()
{
    // The other list moves just when the two disagree about position 0. With K1 at 0, choosing
    // Sigma 1 position 2 moves K1 to 1; with K1 already at 2 it stays there, keeping the chosen
    // sound direction.
    const bool freeStanding = m_sigma1->currentIndex() == 0;
    if (freeStanding != (m_k1->currentIndex() == 0)) {
        m_k1->setCurrentIndex(freeStanding ? 0 : 1);
    }
}

void CSPINFO2007Dlg::CoupleK1ToSigma1()
{
    // The mirror case: moving K1 to 0 while Sigma 1 is at 2 resets Sigma 1 to 0, and moving K1 to
    // 1 or 2 leaves a body-worn Sigma 1 as it is.
    const bool onStand = m_k1->currentIndex() == 0;
    if (onStand != (m_sigma1->currentIndex() == 0)) {
        m_sigma1->setCurrentIndex(onStand ? 0 : 1);
    }
}

// Reads the inputs and changes no widget, so both Recompute and Store can call it. The steps build
// on each other: the level difference becomes Sigma 3, that enters the uncertainty, and the
// uncertainty enters the warning levels.
CSPINFO2007Dlg::Results CSPINFO2007Dlg::Compute()
{
    const std::int32_t arrangement = m_arrangement->currentData().toInt();
    const double reference = m_reference->GetValue();
    const double measured = m_measured->GetValue();
    Results results;
    results.corrections =
        SpInfoCorrectionsFor(arrangement, SpInfoK1(m_k1->currentIndex()), m_k3Position1->GetValue(),
                             m_k3Position2->GetValue(), reference, measured);
    // The sign doesn't matter: 95 and 92 give 3.0, and so do 92 and 95.
    results.sigma3 = std::fabs(reference - measured);
    results.uncertainty =
        SpInfoMeasurementUncertainty(SpInfoSigma1(m_class1Microphone, m_sigma1->currentIndex()),
                                     m_sigma2->GetValue(), results.sigma3, IsOutdoors(arrangement));
    results.warningLevels = SpInfoWarningLevels(m_age->currentData().toInt(), results.uncertainty);
    return results;
}

void CSPINFO2007Dlg::Recompute()
{
    const Results results = Compute();
    const std::int32_t arrangement = m_arrangement->currentData().toInt();
    const bool moving = IsMovingAudience(arrangement);
    // The same two fields serve two purposes: a moving audience uses them for K6, a seated one for
    // K5, so the captions change and the fields stay.
    m_referenceLabel->setText(
        QString::fromUtf8(moving ? "K6-Positionskorrektion: R\u00e4tt position (dB)"
                                 : "K5-Avst\u00e5ndskorrektion: H\u00f6gsta niv\u00e5 (dB)"));
    m_measuredLabel->setText(QString::fromUtf8(moving
                                                   ? "K6-Positionskorrektion: M\u00e4tposition (dB)"
                                                   : "K5-Avst\u00e5ndskorrektion: Mixplats (dB)"));
    // Hidden K3 fields keep their values, and Compute and Store still read them.
    for (QWidget* widget : m_k3Row) {
        widget->setVisible(moving);
    }
    m_warning->setVisible(
        SpInfoK5Warning(arrangement, m_reference->GetValue(), m_measured->GetValue()));
    for (const auto& [id, field] : m_results) {
        switch (id) {
            case 1109:
                field->setText(Decimal(results.corrections.lafCorrection, 1));
                break;
            case 1040:
                field->setText(Decimal(results.corrections.laeqCorrection, 1));
                break;
            case 1113:
                field->setText(Decimal(results.sigma3, 1));
                break;
            case 1044:
                field->setText(Decimal(results.uncertainty, 1));
                break;
            case 1102:
                field->setText(Decimal(results.warningLevels.laf, 0));
                break;
            case 1101:
                field->setText(Decimal(results.warningLevels.laeq, 0));
                break;
            default:
                break;
        }
    }
}

// In the guideline's order: each uncertainty and limit is stored beside what it was derived from.
void CSPINFO2007Dlg::Store(SettingsRecord& settings, LogInfoRecord& info)
{
    // Computed anew from the inputs, since the result fields hold rounded text: a limit shown as
    // "97" may be stored with decimals.
    const Results results = Compute();
    SpInfoParams& params = info.guidelineParams.spInfo;
    params.arrangementType = m_arrangement->currentData().toInt();
    params.sigma1 = SpInfoSigma1(m_class1Microphone, m_sigma1->currentIndex());
    params.sigma2 = m_sigma2->GetValue();
    settings.measurementUncertainty = results.uncertainty;
    params.audienceAgeClass = static_cast<std::uint8_t>(m_age->currentData().toInt());
    settings.lmaxWarningLevel = results.warningLevels.laf;
    settings.leqWarningLevel = results.warningLevels.laeq;
    params.k1 = SpInfoK1(m_k1->currentIndex());
    params.k3Position1 = m_k3Position1->GetValue();
    params.k3Position2 = m_k3Position2->GetValue();
    params.referenceLevel = m_reference->GetValue();
    params.measuredLevel = m_measured->GetValue();
    settings.leqCorrection = results.corrections.laeqCorrection;
    settings.levelCorrection = results.corrections.lafCorrection;
}

QComboBox* CSPINFO2007Dlg::List(int controlId) const
{
    switch (controlId) {
        case 1105:
            return m_arrangement;
        case 1103:
            return m_k1;
        case 1108:
            return m_sigma1;
        case 1115:
            return m_age;
        default:
            return nullptr;
    }
}

GFloatSpinButton* CSPINFO2007Dlg::Field(int controlId) const
{
    switch (controlId) {
        case 1104:
            return m_k3Position1;
        case 1110:
            return m_k3Position2;
        case 1106:
            return m_reference;
        case 1107:
            return m_measured;
        case 1111:
            return m_sigma2;
        default:
            return nullptr;
    }
}

// The two captions aren't in m_results, so they are checked first; an id found nowhere gives a
// null string.
QString CSPINFO2007Dlg::Text(int controlId) const
{
    if (controlId == 1121) {
        return m_referenceLabel->text();
    }
    if (controlId == 1122) {
        return m_measuredLabel->text();
    }
    for (const auto& [id, field] : m_results) {
        if (id == controlId) {
            return field->text();
        }
    }
    return QString();
}

bool CSPINFO2007Dlg::K3RowsShown() const
{
    // isHidden reports the explicit setVisible state, so this also works before the dialog itself
    // is shown, when isVisible would be false. The first widget speaks for all four, as Recompute
    // switches them together.
    return !m_k3Row.front()->isHidden();
}

bool CSPINFO2007Dlg::WarningShown() const
{
    return !m_warning->isHidden();
}

}  // namespace quorvant
