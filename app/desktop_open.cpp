/*
 * Routes every desktop opening through one static opener, falling back to QDesktopServices while
 * it is empty; toQString converts paths per platform.
 */
#include "app/desktop_open.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>

namespace morvane {

namespace {

DesktopOpener& openerInUse()
{
    static DesktopOpener opener;
    return opener;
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

bool openOnDesktop(const QUrl& url)
{
    // An empty std::function tests false, so the desktop's own programs are used.
    if (openerInUse())
        return openerInUse()(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopOpener(DesktopOpener opener)
{
    openerInUse() = std::move(opener);
}

} // namespace morvane
