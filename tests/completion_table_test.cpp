// Counting completions by convolving the sums' histograms gives what visiting every pair of
// sums gives, for any target: the transform against the plain sum over pairs, and the table
// built both ways against each other on random entries.

#include "engine/completion_table.h"
#include "engine/sum_convolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace morvane {
namespace {

class ConvolutionTest : public testing::TestWithParam<int> {};

TEST_P(ConvolutionTest, CountsWhatThePairsGiveBelowTheSide)
{
    const int side = GetParam();
    std::mt19937 random(static_cast<unsigned>(side));
    std::uniform_int_distribution<int> coordinate(0, side - 1);
    // Counts as large as the rounding allows; the corners, where sums run past the side.
    std::uniform_int_distribution<std::int64_t> count(1, 20'000);
    SumPlane a(side);
    SumPlane b(side);
    for (SumPlane* plane : {&a, &b}) {
        plane->at(side - 1, side - 1) += count(random);
        plane->at(0, side - 1) += 1;
        for (int i = 0; i < 150; ++i)
            plane->at(coordinate(random), coordinate(random)) += count(random);
    }

    ASSERT_TRUE(canConvolve(side, static_cast<double>(a.total()) * static_cast<double>(b.total())));

    std::vector<std::pair<int, int>> bPoints;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            if (b.at(x, y) != 0)
                bPoints.emplace_back(x, y);
        }
    std::map<std::pair<int, int>, std::int64_t> expected;
    for (int ax = 0; ax < side; ++ax)
        for (int ay = 0; ay < side; ++ay) {
            if (a.at(ax, ay) == 0)
                continue;
            for (const auto& [bx, by] : bPoints) {
                if (ax + bx < side && ay + by < side)
                    expected[{ax + bx, ay + by}] += a.at(ax, ay) * b.at(bx, by);
            }
        }

    WorkPace pace({}, convolutionCost(side));
    ConvolutionSpace space;
    const SumPlane sums = convolve(a, b, space, pace);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            const auto found = expected.find({x, y});
            ASSERT_EQ(sums.at(x, y), found == expected.end() ? 0 : found->second) << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sides, ConvolutionTest, testing::Values(1, 2, 3, 31, 100, 667, 1024));

TEST(ConvolutionTest, StopsWhenAsked)
{
    int asked = 0;
    WorkPace pace([&](double) { return ++asked < 5; }, convolutionCost(667));
    ConvolutionSpace space;
    EXPECT_THROW(convolve(SumPlane(667), SumPlane(667), space, pace), WorkStopped);
    EXPECT_EQ(asked, 5);
}

// The share a convolution reports follows its work: it rises from near 0 to near 1, never
// falls, and is asked often enough that no piece between two asks is a large part of it.
TEST(ConvolutionTest, ReportsItsShareDoneInSmallSteps)
{
    std::vector<double> shares;
    WorkPace pace([&](double share) { shares.push_back(share); return true; }, convolutionCost(1024));
    ConvolutionSpace space;
    convolve(SumPlane(1024), SumPlane(1024), space, pace);
    ASSERT_GT(shares.size(), 100u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LT(shares.front(), 0.01);
    EXPECT_GT(shares.back(), 0.95);
    EXPECT_LT(shares.back(), 1);
    for (std::size_t i = 1; i < shares.size(); ++i)
        ASSERT_LT(shares[i] - shares[i - 1], 0.01) << "ask " << i;
}

/// Sums of random entries: Cyrillic letters of both cases, Latin letters and bytes that score
/// nothing, and some entries of А to Е alone, the only letters whose sums under methods 2 and 3
/// are equal.
std::vector<Sums> randomSums(std::mt19937& random, std::size_t count)
{
    std::uniform_int_distribution<int> length(0, 14);
    std::uniform_int_distribution<int> cyrillic(0xC0, 0xFF);
    std::uniform_int_distribution<int> firstSix(0, 5);
    std::uniform_int_distribution<int> kind(0, 9);
    std::vector<Sums> sums;
    for (std::size_t i = 0; i < count; ++i) {
        const int entryKind = kind(random);
        std::string text;
        for (int n = length(random); n > 0; --n) {
            if (entryKind < 3)
                text += static_cast<char>((kind(random) < 5 ? 0xC0 : 0xE0) + firstSix(random));
            else if (kind(random) == 0)
                text += kind(random) < 5 ? 'q' : ' ';
            else
                text += static_cast<char>(cyrillic(random));
        }
        sums.push_back(sumsOf(text));
    }
    return sums;
}

class TwoWaysTest : public testing::TestWithParam<int> {};

TEST_P(TwoWaysTest, GiveTheSameCountsForEverySurname)
{
    const int target = GetParam();
    std::mt19937 random(static_cast<unsigned>(target));
    const std::vector<CompletionTable::SumCount> otchs = CompletionTable::countSums(randomSums(random, 1500));
    const std::vector<CompletionTable::SumCount> otherOtchs = CompletionTable::countSums(randomSums(random, 500));
    const std::vector<CompletionTable::Block> blocks{{CompletionTable::countSums(randomSums(random, 1000)), otchs},
                                                     {CompletionTable::countSums(randomSums(random, 700)), otherOtchs}};
    // Surnames that the completions can reach: the target less some completion's sums, where
    // those are a text's sums (no text's sum under method 2 is below its sum under 3).
    std::vector<Sums> surnames = randomSums(random, 3000);
    for (std::size_t i = 0; i < 400; ++i) {
        Sums reaching = blocks[0].names[i].sums;
        bool reachable = true;
        for (const Method method : kMethods) {
            reaching[method] = target - reaching[method] - otchs[i].sums[method];
            reachable = reachable && reaching[method] >= 0;
        }
        if (reachable && reaching[Method::v2] >= reaching[Method::v3])
            surnames.push_back(reaching);
    }

    const auto keepGoing = [](double) { return true; };
    const std::optional<CompletionTable> visited =
        CompletionTable::build(blocks, surnames, target, keepGoing, CompletionTable::Way::visit);
    const std::optional<CompletionTable> convolved =
        CompletionTable::build(blocks, surnames, target, keepGoing, CompletionTable::Way::convolve);
    ASSERT_TRUE(visited && convolved);
    std::int64_t matches = 0;
    for (const Sums& surname : surnames) {
        const MethodCounts expected = visited->countFor(surname);
        ASSERT_EQ(convolved->countFor(surname).byMethod, expected.byMethod)
            << surname[Method::v1] << " " << surname[Method::v2] << " " << surname[Method::v3];
        matches += expected.total();
    }
    EXPECT_GT(matches, 0) << "the surnames that the completions reach are matches";
}

INSTANTIATE_TEST_SUITE_P(Targets, TwoWaysTest, testing::Values(1, 40, 666, 1000));

} // namespace
} // namespace morvane
