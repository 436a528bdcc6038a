#pragma once

// Finds the matches of a run without scoring every Combination. Each entry's three sums are
// taken once; the patronymics that complete a surname and first name to the target under a
// method are those whose sum is the target minus the pair's, found in an index of patronymics
// by sum. Where the 255-byte cut falls inside a patronymic, its sums at the room left for it
// come from a second index, one for each room that occurs: a pair costs the same cut or not.

#include "scoring/letters.h"
#include "scoring/sums.h"
#include "lists/input_lists.h"
#include "engine/room_sums.h"
#include "engine/work_pace.h"

#include <span>
#include <utility>
#include <vector>

namespace morvane {

/// A patronymic that completes a surname and first name to a match, under its first method.
struct Hit {
    std::size_t otch;
    Method method;
};

/// The room a Combination leaves for a first name after a surname of `famLength` bytes and a space.
inline std::size_t nameRoomAfter(std::size_t famLength)
{
    return kMaxCombinationBytes - std::min(famLength + 1, kMaxCombinationBytes);
}

/// The room left for a patronymic after "surname first-name ".
inline std::size_t otchRoomAfter(std::size_t famLength, std::size_t nameLength)
{
    return kMaxCombinationBytes - std::min(famLength + 1 + nameLength + 1, kMaxCombinationBytes);
}

class MatchEngine {
public:
    /// `target`: the sum that makes a match, at least 1. `keepGoing` is asked between pieces of
    /// the work (its share is always 0); raises WorkStopped when it said stop.
    explicit MatchEngine(const InputLists& lists, int target = kMatchTarget, const KeepGoing& keepGoing = {});

    /// The matches of one surname and first name, by patronymic ascending, each under the first
    /// method that gives the target. Valid until the next call.
    std::span<const Hit> pairMatches(std::size_t fam, std::size_t name);

    MethodCounts countPair(std::size_t fam, std::size_t name);

    int target() const { return m_target; }
    const RoomSums& fams() const { return m_fams; }
    const RoomSums& names() const { return m_names; }
    const RoomSums& otchs() const { return m_otchs; }

private:
    /// Patronymics by their sum under one method, each sum's in one run: those of sum t are
    /// entries[start[t]] up to entries[start[t + 1]]. It reaches up to the target or the largest
    /// sum there is, whichever is less, so that a large target costs no more than 666.
    struct SumIndex {
        std::vector<std::size_t> start;
        std::vector<EntryNumber> entries;
        std::vector<std::uint8_t> lengths; // held lengths of the entries, where the index is by full sums

        /// Where the entries of sum `sum` begin and end in `entries`; none beyond the index.
        std::pair<std::size_t, std::size_t> run(int sum) const;
    };

    SumIndex fullIndex(Method method, WorkPace& pace) const;
    SumIndex cutIndex(Method method, std::size_t room, WorkPace& pace) const;

    int m_target;
    RoomSums m_fams;
    RoomSums m_names;
    RoomSums m_otchs;
    std::size_t m_longestOtch = 0;
    // By method: every patronymic by its full sums, those of one sum shortest first.
    PerMethod<SumIndex> m_full;
    // By room and method: the patronymics longer than the room, by their sums cut to it.
    std::array<PerMethod<SumIndex>, kMaxCombinationBytes + 1> m_cut;
    std::vector<Hit> m_hits; // reused from pair to pair
};

} // namespace morvane
