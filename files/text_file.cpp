#include "files/text_file.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace morvane {

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Writes are collected up to this size, so that a page of a million short lines takes a few
// hundred system calls.
constexpr std::size_t kCollectLimit = 1 << 16;

OpenFile openIn(const std::filesystem::path& path, TextFile::Mode mode, std::filesystem::path& temporary)
{
    switch (mode) {
    case TextFile::Mode::create:
        return OpenFile::createNew(path);
    case TextFile::Mode::append:
        return OpenFile::openForAppending(path);
    case TextFile::Mode::replace:
        break;
    }
    return OpenFile::createTemporary(path, temporary);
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

std::filesystem::path temporaryNameFor(const std::filesystem::path& path)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    std::filesystem::path name = ".";
    name += path.filename();
    name += ".";
    name += suffix;
    name += ".part";
    return path.parent_path() / name;
}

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
    , m_file(openIn(m_path, mode, m_temporary))
    , m_ownFile(mode != Mode::append)
    , m_awaitingPlace(mode == Mode::replace)
{
    m_collected.reserve(kCollectLimit);
}

TextFile::TextFile(OpenFile stream)
    : m_path(stream.path())
    , m_file(std::move(stream))
    , m_ownFile(false)
{
    m_collected.reserve(kCollectLimit);
}

TextFile::~TextFile()
{
    if (m_awaitingPlace && m_file) {
        m_file.reset();
        removeLeftover(m_temporary);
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
    open();
    if (m_collected.size() + bytes.size() > kCollectLimit)
        flush();
    if (bytes.size() >= kCollectLimit)
        writeOut(bytes);
    else
        m_collected += bytes;
}

void TextFile::writeLine(std::string_view line)
{
    write(line);
    write("\r\n");
}

void TextFile::writeOut(std::string_view bytes)
{
    OpenFile& file = open();
    try {
        file.write(bytes);
    } catch (const FileError&) {
        if (m_ownFile) {
            try {
                // Of these bytes, what reached the file is kept up to its last whole line.
                const std::uintmax_t size = file.size();
                std::uintmax_t keep = m_wholeLines;
                if (size > m_written) {
                    const std::string_view landed = bytes.substr(0, static_cast<std::size_t>(size - m_written));
                    if (const std::size_t lineEnd = landed.rfind('\n'); lineEnd != std::string_view::npos)
                        keep = m_written + lineEnd + 1;
                }
                file.cutBack(keep);
            } catch (const FileError&) {
                // The write error is the one to report.
            }
        }
        throw;
    }
    if (const std::size_t lineEnd = bytes.rfind('\n'); lineEnd != std::string_view::npos)
        m_wholeLines = m_written + lineEnd + 1;
    m_written += bytes.size();
}

void TextFile::flush()
{
    try {
        writeOut(m_collected);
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
    replaceFile(m_temporary, m_path);
    m_awaitingPlace = false;
}

void TextFile::close()
{
    flush();
    OpenFile file = std::move(*m_file);
    m_file.reset();
    try {
        // A file that has had its name the whole time must have it still: written into a file
        // that is gone, its lines would be lost without a word.
        // Not on Windows yet: there (under Wine, at least) the index renamed into place while open
        // is known by its name as another file than by its handle.
        const bool checked = m_ownFile && !m_awaitingPlace && !kWindows;
        const std::optional<FileIdentity> identity = checked ? std::optional(file.identity()) : std::nullopt;
        file.close();
        if (m_awaitingPlace)
            replaceFile(m_temporary, m_path);
        else if (identity && identityOf(m_path) != identity)
            throw fileError("Cannot write", m_path, "It was deleted or replaced during the run");
    } catch (const FileError&) {
        if (m_awaitingPlace)
            removeLeftover(m_temporary);
        throw;
    }
    m_awaitingPlace = false;
}

} // namespace morvane
