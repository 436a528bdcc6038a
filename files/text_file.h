#pragma once

// Checked text files: every operation that fails raises a FileError at once.

#include "files/file_system.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

/// A page being written, its writes collected into pieces of some kilobytes.
class TextFile {
public:
    enum class Mode {
        create,  ///< a new file: anything already at the name, a link included, is an error
        append,  ///< an existing regular file, written at its end
        replace, ///< written under a temporary name beside it and renamed over the name when closed
    };

    /// A file of the run's own, `name` in `folder`, which must outlive it: after a write error it
    /// ends with its last whole line, and errors name its path, never a temporary name.
    TextFile(const Folder& folder, std::filesystem::path name, Mode mode);
    /// An output that is written where it is (standard output, a FIFO, a device): nothing is
    /// renamed or cut back.
    explicit TextFile(OpenFile stream);
    /// Only reached unclosed on an error path: what is still collected is dropped, and a
    /// replacement that was not put in place is removed, so the old file stays as it was.
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    /// The name the file is known by, which its errors give.
    const std::filesystem::path& path() const { return m_path; }

    /// Writes bytes as they are; `writeLine` adds the CR LF. Writing a closed file is a logic error.
    void write(std::string_view bytes);
    void writeLine(std::string_view line);
    /// Hands what is collected to the system.
    void flush();
    /// A replacement: renames it over its name now; it goes on being written there.
    void putInPlace();
    /// Closes the file (a replacement is put in place), raising an error if what was collected
    /// cannot be written, or if a file that had its name was deleted or replaced meanwhile.
    void close();

private:
    OpenFile& open();
    /// Hands bytes to the file; after an error the file of the run's own ends with its last whole line.
    void writeOut(std::string_view bytes);

    const Folder* m_folder = nullptr; // none for an output written where it is
    std::filesystem::path m_name;     // in m_folder
    std::filesystem::path m_path;
    std::filesystem::path m_temporary; // a replacement's name until it is put in place; set by m_file's opening
    std::optional<OpenFile> m_file;    // empty once closed
    std::optional<FileIdentity> m_identity; // of a file of the run's own
    std::string m_collected;
    std::uintmax_t m_written = 0;    // bytes handed to the file
    std::uintmax_t m_wholeLines = 0; // of those, the ones up to the end of the last whole line
    bool m_ownFile = true;           // made by this run: cut back after a write error
    bool m_awaitingPlace = false;    // a replacement still under its temporary name
};

} // namespace morvane
