/*
 * Builds indexes that let a surname and first name find their matching patronymics by lookup
 * instead of scoring each Combination. The constructor first scans the lists' held lengths to
 * learn which rooms the cut can leave for a first name and a patronymic. It then takes every
 * entry's sums once and builds, per method, one index of all patronymics by full sum, plus one for
 * each such room, of the patronymics longer than it by their cut sums. pairMatches subtracts the
 * pair's sums from the target and reads both indexes; countPair tallies the hits by method. Both
 * fill m_hits, so each call overwrites the previous result.
 */
#include "engine/match_engine.h"

#include <algorithm>
#include <numeric>

namespace morvane {

namespace {

std::vector<Sums> fullSums(const NameList& list, WorkPace& pace)
{
    std::vector<Sums> sums;
    sums.reserve(list.size());
    for (const std::string_view entry : list) {
        sums.push_back(sumsOf(entry));
        // Pace advances by the held length plus one, so long entries weigh more in the work done
        // and an empty entry still counts.
        pace.advance(static_cast<double>(heldLength(entry.size())) + 1);
    }
    return sums;
}

/// The held lengths that occur in a list.
RoomSet lengthsIn(const NameList& list, WorkPace& pace)
{
    RoomSet lengths;
    for (const std::string_view entry : list) {
        lengths.set(heldLength(entry.size()));
        pace.advance(1);
    }
    return lengths;
}

// The highest set position, or 0 when none is set.
std::size_t longest(const RoomSet& lengths)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i])
            length = i;
    }
    return length;
}

// A room at least as long as the longest first name cuts none, so its sums would equal the full
// ones and it is left out.
RoomSet nameRooms(const RoomSet& famLengths, std::size_t longestName)
{
    RoomSet rooms;
    for (std::size_t fam = 0; fam < famLengths.size(); ++fam) {
        if (famLengths[fam] && nameRoomAfter(fam) < longestName)
            rooms.set(nameRoomAfter(fam));
    }
    return rooms;
}

// Likewise for patronymics, over every surname-length and first-name-length pair present; these
// are the rooms pairMatches reads from m_cut when the room is below m_longestOtch.
RoomSet otchRooms(const RoomSet& famLengths, const RoomSet& nameLengths, std::size_t longestOtch)
{
    RoomSet rooms;
    for (std::size_t fam = 0; fam < famLengths.size(); ++fam) {
        for (std::size_t name = 0; famLengths[fam] && name < nameLengths.size(); ++name) {
            if (nameLengths[name] && otchRoomAfter(fam, name) < longestOtch)
                rooms.set(otchRoomAfter(fam, name));
        }
    }
    return rooms;
}

/// Where each sum's run starts in an index of `count` sums (the i-th is sumOf(i)), for the sums
/// up to the target; the index ends at the largest of those.
template <typename SumOf>
std::vector<std::size_t> runStarts(std::size_t count, const SumOf& sumOf, int target, WorkPace& pace)
{
    int largest = -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (sumOf(i) <= target)
            largest = std::max(largest, sumOf(i));
        pace.advance(1);
    }
    // start[s + 1] counts sum s, so after partial_sum start[s] is where sum s begins and
    // start.back() is how many are indexed. Sums 2, 0, 2 with target 5 give counts {0,1,0,2}, then
    // starts {0,1,1,3}: sum 0 is [0,1), sum 1 empty, sum 2 [1,3). With no sum up to the target,
    // largest stays -1 and start is {0}.
    std::vector<std::size_t> start(static_cast<std::size_t>(largest) + 2, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (sumOf(i) <= target)
            ++start[static_cast<std::size_t>(sumOf(i)) + 1];
        pace.advance(1);
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    return start;
}

} // namespace

std::pair<std::size_t, std::size_t> MatchEngine::SumIndex::run(int sum) const
{
    // A negative remainder, or a sum past the largest indexed, has no entries.
    if (sum < 0 || static_cast<std::size_t>(sum) + 1 >= start.size())
        return {0, 0};
    return {start[static_cast<std::size_t>(sum)], start[static_cast<std::size_t>(sum) + 1]};
}

MatchEngine::MatchEngine(const InputLists& lists, int target, const KeepGoing& keepGoing)
    : m_target(target)
{
    // The share is left at 0: a run's progress counts surnames, and none is searched yet.
    WorkPace pace(keepGoing, 0);
    // Lengths are gathered before any RoomSums is made, since the rooms whose cut sums are
    // precomputed depend on them.
    const RoomSet famLengths = lengthsIn(lists.fams, pace);
    const RoomSet nameLengths = lengthsIn(lists.names, pace);
    m_longestOtch = longest(lengthsIn(lists.otchs, pace));
    const RoomSet rooms = otchRooms(famLengths, nameLengths, m_longestOtch);
    m_fams = RoomSums(lists.fams, fullSums(lists.fams, pace), {}, pace);
    m_names = RoomSums(lists.names, fullSums(lists.names, pace), nameRooms(famLengths, longest(nameLengths)), pace);
    m_otchs = RoomSums(lists.otchs, fullSums(lists.otchs, pace), rooms, pace);
    for (const Method method : kMethods) {
        m_full[method] = fullIndex(method, pace);
        for (std::size_t room = 0; room < rooms.size(); ++room) {
            // Only rooms collected by otchRooms get a cut index; the rest of m_cut stays empty.
            if (rooms[room])
                m_cut[room][method] = cutIndex(method, room, pace);
        }
    }
}

