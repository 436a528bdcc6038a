#include "desktop/work_folder.h"

#include "files/file_system.h"
#include "lists/input_lists.h"

#include <algorithm>

namespace morvane {

namespace {

bool holdsAList(const std::filesystem::path& dir)
{
    return std::any_of(kListFileNames.begin(), kListFileNames.end(), [&dir](const char* name) {
        std::error_code ignored;
        return std::filesystem::exists(dir / name, ignored);
    });
}

} // namespace

WorkFolder chooseWorkFolder(const std::filesystem::path& programDir)
{
    if (holdsAList(programDir))
        return {programDir, {}};
    // An installation (its samples beside the program) is one even where the program's folder may
    // be written to, as ~/.local/bin, an unpacked archive or a per-user install on Windows: lists
    // do not belong among the programs there.
    const std::filesystem::path samples = (programDir / MORVANE_SAMPLES_FROM_BIN).lexically_normal();
    std::error_code ignored;
    if (!std::filesystem::is_directory(samples, ignored) && mayWriteTo(programDir))
        return {programDir, {}};
    return {userDataFolder(), samples};
}

void prepareWorkFolder(const WorkFolder& folder)
{
    if (folder.samples.empty())
        return;
    // The reasons come from the error codes, which are not errno values everywhere.
    std::error_code error;
    std::filesystem::create_directories(folder.path, error);
    if (error)
        throw FileError("Cannot create folder \"" + pathText(folder.path) + "\". " + error.message());
    for (const char* name : kListFileNames) {
        const std::filesystem::path sample = folder.samples / name;
        const std::filesystem::path list = folder.path / name;
        // A missing sample is left for loading the lists to report, with the list's path.
        if (!std::filesystem::exists(sample, error))
            continue;
        // A list already there is never replaced. Asked first rather than left to skip_existing,
        // which libstdc++ on Windows refuses with "File exists": without inode numbers there it
        // takes any two files of one drive for the same file.
        if (std::filesystem::exists(list, error))
            continue;
        if (!error && std::filesystem::copy_file(sample, list, error)) {
            // The installed samples are read-only; the user's copy is there to be edited.
            std::filesystem::permissions(list, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, error);
        }
        if (error)
            throw FileError("Cannot create file \"" + pathText(list) + "\". " + error.message());
    }
}

} // namespace morvane
