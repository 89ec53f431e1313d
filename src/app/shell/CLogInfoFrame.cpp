/*
 * Lets the user view and edit the log information record: guideline, place, start temperature and
 * engineer. The owner hands in the records through SetSources, which only stores them; Restore
 * then fills the fields and decides what may be edited. A running or shown log locks the page. The
 * chosen guideline sets the language of the labels and whether a setup is on offer. Apply first
 * runs a setup that is still due; when none is, it writes the fields to the current record.
 */
#include "app/shell/CLogInfoFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/dialogs/CStoredTextField.h"
#include "app/dialogs/CTemperatureField.h"
#include "app/dialogs/DialogLayout.h"
#include "app/shell/CLogEvidenceBox.h"
#include "core/FixedText.h"
#include "core/TextCodec.h"

namespace quorvant {
namespace {

// The id ties a row to the widgets registered under the same number in m_labelled.
struct LabelTexts {
    int id;
    const char* english;
    const char* swedish;
};

// ApplyLanguage looks texts up here by id, so a registered widget without a row keeps the text it
// has. The "&" marks the shortcut letter of a button and differs between the languages.
const LabelTexts kLabels[] = {
    {1124, "Localisation", "Lands specifik standard/metod"},
    {1127, "National Standard/Guideline", "Nationell metod"},
    {1125, "Location", "Lokalisation"},
    {1128, "Event", "Arrangemang"},
    {1129, "Place", "Plats/Ort"},
    {1130, "Start Temperature", "Start temperatur"},
    {1126, "Engineer/Company Info", "Tekniker/F\u00f6retags info"},
    {1131, "Name", "Namn"},
    {1132, "Company", "F\u00f6retag"},
    {1133, "Address", "Adress"},
    {1103, "&Setup According To Guideline", "Standard/Metod &inst\u00e4llningar"},
    {1134, "&Restore", "\u00c5te&rst\u00e4ll"},
    {1, "&Apply", "&Verkst\u00e4ll"},
};

// Records hold fixed-size Windows-1252 text, the widgets Unicode. Taking the array by reference
// keeps its size N in the type; a plain pointer would lose the field's length.
template <std::size_t N>
QString FromField(const char (&field)[N])
{
    return QString::fromStdString(Cp1252ToUtf8(GetFixedText(field)));
}

// The way back from the widget to the record: UTF-8 to Windows-1252, then into the N bytes of the
// field.
template <std::size_t N>
void ToField(char (&field)[N], const QLineEdit* edit)
{
    SetFixedText(field, Utf8ToCp1252(edit->text().toStdString()));
}

}  // namespace

CLogInfoFrame::CLogInfoFrame(QWidget* parent) : QWidget(parent)
{
    BuildLayout();
}

// Every widget whose text depends on the language is entered in m_labelled as it is made. One left
// out would never be reached by ApplyLanguage or LabelText.
void CLogInfoFrame::BuildLayout()
{
    const auto label = [this](int id) {
        auto* text = new QLabel;
        m_labelled.emplace_back(id, text);
        return text;
    };
    const auto group = [this](int id) {
        auto* box = new QGroupBox;
        m_labelled.emplace_back(id, box);
        return box;
    };
    m_guideline = new QComboBox;
    // Each entry carries its guideline value as item data, which ChosenGuideline reads. The
    // generic entry has to stay first, because Restore falls back to index 0.
    FillList(m_guideline, {{" <Generic>", kGuidelineGeneric},
                           {" Sweden: SP INFO 2004:45, Rev. 2007", kGuidelineSpInfo},
                           {" UK: British", kGuidelineBritish},
                           {" UK: British Industrial", kGuidelineBritishIndustrial}});
    m_setupButton = new QPushButton;
    m_labelled.emplace_back(1103, m_setupButton);
    QGroupBox* localisation = group(1124);
    auto* localisationGrid = new QGridLayout(localisation);
    localisationGrid->addWidget(label(1127), 0, 0);
    localisationGrid->addWidget(m_guideline, 0, 1);
    localisationGrid->addWidget(m_setupButton, 0, 2);

    m_event = new CStoredTextField;
    m_place = new CStoredTextField;
    m_temperature = new CTemperatureField;
    m_weather = new QCheckBox(QStringLiteral("Enable Logging of weather data."));
    QGroupBox* location = group(1125);
    auto* locationGrid = new QGridLayout(location);
    locationGrid->addWidget(label(1128), 0, 0);
    locationGrid->addWidget(m_event, 0, 1);
    locationGrid->addWidget(label(1129), 1, 0);
    locationGrid->addWidget(m_place, 1, 1);
    locationGrid->addWidget(label(1130), 2, 0);
    locationGrid->addWidget(m_temperature, 2, 1);
    locationGrid->addWidget(m_weather, 3, 1);

    m_name = new CStoredTextField;
    m_company = new CStoredTextField;
    QGroupBox* engineer = group(1126);
    auto* engineerGrid = new QGridLayout(engineer);
    engineerGrid->addWidget(label(1131), 0, 0);
    engineerGrid->addWidget(m_name, 0, 1);
    engineerGrid->addWidget(label(1132), 1, 0);
    engineerGrid->addWidget(m_company, 1, 1);
    engineerGrid->addWidget(label(1133), 2, 0);
    // Four address lines in grid rows 2 to 5, matching the size of m_address; only the first has a
    // label beside it.
    for (int line = 0; line < 4; ++line) {
        m_address[line] = new CStoredTextField;
        engineerGrid->addWidget(m_address[line], 2 + line, 1);
    }

    m_restore = new QPushButton;
    m_apply = new QPushButton;
    m_labelled.emplace_back(1134, m_restore);
    m_labelled.emplace_back(1, m_apply);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(m_apply);

    // In a small window the page scrolls rather than squeezing its fields below readability.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(localisation);
    layout->addWidget(location);
    layout->addWidget(engineer);
    layout->addLayout(buttons);
    m_evidence = new CLogEvidenceBox;
    layout->addWidget(m_evidence);
    layout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // Lets the content take the width of the window; scroll bars appear once it falls below its
    // minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
    ApplyLanguage(false);

    // Connected only after the list is filled: filling it changes the index, and OnGuidelineChosen
    // would then use the setup button before it exists.
    connect(m_guideline, &QComboBox::currentIndexChanged, this, &CLogInfoFrame::OnGuidelineChosen);
    connect(m_restore, &QPushButton::clicked, this, &CLogInfoFrame::Restore);
    connect(m_apply, &QPushButton::clicked, this, &CLogInfoFrame::Apply);
    connect(m_setupButton, &QPushButton::clicked, this, &CLogInfoFrame::RunSetup);
    connect(m_temperature, &CTemperatureField::UnitChanged, this,
            &CLogInfoFrame::FahrenheitChanged);
}

// Runs on every choice of guideline and rewrites all registered texts. Labels, push buttons and
// group boxes are handled; another kind of widget needs its own branch here and in LabelText.
void CLogInfoFrame::ApplyLanguage(bool swedish)
{
    for (const auto& [id, widget] : m_labelled) {
        for (const LabelTexts& texts : kLabels) {
            if (texts.id != id) {
                continue;
            }
            const QString text = QString::fromUtf8(swedish ? texts.swedish : texts.english);
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                label->setText(text);
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                button->setText(text);
            } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
                box->setTitle(text);
            }
        }
    }
}

