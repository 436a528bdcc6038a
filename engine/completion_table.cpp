#include "engine/completion_table.h"

#include "scoring/letters.h"
#include "engine/sum_convolution.h"

#include <algorithm>
#include <bit>

namespace morvane {

namespace {

Sums targetsOf(const Sums& surname, int target)
{
    Sums targets;
    for (const Method method : kMethods)
        targets[method] = target - surname[method];
    return targets;
}

// The most cells a plane of targets takes (4 MB); a larger one folds onto itself.
constexpr std::size_t kMaxPlaneCells = std::size_t{1} << 20;
constexpr std::size_t kCellsPerTarget = 8;

// What one butterfly of a transform costs against visiting one pair of points, roughly, as
// measured: the transforms walk 64 MB where the visits go through the plane of targets in order.
constexpr double kButterflyCost = 2;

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

/// How many entries have one value of sums under two methods, x and y: a point of a plane of
/// sums, or of a line where only x counts.
struct Point {
    int x;
    int y;
    std::int64_t count;

    auto operator<=>(const Point&) const = default;
};

/// The entries by their sums under `a` and `b` up to `largestX` and `largestY`, sorted, each
/// value once; of those with equal sums under 2 and 3 only when `onlyEqual` is set.
std::vector<Point> pointsOf(std::span<const CompletionTable::SumCount> entries, Method a, Method b, int largestX,
                            int largestY, bool onlyEqual, WorkPace& pace)
{
    std::vector<Point> points;
    for (const CompletionTable::SumCount& entry : entries) {
        if (entry.sums[a] <= largestX && entry.sums[b] <= largestY && (!onlyEqual || equalUnderTwoAndThree(entry.sums)))
            points.push_back({entry.sums[a], entry.sums[b], entry.count});
        pace.advance(1);
    }
    sortInPieces(points, pace);
    std::vector<Point> merged;
    for (const Point& point : points) {
        if (!merged.empty() && merged.back().x == point.x && merged.back().y == point.y)
            merged.back().count += point.count;
        else
            merged.push_back(point);
    }
    return merged;
}

/// The end of the points (sorted by x) that `point` can pair with without going past `spanX`.
std::vector<Point>::const_iterator reach(const Point& point, const std::vector<Point>& others, int spanX)
{
    return std::upper_bound(others.begin(), others.end(), spanX - 1 - point.x,
                            [](int x, const Point& other) { return x < other.x; });
}

/// How many pairs of one point of `a` and one of `b` lie below `spanX`.
double pairsWithin(const std::vector<Point>& a, const std::vector<Point>& b, int spanX)
{
    double pairs = 0;
    for (const Point& point : a)
        pairs += static_cast<double>(reach(point, b, spanX) - b.begin());
    return pairs;
}

/// Adds the pairs of one point of each line at their summed x, below the end of `sums`.
void convolveLines(const std::vector<Point>& a, const std::vector<Point>& b, std::vector<std::int64_t>& sums,
                   WorkPace& pace)
{
    for (const Point& point : a) {
        const auto end = reach(point, b, static_cast<int>(sums.size()));
        for (auto other = b.begin(); other != end; ++other)
            sums[static_cast<std::size_t>(point.x + other->x)] += point.count * other->count;
        pace.advance(static_cast<double>(end - b.begin()));
    }
}

/// The sum of the counts of points or of SumCounts.
std::int64_t totalOf(const auto& counted)
{
    std::int64_t total = 0;
    for (const auto& each : counted)
        total += each.count;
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

/// What convolving planes of this side costs, in visits of a pair of points.
double convolutionVisits(int side)
{
    return kButterflyCost * convolutionCost(side);
}

} // namespace

CompletionTable::TargetCounts::TargetCounts(int spanX, int spanY)
    : m_spanX(std::max(spanX, 0))
    , m_spanY(static_cast<std::size_t>(std::max(spanY, 0)))
{
}

void CompletionTable::TargetCounts::addTarget(int x, int y)
{
    m_keys.push_back(keyOf(x, y));
}

void CompletionTable::TargetCounts::finishTargets(WorkPace& pace)
{
    sortInPieces(m_keys, pace);
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    resizeInPieces(m_counts, m_keys.size(), pace);
    // Some cells for each target, so that few of them share one, and a plane of a few targets
    // costs next to nothing to make.
    const std::size_t cells = std::min({std::bit_ceil(static_cast<std::size_t>(m_spanX) * m_spanY),
                                        std::bit_ceil(kCellsPerTarget * m_keys.size() + 1), kMaxPlaneCells});
    m_mask = cells - 1;
    m_cells.clear();
    resizeInPieces(m_cells, cells, pace);
    for (std::size_t place = 0; place < m_keys.size(); ++place) {
        std::uint32_t& cell = m_cells[cellOf(static_cast<int>(m_keys[place] >> 32), static_cast<int>(m_keys[place] & 0xFFFFFFFF))];
        cell = cell == 0 ? static_cast<std::uint32_t>(place + 1) : kShared;
        pace.advance(1);
    }
}

std::size_t CompletionTable::TargetCounts::findShared(std::uint64_t key) const
{
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return found != m_keys.end() && *found == key ? static_cast<std::size_t>(found - m_keys.begin()) : kNone;
}

void CompletionTable::TargetCounts::countEach(const std::function<std::int64_t(int x, int y)>& completions)
{
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        m_counts[i] += completions(static_cast<int>(m_keys[i] >> 32), static_cast<int>(m_keys[i] & 0xFFFFFFFF));
}

std::int64_t CompletionTable::TargetCounts::at(int x, int y) const
{
    const std::size_t place = find(x, y);
    return place != kNone ? m_counts[place] : 0;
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

/// One block's work: its entries by their sums on the lines and planes the table is made of,
/// and for each plane whether its pairs are visited or convolved.
struct CompletionTable::Plan {
    struct Line {
        std::vector<Point> names, otchs;
        std::vector<std::int64_t>* sums;
    };
    struct Plane {
        std::vector<Point> names, otchs;
        TargetCounts* counts;
        bool convolved;
    };
    std::vector<Line> lines;
    std::vector<Plane> planes;

    /// The work it takes, as the WorkPace counts it.
    double work() const
    {
        double work = 0;
        for (const Line& line : lines)
            work += pairsWithin(line.names, line.otchs, static_cast<int>(line.sums->size()));
        for (const Plane& plane : planes) {
            work += plane.convolved ? convolutionCost(std::max(plane.counts->spanX(), plane.counts->spanY()))
                                    : pairsWithin(plane.names, plane.otchs, plane.counts->spanX());
        }
        return work;
    }
};

CompletionTable::CompletionTable(int target, const Sums& largest)
    : m_target(target)
    , m_largest(largest)
    , m_equal(static_cast<std::size_t>(std::max(std::min(largest[Method::v2], largest[Method::v3]) + 1, 0)))
    , m_two{TargetCounts(largest[Method::v1] + 1, largest[Method::v2] + 1),
            TargetCounts(largest[Method::v1] + 1, largest[Method::v3] + 1)}
    , m_three(largest[Method::v1] + 1, std::min(largest[Method::v2], largest[Method::v3]) + 1)
{
    for (const Method method : kMethods)
        m_one[method].assign(static_cast<std::size_t>(std::max(largest[method] + 1, 0)), 0);
}

double CompletionTable::cost(const std::vector<Block>& blocks, int target)
{
    double cost = 0;
    for (const Block& block : blocks) {
        const Sums largest = largestCompletion(block);
        const int side = std::min(std::max({largest[Method::v1], largest[Method::v2], largest[Method::v3]}), target) + 1;
        // Two planes of pairs, each visited or convolved.
        const double visits = static_cast<double>(block.names.size()) * static_cast<double>(block.otchs.size());
        const bool convolvable =
            side > 0 && canConvolve(side, static_cast<double>(totalOf(block.names)) * static_cast<double>(totalOf(block.otchs)));
        cost += 2 * (convolvable ? std::min(visits, convolutionVisits(side)) : visits);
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

    CompletionTable table(target, largest);
    const auto within = [&largest](const Sums& sums, Method method) {
        return sums[method] >= 0 && sums[method] <= largest[method];
    };
    try {
        // Sorting the entries into points is not planned: it is linear in the lists, and small
        // beside the pairs.
        WorkPace preparing(keepGoing, 0);
        std::vector<Plan> plans;
        double planned = static_cast<double>(surnames.size());
        for (const Block& block : blocks)
            plans.push_back(table.plan(block, way, preparing));
        for (const Plan& plan : plans)
            planned += plan.work();
        WorkPace pace(keepGoing, planned);

        for (const Sums& surname : surnames) {
            const Sums t = targetsOf(surname, target);
            if (within(t, Method::v1) && within(t, Method::v2))
                table.m_two[0].addTarget(t[Method::v1], t[Method::v2]);
            if (within(t, Method::v1) && within(t, Method::v3))
                table.m_two[1].addTarget(t[Method::v1], t[Method::v3]);
            if (within(t, Method::v1) && within(t, Method::v2) && within(t, Method::v3) && equalUnderTwoAndThree(t))
                table.m_three.addTarget(t[Method::v1], t[Method::v2]);
            pace.advance(1);
        }
        for (TargetCounts& counts : table.m_two)
            counts.finishTargets(pace);
        table.m_three.finishTargets(pace);

        ConvolutionSpace space;
        for (const Plan& plan : plans)
            countBlock(plan, space, pace);
        pace.ask();
    } catch (const WorkStopped&) {
        return std::nullopt;
    }
    return table;
}

CompletionTable::Plan CompletionTable::plan(const Block& block, Way way, WorkPace& pace)
{
    const auto points = [&](std::span<const SumCount> entries, Method a, Method b, int largestX, int largestY,
                            bool onlyEqual) { return pointsOf(entries, a, b, largestX, largestY, onlyEqual, pace); };
    Plan plan;
    for (const Method method : kMethods) {
        const int largest = m_largest[method];
        plan.lines.push_back({points(block.names, method, method, largest, largest, false),
                              points(block.otchs, method, method, largest, largest, false), &m_one[method]});
    }
    // Parts with equal sums under 2 and 3, by the sum under 2: x and y are the same.
    const int equal = static_cast<int>(m_equal.size()) - 1;
    plan.lines.push_back({points(block.names, Method::v2, Method::v3, equal, equal, true),
                          points(block.otchs, Method::v2, Method::v3, equal, equal, true), &m_equal});

    const auto addPlane = [&](Method a, Method b, TargetCounts& counts, bool onlyEqual) {
        Plan::Plane plane{points(block.names, a, b, counts.spanX() - 1, counts.spanY() - 1, onlyEqual),
                          points(block.otchs, a, b, counts.spanX() - 1, counts.spanY() - 1, onlyEqual), &counts, false};
        if (plane.names.empty() || plane.otchs.empty())
            return;
        const int side = std::max(counts.spanX(), counts.spanY());
        plane.convolved = way == Way::convolve
                          || (way == Way::cheaper
                              && canConvolve(side, static_cast<double>(totalOf(plane.names)) * static_cast<double>(totalOf(plane.otchs)))
                              && convolutionVisits(side) < pairsWithin(plane.names, plane.otchs, counts.spanX()));
        plan.planes.push_back(std::move(plane));
    };
    addPlane(Method::v1, Method::v2, m_two[0], false);
    addPlane(Method::v1, Method::v3, m_two[1], false);
    // Under all three: of the parts with equal sums under 2 and 3, by their sums under 1 and 2.
    addPlane(Method::v1, Method::v2, m_three, true);
    return plan;
}

void CompletionTable::countBlock(const Plan& plan, ConvolutionSpace& space, WorkPace& pace)
{
    for (const Plan::Line& line : plan.lines)
        convolveLines(line.names, line.otchs, *line.sums, pace);
    for (const Plan::Plane& plane : plan.planes) {
        TargetCounts& counts = *plane.counts;
        if (plane.convolved) {
            const int side = std::max(counts.spanX(), counts.spanY());
            SumPlane names(side), otchs(side);
            for (const Point& point : plane.names)
                names.at(point.x, point.y) = point.count;
            for (const Point& point : plane.otchs)
                otchs.at(point.x, point.y) = point.count;
            const SumPlane sums = convolve(names, otchs, space, pace);
            counts.countEach([&sums](int x, int y) { return sums.at(x, y); });
            continue;
        }
        for (const Point& name : plane.names) {
            const auto end = reach(name, plane.otchs, counts.spanX());
            const int roomY = counts.spanY() - name.y;
            for (auto otch = plane.otchs.begin(); otch != end; ++otch) {
                if (otch->y < roomY)
                    counts.count(name.x + otch->x, name.y + otch->y, name.count * otch->count);
            }
            pace.advance(static_cast<double>(end - plane.otchs.begin()));
        }
    }
}

MethodCounts CompletionTable::countFor(const Sums& surname) const
{
    const Sums t = targetsOf(surname, m_target);
    PerMethod<bool> reachable;
    for (const Method method : kMethods)
        reachable[method] = t[method] >= 0 && t[method] <= m_largest[method];
    const auto one = [&](Method m) { return reachable[m] ? m_one[m][static_cast<std::size_t>(t[m])] : 0; };
    const std::int64_t twelve = reachable[Method::v1] && reachable[Method::v2] ? m_two[0].at(t[Method::v1], t[Method::v2]) : 0;
    const std::int64_t thirteen = reachable[Method::v1] && reachable[Method::v3] ? m_two[1].at(t[Method::v1], t[Method::v3]) : 0;
    // Under 2 and 3 together only completions of parts with equal sums under both match, and
    // only after a surname whose sums under 2 and 3 are equal too.
    const bool equal = reachable[Method::v2] && reachable[Method::v3] && equalUnderTwoAndThree(t);
    const std::int64_t twentyThree = equal ? m_equal[static_cast<std::size_t>(t[Method::v2])] : 0;
    const std::int64_t three = equal && reachable[Method::v1] ? m_three.at(t[Method::v1], t[Method::v2]) : 0;

    // Each completion is counted under the first method it matches.
    MethodCounts counts;
    counts.byMethod[Method::v1] = one(Method::v1);
    counts.byMethod[Method::v2] = one(Method::v2) - twelve;
    counts.byMethod[Method::v3] = one(Method::v3) - thirteen - twentyThree + three;
    return counts;
}

} // namespace morvane
