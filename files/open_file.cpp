/*
 * Owns an open file's or folder's path and system handle, and closes the handle when its owner is
 * destroyed. Moving hands the handle over and leaves kNoHandle in the source. The source's
 * destructor therefore closes nothing, so one object closes each handle. A moved-to object first
 * closes any handle it held. Folder closes its handle with OpenFile::closeQuietly, the same
 * routine OpenFile uses.
 */
#include "files/file_system.h"

#include <utility>

// What every system's OpenFile and Folder share; opening, writing and closing are in
// file_system_*.cpp.

namespace morvane {

OpenFile::OpenFile(std::filesystem::path path, std::intptr_t handle)
    : m_path(std::move(path))
    , m_handle(handle)
{
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_handle(std::exchange(other.m_handle, kNoHandle))
{
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept
{
    if (this != &other) {
        // The handle held until now is closed first. It is about to be overwritten, and without
        // this it would stay open with no owner.
        if (m_handle != kNoHandle)
            closeQuietly(m_handle);
        m_path = std::move(other.m_path);
        m_handle = std::exchange(other.m_handle, kNoHandle);
    }
    return *this;
}

OpenFile::~OpenFile()
{
    if (m_handle != kNoHandle)
        closeQuietly(m_handle);
}

Folder::Folder(std::filesystem::path path, std::intptr_t handle)
    : m_path(std::move(path))
    , m_handle(handle)
{
}

Folder::Folder(Folder&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_handle(std::exchange(other.m_handle, kNoHandle))
{
}

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        if (m_handle != kNoHandle)
            OpenFile::closeQuietly(m_handle);
        m_path = std::move(other.m_path);
        m_handle = std::exchange(other.m_handle, kNoHandle);
    }
    return *this;
}

Folder::~Folder()
{
    if (m_handle != kNoHandle)
        OpenFile::closeQuietly(m_handle);
}

} // namespace morvane
