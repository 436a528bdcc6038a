#pragma once

// The search run: every Combination of a surname, a first name and a patronymic, scored under
// methods 1, 2 and 3 in turn until one gives the target (666 unless the run is given another);
// each match is counted and written to its page.

#include "report/letter_pages.h"
#include "scoring/letters.h"
#include "scoring/sums.h"
#include "lists/input_lists.h"
#include "report/match_export.h"
#include "run/run_window.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

class MatchEngine;

struct MatchCounts {
    std::int64_t total = 0;
    PerMethod<std::int64_t> byMethod;
    /// Indexed by the folded first byte of the Combination.
    std::array<std::int64_t, 256> byLetter{};
};

/// A status panel's text, a label and a count, kept up to date in place: a count that grows by
/// one changes a digit or two instead of being written out anew.
class PanelText {
public:
    explicit PanelText(std::string label);

    /// Makes the text show `count`; false when it showed it already.
    bool show(std::int64_t count);
    /// Forgets the count, as a new run starts counting again.
    void reset();
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::size_t m_labelSize;
    std::int64_t m_count = 0; // the count the text shows; none is shown before the first
};

/// What a run may do beyond what the window asks for.
struct RunOptions {
    /// The sum that makes a match.
    int target = kMatchTarget;
    /// Where every match is also written for other tools, in the format its name asks for.
    std::optional<std::filesystem::path> exportFile;
};

class SearchRun {
public:
    explicit SearchRun(RunWindow& window);

    /// Runs the search over `lists` and writes the pages into programDir/out. Returns once the
    /// closing message is dismissed. A file error ends the run: the open pages are closed, the
    /// window's controls restored, and the error is raised to the caller without a closing message.
    void run(const InputLists& lists, const std::filesystem::path& programDir, const RunOptions& options = {});

    /// The cancel button: the run stops after the Combination it is scoring.
    void requestStop() { m_stopRequested = true; }

    const MatchCounts& counts() const { return m_counts; }

private:
    /// Goes through every Combination; false when a stop ended it early.
    bool searchAll(const InputLists& lists, LetterPages& pages, MatchExport* matchExport);
    /// The lists on or an export: every match in Combination order, each written out.
    bool listAll(const InputLists& lists, MatchEngine& engine, LetterPages& pages, MatchExport* matchExport);
    /// The lists off: the counts alone.
    bool countAll(const InputLists& lists, MatchEngine& engine);
    /// Each match is written to its page (with the lists on), to the export (if any) and counted
    /// on its own. The first `pairSize` bytes of the Combination are those of its surname and first name.
    void recordMatch(LetterPages& pages, MatchExport* matchExport, std::string_view combination, std::size_t pairSize,
                     Method method, const SourceLines& lines);
    void addCounts(unsigned char letter, const MethodCounts& counts);
    /// Writes the panels whose counts changed since they were last written; the others keep
    /// their texts, even those of an earlier run.
    void showCounts();
    /// Moves the bar to the surname and lets the window handle what is waiting.
    void letWindowWork(std::size_t fam);

    RunWindow& m_window;
    MatchCounts m_counts;
    std::array<PanelText, 4> m_panels{PanelText("Найдено соответствий: "), PanelText("Методом 1:"),
                                      PanelText("Методом 2:"), PanelText("Методом 3:")};
    bool m_listsOn = false;
    int m_target = kMatchTarget;
    bool m_stopRequested = false;
};

} // namespace morvane
