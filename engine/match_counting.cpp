#include "engine/match_counting.h"

#include "engine/completion_table.h"

#include <algorithm>
#include <map>

namespace morvane {

namespace {

// What looking up one pair costs against visiting one (first-name sums, patronymic sums)
// combination of a table, roughly, as measured.
constexpr double kPairCost = 4;
// And looking up one surname's counts in a finished table.
constexpr double kLookUpCost = 64;

class Counter {
public:
    Counter(MatchEngine& engine, const std::function<void(std::size_t, const MethodCounts&)>& add,
            const std::function<bool(const CountingProgress&)>& keepGoing)
        : m_engine(engine)
        , m_add(add)
        , m_keepGoing(keepGoing)
        , m_betweenGroups([this](double) { return m_keepGoing(progress(0)); })
    {
    }

    bool countAll()
    {
        try {
            countGroups();
        } catch (const WorkStopped&) {
            return false;
        }
        return true;
    }

private:
    void countGroups()
    {
        WorkPace pace(m_betweenGroups, 0);
        const RoomSums& fams = m_engine.fams();
        const std::size_t longestName = longest(m_engine.names(), pace);
        const std::size_t longestOtch = longest(m_engine.otchs(), pace);
        // Surnames whose Combinations are never cut take one table; the others one per length,
        // since the room left for the first name and patronymic depends on it. Longest first, the
        // never cut are the last surnames and the others come in runs of one length.
        const std::span<const EntryNumber> order = fams.longestFirst();
        const auto neverCut = std::partition_point(order.begin(), order.end(), [&](EntryNumber fam) {
            return fams.length(fam) + 1 + longestName + 1 + longestOtch > kMaxCombinationBytes;
        });
        for (auto run = order.begin(); run != neverCut;) {
            const std::size_t length = fams.length(*run);
            const auto runEnd =
                std::partition_point(run, neverCut, [&](EntryNumber fam) { return fams.length(fam) == length; });
            countSurnames({run, runEnd}, blocksAfter(length));
            run = runEnd;
        }
        if (neverCut != order.end())
            countSurnames({neverCut, order.end()}, wholeBlocks());
    }

    static std::size_t longest(const RoomSums& list, WorkPace& pace)
    {
        std::size_t length = 0;
        for (std::size_t entry = 0; entry < list.size(); ++entry) {
            length = std::max(length, list.length(entry));
            pace.advance(1);
        }
        return length;
    }

    /// Where the count has come when `share` of the work of the group being counted is done.
    CountingProgress progress(double share) const
    {
        const double done = static_cast<double>(m_groupStart) + share * static_cast<double>(m_groupSize);
        return {m_counted, std::max(done, static_cast<double>(m_counted))};
    }

    /// The patronymics' sums at a room, counted.
    std::span<const CompletionTable::SumCount> otchsAt(std::size_t room)
    {
        std::vector<CompletionTable::SumCount>& counts = m_otchsAt[room];
        if (counts.empty()) {
            WorkPace pace(m_betweenGroups, 0);
            const RoomSums& otchs = m_engine.otchs();
            std::vector<Sums> sums;
            sums.reserve(otchs.size());
            for (std::size_t otch = 0; otch < otchs.size(); ++otch) {
                sums.push_back(otchs.at(otch, room));
                pace.advance(1);
            }
            counts = CompletionTable::countSums(std::move(sums), m_betweenGroups);
        }
        return counts;
    }

    std::vector<CompletionTable::Block> wholeBlocks()
    {
        WorkPace pace(m_betweenGroups, 0);
        const RoomSums& names = m_engine.names();
        std::vector<Sums> sums;
        sums.reserve(names.size());
        for (std::size_t name = 0; name < names.size(); ++name) {
            sums.push_back(names.full(name));
            pace.advance(1);
        }
        return {{CompletionTable::countSums(std::move(sums), m_betweenGroups), otchsAt(kMaxCombinationBytes)}};
    }

