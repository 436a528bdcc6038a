#include "run/search_run.h"

#include "report/method_pages.h"
#include "report/run_report.h"
#include "scoring/append_number.h"
#include "engine/match_counting.h"
#include "engine/match_engine.h"
#include "run/pacer.h"

#include <algorithm>

namespace morvane {

namespace {

/// Copies as much of `text` as still fits after the `used` bytes of a Combination.
std::size_t appendCut(std::array<char, kMaxCombinationBytes>& buffer, std::size_t used, std::string_view text)
{
    const std::size_t count = std::min(text.size(), buffer.size() - used);
    std::copy_n(text.data(), count, buffer.data() + used);
    return used + count;
}

/// The folded first byte of every Combination of a surname.
unsigned char letterOf(const std::string& fam)
{
    return foldLetter(static_cast<unsigned char>(fam.empty() ? ' ' : fam.front()));
}

// How often the run lets the window work when no match does so, and hands the pages to the system.
constexpr auto kEventInterval = std::chrono::milliseconds(10);
constexpr auto kFlushInterval = std::chrono::milliseconds(100);

} // namespace

PanelText::PanelText(std::string label)
    : m_text(std::move(label))
    , m_labelSize(m_text.size())
{
}

bool PanelText::show(std::int64_t count)
{
    if (count == m_count)
        return false;
    if (count == m_count + 1 && m_text.size() > m_labelSize) {
        // One more: add one to the digits at the end, carrying to the left.
        std::size_t digit = m_text.size();
        while (digit > m_labelSize && m_text[digit - 1] == '9')
            m_text[--digit] = '0';
        if (digit == m_labelSize)
            m_text.insert(m_labelSize, 1, '1');
        else
            ++m_text[digit - 1];
    } else {
        m_text.resize(m_labelSize);
        appendNumber(m_text, count);
    }
    m_count = count;
    return true;
}

void PanelText::reset()
{
    m_text.resize(m_labelSize);
    m_count = 0;
}

SearchRun::SearchRun(RunWindow& window)
    : m_window(window)
{
}

void SearchRun::run(const InputLists& lists, const std::filesystem::path& programDir, const RunOptions& options)
{
    m_target = options.target;
    const std::filesystem::path outDir = programDir / "out";

    m_window.setStartVisible(false);
    m_window.setListsCheckEnabled(false);
    // The check box stays disabled until the run ends, so one look at it holds for the whole run.
    m_listsOn = m_window.listsChecked();
    const auto restoreControls = [this] {
        m_window.setListsCheckEnabled(true);
        m_window.setStartVisible(true);
    };
    try {
        m_stopRequested = false;
        m_counts = {};
        for (PanelText& panel : m_panels)
            panel.reset();
        // Made first: an export that cannot be written fails the run before a page is touched.
        std::optional<MatchExport> matchExport;
        if (options.exportFile)
            matchExport.emplace(*options.exportFile, exportFormatOf(*options.exportFile));
        // Nothing is deleted before the folder is locked and every page name is known to be free
        // of folders and the like.
        createFolder(outDir);
        const FolderLock lock(outDir);
        checkReportNames(outDir);
        const OldPages oldPages =
            clearLetterFiles(outDir, [this](const std::string& warning) { m_window.showWarning(warning); });

        RunReport report(outDir, lists.fams, lists.names, lists.otchs, m_target);
        m_window.setProgressPosition(0);
        m_window.setProgressMinimum(0);
        m_window.setProgressMaximum(static_cast<std::int64_t>(lists.fams.size()));

        LetterPages pages(outDir, oldPages, m_target);
        const bool finished = searchAll(lists, pages, matchExport ? &*matchExport : nullptr);
        showCounts();
        if (finished)
            m_window.setProgressPosition(m_window.progressMaximum());

        report.finish({lists.fams.size(), lists.names.size(), lists.otchs.size(), m_counts.total, m_counts.byLetter});
        pages.close();
        writeMissingMethodPages(outDir);
        if (matchExport)
            matchExport->finish(!finished);
    } catch (...) {
        restoreControls();
        throw;
    }
    restoreControls();
    m_window.showMessage("Поиск соответствий завершен", "Поиск завершен");
}

bool SearchRun::searchAll(const InputLists& lists, LetterPages& pages, MatchExport* matchExport)
{
    MatchEngine engine(lists, m_target);
    return m_listsOn || matchExport ? listAll(lists, engine, pages, matchExport) : countAll(lists, engine);
}

bool SearchRun::listAll(const InputLists& lists, MatchEngine& engine, LetterPages& pages, MatchExport* matchExport)
{
    Pacer eventPacer(kEventInterval);
    Pacer flushPacer(kFlushInterval);
    std::array<char, kMaxCombinationBytes> combination;
    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            const std::span<const Hit> hits = engine.pairMatches(i, j);
            std::size_t prefixSize = 0;
            if (!hits.empty()) {
                prefixSize = appendCut(combination, 0, lists.fams[i]);
                prefixSize = appendCut(combination, prefixSize, " ");
                prefixSize = appendCut(combination, prefixSize, lists.names[j]);
                prefixSize = appendCut(combination, prefixSize, " ");
            }
            for (const Hit& hit : hits) {
                const std::size_t size = appendCut(combination, prefixSize, lists.otchs[hit.otch]);
                recordMatch(pages, matchExport, std::string_view(combination.data(), size), prefixSize, hit.method,
                            {i + 1, j + 1, hit.otch + 1});
                // After every match, as the window expects; the window itself decides how often
                // it handles its events.
                m_window.setProgressPosition(static_cast<std::int64_t>(i));
                m_window.processEvents();
                if (flushPacer.due())
                    pages.flush();
                if (m_stopRequested)
                    return false;
            }
            if (eventPacer.due()) {
                if (flushPacer.due())
                    pages.flush();
                letWindowWork(i);
                if (m_stopRequested)
                    return false;
            }
        }
    }
    return true;
}

bool SearchRun::countAll(const InputLists& lists, MatchEngine& engine)
{
    Pacer eventPacer(kEventInterval);
    return countMatches(
        engine, [&](std::size_t fam, const MethodCounts& counts) { addCounts(letterOf(lists.fams[fam]), counts); },
        [&](std::size_t surnamesCounted) {
            if (eventPacer.due())
                letWindowWork(surnamesCounted);
            return !m_stopRequested;
        });
}

void SearchRun::recordMatch(LetterPages& pages, MatchExport* matchExport, std::string_view combination,
                            std::size_t pairSize, Method method, const SourceLines& lines)
{
    if (m_listsOn)
        pages.append(combination, pairSize, method);
    if (matchExport)
        matchExport->add(combination, pairSize, method, lines);
    MethodCounts counts;
    counts.byMethod[method] = 1;
    addCounts(foldLetter(static_cast<unsigned char>(combination.front())), counts);
    showCounts();
}

void SearchRun::addCounts(unsigned char letter, const MethodCounts& counts)
{
    const std::int64_t total = counts.total();
    m_counts.total += total;
    for (const Method method : kMethods)
        m_counts.byMethod[method] += counts.byMethod[method];
    m_counts.byLetter[letter] += total;
}

void SearchRun::showCounts()
{
    if (m_panels[0].show(m_counts.total))
        m_window.setPanelText(0, m_panels[0].text());
    for (const Method method : kMethods) {
        const int panel = static_cast<int>(method);
        if (m_panels[panel].show(m_counts.byMethod[method]))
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
