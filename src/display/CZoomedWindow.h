#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

#include "display/CRemainingLeqDlg.h"
#include "display/GPopupMenu.h"
#include "display/SplWindowSettings.h"
#include "display/SplWindowState.h"
#include "leq/CRemainingLEQ.h"

namespace quorvant {

class CRemLeqPanel;

// What the SPL window asks of the main view.
struct SplWindowHooks {
    // Clears the held maxima (and, when asked, the exceedance history) under the measurement lock.
    std::function<void(bool alsoClearHistory)> resetPeakHolds;
    // The user closed the window: the main view hides it.
    std::function<void()> closeRequested;
    // The settings and the guideline in force, for the "Remaining Leq" dialog.
    std::function<RemainingLeqDialogContext()> remainingDialogContext;
};

// The SPL window: the live readings in large digits for reading across a room, a separate
// top-level window that the main view shows, hides and feeds once per reading. It owns the
// remaining-Leq calculator and keeps that calculator's settings with its own.
class CZoomedWindow : public QWidget {
    Q_OBJECT

public:
    // Popup menu 174.
    enum MenuCommand {
        kCmdBlue = 32857,
        kCmdDarkBlue = 32858,
        kCmdGreen = 32859,
        kCmdLayoutProperties = 32867,
        kCmdAlwaysOnTop = 32868,
        kCmdRemainingProperties = 32870,
        kCmdShowRemaining = 32871,
        kCmdShowRemainingControls = 32872,
    };

    static inline const QString kTitle = QStringLiteral("Quorvant : SPL");

    // Reads the stored settings and gives the calculator its stored budget.
    explicit CZoomedWindow(QWidget* parent = nullptr);
    ~CZoomedWindow() override;

    void SetHooks(SplWindowHooks hooks) { m_hooks = std::move(hooks); }
    // The first time the window is shown it takes its saved place and size.
    void Show(bool visible);
    // Writes the settings and hides the window; the main view is going.
    void Destroy();

    void UpdateValues(const SplValues& values);
    void SetTitleTexts(const QString& name, const QString& serial);
    void SetWarningLevels(double peakWarning, double lmaxWarning, double leqWarning);
    void SetGuideline(int guideline);
    void SetAlarmBanner(const SplAlarmBanner& banner);

    void SetLayout(const SplWindowLayout& layout);
    void SetColourChoice(int choice);
    void SetAlwaysOnTop(bool on);
    void SetShowRemaining(bool on);
    void SetShowRemainingControls(bool on);
    // Runs a command of the popup menu.
    void RunMenuCommand(int command);

    CRemainingLEQ& Remaining() { return m_remaining; }
    const CRemainingLEQ& Remaining() const { return m_remaining; }
    const SplWindowState& State() const { return m_state; }
    // The settings as they would be stored now.
    SplWindowSettings CurrentSettings() const;
    CRemLeqPanel* Panel() const { return m_panel; }
    GPopupMenu& PopupMenu() { return m_menu; }
    QRect ResetButtonRect() const { return m_resetButton; }
    // The window as it would be painted at `size`.
    QImage Render(const QSize& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

Q_SIGNALS:
    void VisibilityChanged(bool shown);

private:
    void BuildMenu();
    void PrepareMenu(GPopupMenu& menu);
    void ApplySettings();
    void ApplyPlacement();
    void RememberPlacement();
    void PlacePanel(std::optional<QPoint> position);
    void SetHovered(bool hovered);
    void RequestResetPeakHolds(bool alsoClearHistory);
    void RestartBudgetNow();
    void OpenLayoutDialog();
    void OpenRemainingDialog();
    void Repaint();
    static QImage MakeLogo();

    CRemainingLEQ m_remaining;
    SplWindowSettings m_settings;
    SplWindowState m_state;
    SplWindowHooks m_hooks;
    GPopupMenu m_menu;
    CRemLeqPanel* m_panel;
    QRect m_resetButton;
    std::optional<QPoint> m_panelPosition;
    int m_lineHeight = 0;
    int m_panelRoom = 0;  // how wide the panel may be where it stands
    QString m_deviceName;
    QString m_deviceSerial;
    bool m_resetPressed = false;
    bool m_placed = false;
};

}  // namespace quorvant
