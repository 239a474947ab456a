// Linvale, the desktop program.
#include <QApplication>
#include <QIcon>

#include "application.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Linvale"));
    QApplication::setOrganizationName(QStringLiteral("Quarn"));
    QApplication::setApplicationVersion(QStringLiteral(LINVALE_APP_VERSION));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.linvale.Linvale"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("org.linvale.Linvale"));
    if (!icon.isNull()) {
        QApplication::setWindowIcon(icon);
    }
    const QStringList arguments = QApplication::arguments().mid(1);
    return linvale::app::runProgram(application, linvale::app::parseStartOptions(arguments));
}
