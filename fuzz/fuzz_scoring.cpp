// Any Combination of up to 255 bytes gives sums that equal the sum of its letters' values, and
// its Breakdown, read back, adds up to the sum.

#include "fuzz/fuzz_check.h"
#include "scoring/score.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Returning -1 tells libFuzzer to keep this input out of its corpus. The check covers only one
    // to 255 bytes.
    if (size == 0 || size > 255)
        return -1;
    const std::string_view combination(reinterpret_cast<const char*>(data), size);
    for (const morvane::Method method : morvane::kMethods) {
        int expected = 0;
        int letters = 0;
        for (const char byte : combination) {
            // Each byte is folded before its value and letter number are looked up. letters counts
            // the bytes whose letter number is above 0.
            const unsigned char folded = morvane::foldLetter(static_cast<unsigned char>(byte));
            expected += morvane::letterValue(method, folded);
            letters += morvane::letterNumber(folded) > 0 ? 1 : 0;
        }
        const morvane::Score score = morvane::scoreCombination(method, combination, true);
        FUZZ_CHECK(score.sum == expected);
        FUZZ_CHECK(morvane::scoreSum(method, combination) == expected);
        // With false no breakdown is built, so it must come back empty.
        FUZZ_CHECK(morvane::scoreCombination(method, combination, false).breakdown.empty());

        // "v1+v2+...=sum": the first item always, then one item per later letter.
        const std::string& text = score.breakdown;
        const std::size_t equals = text.find('=');
        FUZZ_CHECK(equals != std::string::npos);
        int total = 0;
        int items = 0;
        for (std::size_t start = 0; start < equals;) {
            // An item ends at the next '+' or at '=', whichever comes first. When no '+' is left,
            // find gives npos, and min picks '='.
            const std::size_t end = std::min(text.find('+', start), equals);
            int value = -1;
            // The whole item must parse: if from_chars stops early, a stray character is left in
            // the item.
            FUZZ_CHECK(std::from_chars(text.data() + start, text.data() + end, value).ptr == text.data() + end);
            FUZZ_CHECK(value == 0 || (value >= 11 && value <= 63));
            total += value;
            ++items;
            start = end + 1;
        }
        int sum = -1;
        FUZZ_CHECK(std::from_chars(text.data() + equals + 1, text.data() + text.size(), sum).ptr
                   == text.data() + text.size());
        FUZZ_CHECK(sum == score.sum && total == score.sum);
        const bool firstIsLetter = morvane::letterNumber(morvane::foldLetter(data[0])) > 0;
        // The first byte gives an item whether or not it is a letter, and each later letter gives
        // one more. For three bytes whose last two are letters, letters is 2 and the first is no
        // letter, so items must be 1 + 2 - 0 = 3. If all three are letters, it is 1 + 3 - 1 = 3.
        FUZZ_CHECK(items == 1 + letters - (firstIsLetter ? 1 : 0));
    }
    return 0;
}
