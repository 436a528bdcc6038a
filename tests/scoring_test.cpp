/*
 * Checks the letter table and the scorer against hand-summed values. It covers each capital's
 * position and method values, the folding of small letters, and zero for every other byte. It then
 * checks the sums and breakdowns of whole combinations. Finally it checks calculate, which cuts a
 * text to 255 bytes, scores it under all three methods and picks the first method that gives the
 * target. Texts are converted from UTF-8 to Windows-1251 first, because letters are looked up one
 * byte at a time.
 */
#include "scoring/calculation.h"
#include "scoring/letters.h"
#include "scoring/score.h"
#include "tests/support/case_name.h"
#include "tests/support/cp1251.h"
#include "tests/support/letter_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace morvane {
namespace {

class LetterTableTest : public testing::TestWithParam<LetterRow> {};

TEST_P(LetterTableTest, CapitalAndSmallLetterHaveTheTableValues)
{
    const LetterRow row = GetParam();
    EXPECT_EQ(letterNumber(row.capital), row.position);
    EXPECT_EQ(letterValue(Method::v1, row.capital), row.method1);
    EXPECT_EQ(letterValue(Method::v2, row.capital), row.method2);
    EXPECT_EQ(letterValue(Method::v3, row.capital), row.method3);

    // Small letters sit 0x20 above their capitals, except small yo: it is 0xB8 against capital
    // yo's 0xA8, and foldLetter leaves it as it is, which is why "ёж" scores 0 for its first
    // letter.
    const auto small = static_cast<unsigned char>(row.capital == 0xA8 ? 0xB8 : row.capital + 0x20);
    if (row.capital == 0xA8)
        EXPECT_EQ(foldLetter(small), 0xB8) << "small yo is never folded";
    else
        EXPECT_EQ(foldLetter(small), row.capital);
}

INSTANTIATE_TEST_SUITE_P(AllLetters, LetterTableTest, testing::ValuesIn(kLetterTable));

TEST(LetterTest, EveryOtherByteIsNoLetterAndScoresZero)
{
    int letters = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const auto folded = foldLetter(static_cast<unsigned char>(byte));
        // A byte counts as a letter when its folded form has a position; every other byte must
        // score 0 under all three methods.
        if (letterNumber(folded) > 0) {
            ++letters;
            continue;
        }
        for (const Method method : kMethods)
            EXPECT_EQ(letterValue(method, folded), 0) << "byte " << byte;
    }
    EXPECT_EQ(letters, 33 + 32) << "33 capitals and the 32 small letters that fold";
    // Latin letters fold too, even though they score nothing, and digits stay as they are.
    EXPECT_EQ(foldLetter('a'), 'A');
    EXPECT_EQ(foldLetter('z'), 'Z');
    EXPECT_EQ(foldLetter('1'), '1');
}

TEST(LetterTest, MethodTagsCarryTheMethodDigit)
{
    EXPECT_EQ(methodTag(Method::v1), "v1");
    EXPECT_EQ(methodTag(Method::v2), "v2");
    EXPECT_EQ(methodTag(Method::v3), "v3");
}

struct ScoringCase {
    const char* utf8;
    Method method;
    int sum;
    const char* breakdown;
};

class ScoringTest : public testing::TestWithParam<ScoringCase> {};

TEST_P(ScoringTest, SumAndBreakdown)
{
    const ScoringCase& c = GetParam();
    const std::string combination = toCp1251(c.utf8);

    // The flag only controls the breakdown: with it off, the sum must be the same and the
    // breakdown empty.
    const Score withBreakdown = scoreCombination(c.method, combination, true);
    EXPECT_EQ(withBreakdown.sum, c.sum);
    // A null breakdown means only the sum is checked for that case.
    if (c.breakdown) {
        EXPECT_EQ(withBreakdown.breakdown, c.breakdown);
    }

    const Score plain = scoreCombination(c.method, combination, false);
    EXPECT_EQ(plain.sum, c.sum);
    EXPECT_EQ(plain.breakdown, "");
    // scoreSum must agree with both calls.
    EXPECT_EQ(scoreSum(c.method, combination), c.sum);
}

