#pragma once

// The per-letter match pages: one page per folded first byte of the matching Combinations.

#include "report/text_file.h"
#include "scoring/letters.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace morvane {

/// out/fam_nam_sur_<code>.html, the page of the matches whose folded first byte is `code`.
std::filesystem::path letterFilePath(const std::filesystem::path& outDir, int code);

/// Deletes all 256 possible pages; a page that is absent or cannot be deleted is passed over.
void clearLetterFiles(const std::filesystem::path& outDir);

/// Appends the two lines a new page starts with, each with its CR LF.
void appendPageHead(std::string& out, unsigned char code);

/// Appends the line of one match with its CR LF; the Breakdown is written out from the Combination.
void appendMatchLine(std::string& out, std::string_view combination, Method method);

/// The pages of one run. A page is opened at its first match and stays open, its writes
/// buffered, until the run closes them all. A page that cannot be written ends with its last
/// whole line.
class LetterPages {
public:
    explicit LetterPages(std::filesystem::path outDir);
    /// After an error: hands to the files what they still take, so that nothing recorded is lost.
    ~LetterPages();
    LetterPages(const LetterPages&) = delete;
    LetterPages& operator=(const LetterPages&) = delete;

    /// Appends a match to its letter's page, starting the page when needed. Successive matches
    /// often share their first `sharedSize` bytes (those of one surname and first name): what
    /// those bytes give a line is worked out once for all of them. `sharedSize` is at least 1.
    void append(std::string_view combination, std::size_t sharedSize, Method method);
    /// Hands everything appended so far to the system, so that a crash loses nothing older.
    void flush();
    /// Ends every page there is with its closing line and closes it.
    void close();

private:
    struct Page {
        std::unique_ptr<TextFile> file;
        std::filesystem::path path;
        std::string pending;         // lines not yet handed to the file; its room is reused
        std::uintmax_t written = 0;  // bytes of the file known to be whole lines on disk
    };

    // The line parts of the bytes the last matches shared.
    struct SharedPart {
        std::string bytes;
        std::string escaped;
        std::array<std::string, 3> breakdown; // by method; empty until a match needs it
        std::array<int, 3> sum{};
    };

    /// Opens the page of `code`; true when it existed already.
    bool open(Page& page, int code);
    static void writePending(Page& page);
    void share(std::string_view bytes, Method method);

    std::filesystem::path m_outDir;
    std::array<Page, 256> m_pages;
    SharedPart m_shared;
};

} // namespace morvane
