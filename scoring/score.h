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

/// The sum, and the Breakdown when `withBreakdown` is set.
Score scoreCombination(Method method, std::string_view combination, bool withBreakdown);

} // namespace morvane
