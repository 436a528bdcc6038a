#pragma once

// Files for tests: a scratch directory of their own, and reading and writing whole files.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

// A test of what only a POSIX system has (a shell, script(1), /dev/full, symbolic links for
// anyone) says so on Windows and is skipped there.
#ifdef _WIN32
#define MORVANE_SKIP_ON_WINDOWS(what) GTEST_SKIP() << "needs " << what << ", which Windows does not have"
#else
#define MORVANE_SKIP_ON_WINDOWS(what) static_cast<void>(0)
#endif

// The system's reason for an error, where Windows words it otherwise than glibc: there, the
// text of a Windows error code (`windows`, ERROR_...), as the system gives it.
#ifdef _WIN32
#define MORVANE_SYSTEM_REASON(posix, windows) ::morvane::windowsReason(windows)
#else
#define MORVANE_SYSTEM_REASON(posix, windows) std::string(posix)
#endif

namespace morvane {

#ifdef _WIN32
/// The system's text for a Windows error code, as UTF-8; the standard library gives it in the
/// ANSI code page.
inline std::string windowsReason(int code)
{
    const std::string ansi = std::system_category().message(code);
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), static_cast<int>(wide.size()))));
    std::string utf8(4 * wide.size(), '\0');
    utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                             utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}
#endif

/// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        std::random_device seed;
        m_path = std::filesystem::temp_directory_path() / ("morvane-test-" + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A list file: each entry as it stands, followed by CR LF.
inline void writeListFile(const std::filesystem::path& path, const std::vector<std::string>& entries)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string& entry : entries)
        out << entry << "\r\n";
}

/// Copies fams.txt, names.txt and otch.txt from one folder into another.
inline void copyListFiles(const std::filesystem::path& from, const std::filesystem::path& to)
{
    for (const char* list : {"fams.txt", "names.txt", "otch.txt"})
        std::filesystem::copy_file(from / list, to / list, std::filesystem::copy_options::overwrite_existing);
}

/// The names of the files in a folder.
inline std::set<std::string> fileNames(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace morvane
