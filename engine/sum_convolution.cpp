#include "engine/sum_convolution.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

namespace morvane {

namespace {

using Complex = std::complex<double>;

// 2048² points take 64 MB: sums up to 1023 on each axis.
constexpr std::size_t kLargestTransform = 2048;

// Counts are rounded from doubles: the transform's error grows with the products of the counts.
constexpr double kLargestExactTotal = 1e13;

std::size_t transformSize(int side)
{
    return std::bit_ceil(2 * static_cast<std::size_t>(side) - 1);
}

// std::complex's operator* checks for infinities on every call; the sums here are finite.
Complex times(Complex a, Complex b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

/// The discrete Fourier transform of rows of `n` points, n a power of two, in place.
class RowTransform {
public:
    explicit RowTransform(std::size_t n)
        : m_n(n)
        , m_reversed(n)
        , m_roots(n / 2)
    {
        const int bits = std::countr_zero(n);
        for (std::size_t i = 1; i < n; ++i) // 0 reversed is 0; a transform of 1 point keeps it
            m_reversed[i] = (m_reversed[i >> 1] >> 1) | ((i & 1) << (bits - 1));
        for (std::size_t k = 0; k < n / 2; ++k)
            m_roots[k] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
    }

    void operator()(Complex* row, bool inverse) const
    {
        for (std::size_t i = 0; i < m_n; ++i) {
            if (i < m_reversed[i])
                std::swap(row[i], row[m_reversed[i]]);
        }
        for (std::size_t half = 1; half < m_n; half *= 2) {
            const std::size_t step = m_n / (2 * half);
            for (std::size_t start = 0; start < m_n; start += 2 * half) {
                for (std::size_t k = 0; k < half; ++k) {
                    const Complex root = inverse ? std::conj(m_roots[k * step]) : m_roots[k * step];
                    const Complex u = row[start + k];
                    const Complex v = times(row[start + k + half], root);
                    row[start + k] = u + v;
                    row[start + k + half] = u - v;
                }
            }
        }
    }

private:
    std::size_t m_n;
    std::vector<std::size_t> m_reversed;
    std::vector<Complex> m_roots;
};

void transpose(std::vector<Complex>& grid, std::size_t n, WorkPace& pace)
{
    const std::size_t tile = std::min<std::size_t>(32, n); // a tile of each side stays in the cache
    for (std::size_t r0 = 0; r0 < n; r0 += tile) {
        for (std::size_t c0 = r0; c0 < n; c0 += tile)
            for (std::size_t r = r0; r < r0 + tile; ++r)
                for (std::size_t c = (c0 == r0 ? r + 1 : c0); c < c0 + tile; ++c)
                    std::swap(grid[r * n + c], grid[c * n + r]);
        pace.ask();
    }
}

// Rows between two asks where each row costs little: a few hundred microseconds of work.
constexpr std::size_t kRowsPerAsk = 64;

/// The two-dimensional transform of an n × n grid: rows, then (transposed) columns. The forward
/// transform leaves the grid transposed and the inverse one turns it back, so that the points
/// in between are only ever multiplied.
void transform(std::vector<Complex>& grid, std::size_t n, bool inverse, WorkPace& pace)
{
    const RowTransform rows(n);
    // The butterflies of one row, as convolutionCost counts them.
    const double rowCost = static_cast<double>(n) * std::max(1.0, std::log2(static_cast<double>(n))) / 2;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t row = 0; row < n; ++row) {
            rows(&grid[row * n], inverse);
            pace.advance(rowCost);
        }
        if (pass == 0)
            transpose(grid, n, pace);
    }
}

} // namespace

SumPlane::SumPlane(int side)
    : m_side(side)
    , m_counts(static_cast<std::size_t>(side) * static_cast<std::size_t>(side))
{
}

std::int64_t SumPlane::total() const
{
    return std::accumulate(m_counts.begin(), m_counts.end(), std::int64_t{0});
}

bool canConvolve(int side, double largestTotal)
{
    return transformSize(side) <= kLargestTransform && largestTotal <= kLargestExactTotal;
}

double convolutionCost(int side)
{
    const auto n = static_cast<double>(transformSize(side));
    // Two transforms of n² points, about one visit for each of their n² log2(n²) / 2 butterflies,
    // and at least one for each point.
    return n * n * std::max(1.0, std::log2(n * n));
}

SumPlane convolve(const SumPlane& a, const SumPlane& b, ConvolutionSpace& space, WorkPace& pace)
{
    const int side = a.side();
    const std::size_t n = transformSize(side);
    std::vector<Complex>& grid = space.grid;
    if (grid.capacity() != n * n) {
        grid = {};
        grid.reserve(n * n);
    }
    // Both planes in one transform: a as the real part, b as the imaginary one.
    for (std::size_t x = 0; x < n; ++x) {
        if (grid.size() < (x + 1) * n)
            grid.resize((x + 1) * n); // new memory, first touched here
        Complex* row = &grid[x * n];
        for (std::size_t y = 0; y < n; ++y) {
            const auto inside = [&](const SumPlane& plane) {
                return x < static_cast<std::size_t>(side) && y < static_cast<std::size_t>(side)
                           ? static_cast<double>(plane.at(static_cast<int>(x), static_cast<int>(y)))
                           : 0.0;
            };
            row[y] = Complex(inside(a), inside(b));
        }
        if (x % kRowsPerAsk == 0)
            pace.ask();
    }
    transform(grid, n, false, pace);

    // With Z = A + iB at point k and Z' at -k: A = (Z + conj Z') / 2 and B = (Z - conj Z') / 2i,
    // so A·B = (Z² - conj Z'²) / 4i.
    const auto product = [](Complex z, Complex mirrored) {
        const Complex d = times(z, z) - std::conj(times(mirrored, mirrored));
        return Complex(d.imag() / 4, -d.real() / 4);
    };
    for (std::size_t r = 0; r < n; ++r) {
        const std::size_t mr = (n - r) % n;
        for (std::size_t c = 0; c < n; ++c) {
            const std::size_t mc = (n - c) % n;
            const std::size_t k = r * n + c;
            const std::size_t m = mr * n + mc;
            if (m < k)
                continue; // done with its mirror
            const Complex z = grid[k];
            const Complex mirrored = grid[m];
            grid[k] = product(z, mirrored);
            grid[m] = product(mirrored, z);
        }
        if (r % kRowsPerAsk == 0)
            pace.ask();
    }
    transform(grid, n, true, pace);

    SumPlane sums(side);
    const auto points = static_cast<double>(n * n);
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y)
            sums.at(x, y) = std::llround(grid[static_cast<std::size_t>(x) * n + static_cast<std::size_t>(y)].real() / points);
        if (static_cast<std::size_t>(x) % kRowsPerAsk == 0)
            pace.ask();
    }
    return sums;
}

} // namespace morvane
