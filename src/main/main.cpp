/*
 * Program entry. A QCoreApplication is created when an option only prints, and a QApplication
 * otherwise; then the command line is parsed. --paths prints the file locations and ends. Any
 * other run installs the log, sets the look and language, and hands over to ProgramStart, entering
 * the event loop only when run returns true.
 */
#include "ProgramFiles.h"
#include "ProgramLog.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QMessageBox>
#include <cstdio>
#include <memory>

namespace {

// Options that only print and end: they run without a display (over ssh, in a script).
bool printsOnly(int argc, char *argv[])
{
    // argv[0] is skipped, and only exact matches count, so "--paths=x" or bundled short options do
    // not select the display-less path.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        for (const char *option : {"-h", "-?", "--help", "--help-all", "-v", "--version", "--paths"}) {
            if (argument == option)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("售后服务管理系统"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AFTERSALES_VERSION));
    // The application object must exist before parser.process; the plain core object lets help,
    // version and --paths work without a display.
    const std::unique_ptr<QCoreApplication> app =
        printsOnly(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("售后服务管理系统: customers, orders, return visits and complaints of an appliance dealer."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption home(
        QStringLiteral("home"),
        QStringLiteral("Program folder holding Config.ini and DataBase/ (default: the executable's folder when it holds "
                       "either, else %1).").arg(ProgramFiles::userDataDir()),
        QStringLiteral("DIR"));
    parser.addOption(home);
    const QCommandLineOption paths(QStringLiteral("paths"),
                                   QStringLiteral("Show the program folder, the database, the log file and where the "
                                                  "delivered files are read from, then end."));
    parser.addOption(paths);
    // process answers --help and --version itself and ends the program there.
    parser.process(*app);

    const QString programDir = ProgramFiles::chooseProgramDir(parser.value(home));
    if (parser.isSet(paths)) {
        std::fputs(ProgramStart::describeFiles(programDir, ProgramLog::defaultPath()).toLocal8Bit().constData(), stdout);
        // The listing is printed even when no program folder could be chosen; the exit code is
        // then 1.
        return programDir.isEmpty() ? 1 : 0;
    }
    ProgramLog::install(ProgramLog::defaultPath());
    ProgramStart::setUpLook();
    // The result is ignored: without Qt's translations the standard buttons stay in English.
    ProgramStart::setUpLanguage();
    // The log, look and language are set up first, so this failure is logged and shown in the
    // program's style.
    if (programDir.isEmpty()) {
        const QString text = QStringLiteral("无法建立数据文件夹 %1").arg(ProgramFiles::userDataDir());
        qCritical().noquote() << text;
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
        return 1;
    }
    ProgramStart start(programDir);
    // A cancelled login or a declined restore ends the program normally with 0.
    if (!start.run())
        return 0;
    return app->exec();
}
