/*
 * Rebuilds a whole search run by brute force so tests can compare its pages and counts with the
 * engine's. referenceSearch walks every surname, first-name and patronymic triple. It joins each
 * triple with spaces, cuts it to kMaxCombinationBytes and scores the bytes under each method in
 * kMethods order. referenceRun drives the search with a callback that counts matches in total and
 * by folded first byte; when listsOn is set, the callback also appends one line per match to that
 * letter's page. The page writing depends on order: all 256 letter pages are removed first, so a
 * page gets its head only with its first match, and kEnd and the index are written only after the
 * search.
 */
#include "tests/reference/reference_search.h"

#include "report/method_pages.h"
#include "tests/support/cp1251.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string>

// Everything here is written again from the letter tables, the slow and obvious way, so that a
// fault in the engine's scorer, escaping or page writers shows as a difference from these pages.

namespace morvane {

namespace {

int valueOf(Method method, char byte)
{
    // The byte is folded before the lookup, so a small letter scores as its capital; bytes outside
    // the letter table give 0.
    return letterValue(method, foldLetter(static_cast<unsigned char>(byte)));
}

int sumOf(Method method, std::string_view combination)
{
    int sum = 0;
    for (const char byte : combination)
        sum += valueOf(method, byte);
    return sum;
}

// The first byte's value even when it is 0, then "+" and the value of each later letter, then
// "=" and the sum.
std::string breakdownOf(Method method, std::string_view combination)
{
    // combination[0] is read unconditionally, so the combination must not be empty. Example under
    // method 1: " Ёж" gives "0" for the space, then 39 and 38, so "0+39+38=77". In "А Б В" the
    // spaces are skipped, giving "46+45+44=135".
    std::string text = std::to_string(valueOf(method, combination[0]));
    for (std::size_t i = 1; i < combination.size(); ++i) {
        if (valueOf(method, combination[i]) != 0)
            text += "+" + std::to_string(valueOf(method, combination[i]));
    }
    return text + "=" + std::to_string(sumOf(method, combination));
}

std::string escaped(std::string_view text)
{
    std::string out;
    for (const char byte : text) {
        // Only these four bytes change; every other byte, Windows-1251 letters included, is copied
        // as it is.
        if (byte == '&')
            out += "&amp;";
        else if (byte == '<')
            out += "&lt;";
        else if (byte == '>')
            out += "&gt;";
        else if (byte == '"')
            out += "&quot;";
        else
            out += byte;
    }
    return out;
}

// Every page is headed by the number searched for.
std::string headOf(int target)
{
    return "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\"><title>"
           + std::to_string(target) + "</title>";
}

// Closes every page; letter pages get it only after the search, because matches keep appending to
// them until then.
const std::string kEnd = "</body></html>\r\n";

std::filesystem::path letterPage(const std::filesystem::path& outDir, int code)
{
    return outDir / ("fam_nam_sur_" + std::to_string(code) + ".html");
}

void appendToFile(const std::filesystem::path& path, const std::string& text)
{
    // Append mode lets the same helper add one match line to an existing letter page; whole pages
    // go through it only after a remove.
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << text;
    file.close();
    // Checked after close, so a failed open, write or flush all end in the exception.
    if (!file)
        throw std::runtime_error("the reference cannot write " + path.string());
}

void writeListPage(const std::filesystem::path& path, int target, const char* utf8Heading, const NameList& entries)
{
    std::string text = headOf(target) + "<body><center><h2>" + toCp1251(utf8Heading) + "</h2></center>\r\n";
    for (const std::string_view entry : entries)
        text += escaped(entry) + "<br>\r\n";
    // Removed first because appendToFile appends: without the remove, a rerun would add a second
    // page after the old one.
    std::filesystem::remove(path);
    appendToFile(path, text + kEnd);
}

void writeIndexPage(const std::filesystem::path& outDir, int target, const InputLists& lists, std::int64_t total,
                    const std::array<std::int64_t, 256>& byLetter)
{
    std::string text = headOf(target) + "<body background=\"bg.gif\">\r\n";
    text += toCp1251("<center><h2>Поиск слов = ") + std::to_string(target) + "</h2></center><br>\r\n";
    text += toCp1251("<h3><b>Входные данные:</b></h3>\r\n");
    text += toCp1251("<a href=fams.htm>Фамилий: <b>") + std::to_string(lists.fams.size()) + "</b></a><br>\r\n";
    text += toCp1251("<a href=names.htm>Имён: <b>") + std::to_string(lists.names.size()) + "</b></a><br>\r\n";
    text += toCp1251("<a href=surs.htm>Отчеств: <b>") + std::to_string(lists.otchs.size()) + "</b></a><br>\r\n";
    text += "<br><br>\r\n";
    text += toCp1251("<h3><b>Результат:</b></h3>\r\n");
    text += toCp1251("Сочетаний фамилий, имён и отчеств: <b>") + std::to_string(total) + "</b><br>\r\n";
    // One link per first-byte code with at least one match, in code order. The link text is that
    // byte itself, escaped, so a surname starting with < shows as &lt;.
    for (std::size_t code = 0; code < 256; ++code) {
        if (byLetter[code] > 0)
            text += "<font size=4><a href=\"fam_nam_sur_" + std::to_string(code) + ".html\" target=\"_blank\">"
                    + escaped(std::string(1, static_cast<char>(code))) + "</a></font> <b>("
                    + std::to_string(byLetter[code]) + ")</b><br>\r\n";
    }
    std::filesystem::remove(outDir / "index.html");
    appendToFile(outDir / "index.html", text + kEnd);
}

// The page is opened for this one line and closed again; a new page gets its two head lines first.
void appendMatchToPage(const std::filesystem::path& outDir, int target, std::string_view combination, Method method)
{
    // The page is chosen by the folded first byte, which is the same key referenceRun counts by,
    // so surnames in small and capital letters share a page.
    const int code = foldLetter(static_cast<unsigned char>(combination[0]));
    const std::filesystem::path path = letterPage(outDir, code);
    std::string text;
    // The head goes on only when the page is not on disk yet, which is why referenceRun removes
    // all letter pages before searching.
    if (!std::filesystem::exists(path))
        text = headOf(target) + "<body>\r\n" + toCp1251("<center><h2>Сочетания фамилий, имён и отчеств дающих ")
               + std::to_string(target) + "</h2><br><h2>" + escaped(std::string(1, static_cast<char>(code))) + "</h2></center>\r\n";
    // The link uses the method's enum value, so method 1 links to v1_d.htm, one of the method
    // pages written at the end of referenceRun.
    text += "<li><b>" + escaped(combination) + "</b> <small><a href=v" + std::to_string(static_cast<int>(method))
            + "_d.htm>" + breakdownOf(method, combination) + "</a></small>\r\n";
    appendToFile(path, text);
}

} // namespace

void referenceSearch(const InputLists& lists,
                     const std::function<bool(const ReferenceMatch&, std::string_view combination)>& onMatch,
                     int target)
{
    std::string combination;
    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            for (std::size_t k = 0; k < lists.otchs.size(); ++k) {
                // Joined by single spaces and then cut, so bytes past kMaxCombinationBytes never
                // count towards the sum.
                combination.assign(lists.fams[i]).append(" ").append(lists.names[j]).append(" ").append(lists.otchs[k]);
                combination.resize(std::min(combination.size(), kMaxCombinationBytes));
                // Methods are tried in kMethods order, and the loop breaks at the first hit. A
                // combination that reaches the target under two methods is therefore reported
                // once, with the earlier method: method 1 when methods 1 and 3 both give 666.
                for (const Method method : kMethods) {
                    if (sumOf(method, combination) == target) {
                        // A false return ends the whole search, not only this triple.
                        if (!onMatch({i, j, k, method}, combination))
                            return;
                        break;
                    }
                }
            }
        }
    }
}