// Gives the text now on display, in whichever language is set, and an empty string for an id that
// is not registered.
QString CLogInfoFrame::LabelText(int controlId) const
{
    for (const auto& [id, widget] : m_labelled) {
        if (id != controlId) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            return label->text();
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            return button->text();
        }
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            return box->title();
        }
    }
    return QString();
}

// The one test for read-only: a running log locks the page just as a shown one does.
bool CLogInfoFrame::LogShown() const
{
    return m_sources.logging || m_sources.shown != nullptr;
}

// A running log wins over a shown one, as it is described by the current record. That pointer is
// used without a test, so callers check it first, as Restore does.
const LogInfoRecord& CLogInfoFrame::RecordInForce() const
{
    if (!m_sources.logging && m_sources.shown != nullptr) {
        return *m_sources.shown;
    }
    return *m_sources.current;
}

std::int32_t CLogInfoFrame::ChosenGuideline() const
{
    // The value comes from the item data, not from the position in the list.
    return m_guideline->currentData().toInt();
}

void CLogInfoFrame::Restore()
{
    // Without a current record nothing is filled in, even if a shown log has a record of its own.
    if (m_sources.current == nullptr) {
        return;
    }
    const LogInfoRecord& record = RecordInForce();
    // A guideline value the list does not know selects the generic entry.
    if (!SelectByData(m_guideline, record.guideline)) {
        m_guideline->setCurrentIndex(0);
    }
    m_event->setText(FromField(record.event));
    m_place->setText(FromField(record.place));
    m_temperature->SetCelsius(record.startTemperature);
    m_name->setText(FromField(record.engineer));
    m_company->setText(FromField(record.company));
    for (int line = 0; line < 4; ++line) {
        m_address[line]->setText(FromField(record.address[line]));
    }
    UpdateEditability();
    // Called by hand because the list sends no signal when the index stays the same, while the
    // setup button must still follow a log that was opened or closed.
    OnGuidelineChosen();
}

