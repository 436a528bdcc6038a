/*
 * Drives parseCommandLine the way main() would, building an argv with the program's name in front
 * and a null at the end. The tests check that each option sets its field, what the defaults are,
 * and that later --encoding words override earlier ones. They also check how --score gathers
 * words, that --help and -V stop the reading, that the help text fits 80 columns and that each
 * parse starts afresh. A table of mistakes compares each UsageError's message word for word.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace morvane {
namespace {

/// Parses the words, as main() hands them on, after the program's name.
Options parse(std::vector<std::string> words)
{
    // argc counts the program's name but not the trailing null.
    words.insert(words.begin(), "morvane-cli");
    std::vector<char*> argv;
    // The pointers point into the by-value words, which live until parseCommandLine returns.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(words.size()), argv.data());
}

// A wrong or missing error shows up as a text mismatch in the EXPECT_EQ. Exceptions other than
// UsageError pass through and fail the test.
std::string usageErrorOf(const std::vector<std::string>& words)
{
    try {
        parse(words);
    } catch (const UsageError& error) {
        return error.message;
    }
    return "(no error)";
}

TEST(OptionsTest, EachOptionSetsItsField)
{
    const Options options = parse({"-d", "lists", "--no-lists", "--encoding", "koi8-r", "--json", "--target", "777",
                                   "--export", "out/m.tsv", "-q"});
    EXPECT_EQ(options.dir, std::filesystem::path("lists"));
    EXPECT_FALSE(options.matchPages);
    // --encoding without a list name sets all three lists.
    EXPECT_EQ(options.encodings, (ForcedEncodings{Encoding::koi8r, Encoding::koi8r, Encoding::koi8r}));
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.target, 777);
    EXPECT_EQ(options.exportFile, std::filesystem::path("out/m.tsv")) << "made absolute only when the run starts";
    EXPECT_TRUE(options.quiet);
    EXPECT_FALSE(options.check);
    EXPECT_FALSE(options.help);
}

TEST(OptionsTest, DefaultsSearchTheCurrentFolderWithThePages)
{
    const Options options = parse({});
    EXPECT_EQ(options.dir, std::filesystem::path("."));
    EXPECT_TRUE(options.matchPages);
    EXPECT_EQ(options.encodings, ForcedEncodings{});
    // target and exportFile are optional and stay empty unless given.
    EXPECT_FALSE(options.target);
    EXPECT_FALSE(options.exportFile);
}

TEST(OptionsTest, EncodingForAllListsOrOneLaterOnesWinning)
{
    // The fields go fams, names, otch. A later word wins for the list it names, and auto clears a
    // list back to detection, as names.txt=auto does here.
    EXPECT_EQ(parse({"--encoding", "utf-8", "--encoding", "otch.txt=KOI8-R", "--encoding=names.txt=auto"}).encodings,
              (ForcedEncodings{Encoding::utf8, std::nullopt, Encoding::koi8r}));
    EXPECT_EQ(parse({"--encoding", "fams.txt=utf-16", "--encoding", "ibm866"}).encodings,
              (ForcedEncodings{Encoding::cp866, Encoding::cp866, Encoding::cp866}));
    EXPECT_EQ(parse({"--encoding", "cp866", "--encoding", "auto"}).encodings, ForcedEncodings{});
}

TEST(OptionsTest, ScoreTakesTheWordsUpToTheNextOption)
{
    // Words after --score are joined with one space until the next option. A lone "-" after the
    // second --score is taken as a text.
    const Options options = parse({"--score", "Иванов", "Иван", "--json", "--score", "-"});
    EXPECT_EQ(options.scoreTexts, (ScoreTexts{"Иванов Иван", "-"}));
    EXPECT_TRUE(options.json);
}

TEST(OptionsTest, HelpAndVersionEndTheReadingWhereTheyStand)
{
    // Words after --help or -V are never read, so the unknown option and the stray word cause no
    // error.
    EXPECT_TRUE(parse({"--help", "--no-such-option"}).help);
    EXPECT_TRUE(parse({"-V", "extra"}).version);
    EXPECT_NE(usageText().find("Usage: morvane-cli"), std::string_view::npos);
}

TEST(OptionsTest, EveryLineOfTheHelpFitsIn80Columns)
{
    const std::string_view text = usageText();
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        // Counts every byte that is not a UTF-8 continuation byte, so each Cyrillic letter is one
        // column even though it takes two bytes.
        const auto columns = std::count_if(line.begin(), line.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
        EXPECT_LE(columns, 80) << line;
    }
}

TEST(OptionsTest, ASecondParseStartsFromTheBeginning)
{
    // Options set by the first parse must not carry into the second.
    parse({"-q", "--check"});
    const Options options = parse({"--json"});
    EXPECT_TRUE(options.json);
    EXPECT_FALSE(options.check);
}

struct MistakeCase {
    const char* name;
    std::vector<std::string> words;
    const char* message;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const MistakeCase& mistake, std::ostream* out)
{
    *out << mistake.name;
}

class OptionMistakeTest : public testing::TestWithParam<MistakeCase> {};

TEST_P(OptionMistakeTest, IsNamedInTheMessage)
{
    EXPECT_EQ(usageErrorOf(GetParam().words), GetParam().message);
}

// The empty prefix and the name function make each test's name the case's own name.
INSTANTIATE_TEST_SUITE_P(
    , OptionMistakeTest,
    testing::Values(
        MistakeCase{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
        MistakeCase{"AmbiguousAbbreviation", {"--e"}, "option '--e' is ambiguous; possibilities: '--encoding' '--export'"},
        MistakeCase{"AmbiguousAbbreviationWithAValue", {"--e=x"},
                    "option '--e' is ambiguous; possibilities: '--encoding' '--export'"},
        MistakeCase{"MissingValue", {"--dir"}, "option '--dir' needs a value"},
        MistakeCase{"ValueOnAFlag", {"--json=yes"}, "option '--json' takes no value"},
        MistakeCase{"StrayWord", {"lists"}, "unexpected argument 'lists'"},
        MistakeCase{"EmptyFolder", {"--dir", ""}, "the folder of --dir is empty"},
        MistakeCase{"EmptyExport", {"--export", ""}, "the file of --export is empty"},
        MistakeCase{"UnknownEncoding", {"--encoding", "latin-1"},
                    "unknown encoding 'latin-1'; use auto, windows-1251, utf-8, utf-16, utf-16le, utf-16be, koi8-r or cp866"},
        MistakeCase{"UnknownEncodingOfAList", {"--encoding", "otch.txt=latin-1"},
                    "unknown encoding 'latin-1'; use auto, windows-1251, utf-8, utf-16, utf-16le, utf-16be, koi8-r or cp866"},
        MistakeCase{"UnknownList", {"--encoding", "lists/otch.txt=utf-8"},
                    "--encoding names a list of its own as fams.txt, names.txt or otch.txt, not 'lists/otch.txt'"},
        MistakeCase{"TargetTooLarge", {"--target", "16066"},
                    "--target takes a whole number from 1 to 16065 (the largest sum of a 255-byte combination), not "
                    "'16066'"},
        MistakeCase{"CheckWithJson", {"--check", "--json"}, "--json does not go with --check"},
        MistakeCase{"ScoreWithExport", {"--score", "x", "--export", "m.tsv"}, "--score does not go with --export"}),
    [](const testing::TestParamInfo<MistakeCase>& mistake) { return std::string(mistake.param.name); });

} // namespace
} // namespace morvane