MatchEngine::SumIndex MatchEngine::fullIndex(Method method, WorkPace& pace) const
{
    SumIndex index;
    index.start = runStarts(m_otchs.size(), [this, method](std::size_t otch) { return m_otchs.full(otch)[method]; },
                            m_target, pace);
    // Shortest first within a sum, so that those that fit a room are where a sum's run begins.
    const std::span<const EntryNumber> longestFirst = m_otchs.longestFirst();
    // One fill position per sum; the last start value is the total, not a run.
    std::vector<std::size_t> next(index.start.begin(), index.start.end() - 1);
    resizeInPieces(index.entries, index.start.back(), pace);
    resizeInPieces(index.lengths, index.start.back(), pace);
    // Walking longestFirst backwards puts shorter patronymics first in each run, so lengths ascend
    // within a run, as the upper_bound in pairMatches needs.
    for (auto otch = longestFirst.rbegin(); otch != longestFirst.rend(); ++otch) {
        const int sum = m_otchs.full(*otch)[method];
        if (sum <= m_target) {
            const std::size_t at = next[static_cast<std::size_t>(sum)]++;
            index.entries[at] = *otch;
            index.lengths[at] = static_cast<std::uint8_t>(m_otchs.length(*otch));
        }
        pace.advance(1);
    }
    return index;
}

MatchEngine::SumIndex MatchEngine::cutIndex(Method method, std::size_t room, WorkPace& pace) const
{
    // cut[i] is the sums of longer[i] cut to the room, so the two are read in step.
    const std::span<const EntryNumber> longer = m_otchs.longerThan(room);
    const std::span<const Sums> cut = m_otchs.cutTo(room);
    SumIndex index;
    index.start = runStarts(cut.size(), [cut, method](std::size_t i) { return cut[i][method]; }, m_target, pace);
    std::vector<std::size_t> next(index.start.begin(), index.start.end() - 1);
    resizeInPieces(index.entries, index.start.back(), pace);
    for (std::size_t i = 0; i < longer.size(); ++i) {
        if (cut[i][method] <= m_target)
            index.entries[next[static_cast<std::size_t>(cut[i][method])]++] = longer[i];
        pace.advance(1);
    }
    return index;
}

std::span<const Hit> MatchEngine::pairMatches(std::size_t fam, std::size_t name)
{
    // The pair's part of the Combination, "surname first-name ", and what is left for the patronymic.
    const std::size_t famLength = m_fams.length(fam);
    // The first name's sums are taken at the room the surname leaves, so one crossing the cut
    // counts only its bytes that fit. A 10-byte surname and 5-byte first name leave
    // otchRoomAfter(10, 5) = 255 − 17 = 238 bytes.
    const Sums& nameSums = m_names.at(name, nameRoomAfter(famLength));
    const std::size_t otchRoom = otchRoomAfter(famLength, m_names.length(name));
    const Sums& famSums = m_fams.full(fam);

    m_hits.clear();
    for (const Method method : kMethods) {
        // The patronymic must supply what remains of the target under this method; below zero none
        // can.
        const int target = m_target - famSums[method] - nameSums[method];
        if (target < 0)
            continue;
        const SumIndex& full = m_full[method];
        const auto [begin, end] = full.run(target);
        // Within the run, lengths up to the room form a prefix; those patronymics fit whole and
        // count with full sums, the rest are left to the cut index.
        const auto fitting = std::upper_bound(full.lengths.begin() + static_cast<std::ptrdiff_t>(begin),
                                              full.lengths.begin() + static_cast<std::ptrdiff_t>(end), otchRoom);
        for (auto at = begin; at < static_cast<std::size_t>(fitting - full.lengths.begin()); ++at)
            m_hits.push_back({full.entries[at], method});
        // The patronymics that reach past the cut count with the bytes that remain of them.
        if (otchRoom < m_longestOtch) {
            // Patronymics longer than the room are found here by their cut sums, so each is
            // checked under exactly one set of sums per method.
            const SumIndex& cut = m_cut[otchRoom][method];
            for (auto [at, cutEnd] = cut.run(target); at < cutEnd; ++at)
                m_hits.push_back({cut.entries[at], method});
        }
    }

    // Patronymic order; of the methods that match one patronymic, the first wins.
    std::sort(m_hits.begin(), m_hits.end(), [](const Hit& a, const Hit& b) {
        return a.otch != b.otch ? a.otch < b.otch : a.method < b.method;
    });
    // std::unique keeps the first of each run of equal patronymics, and the sort put the lowest
    // method first there.
    const auto last = std::unique(m_hits.begin(), m_hits.end(), [](const Hit& a, const Hit& b) { return a.otch == b.otch; });
    m_hits.erase(last, m_hits.end());
    return m_hits;
}

MethodCounts MatchEngine::countPair(std::size_t fam, std::size_t name)
{
    MethodCounts counts;
    for (const Hit& hit : pairMatches(fam, name))
        ++counts.byMethod[hit.method];
    return counts;
}

} // namespace morvane
