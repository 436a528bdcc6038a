#include "files/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace morvane {

namespace {

HANDLE native(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The system's text for an error, as UTF-8 without the line end it comes with.
std::string systemReason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size, nullptr, nullptr);
    }
    LocalFree(text);
    // Without the line end and the full stop, as the C library words its reasons.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "Error " + std::to_string(error) : reason;
}

PathKind kindAt(const std::filesystem::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::absent : PathKind::other;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return PathKind::link;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::directory : PathKind::regularFile;
}

// A folder where a file is wanted is refused as "access denied"; it is told as what it is.
FileError lastError(std::string_view action, const std::filesystem::path& path)
{
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && kindAt(path) == PathKind::directory)
        return fileError(action, path, "Is a directory");
    return fileError(action, path, systemReason(error));
}

// A page is written and told by its identity: without the right to read its attributes, Wine gives
// its volume as 0, so that it never matches the file its name leads to.
constexpr DWORD kWriteAndIdentify = GENERIC_WRITE | FILE_READ_ATTRIBUTES;

// A link at the name is opened as the link itself (and then refused as no regular file), never
// followed to its target.
HANDLE openHandle(const std::filesystem::path& path, DWORD access, DWORD disposition)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

void requireRegularFile(HANDLE handle, std::string_view action, const std::filesystem::path& path)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        const FileError error = lastError(action, path);
        CloseHandle(handle);
        throw error;
    }
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK
                         && !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    if (regular)
        return;
    CloseHandle(handle);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        throw fileError(action, path, "Is a directory");
    throw fileError(action, path, "It is not a regular file");
}

std::optional<std::string> notOwnPlainFileAt(const std::filesystem::path& path)
{
    switch (kindAt(path)) {
    case PathKind::absent:
        return std::nullopt;
    case PathKind::link:
        return "it is a link";
    case PathKind::regularFile:
        break;
    default:
        return "it is not a regular file";
    }
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (known && info.nNumberOfLinks != 1)
        return "it is a file with " + std::to_string(info.nNumberOfLinks) + " links";
    return std::nullopt;
}

int deletionRefusalAt(const std::filesystem::path&)
{
    return 0;
}

// The folder's handle, shared with no one who would delete: while it is open, the folder can be
// neither renamed nor deleted.
HANDLE openFolderHandle(const std::filesystem::path& path)
{
    return CreateFileW(path.empty() ? L"." : path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isFolder(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

FileError fileError(std::string_view action, const std::filesystem::path& path, int errorNumber)
{
    return fileError(action, path, std::strerror(errorNumber));
}

void openStandardDescriptors()
{
    // Files are opened as handles, never as C descriptors: none can take a standard one's place.
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path)
{
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

OutputName resolveOutputName(const std::filesystem::path& name)
{
    if (name == "-")
        return {OutputName::Kind::standardOutput, name};
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw fileError("Cannot create", name, "Is a directory");
    // Links and devices are not told apart here: the name is replaced as a file.
    return {OutputName::Kind::file, name};
}

OpenFile OpenFile::openStream(std::filesystem::path path)
{
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw lastError("Cannot open", path);
    return OpenFile(std::move(path), reinterpret_cast<std::intptr_t>(handle));
}

OpenFile OpenFile::standardOutput(std::filesystem::path name)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &handle, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        throw lastError("Cannot open", name);
    return OpenFile(std::move(name), reinterpret_cast<std::intptr_t>(handle));
}

OpenFile OpenFile::openForReading(std::filesystem::path path)
{
    // A list may be a link the user made: it is followed.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw lastError("Cannot open", path);
    requireRegularFile(handle, "Cannot open", path);
    return OpenFile(std::move(path), reinterpret_cast<std::intptr_t>(handle));
}

void OpenFile::closeQuietly(std::intptr_t handle)
{
    CloseHandle(native(handle));
}

void OpenFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(native(m_handle), bytes.data(), piece, &written, nullptr))
            throw lastError("Cannot write", m_path);
        bytes.remove_prefix(written);
    }
}

std::size_t OpenFile::read(char* buffer, std::size_t size)
{
    DWORD got = 0;
    if (!ReadFile(native(m_handle), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &got, nullptr))
        throw lastError("Cannot read", m_path);
    return got;
}

void OpenFile::cutBack(std::uintmax_t size)
{
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(native(m_handle), position, nullptr, FILE_BEGIN) || !SetEndOfFile(native(m_handle)))
        throw lastError("Cannot write", m_path);
}

std::uintmax_t OpenFile::size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(native(m_handle), &size))
        throw lastError("Cannot read", m_path);
    return static_cast<std::uintmax_t>(size.QuadPart);
}

