/*
 * Answers percentile queries on a range of log records by picking one value from each record,
 * sorting the values and searching them for each requested N. Collect settles the range and fills
 * the thread's CPercentileSample through a field reader; LevelsOf then asks that sample for the
 * levels. The plain and octave calls differ in reader and clamp flag, and the single-N calls go
 * through the list calls. An unknown field travels as kUnknownFieldValue, which voids the sample
 * so that it answers -1.0.
 */
#include "leq/CPercentile.h"

#include "leq/CPercentileSample.h"
#include "leq/PercentileBisection.h"

namespace quorvant {
namespace {

// Plain records never answer above their largest value; octave records keep the raw guess.
constexpr bool kClampPlain = true;
constexpr bool kClampOctave = false;

template <class Record>
float BroadbandField(const Record& record, int field)
{
    switch (field) {
        case CPercentile::kMaxLevel:
            return record.maxLevel;
        case CPercentile::kMinLevel:
            return record.minLevel;
        case CPercentile::kLevel:
            return record.level;
        default:
            return kUnknownFieldValue;
    }
}

float OctaveField(const OctaveLogRecord& record, int field, int band)
{
    // Every field number below kBandMax goes to the broadband reader, so a negative one ends in
    // its default case and the band is not looked at. The enum has to keep its broadband values
    // below its band values.
    if (field < CPercentile::kBandMax) {
        return BroadbandField(record, field);
    }
    if (band < 0 || band >= kBandCount) {
        return kUnknownFieldValue;
    }
    switch (field) {
        case CPercentile::kBandMax:
            return record.bandMax[band];
        case CPercentile::kBandMin:
            return record.bandMin[band];
        case CPercentile::kBandLevel:
            return record.bandLevel[band];
        default:
            return kUnknownFieldValue;
    }
}

// One sample per thread, refilled on every call: the graph asks on every paint, and its buffers
// are worth keeping between paints.
CPercentileSample& ReusedSample()
{
    thread_local CPercentileSample sample;
    return sample;
}

// The result refers to the thread's shared sample: the next Collect on the same thread empties it,
// so take the levels before collecting again.
template <class Record, class Read>
const CPercentileSample& Collect(std::span<const Record> records, int first, int last, Read read)
{
    CPercentileSample& sample = ReusedSample();
    sample.Clear();
    const int count = static_cast<int>(records.size());
    if (first < 0) {
        first = 0;
    }
    // With 100 records and first = 5, a last of 0 or of 200 both give 5 to 99. An empty log gives
    // last = -1, and a first beyond the end stays above last, so nothing is added.
    if (last < first || last >= count) {
        last = count - 1;
    }
    if (first <= last) {
        sample.Reserve(static_cast<std::size_t>(last - first + 1));
    }
    for (int i = first; i <= last; ++i) {
        sample.Add(read(records[static_cast<std::size_t>(i)]));
    }
    sample.Finish();
    return sample;
}

std::vector<double> LevelsOf(const CPercentileSample& sample, const std::vector<double>& ns,
                             bool clampToMax)
{
    std::vector<double> levels;
    levels.reserve(ns.size());
    for (double n : ns) {
        levels.push_back(sample.Level(n, clampToMax));
    }
    return levels;
}

}  // namespace

std::vector<double> CPercentile::PercentileLevels(const std::vector<double>& ns, int field,
                                                  std::span<const LogRecord> records, int first,
                                                  int last) const
{
    const auto& sample = Collect(records, first, last,
                                 [field](const LogRecord& r) { return BroadbandField(r, field); });
    return LevelsOf(sample, ns, kClampPlain);
}

std::vector<double> CPercentile::PercentileLevelsOctave(const std::vector<double>& ns, int field,
                                                        int band,
                                                        std::span<const OctaveLogRecord> records,
                                                        int first, int last) const
{
    const auto& sample = Collect(records, first, last, [field, band](const OctaveLogRecord& r) {
        return OctaveField(r, field, band);
    });
    return LevelsOf(sample, ns, kClampOctave);
}

double CPercentile::PercentileLevel(double n, int field, std::span<const LogRecord> records,
                                    int first, int last) const
{
    // The braces make a list holding the one N; LevelsOf returns one level per N, so front() has
    // an element.
    return PercentileLevels({n}, field, records, first, last).front();
}

double CPercentile::PercentileLevelOctave(double n, int field, int band,
                                          std::span<const OctaveLogRecord> records, int first,
                                          int last) const
{
    return PercentileLevelsOctave({n}, field, band, records, first, last).front();
}

}  // namespace quorvant
