#include "engine/completion_table.h"

#include "scoring/letters.h"
#include "engine/sum_convolution.h"

#include <algorithm>
#include <bit>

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

// The most bits a plane of targets takes (2 MB); a larger one folds onto itself.
constexpr std::size_t kMaxPlaneBits = std::size_t{1} << 24;

std::pair<int, int> pairOfKey(std::uint64_t key)
{
    return {static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFF)};
}

Sums sumsOfTripleKey(std::uint64_t key)
{
    Sums sums;
    sums[Method::v1] = static_cast<int>(key >> 40);
    sums[Method::v2] = static_cast<int>(key >> 20 & 0xFFFFF);
    sums[Method::v3] = static_cast<int>(key & 0xFFFFF);
    return sums;
}

// Method 2 gives no byte less than method 3 does, so a text's sums under the two are equal only
// where every byte's are (А to Е, and the bytes that score nothing): a Combination that matches
// under both is made of parts whose own sums under 2 and 3 are equal.
constexpr bool methodTwoNeverBelowThree()
{
    for (int byte = 0; byte < 256; ++byte) {
        if (letterValue(Method::v2, static_cast<unsigned char>(byte)) < letterValue(Method::v3, static_cast<unsigned char>(byte)))
            return false;
    }
    return true;
}
static_assert(methodTwoNeverBelowThree());

bool equalUnderTwoAndThree(const Sums& sums)
{
    return sums[Method::v2] == sums[Method::v3];
}

/// How many entries have each sum under `method`, up to `largest`; of those with equal sums
/// under 2 and 3 only when `onlyEqual` is set.
std::vector<std::int64_t> lineOf(std::span<const CompletionTable::SumCount> entries, Method method, int largest,
                                 bool onlyEqual)
{
    std::vector<std::int64_t> line(static_cast<std::size_t>(largest + 1));
    for (const CompletionTable::SumCount& entry : entries) {
        if (entry.sums[method] <= largest && (!onlyEqual || equalUnderTwoAndThree(entry.sums)))
            line[static_cast<std::size_t>(entry.sums[method])] += entry.count;
    }
    return line;
}

/// The same over the sums under two methods, below `side`.
SumPlane planeOf(std::span<const CompletionTable::SumCount> entries, Method a, Method b, int side, bool onlyEqual)
{
    SumPlane plane(side);
    for (const CompletionTable::SumCount& entry : entries) {
        if (entry.sums[a] < side && entry.sums[b] < side && (!onlyEqual || equalUnderTwoAndThree(entry.sums)))
            plane.at(entry.sums[a], entry.sums[b]) += entry.count;
    }
    return plane;
}

/// Pairs of one entry of each line by their summed sum, below the lines' length: at most
/// length² steps, nothing beside a plane's transform.
std::vector<std::int64_t> convolveLines(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b)
{
    std::vector<std::int64_t> sums(a.size());
    for (std::size_t x = 0; x < a.size(); ++x) {
        if (a[x] == 0)
            continue;
        for (std::size_t y = 0; x + y < sums.size(); ++y)
            sums[x + y] += a[x] * b[y];
    }
    return sums;
}

std::int64_t totalOf(std::span<const CompletionTable::SumCount> entries)
{
    std::int64_t total = 0;
    for (const CompletionTable::SumCount& entry : entries)
        total += entry.count;
    return total;
}

/// By method, the largest sum of one of the block's first names and one of its patronymics;
/// -1 for an empty block.
Sums largestCompletion(const CompletionTable::Block& block)
{
    Sums largest{{-1, -1, -1}};
    for (const Method method : kMethods) {
        int name = -1, otch = -1;
        for (const CompletionTable::SumCount& entry : block.names)
            name = std::max(name, entry.sums[method]);
        for (const CompletionTable::SumCount& entry : block.otchs)
            otch = std::max(otch, entry.sums[method]);
        if (name >= 0 && otch >= 0)
            largest[method] = name + otch;
    }
    return largest;
}

/// The side of the planes that hold every sum up to `largest`.
int planeSide(const Sums& largest)
{
    return std::max({largest[Method::v1], largest[Method::v2], largest[Method::v3]}) + 1;
}

bool convolvable(const CompletionTable::Block& block, int side)
{
    return side > 0 && canConvolve(side, static_cast<double>(totalOf(block.names)) * static_cast<double>(totalOf(block.otchs)));
}

