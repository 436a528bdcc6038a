#pragma once

// The window's folder and results page are opened by the programs Windows has for them, as
// Explorer opens them. Every such opening goes through here, so that tests can see what would
// be opened.

#include <filesystem>
#include <functional>

namespace morvane {

/// Opens `path` with its default action (ShellExecuteW); false when nothing could.
bool openOnDesktop(const std::filesystem::path& path);

using DesktopOpener = std::function<bool(const std::filesystem::path& path)>;

/// Replaces the system's programs by `opener`; an empty opener brings them back.
void setDesktopOpener(DesktopOpener opener);

} // namespace morvane
