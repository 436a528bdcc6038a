#include "report/letter_pages.h"

#include "report/cp1251_literal.h"
#include "report/html.h"
#include "scoring/score.h"

namespace morvane {

namespace {

// A page's lines are collected up to this size before they go to the file in one write.
constexpr std::size_t kPendingLimit = 1 << 16;

constexpr auto kHeadingStart = cp1251("<center><h2>Сочетания фамилий, имён и отчеств дающих 666</h2><br><h2>");

bool fileExists(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

std::filesystem::path letterFilePath(const std::filesystem::path& outDir, int code)
{
    return outDir / ("fam_nam_sur_" + std::to_string(code) + ".html");
}

void clearLetterFiles(const std::filesystem::path& outDir)
{
    for (int code = 0; code < 256; ++code) {
        std::error_code ignored;
        std::filesystem::remove(letterFilePath(outDir, code), ignored);
    }
}

void appendPageHead(std::string& out, unsigned char code)
{
    out += kPageHead;
    out += "<body>\r\n";
    out += kHeadingStart.view();
    const char letter = static_cast<char>(code);
    appendHtmlEscaped(out, std::string_view(&letter, 1));
    out += "</h2></center>\r\n";
}

void appendMatchLine(std::string& out, std::string_view combination, Method method)
{
    out += "<li><b>";
    appendHtmlEscaped(out, combination);
    out += "</b> <small><a href=";
    out += methodTag(method);
    out += "_d.htm>";
    appendBreakdown(out, method, combination);
    out += "</a></small>\r\n";
}

LetterPages::LetterPages(std::filesystem::path outDir)
    : m_outDir(std::move(outDir))
{
}

void LetterPages::append(std::string_view combination, Method method)
{
    const unsigned char code = foldLetter(static_cast<unsigned char>(combination.front()));
    Page& page = m_pages[code];
    if (!page.file) {
        // A page that survived the clearing is continued as it is, without a second head.
        const std::filesystem::path path = letterFilePath(m_outDir, code);
        const bool isNew = !fileExists(path);
        page.file = std::make_unique<TextFile>(path, isNew ? TextFile::Mode::create : TextFile::Mode::append);
        if (isNew)
            appendPageHead(page.pending, code);
    }
    appendMatchLine(page.pending, combination, method);
    if (page.pending.size() >= kPendingLimit)
        writePending(page);
}

void LetterPages::writePending(Page& page)
{
    page.file->write(page.pending);
    page.pending.clear();
}

void LetterPages::flush()
{
    for (Page& page : m_pages) {
        if (page.file) {
            writePending(page);
            page.file->flush();
        }
    }
}

void LetterPages::close()
{
    for (int code = 0; code < 256; ++code) {
        Page& page = m_pages[code];
        if (!page.file) {
            const std::filesystem::path path = letterFilePath(m_outDir, code);
            if (!fileExists(path))
                continue;
            page.file = std::make_unique<TextFile>(path, TextFile::Mode::append);
        }
        writePending(page);
        page.file->writeLine(kPageEnd);
        page.file->close();
        page.file.reset();
    }
}

} // namespace morvane