double visits(const CompletionTable::Block& block)
{
    return static_cast<double>(block.names.size()) * static_cast<double>(block.otchs.size());
}

} // namespace

CompletionTable::TargetCounts::TargetCounts(int spanX, int spanY)
    : m_spanY(static_cast<std::size_t>(std::max(spanY, 0)))
    , m_mask(std::min(std::bit_ceil(static_cast<std::size_t>(std::max(spanX, 0)) * m_spanY), kMaxPlaneBits) - 1)
    , m_plane(m_mask + 1)
{
}

std::size_t CompletionTable::TargetCounts::bit(int x, int y) const
{
    return (static_cast<std::size_t>(x) * m_spanY + static_cast<std::size_t>(y)) & m_mask;
}

void CompletionTable::TargetCounts::addTarget(int x, int y, std::uint64_t key)
{
    m_plane[bit(x, y)] = true;
    m_keys.push_back(key);
}

void CompletionTable::TargetCounts::finishTargets(WorkPace& pace)
{
    sortInPieces(m_keys, pace);
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    m_counts.assign(m_keys.size(), 0);
}

void CompletionTable::TargetCounts::count(int x, int y, std::uint64_t key, std::int64_t completions)
{
    if (!m_plane[bit(x, y)])
        return;
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (found != m_keys.end() && *found == key)
        m_counts[static_cast<std::size_t>(found - m_keys.begin())] += completions;
}

void CompletionTable::TargetCounts::countEach(const std::function<std::int64_t(std::uint64_t key)>& completions)
{
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        m_counts[i] += completions(m_keys[i]);
}

std::int64_t CompletionTable::TargetCounts::at(std::uint64_t key) const
{
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return found != m_keys.end() && *found == key ? m_counts[static_cast<std::size_t>(found - m_keys.begin())] : 0;
}

std::vector<CompletionTable::SumCount> CompletionTable::countSums(std::vector<Sums> sums, const KeepGoing& keepGoing)
{
    WorkPace pace(keepGoing, 0);
    sortInPieces(sums, pace);
    std::vector<SumCount> counts;
    for (const Sums& value : sums) {
        if (!counts.empty() && counts.back().sums == value)
            ++counts.back().count;
        else
            counts.push_back({value, 1});
    }
    return counts;
}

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

double CompletionTable::cost(const std::vector<Block>& blocks, int target)
{
    double cost = 0;
    for (const Block& block : blocks) {
        Sums largest = largestCompletion(block);
        for (const Method method : kMethods)
            largest[method] = std::min(largest[method], target);
        const int side = planeSide(largest);
        cost += convolvable(block, side) ? std::min(visits(block), convolutionCost(side)) : visits(block);
    }
    return cost;
}

std::optional<CompletionTable> CompletionTable::build(const std::vector<Block>& blocks, const std::vector<Sums>& surnames,
                                                      int target, const KeepGoing& keepGoing, Way way)
{
    // A completion can match under a method only up to the largest target a surname leaves,
    // and no completion goes beyond its largest first name and patronymic.
    Sums largestTarget{{-1, -1, -1}};
    for (const Sums& surname : surnames) {
        for (const Method method : kMethods)
            largestTarget[method] = std::max(largestTarget[method], target - surname[method]);
    }
    Sums largestCompleted{{-1, -1, -1}};
    for (const Block& block : blocks) {
        const Sums largest = largestCompletion(block);
        for (const Method method : kMethods)
            largestCompleted[method] = std::max(largestCompleted[method], largest[method]);
    }
    Sums largest;
    for (const Method method : kMethods)
        largest[method] = std::min(largestTarget[method], largestCompleted[method]);

    const int side = planeSide(largest);
    std::vector<bool> convolved;
    // The work planned, for the share done: the surnames' targets, then each block's visits, or
    // its three convolutions.
    double planned = static_cast<double>(surnames.size());
    for (const Block& block : blocks) {
        convolved.push_back(way == Way::convolve
                            || (way == Way::cheaper && convolvable(block, side) && convolutionCost(side) < visits(block)));
        planned += convolved.back() ? 3 * convolutionCost(side) : visits(block);
    }
    WorkPace pace(keepGoing, planned);

    CompletionTable table(target, largest);
    const auto within = [&largest](const Sums& sums, Method method) {
        return sums[method] >= 0 && sums[method] <= largest[method];
    };
    try {
        for (const Sums& surname : surnames) {
            const Sums targets = targetsOf(surname, target);
            for (std::size_t p = 0; p < kMethodPairs.size(); ++p) {
                const auto [a, b] = kMethodPairs[p];
                if (within(targets, a) && within(targets, b))
                    table.m_two[p].addTarget(targets[a], targets[b], pairKey(targets, a, b));
            }
            if (within(targets, Method::v1) && within(targets, Method::v2) && within(targets, Method::v3))
                table.m_three.addTarget(targets[Method::v1], targets[Method::v2], tripleKey(targets));
            pace.advance(1);
        }
        for (TargetCounts& counts : table.m_two)
            counts.finishTargets(pace);
        table.m_three.finishTargets(pace);

        ConvolutionSpace space;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (convolved[b]) {
                table.convolve(blocks[b], space, pace);
                continue;
            }
            for (const SumCount& name : blocks[b].names) {
                table.visit(name, blocks[b].otchs);
                pace.advance(static_cast<double>(blocks[b].otchs.size()));
            }
        }
        pace.ask();
    } catch (const WorkStopped&) {
        return std::nullopt;
    }
    return table;
}

