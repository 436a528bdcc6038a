#pragma once

// The few file-system operations the run needs, made so that no name in the output folder is
// ever followed to somewhere else: the folder is held open and its files are reached through
// that handle, created new or opened without following a link, and cut back, sized and locked
// through their own handle, never by name. One implementation per system:
// file_system_posix.cpp and file_system_windows.cpp.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

/// A failed file operation. Its message is UTF-8: a file's path and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A path as UTF-8 text, for messages: path.string() would be the ANSI code page on Windows.
std::string pathText(const std::filesystem::path& path);

/// The path UTF-8 text names, as a command line gives it.
std::filesystem::path pathFromText(std::string_view text);

/// "<action> file \"<path>\". <reason>".
FileError fileError(std::string_view action, const std::filesystem::path& path, std::string_view reason);

/// The same with the system's text for the C error number `errorNumber`.
FileError fileError(std::string_view action, const std::filesystem::path& path, int errorNumber);

/// What stands at a name, looked at without following a link.
enum class PathKind { absent, regularFile, link, directory, other };

/// Opens /dev/null on each of the three standard descriptors that is closed, so that no file the
/// program opens later takes its number and receives what is meant for standard error; the wrong
/// way round, so that using it still fails. Called first thing in main().
void openStandardDescriptors();

/// Which file an open handle is: two handles of one file are equal, whatever their names.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// The file at `path`, links followed; none when nothing is there.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

/// How a name the user gives for an output is written, as a shell redirection or `sort -o`
/// takes it.
struct OutputName {
    enum class Kind {
        standardOutput, ///< "-", or the very file standard output is
        stream,         ///< a FIFO, a device or a terminal: written directly
        file,           ///< a regular file or a free name: replaced whole once it is written
    };
    Kind kind = Kind::file;
    /// For a file, the name a link there leads to: the file is replaced in its own folder.
    std::filesystem::path path;
};

/// Raises "Cannot create file" for a folder at the name and for a loop of links. On Windows a
/// named pipe is told by its name, never opened to look at it.
OutputName resolveOutputName(const std::filesystem::path& name);

/// A name for the replacement of the file `name` while it is written: ".NAME.<random>.part".
std::filesystem::path temporaryNameFor(const std::filesystem::path& name);

/// An open file, written or read through its handle. Every failure raises a FileError naming it.
class OpenFile {
public:
    /// Opens a FIFO, a device or a terminal for writing where it is, waiting for a FIFO's reader
    /// as a shell does.
    static OpenFile openStream(std::filesystem::path path);
    /// Standard output through a handle of its own; `name` is what messages call it.
    static OpenFile standardOutput(std::filesystem::path name);
    /// Opens a regular file for reading; a folder, a FIFO, a device or a socket is refused
    /// without waiting for it.
    static OpenFile openForReading(std::filesystem::path path);

    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    /// Closes the file if it is still open, without a word: the error paths come here.
    ~OpenFile();

    const std::filesystem::path& path() const { return m_path; }

    /// Writes all of `bytes`.
    void write(std::string_view bytes);
    /// Reads up to `size` bytes; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t size);
    /// Cuts the file back to its first `size` bytes.
    void cutBack(std::uintmax_t size);
    std::uintmax_t size() const;
    FileIdentity identity() const;
    /// Closes the file, raising the error a late write reports.
    void close();

private:
    friend class Folder;
    friend class FolderLock;
    OpenFile(std::filesystem::path path, std::intptr_t handle);
    /// Closes a handle where a close error would add nothing (the error paths); one per system.
    static void closeQuietly(std::intptr_t handle);

    // -1 is no descriptor, and INVALID_HANDLE_VALUE on Windows.
    static constexpr std::intptr_t kNoHandle = -1;
    std::filesystem::path m_path;
    std::intptr_t m_handle; // a descriptor or a HANDLE; kNoHandle once closed
};

/// An open folder whose files are made, opened, renamed and deleted through its handle, each by
/// its name in the folder (one component, never a path), so that renaming the folder or putting
/// another in its place while a run writes cannot send a file anywhere else. POSIX systems take
/// the handle in every call (openat, unlinkat, renameat); Windows has no such calls, and there the
/// handle, shared with no one who would delete, keeps the folder from being renamed or deleted
/// while it is open. Messages name a file by its path, as the user knows it.
class Folder {
public:
    /// Creates the folder unless it exists, and opens it; raises "Cannot create folder".
    static Folder create(std::filesystem::path path);
    /// Opens the folder that holds the file to be made at `file` (the current one for a bare
    /// name); raises "Cannot create file" naming `file`, the one that was asked for.
    static Folder holding(const std::filesystem::path& file);

    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    const std::filesystem::path& path() const { return m_path; }
    /// The path of the file `name` in it, as messages give it.
    std::filesystem::path pathOf(const std::filesystem::path& name) const { return m_path / name; }

    PathKind kindOf(const std::filesystem::path& name) const;
    /// The file at the name, a link not followed; none when nothing is there.
    std::optional<FileIdentity> identityOf(const std::filesystem::path& name) const;
    /// Why a name that a run could not delete must not be written into either: a link, anything
    /// but a regular file, another user's file, a file that has other names too (its lines would
    /// land in someone else's file or one outside the folder). None for a plain file of the
    /// user's own with one link, and for nothing at all. On Windows the user's own files are also
    /// those owned by the token's default owner (the Administrators group, for an elevated
    /// administrator).
    std::optional<std::string> notOwnPlainFile(const std::filesystem::path& name) const;
    /// The error number that deleting the file at the name would give (no write permission on
    /// the folder, or a sticky folder where only the file's or the folder's owner may), found
    /// without deleting anything; 0 where nothing stands in the way. On Windows EACCES also for a
    /// read-only file and for one held open by someone who does not let it be deleted.
    int deletionRefusal(const std::filesystem::path& name) const;

    /// Removes the file or link at the name (never what a link points to); nothing at all is
    /// fine. Raises "Cannot delete file" with the system's reason.
    void removeFile(const std::filesystem::path& name) const;
    /// Renames `from` to `to`, replacing whatever file or link stands at `to`.
    void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) const;

    /// Creates a file that does not exist yet: anything at the name, a link included, is an error.
    OpenFile createNew(const std::filesystem::path& name) const;
    /// Creates a new file under a temporary name beside `name` of its own, which no other run
    /// uses and nothing planted can block; `temporary` is set to it. Errors name `name`, the file
    /// the user knows.
    OpenFile createTemporary(const std::filesystem::path& name, std::filesystem::path& temporary) const;
    /// Opens an existing regular file for writing at its end; a link at the name is not followed.
    OpenFile openForAppending(const std::filesystem::path& name) const;

private:
    friend class FolderLock;
    Folder(std::filesystem::path path, std::intptr_t handle);

    static constexpr std::intptr_t kNoHandle = -1;
    std::filesystem::path m_path;
    std::intptr_t m_handle; // a descriptor or a HANDLE
};

/// An exclusive lock on a folder for the life of the object, held on a lock file in it that is
/// never deleted (deleting it would let a second run lock a new file while the first holds the old).
class FolderLock {
public:
    /// Takes the lock at once or raises "Another run is writing <folder>".
    explicit FolderLock(const Folder& folder);

private:
    OpenFile m_lockFile;
};

} // namespace morvane
