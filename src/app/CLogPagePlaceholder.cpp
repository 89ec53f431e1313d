/*
 * Keeps a log loaded for viewing together with the page state its reports use, and shows the log's
 * file name and record count in a centred label. LoadLog and CloseLog change the log, the loaded
 * flag and the zoom together and then refresh the label.
 */
#include "app/CLogPagePlaceholder.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "report/ZoomState.h"

namespace quorvant {

CLogPagePlaceholder::CLogPagePlaceholder(QWidget* parent)
    : QWidget(parent), m_summary(new QLabel(this))
{
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setWordWrap(true);
    QFont font = m_summary->font();
    font.setPointSize(font.pointSize() + 2);
    m_summary->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    connect(&m_liveRefresh, &QTimer::timeout, this, &CLogPagePlaceholder::ShowSummary);
    ShowSummary();
}

void CLogPagePlaceholder::ShowLive(const CLeqData* live)
{
    m_live = live;
    if (live != nullptr) {
        m_liveRefresh.start(1000);
    } else {
        m_liveRefresh.stop();
    }
    ShowSummary();
}

bool CLogPagePlaceholder::LoadLog(const std::string& path, bool& noData)
{
    noData = false;
    const bool loaded = m_log.Load(path, noData);
    m_loaded = loaded;
    if (!loaded) {
        // A failed load may leave part of a file behind, so the log is emptied; the previously
        // shown log is gone in either case.
        m_log.Reset();
    }
    m_page.live = false;
    // The zoom is taken from the log after the load or reset, so that it does not keep the range
    // of the log before.
    m_page.zoom = WholeLogView(m_log);
    ShowSummary();
    return loaded;
}

void CLogPagePlaceholder::CloseLog()
{
    m_log.Reset();
    m_loaded = false;
    m_page.zoom = ZoomState{};
    ShowSummary();
}

bool CLogPagePlaceholder::LoadedHasWeather() const
{
    // The header's flag counts only while a loaded log has records.
    return HasLoadedRecords() && (m_log.Header().flags & kLogFlagWeather) != 0;
}

void CLogPagePlaceholder::ShowSummary()
{
    if (!m_loaded) {
        m_summary->setText(QStringLiteral("No log is shown."));
        return;
    }
    const QString name = QFileInfo(QString::fromStdString(m_log.Path())).fileName();
    m_summary->setText(QStringLiteral("%1\n%2 records")
                           .arg(name)
                           .arg(static_cast<qulonglong>(m_log.RecordCount())));
}

}  // namespace quorvant
