/*
 * Implements the file-system operations on POSIX. Names inside an output folder are reached
 * through the folder's descriptor with the *at calls, and a link in the last component is not
 * followed. Each handle is an int descriptor widened to intptr_t. Failing calls are retried on
 * EINTR and reported as a FileError carrying the system's text for errno. The folder lock is an
 * exclusive flock on a lock file that stays in place.
 */
#include "files/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

namespace {

// Narrows a stored handle back to its descriptor; handles here only ever hold ints.
int descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

// Opens a name in the folder `folder` without following a link at it, and without waiting on a
// FIFO or a device.
int openNoFollow(int folder, const std::filesystem::path& name, int flags, mode_t mode = 0)
{
    int fd = -1;
    // O_NOFOLLOW makes a link at the name fail the open; O_NONBLOCK keeps a FIFO without a writer,
    // or a device, from holding the open; O_CLOEXEC keeps the descriptor from a child process.
    do
        fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

struct stat statOf(int fd, const std::filesystem::path& path)
{
    struct stat status {};
    // The descriptor stays open when this throws; closing it is the caller's task.
    if (::fstat(fd, &status) != 0)
        throw fileError("Cannot read", path, errno);
    return status;
}

// A folder keeps the system's own words; anything else that is not a file is named so.
void requireRegularFile(int fd, std::string_view action, const std::filesystem::path& path)
{
    const struct stat status = statOf(fd, path);
    if (S_ISREG(status.st_mode))
        return;
    ::close(fd);
    if (S_ISDIR(status.st_mode))
        throw fileError(action, path, EISDIR);
    throw fileError(action, path, "It is not a regular file");
}

} // namespace

FileError fileError(std::string_view action, const std::filesystem::path& path, int errorNumber)
{
    // Turns the error number into the system's message text and builds the usual error from it.
    return fileError(action, path, std::strerror(errorNumber));
}

void openStandardDescriptors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // F_GETFD fails with EBADF only for a closed descriptor; an open one, or any other
        // failure, is left as it is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened the wrong way round, so that a read of standard input or a write of standard
        // output fails as it did, rather than seeming to work. open() takes the lowest free
        // number, which is this one: those below are open already.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) != fd)
            std::_Exit(EXIT_FAILURE); // nowhere to say so
    }
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path)
{
    struct stat status {};
    // stat follows links, and any failure counts as nothing there, absence or otherwise.
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

OutputName resolveOutputName(const std::filesystem::path& name)
{
    if (name == "-")
        return {OutputName::Kind::standardOutput, name};
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) {
        struct stat out {};
        // /dev/stdout, /proc/self/fd/1, or the file a shell opened for it.
        if (::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == status.st_dev && out.st_ino == status.st_ino)
            return {OutputName::Kind::standardOutput, name};
        if (S_ISDIR(status.st_mode))
            throw fileError("Cannot create", name, EISDIR);
        // A FIFO, a device or a socket is written where it stands.
        if (!S_ISREG(status.st_mode))
            return {OutputName::Kind::stream, name};
    } else if (errno == ELOOP) {
        throw fileError("Cannot create", name, ELOOP);
    }
    // The file a chain of links ends at, existing or not, is the one replaced, in its own folder:
    // replacing the link itself would leave its file stale.
    std::filesystem::path target = name;
    for (int links = 0;; ++links) {
        struct stat linkStatus {};
        // The walk stops at the first name that is not a link, or that lstat cannot read, because
        // that name is where the file is made.
        if (::lstat(target.c_str(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode))
            break;
        // Forty hops end the walk with ELOOP, so a cycle of links cannot keep it going.
        if (links == 40)
            throw fileError("Cannot create", name, ELOOP);
        // One byte more than lstat reported, so a link that grew before readlink fills the buffer
        // and is refused with EAGAIN instead of being read cut short.
        std::string next(static_cast<std::size_t>(linkStatus.st_size) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), next.data(), next.size());
        if (length < 0 || static_cast<std::size_t>(length) >= next.size())
            throw fileError("Cannot create", name, length < 0 ? errno : EAGAIN);
        next.resize(static_cast<std::size_t>(length));
        // A relative target is taken from the link's own folder: "out/a" leading to "b" gives
        // "out/b".
        target = next.starts_with('/') ? std::filesystem::path(next) : target.parent_path() / next;
    }
    return {OutputName::Kind::file, target};
}