// Small and capital letters give the same items, spaces and Latin letters after the first byte are
// left out, and "ab Z" keeps only its first 0, giving "0=0".
INSTANTIATE_TEST_SUITE_P(
    HandSummedExamples, ScoringTest,
    testing::Values(
        ScoringCase{"А Б В", Method::v1, 135, "46+45+44=135"},
        ScoringCase{"А Б В", Method::v2, 36, "11+12+13=36"},
        ScoringCase{"А Б В", Method::v3, 36, nullptr},
        ScoringCase{"а б в", Method::v1, 135, "46+45+44=135"},
        ScoringCase{"а б в", Method::v2, 36, nullptr},
        ScoringCase{"а б в", Method::v3, 36, nullptr},
        ScoringCase{"Ёж", Method::v1, 77, "39+38=77"},
        ScoringCase{"Ёж", Method::v2, 43, nullptr},
        ScoringCase{"Ёж", Method::v3, 38, nullptr},
        ScoringCase{"ёж", Method::v1, 38, "0+38=38"},
        ScoringCase{"ёж", Method::v2, 22, nullptr},
        ScoringCase{"ёж", Method::v3, 21, nullptr},
        ScoringCase{"ab Z", Method::v1, 0, "0=0"},
        ScoringCase{"ab Z", Method::v2, 0, nullptr},
        ScoringCase{"ab Z", Method::v3, 0, nullptr},
        ScoringCase{"Иванов Иван Павлович", Method::v1, 666,
                    "36+44+46+31+29+44+36+44+46+31+28+46+44+33+29+44+36+19=666"},
        ScoringCase{"Иванов Иван Павлович", Method::v2, 421, nullptr},
        ScoringCase{"Иванов Иван Павлович", Method::v3, 396, nullptr},
        ScoringCase{"Смирнов Николай Борисович", Method::v1, 760,
                    "26+32+36+27+31+29+44+31+36+34+29+33+46+35+45+29+27+36+26+29+44+36+19=760"},
        ScoringCase{"Смирнов Николай Борисович", Method::v2, 666,
                    "41+32+24+36+33+34+13+33+24+26+34+31+11+25+12+34+36+24+41+34+13+24+51=666"},
        ScoringCase{"Смирнов Николай Борисович", Method::v3, 615, nullptr},
        ScoringCase{"Петров Павел Константинович", Method::v1, 828,
                    "28+41+25+27+29+44+28+46+44+41+33+34+29+31+26+25+46+31+25+36+31+29+44+36+19=828"},
        ScoringCase{"Петров Павел Константинович", Method::v2, 723, nullptr},
        ScoringCase{"Петров Павел Константинович", Method::v3, 666,
                    "33+16+36+34+32+13+33+11+13+16+26+25+32+31+35+36+11+31+36+23+31+32+13+23+44=666"},
        ScoringCase{"Емельянов Степан Юрьевич", Method::v1, 666,
                    "41+32+41+33+14+11+31+29+44+26+25+41+28+46+31+12+27+14+41+44+36+19=666"},
        ScoringCase{"Емельянов Степан Юрьевич", Method::v2, 730, nullptr},
        ScoringCase{"Емельянов Степан Юрьевич", Method::v3, 666, nullptr},
        // A leading non-letter is still written as the first item, a later one never.
        ScoringCase{" Ёж", Method::v1, 77, "0+39+38=77"}));

} // namespace
} // namespace morvane

namespace morvane {
namespace {

struct CalculationCase {
    const char* name;
    std::string text; // Windows-1251
    int target;
    int match; // 0: none
};

class CalculationTest : public testing::TestWithParam<CalculationCase> {};

TEST_P(CalculationTest, ScoresLikeARunUnderTheFirstMethodThatGivesTheTarget)
{
    const CalculationCase& c = GetParam();
    const Calculation result = calculate(c.text, c.target);
    // The expected combination is the first 255 bytes, and cut is set only for longer texts, so a
    // text of exactly 255 bytes stays whole.
    const std::string scored = c.text.substr(0, 255);
    EXPECT_EQ(result.combination, scored);
    EXPECT_EQ(result.cut, c.text.size() > 255);
    for (const Method method : kMethods) {
        // Each method's score must equal scoring the cut text directly, breakdown included.
        const Score& score = result.scores[method];
        EXPECT_EQ(score.sum, scoreSum(method, scored));
        EXPECT_EQ(score.breakdown, scoreCombination(method, scored, true).breakdown);
    }
    // match is empty when no method reaches the target; otherwise its enum value is the method
    // number, 1 to 3.
    EXPECT_EQ(result.match ? static_cast<int>(*result.match) : 0, c.match);
}

// The empty text scores 0 under every method and matches nothing. At exactly 255 Я the whole text
// scores 255 · 11 under method 1 with nothing cut.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalculationTest,
    testing::Values(CalculationCase{"Method1", toCp1251("Иванов Иван Павлович"), 666, 1},
                    CalculationCase{"Method2", toCp1251("Смирнов Николай Борисович"), 666, 2},
                    CalculationCase{"Method1And3FirstWins", toCp1251("Емельянов Степан Юрьевич"), 666, 1},
                    CalculationCase{"None", toCp1251("Петров Павел"), 666, 0},
                    CalculationCase{"OtherTarget", toCp1251("Иванов Иван Павлович"), 396, 3},
                    CalculationCase{"Empty", "", 666, 0},
                    // 254 bytes of Я and a space leave the last Я past the cut: 255 · 11 is not reached.
                    CalculationCase{"Cut", std::string(254, '\xDF') + " \xDF", 254 * 11, 1},
                    CalculationCase{"CutAtExactly255", std::string(255, '\xDF'), 255 * 11, 1}),
    CaseName());

} // namespace
} // namespace morvane
