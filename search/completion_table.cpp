#include "search/completion_table.h"

#include "scoring/letters.h"

#include <algorithm>

namespace morvane {

namespace {

// The method pairs of the two-method counts, in the order m_two keeps them.
constexpr std::array<std::array<int, 2>, 3> kMethodPairs{{{0, 1}, {0, 2}, {1, 2}}};

struct Group {
    Sums sums;
    std::int64_t count;
};

/// Equal sums taken together, so that each distinct value is visited once.
std::vector<Group> groupsOf(std::vector<Sums> sums)
{
    std::sort(sums.begin(), sums.end());
    std::vector<Group> groups;
    for (const Sums& value : sums) {
        if (!groups.empty() && groups.back().sums == value)
            ++groups.back().count;
        else
            groups.push_back({value, 1});
    }
    return groups;
}

Sums targetsOf(const Sums& surname)
{
    return {kMatchTarget - surname[0], kMatchTarget - surname[1], kMatchTarget - surname[2]};
}

} // namespace

std::optional<CompletionTable> CompletionTable::build(const std::vector<Sums>& names, const std::vector<Sums>& otchs,
                                                      const std::vector<Sums>& surnames, double maxCost)
{
    const std::vector<Group> nameGroups = groupsOf(names);
    const std::vector<Group> otchGroups = groupsOf(otchs);
    if (static_cast<double>(nameGroups.size()) * static_cast<double>(otchGroups.size()) > maxCost)
        return std::nullopt;

    CompletionTable table;
    for (auto& counts : table.m_one)
        counts.assign(kSpan, 0);
    for (auto& counts : table.m_two)
        counts.assign(static_cast<std::size_t>(kSpan) * kSpan, 0);

    // Three-method counts are needed only at the surnames' targets: a plane of their first two
    // sums turns nearly every completion away before the exact lookup.
    std::vector<bool> targetPlane(static_cast<std::size_t>(kSpan) * kSpan);
    for (const Sums& surname : surnames) {
        const Sums target = targetsOf(surname);
        if (std::any_of(target.begin(), target.end(), [](int sum) { return sum < 0; }))
            continue;
        table.m_tripleKeys.push_back(tripleKey(target));
        targetPlane[planeIndex(target[0], target[1])] = true;
    }
    std::sort(table.m_tripleKeys.begin(), table.m_tripleKeys.end());
    table.m_tripleKeys.erase(std::unique(table.m_tripleKeys.begin(), table.m_tripleKeys.end()),
                             table.m_tripleKeys.end());
    table.m_tripleCounts.assign(table.m_tripleKeys.size(), 0);

    for (const Group& name : nameGroups) {
        for (const Group& otch : otchGroups) {
            const Sums sum{name.sums[0] + otch.sums[0], name.sums[1] + otch.sums[1], name.sums[2] + otch.sums[2]};
            const std::array<bool, 3> usable{sum[0] < kSpan, sum[1] < kSpan, sum[2] < kSpan};
            const std::int64_t count = name.count * otch.count;
            for (int m = 0; m < 3; ++m) {
                if (usable[m])
                    table.m_one[m][sum[m]] += count;
            }
            for (std::size_t p = 0; p < kMethodPairs.size(); ++p) {
                const auto [a, b] = kMethodPairs[p];
                if (usable[a] && usable[b])
                    table.m_two[p][planeIndex(sum[a], sum[b])] += count;
            }
            if (usable[0] && usable[1] && usable[2] && targetPlane[planeIndex(sum[0], sum[1])]) {
                const auto key = std::lower_bound(table.m_tripleKeys.begin(), table.m_tripleKeys.end(), tripleKey(sum));
                if (key != table.m_tripleKeys.end() && *key == tripleKey(sum))
                    table.m_tripleCounts[key - table.m_tripleKeys.begin()] += count;
            }
        }
    }
    return table;
}

MethodCounts CompletionTable::countFor(const Sums& surname) const
{
    const Sums target = targetsOf(surname);
    const std::array<bool, 3> reachable{target[0] >= 0, target[1] >= 0, target[2] >= 0};
    const auto one = [&](int m) { return reachable[m] ? m_one[m][target[m]] : 0; };
    const auto two = [&](std::size_t p) {
        const auto [a, b] = kMethodPairs[p];
        return reachable[a] && reachable[b] ? m_two[p][planeIndex(target[a], target[b])] : 0;
    };
    std::int64_t three = 0;
    if (reachable[0] && reachable[1] && reachable[2]) {
        const auto key = std::lower_bound(m_tripleKeys.begin(), m_tripleKeys.end(), tripleKey(target));
        if (key != m_tripleKeys.end() && *key == tripleKey(target))
            three = m_tripleCounts[key - m_tripleKeys.begin()];
    }

    // Each completion is counted under the first method it matches.
    MethodCounts counts;
    counts.byMethod[1] = one(0);
    counts.byMethod[2] = one(1) - two(0);
    counts.byMethod[3] = one(2) - two(1) - two(2) + three;
    return counts;
}

} // namespace morvane
