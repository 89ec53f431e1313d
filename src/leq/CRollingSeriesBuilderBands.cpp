#include <algorithm>
#include <cstdint>
#include <vector>

#include "leq/CLeqData.h"
#include "leq/CRollingSeriesBuilder.h"
#include "leq/FastRecordTerms.h"
#include "leq/HugePageAdvice.h"
#include "leq/RollingBuildSupport.h"

// The period series of a British Industrial log's chosen bands.
namespace quorvant {

using rolling::EnergyBlocks;
using rolling::FastTerm;
using rolling::PeriodRewriter;
using rolling::RunSideBySide;
using rolling::WorthASecondThread;

void CRollingSeriesBuilder::BuildBandPeriods(const std::uint8_t (&bandFlags)[kBandCount],
                                             double& highest, double& lowest)
{
    m_periodFallbacks = 0;
    if (!m_log.IsOctave()) {
        return;
    }
    const std::size_t count = m_log.m_octaveRecords.size();
    std::vector<int> bands;
    for (int band = 0; band < kBandCount; ++band) {
        if (bandFlags[band] != 0) {
            bands.push_back(band);
            ++m_log.m_rewrites;
            if (m_log.m_bandPeriodSeries[band].size() != count) {
                AssignZeros(m_log.m_bandPeriodSeries[band], count);  // every value is written
            }
        }
    }
    // Half the bands on a second processor for a long log.
    const std::size_t half = bands.size() / 2;
    BandOutcome first{0, highest, lowest};
    BandOutcome second = first;
    RunSideBySide(
        WorthASecondThread(count) && half > 0,
        [&] {
            first = BuildBandGroup({bands.begin(), bands.begin() + half}, first);
        },
        [&] {
            second = BuildBandGroup({bands.begin() + half, bands.end()}, second);
        });
    m_periodFallbacks = first.fallbacks + second.fallbacks;
    highest = std::max(first.highest, second.highest);
    lowest = std::min(first.lowest, second.lowest);
}

// The period series of `bands`, a block of records at a time: a block whose records all last the
// same time and whose band levels are all Ordinary is taken in one go, any other record by record.
CRollingSeriesBuilder::BandOutcome CRollingSeriesBuilder::BuildBandGroup(
    const std::vector<int>& bands, BandOutcome outcome)
{
    using Record = OctaveLogRecord;
    using Values = rolling::BandPeriodValues<Record>;
    const RecordList<Record>& records = m_log.m_octaveRecords;
    std::vector<PeriodRewriter<Record, Values>> rewriters;
    std::vector<EnergyBlocks<Record, Values>> energies;
    for (const int band : bands) {
        const Values values{band, m_log.m_bandPeriodSeries[band].data()};
        rewriters.emplace_back(records, values, m_log.ChosenPeriodSettings(true),
                               m_log.m_header.leqCorrection);
        energies.emplace_back(records, values);
    }
    constexpr std::size_t kBlock = EnergyBlocks<Record, Values>::kBlock;
    for (std::size_t begin = 0; begin < records.size(); begin += kBlock) {
        const std::size_t end = std::min(begin + kBlock, records.size());
        const float duration = records[begin].duration;
        const bool even = duration > 0.0f && rolling::Ordinary(0.0, duration);
        for (std::size_t k = 0; k < bands.size(); ++k) {
            if (even && energies[k].FillUniform(begin, end, duration)) {
                rewriters[k].TakeUniform(begin, end - begin, energies[k].Energies(),
                                         energies[k].Times(), duration);
                continue;
            }
            for (std::size_t j = begin; j < end; ++j) {
                const FastTerm term = energies[k].TermOf(j);
                rewriters[k].Take(j, term.energy, term.ordinary);
            }
        }
        // The chosen bands' session levels, while the block is at hand.
        for (std::size_t j = begin; j < end; ++j) {
            for (const int band : bands) {
                const double session = records[j].bandSessionLeq[band];
                outcome.highest = session > outcome.highest ? session : outcome.highest;
                outcome.lowest =
                    session > 0.0 && session < outcome.lowest ? session : outcome.lowest;
            }
        }
    }
    for (auto& rewriter : rewriters) {
        rewriter.Flush();
        outcome.fallbacks += rewriter.Fallbacks();
    }
    return outcome;
}

}  // namespace quorvant
