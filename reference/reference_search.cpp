/*
 * Searches by brute force: every surname, first-name and patronymic triple is joined with spaces
 * into one Combination and scored under each method in kMethods order. referenceRun drives this
 * search. It clears the old letter pages, and for each match it optionally writes the line to the
 * page of the match's folded first letter. It counts matches overall and per letter, and finally
 * closes every existing page and writes the method pages.
 */
#include "reference/reference_search.h"

#include "report/html.h"
#include "report/letter_pages.h"
#include "report/method_pages.h"
#include "report/run_report.h"
#include "report/text_file.h"
#include "scoring/score.h"
#include "search/entry_sums.h"

#include <algorithm>
#include <array>

namespace morvane {

void referenceSearch(const InputLists& lists,
                     const std::function<bool(const ReferenceMatch&, std::string_view combination)>& onMatch)
{
    std::array<char, kMaxCombinationBytes> buffer;
    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            for (std::size_t k = 0; k < lists.otchs.size(); ++k) {
                std::size_t size = 0;
                for (const std::string_view part : {std::string_view(lists.fams[i]), std::string_view(" "),
                                                    std::string_view(lists.names[j]), std::string_view(" "),
                                                    std::string_view(lists.otchs[k])}) {
                    // Each part is copied only as far as the buffer has room, so a long
                    // Combination is clipped to kMaxCombinationBytes.
                    const std::size_t count = std::min(part.size(), buffer.size() - size);
                    std::copy_n(part.data(), count, buffer.data() + size);
                    size += count;
                }
                const std::string_view combination(buffer.data(), size);
                for (const Method method : kMethods) {
                    if (scoreSum(method, combination) == kMatchTarget) {
                        // A false return from onMatch leaves all three loops at once.
                        if (!onMatch({i, j, k, method}, combination))
                            return;
                        // Stops after the first method that hits, so a Combination matching under
                        // several methods is reported once, under the earliest.
                        break;
                    }
                }
            }
        }
    }
}

namespace {

void appendMatchToPage(const std::filesystem::path& outDir, std::string_view combination, Method method)
{
    const unsigned char code = foldLetter(static_cast<unsigned char>(combination.front()));
    const std::filesystem::path path = letterFilePath(outDir, code);
    std::error_code ignored;
    // exists with an error_code returns false when the check fails, so such a page is treated as
    // new and created with a head.
    const bool isNew = !std::filesystem::exists(path, ignored);
    std::string text;
    if (isNew)
        appendPageHead(text, code);
    appendMatchLine(text, combination, method);
    TextFile page(path, isNew ? TextFile::Mode::create : TextFile::Mode::append);
    page.write(text);
    page.close();
}

} // namespace

std::int64_t referenceRun(const InputLists& lists, const std::filesystem::path& programDir, bool listsOn)
{
    const std::filesystem::path outDir = programDir / "out";
    clearLetterFiles(outDir);
    std::filesystem::create_directory(outDir);
    RunReport report(outDir, lists.fams, lists.names, lists.otchs);
    ReportSummary summary{lists.fams.size(), lists.names.size(), lists.otchs.size(), 0, {}};
    referenceSearch(lists, [&](const ReferenceMatch& match, std::string_view combination) {
        if (listsOn)
            appendMatchToPage(outDir, combination, match.method);
        ++summary.foundTotal;
        // Counts are kept under the folded first byte, the same code that chose the page.
        ++summary.foundByLetter[foldLetter(static_cast<unsigned char>(combination.front()))];
        return true;
    });
    report.finish(summary);
    // Closing lines are added only after the report is finished. All 256 codes are checked, and
    // each page file that exists gets kPageEnd.
    for (int code = 0; code < 256; ++code) {
        const std::filesystem::path page = letterFilePath(outDir, code);
        if (std::filesystem::exists(page)) {
            TextFile file(page, TextFile::Mode::append);
            file.writeLine(kPageEnd);
            file.close();
        }
    }
    writeMissingMethodPages(outDir);
    return summary.foundTotal;
}

} // namespace morvane
