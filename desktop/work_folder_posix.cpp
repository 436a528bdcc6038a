#include "desktop/work_folder.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace morvane {

std::filesystem::path programFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path userDataFolder()
{
    // A relative XDG_DATA_HOME is to be ignored, as the XDG base directories say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return std::filesystem::path(dataHome) / "morvane";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : "/";
    }
    return std::filesystem::path(home) / ".local" / "share" / "morvane";
}

bool mayWriteTo(const std::filesystem::path& dir)
{
    // The system's own test, which knows about root, read-only mounts and access lists.
    return ::access(dir.c_str(), W_OK) == 0;
}

} // namespace morvane
