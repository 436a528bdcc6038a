#pragma once

// The search run: every Combination of a surname, a first name and a patronymic, scored under
// methods 1, 2 and 3 in turn until one gives 666; each match is counted and written to its page.

#include "report/letter_pages.h"
#include "scoring/letters.h"
#include "search/entry_sums.h"
#include "search/input_lists.h"
#include "search/run_window.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace morvane {

struct MatchCounts {
    std::int64_t total = 0;
    /// Indexed by method number 1..3; element 0 is unused.
    std::array<std::int64_t, 4> byMethod{};
    /// Indexed by the folded first byte of the Combination.
    std::array<std::int64_t, 256> byLetter{};
};

class SearchRun {
public:
    explicit SearchRun(RunWindow& window);

    /// Runs the search over `lists` and writes the pages into programDir/out. Returns once the
    /// closing message is dismissed. A file error ends the run: the open pages are closed, the
    /// window's controls restored, and the error is raised to the caller without a closing message.
    void run(const InputLists& lists, const std::filesystem::path& programDir);

    /// The cancel button: the run stops after the Combination it is scoring.
    void requestStop() { m_stopRequested = true; }

    const MatchCounts& counts() const { return m_counts; }

private:
    /// Goes through every Combination; false when a stop ended it early.
    bool searchAll(const InputLists& lists, LetterPages& pages);
    void recordMatch(LetterPages& pages, std::string_view combination, Method method);
    void addCounts(unsigned char letter, const MethodCounts& counts);
    /// Writes the panels whose counts changed since they were last written.
    void showCounts();
    /// Moves the bar to the surname and lets the window handle what is waiting.
    void letWindowWork(std::size_t fam);

    RunWindow& m_window;
    MatchCounts m_counts;
    MatchCounts m_shownCounts;
    std::string m_panelText; // reused for every panel text
    bool m_listsOn = false;
    bool m_stopRequested = false;
};

} // namespace morvane
