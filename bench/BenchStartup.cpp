// Start-up as the dealer waits for it: from the program's start to the customer list drawn
// after login (the reminders, which open a second later, are not part of it), then a reload of
// the list (用户管理) and the first screen of a name search. Each run is a new process, on the
// long register and, beside it, on an empty database: what the register itself costs.
//
//   bench_startup [--rows N] [--db postgresql://user@host:port/dbname] [--keep DIR] [--repeat R]

#include "BenchHome.h"
#include "BenchSupport.h"
#include "RealisticCustomers.h"
#include "Session.h"
#include "TFrm_Custom.h"
#include "TFrm_Data.h"
#include "TFrm_Main.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

namespace {

// One start of the program in this process: prints the milliseconds of the start, the reload
// and the search.
int runOnce(const QElapsedTimer &sinceStart, const QString &home)
{
    TFrm_Data data(home);
    if (!data.DBReady())
        return 1;
    TFrm_Main main(data);
    main.session().logIn(QStringLiteral("Admin"));
    main.resize(1280, 800);
    main.show();
    TFrm_Custom *browser = Frm_Custom;
    if (!browser)
        return 1;
    draw(&main);
    const double started = milliseconds(sinceStart);

    const auto timed = [browser](const std::function<void()> &action) {
        QElapsedTimer timer;
        timer.start();
        action();
        draw(browser);
        return milliseconds(timer);
    };
    const double reloaded = timed([&] { main.command(QStringLiteral("Cust_CustContact"))->trigger(); });
    browser->findChild<QLineEdit *>(QStringLiteral("Edit_Key"))->setText(RealisticCustomers::commonKey());
    const double searched = timed([&] { browser->findChild<QPushButton *>(QStringLiteral("Btn_S_Cust"))->click(); });
    std::printf("%.3f %.3f %.3f\n", started, reloaded, searched);
    std::fflush(stdout);
    return 0;
}

// The program folder of an empty database of the same engine.
QString emptyHome(const BenchHome &home, const QTemporaryDir &folder)
{
    if (!home.isPostgres())
        return folder.path();
    QUrl url(home.dbConn());
    url.setPath(url.path() + QStringLiteral("_empty"));
    const QString error = RealisticCustomers::ensurePostgresDatabase(url.toString());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return QString();
    }
    QFile config(QDir(folder.path()).filePath(QStringLiteral("Config.ini")));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("[Config]\nDBConn=%1\n").arg(url.toString()).toUtf8());
    return folder.path();
}

struct Runs
{
    Timing started, reloaded, searched;
};

bool measure(const QString &home, int times, Runs *runs)
{
    for (int i = 0; i < times; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), home});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 3) {
            std::fprintf(stderr, "the program did not start on %s\n", qPrintable(home));
            return false;
        }
        runs->started.samples << figures[0].toDouble();
        runs->reloaded.samples << figures[1].toDouble();
        runs->searched.samples << figures[2].toDouble();
    }
    return true;
}

void print(const char *step, const Timing &register_, const Timing &empty)
{
    std::printf("%-36s %9.1f %9.1f %9.1f %9.1f %7.2f\n", step, register_.min(), register_.median(), empty.min(), empty.median(),
                register_.median() / empty.median());
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    drawOffScreenUnlessAsked();
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runOnce(sinceStart, QString::fromLocal8Bit(argv[2]));

    QCommandLineParser parser;
    BenchHome::addOptions(parser);
    addRepeatOption(parser, QStringLiteral("5"));
    parser.addHelpOption();
    parser.process(app);
    const int times = repeatCount(parser);
    BenchHome home(parser);
    if (!home.isReady())
        return 1;
    QTemporaryDir emptyFolder;
    const QString empty = emptyHome(home, emptyFolder);
    if (empty.isEmpty())
        return 1;

    Runs full, reference;
    if (!measure(empty, 1, &reference))   // creates the empty database's schema
        return 1;
    reference = {};
    if (!measure(home.path(), times, &full) || !measure(empty, times, &reference))
        return 1;
    std::printf("%d customers on %s, %d starts (ms), beside the same program on an empty database\n", home.rows(),
                home.isPostgres() ? "PostgreSQL" : "SQLite", times);
    std::printf("%-36s %9s %9s %9s %9s %7s\n", "step", "min", "median", "empty min", "empty med", "ratio");
    print("start -> customer list drawn", full.started, reference.started);
    print("reload the list (用户管理)", full.reloaded, reference.reloaded);
    print(qPrintable(QStringLiteral("name search “%1”, first screen").arg(RealisticCustomers::commonKey())), full.searched,
          reference.searched);
    return 0;
}
