#include "report/run_report.h"

#include "report/cp1251_literal.h"
#include "report/html.h"
#include "report/letter_pages.h"

#include <new>
#include <string_view>

namespace morvane {

namespace {

constexpr std::array<std::string_view, 3> kListPages{"fams.htm", "names.htm", "surs.htm"};

/// Runs `write`, out of memory there raised as an error of writing `path`.
template <typename Write>
void writingPage(const std::filesystem::path& path, const Write& write)
{
    try {
        write();
    } catch (const std::bad_alloc&) {
        throw fileError("Cannot write", path, "Not enough memory");
    }
}

// The page replaces the old one only once it is whole.
void writeListPage(const Folder& out, std::string_view name, const std::string& pageHead, std::string_view heading,
                   const NameList& entries, const std::function<void()>& betweenPieces)
{
    writingPage(out.pathOf(name), [&] {
        TextFile page(out, name, TextFile::Mode::replace);
        std::string head = pageHead;
        head += "<body><center><h2>";
        head += heading;
        head += "</h2></center>";
        page.writeLine(head);

        // An entry is escaped a piece at a time: one of a hundred megabytes needs no buffer its size.
        // A piece is that many bytes, or that many entries.
        constexpr std::size_t kPiece = 1 << 14;
        constexpr std::size_t kEntriesPerPiece = 256;
        const auto pieceDone = [&betweenPieces] {
            if (betweenPieces)
                betweenPieces();
        };
        std::string escaped;
        std::size_t entriesInPiece = 0;
        for (const std::string_view entry : entries) {
            for (std::size_t start = 0; start < entry.size(); start += kPiece) {
                escaped.clear();
                appendHtmlEscaped(escaped, entry.substr(start, kPiece));
                page.write(escaped);
                if (entry.size() > kPiece)
                    pieceDone();
            }
            page.writeLine("<br>");
            if (++entriesInPiece == kEntriesPerPiece) {
                entriesInPiece = 0;
                pieceDone();
            }
        }
        page.writeLine(kPageEnd);
        page.close();
    });
}

std::string countLine(std::string_view before, std::int64_t count, std::string_view after)
{
    std::string line(before);
    line += std::to_string(count);
    line += after;
    return line;
}

} // namespace

void checkReportNames(const Folder& out)
{
    requireFileName(out, "index.html");
    for (const std::string_view page : kListPages)
        requireFileName(out, page);
}

RunReport::RunReport(const Folder& out, const NameList& fams, const NameList& names, const NameList& otchs,
                     int target, const std::function<void()>& betweenPieces)
    : m_index(out, "index.html", TextFile::Mode::replace)
{
    const std::string head = pageHead(target);
    writingPage(m_index.path(), [&] {
        m_index.writeLine(head + "<body background=\"bg.gif\">");
        m_index.writeLine(countLine(cp1251("<center><h2>Поиск слов = "), target, "</h2></center><br>"));
    });
    // The new index takes the old one's place at once, its first lines on disk: a run that is
    // killed leaves a page that can be read, and the old one no longer fits the pages anyway.
    m_index.putInPlace();

    writeListPage(out, kListPages[0], head, cp1251("Использованные фамилии:"), fams, betweenPieces);
    writeListPage(out, kListPages[1], head, cp1251("Использованные имена:"), names, betweenPieces);
    writeListPage(out, kListPages[2], head, cp1251("Использованные отчества:"), otchs, betweenPieces);
}

void RunReport::finish(const ReportSummary& summary)
{
    writingPage(m_index.path(), [&] { writeSummary(summary); });
}

void RunReport::writeSummary(const ReportSummary& summary)
{
    const auto count = [](std::size_t size) { return static_cast<std::int64_t>(size); };

    m_index.writeLine(cp1251("<h3><b>Входные данные:</b></h3>"));
    m_index.writeLine(countLine(cp1251("<a href=fams.htm>Фамилий: <b>"), count(summary.famCount), "</b></a><br>"));
    m_index.writeLine(countLine(cp1251("<a href=names.htm>Имён: <b>"), count(summary.nameCount), "</b></a><br>"));
    m_index.writeLine(countLine(cp1251("<a href=surs.htm>Отчеств: <b>"), count(summary.otchCount), "</b></a><br>"));
    m_index.writeLine("<br><br>");
    m_index.writeLine(cp1251("<h3><b>Результат:</b></h3>"));
    m_index.writeLine(countLine(cp1251("Сочетаний фамилий, имён и отчеств: <b>"), summary.foundTotal, "</b><br>"));

    for (std::size_t code = 0; code < 256; ++code) {
        const std::int64_t found = summary.foundByLetter[code];
        if (found <= 0)
            continue;
        const char letter = static_cast<char>(code);
        std::string line = "<font size=4><a href=\"fam_nam_sur_" + std::to_string(code) + ".html\" target=\"_blank\">";
        appendHtmlEscaped(line, std::string_view(&letter, 1));
        line += "</a></font> <b>(" + std::to_string(found) + ")</b><br>";
        m_index.writeLine(line);
    }
    m_index.writeLine(kPageEnd);
    m_index.close();
}

} // namespace morvane