void CLogInfoFrame::UpdateEditability()
{
    const bool editable = !LogShown();
    // The setup button is not in this list: its state also depends on the guideline and is set in
    // OnGuidelineChosen.
    for (QWidget* field : std::initializer_list<QWidget*>{
             m_guideline, m_event, m_place, m_temperature, m_name, m_company, m_apply, m_restore}) {
        field->setEnabled(editable);
    }
    for (QLineEdit* line : m_address) {
        line->setEnabled(editable);
    }
    // While editing, the box shows the settings' flag and can be changed only if there are weather
    // sensors. With a log shown it tells whether that log has weather data.
    if (editable) {
        m_weather->setEnabled(m_sources.weatherSensors);
        m_weather->setChecked(m_sources.logWeather != nullptr && *m_sources.logWeather != 0);
    } else {
        m_weather->setEnabled(false);
        m_weather->setChecked(m_sources.shownLogHasWeather);
    }
}

void CLogInfoFrame::OnGuidelineChosen()
{
    const std::int32_t chosen = ChosenGuideline();
    // Only the Swedish guideline switches the labels to Swedish; every other choice brings back
    // English.
    ApplyLanguage(chosen == kGuidelineSpInfo);
    const bool hasSetup = chosen == kGuidelineSpInfo || chosen == kGuidelineBritish ||
                          chosen == kGuidelineBritishIndustrial;
    // SetGuidelineSetup does not refresh the button, so a setup given later takes effect here at
    // the next choice or Restore.
    m_setupButton->setEnabled(hasSetup && !LogShown() && static_cast<bool>(m_setup));
}

// Needs a current record. For the industrial guideline the marker in its parameters decides, not
// the stored guideline number. The other two with a setup are due when they differ from the
// record: with British stored, choosing SP INFO is due and British is not. The generic one never
// is.
bool CLogInfoFrame::SetupDue() const
{
    const LogInfoRecord& record = *m_sources.current;
    const std::int32_t chosen = ChosenGuideline();
    if (chosen == kGuidelineBritishIndustrial) {
        return record.guidelineParams.britishIndustrial.britishPeriodMarker != kIndustrialMarker;
    }
    return (chosen == kGuidelineSpInfo || chosen == kGuidelineBritish) &&
           record.guideline != chosen;
}

bool CLogInfoFrame::RunSetup()
{
    if (!m_setup || m_sources.current == nullptr) {
        return false;
    }
    const std::int32_t chosen = ChosenGuideline();
    // A setup that is not confirmed leaves the record's guideline as it was, and no signal is
    // sent.
    if (!m_setup(chosen)) {
        return false;
    }
    m_sources.current->guideline = chosen;
    Q_EMIT GuidelineApplied();
    return true;
}

bool CLogInfoFrame::Apply()
{
    // Must come before SetupDue, which reads the current record without testing the pointer.
    if (m_sources.current == nullptr || LogShown()) {
        return false;
    }
    if (SetupDue()) {
        // A guideline is only taken with its own settings confirmed.
        return RunSetup();
    }
    // Reached only when the chosen guideline has no setup or its setup is already on record.
    LogInfoRecord& record = *m_sources.current;
    record.guideline = ChosenGuideline();
    ToField(record.event, m_event);
    ToField(record.place, m_place);
    // The record holds Celsius, whichever unit the field displays.
    record.startTemperature = m_temperature->Celsius();
    ToField(record.engineer, m_name);
    ToField(record.company, m_company);
    for (int line = 0; line < 4; ++line) {
        ToField(record.address[line], m_address[line]);
    }
    // The weather flag belongs to the settings, not to the record, and may be absent.
    if (m_sources.logWeather != nullptr) {
        *m_sources.logWeather = m_weather->isChecked() ? 1 : 0;
    }
    Q_EMIT GuidelineApplied();
    return true;
}

void CLogInfoFrame::SetStartTemperature(double celsius)
{
    // Values of -255 and below are ignored: -255.0 leaves the field alone, -254.9 is taken. Only
    // the field changes; the record follows with Apply. A locked page keeps the temperature of its
    // log.
    if (!LogShown() && celsius > -255.0) {
        m_temperature->SetCelsius(celsius);
    }
}

void CLogInfoFrame::SetFahrenheit(bool fahrenheit)
{
    m_temperature->SetFahrenheit(fahrenheit);
}

bool CLogInfoFrame::Fahrenheit() const
{
    return m_temperature->IsFahrenheit();
}

}  // namespace quorvant
