#include "win/desktop_open.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

namespace morvane {

namespace {

DesktopOpener& openerInUse()
{
    static DesktopOpener opener;
    return opener;
}

} // namespace

bool openOnDesktop(const std::filesystem::path& path)
{
    if (openerInUse())
        return openerInUse()(path);
    // Above 32 is success; the smaller values are the error codes of old.
    const HINSTANCE result = ShellExecuteW(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void setDesktopOpener(DesktopOpener opener)
{
    openerInUse() = std::move(opener);
}

} // namespace morvane
