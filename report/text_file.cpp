#include "report/text_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace morvane {

FileError fileError(std::string_view action, const std::filesystem::path& path, int errorNumber)
{
    std::string message(action);
    message += " file \"";
    message += path.string();
    message += "\". ";
    message += std::strerror(errorNumber);
    return FileError(message);
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

namespace {

// O_EXCL makes the system refuse a name that exists, a symbolic link or a dangling one included.
std::FILE* createNewFile(const std::filesystem::path& path)
{
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
#endif
    if (fd >= 0 && !file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

} // namespace

TextFile::TextFile(std::filesystem::path path, Mode mode)
    : m_path(std::move(path))
{
    // Binary mode: the line ends are written as CR LF on every platform, never translated.
    m_file = mode == Mode::createNew ? createNewFile(m_path) : openFile(m_path, mode == Mode::create ? "wb" : "ab");
    if (!m_file)
        throw fileError(mode == Mode::append ? "Cannot open" : "Cannot create", m_path, errno);
}

TextFile::~TextFile()
{
    // Only reached unclosed on an error path, where the first error is the one to report.
    if (m_file)
        std::fclose(m_file);
}

void TextFile::write(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        throw fileError("Cannot write", m_path, errno);
}

void TextFile::writeLine(std::string_view line)
{
    write(line);
    write("\r\n");
}

void TextFile::flush()
{
    if (std::fflush(m_file) != 0)
        throw fileError("Cannot write", m_path, errno);
}

void TextFile::close()
{
    std::FILE* file = m_file;
    m_file = nullptr;
    if (std::fclose(file) != 0)
        throw fileError("Cannot write", m_path, errno);
}

} // namespace morvane
