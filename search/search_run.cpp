#include "search/search_run.h"

#include "report/letter_pages.h"
#include "scoring/score.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace morvane {

namespace {

using Clock = std::chrono::steady_clock;

// A run without matches would otherwise never let the window breathe; the clock is read only
// every few thousand Combinations so that looking at it costs nothing.
constexpr unsigned kCombinationsPerClockCheck = 4096;
constexpr auto kEventInterval = std::chrono::milliseconds(50);

/// Copies as much of `text` as still fits after the `used` bytes of a Combination.
std::size_t appendCut(std::array<char, kMaxCombinationBytes>& buffer, std::size_t used, std::string_view text)
{
    const std::size_t count = std::min(text.size(), buffer.size() - used);
    std::copy_n(text.data(), count, buffer.data() + used);
    return used + count;
}

std::optional<Method> firstMatchingMethod(std::string_view combination)
{
    for (const Method method : kMethods) {
        if (scoreSum(method, combination) == kMatchTarget)
            return method;
    }
    return std::nullopt;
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
    const auto restoreControls = [this] {
        m_window.setListsCheckEnabled(true);
        m_window.setStartVisible(true);
    };
    try {
        m_stopRequested = false;
        m_counts = {};
        clearLetterFiles(outDir);
        std::error_code ignored; // a missing directory shows up as the failure to create the index page
        std::filesystem::create_directory(outDir, ignored);

        RunReport report(outDir, lists.fams, lists.names, lists.otchs);
        m_window.setProgressPosition(0);
        m_window.setProgressMinimum(0);
        m_window.setProgressMaximum(static_cast<std::int64_t>(lists.fams.size()));

        if (searchAll(lists, outDir))
            m_window.setProgressPosition(m_window.progressMaximum());

        report.finish({lists.fams.size(), lists.names.size(), lists.otchs.size(), m_counts.total, m_counts.byLetter});
        closeLetterFiles(outDir);
    } catch (...) {
        restoreControls();
        throw;
    }
    restoreControls();
    m_window.showMessage("Поиск соответствий завершен", "Поиск завершен");
}

bool SearchRun::searchAll(const InputLists& lists, const std::filesystem::path& outDir)
{
    std::array<char, kMaxCombinationBytes> combination;
    auto lastEvents = Clock::now();
    unsigned sinceClockCheck = 0;

    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        for (const std::string& name : lists.names) {
            std::size_t prefixSize = appendCut(combination, 0, lists.fams[i]);
            prefixSize = appendCut(combination, prefixSize, " ");
            prefixSize = appendCut(combination, prefixSize, name);
            prefixSize = appendCut(combination, prefixSize, " ");

            for (const std::string& otch : lists.otchs) {
                const std::string_view text(combination.data(), appendCut(combination, prefixSize, otch));
                if (const std::optional<Method> method = firstMatchingMethod(text)) {
                    recordMatch(outDir, text, *method);
                    m_window.setProgressPosition(static_cast<std::int64_t>(i));
                    m_window.processEvents();
                }
                if (++sinceClockCheck == kCombinationsPerClockCheck) {
                    sinceClockCheck = 0;
                    if (Clock::now() - lastEvents >= kEventInterval) {
                        m_window.setProgressPosition(static_cast<std::int64_t>(i));
                        m_window.processEvents();
                        lastEvents = Clock::now();
                    }
                }
                if (m_stopRequested)
                    return false;
            }
        }
    }
    return true;
}

void SearchRun::recordMatch(const std::filesystem::path& outDir, std::string_view combination, Method method)
{
    // The Breakdown is written out only for a match on a page: it costs more than the scoring.
    if (m_listsOn)
        appendMatchLine(outDir, combination, scoreCombination(method, combination, true).breakdown, method);

    ++m_counts.total;
    m_window.setPanelText(0, "Найдено соответствий: " + std::to_string(m_counts.total));

    const int digit = static_cast<int>(method);
    ++m_counts.byMethod[digit];
    m_window.setPanelText(digit, "Методом " + std::to_string(digit) + ":" + std::to_string(m_counts.byMethod[digit]));

    ++m_counts.byLetter[foldLetter(static_cast<unsigned char>(combination.front()))];
}

} // namespace morvane
