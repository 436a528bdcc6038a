#pragma once

// The counts of a run with the lists off. They depend only on how many entries of each list
// have each value of sums (and, where the 255-byte cut falls inside a Combination, their
// lengths), so surnames are counted together from tables of (first name, patronymic)
// completions; where a table would cost more than visiting the surname's pairs, the pairs are
// counted one by one through the engine's index.

#include "engine/match_engine.h"

#include <functional>

namespace morvane {

/// How far a count has come.
struct CountingProgress {
    /// The surnames whose matches are all counted.
    std::size_t surnamesCounted = 0;
    /// The same in the work done: the surnames counted, and of those counted together the share
    /// of their work done. It never falls, and reaches the number of surnames only at the end.
    double surnames = 0;
};

/// Counts every match of the engine's lists. `add` gets a surname's counts, in parts and in no
/// particular order; `keepGoing` is asked how far the count has come between pieces of the work,
/// each a fraction of a millisecond. False when keepGoing said stop.
bool countMatches(MatchEngine& engine, const std::function<void(std::size_t fam, const MethodCounts&)>& add,
                  const std::function<bool(const CountingProgress&)>& keepGoing);

} // namespace morvane
