#include "search/completion_table.h"

#include "scoring/letters.h"

#include <algorithm>

namespace morvane {

namespace {

// The method pairs of the two-method counts, in the order m_two keeps them.
constexpr std::array<std::array<Method, 2>, 3> kMethodPairs{
    {{Method::v1, Method::v2}, {Method::v1, Method::v3}, {Method::v2, Method::v3}}};

Sums targetsOf(const Sums& surname, int target)
{
    Sums targets;
    for (const Method method : kMethods)
        targets[method] = target - surname[method];
    return targets;
}

std::uint64_t pairKey(const Sums& sums, Method a, Method b)
{
    return static_cast<std::uint64_t>(sums[a]) << 32 | static_cast<std::uint32_t>(sums[b]);
}

std::uint64_t tripleKey(const Sums& sums)
{
    return static_cast<std::uint64_t>(sums[Method::v1]) << 40 | static_cast<std::uint64_t>(sums[Method::v2]) << 20
           | static_cast<std::uint64_t>(sums[Method::v3]);
}

} // namespace

CompletionTable::TargetCounts::TargetCounts(int span)
    : m_span(span)
    , m_plane(static_cast<std::size_t>(span) * static_cast<std::size_t>(span))
{
}

void CompletionTable::TargetCounts::addTarget(int x, int y, std::uint64_t key)
{
    m_plane[static_cast<std::size_t>(x) * static_cast<std::size_t>(m_span) + static_cast<std::size_t>(y)] = true;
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
    if (!m_plane[static_cast<std::size_t>(x) * static_cast<std::size_t>(m_span) + static_cast<std::size_t>(y)])
        return;
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (found != m_keys.end() && *found == key)
        m_counts[static_cast<std::size_t>(found - m_keys.begin())] += completions;
}

std::int64_t CompletionTable::TargetCounts::at(std::uint64_t key) const
{
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return found != m_keys.end() && *found == key ? m_counts[static_cast<std::size_t>(found - m_keys.begin())] : 0;
}

std::vector<CompletionTable::SumCount> CompletionTable::countSums(std::vector<Sums> sums)
{
    std::sort(sums.begin(), sums.end());
    std::vector<SumCount> counts;
    for (const Sums& value : sums) {
        if (!counts.empty() && counts.back().sums == value)
            ++counts.back().count;
        else
            counts.push_back({value, 1});
    }
    return counts;
}

CompletionTable::CompletionTable(int target)
    : m_target(target)
    , m_span(target + 1)
    , m_two{TargetCounts(m_span), TargetCounts(m_span), TargetCounts(m_span)}
    , m_three(m_span)
{
    for (const Method method : kMethods)
        m_one[method].assign(static_cast<std::size_t>(m_span), 0);
}

double CompletionTable::cost(const std::vector<Block>& blocks)
{
    double cost = 0;
    for (const Block& block : blocks)
        cost += static_cast<double>(block.names.size()) * static_cast<double>(block.otchs.size());
    return cost;
}

std::optional<CompletionTable> CompletionTable::build(const std::vector<Block>& blocks, const std::vector<Sums>& surnames,
                                                      int target, const std::function<bool()>& keepGoing)
{
    CompletionTable table(target);
    for (const Sums& surname : surnames) {
        const Sums targets = targetsOf(surname, target);
        for (std::size_t p = 0; p < kMethodPairs.size(); ++p) {
            const auto [a, b] = kMethodPairs[p];
            if (targets[a] >= 0 && targets[b] >= 0)
                table.m_two[p].addTarget(targets[a], targets[b], pairKey(targets, a, b));
        }
        if (targets[Method::v1] >= 0 && targets[Method::v2] >= 0 && targets[Method::v3] >= 0)
            table.m_three.addTarget(targets[Method::v1], targets[Method::v2], tripleKey(targets));
    }
    for (TargetCounts& counts : table.m_two)
        counts.finishTargets();
    table.m_three.finishTargets();

    for (const Block& block : blocks) {
        for (const SumCount& name : block.names) {
            if (!keepGoing())
                return std::nullopt;
            for (const SumCount& otch : block.otchs) {
                Sums sum;
                PerMethod<bool> usable;
                for (const Method method : kMethods) {
                    sum[method] = name.sums[method] + otch.sums[method];
                    usable[method] = sum[method] < table.m_span;
                }
                const std::int64_t count = name.count * otch.count;
                for (const Method method : kMethods) {
                    if (usable[method])
                        table.m_one[method][static_cast<std::size_t>(sum[method])] += count;
                }
                for (std::size_t p = 0; p < kMethodPairs.size(); ++p) {
                    const auto [a, b] = kMethodPairs[p];
                    if (usable[a] && usable[b])
                        table.m_two[p].count(sum[a], sum[b], pairKey(sum, a, b), count);
                }
                if (usable[Method::v1] && usable[Method::v2] && usable[Method::v3])
                    table.m_three.count(sum[Method::v1], sum[Method::v2], tripleKey(sum), count);
            }
        }
    }
    return table;
}

MethodCounts CompletionTable::countFor(const Sums& surname) const
{
    const Sums targets = targetsOf(surname, m_target);
    PerMethod<bool> reachable;
    for (const Method method : kMethods)
        reachable[method] = targets[method] >= 0;
    const auto one = [&](Method m) { return reachable[m] ? m_one[m][static_cast<std::size_t>(targets[m])] : 0; };
    const auto two = [&](std::size_t p) {
        const auto [a, b] = kMethodPairs[p];
        return reachable[a] && reachable[b] ? m_two[p].at(pairKey(targets, a, b)) : 0;
    };
    const std::int64_t three = reachable[Method::v1] && reachable[Method::v2] && reachable[Method::v3]
                                   ? m_three.at(tripleKey(targets))
                                   : 0;

    // Each completion is counted under the first method it matches.
    MethodCounts counts;
    counts.byMethod[Method::v1] = one(Method::v1);
    counts.byMethod[Method::v2] = one(Method::v2) - two(0);
    counts.byMethod[Method::v3] = one(Method::v3) - two(1) - two(2) + three;
    return counts;
}

} // namespace morvane
