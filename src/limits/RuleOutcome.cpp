/*
 * Turns a rule's stream of values into its maximum, its counts above each level and its episodes.
 * Values under a precomputed floor are settled inline by Take; the others pass through TakeRaised,
 * which feeds Follow once for each level. An episode joins the list only when it closes, so Finish
 * has to come after the last value.
 */
#include "limits/RuleOutcome.h"

#include <algorithm>
#include <cmath>

namespace quorvant {

double RoundedToHundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}

bool Exceeds(double value, double level)
{
    // With a level of 99, a value of 99.004 rounds to 99.00 and does not exceed it, while 99.006
    // rounds to 99.01 and does.
    return RoundedToHundredths(value) > level;
}

void RuleOutcome::SetFloor(const LimitLevels& levels)
{
    // 0.01 dB below a level, a value cannot round up to above it.
    constexpr double kRoundingMargin = 0.01;
    double lowest = levels.limit;
    if (levels.warning && *levels.warning < lowest) {
        lowest = *levels.warning;
    }
    m_floorLevels = &levels;
    m_floorMax = *m_max;
    // With a highest value of 95, a limit of 99 and a warning level of 90 the floor is 89.99; with
    // a highest value of 80 it is 80.
    const double floor = std::min(*m_max, lowest - kRoundingMargin);
    // The energy starts at -1, so it is formed the first time even when the floor equals its
    // initial 0.
    if (floor != m_floor || m_floorEnergy < 0.0) {
        m_floor = floor;
        m_floorEnergy = std::pow(10.0, floor / 10.0);
    }
}

void RuleOutcome::TakeRaised(const RuleValue& value)
{
    const double level = value.Level();
    if (!m_max || level > *m_max) {
        m_max = level;
        m_maxTime = value.lastTime;
    }
    const bool aboveLimit = Exceeds(level, value.levels->limit);
    const bool aboveWarning = value.levels->warning && Exceeds(level, *value.levels->warning);
    m_aboveLimit += aboveLimit ? 1 : 0;
    m_aboveWarning += aboveWarning ? 1 : 0;
    // A warning episode starts no later than the limit episode it contains: follow it first.
    Follow(m_warning, LimitEpisode::Level::Warning, aboveWarning, level, value);
    Follow(m_limit, LimitEpisode::Level::Limit, aboveLimit, level, value);
}

void RuleOutcome::Follow(Running& running, LimitEpisode::Level level, bool above, double value,
                         const RuleValue& at)
{
    if (!above) {
        Close(running);
        return;
    }
    LimitEpisode& episode = running.episode;
    if (!running.open) {
        running.open = true;
        episode = LimitEpisode{level, at.firstTime, at.lastTime, value, at.lastTime};
    }
    episode.last = at.lastTime;
    // Strictly greater, so of equal peaks the earliest keeps its time.
    if (value > episode.peak) {
        episode.peak = value;
        episode.peakTime = at.lastTime;
    }
}

void RuleOutcome::Close(Running& running)
{
    if (running.open) {
        m_episodes.push_back(running.episode);
        running.open = false;
    }
}

void RuleOutcome::Finish()
{
    Close(m_warning);
    Close(m_limit);
    // Episodes are listed in the order they began; a warning episode before the limit episode
    // that begins with it.
    std::stable_sort(
        m_episodes.begin(), m_episodes.end(), [](const LimitEpisode& a, const LimitEpisode& b) {
            if (a.first != b.first) {
                return a.first < b.first;
            }
            return a.level == LimitEpisode::Level::Warning && b.level == LimitEpisode::Level::Limit;
        });
}

}  // namespace quorvant
