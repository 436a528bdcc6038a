#pragma once

#include "scoring/sums.h"
#include "engine/sum_convolution.h"
#include "engine/work_pace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

/// How many (first name, patronymic) completions make a surname a match under each method,
/// looked up from the surname's sums alone. It holds for surnames of one length, or whose
/// Combinations are never cut: there a Combination's sums are the surname's and the completion's.
///
/// A completion matches under method m when its sum is the target − the surname's sum under m.
/// The first method that matches wins, so the counts come by inclusion and exclusion from the
/// number of completions with given sums under one, two and all three methods.
class CompletionTable {
public:
    /// How many entries have one value of sums.
    struct SumCount {
        Sums sums;
        std::int64_t count;
    };
    /// Equal sums taken together, so that each distinct value is visited once. `keepGoing` is
    /// asked between pieces of the work; raises WorkStopped when it said stop.
    static std::vector<SumCount> countSums(std::vector<Sums> sums, const KeepGoing& keepGoing = {});

    /// Completions made of each first-name sum in `names` with each patronymic sum in `otchs`.
    struct Block {
        std::vector<SumCount> names;
        std::span<const SumCount> otchs;
    };

    /// How a block's completions are counted: each (first-name sums, patronymic sums)
    /// combination visited, or the sums' histograms convolved.
    enum class Way { cheaper, visit, convolve };

    /// What building the table for these blocks takes, in visits of one (first-name sums,
    /// patronymic sums) combination.
    static double cost(const std::vector<Block>& blocks, int target);

    /// Builds the table for looking up the sums of `surnames`, each a text's sums (method 2 gives
    /// no text less than method 3 does, which the convolution relies on). `keepGoing` is asked between
    /// pieces of the work, with the share of the table built; nullopt when it said no. `way` is
    /// for the tests, which hold the two ways to each other.
    static std::optional<CompletionTable> build(const std::vector<Block>& blocks, const std::vector<Sums>& surnames,
                                                int target, const KeepGoing& keepGoing, Way way = Way::cheaper);

    /// The counts for a surname with these sums; it must be one of those the table was built for.
    MethodCounts countFor(const Sums& surname) const;

private:
    /// Completions counted only at the sums that will be looked up, the surnames' targets, each
    /// a pair of sums (x, y). A plane of cells, x below spanX and y below spanY, tells where
    /// each target's count is kept, and turns nearly every other completion away at once. A
    /// plane larger than a few cells a target folds onto itself: targets that share a cell are
    /// then found among the sorted keys.
    class TargetCounts {
    public:
        TargetCounts(int spanX = 0, int spanY = 0);
        int spanX() const { return m_spanX; }
        int spanY() const { return static_cast<int>(m_spanY); }
        void addTarget(int x, int y);
        void finishTargets(WorkPace& pace);
        /// Adds completions at (x, y) if it is a target.
        void count(int x, int y, std::int64_t completions)
        {
            if (const std::size_t place = find(x, y); place != kNone)
                m_counts[place] += completions;
        }
        /// Adds completions(x, y) at every target.
        void countEach(const std::function<std::int64_t(int x, int y)>& completions);
        std::int64_t at(int x, int y) const;

    private:
        static constexpr std::size_t kNone = ~std::size_t{0};
        // A cell that more than one target folds onto.
        static constexpr std::uint32_t kShared = ~std::uint32_t{0};

        static std::uint64_t keyOf(int x, int y)
        {
            return static_cast<std::uint64_t>(x) << 32 | static_cast<std::uint32_t>(y);
        }
        std::size_t cellOf(int x, int y) const
        {
            return (static_cast<std::size_t>(x) * m_spanY + static_cast<std::size_t>(y)) & m_mask;
        }
        /// The target's place in m_keys, or kNone.
        std::size_t find(int x, int y) const
        {
            const std::uint32_t cell = m_cells[cellOf(x, y)];
            if (cell == 0)
                return kNone;
            if (cell != kShared)
                return m_keys[cell - 1] == keyOf(x, y) ? cell - 1 : kNone;
            return findShared(keyOf(x, y));
        }
        std::size_t findShared(std::uint64_t key) const;

        int m_spanX;
        std::size_t m_spanY;
        std::size_t m_mask = 0;
        // 0 for none, else a place in m_keys + 1, or kShared; one cell until the targets are known
        std::vector<std::uint32_t> m_cells{0};
        std::vector<std::uint64_t> m_keys;  // sorted
        std::vector<std::int64_t> m_counts;
    };

    struct Plan;

    CompletionTable(int target, const Sums& largest);

    Plan plan(const Block& block, Way way, WorkPace& pace);
    static void countBlock(const Plan& plan, ConvolutionSpace& space, WorkPace& pace);

    int m_target;
    // By method, the largest completion sum that can make a match: no larger than the target,
    // nor than a completion can reach. The tables are sized by it, not by the target.
    Sums m_largest;
    PerMethod<std::vector<std::int64_t>> m_one; // completions of each sum up to the largest
    // Completions whose parts have equal sums under methods 2 and 3, by that sum: the only ones
    // that can match under both, since method 2 gives no byte less than method 3 does.
    std::vector<std::int64_t> m_equal;
    std::array<TargetCounts, 2> m_two; // by sums under methods 1 and 2, 1 and 3
    TargetCounts m_three;              // of those of m_equal, by sums under methods 1 and 2
};

} // namespace morvane
