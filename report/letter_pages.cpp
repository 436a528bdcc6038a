#include "report/letter_pages.h"

#include "report/cp1251_literal.h"
#include "report/html.h"
#include "scoring/append_number.h"
#include "scoring/score.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace morvane {

namespace {

// A page's lines are collected up to this size before they go to the file in one write.
constexpr std::size_t kPendingLimit = 1 << 16;

constexpr auto kHeadingStart = cp1251("<center><h2>Сочетания фамилий, имён и отчеств дающих ");

// The one place that knows a match line's layout. The Combination comes in two parts: the
// start, already escaped and with its part of the Breakdown made, and the rest as it stands.
// The pieces are copied into `room`, made large enough for the longest line once and kept from
// line to line, and the line from there onto `out`: a page with the lists on is millions of
// lines, and piece-by-piece appends, or making room for the longest line in `out` at every line,
// would cost more than the bytes.
void appendLine(std::string& out, std::string& room, std::string_view escapedStart, std::string_view breakdownStart,
                int startSum, std::string_view rest, Method method)
{
    constexpr std::string_view kOpen = "<li><b>", kLink = "</b> <small><a href=", kLinkEnd = "_d.htm>",
                               kClose = "</a></small>\r\n";
    const std::size_t longest = kOpen.size() + escapedStart.size() + maxHtmlEscapedSize(rest.size()) + kLink.size() + 2
                                + kLinkEnd.size() + breakdownStart.size() + maxBreakdownItemsSize(rest.size()) + 1
                                + kMaxDecimalSize<int> + kClose.size();
    if (room.size() < longest)
        room.resize(longest);
    char* next = room.data();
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
    next = writeNumber(next, sum);
    put(kClose);
    out.append(room.data(), static_cast<std::size_t>(next - room.data()));
}

/// What ends the message of a name that a run cannot delete and must not write into: `why` is
/// what notOwnPlainFile says of it.
std::string notWrittenInto(const std::string& why)
{
    return why + ", which a run does not write into";
}

} // namespace

std::filesystem::path letterFileName(std::size_t code)
{
    return "fam_nam_sur_" + std::to_string(code) + ".html";
}

bool requireFileName(const Folder& out, const std::filesystem::path& name)
{
    const std::filesystem::path path = out.pathOf(name);
    switch (out.kindOf(name)) {
    case PathKind::absent:
        return false;
    case PathKind::regularFile:
    case PathKind::link:
        // In a shared (sticky) folder: another user's file, or a link to a file elsewhere.
        if (const std::optional<std::string> why = out.notOwnPlainFile(name)) {
            if (const int refusal = out.deletionRefusal(name); refusal != 0)
                throw fileError("Cannot delete", path, std::strerror(refusal) + (": " + notWrittenInto(*why)));
        }
        return true;
    case PathKind::directory:
        throw fileError("Cannot create", path, "Is a directory");
    case PathKind::other:
        break;
    }
    throw fileError("Cannot create", path, "It is not a regular file");
}

OldPages clearLetterFiles(const Folder& out, const std::function<void(const std::string&)>& warn)
{
    OldPages present;
    for (std::size_t code = 0; code < 256; ++code)
        present.set(code, requireFileName(out, letterFileName(code)));
    OldPages oldPages;
    for (std::size_t code = 0; code < 256; ++code) {
        if (!present.test(code))
            continue;
        try {
            out.removeFile(letterFileName(code));
        } catch (const FileError& error) {
            // What the permissions did not tell, such as a file marked immutable.
            if (const std::optional<std::string> why = out.notOwnPlainFile(letterFileName(code)))
                throw FileError(error.what() + (": " + notWrittenInto(*why)));
            oldPages.set(code);
            if (warn)
                warn(std::string(error.what()) + ": it still holds the lines of an earlier run");
        }
    }
    return oldPages;
}

void appendPageHead(std::string& out, unsigned char code, int target)
{
    out += pageHead(target);
    out += "<body>\r\n";
    out += kHeadingStart.view();
    out += std::to_string(target);
    out += "</h2><br><h2>";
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
    std::string room;
    appendLine(out, room, escapedStart, breakdownStart, startSum, combination.substr(1), method);
}

LetterPages::LetterPages(const Folder& out, OldPages oldPages, int target)
    : m_out(out)
    , m_oldPages(oldPages)
    , m_target(target)
{
}

