#pragma once

// A folder made read-only for the test's own process, root included.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace morvane {

/// Root writes through permission bits, so as root the folder becomes a read-only bind mount of
/// itself; others get the bits taken away. readOnly() says whether either worked.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path path)
        : m_path(std::move(path))
    {
        if (geteuid() == 0) {
            const std::string where = "'" + m_path.string() + "'";
            // A bind mount that cannot be made read-only is taken down again.
            const std::string mount = "mount --bind " + where + " " + where + " && { mount -o remount,bind,ro " + where
                                      + " || { umount " + where + "; false; }; }";
            m_mounted = std::system((mount + " 2>/dev/null").c_str()) == 0;
        } else {
            ::chmod(m_path.c_str(), 0555);
        }
    }
    ~ReadOnlyFolder()
    {
        if (!m_mounted)
            ::chmod(m_path.c_str(), 0755);
        else if (std::system(("umount '" + m_path.string() + "'").c_str()) != 0)
            std::cerr << "cannot unmount " << m_path << '\n';
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool readOnly() const { return ::access(m_path.c_str(), W_OK) != 0; }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};

} // namespace morvane
