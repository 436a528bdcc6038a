// The search engine against the plain triple loop: the same matches in the same order, under
// the same methods, and the same counts, on seeded random lists that reach the cut everywhere.

#include "lists/list_loading.h"
#include "tests/reference/reference_search.h"
#include "engine/match_counting.h"
#include "engine/match_engine.h"
#include "run/search_run.h"
#include "tests/support/cp1251.h"
#include "tests/support/recording_window.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <span>

namespace morvane {
namespace {

/// How the entries of the random lists reach the cut.
enum class Lengths {
    short_,          // never
    upTo300,         // padding in front of some names
    tailOnFams,      // a tail after every entry of the lists named
    tailOnNames,
    tailOnOtchs,
    tailsOnNamesAndOtchs,
    tailsEverywhere,
    longSurnames,    // surnames that leave the first name part of the room or none
    lettersAToE,     // words of А to Е alone, whose sums under methods 2 and 3 are equal, so that
                     // Combinations match under several methods at once
};

const char* nameOf(Lengths lengths)
{
    constexpr std::array<const char*, 9> names{"Short",      "Long",         "TailOnFams",    "TailOnNames",
                                               "TailOnOtchs", "TailsOnNamesAndOtchs", "TailsEverywhere",
                                               "LongSurnames", "LettersAToE"};
    return names[static_cast<std::size_t>(lengths)];
}

/// Lists of real names and their variations: empty entries, small first letters, ё and Ё,
/// Latin letters, the bytes that pages escape, double names and, as `lengths` says, padding or
/// tails that push them past the cut.
class ListMaker {
public:
    ListMaker(unsigned seed, Lengths lengths)
        : m_random(seed)
        , m_lengths(lengths)
    {
    }

    NameList make(const char* sampleFile, std::size_t size)
    {
        const NameList pool = loadListFile(std::filesystem::path(MORVANE_SAMPLES) / sampleFile);
        const std::string list = sampleFile;
        const bool tailed = (m_lengths == Lengths::tailOnFams && list == "fams.txt")
                            || (m_lengths == Lengths::tailOnNames && list == "names.txt")
                            || (m_lengths == Lengths::tailOnOtchs && list == "otch.txt")
                            || (m_lengths == Lengths::tailsOnNamesAndOtchs && list != "fams.txt")
                            || m_lengths == Lengths::tailsEverywhere;
        NameList entries;
        for (std::size_t i = 0; i < size; ++i) {
            std::string name = m_lengths == Lengths::lettersAToE ? wordOfAToE() : entry(pool);
            if (tailed)
                name += tail(below(2) ? 250 : 120);
            else if (m_lengths == Lengths::longSurnames && list == "fams.txt")
                name = std::string(200 + below(60), below(2) ? ' ' : 'x') + name;
            entries.push_back(name);
        }
        return entries;
    }

private:
    /// Up to `most` bytes that score nothing, or now and then an А (11 under methods 2 and 3), so
    /// that where the cut falls in a tail decides the sums.
    std::string tail(std::size_t most)
    {
        std::string bytes(below(most + 1), ' ');
        for (char& byte : bytes) {
            const std::size_t kind = below(100);
            byte = kind < 3 ? '\xC0' : kind < 20 ? '7' : kind < 40 ? 'q' : ' ';
        }
        return bytes;
    }

    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }

    /// Up to 24 letters of А to Е in either case, now and then a space between them.
    std::string wordOfAToE()
    {
        std::string word(below(25), ' ');
        for (char& byte : word) {
            if (below(10) != 0)
                byte = static_cast<char>((below(2) ? 0xC0 : 0xE0) + below(6));
        }
        return word;
    }

    std::string entry(const NameList& pool)
    {
        std::string name(pool[below(pool.size())]);
        const std::size_t kind = below(100);
        if (kind < 8)
            return "";
        if (kind < 55)
            return name;
        if (kind < 65) {
            name[0] = static_cast<char>(static_cast<unsigned char>(name[0]) | 0x20); // а..я
            return name;
        }
        if (kind < 73)
            return name.insert(below(name.size() + 1), 1, below(2) ? '\xB8' : '\xA8'); // ё or Ё
        if (kind < 77)
            return name.insert(below(name.size() + 1), 1, static_cast<char>('a' + below(26)));
        if (kind < 80)
            return name.insert(below(name.size() + 1), 1, "&<>\""[below(4)]); // written escaped
        if (m_lengths != Lengths::upTo300 || kind < 88)
            return name.append(" ").append(pool[below(pool.size())]);
        // Padding that adds nothing to the sums, so that names beyond byte 200 can still match.
        std::string padded(below(290), below(2) ? ' ' : 'x');
        return padded + name + std::string(below(20), '.');
    }

