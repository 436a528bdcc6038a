#include "scoring/score.h"

namespace morvane {

namespace {

int valueOf(Method method, char byte)
{
    return letterValue(method, foldLetter(static_cast<unsigned char>(byte)));
}

} // namespace

int scoreSum(Method method, std::string_view combination)
{
    int sum = 0;
    for (const char byte : combination)
        sum += valueOf(method, byte);
    return sum;
}

Score scoreCombination(Method method, std::string_view combination, bool withBreakdown)
{
    Score score{scoreSum(method, combination), {}};
    if (!withBreakdown || combination.empty())
        return score;

    std::string& text = score.breakdown;
    text.reserve(3 * combination.size() + 5);
    text += std::to_string(valueOf(method, combination.front()));
    for (const char byte : combination.substr(1)) {
        if (letterNumber(foldLetter(static_cast<unsigned char>(byte))) > 0) {
            text += '+';
            text += std::to_string(valueOf(method, byte));
        }
    }
    text += '=';
    text += std::to_string(score.sum);
    return score;
}

} // namespace morvane
