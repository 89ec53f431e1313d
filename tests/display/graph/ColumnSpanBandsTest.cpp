#include <gtest/gtest.h>

#include <QRect>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/graph/ColumnSpanBands.h"

namespace quorvant {
namespace {

using Pixel = std::pair<int, int>;

// Every pixel the rectangles cover, with how often.
std::map<Pixel, int> Coverage(const std::vector<QRect>& rects)
{
    std::map<Pixel, int> pixels;
    for (const QRect& r : rects) {
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                ++pixels[{x, y}];
            }
        }
    }
    return pixels;
}

// "exact" when the bands cover the spans' pixels, each once and nothing else.
std::string Mismatch(const std::vector<QRect>& spans)
{
    const std::map<Pixel, int> expected = Coverage(spans);
    const std::map<Pixel, int> banded = Coverage(BandedColumnSpans(spans));
    for (const auto& [pixel, times] : banded) {
        if (times != 1) {
            return "painted twice at " + std::to_string(pixel.first) + "," +
                   std::to_string(pixel.second);
        }
    }
    for (const auto& [pixel, times] : expected) {
        if (banded.count(pixel) == 0) {
            return "missing " + std::to_string(pixel.first) + "," + std::to_string(pixel.second);
        }
    }
    return banded.size() == expected.size() ? "exact" : "paints outside the spans";
}

QRect Span(int x, int top, int bottom)
{
    return QRect(QPoint(x, top), QPoint(x, bottom));
}

TEST(ColumnSpanBandsTest, CoversExactlyTheSpans)
{
    const std::vector<std::vector<QRect>> cases = {
        {},
        {Span(5, 10, 10)},
        {Span(5, 10, 40), Span(6, 12, 38), Span(7, 11, 45)},  // a band with leftovers
        {Span(5, 10, 40), Span(7, 10, 40)},                   // a gap column: no band across it
        {Span(5, 10, 20), Span(5, 30, 40), Span(6, 15, 35)},  // two spans meet one
        {Span(5, 10, 12), Span(6, 50, 60), Span(7, 11, 55)},  // disjoint neighbours
        {Span(5, 0, 100), Span(6, 49, 50), Span(7, 0, 100)},  // a narrow waist ends the band
        {Span(5, -(1 << 20), 1 << 20), Span(6, -(1 << 20), 1 << 20)},  // damaged levels
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (i + 1 == cases.size()) {
            // Far too many pixels to count one by one: two full columns make one band.
            const std::vector<QRect> banded = BandedColumnSpans(cases[i]);
            ASSERT_EQ(banded.size(), 1u);
            EXPECT_EQ(banded.front(), QRect(QPoint(5, -(1 << 20)), QPoint(6, 1 << 20)));
            continue;
        }
        EXPECT_EQ(Mismatch(cases[i]), "exact") << "case " << i;
    }
}

// Columns of a dense curve, drifting as a noisy level does: one span each, or with `split` up to
// three disjoint spans.
std::vector<QRect> DenseColumns(unsigned seed, bool split)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> step(-6, 6);
    std::uniform_int_distribution<int> gap(2, 30);
    std::vector<QRect> spans;
    int top = 100;
    int bottom = 160;
    for (int x = 0; x < 300; ++x) {
        top = std::clamp(top + step(random), 0, 150);
        bottom = std::clamp(bottom + step(random), top, 300);
        int from = top;
        for (int part = 0; part < (split ? 1 + x % 3 : 1) && from <= bottom; ++part) {
            const int to = std::min(bottom, from + gap(random));
            spans.push_back(Span(x, from, to));
            from = to + 2 + gap(random) / 4;
        }
    }
    return spans;
}

TEST(ColumnSpanBandsTest, DenseCurvesCoverExactlyInFewerRows)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        EXPECT_EQ(Mismatch(DenseColumns(seed, true)), "exact") << "seed " << seed;
        const std::vector<QRect> spans = DenseColumns(seed, false);
        EXPECT_EQ(Mismatch(spans), "exact") << "seed " << seed;
        long spanRows = 0;
        long bandRows = 0;
        for (const QRect& r : spans) {
            spanRows += r.height();
        }
        for (const QRect& r : BandedColumnSpans(spans)) {
            bandRows += r.height();
        }
        EXPECT_LT(bandRows * 4, spanRows * 3) << "seed " << seed;
    }
}

}  // namespace
}  // namespace quorvant
