/*
 * Counts, for each method, how many (first name, patronymic) completions bring a surname's sums to
 * the target, so a surname's matches are looked up rather than enumerated. build first finds the
 * largest useful sum per method. It then registers every surname's targets in the pair and triple
 * TargetCounts and seals them with finishTargets. Only after that does it walk each block's name
 * and patronymic pairs, adding their multiplicities. countFor reads the one-, two- and
 * three-method counts at a surname's targets and turns them into first-method counts by inclusion
 * and exclusion.
 */
#include "search/completion_table.h"

#include "scoring/letters.h"

#include <algorithm>
#include <bit>

namespace morvane {

namespace {

// The method pairs of the two-method counts, in the order m_two keeps them.
constexpr std::array<std::array<Method, 2>, 3> kMethodPairs{
    {{Method::v1, Method::v2}, {Method::v1, Method::v3}, {Method::v2, Method::v3}}};

// Each result is the target minus the surname's sum under that method; a negative value means the
// surname alone already passes the target under it.
Sums targetsOf(const Sums& surname, int target)
{
    Sums targets;
    for (const Method method : kMethods)
        targets[method] = target - surname[method];
    return targets;
}

// Packs two sums into one key, `a` in the high 32 bits and `b` in the low ones: sums 5 and 7 give
// 5 << 32 | 7. Keys of different method pairs never mix because each pair has its own
// TargetCounts.
std::uint64_t pairKey(const Sums& sums, Method a, Method b)
{
    return static_cast<std::uint64_t>(sums[a]) << 32 | static_cast<std::uint32_t>(sums[b]);
}

// Sums sit 20 bits apart, so keys stay distinct while each sum lies in 0..2^20 − 1.
std::uint64_t tripleKey(const Sums& sums)
{
    return static_cast<std::uint64_t>(sums[Method::v1]) << 40 | static_cast<std::uint64_t>(sums[Method::v2]) << 20
           | static_cast<std::uint64_t>(sums[Method::v3]);
}

// The most bits a plane of targets takes (2 MB); a larger one folds onto itself.
constexpr std::size_t kMaxPlaneBits = std::size_t{1} << 24;

} // namespace

// The plane has one bit per (x, y) cell, rounded up to a power of two and capped at kMaxPlaneBits,
// so `& m_mask` serves as a modulo. Spans 300 by 200 give 60000 cells, 65536 bits and mask 65535;
// a zero or negative span leaves a single bit.
CompletionTable::TargetCounts::TargetCounts(int spanX, int spanY)
    : m_spanY(static_cast<std::size_t>(std::max(spanY, 0)))
    , m_mask(std::min(std::bit_ceil(static_cast<std::size_t>(std::max(spanX, 0)) * m_spanY), kMaxPlaneBits) - 1)
    , m_plane(m_mask + 1)
{
}

// Row-major cell index, wrapped by the mask when the plane was capped. Cells that wrap onto each
// other only cause extra key searches and never a missed target, since every target's own bit is
// set.
std::size_t CompletionTable::TargetCounts::bit(int x, int y) const
{
    return (static_cast<std::size_t>(x) * m_spanY + static_cast<std::size_t>(y)) & m_mask;
}

// Keys may repeat and stay unsorted until finishTargets; every addTarget must come before it.
void CompletionTable::TargetCounts::addTarget(int x, int y, std::uint64_t key)
{
    m_plane[bit(x, y)] = true;
    m_keys.push_back(key);
}

// Sorting and deduplicating lets count and at binary-search the keys, each with a zero counter at
// the same position; calling this again resets every counter.
void CompletionTable::TargetCounts::finishTargets()
{
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    m_counts.assign(m_keys.size(), 0);
}

// A completion whose cell bit is clear cannot be a target and returns at once. A set bit may come
// from a folded neighbour, so the key search decides, and keys never added are dropped.
void CompletionTable::TargetCounts::count(int x, int y, std::uint64_t key, std::int64_t completions)
{
    if (!m_plane[bit(x, y)])
        return;
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (found != m_keys.end() && *found == key)
        m_counts[static_cast<std::size_t>(found - m_keys.begin())] += completions;
}

// Zero for any key never added as a target.
std::int64_t CompletionTable::TargetCounts::at(std::uint64_t key) const
{
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return found != m_keys.end() && *found == key ? m_counts[static_cast<std::size_t>(found - m_keys.begin())] : 0;
}

// Sorting puts equal sums side by side, so each run collapses into one entry with its
// multiplicity: {a, b, a} becomes a with count 2 and b with count 1.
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

// Each pair plane spans 0..largest under its two methods, and the triple plane uses v1 and v2
// only, leaving v3 to the key search. m_one gets a counter for every sum 0..largest per method, or
// none when largest is −1.
CompletionTable::CompletionTable(int target, const Sums& largest)
    : m_target(target)
    , m_largest(largest)
    , m_two{TargetCounts(largest[Method::v1] + 1, largest[Method::v2] + 1),
            TargetCounts(largest[Method::v1] + 1, largest[Method::v3] + 1),
            TargetCounts(largest[Method::v2] + 1, largest[Method::v3] + 1)}
    , m_three(largest[Method::v1] + 1, largest[Method::v2] + 1)
{
    for (const Method method : kMethods)
        m_one[method].assign(static_cast<std::size_t>(std::max(largest[method] + 1, 0)), 0);
}

// Counts the (first name, patronymic) entry pairs build visits, as a double so large products
// cannot overflow.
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
    // A completion can match under a method only up to the largest target a surname leaves,
    // and no completion goes beyond its largest first name and patronymic.
    Sums largestTarget{{-1, -1, -1}};
    // Starting at −1 means an empty surname list, or surnames that all exceed the target, leaves
    // largest at −1 for a method, so nothing is counted under it.
    for (const Sums& surname : surnames) {
        for (const Method method : kMethods)
            largestTarget[method] = std::max(largestTarget[method], target - surname[method]);
    }
    // Only blocks with both first names and patronymics form completions, and a block's largest
    // name plus largest patronymic bounds every sum it forms.
    Sums largestCompletion{{-1, -1, -1}};
    for (const Block& block : blocks) {
        for (const Method method : kMethods) {
            int name = -1, otch = -1;
            for (const SumCount& entry : block.names)
                name = std::max(name, entry.sums[method]);
            for (const SumCount& entry : block.otchs)
                otch = std::max(otch, entry.sums[method]);
            if (name >= 0 && otch >= 0)
                largestCompletion[method] = std::max(largestCompletion[method], name + otch);
        }
    }
    Sums largest;
    for (const Method method : kMethods)
        largest[method] = std::min(largestTarget[method], largestCompletion[method]);

