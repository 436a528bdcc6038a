#include "files/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <aclapi.h>
#include <winioctl.h>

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

FileIdentity identityFrom(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the file `handle` was opened on, the handle then closed; none where it did not open.
std::optional<FileIdentity> identityThrough(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return known ? std::optional(identityFrom(info)) : std::nullopt;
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

// The C library here has no text for ELOOP; these are glibc's words.
constexpr std::string_view kLinkLoop = "Too many levels of symbolic links";

// The head of the reparse data of a symbolic link or a junction: only the driver kit's headers
// declare it. A symbolic link's names follow a flags word, a junction's follow at once.
struct LinkReparseHead {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};

// The name the symbolic link or junction at `path` holds (a relative one taken from the link's
// folder); none where `path` is no such link. The link is read rather than opened through, so
// that one whose file is missing still leads to its name.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path)
{
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // DWORD-aligned, as the data is.
    std::vector<DWORD> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE / sizeof(DWORD));
    DWORD got = 0;
    const bool link = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)
                      && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                      && (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT)
                      && DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                         static_cast<DWORD>(data.size() * sizeof(DWORD)), &got, nullptr)
                      && got >= sizeof(LinkReparseHead);
    CloseHandle(handle);
    if (!link)
        return std::nullopt;
    LinkReparseHead head{};
    std::memcpy(&head, data.data(), sizeof head);
    const bool symbolic = head.tag == IO_REPARSE_TAG_SYMLINK;
    DWORD flags = 0;
    if (symbolic)
        std::memcpy(&flags, reinterpret_cast<const char*>(data.data()) + sizeof head, sizeof flags);
    const std::size_t names = sizeof head + (symbolic ? sizeof flags : 0);
    // The printed name is the one the user gave; the substitute one is the system's (\??\C:\...).
    const bool printed = head.printLength > 0;
    const std::size_t offset = names + (printed ? head.printOffset : head.substituteOffset);
    const std::size_t length = printed ? head.printLength : head.substituteLength;
    if (offset + length > got)
        return std::nullopt;
    std::wstring name(length / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), reinterpret_cast<const char*>(data.data()) + offset, length);
    if (!printed && name.starts_with(L"\\??\\"))
        name[1] = L'\\';
    if (symbolic && (flags & SYMLINK_FLAG_RELATIVE))
        return path.parent_path() / name;
    return std::filesystem::path(name);
}

// The name of the named pipe `path` names, as the pipe's handle gives it ("\name" of
// "\\.\pipe\name"); none for anything else. A pipe is told by its name: opening one to look at it
// would take the instance its writer is waiting on.
std::optional<std::wstring> pipeNameOf(const std::filesystem::path& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    // "\\.\pipe\" or "\\?\pipe\", in any case.
    constexpr std::wstring_view kPipes = L"\\pipe\\";
    constexpr int kLength = static_cast<int>(kPipes.size());
    if (full.size() <= 3 + kPipes.size() || !full.starts_with(L"\\\\") || (full[2] != L'.' && full[2] != L'?')
        || CompareStringOrdinal(full.c_str() + 3, kLength, kPipes.data(), kLength, TRUE) != CSTR_EQUAL)
        return std::nullopt;
    return full.substr(3 + kPipes.size() - 1);
}

// The same of a pipe's handle.
std::optional<std::wstring> pipeNameOf(HANDLE handle)
{
    std::vector<DWORD> data((sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t)) / sizeof(DWORD) + 1);
    if (GetFileType(handle) != FILE_TYPE_PIPE
        || !GetFileInformationByHandleEx(handle, FileNameInfo, data.data(), static_cast<DWORD>(data.size() * sizeof(DWORD))))
        return std::nullopt;
    const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(data.data());
    return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
}

// Whether the file `probe` opens (a disk file or a device) is the one standard output is: the
// same file on disk, or a console when standard output is one.
bool isStandardOutput(HANDLE probe, const std::filesystem::path& path)
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) != GetFileType(probe))
        return false;
    const DWORD type = GetFileType(out);
    DWORD mode = 0;
    if (type == FILE_TYPE_CHAR) {
        if (!GetConsoleMode(out, &mode))
            return false;
        // Looking at a console takes reading it, which the probe was not opened for.
        const HANDLE console = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE)
            return false;
        const bool isConsole = GetConsoleMode(console, &mode);
        CloseHandle(console);
        return isConsole;
    }
    BY_HANDLE_FILE_INFORMATION outInfo{};
    BY_HANDLE_FILE_INFORMATION info{};
    return type == FILE_TYPE_DISK && GetFileInformationByHandle(out, &outInfo)
           && GetFileInformationByHandle(probe, &info) && outInfo.dwVolumeSerialNumber == info.dwVolumeSerialNumber
           && outInfo.nFileIndexHigh == info.nFileIndexHigh && outInfo.nFileIndexLow == info.nFileIndexLow;
}

