#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

#include "leq/CLeqData.h"
#include "report/CReportWriters.h"
#include "report/ReportPage.h"

class QLabel;

namespace quorvant {

// Page 0 of the tab view until the log graph takes its place: holds a log loaded for viewing and
// its report writers, and shows the log's name and record count.
class CLogPagePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit CLogPagePlaceholder(QWidget* parent = nullptr);

    // Replaces the shown log; on false `noData` tells whether the file held no usable record.
    bool LoadLog(const std::string& path, bool& noData);
    void CloseLog();
    // The live log while one runs (shown instead of a loaded log), or null.
    void ShowLive(const CLeqData* live);
    bool HasLoadedRecords() const { return m_loaded && m_log.RecordCount() > 0; }
    bool LoadedHasWeather() const;
    CLeqData& Log() { return m_log; }
    ReportPage& Page() { return m_page; }
    CReportWriters& Writers() { return m_writers; }

private:
    void ShowSummary();

    CLeqData m_log;
    ReportPage m_page{m_log};
    CReportWriters m_writers{m_page};
    bool m_loaded = false;
    const CLeqData* m_live = nullptr;
    QTimer m_liveRefresh;
    QLabel* m_summary;
};

}  // namespace quorvant
