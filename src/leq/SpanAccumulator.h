#pragma once

#include <cmath>

#include "core/Energy.h"
#include "leq/LevelCertainty.h"

namespace quorvant {

// Energy average built interval by interval, the way every Leq of a level log is formed: the
// first interval seeds the span, each further one is added with its length.
//
// The sum is kept as energy in extended precision rather than as a running level, so that a
// step costs one exponential instead of two and a logarithm. The exponential itself is a double:
// the x87 long-double power costs ten times as much and its extra digits never reach a stored
// float. The level is formed once, with the
// same limits as EnergyStep.
class SpanAccumulator {
public:
    void Seed(double level, double time)
    {
        m_seedLevel = level;
        m_energy = Energy(level) * time;
        m_time = time;
    }
    void Add(double level, double duration)
    {
        m_time += duration;
        m_energy += EnergyOf(level, duration);
    }
    // The energy one interval adds, exactly as Add adds it.
    static long double EnergyOf(double level, double duration) { return Energy(level) * duration; }
    // The level the span would have with one more interval, leaving the span as it is.
    double With(double level, double duration) const
    {
        return LevelOf(m_energy + Energy(level) * duration, m_time + duration);
    }
    double Level() const
    {
        // A span of its seed alone, with no time, is the seed's level.
        return m_time == 0.0L ? m_seedLevel : LevelOf(m_energy, m_time);
    }

    // The float that Level() + offset rounds to. Records and series keep levels as floats, so
    // the extended-precision logarithm is needed only where a double one cannot tell which float
    // it is.
    float LevelAsFloat(double offset) const
    {
        if (m_time != 0.0L) {
            // The mean is exact but for its narrowing to a double.
            const long double mean = m_energy / m_time;
            if (const auto level =
                    CertainLevelFloat(static_cast<double>(mean), kDoubleUnit, offset)) {
                return *level;
            }
        }
        return static_cast<float>(Level() + offset);
    }

private:
    static long double Energy(double level) { return std::pow(10.0, level / 10.0); }

    static double LevelOf(long double energy, long double time)
    {
        return EnergyToLevel(energy / time);
    }

    double m_seedLevel = 0.0;
    long double m_energy = 0.0L;
    long double m_time = 0.0L;
};

}  // namespace quorvant