// The token's user, and its default owner: an elevated administrator's new files are owned by
// the Administrators group, not by the user.
bool isOwnSid(PSID sid)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    bool own = false;
    for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
        alignas(TOKEN_USER) std::byte buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
        DWORD size = 0;
        if (!GetTokenInformation(token, kind, buffer, sizeof buffer, &size))
            continue;
        const PSID tokenSid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid
                                                : reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner;
        own = own || EqualSid(sid, tokenSid);
    }
    CloseHandle(token);
    return own;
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
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A file's owner may always read its security: whoever may not is someone else.
        return GetLastError() == ERROR_ACCESS_DENIED ? std::optional<std::string>("it is another user's file")
                                                     : std::nullopt;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    // A file system without owners (FAT) gives none: its files are anyone's.
    const bool ownerKnown = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                            nullptr, nullptr, &security)
                                == ERROR_SUCCESS
                            && owner != nullptr;
    const bool own = !ownerKnown || isOwnSid(owner);
    LocalFree(security);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!own)
        return "it is another user's file";
    if (known && info.nNumberOfLinks != 1)
        return "it is a file with " + std::to_string(info.nNumberOfLinks) + " links";
    return std::nullopt;
}

int deletionRefusalAt(const std::filesystem::path& path)
{
    // DeleteFileW refuses a read-only file, which can still be opened for deleting.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return EACCES;
    // Opening for deleting asks what deleting asks: DELETE on the file or the right to delete in
    // its folder, and no one holding it open without letting it be deleted. Without backup
    // semantics, as DeleteFileW opens it: they would let a backup privilege pass where the
    // deletion does not, and a link to a folder, which DeleteFileW refuses, open.
    const HANDLE handle = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return 0;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES : 0;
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
    return identityThrough(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

OutputName resolveOutputName(const std::filesystem::path& name)
{
    if (name == "-")
        return {OutputName::Kind::standardOutput, name};
    // The file a chain of links ends at, existing or not, is the one replaced, in its own folder:
    // replacing the link itself would leave its file stale. A pipe is not opened even to look
    // whether it is a link.
    std::filesystem::path target = name;
    for (int links = 0; !pipeNameOf(target); ++links) {
        const std::optional<std::filesystem::path> next = linkTarget(target);
        if (!next)
            break;
        if (links == 40)
            throw fileError("Cannot create", name, kLinkLoop);
        target = *next;
    }
    if (const std::optional<std::wstring> pipe = pipeNameOf(target)) {
        const std::optional<std::wstring> out = pipeNameOf(GetStdHandle(STD_OUTPUT_HANDLE));
        const bool standardOutput = out && CompareStringOrdinal(pipe->c_str(), -1, out->c_str(), -1, TRUE) == CSTR_EQUAL;
        return {standardOutput ? OutputName::Kind::standardOutput : OutputName::Kind::stream, target};
    }
    // Opened for nothing but looking: a device is not waited on, a folder opens too.
    const HANDLE probe = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        // A loop of links in the folders above the name.
        if (GetLastError() == ERROR_CANT_RESOLVE_FILENAME)
            throw fileError("Cannot create", name, kLinkLoop);
        // A free name, or one whose reason the creation gives.
        return {OutputName::Kind::file, target};
    }
    const DWORD type = GetFileType(probe);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool folder = type == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &info)
                        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool standardOutput = isStandardOutput(probe, target);
    CloseHandle(probe);
    if (standardOutput)
        return {OutputName::Kind::standardOutput, target};
    if (folder)
        throw fileError("Cannot create", name, "Is a directory");
    return {type == FILE_TYPE_DISK ? OutputName::Kind::file : OutputName::Kind::stream, target};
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
    return identityFrom(info);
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
    return identityThrough(openHandle(pathOf(name), FILE_READ_ATTRIBUTES, OPEN_EXISTING));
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
