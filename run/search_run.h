#pragma once

// The search run: every Combination of a surname, a first name and a patronymic, scored under
// methods 1, 2 and 3 in turn until one gives the target (666 unless the run is given another);
// each match is counted and written to its page.

#include "lists/input_lists.h"
#include "run/pacer.h"
#include "run/panel_text.h"
#include "run/run_window.h"
#include "scoring/letters.h"
#include "scoring/sums.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace morvane {

class MatchEngine;
class MatchWriter;

struct MatchCounts {
    std::int64_t total = 0;
    PerMethod<std::int64_t> byMethod;
    /// Indexed by the folded first byte of the Combination.
    std::array<std::int64_t, 256> byLetter{};
};

/// Everything that shapes a run.
struct RunOptions {
    /// The sum that makes a match.
    int target = kMatchTarget;
    /// Whether every match is written to its letter's page; without, the matches are only counted.
    bool matchPages = true;
    /// Where every match is also written for other tools, in the format its name asks for.
    std::optional<std::filesystem::path> exportFile;
};

/// What a run did.
struct RunResult {
    MatchCounts counts;
    /// A request to stop ended it before the last surname.
    bool stopped = false;
    /// The surnames whose Combinations were all searched.
    std::size_t surnamesSearched = 0;
};

class SearchRun {
public:
    explicit SearchRun(RunWindow& window);

    /// Runs the search over `lists` and writes the pages into workFolder/out. Returns once the
    /// closing message is dismissed. A file error ends the run: the open pages are closed, the
    /// window's controls restored, and the error is raised to the caller without a closing message.
    RunResult run(const InputLists& lists, const std::filesystem::path& workFolder, const RunOptions& options = {});

    /// The cancel button: the run stops after the Combination it is scoring.
    void requestStop() { m_stopRequested = true; }

    /// The counts so far, for a window that shows them while the run goes on.
    const MatchCounts& counts() const { return m_result.counts; }

private:
    /// Builds the engine and goes through every Combination; false when a stop ended it early.
    bool search(const InputLists& lists, const std::vector<MatchWriter*>& writers);
    /// Each match handed to `writers`.
    bool listAll(const InputLists& lists, MatchEngine& engine, const std::vector<MatchWriter*>& writers,
                 Pacer& eventPacer);
    /// No writers: the counts alone.
    bool countAll(const InputLists& lists, MatchEngine& engine, Pacer& eventPacer);
    void addCounts(unsigned char letter, const MethodCounts& counts);
    /// Writes the panels whose counts changed since they were last written; the others keep
    /// their texts, even those of an earlier run.
    void showCounts();
    /// Moves the bar to the surname and lets the window handle what is waiting.
    void letWindowWork(std::size_t fam);

    RunWindow& m_window;
    RunResult m_result;
    std::array<PanelText, 4> m_panels{PanelText("Найдено соответствий: "), PanelText("Методом 1:"),
                                      PanelText("Методом 2:"), PanelText("Методом 3:")};
    int m_target = kMatchTarget;
    bool m_stopRequested = false;
};

} // namespace morvane
