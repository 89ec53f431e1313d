/*
 * Gives numbered access to the places of a window layout and supplies the default layout and the
 * entries of the dialog lists.
 */
#include "display/SplWindowLayout.h"

namespace quorvant {

std::int32_t& SplWindowLayout::Place(int place)
{
    // The number is not checked and must be below kPlaceCount: 8 reaches lines[6], the last one.
    return place == 0 ? upperLeft : place == 1 ? upperRight : lines[place - 2];
}

std::int32_t SplWindowLayout::Place(int place) const
{
    // The cast lets both versions share one mapping; here the value is only read and copied.
    return const_cast<SplWindowLayout&>(*this).Place(place);
}

SplWindowLayout DefaultSplLayout()
{
    // The braces also zero the unused bytes, which operator== compares along with the rest.
    SplWindowLayout layout{};
    layout.upperLeft = kSplLmax;
    layout.upperRight = kSplUserPeriodLeq;
    const std::int32_t lines[] = {kSplContinuousLeq,   kSplMaxHold,       kSplPeak, kSplPeakHold,
                                  kSplPeriodPeakCount, kSplContPeakCount, kSplNone};
    for (int line = 0; line < SplWindowLayout::kLineCount; ++line) {
        layout.lines[line] = lines[line];
    }
    layout.showIntegrationTime = 0;
    layout.showElapsedTime = 1;
    layout.rulerItem = kSplLevel;
    layout.remainingRulerInstead = 1;
    return layout;
}

const SplItemList& SplPlaceItems()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const SplItemList items = {
        {" <None>", kSplNone},
        {" Continuous Leq", kSplContinuousLeq},
        {" Period Leq", kSplPeriodLeq},
        {" Rolling Leq", kSplRollingLeq},
        {" What's Left", kSplWhatsLeft},
        {" Current Leq", kSplCurrentLeq},
        {" User Period Leq", kSplUserPeriodLeq},
        {" LXF max hold", kSplMaxHold},
        {" LXFmax", kSplLmax},
        {" LXFmin", kSplLmin},
        {" LXF", kSplLevel},
        {" LCpeak", kSplPeak},
        {" LCpeak hold", kSplPeakHold},
        {" Period Peak Count", kSplPeriodPeakCount},
        {" Cont. Peak Count", kSplContPeakCount},
    };
    return items;
}

const SplItemList& SplRulerItems()
{
    // Apart from <None>, these are the items SplRulerPainter::IsRulerItem accepts, so change both
    // together.
    static const SplItemList items = {
        {" <None>", kSplNone}, {" LXFmax", kSplLmax}, {" LXFmin", kSplLmin},
        {" LXF", kSplLevel},   {" LCpeak", kSplPeak},
    };
    return items;
}

}  // namespace quorvant
