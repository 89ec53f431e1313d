#pragma once

#include <QLabel>

namespace quorvant {

// A pane of the status bar: as wide as its sizing text when there is room, and when the window
// is narrow no narrower than the text it shows, so that the panes give way to each other without
// overlapping (an empty pane gives way wholly).
class CStatusPane : public QLabel {
public:
    explicit CStatusPane(const QString& sizingText, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int WidthOf(const QString& text) const;

    QString m_sizingText;
};

}  // namespace quorvant
