#include "scoring/score.h"

#include <charconv>

namespace morvane {

namespace {

int valueOf(Method method, char byte)
{
    return letterValue(method, foldLetter(static_cast<unsigned char>(byte)));
}

void appendNumber(std::string& out, int number)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

} // namespace

int scoreSum(Method method, std::string_view combination)
{
    int sum = 0;
    for (const char byte : combination)
        sum += valueOf(method, byte);
    return sum;
}

void appendBreakdown(std::string& out, Method method, std::string_view combination)
{
    int sum = valueOf(method, combination.front());
    appendNumber(out, sum);
    for (const char byte : combination.substr(1)) {
        if (letterNumber(foldLetter(static_cast<unsigned char>(byte))) > 0) {
            const int value = valueOf(method, byte);
            sum += value;
            out += '+';
            appendNumber(out, value);
        }
    }
    out += '=';
    appendNumber(out, sum);
}

Score scoreCombination(Method method, std::string_view combination, bool withBreakdown)
{
    Score score{scoreSum(method, combination), {}};
    if (withBreakdown && !combination.empty())
        appendBreakdown(score.breakdown, method, combination);
    return score;
}

} // namespace morvane
