/*
 * Shows the sound level readings in a large separate window, together with the remaining-Leq
 * budget and an optional strip of controls. Readings, warnings, guideline and banner are stored in
 * one state record, and a coalesced repaint hands that record to SplWindowPainter. The painter's
 * result then drives the rest: it gives the reset button's area for the mouse code and the
 * position and room for the panel. Menu commands, keys and dialogs change the same state, while
 * actions outside the window go through optional hooks. Closing hides the window, and Destroy()
 * saves its settings.
 */
#include "display/CZoomedWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "display/CRemLeqPanel.h"
#include "display/CSPLWndLayout.h"
#include "display/SplColourScheme.h"
#include "display/SplWindowPainter.h"
#include "display/WindowPlacement.h"

namespace quorvant {
namespace {

const QString kFooterText = QStringLiteral("www.velmark.example");
constexpr QSize kLogoSize(400, 82);
// Makes a budget that waits for its threshold start at once.
constexpr double kLevelAboveAnyThreshold = 999.0;

// Falls back to the primary screen, and to an empty rectangle when there is no screen at all.
QRect AvailableArea(const QScreen* screen)
{
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Holding a key down produces repeated release events, which are skipped so that one press acts
// once. The keypad flag is ignored, but Shift, Ctrl or Alt make the release not plain.
bool IsPlainRelease(const QKeyEvent& event, int key)
{
    return event.key() == key && !event.isAutoRepeat() &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

CZoomedWindow::CZoomedWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_panel(new CRemLeqPanel(m_remaining, this))
{
    setWindowTitle(kTitle);
    // Every pixel is painted on each reading: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, move events arrive just while a button is held, and the reset button could
    // not light up under the pointer.
    setMouseTracking(true);
    // The R and S keys work only while the window can take the keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    resize(640, 480);
    m_state.logo = MakeLogo();
    m_state.footerText = kFooterText;
    m_settings.Load();
    ApplySettings();
    m_panel->UpdatePanel();  // the budget has its stored performance time only now
    BuildMenu();
    // The panel stays hidden until a paint has worked out where it belongs.
    m_panel->hide();
    connect(m_panel, &CRemLeqPanel::Changed, this, &CZoomedWindow::Repaint);
}

CZoomedWindow::~CZoomedWindow() = default;

void CZoomedWindow::ApplySettings()
{
    m_state.colourChoice = m_settings.colourChoice;
    m_state.layout = m_settings.layout;
    m_state.showRemaining = m_settings.showRemaining;
    m_state.showRemainingControls = m_settings.showRemainingControls;
    m_remaining.Reset(m_settings.remaining);
    setWindowFlag(Qt::WindowStaysOnTopHint, m_settings.alwaysOnTop);
}

// Starts from m_settings because the placement and the always-on-top flag are kept up to date
// there. The other choices live in m_state and the calculator while the window runs and are copied
// over here.
SplWindowSettings CZoomedWindow::CurrentSettings() const
{
    SplWindowSettings settings = m_settings;
    settings.colourChoice = m_state.colourChoice;
    settings.layout = m_state.layout;
    settings.showRemaining = m_state.showRemaining;
    settings.showRemainingControls = m_state.showRemainingControls;
    settings.remaining = m_remaining.Settings();
    return settings;
}

QImage CZoomedWindow::MakeLogo()
{
    QImage logo(kLogoSize, QImage::Format_RGB32);
    QPainter painter(&logo);
    QLinearGradient gradient(0, 0, 0, kLogoSize.height());
    gradient.setColorAt(0.0, QColor(40, 40, 72));
    gradient.setColorAt(1.0, QColor(12, 12, 28));
    // A new QImage has undefined pixels, so the gradient has to cover all of it before the text is
    // drawn.
    painter.fillRect(logo.rect(), gradient);
    painter.setPen(QColor(255, 255, 128));
    painter.setFont(SplWindowPainter::BoldArial(52));
    painter.drawText(logo.rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Quorvant"));
    painter.setPen(QColor(255, 255, 255));
    painter.setFont(SplWindowPainter::BoldArial(14));
    painter.drawText(logo.rect().adjusted(0, 0, -12, -10), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("sound level monitoring"));
    return logo;
}

void CZoomedWindow::BuildMenu()
{
    auto* menu = new QMenu;
    const auto add = [menu](const QString& text, int command, bool checkable) {
        QAction* action = menu->addAction(text);
        // The command number travels as the action's data, and the rest of the window refers to an
        // entry by that number.
        action->setData(command);
        action->setCheckable(checkable);
    };
    add(QStringLiteral("&Remaining Leq Properties"), kCmdRemainingProperties, false);
    add(QStringLiteral("&Show Remaining Leq"), kCmdShowRemaining, true);
    add(QStringLiteral("Show Remaining Leq &Controls"), kCmdShowRemainingControls, true);
    menu->addSeparator();
    add(QStringLiteral("&Blue"), kCmdBlue, true);
    add(QStringLiteral("&Dark Blue"), kCmdDarkBlue, true);
    add(QStringLiteral("&Green"), kCmdGreen, true);
    menu->addSeparator();
    add(QStringLiteral("&Layout Properties"), kCmdLayoutProperties, false);
    add(QStringLiteral("&Always On Top"), kCmdAlwaysOnTop, true);
    m_menu.Load(
        menu, [this](GPopupMenu& popup) { PrepareMenu(popup); },
        [this](int command) { RunMenuCommand(command); });
}

// Brings the check marks in line with the current state. The results of Find are used directly, so
// each command looked up here must have been added in BuildMenu.
void CZoomedWindow::PrepareMenu(GPopupMenu& menu)
{
    menu.Find(kCmdShowRemaining)->setChecked(m_state.showRemaining);
    QAction* controls = menu.Find(kCmdShowRemainingControls);
    controls->setChecked(m_state.showRemainingControls);
    // The controls belong to the remaining-Leq display, so their entry is greyed out while that
    // display is off, though it keeps its check mark.
    controls->setEnabled(m_state.showRemaining);
    const int colours[] = {kCmdBlue, kCmdDarkBlue, kCmdGreen};
    for (int choice = 0; choice < SplColourScheme::kChoiceCount; ++choice) {
        menu.Find(colours[choice])->setChecked(m_state.colourChoice == choice);
    }
    menu.Find(kCmdAlwaysOnTop)->setChecked(m_settings.alwaysOnTop);
}

void CZoomedWindow::RunMenuCommand(int command)
{
    switch (command) {
        case kCmdRemainingProperties:
            OpenRemainingDialog();
            break;
        case kCmdShowRemaining:
            SetShowRemaining(!m_state.showRemaining);
            break;
        case kCmdShowRemainingControls:
            SetShowRemainingControls(!m_state.showRemainingControls);
            break;
        case kCmdBlue:
        case kCmdDarkBlue:
        case kCmdGreen:
            // The choice is the distance from kCmdBlue, so the three colour commands must be
            // consecutive and in the order of the schemes: blue 0, dark blue 1, green 2.
            SetColourChoice(command - kCmdBlue);
            break;
        case kCmdLayoutProperties:
            OpenLayoutDialog();
            break;
        case kCmdAlwaysOnTop:
            SetAlwaysOnTop(!m_settings.alwaysOnTop);
            break;
        default:
            break;
    }
}

void CZoomedWindow::Show(bool visible)
{
    // The stored placement is applied the first time the window is shown; later calls leave it
    // where the user put it.
    if (visible && !m_placed) {
        ApplyPlacement();
    } else {
        setVisible(visible);
    }
    if (visible) {
        raise();
        activateWindow();
        Repaint();
    }
    Q_EMIT VisibilityChanged(visible);
}

void CZoomedWindow::ApplyPlacement()
{
    const auto& edges = m_settings.windowRect;
    const int titleRoom = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // The edges are left, top, right and bottom, with right and bottom just outside the window. An
    // empty or reversed rectangle, such as four zeros, counts as no stored place.
    if (edges[0] < edges[2] && edges[1] < edges[3]) {
        // A stored place on a screen that is gone, or now smaller, is brought onto one.
        const QRect stored(QPoint(edges[0], edges[1]), QPoint(edges[2] - 1, edges[3] - 1));
        const QScreen* screen = QGuiApplication::screenAt(stored.center());
        setGeometry(KeptInside(stored, AvailableArea(screen), titleRoom));
    } else {
        // The first time: on the screen the user works on, wholly.
        const QWidget* active = QApplication::activeWindow();
        setGeometry(CentredIn(size(), AvailableArea(active != nullptr ? active->screen() : nullptr),
                              titleRoom));
    }
    // The normal geometry is set before maximizing, so that restoring the window has a size to go
    // back to.
    if (m_settings.maximized) {
        showMaximized();
    } else {
        show();
    }
    // Set after the window is shown, so the move and resize events caused by placing it do not
    // overwrite the stored placement. The result is then recorded once.
    m_placed = true;
    RememberPlacement();
}

void CZoomedWindow::RememberPlacement()
{
    if (!m_placed) {
        return;
    }
    m_settings.maximized = isMaximized();
    // The rectangle is left alone while the window is maximized, minimized or full screen, so it
    // keeps the last normal place.
    if (!isMaximized() && !isMinimized() && !isFullScreen()) {
        const QRect r = geometry();
        // QRect::right() is the last column inside, so 1 is added to match ApplyPlacement: a left
        // of 100 and a width of 640 give 739, stored as 740.
        m_settings.windowRect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
}

// Saves and hides but does not delete the object.
void CZoomedWindow::Destroy()
{
    CurrentSettings().Save();
    m_panel->hide();
    hide();
}

void CZoomedWindow::UpdateValues(const SplValues& values)
{
    // Stored even while hidden, so the window opens with the latest reading.
    m_state.values = values;
    if (isVisible()) {
        update();  // coalesced with any other repaint already due
    }
}

void CZoomedWindow::SetTitleTexts(const QString& name, const QString& serial)
{
    m_deviceName = name;
    m_deviceSerial = serial;
    // A serial number without a device name is kept but not shown in the title.
    if (name.isEmpty()) {
        setWindowTitle(kTitle);
    } else if (serial.isEmpty()) {
        setWindowTitle(QStringLiteral("%1 [%2]").arg(kTitle, name));
    } else {
        setWindowTitle(QStringLiteral("%1 [%2, %3]").arg(kTitle, name, serial));
    }
}

void CZoomedWindow::SetWarningLevels(double peakWarning, double lmaxWarning, double leqWarning)
{
    m_state.peakWarning = peakWarning;
    m_state.lmaxWarning = lmaxWarning;
    m_state.leqWarning = leqWarning;
    Repaint();
}

void CZoomedWindow::SetGuideline(int guideline)
{
    m_state.guideline = guideline;
    Repaint();
}

void CZoomedWindow::SetAlarmBanner(const SplAlarmBanner& banner)
{
    // An unchanged banner costs no repaint, so the caller may send it as often as it likes.
    if (banner == m_state.alarm) {
        return;
    }
    m_state.alarm = banner;
    Repaint();
}

void CZoomedWindow::SetLayout(const SplWindowLayout& layout)
{
    m_state.layout = layout;
    Repaint();
}

void CZoomedWindow::SetColourChoice(int choice)
{
    if (choice >= 0 && choice < SplColourScheme::kChoiceCount) {
        m_state.colourChoice = choice;
    }
    Repaint();
}

void CZoomedWindow::SetAlwaysOnTop(bool on)
{
    m_settings.alwaysOnTop = on;
    // Read before the flag changes, because afterwards the window would report itself hidden and
    // would not be shown again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        show();  // changing the flags hides a shown window
    }
}

void CZoomedWindow::SetShowRemaining(bool on)
{
    m_state.showRemaining = on;
    // The new position is not known yet, so the panel keeps its old one; the next paint works it
    // out and moves the panel if it differs.
    PlacePanel(std::nullopt);
    Repaint();
}

void CZoomedWindow::SetShowRemainingControls(bool on)
{
    m_state.showRemainingControls = on;
    PlacePanel(std::nullopt);
    Repaint();
}

// Shows the panel only when both the budget and its controls are switched on. Without a position
// the panel stays where it is.
void CZoomedWindow::PlacePanel(std::optional<QPoint> position)
{
    if (!m_state.showRemainingControls) {
        m_panel->hide();
        return;
    }
    if (position && m_panel->pos() != *position) {
        m_panel->move(*position);
    }
    // isHidden tells whether the panel itself was hidden, not whether its window is. The time is
    // therefore reloaded when the panel is about to reappear, and not on each move, which could
    // disturb an edit in progress.
    if (m_state.showRemaining && m_panel->isHidden()) {
        m_panel->UpdatePanel();  // the time may have changed meanwhile (schedule, period sync)
    }
    m_panel->setVisible(m_state.showRemaining);
}

void CZoomedWindow::Repaint()
{
    if (isVisible()) {
        update();
    }
}

QImage CZoomedWindow::Render(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Works on a copy so that the budget figures are current while the window's own state stays
    // untouched.
    SplWindowState state = m_state;
    state.remaining = m_remaining.Values();
    SplWindowPainter::Paint(painter, image.rect(), state);
    return image;
}

void CZoomedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_state.remaining = m_remaining.Values();
    const SplPaintResult result = SplWindowPainter::Paint(painter, rect(), m_state);
    // Kept for mouseMoveEvent, so the hover area is the button as last drawn.
    m_resetButton = result.resetButton;
    // Without a panel position the room is unknown; the last one stands.
    const int room = result.panelPosition ? result.panelRoom : m_panelRoom;
    // The controls are resized only when the line height or the room differs from the last paint.
    // The call is queued so that it runs after painting, and it reads the members then, so a later
    // paint's values win.
    if (result.lineHeight != m_lineHeight || room != m_panelRoom) {
        m_lineHeight = result.lineHeight;
        m_panelRoom = room;
        QMetaObject::invokeMethod(
            this, [this] { m_panel->FitTo(m_lineHeight, m_panelRoom); }, Qt::QueuedConnection);
    }
    // The position alone is not enough to compare: the panel may also have to appear or vanish in
    // the same place.
    const bool panelWanted = m_state.showRemainingControls && m_state.showRemaining;
    if (result.panelPosition != m_panelPosition || m_panel->isVisible() != panelWanted) {
        m_panelPosition = result.panelPosition;
        // Moving a child inside a paint event would paint again at once; do it right after.
        QMetaObject::invokeMethod(
            this, [this] { PlacePanel(m_panelPosition); }, Qt::QueuedConnection);
    }
}

void CZoomedWindow::SetHovered(bool hovered)
{
    if (hovered != m_state.resetHovered) {
        m_state.resetHovered = hovered;
        Repaint();
    }
}

void CZoomedWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QRect& b = m_resetButton;
    // Just inside the left and top edges counts as hovering, the edges themselves do not. With a
    // left of 10 and a width of 80, x from 11 to 89 matches. An empty rectangle never matches, so
    // there is no hover before the first paint.
    SetHovered(at.x() > b.left() && at.x() < b.right() + 1 && at.y() > b.top() &&
               at.y() < b.bottom() + 1);
}

void CZoomedWindow::leaveEvent(QEvent*)
{
    SetHovered(false);
}

void CZoomedWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_menu.Track(event->position().toPoint(), this);
        return;
    }
    if (event->button() == Qt::LeftButton && m_state.resetHovered) {
        m_resetPressed = true;
        Repaint();
    }
}

void CZoomedWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The reset needs both press and release on the button, so dragging off it before letting go
    // cancels. Move events keep arriving during the drag and update the hover flag.
    if (m_state.resetHovered && m_resetPressed) {
        RequestResetPeakHolds(false);
    }
    m_resetPressed = false;
}

void CZoomedWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (IsPlainRelease(*event, Qt::Key_R)) {
        RequestResetPeakHolds(false);
    } else if (IsPlainRelease(*event, Qt::Key_S)) {
        RestartBudgetNow();
    } else {
        QWidget::keyReleaseEvent(event);
    }
}

void CZoomedWindow::RequestResetPeakHolds(bool alsoClearHistory)
{
    // The flag is true when the request comes from the remaining-Leq dialog and false for the
    // button and the R key. Without a hook the request does nothing but repaint.
    if (m_hooks.resetPeakHolds) {
        m_hooks.resetPeakHolds(alsoClearHistory);
    }
    Repaint();
}

void CZoomedWindow::RestartBudgetNow()
{
    m_remaining.Restart();
    m_remaining.ClearUserPeriod();
    // Has to come after Restart(), so that the reading reaches the new budget. The dialog's
    // threshold field ends at 200, well below this level.
    m_remaining.AddReading(kLevelAboveAnyThreshold);
    Repaint();
}

void CZoomedWindow::closeEvent(QCloseEvent* event)
{
    // The window stays; the main view hides it and keeps it for the next time.
    event->ignore();
    if (m_hooks.closeRequested) {
        // Queued so that the owner's code runs after this close event has been handled. With the
        // window as context, the call is dropped if the window is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { m_hooks.closeRequested(); }, Qt::QueuedConnection);
    } else {
        Show(false);
    }
}

void CZoomedWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    RememberPlacement();
}

void CZoomedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RememberPlacement();
}

void CZoomedWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Records a change to or from maximized, for which the move and resize events may come before
    // the new state is set.
    if (event->type() == QEvent::WindowStateChange) {
        RememberPlacement();
    }
}

void CZoomedWindow::OpenLayoutDialog()
{
    // The dialog edits a copy; passing this window as its second argument is what makes Apply work
    // while it is open.
    CSPLWndLayout dialog(m_state.layout, this, this);
    if (dialog.exec() == QDialog::Accepted) {
        SetLayout(dialog.Layout());
    }
}

void CZoomedWindow::OpenRemainingDialog()
{
    if (!m_hooks.remainingDialogContext) {
        return;
    }
    RemainingLeqDialogContext context = m_hooks.remainingDialogContext();
    // The dialog reads the settings as soon as it is constructed, so it is not opened without
    // them.
    if (context.settings == nullptr) {
        return;
    }
    // Replaces whatever hook the context came with: a new peak count period clears the history
    // along with the held peaks.
    context.resetPeakHoldsAndHistory = [this] { RequestResetPeakHolds(true); };
    CRemainingLeqDlg dialog(m_remaining, context, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog has already changed the calculator through its reference, so what remains is
        // to reload the panel's minutes and repaint.
        m_panel->UpdatePanel();
        PlacePanel(m_panelPosition);
        Repaint();
    }
}

}  // namespace quorvant
