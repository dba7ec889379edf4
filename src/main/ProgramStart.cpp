/*
 * Drives program start-up. run builds the data module and, while the database is not ready, offers
 * to restore a backup and builds the module afresh. Once the database is ready it builds the
 * hidden main window and the login dialog over that module, and shows the main window only after a
 * login succeeds. The static helpers set the program's look and the Chinese translations, and
 * describe its file locations for --paths. The destructor releases the forms before the data
 * module they hold references to.
 */
#include "ProgramStart.h"

#include "BackupFile.h"
#include "DatabaseRestore.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "DatabaseLocation.h"
#include "IniFile.h"
#include "ProgramFiles.h"
#include "TFrm_Data.h"
#include "TFrm_Login.h"
#include "TFrm_Main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

ProgramStart::ProgramStart(const QString &programDir) : m_programDir(programDir) {}

ProgramStart::~ProgramStart()
{
    // Login dialog first, then main window, then data module: both forms were built on a reference
    // to the data module, so it must go last.
    m_login.reset();
    m_main.reset();
    m_data.reset();
}

void ProgramStart::setUpLook()
{
    // Full-colour pictures for the tool bar and menus, whatever the desktop's theme.
    QIcon::setThemeName(QStringLiteral("Tango"));
    // Every window, the child windows and dialogs too, shows the program's own icon; the
    // desktop matches the running program to its menu entry by the entry's name.
    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral(AFTERSALES_APP_ID));
    // The forms are laid out for 宋体; a Song-style CJK font of the system stands in for it.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("WenQuanYi Micro Hei")});
    QFont font(QStringLiteral("宋体"), 10);
    QApplication::setFont(font);
}

QIcon ProgramStart::programIcon()
{
    return QIcon(QStringLiteral(":/icons/aftersales.svg"));
}

QString ProgramStart::describeFiles(const QString &programDir, const QString &logFile)
{
    // DBConn is read straight from the Config.ini in the program folder, empty when absent, and
    // DatabaseLocation turns it into the connection string that is shown.
    const QString dbConn = IniFile(QDir(programDir).filePath(QStringLiteral("Config.ini")))
                               .ReadString(QStringLiteral("Config"), QStringLiteral("DBConn"), QString());
    QString text = QStringLiteral("程序文件夹: %1\n数据库: %2\n日志文件: %3\n")
                       .arg(QDir::toNativeSeparators(programDir),
                            DatabaseLocation::fromDbConn(dbConn, programDir).connString(),
                            QDir::toNativeSeparators(logFile));
    // Each delivered item is resolved through ProgramFiles::path and flagged " (缺少)" when it does
    // not exist, giving a line such as "help/index.html: <path> (缺少)".
    for (const char *delivered : {"Reports", "IMG/Login.jpg", "help/index.html"}) {
        const QString path = ProgramFiles::path(programDir, QString::fromLatin1(delivered));
        text += QStringLiteral("%1: %2%3\n")
                    .arg(QLatin1String(delivered), QDir::toNativeSeparators(path),
                         QFileInfo::exists(path) ? QString() : QStringLiteral(" (缺少)"));
    }
    return text;
}

bool ProgramStart::setUpLanguage()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Parented to qApp so the application owns it once installed; on a failed load it is deleted
    // at once and nothing is installed.
    auto *translator = new QTranslator(qApp);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

bool ProgramStart::restoreDamaged()
{
    const QString live = m_data->damagedFile();
    const FileDialogs::Answer chosen =
        FileDialogs::open(nullptr, QStringLiteral("数据恢复"), QFileInfo(live).absolutePath(),
                          {QStringLiteral("数据库备份 (%1)").arg(BackupFile::namePattern())});
    // An empty file name means the dialog was cancelled; run then gives up starting.
    if (chosen.fileName.isEmpty())
        return false;
    QString reason;
    if (!DatabaseRestore::replaceDamaged(live, chosen.fileName, &reason)) {
        MessageBoxes::box(QStringLiteral("数据恢复失败!\n") + reason, QStringLiteral("警告"), QMessageBox::Information);
        return false;
    }
    MessageBoxes::box(QStringLiteral("数据恢复成功!"), QStringLiteral("警告"), QMessageBox::Information);
    return true;
}

bool ProgramStart::run()
{
    m_data = std::make_unique<TFrm_Data>(m_programDir);
    // Each successful restore discards the data module and builds a new one, which opens the
    // database again. The loop ends when the database is ready, or returns false as soon as the
    // operator declines a restore or the restore fails.
    while (!m_data->DBReady()) {
        if (!m_data->restoreWanted() || !restoreDamaged())
            return false;
        m_data.reset();
        m_data = std::make_unique<TFrm_Data>(m_programDir);
    }
    m_main = std::make_unique<TFrm_Main>(*m_data);
    m_login = std::make_unique<TFrm_Login>(*m_data, m_main->session());
    // The global Frm_Login points at the dialog owned here, for code that reaches the login window
    // through it.
    Frm_Login = m_login.get();
    m_login->exec();
    // A cancelled login returns false, and main then ends without entering the event loop.
    if (!m_login->LoginDone())
        return false;
    // With a geometry saved by the last run, the window reopens where it was; otherwise it falls
    // through to a maximised window filling the available screen area.
    if (m_main->restoreWindowState()) {
        m_main->show();
        return true;
    }
    // Without a window manager a maximised window keeps its size: give it the screen.
    m_main->setGeometry(m_main->screen()->availableGeometry());
    m_main->showMaximized();
    return true;
}
