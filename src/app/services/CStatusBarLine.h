#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace quorvant {

// One line of text in the main window's status bar, made the first time there is something to
// say and hidden while there is nothing, so that a narrow window keeps its room for the panes.
class CStatusBarLine {
public:
    // `stretch`: the share of the bar's free width the line takes (0: only what its text needs).
    CStatusBarLine(QWidget* view, QString objectName, int stretch = 0, QString styleSheet = {});

    // Empty: the line is hidden. `toolTip` reads the line in full where the window cuts it.
    void Show(const QString& text, const QString& toolTip = {});
    QString Text() const { return m_text; }

private:
    QLabel* Label();

    QWidget* m_view;
    QString m_objectName;
    int m_stretch;
    QString m_styleSheet;
    QPointer<QLabel> m_label;
    QString m_text;
};

}  // namespace quorvant