    /// The completions after a surname of `famLength` bytes: first names by the room they leave.
    std::vector<CompletionTable::Block> blocksAfter(std::size_t famLength)
    {
        WorkPace pace(m_betweenGroups, 0);
        const RoomSums& names = m_engine.names();
        std::map<std::size_t, std::vector<Sums>> namesByRoom;
        for (std::size_t name = 0; name < names.size(); ++name) {
            namesByRoom[otchRoomAfter(famLength, names.length(name))].push_back(
                names.at(name, nameRoomAfter(famLength)));
            pace.advance(1);
        }
        std::vector<CompletionTable::Block> blocks;
        for (auto& [room, sums] : namesByRoom)
            blocks.push_back({CompletionTable::countSums(std::move(sums), m_betweenGroups), otchsAt(room)});
        return blocks;
    }

    void countSurnames(std::span<const EntryNumber> surnames, const std::vector<CompletionTable::Block>& blocks)
    {
        m_groupStart = m_counted;
        m_groupSize = surnames.size();
        const double pairs = static_cast<double>(surnames.size()) * static_cast<double>(m_engine.names().size());
        const double tableCost = CompletionTable::cost(blocks, m_engine.target());
        if (tableCost <= kPairCost * pairs) {
            lookUp(surnames, blocks, tableCost);
        } else {
            WorkPace pace([this](double share) { return m_keepGoing(progress(share)); }, kPairCost * pairs);
            for (const EntryNumber fam : surnames) {
                for (std::size_t name = 0; name < m_engine.names().size(); ++name) {
                    m_add(fam, m_engine.countPair(fam, name));
                    pace.advance(kPairCost);
                }
                ++m_counted;
            }
        }
        if (!m_keepGoing(progress(1)))
            throw WorkStopped{};
    }

    /// The surnames' sums, each value once: the table is built for those, and they take memory
    /// by how many values there are, a few thousand in real lists, not by the surnames.
    std::vector<Sums> distinctSums(std::span<const EntryNumber> surnames)
    {
        WorkPace pace(m_betweenGroups, 0);
        std::vector<Sums> sums;
        const auto keepDistinct = [&] {
            sortInPieces(sums, pace);
            sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
        };
        std::size_t distinctAt = std::size_t{1} << 16;
        for (const EntryNumber fam : surnames) {
            sums.push_back(m_engine.fams().full(fam));
            if (sums.size() == distinctAt) {
                keepDistinct();
                distinctAt = std::max(distinctAt, 2 * sums.size());
            }
            pace.advance(1);
        }
        keepDistinct();
        return sums;
    }

    void lookUp(std::span<const EntryNumber> surnames, const std::vector<CompletionTable::Block>& blocks,
                double tableCost)
    {
        // The group's share of the work that building the table takes, the rest looking up.
        const double lookUps = kLookUpCost * static_cast<double>(surnames.size());
        const double building = (tableCost + static_cast<double>(surnames.size())) / (tableCost + lookUps);
        const std::optional<CompletionTable> table =
            CompletionTable::build(blocks, distinctSums(surnames), m_engine.target(),
                                   [&](double share) { return m_keepGoing(progress(share * building)); });
        if (!table)
            throw WorkStopped{};
        WorkPace pace([&](double share) { return m_keepGoing(progress(building + share * (1 - building))); }, lookUps);
        for (const EntryNumber fam : surnames) {
            m_add(fam, table->countFor(m_engine.fams().full(fam)));
            ++m_counted;
            pace.advance(kLookUpCost);
        }
    }

    MatchEngine& m_engine;
    const std::function<void(std::size_t, const MethodCounts&)>& m_add;
    const std::function<bool(const CountingProgress&)>& m_keepGoing;
    // Asked where no group is being counted: the work of sorting the entries' sums.
    KeepGoing m_betweenGroups;
    std::array<std::vector<CompletionTable::SumCount>, kMaxCombinationBytes + 1> m_otchsAt;
    std::size_t m_counted = 0;
    std::size_t m_groupStart = 0;
    std::size_t m_groupSize = 0;
};

} // namespace

bool countMatches(MatchEngine& engine, const std::function<void(std::size_t fam, const MethodCounts&)>& add,
                  const std::function<bool(const CountingProgress&)>& keepGoing)
{
    return Counter(engine, add, keepGoing).countAll();
}

} // namespace morvane
