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
    /// Completions counted only at the sums that will be looked up, the surnames' targets. A
    /// plane of the targets' first two sums, x below spanX and y below spanY, turns nearly every
    /// other completion away cheaply. A plane too large for memory folds onto itself: points
    /// that share a bit then go on to the keys, which tell them apart.
    class TargetCounts {
    public:
        TargetCounts(int spanX = 0, int spanY = 0);
        void addTarget(int x, int y, std::uint64_t key);
        void finishTargets(WorkPace& pace);
        void count(int x, int y, std::uint64_t key, std::int64_t completions);
        /// Adds completions(key) at every target.
        void countEach(const std::function<std::int64_t(std::uint64_t key)>& completions);
        std::int64_t at(std::uint64_t key) const;

    private:
        std::size_t bit(int x, int y) const;

        std::size_t m_spanY;
        std::size_t m_mask;
        std::vector<bool> m_plane;
        std::vector<std::uint64_t> m_keys; // sorted
        std::vector<std::int64_t> m_counts;
    };

    CompletionTable(int target, const Sums& largest);

    void visit(const SumCount& name, std::span<const SumCount> otchs);
    void convolve(const Block& block, ConvolutionSpace& space, WorkPace& pace);

    int m_target;
    // By method, the largest completion sum that can make a match: no larger than the target,
    // nor than a completion can reach. The tables are sized by it, not by the target.
    Sums m_largest;
    PerMethod<std::vector<std::int64_t>> m_one; // completions of each sum up to the largest
    std::array<TargetCounts, 3> m_two;          // by method pair 12, 13, 23
    TargetCounts m_three;
};

} // namespace morvane
