#include "report/text_file.h"

#include <cerrno>
#include <cstring>
#include <string>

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

TextFile::TextFile(std::filesystem::path path, Mode mode)
    : m_path(std::move(path))
{
    // Binary mode: the line ends are written as CR LF on every platform, never translated.
    m_file = openFile(m_path, mode == Mode::create ? "wb" : "ab");
    if (!m_file)
        throw fileError(mode == Mode::create ? "Cannot create" : "Cannot open", m_path, errno);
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