FileIdentity OpenFile::identity() const
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(native(m_handle), &info))
        throw lastError("Cannot read", m_path);
    return {info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

void OpenFile::close()
{
    if (!CloseHandle(native(std::exchange(m_handle, kNoHandle))))
        throw lastError("Cannot write", m_path);
}

Folder Folder::create(std::filesystem::path path)
{
    const auto failure = [&path](const std::string& reason) {
        return FileError("Cannot create folder \"" + pathText(path) + "\". " + reason);
    };
    if (!CreateDirectoryW(path.c_str(), nullptr)) {
        if (const DWORD error = GetLastError(); error != ERROR_ALREADY_EXISTS)
            throw failure(systemReason(error));
    }
    const HANDLE handle = openFolderHandle(path);
    if (handle == INVALID_HANDLE_VALUE)
        throw failure(systemReason(GetLastError()));
    if (!isFolder(handle)) {
        CloseHandle(handle);
        throw failure(std::strerror(ENOTDIR));
    }
    return Folder(std::move(path), reinterpret_cast<std::intptr_t>(handle));
}

Folder Folder::holding(const std::filesystem::path& file)
{
    std::filesystem::path path = file.parent_path();
    const HANDLE handle = openFolderHandle(path);
    if (handle == INVALID_HANDLE_VALUE)
        throw lastError("Cannot create", file);
    if (!isFolder(handle)) {
        CloseHandle(handle);
        throw fileError("Cannot create", file, std::strerror(ENOTDIR));
    }
    return Folder(std::move(path), reinterpret_cast<std::intptr_t>(handle));
}

PathKind Folder::kindOf(const std::filesystem::path& name) const
{
    return kindAt(pathOf(name));
}

std::optional<FileIdentity> Folder::identityOf(const std::filesystem::path& name) const
{
    const HANDLE handle = openHandle(pathOf(name), FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<std::string> Folder::notOwnPlainFile(const std::filesystem::path& name) const
{
    return notOwnPlainFileAt(pathOf(name));
}

int Folder::deletionRefusal(const std::filesystem::path& name) const
{
    return deletionRefusalAt(pathOf(name));
}

void Folder::removeFile(const std::filesystem::path& name) const
{
    // DeleteFileW removes a link itself, never its target, and refuses a folder.
    if (!DeleteFileW(pathOf(name).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        throw lastError("Cannot delete", pathOf(name));
}

void Folder::replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) const
{
    if (!MoveFileExW(pathOf(from).c_str(), pathOf(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        throw lastError("Cannot create", pathOf(to));
}

OpenFile Folder::createNew(const std::filesystem::path& name) const
{
    // CREATE_NEW fails on any name that exists, a link included.
    const HANDLE handle = openHandle(pathOf(name), kWriteAndIdentify, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE)
        throw lastError("Cannot create", pathOf(name));
    return OpenFile(pathOf(name), reinterpret_cast<std::intptr_t>(handle));
}

OpenFile Folder::createTemporary(const std::filesystem::path& name, std::filesystem::path& temporary) const
{
    for (;;) {
        temporary = temporaryNameFor(name);
        const HANDLE handle = openHandle(pathOf(temporary), kWriteAndIdentify, CREATE_NEW);
        if (handle != INVALID_HANDLE_VALUE)
            return OpenFile(pathOf(name), reinterpret_cast<std::intptr_t>(handle));
        // Whatever holds the name, another run's file or something planted, is left alone.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            throw fileError("Cannot create", pathOf(name), systemReason(error));
    }
}

OpenFile Folder::openForAppending(const std::filesystem::path& name) const
{
    const HANDLE handle = openHandle(pathOf(name), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        throw lastError("Cannot open", pathOf(name));
    requireRegularFile(handle, "Cannot open", pathOf(name));
    return OpenFile(pathOf(name), reinterpret_cast<std::intptr_t>(handle));
}

FolderLock::FolderLock(const Folder& folder)
    : m_lockFile([&folder] {
        const std::filesystem::path path = folder.pathOf(".morvane.lock");
        const HANDLE handle = openHandle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
        if (handle == INVALID_HANDLE_VALUE)
            throw lastError("Cannot create", path);
        requireRegularFile(handle, "Cannot create", path);
        return OpenFile(path, reinterpret_cast<std::intptr_t>(handle));
    }())
{
    OVERLAPPED whole{};
    if (LockFileEx(native(m_lockFile.m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole))
        return;
    if (GetLastError() == ERROR_LOCK_VIOLATION)
        throw FileError("Another run is writing " + pathText(folder.path()));
    throw lastError("Cannot lock", m_lockFile.path());
}

} // namespace morvane
