#include "display/graph/ColumnSpanBands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quorvant {

namespace {

// Rows that spans of consecutive columns all hold.
struct Band {
    int firstX;
    int lastX;
    int top;
    int bottom;
    int members;

    int Height() const { return bottom - top + 1; }
};

// A band takes the next column's span while the band's area does not shrink; otherwise the span
// starts a band of its own.
bool Extends(const Band& band, const QRect& span)
{
    const int top = std::max(band.top, span.top());
    const int bottom = std::min(band.bottom, span.bottom());
    return bottom >= top && std::int64_t{bottom - top + 1} * (band.members + 1) >=
                                std::int64_t{band.Height()} * band.members;
}

// The open band of the previous column that `span` extends best, or -1.
int BestOpenBand(const std::vector<Band>& bands, const std::vector<int>& open, const QRect& span)
{
    int best = -1;
    int bestRows = 0;
    for (const int b : open) {
        const Band& band = bands[static_cast<std::size_t>(b)];
        if (band.lastX + 1 != span.left() || !Extends(band, span)) {
            continue;
        }
        const int rows = std::min(band.bottom, span.bottom()) - std::max(band.top, span.top()) + 1;
        if (rows > bestRows) {
            best = b;
            bestRows = rows;
        }
    }
    return best;
}

}  // namespace

std::vector<QRect> BandedColumnSpans(const std::vector<QRect>& spans)
{
    std::vector<Band> bands;
    std::vector<int> bandOf(spans.size());
    std::vector<int> open;  // bands that the previous column's spans extended or started
    std::vector<int> next;
    for (std::size_t i = 0; i < spans.size();) {
        const int x = spans[i].left();
        next.clear();
        for (; i < spans.size() && spans[i].left() == x; ++i) {
            const QRect& span = spans[i];
            int b = BestOpenBand(bands, open, span);
            if (b < 0) {
                b = static_cast<int>(bands.size());
                bands.push_back({x, x - 1, span.top(), span.bottom(), 0});
            }
            Band& band = bands[static_cast<std::size_t>(b)];
            band.top = std::max(band.top, span.top());
            band.bottom = std::min(band.bottom, span.bottom());
            band.lastX = x;
            ++band.members;
            bandOf[i] = b;
            next.push_back(b);
        }
        open.swap(next);
    }
    std::vector<QRect> rects;
    rects.reserve(bands.size() + spans.size());
    for (const Band& band : bands) {
        rects.emplace_back(QPoint(band.firstX, band.top), QPoint(band.lastX, band.bottom));
    }
    // What each span holds above and below its band.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const QRect& span = spans[i];
        const Band& band = bands[static_cast<std::size_t>(bandOf[i])];
        if (span.top() < band.top) {
            rects.emplace_back(QPoint(span.left(), span.top()), QPoint(span.left(), band.top - 1));
        }
        if (span.bottom() > band.bottom) {
            rects.emplace_back(QPoint(span.left(), band.bottom + 1),
                               QPoint(span.left(), span.bottom()));
        }
    }
    return rects;
}

}  // namespace quorvant