void CompletionTable::visit(const SumCount& name, std::span<const SumCount> otchs)
{
    for (const SumCount& otch : otchs) {
        Sums sum;
        PerMethod<bool> usable;
        for (const Method method : kMethods) {
            sum[method] = name.sums[method] + otch.sums[method];
            usable[method] = sum[method] <= m_largest[method];
        }
        const std::int64_t count = name.count * otch.count;
        for (const Method method : kMethods) {
            if (usable[method])
                m_one[method][static_cast<std::size_t>(sum[method])] += count;
        }
        for (std::size_t p = 0; p < kMethodPairs.size(); ++p) {
            const auto [a, b] = kMethodPairs[p];
            if (usable[a] && usable[b])
                m_two[p].count(sum[a], sum[b], pairKey(sum, a, b), count);
        }
        if (usable[Method::v1] && usable[Method::v2] && usable[Method::v3])
            m_three.count(sum[Method::v1], sum[Method::v2], tripleKey(sum), count);
    }
}

void CompletionTable::convolve(const Block& block, ConvolutionSpace& space, WorkPace& pace)
{
    const int side = planeSide(m_largest);
    if (side == 0)
        return; // no completion can match
    for (const Method method : kMethods) {
        const std::vector<std::int64_t> sums = convolveLines(lineOf(block.names, method, m_largest[method], false),
                                                             lineOf(block.otchs, method, m_largest[method], false));
        for (std::size_t x = 0; x < sums.size(); ++x)
            m_one[method][x] += sums[x];
    }
    for (std::size_t p = 0; p < 2; ++p) {
        const auto [a, b] = kMethodPairs[p];
        const SumPlane sums =
            morvane::convolve(planeOf(block.names, a, b, side, false), planeOf(block.otchs, a, b, side, false), space, pace);
        m_two[p].countEach([&](std::uint64_t key) {
            const auto [x, y] = pairOfKey(key);
            return sums.at(x, y);
        });
    }
    // Under 2 and 3 together only the completions of parts with equal sums under both count.
    const std::vector<std::int64_t> equal = convolveLines(lineOf(block.names, Method::v2, m_largest[Method::v2], true),
                                                          lineOf(block.otchs, Method::v2, m_largest[Method::v2], true));
    m_two[2].countEach([&](std::uint64_t key) {
        const auto [two, three] = pairOfKey(key);
        return two == three ? equal[static_cast<std::size_t>(two)] : 0;
    });
    const SumPlane names = planeOf(block.names, Method::v1, Method::v2, side, true);
    const SumPlane otchs = planeOf(block.otchs, Method::v1, Method::v2, side, true);
    if (names.total() == 0 || otchs.total() == 0)
        return;
    const SumPlane all = morvane::convolve(names, otchs, space, pace);
    m_three.countEach([&](std::uint64_t key) {
        const Sums sums = sumsOfTripleKey(key);
        return equalUnderTwoAndThree(sums) ? all.at(sums[Method::v1], sums[Method::v2]) : 0;
    });
}

MethodCounts CompletionTable::countFor(const Sums& surname) const
{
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
    counts.byMethod[Method::v3] = one(Method::v3) - two(1) - two(2) + three;
    return counts;
}

} // namespace morvane
