#pragma once

#include "search/entry_sums.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

/// How many (first name, patronymic) completions make a surname a match under each method,
/// looked up from the surname's sums alone. It holds for surnames whose Combinations are never
/// cut, where a Combination's sums are the sums of its three parts.
///
/// A completion matches under method m when its sum is 666 − the surname's sum under m. The
/// first method that matches wins, so the counts come by inclusion and exclusion from the
/// number of completions with given sums under one, two and all three methods.
class CompletionTable {
public:
    /// Builds the table for looking up the sums of `surnames`, unless that means visiting more
    /// than `maxCost` distinct (first-name sums, patronymic sums) combinations.
    static std::optional<CompletionTable> build(const std::vector<Sums>& names, const std::vector<Sums>& otchs,
                                                const std::vector<Sums>& surnames, double maxCost);

    /// The counts for a surname with these sums; it must be one of those the table was built for.
    MethodCounts countFor(const Sums& surname) const;

private:
    static constexpr int kSpan = 667; // sums 0..666; a larger one can never complete a match

    /// Completions counted only at the sums that will be looked up, the surnames' targets. A
    /// plane of the targets' first two sums turns nearly every other completion away cheaply.
    class TargetCounts {
    public:
        TargetCounts();
        void addTarget(int x, int y, std::uint64_t key);
        void finishTargets();
        void count(int x, int y, std::uint64_t key, std::int64_t completions);
        std::int64_t at(std::uint64_t key) const;

    private:
        std::vector<bool> m_plane;
        std::vector<std::uint64_t> m_keys; // sorted
        std::vector<std::int64_t> m_counts;
    };

    CompletionTable() = default;

    std::array<std::vector<std::int64_t>, 3> m_one; // by method: completions of each sum
    std::array<TargetCounts, 3> m_two;              // by method pair 01, 02, 12
    TargetCounts m_three;
};

} // namespace morvane
