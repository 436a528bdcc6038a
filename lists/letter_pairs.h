#pragma once

// How Russian reads: the cost of each letter after another, the model a list's encoding is told
// by. The table is written by scripts/letter_pairs.py from real names.

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvane {

/// The states of the model: 0 before and after a word, 1 to 32 the letters а to я, folded to
/// small ones, ё read as е.
inline constexpr std::size_t kLetterStates = 33;

/// -ln P(next | state) in sixteenths of a nat, [state][next]; [0][0] is no pair.
using LetterPairCosts = std::array<std::array<std::uint8_t, kLetterStates>, kLetterStates>;

extern const LetterPairCosts kLetterPairCosts;

} // namespace morvane
