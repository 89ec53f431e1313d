/*
 * Draws the boxes in the plot's lower right corner that give the Leq with its maximum or peak and,
 * above that, the chosen percentile levels. DrawSummaryBoxes picks the figures for the whole log,
 * the zoomed span or the rolling live period, gets the percentiles, then has the text built and
 * painted. The percentiles are also returned, with -1 in the slots that were not computed. The log
 * must hold at least one record, because the last one is read before any check. DrawBoxes sets the
 * painter's font and pen once, and the text helpers rely on them.
 */
#include "display/graph/GraphSummary.h"

#include <QFontMetrics>
#include <algorithm>
#include <string>
#include <vector>

#include "display/graph/GraphCurves.h"
#include "display/graph/GraphPaintContext.h"
#include "display/graph/LogFrameText.h"
#include "leq/CLeqData.h"
#include "leq/CPercentile.h"
#include "leq/LogInfoRecord.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

constexpr int kGuidelineGerman = 4;

struct SummaryWords {
    const char* whole;
    const char* zoomed;
    const char* live;
};

SummaryWords WordsOf(std::int32_t guideline)
{
    if (guideline == kGuidelineSpInfo) {
        return {"Full Tid", "Inzoomad", "Senaste"};
    }
    if (guideline == kGuidelineGerman) {
        // The literal is split before "ert" because a hex escape takes in every hex digit that
        // follows, so the "e" would otherwise become part of \x9F. The bytes are UTF-8, which
        // QString::fromStdString expects.
        return {"Voll Zeit",
                "Vergr\xC3\xB6\xC3\x9F"
                "ert",
                "Dauern"};
    }
    return {"Full Time", "Zoomed Area", "Last"};
}

bool HasRollingLeq(std::int32_t guideline)
{
    return guideline == kGuidelineBritish || guideline == kGuidelineBritishIndustrial;
}

// Any guideline other than kGuidelineBritish reads the britishIndustrial parameters, so the result
// only has meaning when HasRollingLeq is true. A negative length becomes 0 before the cast, which
// would otherwise turn it into a huge unsigned number.
std::uint32_t RollingLengthOf(const LogInfoRecord& info)
{
    const std::int32_t length = info.guideline == kGuidelineBritish
                                    ? info.guidelineParams.british.rollingLength
                                    : info.guidelineParams.britishIndustrial.rollingLength;
    return static_cast<std::uint32_t>(std::max(length, 0));
}

std::uint32_t LastRecordTime(const CLeqData& log)
{
    return log.RecordTime(log.RecordCount() - 1);
}

