#include "run/search_run.h"

#include "engine/match_counting.h"
#include "engine/match_engine.h"
#include "files/file_system.h"
#include "report/letter_pages.h"
#include "report/match_export.h"
#include "report/method_pages.h"
#include "report/run_report.h"
#include "run/pacer.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace morvane {

namespace {

void flushAll(const std::vector<MatchWriter*>& writers)
{
    for (MatchWriter* writer : writers)
        writer->flush();
}

/// Copies as much of `text` as still fits after the `used` bytes of a Combination.
std::size_t appendCut(std::array<char, kMaxCombinationBytes>& buffer, std::size_t used, std::string_view text)
{
    const std::size_t count = std::min(text.size(), buffer.size() - used);
    std::copy_n(text.data(), count, buffer.data() + used);
    return used + count;
}

/// The folded first byte of every Combination of a surname.
unsigned char letterOf(std::string_view fam)
{
    return foldLetter(static_cast<unsigned char>(fam.empty() ? ' ' : fam.front()));
}

// How often the run lets the window work when no match does so, and hands the pages to the system.
constexpr auto kEventInterval = std::chrono::milliseconds(10);
constexpr auto kFlushInterval = std::chrono::milliseconds(100);

} // namespace

SearchRun::SearchRun(RunWindow& window)
    : m_window(window)
{
}

RunResult SearchRun::run(const InputLists& lists, const std::filesystem::path& workFolder, const RunOptions& options)
{
    m_target = options.target;

    m_stopRequested = false;
    m_result = {};
    m_window.setStartVisible(false);
    m_window.setPagesCheckEnabled(false);
    // Shown before any work: what the user sees is what a second click of a double click hits.
    m_window.processEvents();
    const auto restoreControls = [this] {
        m_window.setPagesCheckEnabled(true);
        m_window.setStartVisible(true);
    };
    try {
        for (PanelText& panel : m_panels)
            panel.reset();
        // Made first: an export that cannot be written fails the run before a page is touched.
        std::optional<MatchExport> matchExport;
        if (options.exportFile) {
            std::array<std::filesystem::path, kListFileNames.size()> listFiles;
            for (std::size_t i = 0; i < listFiles.size(); ++i)
                listFiles[i] = workFolder / kListFileNames[i];
            matchExport.emplace(*options.exportFile, exportFormatOf(*options.exportFile), listFiles);
        }
        // Nothing is deleted before the folder is locked and every page name is known to be free
        // of folders and the like.
        // Held open from here on: every page goes into this very folder, whatever is renamed meanwhile.
        const Folder out = Folder::create(workFolder / "out");
        const FolderLock lock(out);
        checkReportNames(out);
        const OldPages oldPages =
            clearLetterFiles(out, [this](const std::string& warning) { m_window.showWarning(warning); });

        m_window.setProgressPosition(0);
        m_window.setProgressMinimum(0);
        m_window.setProgressMaximum(static_cast<std::int64_t>(lists.fams.size()));
        // The list pages are written whole: a stop asked for meanwhile ends the run after them.
        Pacer listPacer(kEventInterval);
        RunReport report(out, lists.fams, lists.names, lists.otchs, m_target, [&] {
            if (listPacer.due())
                letWindowWork(0);
        });

        LetterPages pages(out, oldPages, m_target);
        std::vector<MatchWriter*> writers;
        if (options.matchPages)
            writers.push_back(&pages);
        if (matchExport)
            writers.push_back(&*matchExport);
        // A stop that came at the first look ends the run here, the normal way.
        const bool finished = !m_stopRequested && search(lists, writers);
        showCounts();
        m_result.stopped = !finished;
        if (finished) {
            m_result.surnamesSearched = lists.fams.size();
            m_window.setProgressPosition(static_cast<std::int64_t>(lists.fams.size()));
        }

        const MatchCounts& counts = m_result.counts;
        report.finish({lists.fams.size(), lists.names.size(), lists.otchs.size(), counts.total, counts.byLetter});
        pages.close();
        writeMissingMethodPages(out);
        if (matchExport)
            matchExport->finish(!finished);
    } catch (...) {
        restoreControls();
        throw;
    }
    restoreControls();
    m_window.showMessage("Поиск соответствий завершен", "Поиск завершен");
    return m_result;
}

