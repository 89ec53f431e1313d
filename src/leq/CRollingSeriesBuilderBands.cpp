#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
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

// The period series of a group of bands, a block of records at a time and as far as each call
// asks: a block whose records all last the same time and whose band levels are all Ordinary is
// taken in one go, any other record by record.
class CRollingSeriesBuilder::BandRun {
public:
    BandRun(CRollingSeriesBuilder& builder, std::vector<int> bands)
        : m_records(builder.m_log.m_octaveRecords), m_bands(std::move(bands))
    {
        for (const int band : m_bands) {
            const Values values{band, builder.m_log.m_bandPeriodSeries[band].data()};
            m_rewriters.emplace_back(m_records, values, builder.m_log.ChosenPeriodSettings(true),
                                     builder.m_log.m_header.leqCorrection);
            m_energies.emplace_back(m_records, values);
        }
    }

    // The values of the records before `end`.
    void RunTo(std::size_t end)
    {
        for (auto& energies : m_energies) {
            energies.ReadOnlyBefore(end);
        }
        while (m_next < end) {
            const std::size_t blockEnd = std::min(m_next + kBlock, end);
            TakeBlock(m_next, blockEnd);
            m_next = blockEnd;
        }
    }

    // `outcome` with the run's fallbacks added, and its extremes raised and lowered by the bands'
    // session levels; every value taken is in its series.
    BandOutcome Finish(BandOutcome outcome)
    {
        for (auto& rewriter : m_rewriters) {
            rewriter.Flush();
            outcome.fallbacks += rewriter.Fallbacks();
        }
        // As if the levels had been taken one by one after the extremes given: the first of equal
        // levels is kept either way.
        outcome.highest = m_highest > outcome.highest ? m_highest : outcome.highest;
        outcome.lowest = m_lowest > 0.0 && m_lowest < outcome.lowest ? m_lowest : outcome.lowest;
        return outcome;
    }

private:
    using Record = OctaveLogRecord;
    using Values = rolling::BandPeriodValues<Record>;
    static constexpr std::size_t kBlock = EnergyBlocks<Record, Values>::kBlock;

    void TakeBlock(std::size_t begin, std::size_t end)
    {
        const float duration = m_records[begin].duration;
        const bool even = duration > 0.0f && rolling::Ordinary(0.0, duration);
        for (std::size_t k = 0; k < m_bands.size(); ++k) {
            if (even && m_energies[k].FillUniform(begin, end, duration)) {
                m_rewriters[k].TakeUniform(begin, end - begin, m_energies[k].Energies(),
                                           m_energies[k].Times(), duration);
                continue;
            }
            for (std::size_t j = begin; j < end; ++j) {
                const FastTerm term = m_energies[k].TermOf(j);
                m_rewriters[k].Take(j, term.energy, term.ordinary);
            }
        }
        // The chosen bands' session levels, while the block is at hand.
        for (std::size_t j = begin; j < end; ++j) {
            for (const int band : m_bands) {
                const double session = m_records[j].bandSessionLeq[band];
                m_highest = session > m_highest ? session : m_highest;
                m_lowest = session > 0.0 && session < m_lowest ? session : m_lowest;
            }
        }
    }

    const RecordList<Record>& m_records;
    std::vector<int> m_bands;
    std::vector<PeriodRewriter<Record, Values>> m_rewriters;
    std::vector<EnergyBlocks<Record, Values>> m_energies;
    std::size_t m_next = 0;  // the first record not yet taken
    double m_highest = -std::numeric_limits<double>::infinity();
    double m_lowest = std::numeric_limits<double>::infinity();
};

std::vector<int> CRollingSeriesBuilder::ChosenBands(const std::uint8_t (&bandFlags)[kBandCount],
                                                    std::size_t count)
{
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
    return bands;
}

void CRollingSeriesBuilder::BuildBandPeriods(const std::uint8_t (&bandFlags)[kBandCount],
                                             double& highest, double& lowest)
{
    m_periodFallbacks = 0;
    if (!m_log.IsOctave()) {
        return;
    }
    const std::size_t count = m_log.m_octaveRecords.size();
    const std::vector<int> bands = ChosenBands(bandFlags, count);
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

CRollingSeriesBuilder::BandOutcome CRollingSeriesBuilder::BuildBandGroup(
    const std::vector<int>& bands, BandOutcome outcome)
{
    BandRun run(*this, bands);
    run.RunTo(m_log.m_octaveRecords.size());
    return run.Finish(outcome);
}

CRollingSeriesBuilder::LoadingBands::LoadingBands(CLeqData& log,
                                                  const std::uint8_t (&bandFlags)[kBandCount])
    : m_builder(log)
{
    std::copy(std::begin(bandFlags), std::end(bandFlags), std::begin(m_bandFlags));
}

CRollingSeriesBuilder::LoadingBands::~LoadingBands() = default;

void CRollingSeriesBuilder::LoadingBands::Advance(std::size_t loaded)
{
    if (!m_run) {
        m_room.Note(m_builder.m_log.m_octaveRecords);
        m_run =
            std::make_unique<BandRun>(m_builder, m_builder.ChosenBands(m_bandFlags, m_room.room));
    }
    m_run->RunTo(loaded);
}

void CRollingSeriesBuilder::LoadingBands::Finish(double& highest, double& lowest)
{
    const RecordList<OctaveLogRecord>& records = m_builder.m_log.m_octaveRecords;
    const std::size_t count = records.size();
    if (m_run && m_room.LeftBehind(records)) {
        // The file grew while it was read, and the records moved: built afresh.
        m_run.reset();
    }
    if (!m_run) {
        m_builder.BuildBandPeriods(m_bandFlags, highest, lowest);
        return;
    }
    for (int band = 0; band < kBandCount; ++band) {
        if (m_bandFlags[band] != 0) {
            // No more records than there was room for: the values stay where they are.
            m_builder.m_log.m_bandPeriodSeries[band].resize(count);
        }
    }
    m_run->RunTo(count);
    const BandOutcome outcome = m_run->Finish({0, highest, lowest});
    m_builder.m_periodFallbacks = outcome.fallbacks;
    highest = outcome.highest;
    lowest = outcome.lowest;
}

}  // namespace quorvant