// Index of the first record at or after `time`, -1 when there is none.
int FirstRecordFrom(const CLeqData& log, std::int64_t time)
{
    const std::size_t count = log.RecordCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (log.RecordTime(i) >= time) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

PercentileValues ComputePercentiles(const CLeqData& log, const LogGraphSettings& settings,
                                    const ZoomState& zoom)
{
    PercentileValues values;
    values.fill(-1.0);
    if (!settings.showPercentiles) {
        return values;
    }
    std::vector<double> ns;
    for (int i = 0; i < kPercentileCount; ++i) {
        if (settings.showPercentileN[i]) {
            ns.push_back(settings.percentileN[i]);
        }
    }
    if (ns.empty()) {
        return values;
    }
    int first = 0;
    int last = -1;
    // A zoom that starts after the last record falls back to index 0. When no record reaches
    // lastVisibleTime, last is -1, the same value as for an unzoomed log.
    if (zoom.zoomed) {
        first = std::max(0, FirstRecordFrom(log, zoom.firstVisibleTime));
        last = FirstRecordFrom(log, zoom.lastVisibleTime);
    }
    const CPercentile percentile;
    const std::vector<double> levels =
        log.IsOctave()
            ? percentile.PercentileLevelsOctave(ns, CPercentile::kMaxLevel, 0, log.OctaveRecords(),
                                                first, last)
            : percentile.PercentileLevels(ns, CPercentile::kMaxLevel, log.Records(), first, last);
    // Levels come back only for the percentiles that were asked for, so k counts the shown ones
    // while i walks all slots. With slots 0 and 2 shown, levels[1] goes to values[2] and slot 1
    // keeps -1.
    for (int i = 0, k = 0; i < kPercentileCount; ++i) {
        if (settings.showPercentileN[i]) {
            values[i] = levels[k++];
        }
    }
    return values;
}

const QColor& BoxColour(const GraphPaintContext& ctx)
{
    static const QColor kScreen(255, 255, 128);
    static const QColor kPaper(Qt::white);
    return ctx.Printing() ? kPaper : kScreen;
}

void DrawBox(const GraphPaintContext& ctx, const PixelRect& box)
{
    FillPixelRect(ctx.painter, box, BoxColour(ctx));
    OutlinePixelRect(ctx.painter, box, Qt::black);
    OutlinePixelRect(ctx.painter, box.Grown(1), Qt::black);
}

// Here x and y are the text's top left corner, not its baseline. The oversized rectangle keeps Qt
// from clipping the text, so callers need not measure it first.
void DrawText(QPainter& painter, int x, int y, const QString& text)
{
    painter.drawText(QRect(x, y, 4096, 4096), Qt::AlignLeft | Qt::AlignTop, text);
}

void DrawPercentileBox(const GraphPaintContext& ctx, const PixelRect& summary, int textHeight,
                       const LogGraphSettings& settings, const PercentileValues& values, int shown,
                       const char* w)
{
    const PixelRect& p = ctx.mapping.Plot();
    // The box holds two entries per row, and k is one more than the rows needed because the box's
    // bottom edge also lies above the summary. With text height 15 and three entries, k is 3: the
    // box runs from 71 to 33 pixels above the plot's bottom, and the summary starts at 31.
    const int k = shown <= 2 ? 2 : shown <= 4 ? 3 : shown <= 6 ? 4 : 5;
    const PixelRect box{summary.left, summary.top - k * textHeight + textHeight / 3, summary.right,
                        (p.bottom - 8) - 2 * textHeight + textHeight / 3};
    DrawBox(ctx, box);
    const int zero = QFontMetrics(ctx.painter.font()).horizontalAdvance(QLatin1Char('0'));
    int y = box.top + 4;
    int j = 0;
    for (int i = 0; i < kPercentileCount; ++i) {
        if (!settings.showPercentileN[i]) {
            continue;
        }
        // Even entries go in the left column and odd ones in the right. The row advances only
        // after a right-hand entry, so j must count shown percentiles, not slots.
        const int x = j % 2 == 0 ? box.left + zero / 2 : box.left + box.Width() / 2 + zero;
        DrawText(ctx.painter, x, y, PercentileText(settings.percentileN[i], values[i], w));
        if (j % 2 == 1) {
            y += textHeight;
        }
        ++j;
    }
}

void DrawBoxes(const CLeqData& log, const GraphPaintContext& ctx, const LogGraphSettings& settings,
               const QString& text, const PercentileValues& values)
{
    QPainter& painter = ctx.painter;
    const PixelRect& p = ctx.mapping.Plot();
    const QFont font = ctx.Font(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(font);
    int shown = 0;
    for (int i = 0; i < kPercentileCount; ++i) {
        shown += settings.showPercentiles && settings.showPercentileN[i] ? 1 : 0;
    }
    int textWidth = metrics.horizontalAdvance(text);
    // Two columns need room for two full entries, so a long sample pair sets a minimum width. The
    // percentile box takes its left and right edges from the summary box, which is why the width
    // is settled here.
    if (shown >= 2) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(
                                            QStringLiteral(" L95%: 110.3 dBA  L99%: 110.0 dBA ")));
    }
    const int textHeight = metrics.height();
    const PixelRect summary{p.right - textWidth - 17, p.bottom - textHeight - 16, p.right - 8,
                            p.bottom - 8};
    DrawBox(ctx, summary);
    DrawText(painter, summary.left + 5, summary.top + 4, text);
    if (shown >= 1) {
        DrawPercentileBox(ctx, summary, textHeight, settings, values, shown,
                          WeightingLetters(log.Header().weighting));
    }
}

}  // namespace

