#pragma once

// The per-letter match pages: one page per folded first byte of the matching Combinations.

#include "files/file_system.h"
#include "report/match_writer.h"
#include "scoring/letters.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

/// fam_nam_sur_<code>.html, the page of the matches whose folded first byte is `code`.
std::filesystem::path letterFileName(std::size_t code);

/// Raises "Cannot create file" naming the file when `name` in `out` is taken by anything but a
/// file or a link (a folder, a FIFO), which a run would neither delete nor write through; and
/// "Cannot delete file" when it holds what the folder's permissions keep this user from deleting
/// and is no plain file of the user's own with one link, which a run would not write into either.
/// True when something is there.
bool requireFileName(const Folder& out, const std::filesystem::path& name);

/// Pages of an earlier run that could not be deleted, by code.
using OldPages = std::bitset<256>;

/// Deletes all 256 possible pages, files or links, never anything they point to; a name that
/// is taken by anything else raises an error before anything is deleted. A page that cannot be
/// deleted is passed over: its code is in the result and `warn` is told why.
OldPages clearLetterFiles(const Folder& out, const std::function<void(const std::string&)>& warn = {});

/// Appends the two lines a new page starts with, each with its CR LF; `target` is the sum the
/// run searches for.
void appendPageHead(std::string& out, unsigned char code, int target = kMatchTarget);

/// Appends the line of one match with its CR LF; the Breakdown is written out from the Combination.
void appendMatchLine(std::string& out, std::string_view combination, Method method);

/// The pages of one run. A page's lines are collected and go to its file in pieces; the file is
/// created new at the first piece (an old page that could not be deleted is continued instead).
/// At most kOpenPages files are open at once: the one used longest ago is closed and opened
/// again, as the same file, for its next piece. A page that cannot be written ends with its last
/// whole line.
class LetterPages : public MatchWriter {
public:
    static constexpr int kOpenPages = 16;

    /// `out` must outlive the pages.
    explicit LetterPages(const Folder& out, OldPages oldPages = {}, int target = kMatchTarget);
    /// After an error: hands to the files what they still take, so that nothing recorded is lost.
    ~LetterPages() override;
    LetterPages(const LetterPages&) = delete;
    LetterPages& operator=(const LetterPages&) = delete;

    /// What the prefix gives a line (its escaped bytes, its part of each Breakdown) is worked
    /// out once for all the matches of the pair.
    void beginPair(std::string_view prefix, const Sums& prefixSums, unsigned char letter) override;
    /// Appends a match to its letter's page, starting the page when needed.
    void add(std::string_view rest, Method method, const SourceLines& lines) override;
    void flush() override;
    /// Ends every page of the run with its closing line and closes it; then the old pages.
    void close();

private:
    struct Page {
        bool begun = false;              // the run has a line for it
        std::optional<OpenFile> file;    // open now
        std::optional<FileIdentity> identity; // the file once created or opened
        std::string pending;             // lines not yet handed to the file; its room is reused
        std::uintmax_t written = 0;      // bytes of the file known to be whole lines on disk
        std::uint64_t lastUse = 0;       // when it was last written, for closing the one used longest ago
    };

    // The line parts of the pair's prefix.
    struct Prefix {
        std::string bytes;
        std::string escaped;
        PerMethod<std::string> breakdown; // empty until a match needs it
        Sums sums{};
        unsigned char letter = 0;
    };

    /// Makes sure the file of `code` is open, creating it or opening it again.
    OpenFile& open(std::size_t code);
    void writePending(std::size_t code);
    /// The prefix's part of the Breakdown under `method`, made at its first use.
    const std::string& prefixBreakdown(Method method);

    const Folder& m_out;
    OldPages m_oldPages;
    int m_target;
    std::array<Page, 256> m_pages;
    int m_openCount = 0;
    std::uint64_t m_uses = 0;
    Prefix m_prefix;
    std::string m_lineRoom; // where each match line is made before it joins its page
};

} // namespace morvane