std::int64_t referenceRun(const InputLists& lists, const std::filesystem::path& workFolder, bool listsOn, int target)
{
    const std::filesystem::path outDir = workFolder / "out";
    // Letter pages from an earlier run are removed before anything is written. A page that already
    // exists gets no new head, and a run with listsOn false must leave none behind.
    for (int code = 0; code < 256; ++code)
        std::filesystem::remove(letterPage(outDir, code));
    std::filesystem::create_directory(outDir);
    writeListPage(outDir / "fams.htm", target, "Использованные фамилии:", lists.fams);
    writeListPage(outDir / "names.htm", target, "Использованные имена:", lists.names);
    writeListPage(outDir / "surs.htm", target, "Использованные отчества:", lists.otchs);

    std::int64_t total = 0;
    std::array<std::int64_t, 256> byLetter{};
    referenceSearch(
        lists,
        [&](const ReferenceMatch& match, std::string_view combination) {
            if (listsOn)
                appendMatchToPage(outDir, target, combination, match.method);
            ++total;
            // Counted whether or not pages are written, so the index shows the same figures with
            // lists on or off.
            ++byLetter[foldLetter(static_cast<unsigned char>(combination[0]))];
            return true;
        },
        target);

    writeIndexPage(outDir, target, lists, total, byLetter);
    // Only letters with at least one match have a page here, and each page is closed exactly once.
    for (int code = 0; code < 256; ++code) {
        if (std::filesystem::exists(letterPage(outDir, code)))
            appendToFile(letterPage(outDir, code), kEnd);
    }
    // The method pages hold no run's data: the program's own, which have tests of their own.
    writeMissingMethodPages(Folder::create(outDir));
    return total;
}

} // namespace morvane
