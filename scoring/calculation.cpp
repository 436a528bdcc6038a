/*
 * Cuts the text to the Combination limit, scores it under each method with its Breakdown, and
 * records the first method, in kMethods order, whose sum equals the target.
 */
#include "scoring/calculation.h"

namespace morvane {

Calculation calculate(std::string_view text, int target)
{
    Calculation result;
    result.cut = text.size() > kMaxCombinationBytes;
    result.combination.assign(text.substr(0, kMaxCombinationBytes));
    for (const Method method : kMethods) {
        Score& score = result.scores[method];
        score = scoreCombination(method, result.combination, true);
        if (!result.match && score.sum == target)
            result.match = method;
    }
    return result;
}

} // namespace morvane
