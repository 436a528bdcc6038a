/*
 * Gives each test a directory of its own under the system temp folder, named from a random number.
 * The constructor creates it, and the destructor removes it with everything inside.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace morvane {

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
        // Owner permissions are added back first, so a folder a test made read-only can still be
        // emptied. Errors are ignored, so the destructor never throws.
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

} // namespace morvane
