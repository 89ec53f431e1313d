/*
 * Builds the main window around the view and keeps one table of commands, keyed by number, behind
 * the menus and the toolbar. A triggered action lands in RunFrameCommand, which deals with the
 * window's own bars, exit and the about box and hands the rest to the view; RefreshCommands then
 * works out enabled and checked states from the view's CommandState. The view answers through two
 * pane writers and two signals. Start must follow construction, since it loads the settings and
 * builds the engine. The window placement is read once the event loop runs, followed through
 * moves, resizes and state changes, and written on closing.
 */
#include "app/shell/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <array>
#include <cstdint>

#include "app/shell/AboutText.h"
#include "app/shell/CMainView.h"
#include "app/shell/CMeterToolbar.h"
#include "app/shell/CStatusPane.h"
#include "core/qt/GRegistry.h"
#include "display/CVUDlg.h"

namespace quorvant {
namespace {

// RestorePlacement and SavePlacement share this key and the two value names below; changing one
// loses the placement users have stored.
const QString kPlacementKey = QStringLiteral("Settings\\Main");
const QString kRectValue = QStringLiteral("Window Rect");
const QString kMaximizedValue = QStringLiteral("Maximized");

// The id is the number by which the view and the log page address the pane. The text is read as
// Latin-1 in BuildStatusBar, so it must stay within that character set.
struct Pane {
    int id;
    const char* sizingText;
};
// The order here is the order on the status bar, as BuildStatusBar adds the panes one after the
// other; the ids need not ascend, and 61516 stands before 61515 on purpose of position only.
const Pane kPanes[] = {
    {61500, "Freq: 99999.9 Hz"}, {61501, "Mag: -144.0 dB"},        {61502, "Extra goodies"},
    {61516, "Extra goodies"},    {61515, "EMail Success: XXXXXX"}, {61503, "Show Correction: ----"},
};

}  // namespace

// The view takes references to the meter and the meter toolbar, so both must be built before it.
// Members are initialised in the order the class declares them, which therefore has to keep m_view
// last of these four. The meter is created without a parent and gets its owner when it is put into
// the dock widget.
CMainFrame::CMainFrame(IAppMessageSink* messages)
    : m_meter(new CVUDlg),
      m_meterToolbar(new CMeterToolbar(this)),
      m_vuBar(new QDockWidget(QStringLiteral("VU Bar"), this)),
      m_view(new CMainView(*m_meter, *m_meterToolbar, messages, this))
{
    setWindowTitle(QStringLiteral("Untitled - Quorvant"));
    setCentralWidget(m_view);
    BuildMenus();
    BuildToolbar();
    // Added after the standard toolbar, so it follows that bar in the top area. FitToolbarRows
    // depends on this order: the break it inserts before the meter toolbar then moves only that
    // bar to the next row.
    addToolBar(Qt::TopToolBarArea, m_meterToolbar);
    m_vuBar->setObjectName(QStringLiteral("VU Bar"));
    m_vuBar->setWidget(m_meter);
    // Closable is left out of the features, so the dock has no close button; the Level Meter
    // command shows and hides it.
    m_vuBar->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_meter->setMinimumWidth(106);
    addDockWidget(Qt::RightDockWidgetArea, m_vuBar);
    BuildStatusBar();
    resize(1280, 800);
    // The writers and the two signals are connected before Start, because the view's first update
    // already fills panes and sends a title.
    m_view->SetPaneWriter([this](int pane, const QString& text) { SetPaneText(pane, text); });
    m_view->SetPaneToolTipWriter(
        [this](int pane, const QString& text) { SetPaneToolTip(pane, text); });
    connect(m_view, &CMainView::TitleChanged, this, &QWidget::setWindowTitle);
    connect(m_view, &CMainView::StateChanged, this, &CMainFrame::RefreshCommands);
    // Runs on the first pass of the event loop. Until then m_placementReady is false, so the size
    // set above and the events of the first show are not remembered over the stored placement.
    // 1280 x 800 remains when nothing usable is stored.
    QTimer::singleShot(0, this, &CMainFrame::RestorePlacement);
}

CMainFrame::~CMainFrame()
{
    // Covers a window that is destroyed without a closeEvent; after a normal close the remembered
    // values are simply written again.
    SavePlacement();
}

void CMainFrame::Start(const QString& commandLineFile, const SessionDeviceLink* sessionLink)
{
    m_view->InitialUpdate(commandLineFile, sessionLink);
    // The first update does not send StateChanged on every path, so the actions are brought in
    // line with the loaded settings and the new engine here.
    RefreshCommands();
}

// Creates the action, owned by the frame, and enters it in m_actions, from which RefreshCommands
// and Action find it. A null menu is for commands that appear on the toolbar only. Each number may
// be registered once: a second action would take the first one's place in the table, and the first
// would no longer be refreshed.
QAction* CMainFrame::AddCommand(QMenu* menu, int command, const QString& text, bool checkable)
{
    auto* action = new QAction(text, this);
    action->setData(command);
    action->setCheckable(checkable);
    // Connected to triggered and not to toggled: RefreshCommands calls setChecked, which emits
    // toggled only, so a refresh cannot run a command.
    connect(action, &QAction::triggered, this, [this, command] { RunFrameCommand(command); });
    m_actions[command] = action;
    if (menu != nullptr) {
        menu->addAction(action);
    }
    return action;
}

void CMainFrame::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    AddCommand(file, kCmdStartLogging, QStringLiteral("&Start Logging"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    AddCommand(file, kCmdStopLogging, QStringLiteral("S&top Logging"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    file->addSeparator();
    AddCommand(file, kCmdViewLog, QStringLiteral("View Log"));
    AddCommand(file, kCmdCloseLog, QStringLiteral("Close Log"));
    file->addSeparator();
    AddCommand(file, kCmdExportLog, QStringLiteral("Export Log"))
        ->setStatusTip(QStringLiteral("Export log"));
    AddCommand(file, kCmdIncludeWeather, QStringLiteral("Include Weather Data"), true)
        ->setStatusTip(QStringLiteral("Include weather data in the exported text file"));
    AddCommand(file, kCmdTabSeparated, QStringLiteral("&Tab Separated Text"), true)
        ->setStatusTip(QStringLiteral("Export the log with tab separated columns"));
    file->addSeparator();
    AddCommand(file, kCmdPrint, QStringLiteral("&Print"))->setShortcut(QKeySequence::Print);
    AddCommand(file, kCmdSaveAsPdf, QStringLiteral("Save as P&DF..."))
        ->setStatusTip(QStringLiteral("Save the printed page of the log as a PDF file"));
    AddCommand(file, kCmdPrintPreview, QStringLiteral("Print Pre&view"));
    AddCommand(file, kCmdPrintSetup, QStringLiteral("P&rint Setup"));
    AddCommand(file, kCmdPrintoutComments, QStringLiteral("Printout Comments"));
    file->addSeparator();
    AddCommand(file, kCmdExit, QStringLiteral("E&xit"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    AddCommand(edit, kCmdCopy, QStringLiteral("&Copy\tCtrl+C"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    AddCommand(view, kCmdToolbar, QStringLiteral("&Toolbar"), true);
    AddCommand(view, kCmdStatusBar, QStringLiteral("&Status Bar"), true);
    AddCommand(view, kCmdMeterToolbar, QStringLiteral("&Meter Toolbar"), true);
    AddCommand(view, kCmdLevelMeter, QStringLiteral("&Level Meter"), true);
    view->addSeparator();
    AddCommand(view, kCmdShowGrid, QStringLiteral("Show &Grid"));
    AddCommand(view, kCmdShowCorrectedReading, QStringLiteral("Show &Corrected Reading"), true);
    view->addSeparator();
    AddCommand(view, kCmdShowLast15Minutes, QStringLiteral("Show last 15 min in the log window"),
               true);
    AddCommand(view, kCmdShowLastHour, QStringLiteral("Show last 1 hour in the log window"), true);
    AddCommand(view, kCmdShowAll, QStringLiteral("Show all in the log window"), true);
    view->addSeparator();
    AddCommand(view, kCmdOpenSplAtStartup, QStringLiteral("Open SPL Window at Startup"), true);
    AddCommand(view, kCmdAlarmList, QStringLiteral("&Alarms"), true);

    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    // A doubled ampersand shows as one "&" in the menu; a single one marks the access key, here
    // the L of Level.
    AddCommand(settings, kCmdLevelMeterAndLog, QStringLiteral("&Level Meter && Log"));
    AddCommand(settings, kCmdEmailNotification, QStringLiteral("&Email Notification"));
    AddCommand(settings, kCmdCalibrateMicrophone, QStringLiteral("Calibrate &Microphone"));
    AddCommand(settings, kCmdNorvexDevice, QStringLiteral("&Norvex Device"));
    AddCommand(settings, kCmdAlarmSettings, QStringLiteral("Limits && &Alarms…"));
    AddCommand(settings, kCmdRemoteView, QStringLiteral("&Remote View…"))
        ->setStatusTip(QStringLiteral("Show the live levels in web browsers on the network"));
    AddCommand(settings, kCmdMqtt, QStringLiteral("M&QTT…"))
        ->setStatusTip(
            QStringLiteral("Publish every record and the live levels to an MQTT broker"));
    AddCommand(settings, kCmdSlaveMode, QStringLiteral("Slave Mode"), true)
        ->setStatusTip(
            QStringLiteral("In slave mode it is not possible to change the weighting etc..."));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(help, kCmdHelpTopics, QStringLiteral("&Help Topics"));
    AddCommand(help, kCmdAbout, QStringLiteral("&About Quorvant"));
    for (QMenu* menu : {file, edit, view, settings, help}) {
        // Bars can be hidden and sensors can appear without a command having run, so the states
        // are worked out again just before a menu is seen.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::RefreshCommands);
    }
}

void CMainFrame::BuildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setIconSize(QSize(20, 20));
    const auto icon = [this](QStyle::StandardPixmap which) { return style()->standardIcon(which); };
    // The actions made by BuildMenus are reused, so a menu entry and its button share text,
    // enabling and check mark. BuildMenus has to run first: operator[] would put a null pointer
    // into the table for a missing number, and the call on it would crash.
    m_actions[kCmdCopy]->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    m_actions[kCmdPrint]->setIcon(icon(QStyle::SP_DialogSaveButton));
    m_actions[kCmdPrintPreview]->setIcon(icon(QStyle::SP_FileDialogContentsView));
    m_actions[kCmdHelpTopics]->setIcon(icon(QStyle::SP_DialogHelpButton));
    m_toolbar->addAction(m_actions[kCmdCopy]);
    m_toolbar->addSeparator();
    m_toolbar->addAction(m_actions[kCmdPrint]);
    m_toolbar->addAction(m_actions[kCmdPrintPreview]);
    m_toolbar->addSeparator();
    m_toolbar->addAction(m_actions[kCmdHelpTopics]);
    m_toolbar->addSeparator();
    QAction* weather =
        AddCommand(nullptr, kCmdWeatherWindow, QStringLiteral("Weather Data Window"), true);
    weather->setIcon(icon(QStyle::SP_DriveNetIcon));
    QAction* spl = AddCommand(nullptr, kCmdSplWindow, QStringLiteral("SPL Window"), true);
    spl->setIcon(icon(QStyle::SP_DesktopIcon));
    spl->setToolTip(QStringLiteral("Open a window that show the SPL/Leq with large digits"));
    QAction* correction =
        AddCommand(nullptr, kCmdShowCorrection, QStringLiteral("Show Correction"), true);
    correction->setIcon(icon(QStyle::SP_DialogApplyButton));
    correction->setToolTip(QStringLiteral(
        "Show correction in the meter and the SPL window. Note: The log is not affected."));
    QAction* alarms = m_actions[kCmdAlarmList];
    alarms->setIcon(icon(QStyle::SP_MessageBoxWarning));
    alarms->setToolTip(QStringLiteral("Open the list of the limit profile's alarms"));
    m_toolbar->addAction(weather);
    m_toolbar->addAction(spl);
    m_toolbar->addAction(alarms);
    m_toolbar->addAction(correction);
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    for (const Pane& pane : kPanes) {
        auto* label = new CStatusPane(QString::fromLatin1(pane.sizingText));
        // The status bar takes ownership; m_panes only borrows the pointer. A permanent widget is
        // not covered by temporary messages such as the menus' status tips.
        bar->addPermanentWidget(label);
        m_panes[pane.id] = label;
    }
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    // An id that is not in kPanes is ignored. find is used because operator[] would add a null
    // label for it.
    const auto found = m_panes.find(pane);
    if (found != m_panes.end()) {
        found->second->setText(text);
    }
}

void CMainFrame::SetPaneToolTip(int pane, const QString& text)
{
    const auto found = m_panes.find(pane);
    if (found != m_panes.end()) {
        found->second->setToolTip(text);
    }
}

QString CMainFrame::PaneToolTip(int pane) const
{
    // An unknown pane gives an empty string, just like a pane without a tooltip; callers can't
    // tell the two apart.
    const auto found = m_panes.find(pane);
    return found != m_panes.end() ? found->second->toolTip() : QString();
}

QString CMainFrame::PaneText(int pane) const
{
    const auto found = m_panes.find(pane);
    return found != m_panes.end() ? found->second->text() : QString();
}

QAction* CMainFrame::Action(int command) const
{
    // Returns null for a number that was never registered; the action stays owned by the frame.
    const auto found = m_actions.find(command);
    return found != m_actions.end() ? found->second : nullptr;
}

void CMainFrame::RefreshCommands()
{
    CommandState state = m_view->State();
    // A child's isVisible() is false while the window itself is hidden. The second test counts the
    // bars as shown in that time: before the first show both calls give false, so the result is
    // true and the entry is checked.
    state.toolbarShown = m_toolbar->isVisible() || !isVisible();
    state.statusBarShown = statusBar()->isVisible() || !isVisible();
    state.meterToolbarShown = m_meterToolbar->isVisible() || !isVisible();
    state.levelMeterShown = m_vuBar->isVisible() || !isVisible();
    for (auto& [command, action] : m_actions) {
        action->setEnabled(IsCommandEnabled(command, state));
        if (action->isCheckable()) {
            action->setChecked(IsCommandChecked(command, state));
        }
    }
}

void CMainFrame::RunFrameCommand(int command)
{
    switch (command) {
        case kCmdToolbar:
            m_toolbar->setVisible(!m_toolbar->isVisible());
            break;
        case kCmdStatusBar:
            statusBar()->setVisible(!statusBar()->isVisible());
            break;
        case kCmdMeterToolbar:
            m_meterToolbar->setVisible(!m_meterToolbar->isVisible());
            break;
        case kCmdLevelMeter:
            m_vuBar->setVisible(!m_vuBar->isVisible());
            break;
        case kCmdExit:
            // This goes through closeEvent, which may refuse; the window then stays open and the
            // refresh below still applies.
            close();
            break;
        case kCmdAbout:
            QMessageBox::about(this, QStringLiteral("About Quorvant"),
                               AboutText() + QStringLiteral("\n\n") + m_view->StationKeyLine());
            break;
        default:
            // The view checks for itself whether the command is enabled; the cases above are run
            // without such a check.
            m_view->RunCommand(command);
            break;
    }
    // Qt flips a checkable action before it emits triggered. Working the state out again corrects
    // the mark when the command was refused or cancelled.
    RefreshCommands();
}

void CMainFrame::RestorePlacement()
{
    GRegistry registry;
    if (registry.Open(RegistryRoot::CurrentUser, kPlacementKey, false)) {
        std::array<std::int32_t, 4> edges{};
        bool maximized = false;
        if (registry.ReadBinary(kRectValue, edges.data(), sizeof(edges))) {
            if (IsUsablePlacement(edges)) {
                // The stored right and bottom lie one past the window, while QRect's second point
                // is its last pixel. Stored edges 100, 50, 1380, 850 give the corners (100, 50)
                // and (1379, 849), a window of 1280 x 800.
                setGeometry(QRect(QPoint(edges[0], edges[1]), QPoint(edges[2] - 1, edges[3] - 1)));
            }
        }
        if (registry.ReadBool(kMaximizedValue, maximized) && maximized) {
            // Comes after setGeometry, so the restored rectangle is the one the window returns to
            // when it is no longer maximized.
            showMaximized();
        }
    }
    // Set even when nothing was read, because from here on the window's own geometry is the one to
    // keep.
    m_placementReady = true;
    RememberPlacement();
}

void CMainFrame::RememberPlacement()
{
    if (!m_placementReady) {
        return;
    }
    m_maximized = isMaximized();
    // A maximized or minimized window keeps the last normal rectangle. With 1280 x 800 remembered,
    // maximizing sets m_maximized and leaves m_placement as it was, so both can be restored.
    if (!isMaximized() && !isMinimized()) {
        m_placement = geometry();
    }
}

void CMainFrame::SavePlacement() const
{
    // Nothing is written when the window goes before RestorePlacement ran, or when no normal
    // rectangle was seen, as when it stayed maximized since it was restored. The stored values
    // then survive.
    if (!m_placementReady || !m_placement.isValid()) {
        return;
    }
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kPlacementKey, true)) {
        return;
    }
    // The reverse of the step in RestorePlacement: QRect::right() is left + width - 1, so left 100
    // and width 1280 give 1379, stored as 1380.
    const std::array<std::int32_t, 4> edges{m_placement.left(), m_placement.top(),
                                            m_placement.right() + 1, m_placement.bottom() + 1};
    registry.WriteBinary(kRectValue, edges.data(), sizeof(edges));
    registry.WriteBool(kMaximizedValue, m_maximized);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitToolbarRows();
    RememberPlacement();
}

void CMainFrame::FitToolbarRows()
{
    // Only the two bars where the window put them; a bar the user moved stays where it is.
    if (toolBarArea(m_toolbar) != Qt::TopToolBarArea ||
        toolBarArea(m_meterToolbar) != Qt::TopToolBarArea) {
        return;
    }
    // With a standard toolbar 300 wide and a meter toolbar needing 700, a window of 999 sets them
    // apart and one of 1000 puts them on one row.
    const bool apart = width() < m_toolbar->sizeHint().width() + m_meterToolbar->OneRowWidth();
    // The break is touched only when it has to change, so repeated resize events don't add further
    // breaks or lay the bars out again.
    if (apart != toolBarBreak(m_meterToolbar)) {
        if (apart) {
            insertToolBarBreak(m_meterToolbar);
        } else {
            removeToolBarBreak(m_meterToolbar);
        }
    }
    // On a row of its own the bar has the window's width.
    m_meterToolbar->FitWidth(apart ? width() : width() - m_toolbar->sizeHint().width());
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RememberPlacement();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        RememberPlacement();
    }
}

void CMainFrame::CloseOnTermination()
{
    // Must be set before any closing starts: closeEvent reads it to end the log instead of asking
    // the user.
    m_terminating = true;
    // A dialog is cancelled as its Cancel button would; its caller may open the next one, so
    // the window closes only once none is open (or after a while, whatever is still open).
    constexpr int kDialogRounds = 50;
    // The limit keeps a caller that opens one dialog after another from holding this loop for
    // good.
    for (int round = 0; round < kDialogRounds; ++round) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            break;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        // The widget is still modal after being told to go, so telling it again at once would not
        // help; the timer below tries later.
        if (QApplication::activeModalWidget() == modal) {
            break;
        }
    }
    if (QApplication::activeModalWidget() != nullptr) {
        // Going back to the event loop lets the callers of the cancelled dialogs return before the
        // next attempt.
        QTimer::singleShot(100, this, &CMainFrame::CloseOnTermination);
        return;
    }
    close();
    // Closing this window ends the program only if it was the last one open; quit() does not
    // depend on that.
    QApplication::quit();
}

// The order matters: the log is ended or the user asked first, while nothing has been shut down,
// so a refused close leaves the window fully working. Only then does the view stop its services
// and save the settings.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_terminating) {
        m_view->EndLogForExit();
    } else if (!m_view->ConfirmQuit()) {
        event->ignore();
        return;
    }
    m_view->Shutdown();
    SavePlacement();
    event->accept();
}

}  // namespace quorvant
