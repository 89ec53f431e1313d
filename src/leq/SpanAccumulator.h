#pragma once

#include <cmath>

#include "core/Energy.h"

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
    // it is: the double result is within a few units in the last place of the extended one
    // (plus what rounding the mean to a double adds), and when the whole interval around it
    // rounds to one float, that float is the answer.
    float LevelAsFloat(double offset) const
    {
        if (m_time != 0.0L) {
            const long double mean = m_energy / m_time;
            if (mean > 1e-30L && mean < 1e30L) {
                const double level = 10.0 * std::log10(static_cast<double>(mean));
                const double bound = std::ldexp(std::fabs(level), -48) + 5.0 * 0x1p-53;
                const float low = static_cast<float>((level - bound) + offset);
                const float high = static_cast<float>((level + bound) + offset);
                if (low == high) {
                    return low;
                }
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
