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
    return RoundedToHundredths(value) > level;
}

void RuleOutcome::Take(const RuleValue& value)
{
    if (!m_max || value.value > *m_max) {
        m_max = value.value;
        m_maxTime = value.lastTime;
    }
    const bool aboveLimit = Exceeds(value.value, value.levels.limit);
    const bool aboveWarning = value.levels.warning && Exceeds(value.value, *value.levels.warning);
    m_aboveLimit += aboveLimit ? 1 : 0;
    m_aboveWarning += aboveWarning ? 1 : 0;
    // A warning episode starts no later than the limit episode it contains: follow it first.
    Follow(m_warning, LimitEpisode::Level::Warning, aboveWarning, value);
    Follow(m_limit, LimitEpisode::Level::Limit, aboveLimit, value);
}

void RuleOutcome::Follow(Running& running, LimitEpisode::Level level, bool above,
                         const RuleValue& value)
{
    if (!above) {
        Close(running);
        return;
    }
    LimitEpisode& episode = running.episode;
    if (!running.open) {
        running.open = true;
        episode = LimitEpisode{level, value.firstTime, value.lastTime, value.value, value.lastTime};
    }
    episode.last = value.lastTime;
    if (value.value > episode.peak) {
        episode.peak = value.value;
        episode.peakTime = value.lastTime;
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
