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

/// The sum, and the Breakdown when `withBreakdown` is set. The Breakdown starts with the first
/// byte's value even when that byte is no letter (as 0); later bytes appear only when they are letters.
Score scoreCombination(Method method, std::string_view combination, bool withBreakdown);

} // namespace morvane
