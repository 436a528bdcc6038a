#pragma once

// What is left of an entry's sums when the 255-byte cut falls inside it. The room left for an
// entry in a Combination takes at most 256 values, and an entry no longer than its room keeps
// all its sums, so the cut sums are kept only for the rooms that occur and only for the
// entries longer than each: memory no more than a few words per byte of the list.

#include "scoring/sums.h"
#include "lists/input_lists.h"
#include "engine/work_pace.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

/// Rooms 0..255; a room of 255 bytes or more holds any part of a Combination whole.
using RoomSet = std::bitset<kMaxCombinationBytes + 1>;

/// An entry's number in its list: a list holds fewer than 2^32 (NameList::kMaxSize).
using EntryNumber = std::uint32_t;

/// An entry's length as far as a Combination can hold it.
inline std::size_t heldLength(std::size_t length)
{
    return std::min(length, kMaxCombinationBytes);
}

class RoomSums {
public:
    RoomSums() = default;
    /// `full`: each entry's sums of its first 255 bytes. `rooms`: the rooms whose cut sums are
    /// kept; where there are none, at() is never asked beyond an entry's length.
    RoomSums(const NameList& list, std::vector<Sums> full, const RoomSet& rooms, WorkPace& pace);

    /// The sums of the first `room` bytes of an entry; `room` must be one of the rooms asked for,
    /// or no shorter than the entry.
    const Sums& at(std::size_t entry, std::size_t room) const
    {
        return m_lengths[entry] <= room ? m_full[entry] : m_cut[room][m_rank[entry]];
    }

    /// The entries longer than `room`, longest first, and their sums cut to it in the same order.
    std::span<const EntryNumber> longerThan(std::size_t room) const
    {
        return std::span(m_longestFirst).first(m_cut[room].size());
    }
    std::span<const Sums> cutTo(std::size_t room) const { return m_cut[room]; }
    /// Every entry, longest first; entries of one length in list order.
    std::span<const EntryNumber> longestFirst() const { return m_longestFirst; }

    std::size_t length(std::size_t entry) const { return m_lengths[entry]; }
    const Sums& full(std::size_t entry) const { return m_full[entry]; }
    std::size_t size() const { return m_full.size(); }

private:
    std::vector<Sums> m_full;
    // Kept narrow: with a list of empty names these are most of the run's memory.
    std::vector<std::uint8_t> m_lengths;     // held lengths, at most 255
    std::vector<EntryNumber> m_longestFirst; // entry numbers by length, longest first
    std::vector<EntryNumber> m_rank;         // each entry's place in m_longestFirst, where cut sums are kept
    std::array<std::vector<Sums>, kMaxCombinationBytes + 1> m_cut;
};

} // namespace morvane
