#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "leq/LevelCertainty.h"

namespace quorvant {

// Energy and time sums of a window of records that only ever moves forward, each with a proven
// bound of its own rounding.
//
// Each addition or removal rounds once, by at most a unit roundoff of the new sum, so the error is
// bounded by the unit roundoff times the sum of the magnitudes of all sums formed. A window that
// subtracts for long drifts, and one that sank far below its earlier size (a quiet hour after
// a loud one) would carry the loud hour's error; when the bound grows past what certifying
// needs, the window is summed afresh from the terms it holds, which resets the bound.
class SlidingWindowSums {
public:
    SlidingWindowSums() : m_terms(1024) {}

    void Push(double energy, double duration)
    {
        if (m_count == m_terms.size()) {
            Grow();
        }
        m_terms[(m_first + m_count) & (m_terms.size() - 1)] = {energy, duration};
        ++m_count;
        Add(energy, duration);
    }
    void Pop()
    {
        const Term& term = m_terms[m_first];
        m_first = (m_first + 1) & (m_terms.size() - 1);
        --m_count;
        Add(-term.energy, -term.duration);
        // Summing afresh costs a pass over the window; done at most once per quarter window of
        // steps, it costs a few additions per step.
        if (4 * m_sinceAnchor >= m_count && (EnergyError() > kAnchorBound * m_energy.sum ||
                                             TimeError() > kAnchorBound * m_time.sum)) {
            Reanchor();
        }
    }
    std::size_t Size() const { return m_count; }

    double Energy() const { return m_energy.sum; }
    double Time() const { return m_time.sum; }
    // Bounds of |sum - exact sum of the terms held|.
    double EnergyError() const { return m_energy.Error(); }
    double TimeError() const { return m_time.Error(); }

private:
    // Relative error bound past which the window is summed afresh.
    static constexpr double kAnchorBound = 0x1p-41;

    struct Term {
        double energy;
        double duration;
    };
    struct Sum {
        double sum = 0.0;
        double magnitudes = 0.0;  // of every sum formed since the last fresh start
        void Add(double term)
        {
            sum += term;
            magnitudes += std::fabs(sum);
        }
        // The sum of magnitudes rounds too, by far less than the 1 % allowed for it.
        double Error() const { return 1.01 * kDoubleUnit * magnitudes; }
    };

    void Add(double energy, double duration)
    {
        m_energy.Add(energy);
        m_time.Add(duration);
        ++m_sinceAnchor;
    }
    void Reanchor()
    {
        // Four interleaved sums keep the additions from waiting on each other; the bound counts
        // every sum formed, as Add does, and holds for any order of summation.
        Sum energy[4];
        Sum time[4];
        const std::size_t mask = m_terms.size() - 1;
        std::size_t k = 0;
        for (; k + 4 <= m_count; k += 4) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                const Term& term = m_terms[(m_first + k + lane) & mask];
                energy[lane].Add(term.energy);
                time[lane].Add(term.duration);
            }
        }
        for (; k < m_count; ++k) {
            const Term& term = m_terms[(m_first + k) & mask];
            energy[0].Add(term.energy);
            time[0].Add(term.duration);
        }
        m_energy = Combine(energy);
        m_time = Combine(time);
        m_sinceAnchor = 0;
    }
    static Sum Combine(const Sum (&lanes)[4])
    {
        Sum total = lanes[0];
        for (std::size_t k = 1; k < 4; ++k) {
            total.magnitudes += lanes[k].magnitudes;
            total.Add(lanes[k].sum);
        }
        return total;
    }
    void Grow()
    {
        std::vector<Term> larger(m_terms.size() * 2);
        for (std::size_t k = 0; k < m_count; ++k) {
            larger[k] = m_terms[(m_first + k) & (m_terms.size() - 1)];
        }
        m_terms.swap(larger);
        m_first = 0;
    }

    std::vector<Term> m_terms;  // a ring, its size a power of two
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    std::size_t m_sinceAnchor = 0;
    Sum m_energy;
    Sum m_time;
};

}  // namespace quorvant