void LetterPages::beginPair(std::string_view prefix, const Sums& prefixSums, unsigned char letter)
{
    m_prefix.bytes.assign(prefix);
    m_prefix.escaped.clear();
    appendHtmlEscaped(m_prefix.escaped, prefix);
    for (std::string& breakdown : m_prefix.breakdown.values)
        breakdown.clear();
    m_prefix.sums = prefixSums;
    m_prefix.letter = letter;
}

const std::string& LetterPages::prefixBreakdown(Method method)
{
    std::string& breakdown = m_prefix.breakdown[method];
    if (breakdown.empty()) {
        appendBreakdownHead(breakdown, method, m_prefix.bytes.front());
        appendBreakdownItems(breakdown, method, std::string_view(m_prefix.bytes).substr(1));
    }
    return breakdown;
}

void LetterPages::add(std::string_view rest, Method method, const SourceLines&)
{
    const unsigned char code = m_prefix.letter;
    Page& page = m_pages[code];
    try {
        if (!page.begun) {
            page.begun = true;
            // An old page that could not be deleted is continued as it is, without a second head.
            if (!m_oldPages.test(code))
                appendPageHead(page.pending, code, m_target);
        }
        appendLine(page.pending, m_lineRoom, m_prefix.escaped, prefixBreakdown(method), m_prefix.sums[method], rest,
                   method);
    } catch (const std::bad_alloc&) {
        throw fileError("Cannot write", m_out.pathOf(letterFileName(code)), "Not enough memory");
    }
    if (page.pending.size() >= kPendingLimit)
        writePending(code);
}

OpenFile& LetterPages::open(std::size_t code)
{
    Page& page = m_pages[code];
    page.lastUse = ++m_uses;
    if (page.file)
        return *page.file;
    if (m_openCount == kOpenPages) {
        const auto oldest = std::min_element(m_pages.begin(), m_pages.end(), [](const Page& a, const Page& b) {
            constexpr auto kClosed = std::numeric_limits<std::uint64_t>::max();
            return (a.file ? a.lastUse : kClosed) < (b.file ? b.lastUse : kClosed);
        });
        OpenFile file = std::move(*oldest->file);
        oldest->file.reset();
        --m_openCount;
        file.close();
    }
    const std::filesystem::path name = letterFileName(code);
    if (page.identity || m_oldPages.test(code)) {
        OpenFile file = m_out.openForAppending(name);
        const FileIdentity identity = file.identity();
        // The page is written only as the very file it was: one put in its place meanwhile is not.
        if (page.identity && identity != *page.identity)
            throw fileError("Cannot open", m_out.pathOf(name), "It was replaced by another file during the run");
        if (!page.identity)
            page.written = file.size();
        page.identity = identity;
        page.file = std::move(file);
    } else {
        page.file = m_out.createNew(name);
        page.identity = page.file->identity();
    }
    ++m_openCount;
    return *page.file;
}

LetterPages::~LetterPages()
{
    for (std::size_t code = 0; code < 256; ++code) {
        if (m_pages[code].pending.empty())
            continue;
        try {
            writePending(code);
        } catch (const FileError&) {
            // The error that ended the run has been raised already; this one adds nothing.
        }
    }
}

void LetterPages::writePending(std::size_t code)
{
    Page& page = m_pages[code];
    OpenFile& file = open(code);
    try {
        file.write(page.pending);
    } catch (const FileError&) {
        // What did not fit is dropped whole, so that the page ends with its last whole line.
        try {
            file.cutBack(page.written);
        } catch (const FileError&) {
            // The write error is the one to report.
        }
        page.pending.clear();
        page.file.reset();
        --m_openCount;
        throw;
    }
    page.written += page.pending.size();
    page.pending.clear();
}

void LetterPages::flush()
{
    for (std::size_t code = 0; code < 256; ++code) {
        if (!m_pages[code].pending.empty())
            writePending(code);
    }
}

void LetterPages::close()
{
    const auto closePage = [this](std::size_t code) {
        Page& page = m_pages[code];
        page.pending += kPageEnd;
        page.pending += "\r\n";
        writePending(code);
        OpenFile file = std::move(*page.file);
        page.file.reset();
        --m_openCount;
        file.close();
    };
    // The run's own pages first, so that each ends with its closing line whatever the old ones do.
    for (std::size_t code = 0; code < 256; ++code) {
        if (m_pages[code].begun)
            closePage(code);
    }
    for (std::size_t code = 0; code < 256; ++code) {
        if (m_oldPages.test(code) && !m_pages[code].begun)
            closePage(code);
    }
}

} // namespace morvane
