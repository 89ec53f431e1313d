/*
 * Keeps the alarm list window and the SPL window's banner in step with the alarm service. The
 * service's signals and ShownLogChanged() lead to Show(), which redraws from the current state:
 * the banner each time, the list only while it is visible. The rows of a loaded log are kept in
 * m_viewedRows until ShownLogChanged() drops them, whereas live rows are fetched on each redraw.
 */
#include "app/shell/CAlarmWindows.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "app/dialogs/CAlarmListWindow.h"
#include "app/dialogs/CAlarmSettingsDlg.h"
#include "app/services/CAlarmService.h"
#include "app/shell/CLogPage.h"
#include "display/CZoomedWindow.h"
#include "limits/ProfileLocator.h"

namespace quorvant {

CAlarmWindows::CAlarmWindows(CAlarmService& alarms, CLogPage& page, CZoomedWindow& splWindow,
                             QWidget* parent)
    : QObject(parent),
      m_alarms(alarms),
      m_page(page),
      m_splWindow(splWindow),
      m_parent(parent),
      m_list(new CAlarmListWindow(parent))
{
    connect(&m_alarms, &CAlarmService::AlarmsChanged, this, &CAlarmWindows::Show);
    connect(&m_alarms, &CAlarmService::ProblemsChanged, this, &CAlarmWindows::Show);
    connect(m_list, &CAlarmListWindow::VisibilityChanged, this,
            &CAlarmWindows::ListVisibilityChanged);
}

void CAlarmWindows::ToggleList()
{
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    m_list->show();
    m_list->raise();
    // Has to follow show(): Show() skips a hidden list, so the contents may be out of date by now
    // and would stay so if it ran first.
    Show();
}

bool CAlarmWindows::ListShown() const
{
    return m_list->isVisible();
}

void CAlarmWindows::RunSettingsDialog(const AlarmMailChannel* mail)
{
    QStringList profiles;
    for (const std::string& name : AvailableProfileNames()) {
        profiles.append(QString::fromStdString(name));
    }
    CAlarmSettingsDlg dialog(m_alarms.Settings(), m_alarms.Secret(), profiles, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The dialog edits its own values; nothing reaches the alarm service unless it was accepted.
    m_alarms.Apply(dialog.Settings(), dialog.Secret(), mail);
    // The log is the same, but its profile may have changed, so rows judged under the earlier
    // settings must go.
    ShownLogChanged();
}

const LimitProfile* CAlarmWindows::ShownProfile() const
{
    return m_page.HasLoadedRecords() ? m_alarms.ViewedProfile() : m_alarms.LiveProfile();
}

void CAlarmWindows::ShownLogChanged()
{
    m_viewedRows.clear();
    // Clearing the rows is not enough, because an empty list is also a valid result.
    m_viewedRowsKnown = false;
    Show();
}

void CAlarmWindows::Show()
{
    // The banner follows the live log even while a loaded one is on the page.
    m_splWindow.SetAlarmBanner(SplBannerOf(m_alarms.LiveState()));
    if (!m_list->isVisible()) {
        return;
    }
    m_list->ShowProblems(m_alarms.ProblemText());
    const LimitProfile* profile = ShownProfile();
    const bool loaded = m_page.HasLoadedRecords();
    const QString what = loaded
                             ? QFileInfo(QString::fromStdString(m_page.ShownLogPath())).fileName()
                             : QStringLiteral("the live log");
    if (profile == nullptr) {
        // The station's health alarms are listed with or without a profile.
        m_list->ShowProjections({});
        // A loaded log has no rows without a profile to judge it by.
        m_list->ShowRows(
            QStringLiteral("No limit profile is chosen for %1 (Settings, Limits & Alarms).")
                .arg(what),
            loaded ? std::vector<AlarmRow>() : m_alarms.LiveRows());
        return;
    }
    const QString name = QString::fromStdString(profile->name);
    // Projections belong to the live log, so a loaded one clears them.
    m_list->ShowProjections(loaded ? QStringList() : m_alarms.LiveState().projections);
    if (!loaded) {
        m_list->ShowRows(QStringLiteral("Alarms of %1 under %2").arg(what, name),
                         m_alarms.LiveRows());
        return;
    }
    // The alarm service's signals can bring control here repeatedly while the same log is open;
    // judging it once spares the user the wait each time. Anything that changes the log or its
    // profile must therefore go through ShownLogChanged(), or old rows stay on show.
    if (!m_viewedRowsKnown) {
        // Override cursors stack up, so each one set needs its restore.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_viewedRows = m_alarms.ViewedRows(m_page.Log());
        QGuiApplication::restoreOverrideCursor();
        m_viewedRowsKnown = true;
    }
    m_list->ShowRows(QStringLiteral("Episodes of %1 under %2").arg(what, name), m_viewedRows);
}

}  // namespace quorvant
