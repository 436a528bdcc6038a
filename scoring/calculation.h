#pragma once

// One text scored as a run scores a Combination, for the calculator.

#include "scoring/letters.h"
#include "scoring/score.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

struct Calculation {
    /// The text as it is scored: its first kMaxCombinationBytes bytes.
    std::string combination;
    /// Whether the text was longer and has been cut.
    bool cut = false;
    /// Each method's sum and Breakdown.
    PerMethod<Score> scores;
    /// The first method whose sum is the target: the one a run records the Combination under.
    std::optional<Method> match;
};

/// Scores Windows-1251 text under the three methods, with the Breakdown a page writes for it.
/// An empty text has sums of 0 and empty Breakdowns: no Combination is empty.
Calculation calculate(std::string_view text, int target = kMatchTarget);

} // namespace morvane
