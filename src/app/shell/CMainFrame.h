#pragma once

#include <QMainWindow>
#include <QRect>

#include <array>
#include <cstdint>
#include <map>

class QAction;
class QDockWidget;
class QLabel;
class QToolBar;

namespace quorvant {

class CMainView;
class IAppMessageSink;
class CMeterToolbar;
class CVUDlg;
struct SessionDeviceLink;

// The main window: menus, the standard toolbar, the meter toolbar, the "VU Bar" with the level
// meter at the right, the status bar panes, and the window placement kept between runs.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // `messages` replaces the message boxes (tests); null shows them.
    explicit CMainFrame(IAppMessageSink* messages = nullptr);
    ~CMainFrame() override;

    void Start(const QString& commandLineFile, const SessionDeviceLink* sessionLink);

    CMainView& View() const { return *m_view; }
    CVUDlg& Meter() const { return *m_meter; }
    CMeterToolbar& MeterToolbar() const { return *m_meterToolbar; }
    QAction* Action(int command) const;
    QString PaneText(int pane) const;
    QString PaneToolTip(int pane) const;
    // Applies the enable and check rules to every command.
    void RefreshCommands();
    // The program is being ended from outside (logout, shutdown): open dialogs are cancelled,
    // then the window closes without asking, finishing a running log and saving the settings.
    void CloseOnTermination();

    // The saved placement is used only when it is a real rectangle.
    // Edges are left, top, right, bottom as stored in "Window Rect".
    static bool IsUsablePlacement(const std::array<std::int32_t, 4>& edges)
    {
        return edges[2] > edges[0] && edges[3] > edges[1];
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int command, const QString& text, bool checkable = false);
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusBar();
    // The meter toolbar goes on a row of its own when the window is too narrow for it beside the
    // standard toolbar, and back beside it when there is room again; narrower still, its scale
    // choices take a second row of the bar.
    void FitToolbarRows();
    void RunFrameCommand(int command);
    void RestorePlacement();
    void RememberPlacement();
    void SavePlacement() const;
    void SetPaneText(int pane, const QString& text);
    void SetPaneToolTip(int pane, const QString& text);

    CVUDlg* m_meter;
    CMeterToolbar* m_meterToolbar;
    QDockWidget* m_vuBar;
    CMainView* m_view;
    QToolBar* m_toolbar = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, QLabel*> m_panes;
    QRect m_placement;
    bool m_maximized = false;
    bool m_placementReady = false;
    bool m_terminating = false;
};

}  // namespace quorvant
