#pragma once

#include <QGroupBox>

#include <string>

class QLabel;

namespace quorvant {

class CLeqData;

// The part of the Log Information page that answers "was this log edited, and did the station
// measure all the time?": this station's key, the seal's verdict on the log shown and the log's
// coverage with its gaps.
class CLogEvidenceBox : public QGroupBox {
    Q_OBJECT

public:
    explicit CLogEvidenceBox(QWidget* parent = nullptr);

    void ShowStationKey(const QString& line);
    // A log opened for viewing: verified and measured again only when its file changed.
    void ShowLog(const std::string& path, const CLeqData& log);
    // The log being recorded: its seal is still open.
    void ShowRecording(bool sealing);
    void ShowNothing();

    QString StationText() const;
    QString SealText() const;
    QString CoverageText() const;
    QString GapsText() const;

private:
    void Verify(const std::string& path);
    void Measure(const CLeqData& log);

    QLabel* m_station;
    QLabel* m_seal;
    QLabel* m_coverage;
    QLabel* m_gaps;
    std::string m_shownPath;
    std::string m_shownStamp;
};

}  // namespace quorvant