OpenFile OpenFile::openStream(std::filesystem::path path)
{
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw fileError("Cannot open", path, errno);
    return OpenFile(std::move(path), fd);
}

OpenFile OpenFile::standardOutput(std::filesystem::path name)
{
    // Duplicates standard output onto a new close-on-exec descriptor, so closing this OpenFile
    // leaves descriptor 1 open.
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw fileError("Cannot open", name, errno);
    return OpenFile(std::move(name), fd);
}

OpenFile OpenFile::openForReading(std::filesystem::path path)
{
    // A list may well be a link the user made; only the pages are never opened through one.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw fileError("Cannot open", path, errno);
    requireRegularFile(fd, "Cannot open", path);
    return OpenFile(std::move(path), fd);
}

void OpenFile::closeQuietly(std::intptr_t handle)
{
    ::close(descriptor(handle));
}

void OpenFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the loop goes on with the rest until none are
        // left.
        const ssize_t written = ::write(descriptor(m_handle), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw fileError("Cannot write", m_path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::size_t OpenFile::read(char* buffer, std::size_t size)
{
    for (;;) {
        // A read cut off by a signal is tried again; any other failure raises.
        const ssize_t got = ::read(descriptor(m_handle), buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw fileError("Cannot read", m_path, errno);
    }
}

void OpenFile::cutBack(std::uintmax_t size)
{
    // Cut through the open handle, so a name changed since the open makes no difference.
    if (::ftruncate(descriptor(m_handle), static_cast<off_t>(size)) != 0)
        throw fileError("Cannot write", m_path, errno);
}

std::uintmax_t OpenFile::size() const
{
    return static_cast<std::uintmax_t>(statOf(descriptor(m_handle), m_path).st_size);
}

FileIdentity OpenFile::identity() const
{
    const struct stat status = statOf(descriptor(m_handle), m_path);
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

void OpenFile::close()
{
    // Linux closes the descriptor even when close() reports an error: it is never retried.
    if (::close(descriptor(std::exchange(m_handle, kNoHandle))) != 0 && errno != EINTR)
        throw fileError("Cannot write", m_path, errno);
}

Folder Folder::create(std::filesystem::path path)
{
    // The umask trims 0777 as usual. EEXIST is accepted here, and O_DIRECTORY below refuses a name
    // that is not a folder.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw FileError("Cannot create folder \"" + pathText(path) + "\". " + std::strerror(errno));
    // A link at the name is followed, once: the folder it leads to is the one held from now on.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw FileError("Cannot create folder \"" + pathText(path) + "\". " + std::strerror(errno));
    return Folder(std::move(path), fd);
}

Folder Folder::holding(const std::filesystem::path& file)
{
    std::filesystem::path path = file.parent_path();
    int fd = -1;
    do
        fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw fileError("Cannot create", file, errno);
    return Folder(std::move(path), fd);
}

PathKind Folder::kindOf(const std::filesystem::path& name) const
{
    struct stat status {};
    if (::fstatat(descriptor(m_handle), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? PathKind::absent : PathKind::other;
    if (S_ISREG(status.st_mode))
        return PathKind::regularFile;
    if (S_ISLNK(status.st_mode))
        return PathKind::link;
    return S_ISDIR(status.st_mode) ? PathKind::directory : PathKind::other;
}

std::optional<FileIdentity> Folder::identityOf(const std::filesystem::path& name) const
{
    struct stat status {};
    if (::fstatat(descriptor(m_handle), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::string> Folder::notOwnPlainFile(const std::filesystem::path& name) const
{
    struct stat status {};
    // Nothing at the name gives no reason; the checks run in order: link, kind, owner, then link
    // count.
    if (::fstatat(descriptor(m_handle), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (S_ISLNK(status.st_mode))
        return "it is a link";
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file";
    if (status.st_uid != ::geteuid())
        return "it is another user's file";
    // A second hard link gives "it is a file with 2 links".
    if (status.st_nlink != 1)
        return "it is a file with " + std::to_string(status.st_nlink) + " links";
    return std::nullopt;
}

int Folder::deletionRefusal(const std::filesystem::path& name) const
{
    // Root may delete anything a mount lets it; the attempt tells the rest.
    if (::geteuid() == 0)
        return 0;
    // AT_EACCESS checks the effective IDs: deleting needs write and search permission on the
    // folder.
    if (::faccessat(descriptor(m_handle), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    struct stat folderStatus {};
    struct stat fileStatus {};
    if (::fstat(descriptor(m_handle), &folderStatus) != 0
        || ::fstatat(descriptor(m_handle), name.c_str(), &fileStatus, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    // In a sticky folder, only the file's owner or the folder's owner may delete; root left
    // earlier.
    if ((folderStatus.st_mode & S_ISVTX) && fileStatus.st_uid != ::geteuid() && folderStatus.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

void Folder::removeFile(const std::filesystem::path& name) const
{
    // With flags 0, unlinkat removes a file or a link and never a folder; ENOENT means the name is
    // already free.
    if (::unlinkat(descriptor(m_handle), name.c_str(), 0) != 0 && errno != ENOENT)
        throw fileError("Cannot delete", pathOf(name), errno);
}

void Folder::replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) const
{
    // Both names are in the same folder, so rename replaces whatever stands at `to` in one step.
    if (::renameat(descriptor(m_handle), from.c_str(), descriptor(m_handle), to.c_str()) != 0)
        throw fileError("Cannot create", pathOf(to), errno);
}

OpenFile Folder::createNew(const std::filesystem::path& name) const
{
    // O_CREAT with O_EXCL fails with EEXIST for anything at the name, even a dangling link.
    const int fd = openNoFollow(descriptor(m_handle), name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        throw fileError("Cannot create", pathOf(name), errno);
    return OpenFile(pathOf(name), fd);
}

OpenFile Folder::createTemporary(const std::filesystem::path& name, std::filesystem::path& temporary) const
{
    for (;;) {
        // Each try takes a new random name; only EEXIST leads to another try.
        temporary = temporaryNameFor(name);
        const int fd = openNoFollow(descriptor(m_handle), temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0)
            return OpenFile(pathOf(name), fd);
        // Whatever holds the name, another run's file or something planted, is left alone.
        if (errno != EEXIST)
            throw fileError("Cannot create", pathOf(name), errno);
    }
}

OpenFile Folder::openForAppending(const std::filesystem::path& name) const
{
    // Without O_CREAT, a missing file fails with ENOENT rather than being made.
    const int fd = openNoFollow(descriptor(m_handle), name, O_WRONLY | O_APPEND);
    if (fd < 0)
        throw fileError("Cannot open", pathOf(name), errno);
    requireRegularFile(fd, "Cannot open", pathOf(name));
    return OpenFile(pathOf(name), fd);
}

FolderLock::FolderLock(const Folder& folder)
    : m_lockFile([&folder] {
        const std::filesystem::path name = ".morvane.lock";
        // O_CREAT without O_EXCL reuses a lock file that is already there, so every run locks the
        // same file.
        const int fd = openNoFollow(descriptor(folder.m_handle), name, O_RDWR | O_CREAT, 0666);
        if (fd < 0)
            throw fileError("Cannot create", folder.pathOf(name), errno);
        requireRegularFile(fd, "Cannot create", folder.pathOf(name));
        return OpenFile(folder.pathOf(name), fd);
    }())
{
    int result = 0;
    do
        result = ::flock(descriptor(m_lockFile.m_handle), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return;
    // EWOULDBLOCK is the answer when another descriptor holds the lock.
    if (errno == EWOULDBLOCK)
        throw FileError("Another run is writing " + pathText(folder.path()));
    throw fileError("Cannot lock", m_lockFile.path(), errno);
}

} // namespace morvane