bool SearchRun::search(const InputLists& lists, const std::vector<MatchWriter*>& writers)
{
    // The pages and the export name themselves when they run out of memory; what is left is the
    // search's own indexes and tables.
    try {
        Pacer eventPacer(kEventInterval);
        std::optional<MatchEngine> engine;
        try {
            engine.emplace(lists, m_target, [&](double) {
                if (eventPacer.due())
                    letWindowWork(0);
                return !m_stopRequested;
            });
        } catch (const WorkStopped&) {
            return false;
        }
        return writers.empty() ? countAll(lists, *engine, eventPacer) : listAll(lists, *engine, writers, eventPacer);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(writers.empty() ? "Cannot count the matches. Not enough memory"
                                                 : "Cannot search the lists. Not enough memory");
    }
}

bool SearchRun::listAll(const InputLists& lists, MatchEngine& engine, const std::vector<MatchWriter*>& writers,
                        Pacer& eventPacer)
{
    Pacer flushPacer(kFlushInterval);
    std::array<char, kMaxCombinationBytes> combination;
    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        m_result.surnamesSearched = i;
        const unsigned char letter = letterOf(lists.fams[i]);
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            const std::span<const Hit> hits = engine.pairMatches(i, j);
            std::size_t prefixSize = 0;
            if (!hits.empty()) {
                prefixSize = appendCut(combination, 0, lists.fams[i]);
                prefixSize = appendCut(combination, prefixSize, " ");
                prefixSize = appendCut(combination, prefixSize, lists.names[j]);
                prefixSize = appendCut(combination, prefixSize, " ");
                const std::string_view prefix(combination.data(), prefixSize);
                const Sums prefixSums = sumsOf(prefix);
                for (MatchWriter* writer : writers)
                    writer->beginPair(prefix, prefixSums, letter);
            }
            for (const Hit& hit : hits) {
                const std::string_view rest =
                    std::string_view(lists.otchs[hit.otch]).substr(0, kMaxCombinationBytes - prefixSize);
                for (MatchWriter* writer : writers)
                    writer->add(rest, hit.method, {i + 1, j + 1, hit.otch + 1});
                MethodCounts counts;
                counts.byMethod[hit.method] = 1;
                addCounts(letter, counts);
                showCounts();
                // After every match, as the window expects; the window itself decides how often
                // it handles its events.
                m_window.setProgressPosition(static_cast<std::int64_t>(i));
                m_window.processEvents();
                if (flushPacer.due())
                    flushAll(writers);
                if (m_stopRequested)
                    return false;
            }
            if (eventPacer.due()) {
                if (flushPacer.due())
                    flushAll(writers);
                letWindowWork(i);
                if (m_stopRequested)
                    return false;
            }
        }
    }
    return true;
}

bool SearchRun::countAll(const InputLists& lists, MatchEngine& engine, Pacer& eventPacer)
{
    return countMatches(
        engine,
        [&](std::size_t fam, const MethodCounts& counts) {
            addCounts(letterOf(lists.fams[fam]), counts);
        },
        [&](const CountingProgress& progress) {
            m_result.surnamesSearched = progress.surnamesCounted;
            // The bar follows the work done, and reaches its end only once the run does.
            if (eventPacer.due())
                letWindowWork(std::min(static_cast<std::size_t>(progress.surnames), lists.fams.size() - 1));
            return !m_stopRequested;
        });
}

void SearchRun::addCounts(unsigned char letter, const MethodCounts& counts)
{
    const std::int64_t total = counts.total();
    m_result.counts.total += total;
    for (const Method method : kMethods)
        m_result.counts.byMethod[method] += counts.byMethod[method];
    m_result.counts.byLetter[letter] += total;
}

void SearchRun::showCounts()
{
    if (m_panels[0].show(m_result.counts.total))
        m_window.setPanelText(0, m_panels[0].text());
    for (const Method method : kMethods) {
        const std::size_t panel = methodIndex(method) + 1;
        if (m_panels[panel].show(m_result.counts.byMethod[method]))
            m_window.setPanelText(panel, m_panels[panel].text());
    }
}

void SearchRun::letWindowWork(std::size_t fam)
{
    showCounts();
    m_window.setProgressPosition(static_cast<std::int64_t>(fam));
    m_window.processEvents();
}

} // namespace morvane
