// Three small fuzzed lists give the same matches, in the same order and under the same methods,
// and the same counts, from the search engine as from the plain triple loop, for 666 or for a
// fuzzed target.

#include "fuzz/fuzz_check.h"
#include "tests/reference/reference_search.h"
#include "engine/match_counting.h"
#include "engine/match_engine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxEntries = 8;
constexpr std::size_t kMaxEntryBytes = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The lists are the input's three parts between NUL bytes, one entry a line; what follows
    // is the target in decimal, 666 where there is none that a Combination could reach.
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::array<morvane::NameList, 3> parts;
    for (morvane::NameList& part : parts) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        part = morvane::splitEntries(rest.substr(0, end));
        rest = rest.substr(std::min(end + 1, rest.size()));
        if (part.size() > kMaxEntries)
            return -1;
        for (const std::string_view entry : part) {
            if (entry.size() > kMaxEntryBytes)
                return -1;
        }
    }
    const morvane::InputLists lists{parts[0], parts[1], parts[2]};
    int target = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), target);
    if (target < 1 || target > morvane::kLargestSum)
        target = morvane::kMatchTarget;

    std::vector<morvane::ReferenceMatch> expected;
    morvane::referenceSearch(
        lists,
        [&](const morvane::ReferenceMatch& match, std::string_view) {
            expected.push_back(match);
            return true;
        },
        target);

    morvane::MatchEngine engine(lists, target);
    std::vector<morvane::ReferenceMatch> found;
    std::vector<morvane::MethodCounts> bySurname(lists.fams.size());
    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            for (const morvane::Hit& hit : engine.pairMatches(i, j)) {
                found.push_back({i, j, hit.otch, hit.method});
                ++bySurname[i].byMethod[hit.method];
            }
        }
    }
    FUZZ_CHECK(found == expected);

    std::vector<morvane::MethodCounts> counted(lists.fams.size());
    morvane::countMatches(
        engine,
        [&](std::size_t fam, const morvane::MethodCounts& counts) {
            for (const morvane::Method method : morvane::kMethods)
                counted[fam].byMethod[method] += counts.byMethod[method];
        },
        [](const morvane::CountingProgress&) { return true; });
    for (std::size_t i = 0; i < lists.fams.size(); ++i)
        FUZZ_CHECK(counted[i].byMethod == bySurname[i].byMethod);
    return 0;
}
