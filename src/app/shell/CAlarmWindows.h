#pragma once

#include <QObject>

#include <vector>

#include "app/services/AlarmRows.h"

class QWidget;

namespace quorvant {

class CAlarmListWindow;
class CAlarmService;
class CLogPage;
class CZoomedWindow;
struct AlarmMailChannel;
struct LimitProfile;

// What the main window shows of the limit profiles: the alarm list window (the live log's alarm
// changes, or the episodes of the log opened for viewing, judged once when it is shown), the SPL
// window's banner, and the "Limits & Alarms" dialog. The main view owns it and tells it when the
// log on show changes.
class CAlarmWindows : public QObject {
    Q_OBJECT

public:
    CAlarmWindows(CAlarmService& alarms, CLogPage& page, CZoomedWindow& splWindow, QWidget* parent);

    void ToggleList();
    bool ListShown() const;
    CAlarmListWindow& List() { return *m_list; }
    // Edits the settings; `mail` is the status mails' channel when they are set up.
    void RunSettingsDialog(const AlarmMailChannel* mail);
    // The page shows another log (loaded, closed, or the live one): it is judged anew.
    void ShownLogChanged();
    // The profile of the log on show: the opened logs' for a loaded log, else the live one's.
    const LimitProfile* ShownProfile() const;

Q_SIGNALS:
    void ListVisibilityChanged();

private:
    void Show();

    CAlarmService& m_alarms;
    CLogPage& m_page;
    CZoomedWindow& m_splWindow;
    QWidget* m_parent;
    CAlarmListWindow* m_list;
    std::vector<AlarmRow> m_viewedRows;
    bool m_viewedRowsKnown = false;
};

}  // namespace quorvant
