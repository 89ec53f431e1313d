#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "limits/CRuleEvaluator.h"

namespace quorvant {

// A maximal run of consecutive values above the limit (or above the warning level).
struct LimitEpisode {
    enum class Level { Warning, Limit };

    Level level = Level::Limit;
    std::uint32_t first = 0;  // record time of the run's first record
    std::uint32_t last = 0;   // and of its last
    double peak = 0.0;
    std::uint32_t peakTime = 0;  // for blocks, the last record of the highest block
};

// Whether a value breaks a level. Values are judged as they are reported, to 0.01 dB, so that a
// report never shows "99.00 dB above a limit of 99 dB".
bool Exceeds(double value, double level);
double RoundedToHundredths(double value);

// What a rule's values came to: the highest value, how many values broke the limit and the
// warning level, and the episodes, in the order they began.
class RuleOutcome {
public:
    void Take(const RuleValue& value)
    {
        // Most values of a long log are below its highest value and well below every level:
        // they are told by their energy alone, without forming their decibels.
        if (ChangesNothing(value)) {
            if (m_warning.open || m_limit.open) {
                Close(m_warning);
                Close(m_limit);
            }
            return;
        }
        TakeRaised(value);
    }
    // Ends the episodes still running at the end of the records.
    void Finish();

    const std::optional<double>& Max() const { return m_max; }
    std::uint32_t MaxTime() const { return m_maxTime; }
    std::size_t AboveLimit() const { return m_aboveLimit; }
    std::size_t AboveWarning() const { return m_aboveWarning; }
    const std::vector<LimitEpisode>& Episodes() const { return m_episodes; }

private:
    struct Running {
        bool open = false;
        LimitEpisode episode;
    };

    void TakeRaised(const RuleValue& value);
    void Follow(Running& running, LimitEpisode::Level level, bool above, double value,
                const RuleValue& at);
    void Close(Running& running);
    bool ChangesNothing(const RuleValue& value)
    {
        if (!m_max) {
            return false;
        }
        if (value.levels != m_floorLevels || *m_max != m_floorMax) {
            SetFloor(*value.levels);
        }
        return value.fromEnergy ? value.meanEnergy < m_floorEnergy : value.level < m_floor;
    }
    void SetFloor(const LimitLevels& levels);

    // The level below which a value changes nothing (it is under the highest value and clearly
    // under every level in force), and that level as an energy, formed again only when the
    // highest value or the levels in force move.
    const LimitLevels* m_floorLevels = nullptr;
    double m_floorMax = 0.0;
    double m_floor = 0.0;
    double m_floorEnergy = -1.0;

    std::optional<double> m_max;
    std::uint32_t m_maxTime = 0;
    std::size_t m_aboveLimit = 0;
    std::size_t m_aboveWarning = 0;
    Running m_limit;
    Running m_warning;
    std::vector<LimitEpisode> m_episodes;
};

}  // namespace quorvant
