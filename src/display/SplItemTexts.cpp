/*
 * Turns an item number and the window state into the label, value text and colour to draw. Level
 * picks the number behind an item, ShowsDashes decides whether there is a value to show, and
 * ValueText joins the two with the formatting; the box and line forms differ only in where the
 * colon comes from. ValueColour compares the same number with the warning levels in the state.
 * Nothing is kept between calls, so the result depends on the arguments alone.
 */
#include "display/SplItemTexts.h"

#include "display/PrintfNumber.h"
#include "display/SplColourScheme.h"
#include "display/VuMeterPainter.h"

namespace quorvant {
namespace {

enum class ValueKind { Decibel, Time, Count };

// Unknown numbers fall under Decibel as well, so ValueText tests IsSplItem before it asks for the
// kind.
ValueKind KindOf(int item)
{
    switch (item) {
        case kSplElapsedTime:
        case kSplRemainingTime:
        case kSplPerformanceTime:
            return ValueKind::Time;
        case kSplPeriodPeakCount:
        case kSplContPeakCount:
            return ValueKind::Count;
        default:
            return ValueKind::Decibel;
    }
}

bool IsLeqItem(int item)
{
    return item == kSplContinuousLeq || item == kSplPeriodLeq || item == kSplRollingLeq ||
           item == kSplCurrentLeq || item == kSplUserPeriodLeq;
}

// Overload gives red whatever the value is. Outside guideline 4 there are only two colours, and a
// value equal to leqWarning is already red.
QColor LeqColour(double value, const SplWindowState& state, const SplColourScheme& scheme)
{
    const bool overload = state.values.overload;
    if (state.guideline == 4) {
        // This guideline has fixed limits: 99 dB is the limit, from 95 dB it is close to it.
        if (overload || value >= 99.0) {
            return kSplRed;
        }
        // Only values below 99 without overload get here: 96.2 takes the budget colour, 94.9 is
        // green.
        return value >= 95.0 ? scheme.Entry(SplColourScheme::kBudget) : kSplGreen;
    }
    return overload || value >= state.leqWarning ? kSplRed : kSplGreen;
}

QColor AlarmOr(bool alarm, const SplColourScheme& scheme)
{
    return scheme.Entry(alarm ? SplColourScheme::kAlarm : SplColourScheme::kLabel);
}

// Expects one of the three time items: any other number would get the performance time. ValueText
// keeps to this by calling it only for ValueKind::Time.
std::string TimeText(int item, const SplWindowState& state)
{
    switch (item) {
        case kSplElapsedTime:
            return state.remaining.elapsedText;
        case kSplRemainingTime:
            return state.remaining.remainingTimeText;
        default:
            return state.remaining.performanceTimeText;
    }
}

}  // namespace

// The division drops the remainder, so only whole units appear: 59 gives "59sec", 90 gives "1min"
// and 5400 gives "1hour".
QString SplItemTexts::PeriodText(std::uint32_t seconds)
{
    if (seconds < 60) {
        return PrintfNumber("%usec", seconds);
    }
    if (seconds < 3600) {
        return PrintfNumber("%umin", seconds / 60);
    }
    return PrintfNumber("%uhour", seconds / 3600);
}

// The weighting and the fast or slow letter are read from the state on each call, so a label
// follows a changed setting at the next paint. An item without a label gives an empty string,
// which BoxLabel relies on.
QString SplItemTexts::LineLabel(int item, const SplWindowState& state)
{
    const QString w = VuMeterPainter::WeightingLetters(state.values.weighting);
    const QString f = state.values.fast ? QStringLiteral("F") : QStringLiteral("S");
    switch (item) {
        case kSplContinuousLeq:
            return QStringLiteral("Continuous L%1eq").arg(w);
        case kSplPeriodLeq:
            return QStringLiteral("Period L%1eq").arg(w);
        case kSplRollingLeq:
            return QStringLiteral("Rolling L%1eq").arg(w);
        case kSplMaxHold:
            return QStringLiteral("L%1%2max hold").arg(w, f);
        case kSplLmax:
            return QStringLiteral("L%1%2max").arg(w, f);
        case kSplLmin:
            return QStringLiteral("L%1%2min").arg(w, f);
        case kSplLevel:
            return QStringLiteral("L%1%2").arg(w, f);
        case kSplPeak:
            return QStringLiteral("LCpeak");
        case kSplPeakHold:
            return QStringLiteral("LCpeak hold");
        case kSplWhatsLeft:
            return QStringLiteral("What's Left (L%1eq)").arg(w);
        case kSplCurrentLeq:
            return QStringLiteral("Current L%1eq").arg(w);
        case kSplTargetLeq:
            return QStringLiteral("Target L%1eq").arg(w);
        case kSplElapsedTime:
            return QStringLiteral("Elapsed Time");
        case kSplRemainingTime:
            return QStringLiteral("Remaining Time");
        case kSplPerformanceTime:
            return QStringLiteral("Performance Time");
        case kSplUserPeriodLeq:
            // Both arguments go into one arg call, which fills %1 and %2 in a single pass. A
            // userPeriod of 300 with weighting A reads "5min Period LAeq".
            return QStringLiteral("%1 Period L%2eq").arg(PeriodText(state.remaining.userPeriod), w);
        case kSplPeriodPeakCount:
            return QStringLiteral("%1 Peak Count").arg(PeriodText(state.values.historySeconds));
        case kSplContPeakCount:
            return QStringLiteral("Cont. Peak Count");
        default:
            return QString();
    }
}

QString SplItemTexts::BoxLabel(int item, const SplWindowState& state)
{
    const QString line = LineLabel(item, state);
    // An empty label stays empty, so a place without an item does not show a lone colon.
    return line.isEmpty() ? line : line + QLatin1Char(':');
}

// The time items and unknown numbers get 0.0 from the default case. ValueColour can therefore call
// this for any item before it knows the kind.
double SplItemTexts::Level(int item, const SplWindowState& state)
{
    const SplValues& v = state.values;
    const RemainingLeqValues& r = state.remaining;
    switch (item) {
        case kSplContinuousLeq:
            return v.leq;
        case kSplPeriodLeq:
            return v.periodLeq;
        case kSplRollingLeq:
            return v.rollingLeq;
        case kSplMaxHold:
            return v.lmaxSinceReset;
        case kSplLmax:
            return v.lmax;
        case kSplLmin:
            return v.lmin;
        case kSplLevel:
        case kSplPeriodPeakCount:  // the counts are coloured by the level
        case kSplContPeakCount:
            return v.level;
        case kSplPeak:
            return v.peakNow;
        case kSplPeakHold:
            return v.peakMax;
        case kSplWhatsLeft:
            return r.remainingLeq;
        case kSplCurrentLeq:
            return r.currentLeq;
        case kSplTargetLeq:
            return r.targetLeq;
        case kSplUserPeriodLeq:
            return r.userPeriodLeq;
        default:
            return 0.0;
    }
}

// The period and rolling Leq count as missing at -200 dB or lower, the peaks at 0 dB or lower.
// What's Left depends on the state of the budget and not on its number, and the remaining items
// always show theirs.
bool SplItemTexts::ShowsDashes(int item, const SplWindowState& state)
{
    switch (item) {
        case kSplPeriodLeq:
        case kSplRollingLeq:
            return Level(item, state) <= -200.0;
        case kSplPeak:
        case kSplPeakHold:
            return Level(item, state) <= 0.0;
        case kSplWhatsLeft:
            return !state.remaining.BudgetShown();
        default:
            return false;
    }
}

QString SplItemTexts::ValueText(int item, const SplWindowState& state, const char* prefix)
{
    if (!IsSplItem(item)) {
        return QString();
    }
    // The prefix goes in front of dashes, times and counts too, so a line keeps its colon when the
    // value is missing.
    const QString lead = QString::fromLatin1(prefix);
    switch (KindOf(item)) {
        case ValueKind::Time:
            return lead + QString::fromStdString(TimeText(item, state));
        case ValueKind::Count:
            // The cast makes the argument match %lu whatever integer types the two counters have.
            return lead + PrintfNumber("%lu", static_cast<unsigned long>(
                                                  item == kSplPeriodPeakCount
                                                      ? state.values.exceedancesInHistory
                                                      : state.values.exceedanceTotal));
        case ValueKind::Decibel:
            break;
    }
    if (ShowsDashes(item, state)) {
        return lead + QStringLiteral("---.-dB");
    }
    return lead + PrintfNumber("%.1lfdB", Level(item, state));
}

QString SplItemTexts::BoxValue(int item, const SplWindowState& state)
{
    return ValueText(item, state, "");
}

// The line label has no colon of its own, so the prefix supplies it here: "LAF" followed by ":
// 97.3dB". In a box BoxLabel adds the colon instead.
QString SplItemTexts::LineValue(int item, const SplWindowState& state)
{
    return ValueText(item, state, ": ");
}

// The checks run from the special case to the general one. Overload selects an alarm colour in
// every branch except the two that return grey, which come ahead of it.
QColor SplItemTexts::ValueColour(int item, const SplWindowState& state, bool inBox)
{
    const SplColourScheme scheme = SplColourScheme::ForChoice(state.colourChoice);
    const bool overload = state.values.overload;
    const double value = Level(item, state);
    // This has to stand before the Leq test, which also matches kSplCurrentLeq. In a line the item
    // keeps its Leq colours even when nothing is running.
    if (item == kSplCurrentLeq && inBox && !state.remaining.running) {
        return kSplGrey;
    }
    if (IsLeqItem(item)) {
        return LeqColour(value, state, scheme);
    }
    switch (item) {
        case kSplMaxHold:
        case kSplLmax:
        case kSplLmin:
        case kSplLevel:
        case kSplPeriodPeakCount:
        case kSplContPeakCount:
            return AlarmOr(overload || value >= state.lmaxWarning, scheme);
        case kSplPeak:
        case kSplPeakHold:
            return AlarmOr(overload || value > state.peakWarning, scheme);
        case kSplWhatsLeft:
            if (ShowsDashes(item, state)) {
                return kSplGrey;
            }
            // What's Left with a number to show is coloured like the target.
            [[fallthrough]];
        case kSplTargetLeq:
            return scheme.Entry(overload ? SplColourScheme::kBudgetAlarm
                                         : SplColourScheme::kBudget);
        default:  // the times
            return AlarmOr(overload, scheme);
    }
}

}  // namespace quorvant
