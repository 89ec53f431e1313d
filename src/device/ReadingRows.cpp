/*
 * Builds the list of table rows for one live reading, with the levels first and the chosen octave
 * bands after them.
 */
#include "device/ReadingRows.h"

#include "device/KestrelMib.h"

namespace quorvant {

std::vector<int> LevelRows(bool useTenSecondLogger)
{
    return {kRowSplFast, kRowSplSlow, useTenSecondLogger ? kRowTenSecLogger : kRowOneSecLogger};
}

std::vector<int> BandRows(const OctaveGroups& groups)
{
    // The default groups, fast and leq, give rows 34, 35 and 38; with no group chosen the list
    // stays empty.
    std::vector<int> rows;
    if (groups.fast) {
        rows.insert(rows.end(), {kRowFullOctaveFasts, kRowFullOctaveFastMaxs});
    }
    if (groups.slow) {
        rows.insert(rows.end(), {kRowFullOctaveSlows, kRowFullOctaveSlowMaxs});
    }
    if (groups.leq) {
        rows.push_back(kRowFullOctaveLeqs);
    }
    return rows;
}

std::vector<int> ReadingRows(bool useTenSecondLogger, const std::optional<OctaveGroups>& bands)
{
    std::vector<int> rows = LevelRows(useTenSecondLogger);
    // An absent value means a reading of the levels alone.
    if (bands) {
        const std::vector<int> bandRows = BandRows(*bands);
        rows.insert(rows.end(), bandRows.begin(), bandRows.end());
    }
    return rows;
}

}  // namespace quorvant
