/*
 * Fills a table with alarm rows handed in from outside and shades each row by its state. The
 * window keeps no copy of the rows: every `ShowRows` call carries the whole list and rewrites the
 * cells in place. The heading comes with the rows, while the problem and projection lines are set
 * by calls of their own and take up room only while they have text. Showing or hiding the window
 * is reported through `VisibilityChanged`.
 */
#include "app/dialogs/CAlarmListWindow.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "limits/LevelText.h"

namespace quorvant {

namespace {

const QColor kLimitShade(255, 205, 205);
const QColor kWarningShade(255, 236, 179);
const QColor kNormalShade(214, 240, 214);

// Limit states and `Occurred` share the red shade and `Closed` is green. Whatever is left falls
// through to the amber shade, so a state added to the enum turns amber unless it is handled here
// or in `IsLimitState`.
QColor ShadeOf(AlarmRow::State state)
{
    if (IsLimitState(state) || state == AlarmRow::State::Occurred) {
        return kLimitShade;
    }
    return state == AlarmRow::State::Closed ? kNormalShade : kWarningShade;
}

QString LevelCell(double level, bool asWritten)
{
    return QString::fromStdString(asWritten ? LimitText(level) : ValueText(level, 1)) +
           QStringLiteral(" dB");
}

}  // namespace

// A negative `until` means the row has no end, and only the start is written. The end repeats its
// date only when the local date differs: 23:50:00 to 00:10:00 gives "2026-12-19 23:50:00 –
// 2026-12-20 00:10:00".
QString AlarmRowTime(const AlarmRow& row)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime from = QDateTime::fromSecsSinceEpoch(row.time);
    QString text = from.toString(format);
    if (row.until >= 0) {
        const QDateTime until = QDateTime::fromSecsSinceEpoch(row.until);
        text += QStringLiteral(" – ") +
                until.toString(until.date() == from.date() ? QStringLiteral("HH:mm:ss") : format);
    }
    return text;
}

CAlarmListWindow::CAlarmListWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_heading(new QLabel(this)),
      m_problems(new QLabel(this)),
      m_projections(new QLabel(this)),
      m_table(new QTableWidget(0, kColumnCount, this))
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("AlarmList"));
    auto* layout = new QVBoxLayout(this);
    m_heading->setWordWrap(true);
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(QStringLiteral("color: #b00000"));
    // Hidden explicitly, so that the empty line stays out of the layout when the window itself is
    // first shown.
    m_problems->hide();
    m_projections->setWordWrap(true);
    m_projections->setStyleSheet(QStringLiteral("color: #8a5a00"));
    m_projections->hide();
    layout->addWidget(m_heading);
    layout->addWidget(m_problems);
    layout->addWidget(m_projections);
    layout->addWidget(m_table, 1);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Rule"),
                                        QStringLiteral("Value"), QStringLiteral("Limit"),
                                        QStringLiteral("State")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This call sets the mode of all columns, so the stretch for the rule column has to come after
    // it or it would be overwritten.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(kRule, QHeaderView::Stretch);
    resize(640, 320);
}

void CAlarmListWindow::ShowRows(const QString& heading, const std::vector<AlarmRow>& rows)
{
    m_heading->setText(heading);
    // Taken before the row count changes, because new rows move the scroll bar's maximum. A reader
    // who has scrolled up keeps their place, while one at the bottom, or with a table still empty,
    // follows the newest row.
    const bool atEnd =
        m_table->rowCount() == 0 || m_table->verticalScrollBar() == nullptr ||
        m_table->verticalScrollBar()->value() == m_table->verticalScrollBar()->maximum();
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const AlarmRow& row = rows[static_cast<std::size_t>(r)];
        const bool warning =
            row.state == AlarmRow::State::Warning || row.state == AlarmRow::State::WarningEpisode;
        const QString limit = warning ? LevelCell(row.limit, true) + QStringLiteral(" (warning)")
                                      : LevelCell(row.limit, true);
        // The order here must match the `Column` enum and the header labels, since cells are
        // addressed by index. Health rows leave the value and limit blank.
        const QString cells[kColumnCount] = {
            AlarmRowTime(row), row.rule, row.health ? QString() : LevelCell(row.value, false),
            row.health ? QString() : limit, AlarmStateText(row.state)};
        for (int c = 0; c < kColumnCount; ++c) {
            QTableWidgetItem* item = m_table->item(r, c);
            // Only rows that were just added lack items. Existing ones are reused, and the table
            // owns each item once it is set.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                m_table->setItem(r, c, item);
            }
            item->setText(cells[c]);
            // A health row's text is long: read in full where a narrow window cuts it.
            item->setToolTip(c == kRule ? cells[c] : QString());
            item->setBackground(ShadeOf(row.state));
            // The shades are fixed light colours, so the text is fixed too; a dark theme's light
            // text would be hard to read on them.
            item->setForeground(Qt::black);
        }
    }
    if (atEnd) {
        m_table->scrollToBottom();
    }
}

void CAlarmListWindow::ShowProblems(const QString& problems)
{
    m_problems->setText(problems);
    m_problems->setVisible(!problems.isEmpty());
}

void CAlarmListWindow::ShowProjections(const QStringList& projections)
{
    m_projections->setText(projections.join(QLatin1Char('\n')));
    m_projections->setVisible(!projections.isEmpty());
}

QString CAlarmListWindow::Projections() const
{
    return m_projections->text();
}

QString CAlarmListWindow::Heading() const
{
    return m_heading->text();
}

QString CAlarmListWindow::Problems() const
{
    return m_problems->isVisible() || !m_problems->text().isEmpty() ? m_problems->text()
                                                                    : QString();
}

void CAlarmListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events are not filtered out, so minimising or restoring the window also emits
    // the signal where the window system reports it.
    Q_EMIT VisibilityChanged(true);
}

void CAlarmListWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT VisibilityChanged(false);
}

}  // namespace quorvant