    std::mt19937 m_random;
    Lengths m_lengths;
};

// Targets below and above 666 that the random lists reach, in many cases under all three methods.
constexpr int kSmallTarget = 450;
constexpr int kLargeTarget = 1050;

InputLists randomLists(unsigned seed, Lengths lengths)
{
    ListMaker maker(seed, lengths);
    // More surnames than first names, so that looking surnames up costs less than visiting every pair.
    return {maker.make("fams.txt", 30), maker.make("names.txt", 10), maker.make("otch.txt", 14)};
}

std::vector<ReferenceMatch> referenceMatches(const InputLists& lists, int target = kMatchTarget)
{
    std::vector<ReferenceMatch> matches;
    referenceSearch(
        lists,
        [&](const ReferenceMatch& match, std::string_view) {
            matches.push_back(match);
            return true;
        },
        target);
    return matches;
}

std::vector<ReferenceMatch> engineMatches(const InputLists& lists, int target = kMatchTarget)
{
    MatchEngine engine(lists, target);
    std::vector<ReferenceMatch> matches;
    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            for (const Hit& hit : engine.pairMatches(i, j))
                matches.push_back({i, j, hit.otch, hit.method});
        }
    }
    return matches;
}

MethodCounts countsOf(const std::vector<ReferenceMatch>& matches)
{
    MethodCounts counts;
    for (const ReferenceMatch& match : matches)
        ++counts.byMethod[match.method];
    return counts;
}

struct RandomCase {
    unsigned seed;
    Lengths lengths;
    int target = kMatchTarget;
};

class EngineAgainstReferenceTest : public testing::TestWithParam<RandomCase> {};

TEST_P(EngineAgainstReferenceTest, SameMatchesInTheSameOrderUnderTheSameMethods)
{
    const InputLists lists = randomLists(GetParam().seed, GetParam().lengths);
    const std::vector<ReferenceMatch> expected = referenceMatches(lists, GetParam().target);
    EXPECT_EQ(engineMatches(lists, GetParam().target), expected);
}

TEST_P(EngineAgainstReferenceTest, SameCountsPerSurnameWhenCounting)
{
    const InputLists lists = randomLists(GetParam().seed, GetParam().lengths);
    std::vector<MethodCounts> expected(lists.fams.size());
    for (const ReferenceMatch& match : referenceMatches(lists, GetParam().target))
        ++expected[match.fam].byMethod[match.method];
    MatchEngine engine(lists, GetParam().target);
    std::vector<MethodCounts> counted(lists.fams.size());
    std::size_t asked = 0;
    double lastProgress = 0;
    const bool finished = countMatches(
        engine,
        [&](std::size_t fam, const MethodCounts& counts) {
            for (const Method method : kMethods)
                counted[fam].byMethod[method] += counts.byMethod[method];
        },
        [&](const CountingProgress& progress) {
            EXPECT_LE(progress.surnamesCounted, lists.fams.size());
            // The work done never falls, runs ahead of the surnames done, and is whole only at the end.
            EXPECT_GE(progress.surnames, lastProgress);
            EXPECT_GE(progress.surnames, static_cast<double>(progress.surnamesCounted));
            EXPECT_EQ(progress.surnames >= static_cast<double>(lists.fams.size()),
                      progress.surnamesCounted == lists.fams.size());
            lastProgress = progress.surnames;
            ++asked;
            return true;
        });
    EXPECT_TRUE(finished);
    EXPECT_GT(asked, 0u);
    for (std::size_t fam = 0; fam < lists.fams.size(); ++fam)
        EXPECT_EQ(counted[fam].byMethod, expected[fam].byMethod) << "surname " << fam;
}

std::vector<RandomCase> randomCases()
{
    std::vector<RandomCase> cases;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (const Lengths lengths : {Lengths::short_, Lengths::upTo300})
            cases.push_back({seed, lengths});
    }
    constexpr std::array kAllLengths{Lengths::short_,      Lengths::upTo300,     Lengths::tailOnFams,
                                     Lengths::tailOnNames, Lengths::tailOnOtchs, Lengths::tailsOnNamesAndOtchs,
                                     Lengths::tailsEverywhere, Lengths::longSurnames};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (const Lengths lengths : std::span(kAllLengths).subspan(2))
            cases.push_back({seed, lengths});
    }
    for (const int target : {kSmallTarget, kMatchTarget}) {
        for (unsigned seed = 1; seed <= 8; ++seed)
            cases.push_back({seed, Lengths::lettersAToE, target});
    }
    // Other targets: one that short Combinations reach, one that only long ones do, and two
    // that none of these lists can reach (nothing scores 1; the largest needs 255 bytes of Я).
    for (const int target : {kSmallTarget, kLargeTarget, 1, kLargestSum}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            for (const Lengths lengths : kAllLengths)
                cases.push_back({seed, lengths, target});
        }
    }
    return cases;
}

