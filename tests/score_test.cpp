// The calculator of morvane-cli, run as a user would run it. The expected outputs are written
// from the letter table by hand.

#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>
#include <string>

namespace morvane {
namespace {

using namespace std::string_literals;

// Concatenates piece the given number of times; zero times gives the empty string.
std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

/// The addition of `count` letters of one value, as a page writes it.
std::string sameLetters(int value, std::size_t count)
{
    // count must be at least 1, since count - 1 is unsigned. Example: value 11 and count 3 give
    // "11" + "+11+11" + "=33".
    const std::string item = std::to_string(value);
    return item + repeated("+" + item, count - 1) + "=" + std::to_string(value * static_cast<int>(count));
}

// 36 Е and 6 Д: 666 under methods 2 and 3 alike (only А to Е score the same under both).
const std::string kTwoAndThree = repeated("Е", 36) + " " + repeated("Д", 6);

// One run of morvane-cli: args follow the program name, status is the expected exit code, and out
// and err are the exact standard output and error.
struct ScoreCase {
    const char* name;
    std::string args;
    int status;
    std::string out;
    std::string err;
};

// Each case gets its own scratch folder for runCli.
class ScoreTest : public testing::TestWithParam<ScoreCase> {
protected:
    TempDir scratch;
};

TEST_P(ScoreTest, PrintsEachMethodsSumAndAdditionAndTheMatch)
{
    const ScoreCase& c = GetParam();
    const CliResult result = runCli(c.args, scratch);
    // The error output is printed on a status mismatch, so a failing case shows why.
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

// Usage errors, such as an out-of-range target or --score together with --check or --export, exit
// 2 with a hint to --help; texts that cannot be scored exit 1 with no hint. 16065 is 255 bytes at
// 63 each, the method 2 value of Я, so it is accepted and 16066 is refused. Several texts are
// separated by an empty line, and --target applies wherever it stands.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScoreTest,
    testing::Values(
        ScoreCase{"Letters", "--score \"А Б В\"", 0,
                  "Сочетание: А Б В\nМетодом 1: 135 (46+45+44=135)\nМетодом 2: 36 (11+12+13=36)\n"
                  "Методом 3: 36 (11+12+13=36)\nРавно 666: ни одним методом\n",
                  ""},
        ScoreCase{"SmallLettersAsCapitals", "--score а б в", 0,
                  "Сочетание: а б в\nМетодом 1: 135 (46+45+44=135)\nМетодом 2: 36 (11+12+13=36)\n"
                  "Методом 3: 36 (11+12+13=36)\nРавно 666: ни одним методом\n",
                  ""},
        ScoreCase{"CapitalYo", "--score Ёж", 0,
                  "Сочетание: Ёж\nМетодом 1: 77 (39+38=77)\nМетодом 2: 43 (21+22=43)\n"
                  "Методом 3: 38 (17+21=38)\nРавно 666: ни одним методом\n",
                  ""},
        ScoreCase{"SmallYoScoresNothing", "--score ёж", 0,
                  "Сочетание: ёж\nМетодом 1: 38 (0+38=38)\nМетодом 2: 22 (0+22=22)\n"
                  "Методом 3: 21 (0+21=21)\nРавно 666: ни одним методом\n",
                  ""},
        ScoreCase{"LatinAndDigitsScoreNothing", "--score \"ab Z 123\"", 0,
                  "Сочетание: ab Z 123\nМетодом 1: 0 (0=0)\nМетодом 2: 0 (0=0)\nМетодом 3: 0 (0=0)\n"
                  "Равно 666: ни одним методом\n",
                  ""},
        ScoreCase{"WordsAreJoinedBySpaces", "--score Иванов Иван Павлович", 0,
                  "Сочетание: Иванов Иван Павлович\n"
                  "Методом 1: 666 (36+44+46+31+29+44+36+44+46+31+28+46+44+33+29+44+36+19=666)\n"
                  "Методом 2: 421 (24+13+11+33+34+13+24+13+11+33+35+11+13+31+34+13+24+51=421)\n"
                  "Методом 3: 396 (23+13+11+31+32+13+23+13+11+31+33+11+13+26+32+13+23+44=396)\n"
                  "Равно 666: методом 1\n",
                  ""},
        ScoreCase{"TwoAndThreeMatchTheSecondWins", "--score \"" + kTwoAndThree + "\"", 0,
                  "Сочетание: " + kTwoAndThree + "\nМетодом 1: 1728 (41" + repeated("+41", 35) + repeated("+42", 6)
                      + "=1728)\nМетодом 2: 666 (16" + repeated("+16", 35) + repeated("+15", 6)
                      + "=666)\nМетодом 3: 666 (16" + repeated("+16", 35) + repeated("+15", 6)
                      + "=666)\nРавно 666: методом 2\n",
                  ""},
        ScoreCase{"LongerThan255BytesIsCut", "--score " + repeated("Я", 300), 0,
                  "Сочетание (первые 255 байт): " + repeated("Я", 255) + "\nМетодом 1: 2805 (" + sameLetters(11, 255)
                      + ")\nМетодом 2: 16065 (" + sameLetters(63, 255) + ")\nМетодом 3: 14025 ("
                      + sameLetters(55, 255) + ")\nРавно 666: ни одним методом\n",
                  ""},
        ScoreCase{"SeveralTexts", "--score Ёж --score ab", 0,
                  "Сочетание: Ёж\nМетодом 1: 77 (39+38=77)\nМетодом 2: 43 (21+22=43)\n"
                  "Методом 3: 38 (17+21=38)\nРавно 666: ни одним методом\n\n"
                  "Сочетание: ab\nМетодом 1: 0 (0=0)\nМетодом 2: 0 (0=0)\nМетодом 3: 0 (0=0)\n"
                  "Равно 666: ни одним методом\n",
                  ""},
        ScoreCase{"AnotherTarget", "--target 421 --score Иванов Иван Павлович", 0,
                  "Сочетание: Иванов Иван Павлович\n"
                  "Методом 1: 666 (36+44+46+31+29+44+36+44+46+31+28+46+44+33+29+44+36+19=666)\n"
                  "Методом 2: 421 (24+13+11+33+34+13+24+13+11+33+35+11+13+31+34+13+24+51=421)\n"
                  "Методом 3: 396 (23+13+11+31+32+13+23+13+11+31+33+11+13+26+32+13+23+44=396)\n"
                  "Равно 421: методом 2\n",
                  ""},
        ScoreCase{"TheTargetAfterTheText", "--score Ёж --target 38", 0,
                  "Сочетание: Ёж\nМетодом 1: 77 (39+38=77)\nМетодом 2: 43 (21+22=43)\n"
                  "Методом 3: 38 (17+21=38)\nРавно 38: методом 3\n",
                  ""},
        ScoreCase{"TheLargestTarget", "--target 16065 --score " + repeated("я", 256), 0,
                  "Сочетание (первые 255 байт): " + repeated("я", 255) + "\nМетодом 1: 2805 (" + sameLetters(11, 255)
                      + ")\nМетодом 2: 16065 (" + sameLetters(63, 255) + ")\nМетодом 3: 14025 ("
                      + sameLetters(55, 255) + ")\nРавно 16065: методом 2\n",
                  ""},
        ScoreCase{"ARefusedTarget", "--target 16066 --score Ёж", 2, "",
                  "morvane-cli: --target takes a whole number from 1 to 16065 (the largest sum of a 255-byte "
                  "combination), not '16066'\nTry 'morvane-cli --help'.\n"},
        ScoreCase{"UnconvertibleCharacter", "--score \"Иван ǯ\"", 1, "",
                  "morvane-cli: the text \"Иван ǯ\" holds \"ǯ\" (U+01EF), which has no Windows-1251 form\n"},
        ScoreCase{"EmptyText", "--score \"\"", 1, "", "morvane-cli: the text \"\" is empty: there is nothing to score\n"},
        ScoreCase{"NotWithCheck", "--score Ёж --check", 2, "",
                  "morvane-cli: --score does not go with --check\nTry 'morvane-cli --help'.\n"},
        ScoreCase{"NotWithExport", "--export x.tsv --score Ёж", 2, "",
                  "morvane-cli: --score does not go with --export\nTry 'morvane-cli --help'.\n"}),
    CaseName());

// With --json each text gives one object on its own line. Texts from arguments carry no line
// field, and match is null when no method reaches the target.
TEST(ScoreJsonTest, OneObjectATextWithTheSameFields)
{
    TempDir scratch;
    const CliResult result = runCli("--json --score Емельянов Степан Юрьевич --score ab", scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const nlohmann::json first = nlohmann::json::parse(line);
    EXPECT_EQ(first.at("combination"), "Емельянов Степан Юрьевич");
    EXPECT_EQ(first.at("cut"), false);
    EXPECT_EQ(first.at("target"), 666);
    EXPECT_EQ(first.at("match"), 1) << "methods 1 and 3 give 666; the first wins";
    ASSERT_EQ(first.at("methods").size(), 3u);
    EXPECT_EQ(first.at("methods")[0].at("method"), 1);
    EXPECT_EQ(first.at("methods")[0].at("sum"), 666);
    EXPECT_EQ(first.at("methods")[0].at("breakdown"),
              "41+32+41+33+14+11+31+29+44+26+25+41+28+46+31+12+27+14+41+44+36+19=666");
    EXPECT_EQ(first.at("methods")[1].at("sum"), 730);
    EXPECT_EQ(first.at("methods")[2].at("sum"), 666);
    EXPECT_FALSE(first.contains("line"));

    ASSERT_TRUE(std::getline(lines, line));
    const nlohmann::json second = nlohmann::json::parse(line);
    EXPECT_EQ(second.at("combination"), "ab");
    EXPECT_TRUE(second.at("match").is_null());
    EXPECT_EQ(second.at("methods")[2].at("breakdown"), "0=0");
    EXPECT_FALSE(std::getline(lines, line));
}

/// The start of a command that pipes `bytes` into it, in sh and in cmd alike.
std::string pipedIn(const TempDir& scratch, const std::string& bytes)
{
    // The bytes go to a file that the command then pipes in, so raw bytes such as a byte-order
    // mark or a NUL need no shell quoting.
    const std::filesystem::path input = scratch.path() / "input";
    writeFile(input, bytes);
#ifdef _WIN32
    // cmd has no cat; type prints the file the same way.
    return "type " + pathText(input) + " | ";
#else
    return "cat " + pathText(input) + " | ";
#endif
}

TEST(ScoreJsonTest, StandardInputGivesALineEachAndNamesTheLinesItCannotScore)
{
    TempDir scratch;
    // Input: a byte-order mark and a CRLF line, an unconvertible line, an empty line and one more
    // line. Bad lines are reported on the error output with their line number and skipped, the
    // rest are still scored, and the exit status is 1.
    const CliResult result = runCli("--json --score -", scratch,
                                    pipedIn(scratch, "\xEF\xBB\xBFИванов Иван Павлович\r\nǯ\n\nЁж\n"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane-cli: line 2 of the standard input holds \"ǯ\" (U+01EF), which has no "
                          "Windows-1251 form\n"
                          "morvane-cli: line 3 of the standard input is empty: there is nothing to score\n");
    std::istringstream lines(result.out);
    std::string line;
    std::vector<nlohmann::json> objects;
    while (std::getline(lines, line))
        objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].at("line"), 1);
    EXPECT_EQ(objects[0].at("combination"), "Иванов Иван Павлович") << "the byte-order mark and CR are dropped";
    EXPECT_EQ(objects[0].at("match"), 1);
    EXPECT_EQ(objects[1].at("line"), 4);
    EXPECT_EQ(objects[1].at("methods")[0].at("breakdown"), "39+38=77");
}

/// The line numbers and Combinations of the JSON objects printed for --score -.
std::vector<std::pair<int, std::string>> scoredLines(const std::string& out)
{
    // at throws when a field is missing, which fails the calling test.
    std::istringstream lines(out);
    std::string line;
    std::vector<std::pair<int, std::string>> scored;
    while (std::getline(lines, line)) {
        const nlohmann::json object = nlohmann::json::parse(line);
        scored.emplace_back(object.at("line").get<int>(), object.at("combination").get<std::string>());
    }
    return scored;
}

TEST(ScoreInputTest, LinesEndAsInAListFileAndANulEndsTheInput)
{
    TempDir scratch;
    const CliResult result = runCli("--json --score -", scratch,
                                    pipedIn(scratch, "Ёж\rab\r\n\nЁж\0Ёж\nab"s));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane-cli: line 3 of the standard input is empty: there is nothing to score\n");
    EXPECT_EQ(scoredLines(result.out), (std::vector<std::pair<int, std::string>>{{1, "Ёж"}, {2, "ab"}, {4, "Ёж"}}));
}

// Windows reads a stream in text mode to its first Ctrl-Z.
TEST(ScoreInputTest, ACtrlZIsAByteOfItsLineAndNoEndOfTheInput)
{
    TempDir scratch;
    const CliResult result = runCli("--json --score -", scratch, pipedIn(scratch, "Ёж\x1A\nab\n"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(scoredLines(result.out), (std::vector<std::pair<int, std::string>>{{1, "Ёж\x1A"}, {2, "ab"}}));
}

TEST(ScoreInputTest, TypedLinesAreAnsweredOneByOne)
{
    if (!hasScript())
        GTEST_SKIP() << "no script(1) here to give the program a terminal";
    // script(1) gives the program a terminal and copies what it shows into a file. The second
    // line is typed once the answer to the first shows there, or after 5 s without it.
    TempDir scratch;
    const std::string shown = (scratch.path() / "shown").string();
    const std::string mark = (scratch.path() / "mark").string();
    // The loop polls the copied screen up to 100 times, 0.05 s apart, for the answer line. It then
    // writes answered or waiting to the mark file before typing ab.
    const std::string command = "(printf 'Ёж\\n'; for i in $(seq 100); do grep -q 'Равно 666' " + shown
                                + " 2>/dev/null && { echo answered >" + mark + "; break; }; sleep 0.05; done; "
                                + "[ -f " + mark + " ] || echo waiting >" + mark + "; printf 'ab\\n') | script -qfec '"
                                + MORVANE_CLI + " --score -' " + shown + " >/dev/null";
    // script -e passes on the program's exit status, so 0 means both lines were scored without
    // error.
    ASSERT_EQ(runShell(command), 0);
    // answered shows the first answer appeared while the input was still open, not only once it
    // ended.
    EXPECT_EQ(readFile(mark), "answered\n") << readFile(shown);
    // The second line is answered as well.
    EXPECT_NE(readFile(shown).find("Сочетание: ab"), std::string::npos) << "the second line is answered too";
}

} // namespace
} // namespace morvane
