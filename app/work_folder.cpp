#include "app/work_folder.h"

#include "files/text_file.h"
#include "lists/list_loading.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace morvane {

namespace {

std::filesystem::path toPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool holdsAList(const std::filesystem::path& dir)
{
    return std::any_of(kListFileNames.begin(), kListFileNames.end(), [&dir](const char* name) {
        std::error_code ignored;
        return std::filesystem::exists(dir / name, ignored);
    });
}

} // namespace

QString toQString(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

std::filesystem::path programFolder()
{
    return toPath(QCoreApplication::applicationDirPath());
}

WorkFolder chooseWorkFolder(const std::filesystem::path& programDir)
{
    if (holdsAList(programDir))
        return {programDir, {}};
    // An installation (samples beside bin/) is one even where its bin/ may be written to, as in
    // ~/.local/bin or an unpacked archive: lists do not belong among the programs there.
    const std::filesystem::path samples = (programDir / MORVANE_SAMPLES_FROM_BIN).lexically_normal();
    std::error_code ignored;
    // The system's own test of writing, which knows about root, read-only mounts and access lists.
    if (!std::filesystem::is_directory(samples, ignored) && QFileInfo(toQString(programDir)).isWritable())
        return {programDir, {}};
    const std::filesystem::path dataHome =
        toPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return {dataHome / "morvane", samples};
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
        if (std::filesystem::copy_file(sample, list, std::filesystem::copy_options::skip_existing, error)) {
            // The installed samples are read-only; the user's copy is there to be edited.
            std::filesystem::permissions(list, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, error);
        }
        if (error)
            throw FileError("Cannot create file \"" + pathText(list) + "\". " + error.message());
    }
}

} // namespace morvane