QString SummaryText(const CLeqData& log, const SummaryInputs& in, const SummaryValues& v)
{
    const std::int32_t guideline = in.info->guideline;
    const SummaryWords words = WordsOf(guideline);
    const char* w = WeightingLetters(log.Header().weighting);
    const char f = TimeWeightingLetter(log.Header());
    std::string text;
    // German is tested before zoomed and live, so its text always gives LCpeak in place of the
    // maximum level and has no rolling form.
    if (guideline == kGuidelineGerman) {
        text = FormatText("%s: %.0f L%seq / %.0f LCpeak",
                          in.zoom.zoomed ? words.zoomed : words.whole, v.leq, w, v.peak);
    } else if (in.zoom.zoomed) {
        text = FormatText("%s: %.0f L%seq / %.0f L%s%cmax", words.zoomed, v.leq, w, v.lmax, w, f);
    } else if (in.live) {
        // Early in a log the rolling period is not yet full, so the label shows the time logged so
        // far: with a length of 3600 and a last record at 600, it shows 600.
        const std::uint32_t r = std::min(RollingLengthOf(*in.info), LastRecordTime(log));
        text = FormatText("%s %s Leq: %.0f L%seq", words.live, FormatShortDuration(r).c_str(),
                          v.leq, w);
    } else {
        text = FormatText("%s: %.0f L%seq / %.0f L%s%cmax", words.whole, v.leq, w, v.lmax, w, f);
    }
    return QString::fromStdString(text);
}

// Percentiles below 1 keep one decimal, so 0.1 reads "L0.1%" while 10 reads "L10%". A value of 0
// or less, including the -1 used for not computed, is shown as dashes.
QString PercentileText(double n, double value, const char* w)
{
    const int decimals = n < 1.0 ? 1 : 0;
    const std::string text = value > 0.0 ? FormatText("L%.*f%%: %.1f dB%s", decimals, n, value, w)
                                         : FormatText("L%.*f%%: --- dB%s", decimals, n, w);
    return QString::fromStdString(text);
}

PercentileValues DrawSummaryBoxes(CLeqData& log, const GraphPaintContext& ctx,
                                  const LogGraphSettings& settings, const SummaryInputs& in)
{
    PercentileValues values;
    values.fill(-1.0);
    const std::size_t count = log.RecordCount();
    // These whole-log figures are the starting point, and the zoomed and live branches replace
    // what differs.
    SummaryValues v{log.BroadbandRecord(count - 1).sessionLeq, log.HighestMaxLevel(),
                    log.HighestPeak()};
    // A negative lastVisibleTime makes the span end where it starts, and both times are raised to
    // at least 0 before the unsigned casts. The zoomed curve is painted here, before the boxes, so
    // that they cover it where they overlap.
    if (in.zoom.zoomed) {
        const std::int64_t last =
            in.zoom.lastVisibleTime >= 0 ? in.zoom.lastVisibleTime : in.zoom.firstVisibleTime;
        log.SpanLeq(v.leq,
                    static_cast<std::uint32_t>(std::max<std::int64_t>(in.zoom.firstVisibleTime, 0)),
                    static_cast<std::uint32_t>(std::max<std::int64_t>(last, 0)),
                    log.Header().leqCorrection, &v.lmax, &v.peak);
        if (settings.showZoomed && in.columns != nullptr) {
            DrawCurve(log, ctx, *in.columns, ZoomedLeqCurve());
        }
    } else if (in.live) {
        // A live log without a rolling Leq gets no boxes, and its percentiles are returned as -1
        // without being computed.
        if (!HasRollingLeq(in.info->guideline) || log.RollingSeries().empty()) {
            return values;
        }
        v.leq = log.RollingSeries().back();
    }
    values = ComputePercentiles(log, settings, in.zoom);
    // A negative Leq suppresses the boxes only. The percentiles are computed before this test so
    // that the caller still receives them.
    if (v.leq < 0.0) {
        return values;
    }
    DrawBoxes(log, ctx, settings, SummaryText(log, in, v), values);
    return values;
}

}  // namespace quorvant
