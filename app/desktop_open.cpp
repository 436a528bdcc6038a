#include "app/desktop_open.h"

#include <QDesktopServices>

namespace morvane {

namespace {

DesktopOpener& openerInUse()
{
    static DesktopOpener opener;
    return opener;
}

} // namespace

bool openOnDesktop(const QUrl& url)
{
    if (openerInUse())
        return openerInUse()(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopOpener(DesktopOpener opener)
{
    openerInUse() = std::move(opener);
}

} // namespace morvane
