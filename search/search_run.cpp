/*
 * Drives one search run over every surname and first name. It prepares the output directory and
 * report, then either writes each match with its Combination text into letter pages or only counts
 * matches by method and first letter. Window controls are locked during the run and restored on
 * every exit, and counts show in status panels. Events are processed at paced intervals so a stop
 * request set meanwhile ends the loops.
 */
#include "search/search_run.h"

#include "report/run_report.h"
#include "search/match_engine.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace morvane {

namespace {

/// Says when about `interval` has passed since it last said so. The clock is read only every
/// `callsPerLook` calls, so that asking costs next to nothing.
class Pacer {
public:
    explicit Pacer(std::chrono::milliseconds interval, unsigned callsPerLook = 64)
        : m_interval(interval)
        , m_callsPerLook(callsPerLook)
    {
    }

    // Calls return false without reading the clock until the callsPerLook-th; that one reads it
    // and says true only if interval has passed since the last true or since construction.
    bool due()
    {
        if (++m_calls < m_callsPerLook)
            return false;
        m_calls = 0;
        const auto now = Clock::now();
        if (now - m_last < m_interval)
            return false;
        m_last = now;
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds m_interval;
    unsigned m_callsPerLook;
    unsigned m_calls = 0;
    Clock::time_point m_last = Clock::now();
};

/// Copies as much of `text` as still fits after the `used` bytes of a Combination.
std::size_t appendCut(std::array<char, kMaxCombinationBytes>& buffer, std::size_t used, std::string_view text)
{
    // used must not exceed the buffer size, and text past the end is dropped: with a 255-byte
    // buffer, used 250 and 10 bytes of text copies 5 and returns 255.
    const std::size_t count = std::min(text.size(), buffer.size() - used);
    std::copy_n(text.data(), count, buffer.data() + used);
    return used + count;
}

/// The folded first byte of every Combination of a surname.
unsigned char letterOf(const std::string& fam)
{
    // An empty surname's Combinations begin with the space after it, so the space is the byte
    // folded.
    return foldLetter(static_cast<unsigned char>(fam.empty() ? ' ' : fam.front()));
}

void appendNumber(std::string& text, std::int64_t number)
{
    // 24 bytes hold any 64-bit integer in decimal, sign included, so to_chars has room here.
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

} // namespace

SearchRun::SearchRun(RunWindow& window)
    : m_window(window)
{
}

void SearchRun::run(const InputLists& lists, const std::filesystem::path& programDir)
{
    const std::filesystem::path outDir = programDir / "out";

    m_window.setStartVisible(false);
    m_window.setListsCheckEnabled(false);
    // The check box stays disabled until the run ends, so one look at it holds for the whole run.
    m_listsOn = m_window.listsChecked();
    // The controls are restored after success and before an exception is rethrown, and the
    // completion message shows only on success.
    const auto restoreControls = [this] {
        m_window.setListsCheckEnabled(true);
        m_window.setStartVisible(true);
    };
    try {
        m_stopRequested = false;
        m_counts = {};
        m_shownCounts = {};
        // The previous run's letter files are cleared before the directory is made sure to exist.
        clearLetterFiles(outDir);
        std::error_code ignored; // a missing directory shows up as the failure to create the index page
        std::filesystem::create_directory(outDir, ignored);

        RunReport report(outDir, lists.fams, lists.names, lists.otchs);
        m_window.setProgressPosition(0);
        m_window.setProgressMinimum(0);
        m_window.setProgressMaximum(static_cast<std::int64_t>(lists.fams.size()));

        LetterPages pages(outDir);
        // false means a stop was requested: the progress bar stays where it stopped, but the
        // report still gets the counts so far.
        const bool finished = searchAll(lists, pages);
        showCounts();
        if (finished)
            m_window.setProgressPosition(m_window.progressMaximum());

        report.finish({lists.fams.size(), lists.names.size(), lists.otchs.size(), m_counts.total, m_counts.byLetter});
        pages.close();
    } catch (...) {
        restoreControls();
        throw;
    }
    restoreControls();
    m_window.showMessage("Поиск соответствий завершен", "Поиск завершен");
}

bool SearchRun::searchAll(const InputLists& lists, LetterPages& pages)
{
    // Whole-surname counting is prepared only when lists are off, the only mode that uses it.
    MatchEngine engine(lists, !m_listsOn);
    Pacer eventPacer(std::chrono::milliseconds(50));
    Pacer flushPacer(std::chrono::milliseconds(100));
    std::array<char, kMaxCombinationBytes> combination;

    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        const unsigned char letter = letterOf(lists.fams[i]);
        if (!m_listsOn) {
            // The table's counts cover all of this surname's pairs at once; without them the pairs
            // are counted one by one below.
            if (const auto counts = engine.countSurname(i)) {
                addCounts(letter, *counts);
                if (eventPacer.due())
                    letWindowWork(i);
                if (m_stopRequested)
                    return false;
                continue;
            }
        }
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            if (m_listsOn) {
                const std::span<const Hit> hits = engine.pairMatches(i, j);
                std::size_t prefixSize = 0;
                // The prefix is built only for pairs with hits, and it is cut like the Combination
                // itself.
                if (!hits.empty()) {
                    prefixSize = appendCut(combination, 0, lists.fams[i]);
                    prefixSize = appendCut(combination, prefixSize, " ");
                    prefixSize = appendCut(combination, prefixSize, lists.names[j]);
                    prefixSize = appendCut(combination, prefixSize, " ");
                }
                for (const Hit& hit : hits) {
                    const std::size_t size = appendCut(combination, prefixSize, lists.otchs[hit.otch]);
                    recordMatch(pages, std::string_view(combination.data(), size), hit.method);
                    m_window.setProgressPosition(static_cast<std::int64_t>(i));
                    // Events run after every match so the window keeps pace with the output, while
                    // flushing waits on its own pacer.
                    m_window.processEvents();
                    if (flushPacer.due())
                        pages.flush();
                    if (m_stopRequested)
                        return false;
                }
            } else {
                addCounts(letter, engine.countPair(i, j));
            }
            // This is checked per pair, so a long stretch without matches still lets the window
            // respond and a stop arrive.
            if (eventPacer.due()) {
                pages.flush();
                letWindowWork(i);
            }
            if (m_stopRequested)
                return false;
        }
    }
    return true;
}

