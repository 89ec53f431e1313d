#pragma once

#include <QWidget>

#include <functional>

#include "leq/LogInfoRecord.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvant {

class CLogEvidenceBox;
class CTemperatureField;

// What the Log Information page shows and edits, given by the main view.
struct LogInfoSources {
    LogInfoRecord* current = nullptr;      // the record the next log takes; edited by "&Apply"
    const LogInfoRecord* shown = nullptr;  // the record of a shown log, or null
    bool logging = false;
    bool weatherSensors = false;
    bool shownLogHasWeather = false;
    std::uint8_t* logWeather = nullptr;  // the settings' weather-logging flag
};

// Page 1 of the tab view: where, by whom and under which guideline the log is made. Editable
// only while no log is shown; the labels follow the guideline's language.
class CLogInfoFrame : public QWidget {
    Q_OBJECT

public:
    using GuidelineSetup = std::function<bool(std::int32_t guideline)>;

    explicit CLogInfoFrame(QWidget* parent = nullptr);

    void SetSources(const LogInfoSources& sources) { m_sources = sources; }
    // Runs the settings dialog of a guideline; true on OK. Until one is given, the setup button
    // stays disabled and a guideline that needs its setup is not stored.
    void SetGuidelineSetup(GuidelineSetup setup) { m_setup = std::move(setup); }

    void Restore();
    bool Apply();
    void SetStartTemperature(double celsius);
    void SetFahrenheit(bool fahrenheit);
    bool Fahrenheit() const;

    std::int32_t ChosenGuideline() const;
    QComboBox* GuidelineList() const { return m_guideline; }
    QPushButton* SetupButton() const { return m_setupButton; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* RestoreButton() const { return m_restore; }
    QLineEdit* EventField() const { return m_event; }
    QCheckBox* WeatherBox() const { return m_weather; }
    CLogEvidenceBox* Evidence() const { return m_evidence; }
    QString LabelText(int controlId) const;

Q_SIGNALS:
    void FahrenheitChanged(bool fahrenheit);
    void GuidelineApplied();

private:
    void BuildLayout();
    void OnGuidelineChosen();
    void ApplyLanguage(bool swedish);
    void UpdateEditability();
    bool LogShown() const;
    const LogInfoRecord& RecordInForce() const;
    bool SetupDue() const;
    bool RunSetup();

    LogInfoSources m_sources;
    GuidelineSetup m_setup;
    QComboBox* m_guideline;
    QLineEdit* m_event;
    QLineEdit* m_place;
    CTemperatureField* m_temperature;
    QCheckBox* m_weather;
    QLineEdit* m_name;
    QLineEdit* m_company;
    QLineEdit* m_address[4];
    QPushButton* m_setupButton;
    QPushButton* m_restore;
    QPushButton* m_apply;
    CLogEvidenceBox* m_evidence;
    std::vector<std::pair<int, QWidget*>> m_labelled;  // control id -> label or button
};

}  // namespace quorvant
