#pragma once

#include "core/Energy.h"

namespace quorvant {

// Energy average built interval by interval, the way every Leq of a level log is formed: the
// first interval only seeds the level, each further one is folded in with its length.
class SpanAccumulator {
public:
    void Seed(double level, double time)
    {
        m_level = level;
        m_time = time;
    }
    void Add(double level, double duration)
    {
        m_time += duration;
        m_level = EnergyStep(m_level, m_time, level, duration);
    }
    // The level the span would have with one more interval, leaving the span as it is.
    double With(double level, double duration) const
    {
        return EnergyStep(m_level, m_time + duration, level, duration);
    }
    double Level() const { return m_level; }

private:
    double m_level = 0.0;
    double m_time = 0.0;
};

}  // namespace quorvant
