#pragma once

#include "scoring/letters.h"

#include <string>
#include <string_view>

namespace morvane {

struct Score {
    int sum = 0;
    /// The addition written out, such as "46+45+44=135"; empty unless it was asked for.
    std::string breakdown;
};

/// Sum of a method's letter values over every byte of a Combination.
int scoreSum(Method method, std::string_view combination);

/// Appends the Breakdown of a non-empty Combination to `out`: the first byte's value even when
/// that byte is no letter (as 0), then "+" and the value of every later letter, then "=" and the sum.
void appendBreakdown(std::string& out, Method method, std::string_view combination);

// The pieces of a Breakdown, for writing one in parts: the head, the items of the bytes after
// the first, then "=" and the sum. Each returns what its bytes add to the sum.

/// The value of a Combination's first byte, written even when it is no letter.
int appendBreakdownHead(std::string& out, Method method, char firstByte);
/// "+" and the value of every letter among `bytes`.
int appendBreakdownItems(std::string& out, Method method, std::string_view bytes);

/// The most bytes the items of `size` bytes take.
constexpr std::size_t maxBreakdownItemsSize(std::size_t size) { return 3 * size; }

/// appendBreakdownItems into memory with room for maxBreakdownItemsSize: returns the end of what
/// it wrote and adds to `sum`. For writers that make room for a whole line at once.
char* writeBreakdownItems(char* out, Method method, std::string_view bytes, int& sum);

/// The sum, and the Breakdown when `withBreakdown` is set.
Score scoreCombination(Method method, std::string_view combination, bool withBreakdown);

} // namespace morvane
