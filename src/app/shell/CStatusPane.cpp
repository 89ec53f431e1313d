/*
 * Derives the pane's widths from text measured in its current font plus a fixed padding, and
 * leaves the heights to QLabel.
 */
#include "app/shell/CStatusPane.h"

#include <algorithm>

namespace quorvant {

namespace {

// The sunken frame and a little air on either side of the text.
constexpr int kPadding = 8;

}  // namespace

CStatusPane::CStatusPane(const QString& sizingText, QWidget* parent)
    : QLabel(parent), m_sizingText(sizingText)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int CStatusPane::WidthOf(const QString& text) const
{
    return fontMetrics().horizontalAdvance(text) + kPadding;
}

QSize CStatusPane::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    // Text longer than the sizing text widens the pane: 100 and 120 pixels give 120 + 8 = 128.
    return {std::max(WidthOf(m_sizingText), WidthOf(text())), hint.height()};
}

QSize CStatusPane::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return {text().isEmpty() ? 0 : WidthOf(text()), hint.height()};
}

}  // namespace quorvant
