#include "files/text_file.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace morvane {

namespace {

// Writes are collected up to this size, so that a page of a million short lines takes a few
// hundred system calls.
constexpr std::size_t kCollectLimit = 1 << 16;

OpenFile openIn(const Folder& folder, const std::filesystem::path& name, TextFile::Mode mode,
                std::filesystem::path& temporary)
{
    switch (mode) {
    case TextFile::Mode::create:
        return folder.createNew(name);
    case TextFile::Mode::append:
        return folder.openForAppending(name);
    case TextFile::Mode::replace:
        break;
    }
    return folder.createTemporary(name, temporary);
}

// On an error path: the error that ended the run is the one to report.
void removeLeftover(const Folder& folder, const std::filesystem::path& temporary)
{
    try {
        folder.removeFile(temporary);
    } catch (const FileError&) {
    }
}

} // namespace

std::filesystem::path temporaryNameFor(const std::filesystem::path& name)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    std::filesystem::path temporary = ".";
    temporary += name;
    temporary += ".";
    temporary += suffix;
    temporary += ".part";
    return temporary;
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

TextFile::TextFile(const Folder& folder, std::filesystem::path name, Mode mode)
    : m_folder(&folder)
    , m_name(std::move(name))
    , m_path(folder.pathOf(m_name))
    , m_file(openIn(folder, m_name, mode, m_temporary))
    , m_ownFile(mode != Mode::append)
    , m_awaitingPlace(mode == Mode::replace)
{
    // Taken while the file has the name it was made with: Wine gives an open file that has been
    // renamed since no volume.
    if (m_ownFile)
        m_identity = m_file->identity();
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
        removeLeftover(*m_folder, m_temporary);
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
    m_folder->replaceFile(m_temporary, m_name);
    m_awaitingPlace = false;
}

void TextFile::close()
{
    flush();
    OpenFile file = std::move(*m_file);
    m_file.reset();
    try {
        file.close();
        // A file that has had its name the whole time must have it still: written into a file
        // that is gone, its lines would be lost without a word.
        if (m_awaitingPlace)
            m_folder->replaceFile(m_temporary, m_name);
        else if (m_ownFile && m_folder->identityOf(m_name) != m_identity)
            throw fileError("Cannot write", m_path, "It was deleted or replaced during the run");
    } catch (const FileError&) {
        if (m_awaitingPlace)
            removeLeftover(*m_folder, m_temporary);
        throw;
    }
    m_awaitingPlace = false;
}

} // namespace morvane
