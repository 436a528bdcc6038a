#pragma once

// Finds the matches of a run without scoring every Combination. Each entry's three sums are
// taken once; the patronymics that complete a surname and first name to 666 under a method are
// those whose sum is 666 minus the pair's, found in an index of patronymics by sum. Entries that
// reach past the 255-byte cut are scored on the bytes that remain.

#include "scoring/letters.h"
#include "search/completion_table.h"
#include "search/entry_sums.h"
#include "search/input_lists.h"

#include <optional>
#include <span>
#include <vector>

namespace morvane {

/// A patronymic that completes a surname and first name to a match, under its first method.
struct Hit {
    std::size_t otch;
    Method method;
};

class MatchEngine {
public:
    /// `countSurnames`: also prepare the counting of whole surnames at once, for runs that
    /// need the counts alone.
    MatchEngine(const InputLists& lists, bool countSurnames);

    /// The matches of one surname and first name, by patronymic ascending, each under the first
    /// method that gives 666. Valid until the next call.
    std::span<const Hit> pairMatches(std::size_t fam, std::size_t name);

    MethodCounts countPair(std::size_t fam, std::size_t name);

    /// The counts over all first names and patronymics of a surname, where they can be looked
    /// up at once; nullopt where the pairs must be counted one by one.
    std::optional<MethodCounts> countSurname(std::size_t fam) const;

private:
    struct Entry {
        Sums sums;          // of its first 255 bytes at most
        std::size_t length; // in bytes
    };

    static std::vector<Entry> entriesOf(const NameList& list);
    static std::size_t longest(const std::vector<Entry>& entries);
    /// The sums of an entry's first `room` bytes.
    static Sums sumsWithin(const std::string& text, const Entry& entry, std::size_t room);

    bool neverCut(std::size_t fam) const;

    const InputLists& m_lists;
    std::vector<Entry> m_fams;
    std::vector<Entry> m_names;
    std::vector<Entry> m_otchs;
    std::size_t m_longestName;
    std::size_t m_longestOtch;
    // Per method, the patronymics of each sum 0..666 in ascending order: those of sum t are
    // m_otchsBySum[m][m_sumStart[m][t]] up to m_sumStart[m][t + 1].
    std::array<std::vector<std::size_t>, 3> m_sumStart;
    std::array<std::vector<std::size_t>, 3> m_otchsBySum;
    std::vector<std::size_t> m_otchsLongestFirst;
    std::optional<CompletionTable> m_completions;
    std::vector<Hit> m_hits; // reused from pair to pair
};

} // namespace morvane