void SearchRun::recordMatch(LetterPages& pages, std::string_view combination, Method method)
{
    // Each match counts once, under its method and the folded first byte of its Combination.
    if (m_listsOn)
        pages.append(combination, method);
    MethodCounts counts;
    counts.byMethod[static_cast<int>(method)] = 1;
    addCounts(foldLetter(static_cast<unsigned char>(combination.front())), counts);
    showCounts();
}

void SearchRun::addCounts(unsigned char letter, const MethodCounts& counts)
{
    const std::int64_t total = counts.total();
    m_counts.total += total;
    for (int method = 1; method <= 3; ++method)
        m_counts.byMethod[method] += counts.byMethod[method];
    // The per-letter tally adds all methods together.
    m_counts.byLetter[letter] += total;
}

void SearchRun::showCounts()
{
    // A panel is written only when its count changed: the others keep their texts, even those
    // of an earlier run.
    if (m_counts.total != m_shownCounts.total) {
        // m_panelText is reused from call to call; panel 0 holds the total, and panels 1 to 3 hold
        // the methods.
        m_panelText = "Найдено соответствий: ";
        appendNumber(m_panelText, m_counts.total);
        m_window.setPanelText(0, m_panelText);
    }
    for (int method = 1; method <= 3; ++method) {
        if (m_counts.byMethod[method] == m_shownCounts.byMethod[method])
            continue;
        m_panelText = "Методом ";
        appendNumber(m_panelText, method);
        m_panelText += ':';
        appendNumber(m_panelText, m_counts.byMethod[method]);
        m_window.setPanelText(method, m_panelText);
    }
    // Updated after writing, so the next call rewrites only what changed since this one.
    m_shownCounts.total = m_counts.total;
    m_shownCounts.byMethod = m_counts.byMethod;
}

void SearchRun::letWindowWork(std::size_t fam)
{
    // Counts are shown before events run, and the caller checks the stop flag right after this
    // returns.
    showCounts();
    m_window.setProgressPosition(static_cast<std::int64_t>(fam));
    m_window.processEvents();
}

} // namespace morvane