    CompletionTable table(target, largest);
    // A target outside 0..largest can never be matched under its method, so such a surname is not
    // registered for that method's pairs or triple.
    const auto within = [&largest](const Sums& sums, Method method) {
        return sums[method] >= 0 && sums[method] <= largest[method];
    };
    for (const Sums& surname : surnames) {
        const Sums targets = targetsOf(surname, target);
        for (std::size_t p = 0; p < kMethodPairs.size(); ++p) {
            const auto [a, b] = kMethodPairs[p];
            if (within(targets, a) && within(targets, b))
                table.m_two[p].addTarget(targets[a], targets[b], pairKey(targets, a, b));
        }
        if (within(targets, Method::v1) && within(targets, Method::v2) && within(targets, Method::v3))
            table.m_three.addTarget(targets[Method::v1], targets[Method::v2], tripleKey(targets));
    }
    // Sealing has to come before any count call, which binary-searches the keys.
    for (TargetCounts& counts : table.m_two)
        counts.finishTargets();
    table.m_three.finishTargets();

    for (const Block& block : blocks) {
        for (const SumCount& name : block.names) {
            // The check runs once per first name, not per patronymic, and a stop discards the
            // partly built table.
            if (!keepGoing())
                return std::nullopt;
            for (const SumCount& otch : block.otchs) {
                Sums sum;
                PerMethod<bool> usable;
                for (const Method method : kMethods) {
                    sum[method] = name.sums[method] + otch.sums[method];
                    // A completion beyond largest under one method is left out there but still
                    // counts under the others.
                    usable[method] = sum[method] <= largest[method];
                }
                // Every pairing of the two entries' duplicates is a completion: a name sum held 3
                // times with a patronymic sum held 4 times adds 12.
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
    // The pair and triple lookups return 0 for targets not registered in build, so results hold
    // only for surnames passed to build.
    const Sums targets = targetsOf(surname, m_target);
    PerMethod<bool> reachable;
    for (const Method method : kMethods)
        reachable[method] = targets[method] >= 0 && targets[method] <= m_largest[method];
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
    // v3 drops completions that also match v1 or v2; those matching all three were subtracted
    // twice, so they are added back. A completion matching all three gives v1 1, v2 1 − 1 = 0 and
    // v3 1 − 1 − 1 + 1 = 0.
    counts.byMethod[Method::v3] = one(Method::v3) - two(1) - two(2) + three;
    return counts;
}

} // namespace morvane
