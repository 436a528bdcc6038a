#pragma once

// The window's folder and results page are opened in the desktop's own file manager and browser.
// Every such opening goes through here, so that tests can see what would be opened.

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>

namespace morvane {

/// A path as Qt names it: the system's bytes of a file name on POSIX, UTF-16 on Windows.
QString toQString(const std::filesystem::path& path);

/// Opens `url` in the program the desktop has for it; false when none could.
bool openOnDesktop(const QUrl& url);

using DesktopOpener = std::function<bool(const QUrl& url)>;

/// Replaces the desktop's programs by `opener`; an empty opener brings them back.
void setDesktopOpener(DesktopOpener opener);

} // namespace morvane
