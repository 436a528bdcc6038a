#include "files/text_file.h"

#include <stdexcept>

namespace morvane {

namespace {

// Writes are collected up to this size, so that a page of a million short lines takes a few
// hundred system calls.
constexpr std::size_t kCollectLimit = 1 << 16;

std::filesystem::path temporaryName(const std::filesystem::path& path)
{
    std::filesystem::path name = ".";
    name += path.filename();
    name += ".part";
    return path.parent_path() / name;
}

OpenFile openIn(const std::filesystem::path& path, TextFile::Mode mode)
{
    switch (mode) {
    case TextFile::Mode::create:
        return OpenFile::createNew(path);
    case TextFile::Mode::append:
        return OpenFile::openForAppending(path);
    case TextFile::Mode::replace:
        break;
    }
    // A replacement left behind by a run that was killed is of no use to anyone.
    const std::filesystem::path temporary = temporaryName(path);
    if (const PathKind kind = pathKind(temporary); kind == PathKind::regularFile || kind == PathKind::link)
        removeFile(temporary);
    return OpenFile::createNew(temporary);
}

// On an error path: the error that ended the run is the one to report, and the next run
// removes what is left.
void removeLeftover(const std::filesystem::path& temporary)
{
    try {
        removeFile(temporary);
    } catch (const FileError&) {
    }
}

} // namespace

std::string pathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path pathFromText(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

FileError fileError(std::string_view action, const std::filesystem::path& path, std::string_view reason)
{
    std::string message(action);
    message += " file \"";
    message += pathText(path);
    message += "\". ";
    message += reason;
    return FileError(message);
}

TextFile::TextFile(std::filesystem::path path, Mode mode)
    : m_path(std::move(path))
    , m_file(openIn(m_path, mode))
    , m_awaitingPlace(mode == Mode::replace)
{
    m_collected.reserve(kCollectLimit);
}

TextFile::~TextFile()
{
    if (m_awaitingPlace && m_file) {
        const std::filesystem::path temporary = m_file->path();
        m_file.reset();
        removeLeftover(temporary);
    }
}

OpenFile& TextFile::open()
{
    if (!m_file)
        throw std::logic_error("the file \"" + pathText(m_path) + "\" is written after it was closed");
    return *m_file;
}

void TextFile::write(std::string_view bytes)
{
    OpenFile& file = open();
    if (m_collected.size() + bytes.size() > kCollectLimit)
        flush();
    if (bytes.size() >= kCollectLimit)
        file.write(bytes);
    else
        m_collected += bytes;
}

void TextFile::writeLine(std::string_view line)
{
    write(line);
    write("\r\n");
}

void TextFile::flush()
{
    OpenFile& file = open();
    try {
        file.write(m_collected);
    } catch (const FileError&) {
        // What could not be written is dropped: a second attempt would repeat its first part.
        m_collected.clear();
        throw;
    }
    m_collected.clear();
}

void TextFile::putInPlace()
{
    flush();
    replaceFile(open().path(), m_path);
    m_awaitingPlace = false;
}

void TextFile::close()
{
    flush();
    OpenFile file = std::move(*m_file);
    m_file.reset();
    const std::filesystem::path temporary = file.path();
    try {
        file.close();
        if (m_awaitingPlace)
            replaceFile(temporary, m_path);
    } catch (const FileError&) {
        if (m_awaitingPlace)
            removeLeftover(temporary);
        throw;
    }
    m_awaitingPlace = false;
}

} // namespace morvane
