#include "engine/match_counting.h"

#include "engine/completion_table.h"

#include <map>

namespace morvane {

namespace {

// What looking up one pair costs against visiting one (first-name sums, patronymic sums)
// combination of a table, roughly, as measured.
constexpr double kPairCost = 4;

class Counter {
public:
    Counter(MatchEngine& engine, const std::function<void(std::size_t, const MethodCounts&)>& add,
            const std::function<bool(std::size_t)>& keepGoing)
        : m_engine(engine)
        , m_add(add)
        , m_keepGoing(keepGoing)
    {
    }

    bool countAll()
    {
        const RoomSums& fams = m_engine.fams();
        const std::size_t longestName = longest(m_engine.names());
        const std::size_t longestOtch = longest(m_engine.otchs());
        // Surnames whose Combinations are never cut take one table; the others one per length,
        // since the room left for the first name and patronymic depends on it.
        std::vector<std::size_t> neverCut;
        std::array<std::vector<std::size_t>, kMaxCombinationBytes + 1> byLength;
        for (std::size_t fam = 0; fam < fams.size(); ++fam) {
            if (fams.length(fam) + 1 + longestName + 1 + longestOtch <= kMaxCombinationBytes)
                neverCut.push_back(fam);
            else
                byLength[fams.length(fam)].push_back(fam);
        }
        if (!countSurnames(neverCut, wholeBlocks()))
            return false;
        for (std::size_t length = 0; length < byLength.size(); ++length) {
            if (!byLength[length].empty() && !countSurnames(byLength[length], blocksAfter(length)))
                return false;
        }
        return true;
    }

private:
    static std::size_t longest(const RoomSums& list)
    {
        std::size_t length = 0;
        for (std::size_t entry = 0; entry < list.size(); ++entry)
            length = std::max(length, list.length(entry));
        return length;
    }

    /// The patronymics' sums at a room, counted.
    std::span<const CompletionTable::SumCount> otchsAt(std::size_t room)
    {
        std::vector<CompletionTable::SumCount>& counts = m_otchsAt[room];
        if (counts.empty()) {
            const RoomSums& otchs = m_engine.otchs();
            std::vector<Sums> sums;
            sums.reserve(otchs.size());
            for (std::size_t otch = 0; otch < otchs.size(); ++otch)
                sums.push_back(otchs.at(otch, room));
            counts = CompletionTable::countSums(std::move(sums));
        }
        return counts;
    }

    std::vector<CompletionTable::Block> wholeBlocks()
    {
        const RoomSums& names = m_engine.names();
        std::vector<Sums> sums;
        sums.reserve(names.size());
        for (std::size_t name = 0; name < names.size(); ++name)
            sums.push_back(names.full(name));
        return {{CompletionTable::countSums(std::move(sums)), otchsAt(kMaxCombinationBytes)}};
    }

    /// The completions after a surname of `famLength` bytes: first names by the room they leave.
    std::vector<CompletionTable::Block> blocksAfter(std::size_t famLength)
    {
        const RoomSums& names = m_engine.names();
        std::map<std::size_t, std::vector<Sums>> namesByRoom;
        for (std::size_t name = 0; name < names.size(); ++name)
            namesByRoom[otchRoomAfter(famLength, names.length(name))].push_back(
                names.at(name, nameRoomAfter(famLength)));
        std::vector<CompletionTable::Block> blocks;
        for (auto& [room, sums] : namesByRoom)
            blocks.push_back({CompletionTable::countSums(std::move(sums)), otchsAt(room)});
        return blocks;
    }

    bool countSurnames(const std::vector<std::size_t>& surnames, const std::vector<CompletionTable::Block>& blocks)
    {
        if (surnames.empty())
            return true;
        const double pairs = static_cast<double>(surnames.size()) * static_cast<double>(m_engine.names().size());
        if (CompletionTable::cost(blocks, m_engine.target()) <= kPairCost * pairs)
            return lookUp(surnames, blocks);
        for (const std::size_t fam : surnames) {
            for (std::size_t name = 0; name < m_engine.names().size(); ++name) {
                m_add(fam, m_engine.countPair(fam, name));
                if (!m_keepGoing(m_counted))
                    return false;
            }
            ++m_counted;
        }
        return true;
    }

    bool lookUp(const std::vector<std::size_t>& surnames, const std::vector<CompletionTable::Block>& blocks)
    {
        std::vector<Sums> sums;
        sums.reserve(surnames.size());
        for (const std::size_t fam : surnames)
            sums.push_back(m_engine.fams().full(fam));
        const std::optional<CompletionTable> table =
            CompletionTable::build(blocks, sums, m_engine.target(), [this] { return m_keepGoing(m_counted); });
        if (!table)
            return false;
        for (const std::size_t fam : surnames) {
            m_add(fam, table->countFor(m_engine.fams().full(fam)));
            ++m_counted;
        }
        return m_keepGoing(m_counted);
    }

    MatchEngine& m_engine;
    const std::function<void(std::size_t, const MethodCounts&)>& m_add;
    const std::function<bool(std::size_t)>& m_keepGoing;
    std::array<std::vector<CompletionTable::SumCount>, kMaxCombinationBytes + 1> m_otchsAt;
    std::size_t m_counted = 0;
};

} // namespace

bool countMatches(MatchEngine& engine, const std::function<void(std::size_t fam, const MethodCounts&)>& add,
                  const std::function<bool(std::size_t surnamesCounted)>& keepGoing)
{
    return Counter(engine, add, keepGoing).countAll();
}

} // namespace morvane