std::string randomCaseName(const testing::TestParamInfo<RandomCase>& caseInfo)
{
    const RandomCase& c = caseInfo.param;
    return nameOf(c.lengths) + std::to_string(c.seed)
           + (c.target == kMatchTarget ? "" : "Target" + std::to_string(c.target));
}

INSTANTIATE_TEST_SUITE_P(Seeds, EngineAgainstReferenceTest, testing::ValuesIn(randomCases()),
                         randomCaseName);

TEST(EngineCutTest, TheCutFallsAnywhereInTheCombination)
{
    // Padding in front of a match moves the 255-byte cut through every part of it.
    const std::string match = toCp1251("Иванов");
    const NameList names{toCp1251("Иван"), "", toCp1251("Ивановна")};
    const NameList otchs{toCp1251("Павлович"), toCp1251("Павлович") + std::string(40, '\xDF'), "",
                         std::string(300, 'x')};
    for (std::size_t padding = 200; padding <= 260; ++padding) {
        const InputLists lists{{std::string(padding, 'x') + match, std::string(padding - 100, ' ') + match},
                               names, otchs};
        const std::vector<ReferenceMatch> expected = referenceMatches(lists);
        EXPECT_EQ(engineMatches(lists), expected) << "padding " << padding;
    }
}

TEST(EngineCutTest, ASurnameThatFillsTheCutMatchesWithEveryCompletion)
{
    // 254 bytes of surname and a space: names and patronymics take no part.
    const std::string fam = std::string(234, 'x') + toCp1251("Иванов Иван Павлович");
    const InputLists lists{{fam}, {"a", "b"}, {"1", "2", "3"}};
    const std::vector<ReferenceMatch> expected = referenceMatches(lists);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(engineMatches(lists), expected);
}

TEST(EngineTargetTest, TheLargestTargetIsReachedBy255BytesOfTheLargestLetter)
{
    // Я is worth 63 under method 2, the most any letter is worth; 255 of them, capital or small,
    // fill the Combination, and every completion matches under method 2 alone. One Я fewer and
    // the space that fills the cut miss it by 63.
    const InputLists lists{{std::string(255, '\xDF'), std::string(300, '\xFF'), std::string(254, '\xDF')},
                           {"", toCp1251("Я")},
                           {toCp1251("Павлович"), ""}};
    for (const auto& [target, surnames] : {std::pair{kLargestSum, std::set<std::size_t>{0, 1}},
                                           std::pair{kLargestSum - 63, std::set<std::size_t>{2}}}) {
        const std::vector<ReferenceMatch> expected = referenceMatches(lists, target);
        ASSERT_EQ(expected.size(), 4 * surnames.size()) << target;
        for (const ReferenceMatch& match : expected) {
            EXPECT_TRUE(surnames.contains(match.fam)) << target;
            EXPECT_EQ(match.method, Method::v2) << target;
        }
        EXPECT_EQ(engineMatches(lists, target), expected) << target;
    }
}

