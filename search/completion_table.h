#pragma once

#include "search/entry_sums.h"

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
    CompletionTable() = default;

    static constexpr int kSpan = 667; // sums 0..666; a larger one can never complete a match

    static std::size_t planeIndex(int x, int y) { return static_cast<std::size_t>(x) * kSpan + y; }
    static std::uint32_t tripleKey(const Sums& sums)
    {
        return static_cast<std::uint32_t>((sums[0] * kSpan + sums[1]) * kSpan + sums[2]);
    }

    std::array<std::vector<std::int64_t>, 3> m_one;   // by method: completions of each sum
    std::array<std::vector<std::int64_t>, 3> m_two;   // by method pair 01, 02, 12: of each pair of sums
    std::vector<std::uint32_t> m_tripleKeys;          // the surnames' targets under all methods, sorted
    std::vector<std::int64_t> m_tripleCounts;         // completions of each of those targets
};

} // namespace morvane
