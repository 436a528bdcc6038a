#include "report/letter_pages.h"

#include "report/cp1251_literal.h"
#include "report/html.h"
#include "scoring/score.h"

#include <algorithm>
#include <charconv>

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

// The one place that knows a match line's layout. The Combination comes in two parts: the
// start, already escaped and with its part of the Breakdown made, and the rest as it stands.
// Room for the longest line is made once and the pieces are copied in: a page with the lists on
// is millions of lines, and piece-by-piece appends would cost more than the bytes.
void appendLine(std::string& out, std::string_view escapedStart, std::string_view breakdownStart, int startSum,
                std::string_view rest, Method method)
{
    constexpr std::string_view kOpen = "<li><b>", kLink = "</b> <small><a href=", kLinkEnd = "_d.htm>",
                               kClose = "</a></small>\r\n";
    const std::size_t start = out.size();
    out.resize(start + kOpen.size() + escapedStart.size() + maxHtmlEscapedSize(rest.size()) + kLink.size() + 2
               + kLinkEnd.size() + breakdownStart.size() + maxBreakdownItemsSize(rest.size()) + 12 + kClose.size());
    char* next = out.data() + start;
    const auto put = [&next](std::string_view piece) { next = std::copy(piece.begin(), piece.end(), next); };

    put(kOpen);
    put(escapedStart);
    next = writeHtmlEscaped(next, rest);
    put(kLink);
    put(methodTag(method));
    put(kLinkEnd);
    put(breakdownStart);
    int sum = startSum;
    next = writeBreakdownItems(next, method, rest, sum);
    *next++ = '=';
    next = std::to_chars(next, next + 11, sum).ptr;
    put(kClose);
    out.resize(static_cast<std::size_t>(next - out.data()));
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
    std::string escapedStart;
    appendHtmlEscaped(escapedStart, combination.substr(0, 1));
    std::string breakdownStart;
    const int startSum = appendBreakdownHead(breakdownStart, method, combination.front());
    appendLine(out, escapedStart, breakdownStart, startSum, combination.substr(1), method);
}

LetterPages::LetterPages(std::filesystem::path outDir)
    : m_outDir(std::move(outDir))
{
}

void LetterPages::share(std::string_view bytes, Method method)
{
    if (bytes != m_shared.bytes) {
        m_shared.bytes.assign(bytes);
        m_shared.escaped.clear();
        appendHtmlEscaped(m_shared.escaped, bytes);
        for (std::string& breakdown : m_shared.breakdown)
            breakdown.clear();
    }
    const int m = static_cast<int>(method) - 1;
    std::string& breakdown = m_shared.breakdown[m];
    if (breakdown.empty())
        m_shared.sum[m] = appendBreakdownHead(breakdown, method, bytes.front())
                          + appendBreakdownItems(breakdown, method, bytes.substr(1));
}

void LetterPages::append(std::string_view combination, std::size_t sharedSize, Method method)
{
    const unsigned char code = foldLetter(static_cast<unsigned char>(combination.front()));
    Page& page = m_pages[code];
    if (!page.file && !open(page, code))
        appendPageHead(page.pending, code);
    share(combination.substr(0, sharedSize), method);
    const int m = static_cast<int>(method) - 1;
    appendLine(page.pending, m_shared.escaped, m_shared.breakdown[m], m_shared.sum[m], combination.substr(sharedSize),
               method);
    if (page.pending.size() >= kPendingLimit)
        writePending(page);
}

bool LetterPages::open(Page& page, int code)
{
    // A page that survived the clearing is continued as it is, without a second head.
    page.path = letterFilePath(m_outDir, code);
    const bool exists = fileExists(page.path);
    page.file = std::make_unique<TextFile>(page.path, exists ? TextFile::Mode::append : TextFile::Mode::create);
    // A size that cannot be read comes back as the largest number: such a page is never cut back.
    std::error_code unknown;
    page.written = exists ? std::filesystem::file_size(page.path, unknown) : 0;
    return exists;
}

LetterPages::~LetterPages()
{
    for (Page& page : m_pages) {
        if (!page.file)
            continue;
        try {
            writePending(page);
        } catch (const FileError&) {
            // The error that ended the run has been raised already; this one adds nothing.
        }
    }
}

void LetterPages::writePending(Page& page)
{
    try {
        page.file->write(page.pending);
        page.file->flush();
    } catch (const FileError&) {
        // What did not fit is dropped whole, so that the page ends with its last whole line.
        page.file.reset();
        std::error_code ignored;
        std::filesystem::resize_file(page.path, page.written, ignored);
        throw;
    }
    page.written += page.pending.size();
    page.pending.clear();
}

void LetterPages::flush()
{
    for (Page& page : m_pages) {
        if (page.file)
            writePending(page);
    }
}

void LetterPages::close()
{
    for (int code = 0; code < 256; ++code) {
        Page& page = m_pages[code];
        if (!page.file) {
            if (!fileExists(letterFilePath(m_outDir, code)))
                continue;
            open(page, code); // a page the clearing could not remove gets its closing line too
        }
        page.pending += kPageEnd;
        page.pending += "\r\n";
        writePending(page);
        page.file->close();
        page.file.reset();
    }
}

} // namespace morvane