TEST(EngineTargetTest, CountsOfSumsInTheThousandsEqualTheReference)
{
    // М is worth 32 under methods 1 and 2 (27 under 3), Я 11, 63 and 55: Combinations of М alone
    // match under 1 and 2 at once and count under 1, while a Я moves the methods apart. Their
    // sums reach 7,000, so the counting tables span thousands of sums under each method. None of
    // the Combinations is cut.
    const auto entry = [](std::size_t m, std::size_t ya) { return std::string(m, '\xCC') + std::string(ya, '\xDF'); };
    InputLists lists;
    for (std::size_t i = 0; i < 40; ++i)
        lists.fams.push_back(entry(i % 20, i / 20));
    for (std::size_t j = 0; j < 10; ++j)
        lists.names.push_back(entry(90 + 2 * j, j % 3));
    for (std::size_t k = 0; k < 10; ++k)
        lists.otchs.push_back(entry(50 + 4 * k, k % 2));
    const auto sumOf = [&](std::size_t i, std::size_t j, std::size_t k, Method method) {
        int sum = 0;
        for (const std::string_view part : {lists.fams[i], lists.names[j], lists.otchs[k]}) {
            for (const char byte : part)
                sum += byteValue(method, byte);
        }
        return sum;
    };
    for (const int target : {sumOf(5, 0, 0, Method::v1), sumOf(21, 4, 3, Method::v2), sumOf(30, 9, 8, Method::v3)}) {
        const std::vector<ReferenceMatch> matches = referenceMatches(lists, target);
        ASSERT_FALSE(matches.empty()) << "target " << target;
        std::vector<MethodCounts> expected(lists.fams.size());
        for (const ReferenceMatch& match : matches)
            ++expected[match.fam].byMethod[match.method];
        MatchEngine engine(lists, target);
        std::vector<MethodCounts> counted(lists.fams.size());
        ASSERT_TRUE(countMatches(
            engine,
            [&](std::size_t fam, const MethodCounts& counts) {
                for (const Method method : kMethods)
                    counted[fam].byMethod[method] += counts.byMethod[method];
            },
            [](const CountingProgress&) { return true; }));
        for (std::size_t fam = 0; fam < lists.fams.size(); ++fam)
            EXPECT_EQ(counted[fam].byMethod, expected[fam].byMethod) << "target " << target << ", surname " << fam;
        EXPECT_EQ(engineMatches(lists, target), matches) << "target " << target;
    }
}

class RunAgainstReferenceTest : public testing::TestWithParam<RandomCase> {
protected:
    TempDir dir;
    RecordingWindow window;
    SearchRun run{window};
};

TEST_P(RunAgainstReferenceTest, CountsEqualTheReferenceWithTheListsOnAndOff)
{
    const InputLists lists = randomLists(GetParam().seed, GetParam().lengths);
    MatchCounts expected;
    referenceSearch(
        lists,
        [&](const ReferenceMatch& match, std::string_view combination) {
            ++expected.total;
            ++expected.byMethod[match.method];
            ++expected.byLetter[foldLetter(static_cast<unsigned char>(combination.front()))];
            return true;
        },
        GetParam().target);
    for (const bool listsOn : {true, false}) {
        run.run(lists, dir.path(), {.target = GetParam().target, .matchPages = listsOn, .exportFile = {}});
        EXPECT_EQ(run.counts().total, expected.total) << "lists on: " << listsOn;
        EXPECT_EQ(run.counts().byMethod, expected.byMethod) << "lists on: " << listsOn;
        EXPECT_EQ(run.counts().byLetter, expected.byLetter) << "lists on: " << listsOn;
    }
}

TEST_P(RunAgainstReferenceTest, AStopAfterAGivenMatchKeepsExactlyTheMatchesBeforeIt)
{
    const InputLists lists = randomLists(GetParam().seed, GetParam().lengths);
    const std::vector<ReferenceMatch> all = referenceMatches(lists, GetParam().target);
    if (all.empty())
        GTEST_SKIP() << "no match to stop at";
    const std::size_t stopAt = 1 + GetParam().seed % all.size();

    // The window is also asked to handle events between matches when time has passed, so the
    // stop follows the count of matches, not of event calls.
    window.onProcessEvents = [&] {
        if (run.counts().total >= static_cast<std::int64_t>(stopAt))
            run.requestStop();
    };
    run.run(lists, dir.path(), {.target = GetParam().target, .matchPages = true, .exportFile = {}});

    const std::vector<ReferenceMatch> before(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(stopAt));
    EXPECT_EQ(run.counts().total, static_cast<std::int64_t>(stopAt));
    EXPECT_EQ(run.counts().byMethod, countsOf(before).byMethod);
    EXPECT_EQ(window.progressPosition, static_cast<std::int64_t>(before.back().fam));
}

TEST_P(RunAgainstReferenceTest, PagesEqualThoseOfThePlainRunByteForByte)
{
    const InputLists lists = randomLists(GetParam().seed, GetParam().lengths);
    TempDir referenceDir;
    referenceRun(lists, referenceDir.path(), true, GetParam().target);
    run.run(lists, dir.path(), {.target = GetParam().target, .matchPages = true, .exportFile = {}});

    std::size_t pages = 0;
    for (const auto& page : std::filesystem::directory_iterator(referenceDir.path() / "out")) {
        ++pages;
        EXPECT_EQ(readFile(dir.path() / "out" / page.path().filename()), readFile(page.path())) << page.path();
    }
    // The run's folder has its lock file besides.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "out"), {}),
              static_cast<std::ptrdiff_t>(pages + 1));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunAgainstReferenceTest, testing::ValuesIn(randomCases()),
                         randomCaseName);

} // namespace
} // namespace morvane
