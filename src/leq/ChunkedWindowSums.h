#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "leq/LevelCertainty.h"

namespace quorvant {

// Sums of the last `width` terms of a stream of non-negative terms, for a window that holds the
// same number of terms all along.
//
// The stream is cut into chunks of `width` terms. A window ends inside one chunk and starts inside
// the one before, so its sum is a prefix sum of the one plus a suffix sum of the other: nothing
// is ever subtracted, and every sum stays within `width` units in the last place of the exact one
// however long the stream, with no error to track and nothing to sum afresh.
class ChunkedWindowSums {
public:
    // `expectedTerms` caps the memory of a window wider than the stream will ever be.
    ChunkedWindowSums(std::size_t width, std::size_t expectedTerms)
        : m_width(std::max<std::size_t>(width, 1))
    {
        const std::size_t held = std::min(m_width, std::max<std::size_t>(expectedTerms, 1));
        m_chunk.resize(held);
        m_suffix.resize(held);
    }

    // Adds the next term; the sum of the last min(terms so far, width) terms.
    double Push(double term)
    {
        double sum = 0.0;
        PushAll(&term, 1, &sum);
        return sum;
    }
    // Push for each of `count` terms in turn, the sums into `sums`.
    void PushAll(const double* terms, std::size_t count, double* sums)
    {
        // The running prefix stays in a local: the stores below cannot touch it.
        double prefix = m_prefix;
        for (std::size_t k = 0; k < count; ++k) {
            if (m_used == m_chunk.size()) {
                m_prefix = prefix;
                MakeRoom();
                prefix = m_prefix;
            }
            m_chunk[m_used++] = terms[k];
            prefix += terms[k];
            sums[k] = m_havePrevious && m_used < m_width ? prefix + m_suffix[m_used] : prefix;
        }
        m_prefix = prefix;
    }

    // Bound of |sum - exact sum| relative to the exact sum: each part is a sequential sum of
    // non-negative terms, fewer than `width` of them in all, and the two are added once.
    double RelativeError() const { return 1.01 * static_cast<double>(m_width) * kDoubleUnit; }

private:
    // The current chunk is full, or the stream is longer than it was said to be.
    void MakeRoom()
    {
        if (m_used == m_width) {
            CloseChunk();
        } else {
            m_chunk.push_back(0.0);
            m_suffix.push_back(0.0);
        }
    }
    void CloseChunk()
    {
        double sum = 0.0;
        for (std::size_t k = m_width; k-- > 0;) {
            sum += m_chunk[k];
            m_suffix[k] = sum;
        }
        m_havePrevious = true;
        m_used = 0;
        m_prefix = 0.0;
    }

    std::size_t m_width;
    std::vector<double> m_chunk;   // the terms of the current chunk
    std::vector<double> m_suffix;  // m_suffix[k]: the sum of terms k.. of the chunk before
    std::size_t m_used = 0;
    double m_prefix = 0.0;
    bool m_havePrevious = false;
};

}  // namespace quorvant
