/*
 * Finds, for each surname and first name, the patronymics whose Combination sums to kMatchTarget
 * under some method, using per-entry sums taken once. The constructor builds a bucket index of
 * patronymics by sum for each method and a longest-first order of patronymics. When asked, it also
 * builds a CompletionTable over the surnames that are never cut. pairMatches looks whole
 * patronymics up in the buckets and rescans those past the cut on their remaining bytes; countPair
 * and countSurname turn this into per-method counts.
 */
#include "search/match_engine.h"

#include <algorithm>
#include <numeric>

namespace morvane {

namespace {

constexpr int kSumCount = kMatchTarget + 1; // a part's sum above 666 can never be completed
constexpr double kMaxTableCost = 5e7;

} // namespace

// Through sumsOf's default length the sums cover at most kMaxCombinationBytes bytes, while length
// is the whole entry.
std::vector<MatchEngine::Entry> MatchEngine::entriesOf(const NameList& list)
{
    std::vector<Entry> entries;
    entries.reserve(list.size());
    for (const std::string& text : list)
        entries.push_back({sumsOf(text), text.size()});
    return entries;
}

std::size_t MatchEngine::longest(const std::vector<Entry>& entries)
{
    std::size_t length = 0;
    for (const Entry& entry : entries)
        length = std::max(length, entry.length);
    return length;
}

// The cached sums serve whenever the whole entry fits in room; otherwise only the bytes that fit
// are summed again.
Sums MatchEngine::sumsWithin(const std::string& text, const Entry& entry, std::size_t room)
{
    return room >= entry.length ? entry.sums : sumsOf(text, room);
}

MatchEngine::MatchEngine(const InputLists& lists, bool countSurnames)
    : m_lists(lists)
    , m_fams(entriesOf(lists.fams))
    , m_names(entriesOf(lists.names))
    , m_otchs(entriesOf(lists.otchs))
    , m_longestName(longest(m_names))
    , m_longestOtch(longest(m_otchs))
{
    // This is a counting sort per method. start[t + 1] first counts the patronymics of sum t, the
    // partial sum turns these into bucket starts, and placing indices in ascending k keeps each
    // bucket ascending. Sums {2, 0, 2} give starts 0, 1, 1, 3: sum 0 holds patronymic 1, sum 2
    // holds 0 then 2. Sums of kSumCount or more are left out.
    for (int m = 0; m < 3; ++m) {
        std::vector<std::size_t>& start = m_sumStart[m];
        start.assign(kSumCount + 1, 0);
        for (const Entry& otch : m_otchs) {
            if (otch.sums[m] < kSumCount)
                ++start[otch.sums[m] + 1];
        }
        std::partial_sum(start.begin(), start.end(), start.begin());
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        m_otchsBySum[m].resize(start.back());
        for (std::size_t k = 0; k < m_otchs.size(); ++k) {
            if (m_otchs[k].sums[m] < kSumCount)
                m_otchsBySum[m][next[m_otchs[k].sums[m]]++] = k;
        }
    }

    // The sort is stable, so equal lengths keep index order, and pairMatches walks this order
    // until the first patronymic that fits.
    m_otchsLongestFirst.resize(m_otchs.size());
    std::iota(m_otchsLongestFirst.begin(), m_otchsLongestFirst.end(), std::size_t{0});
    std::stable_sort(m_otchsLongestFirst.begin(), m_otchsLongestFirst.end(),
                     [this](std::size_t a, std::size_t b) { return m_otchs[a].length > m_otchs[b].length; });

    if (countSurnames) {
        const auto sumsOfAll = [](const std::vector<Entry>& entries) {
            std::vector<Sums> sums;
            sums.reserve(entries.size());
            for (const Entry& entry : entries)
                sums.push_back(entry.sums);
            return sums;
        };
        std::vector<Sums> surnames;
        for (std::size_t i = 0; i < m_fams.size(); ++i) {
            // Only surnames whose Combinations are never cut have sums that simply add, which the
            // table relies on.
            if (neverCut(i))
                surnames.push_back(m_fams[i].sums);
        }
        // The table pays off when it costs less than visiting every surname and first name; and
        // it is built in one go, where no stop can come, so a table that would take more than
        // about a second is not built either.
        const double pairs = static_cast<double>(m_fams.size()) * static_cast<double>(m_names.size());
        m_completions = CompletionTable::build(sumsOfAll(m_names), sumsOfAll(m_otchs), surnames,
                                               std::min(pairs, kMaxTableCost));
    }
}

// True when the longest Combination of this surname, with its two spaces, fits: 10 + 1 + 100 + 1 +
// 140 = 252 fits within 255 bytes.
bool MatchEngine::neverCut(std::size_t fam) const
{
    return m_fams[fam].length + 1 + m_longestName + 1 + m_longestOtch <= kMaxCombinationBytes;
}

std::span<const Hit> MatchEngine::pairMatches(std::size_t fam, std::size_t name)
{
    // The pair's part of the Combination, "surname first-name ", and what is left for the patronymic.
    const Entry& famEntry = m_fams[fam];
    // Clamped at 0: a surname of 254 bytes or more leaves no room, and the first name then adds
    // nothing.
    const std::size_t nameRoom = kMaxCombinationBytes - std::min(famEntry.length + 1, kMaxCombinationBytes);
    const Sums nameSums = sumsWithin(m_lists.names[name], m_names[name], nameRoom);
    const std::size_t prefixLength = famEntry.length + 1 + m_names[name].length + 1;
    const std::size_t otchRoom = kMaxCombinationBytes - std::min(prefixLength, kMaxCombinationBytes);
    Sums target;
    for (int m = 0; m < 3; ++m)
        target[m] = kMatchTarget - famEntry.sums[m] - nameSums[m];

    m_hits.clear();
    for (const Method method : kMethods) {
        const int m = static_cast<int>(method) - 1;
        // A negative target means the surname and first name already pass kMatchTarget under that
        // method.
        if (target[m] < 0)
            continue;
        // Bucket sums are whole-entry sums, so only patronymics that fit entirely are taken here.
        // One patronymic can be taken under several methods, and that is resolved after sorting.
        for (std::size_t i = m_sumStart[m][target[m]]; i < m_sumStart[m][target[m] + 1]; ++i) {
            const std::size_t otch = m_otchsBySum[m][i];
            if (m_otchs[otch].length <= otchRoom)
                m_hits.push_back({otch, method});
        }
    }
    // The patronymics that reach past the cut count with the bytes that remain of them.
    for (const std::size_t otch : m_otchsLongestFirst) {
        // In longest-first order, the first patronymic that fits ends the scan, since all later
        // ones fit too.
        if (m_otchs[otch].length <= otchRoom)
            break;
        const Sums cut = sumsOf(m_lists.otchs[otch], otchRoom);
        for (const Method method : kMethods) {
            const int m = static_cast<int>(method) - 1;
            // Only the first matching method is recorded for a cut patronymic.
            if (cut[m] == target[m]) {
                m_hits.push_back({otch, method});
                break;
            }
        }
    }

    // Patronymic order; of the methods that match one patronymic, the first wins.
    std::sort(m_hits.begin(), m_hits.end(), [](const Hit& a, const Hit& b) {
        return a.otch != b.otch ? a.otch < b.otch : a.method < b.method;
    });
    // After the sort, unique keeps the first hit of each patronymic, which carries its lowest
    // method.
    const auto last = std::unique(m_hits.begin(), m_hits.end(), [](const Hit& a, const Hit& b) { return a.otch == b.otch; });
    m_hits.erase(last, m_hits.end());
    return m_hits;
}

MethodCounts MatchEngine::countPair(std::size_t fam, std::size_t name)
{
    MethodCounts counts;
    for (const Hit& hit : pairMatches(fam, name))
        ++counts.byMethod[static_cast<int>(hit.method)];
    return counts;
}

std::optional<MethodCounts> MatchEngine::countSurname(std::size_t fam) const
{
    // Returns nullopt when no table was built, or when this surname can be cut and its sums do not
    // simply add.
    if (!m_completions || !neverCut(fam))
        return std::nullopt;
    return m_completions->countFor(m_fams[fam].sums);
}

} // namespace morvane
