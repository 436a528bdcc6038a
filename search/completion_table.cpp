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

std::uint64_t pairKey(const Sums& sums, int a, int b)
{
    return static_cast<std::uint64_t>(sums[a]) << 32 | static_cast<std::uint32_t>(sums[b]);
}

std::uint64_t tripleKey(const Sums& sums)
{
    return static_cast<std::uint64_t>(sums[0]) << 40 | static_cast<std::uint64_t>(sums[1]) << 20
           | static_cast<std::uint64_t>(sums[2]);
}

} // namespace

CompletionTable::TargetCounts::TargetCounts()
    : m_plane(static_cast<std::size_t>(kSpan) * kSpan)
{
}

void CompletionTable::TargetCounts::addTarget(int x, int y, std::uint64_t key)
{
    m_plane[static_cast<std::size_t>(x) * kSpan + y] = true;
    m_keys.push_back(key);
}

void CompletionTable::TargetCounts::finishTargets()
{
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    m_counts.assign(m_keys.size(), 0);
}

void CompletionTable::TargetCounts::count(int x, int y, std::uint64_t key, std::int64_t completions)
{
    if (!m_plane[static_cast<std::size_t>(x) * kSpan + y])
        return;
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (found != m_keys.end() && *found == key)
        m_counts[found - m_keys.begin()] += completions;
}

std::int64_t CompletionTable::TargetCounts::at(std::uint64_t key) const
{
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return found != m_keys.end() && *found == key ? m_counts[found - m_keys.begin()] : 0;
}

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
    for (const Sums& surname : surnames) {
        const Sums target = targetsOf(surname);
        for (std::size_t p = 0; p < kMethodPairs.size(); ++p) {
            const auto [a, b] = kMethodPairs[p];
            if (target[a] >= 0 && target[b] >= 0)
                table.m_two[p].addTarget(target[a], target[b], pairKey(target, a, b));
        }
        if (target[0] >= 0 && target[1] >= 0 && target[2] >= 0)
            table.m_three.addTarget(target[0], target[1], tripleKey(target));
    }
    for (TargetCounts& counts : table.m_two)
        counts.finishTargets();
    table.m_three.finishTargets();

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
                    table.m_two[p].count(sum[a], sum[b], pairKey(sum, a, b), count);
            }
            if (usable[0] && usable[1] && usable[2])
                table.m_three.count(sum[0], sum[1], tripleKey(sum), count);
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
        return reachable[a] && reachable[b] ? m_two[p].at(pairKey(target, a, b)) : 0;
    };
    const std::int64_t three = reachable[0] && reachable[1] && reachable[2] ? m_three.at(tripleKey(target)) : 0;

    // Each completion is counted under the first method it matches.
    MethodCounts counts;
    counts.byMethod[1] = one(0);
    counts.byMethod[2] = one(1) - two(0);
    counts.byMethod[3] = one(2) - two(1) - two(2) + three;
    return counts;
}

} // namespace morvane
