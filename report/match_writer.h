#pragma once

// What the run hands every writer of matches (the letter pages, the export). The matches of one
// surname and first name come together and share their first bytes, "surname first-name ", so
// the run works those bytes' sums and letter out once and each writer what they give its lines.

#include "scoring/letters.h"
#include "scoring/sums.h"

#include <cstddef>
#include <string_view>

namespace morvane {

/// The lines of a match's surname, first name and patronymic in their files, counted from 1.
struct SourceLines {
    std::size_t fam;
    std::size_t name;
    std::size_t otch;
};

class MatchWriter {
public:
    virtual ~MatchWriter() = default;

    /// The matches that follow, up to the next call, begin with `prefix` (at least one byte, cut
    /// with the Combination): its sums are `prefixSums` and `letter` is its folded first byte.
    virtual void beginPair(std::string_view prefix, const Sums& prefixSums, unsigned char letter) = 0;
    /// One match: the bytes of its Combination after the prefix, under its method.
    virtual void add(std::string_view rest, Method method, const SourceLines& lines) = 0;
    /// Hands everything added so far to the system, so that a crash loses nothing older.
    virtual void flush() = 0;
};

} // namespace morvane
