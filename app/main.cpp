// Morvane: finds the combinations of surname, first name and patronymic whose letters add up to 666.

#include "app/tform1.h"

#include <QApplication>
#include <QFile>

namespace {

std::filesystem::path programDirectory()
{
    const QString dir = QCoreApplication::applicationDirPath();
#ifdef _WIN32
    return std::filesystem::path(dir.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(dir).toStdString());
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The name is the caption of the error report. No display name is set: Qt would append it
    // to the window's caption.
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));

    morvane::TForm1 form(programDirectory());
    form.show();
    return application.exec();
}
