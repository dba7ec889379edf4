#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString AppId = QStringLiteral(AFTERSALES_APP_ID);

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Run
{
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that is not there has no exit code to read: the check it stands for failed.
    if (!process.waitForStarted())
        return {-1, QStringLiteral("%1 did not start: %2").arg(program, process.errorString())};
    if (!process.waitForFinished(120000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

} // namespace

// The program as a desktop installs it: `cmake --install` into a prefix of its own, then the
// installed executable started as a new user starts it from the menu.
class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_prefix;

    QString installed(const QString &relative) const { return QDir(m_prefix).filePath(relative); }
    QString program() const { return installed(QStringLiteral("bin/aftersales")); }

    // A user who never started the program, on a desktop that does not know the prefix.
    QProcessEnvironment newUser(const QString &name) const
    {
        const QDir user(QDir(m_root.path()).filePath(name));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), user.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), user.filePath(QStringLiteral(".local/state")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), user.filePath(QStringLiteral("no-system-data")));
        return environment;
    }

    // The lines of --paths, by what they name.
    QMap<QString, QString> paths(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        const Run result = run(program(), QStringList{QStringLiteral("--paths")} + arguments, environment);
        [&] { QVERIFY2(result.exitCode == 0, qPrintable(result.output)); }();
        QMap<QString, QString> lines;
        for (const QString &line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            if (colon > 0)
                lines.insert(line.left(colon), line.mid(colon + 2));
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        m_prefix = QDir(m_root.path()).filePath(QStringLiteral("prefix"));
        const Run result = run(QStringLiteral(AFTERSALES_CMAKE),
                               {QStringLiteral("--install"), QStringLiteral(AFTERSALES_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }

    void filesAreInstalled_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("pictureSize");
        QTest::newRow("executable") << "bin/aftersales" << 0;
        for (const char *file : {"Reports/frx_bill.xml", "Reports/frx_bill1.xml", "Reports/frx_bill2.xml", "Reports/frx_envelop.xml",
                                 "Reports/frx_label.xml", "Reports/frx_user.xml", "help/index.html", "help/import.html"})
            QTest::newRow(file) << QStringLiteral("share/aftersales/") + QLatin1String(file) << 0;
        QTest::newRow("login picture") << "share/aftersales/IMG/Login.jpg" << -1;
        QTest::newRow("desktop entry") << QStringLiteral("share/applications/%1.desktop").arg(AppId) << 0;
        QTest::newRow("AppStream") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId) << 0;
        QTest::newRow("icon drawing") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId) << 0;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
                << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId) << size;
    }
    void filesAreInstalled()
    {
        QFETCH(QString, path);
        QFETCH(int, pictureSize);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
        if (pictureSize != 0) {
            const QImage picture(file.filePath());
            QVERIFY(!picture.isNull());
            if (pictureSize > 0)
                QCOMPARE(picture.size(), QSize(pictureSize, pictureSize));
        }
    }

    // What the desktop's menu and software centres read, checked by their own validators, which
    // end well on warnings: desktop-file-validate must say nothing at all, and appstreamcli
    // --strict fails on anything above its pedantic hints.
    void desktopFilesAreValid_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("silent");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList()
                                       << QStringLiteral("share/applications/%1.desktop").arg(AppId) << true;
        QTest::newRow("AppStream") << "appstreamcli" << QStringList{"validate", "--no-net", "--strict"}
                                   << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId) << false;
    }
    void desktopFilesAreValid()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(bool, silent);
        const Run result = run(validator, arguments << installed(file));
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        if (silent)
            QVERIFY2(result.output.trimmed().isEmpty(), qPrintable(result.output));
    }

    // On X11 the desktop knows the running program's windows by their class, the executable's
    // name; without StartupWMClass the task bar shows them as an unknown program.
    void menuEntryStartsTheProgramWithItsIcon()
    {
        const QString entry = readText(installed(QStringLiteral("share/applications/%1.desktop").arg(AppId)));
        const QString executable = QFileInfo(program()).fileName();
        for (const QString &line : {QStringLiteral("Exec=") + executable, QStringLiteral("StartupWMClass=") + executable,
                                    QStringLiteral("Icon=") + AppId,
                                    QStringLiteral("Name[zh_CN]=售后服务管理系统"), QStringLiteral("Categories=Office;"),
                                    QStringLiteral("Keywords[zh_CN]=售后;客户;维修;")})
            QVERIFY2(entry.split(QLatin1Char('\n')).contains(line), qPrintable(line));
        QVERIFY(QFileInfo(program()).isExecutable());
    }

    // --help and --version answer on a machine without a display (over ssh, in a script).
    void commandLineNeedsNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << "--help" << "--home <DIR>";
        QTest::newRow("--version") << "--version" << "1.0";
    }
    void commandLineNeedsNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcessEnvironment environment = newUser(QStringLiteral("console"));
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        const Run result = run(program(), {option}, environment);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY2(result.output.contains(expected), qPrintable(result.output));
    }

    // The program folder of the installed program: the user's data folder for a new user; an
    // existing folder beside the executable or given with --home keeps working. The delivered
    // files come from the installation whatever the folder.
    void programFolderOfTheInstalledProgram_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a new user") << "new user";
        QTest::newRow("--home") << "home";
        QTest::newRow("Config.ini beside the executable") << "Config.ini";
        QTest::newRow("DataBase/ beside the executable") << "DataBase";
    }
    void programFolderOfTheInstalledProgram()
    {
        QFETCH(QString, kind);
        const QProcessEnvironment environment = newUser(QStringLiteral("paths-") + kind);
        const QString userFolder = QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("aftersales"));
        const QString home = QDir(m_root.path()).filePath(QStringLiteral("dealer"));
        const QString bin = installed(QStringLiteral("bin"));
        QStringList arguments;
        QString expected = userFolder;
        if (kind == QLatin1String("home")) {
            arguments << QStringLiteral("--home") << home;
            expected = home;
        } else if (kind == QLatin1String("Config.ini")) {
            QVERIFY(QFile(QDir(bin).filePath(kind)).open(QIODevice::WriteOnly));
            expected = bin;
        } else if (kind == QLatin1String("DataBase")) {
            QVERIFY(QDir(bin).mkdir(kind));
            expected = bin;
        }
        const QMap<QString, QString> lines = paths(arguments, environment);
        QFile::remove(QDir(bin).filePath(QStringLiteral("Config.ini")));
        QDir(bin).rmdir(QStringLiteral("DataBase"));
        QCOMPARE(lines.value(QStringLiteral("程序文件夹")), expected);
        QCOMPARE(lines.value(QStringLiteral("数据库")), QStringLiteral("sqlite:") + QDir(expected).filePath(QStringLiteral("DataBase/server.db")));
        QCOMPARE(lines.value(QStringLiteral("日志文件")),
                 QDir(environment.value(QStringLiteral("XDG_STATE_HOME"))).filePath(QStringLiteral("aftersales/aftersales.log")));
        for (const char *delivered : {"Reports", "IMG/Login.jpg", "help/index.html"})
            QCOMPARE(lines.value(QLatin1String(delivered)), installed(QStringLiteral("share/aftersales/") + QLatin1String(delivered)));
    }

    // Started from the menu by a new user: the database is made in the user's data folder,
    // nothing the installation delivers is copied there, and the program waits at its login.
    void firstStartOfANewUser()
    {
        QProcessEnvironment environment = newUser(QStringLiteral("first-start"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QDir userFolder(QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("aftersales")));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(), {});
        QVERIFY(process.waitForStarted());
        const QString database = userFolder.filePath(QStringLiteral("DataBase/server.db"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(database).size() > 0 || process.state() == QProcess::NotRunning, 60000);
        // Still there, at its login window.
        QVERIFY2(!process.waitForFinished(1500), qPrintable(QString::fromLocal8Bit(process.readAll())));
        process.kill();
        process.waitForFinished();
        QVERIFY(QFileInfo(database).size() > 0);
        QCOMPARE(userFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("DataBase")});
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "TestInstall.moc"
