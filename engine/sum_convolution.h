#pragma once

// Counting completions without visiting them. Lists whose entries nearly all have sums of their
// own make visiting every (first-name sums, patronymic sums) combination cost the product of
// the lists' lengths; the convolution of their sum histograms, by fast Fourier transform, costs
// the same for any list.

#include "engine/work_pace.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

/// How many entries have each pair of sums (x, y), both below `side`.
class SumPlane {
public:
    explicit SumPlane(int side);

    int side() const { return m_side; }
    std::int64_t& at(int x, int y) { return m_counts[index(x, y)]; }
    std::int64_t at(int x, int y) const { return m_counts[index(x, y)]; }
    /// The sum of all counts.
    std::int64_t total() const;

private:
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(m_side) + static_cast<std::size_t>(y);
    }

    int m_side;
    std::vector<std::int64_t> m_counts;
};

/// Whether `convolve` takes planes of this side: its transform must fit in memory, and its
/// rounding must stay exact for products of counts up to `largestTotal`.
bool canConvolve(int side, double largestTotal);

/// What a convolution of planes of this side costs, in visits of one pair of sums: what it
/// counts as done on its WorkPace.
double convolutionCost(int side);

/// The memory convolutions work in, kept from one to the next: on some machines first touching
/// the 64 MB of a transform takes longer than the transform itself, and is done a row at a time.
struct ConvolutionSpace {
    std::vector<std::complex<double>> grid;
};

/// How many pairs of one entry of `a` and one of `b` have each pair of summed sums, below the
/// planes' side (larger sums are dropped). Asks `pace` between pieces of the work, which raises
/// WorkStopped when it said stop.
SumPlane convolve(const SumPlane& a, const SumPlane& b, ConvolutionSpace& space, WorkPace& pace);

} // namespace morvane
