// The repair order analysis over a long repair book, as a dealer uses it: opening it (the
// count and the first screen), searches, and each chart over every order and over a search.
// Every step is repeated; min and median are printed in milliseconds. Opening is printed beside
// the engine's own shell (sqlite3 or psql, a new process each run) reading the same: the count
// and the fee sum of every order, and the first screen in the list's order.
//
//   bench_analysis [--rows N] [--orders M] [--db postgresql://user@host:port/dbname] [--keep DIR] [--repeat R]
//
// The database gets --rows customers and then repair orders until it holds --orders of them,
// spread over three years, ten brands, seven causes and five engineers.

#include "BenchHome.h"
#include "BenchSupport.h"
#include "DataGrid.h"
#include "DataSet.h"
#include "RepairCharts.h"
#include "SearchCriteria.h"
#include "Session.h"
#include "TFrm_A_relation.h"
#include "TFrm_Data.h"
#include "TFrm_Main.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void print(const QString &step, const Timing &timing, const QString &note = QString())
{
    std::printf("%-44s %9.1f %9.1f  %s\n", qPrintable(step), timing.min(), timing.median(), qPrintable(note));
}

// Repair orders made from the customers, one each, until the book holds the number asked for.
bool fillOrders(TFrm_Data &data, int orders)
{
    data.RunQuery(data.Qry_Temp, QStringLiteral("select count(*) from T_Schedule"));
    const int existing = data.Qry_Temp->value(0, 0).toInt();
    if (existing >= orders)
        return true;
    QElapsedTimer timer;
    timer.start();
    const bool done = data.execute(
        QStringLiteral("insert into T_Schedule (CustCode, Company, danhao, Type, code, tel, address, zt, fee, "
                       "repairdate, finishdate, reason, engineer, F_User) "
                       "select CustCode, Company, 'WX-B' || CustCode, model, airframe, Mobile, Address, "
                       "case when CustID % 4 = 0 then '未完成' else '完成' end, (CustID % 30) * 10, buydate, installdate, "
                       "case CustID % 7 when 0 then '漏水' when 1 then '不制冷' when 2 then '噪音大' when 3 then '不开机' "
                       "when 4 then '遥控失灵' when 5 then '漏电' else '其它' end, "
                       "case CustID % 5 when 0 then '刘工' when 1 then '王工' when 2 then '陈工' when 3 then '赵工' else '周工' end, "
                       "f_user from custom where CustID <= :missing"),
        {{QStringLiteral(":missing"), orders - existing}});
    if (!done)
        return false;
    data.execute(data.database().driverName() == QLatin1String("QPSQL") ? QStringLiteral("VACUUM ANALYZE T_Schedule")
                                                                         : QStringLiteral("ANALYZE"));
    std::printf("made %d repair orders in %.1f s\n", orders - existing, timer.elapsed() / 1000.0);
    return true;
}

// The engine's own shell running sql once: its milliseconds, process start included.
double shellRun(const BenchHome &home, const QString &sql)
{
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    if (home.isPostgres())
        shell.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                                             QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-c"), sql, home.dbConn()});
    else
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), home.sqliteFile(), sql});
    shell.waitForFinished(-1);
    if (shell.exitCode() != 0)
        std::fprintf(stderr, "%s\n", shell.readAllStandardError().constData());
    return milliseconds(timer);
}

} // namespace

int main(int argc, char *argv[])
{
    drawOffScreenUnlessAsked();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    BenchHome::addOptions(parser);
    parser.addOption({QStringLiteral("orders"), QStringLiteral("Repair orders in the database."), QStringLiteral("M"), QStringLiteral("1000000")});
    addRepeatOption(parser, QStringLiteral("5"));
    parser.addHelpOption();
    parser.process(app);
    const int times = repeatCount(parser);

    BenchHome home(parser);
    if (!home.isReady())
        return 1;
    TFrm_Data data(home.path());
    if (!fillOrders(data, parser.value(QStringLiteral("orders")).toInt()))
        return 1;
    data.RunQuery(data.Qry_Temp, QStringLiteral("select count(*) from T_Schedule"));
    const int orders = data.Qry_Temp->value(0, 0).toInt();

    TFrm_Main main(data);
    main.session().logIn(QStringLiteral("Admin"));
    main.resize(1280, 800);
    main.show();
    // The reminders that open after login are not what is measured.
    for (QMdiSubWindow *sub : main.findChildren<QMdiSubWindow *>())
        sub->close();

    const auto timed = [](const std::function<void()> &action, QWidget *shown) {
        QElapsedTimer timer;
        timer.start();
        action();
        draw(shown);
        return milliseconds(timer);
    };

    std::printf("%d repair orders on %s, %d runs of each step (ms)\n", orders, home.isPostgres() ? "PostgreSQL" : "SQLite", times);
    std::printf("%-44s %9s %9s\n", "step", "min", "median");
    // Asked after the timed step: the count of a long list comes with the rest of its keys.
    const auto listed = [] {
        DataGrid *grid = Frm_A_relation->DBGridEh1();
        grid->gridModel()->fetchAll();
        return grid->footerText(1) + QStringLiteral(" listed");
    };
    const Timing opening = repeat(times, [&] {
        if (Frm_A_relation)
            Frm_A_relation->parentWidget()->close();
        return timed([&] { main.command(QStringLiteral("weixiu"))->trigger(); }, &main);
    });
    print(QStringLiteral("open the analysis (first screen drawn)"), opening, listed());
    const Timing whole = repeat(times, [&] {
        Frm_A_relation->parentWidget()->close();
        return timed([&] {
            main.command(QStringLiteral("weixiu"))->trigger();
            draw(&main);
            Frm_A_relation->DBGridEh1()->gridModel()->fetchAll();
        }, &main);
    });
    print(QStringLiteral("open until the count and sums are in"), whole, listed());
    const Timing shellCount = repeat(times, [&] { return shellRun(home, QStringLiteral("select count(*), sum(fee) from T_Schedule")); });
    print(home.isPostgres() ? QStringLiteral("psql: count and fee sum (reference)") : QStringLiteral("sqlite3: count and fee sum (reference)"),
          shellCount, QStringLiteral("ratio %1").arg(whole.median() / shellCount.median(), 0, 'f', 2));
    const Timing shellScreen = repeat(times, [&] {
        return shellRun(home, QStringLiteral("select * from T_Schedule order by ScheduleID limit %1").arg(DataSet::FirstScreenRows + 1));
    });
    print(home.isPostgres() ? QStringLiteral("psql: first screen (reference)") : QStringLiteral("sqlite3: first screen (reference)"),
          shellScreen, QStringLiteral("ratio %1").arg(opening.median() / shellScreen.median(), 0, 'f', 2));

    TFrm_A_relation *window = Frm_A_relation;
    auto *search = window->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
    const Timing untouched = repeat(times, [&] { return timed([&] { search->click(); }, window); });
    print(QStringLiteral("search untouched (open orders)"), untouched, listed());
    auto *brand = window->findChild<QComboBox *>(QStringLiteral("Combo_type"));
    brand->setEditText(QStringLiteral("格力"));
    const Timing byBrand = repeat(times, [&] { return timed([&] { search->click(); }, window); });
    print(QStringLiteral("search brand 格力, open orders"), byBrand, listed());

    // The criteria the orders' search index serves, each beside the plain LIKE of the same
    // search in the shell.
    brand->setEditText(QString());
    const auto typeInto = [window](const char *control, const QString &text) {
        if (auto *combo = window->findChild<QComboBox *>(QString::fromLatin1(control)))
            combo->setEditText(text);
        else
            window->findChild<QLineEdit *>(QString::fromLatin1(control))->setText(text);
    };
    struct Keyed
    {
        const char *control;
        const char *column;
        QString key;
    };
    const QList<Keyed> keyed = {{"Combo_company", "Company", QStringLiteral("王建")},
                                {"Combo_company", "Company", QStringLiteral("张志强")},
                                {"Combo_company", "Company", QStringLiteral("空调")},
                                {"Edit_tel1", "tel", QStringLiteral("1380")},
                                {"Edit_tel", "code", QStringLiteral("A1B2")},
                                {"Edit_address1", "address", QStringLiteral("88号")}};
    for (const Keyed &k : keyed) {
        typeInto(k.control, k.key);
        const Timing found = repeat(times, [&] { return timed([&] { search->click(); }, window); });
        print(QStringLiteral("search %1 contains %2, open orders").arg(QLatin1String(k.column), k.key), found, listed());
        const QString like = home.isPostgres() ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
        const Timing plain = repeat(times, [&] {
            return shellRun(home, QStringLiteral("select * from T_Schedule where %1 %2 '%%3%' and zt = '未完成' order by ScheduleID limit %4")
                                      .arg(QLatin1String(k.column), like, k.key)
                                      .arg(DataSet::FirstScreenRows + 1));
        });
        print(QStringLiteral("  %1: the plain %2 (reference)").arg(home.isPostgres() ? QStringLiteral("psql") : QStringLiteral("sqlite3"), like),
              plain);
        typeInto(k.control, QString());
    }
    brand->setEditText(QStringLiteral("格力"));

    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(1);
    RepairCharts *charts = window->charts();
    SearchCriteria everything(data.dialect());
    const SearchCriteria searched = window->criteria();
    for (const auto &[name, criteria] : {std::pair{QStringLiteral("every order"), everything},
                                         std::pair{QStringLiteral("格力, open"), searched}}) {
        for (RepairStatistics::Dimension dimension : RepairStatistics::dimensions()) {
            charts->setDimension(dimension);
            const Timing chart = repeat(times, [&] { return timed([&] { charts->setCriteria(criteria); }, charts); });
            print(QStringLiteral("chart %1, %2").arg(RepairStatistics::title(dimension), name), chart,
                  QStringLiteral("%1 groups").arg(charts->shownGroups().size()));
        }
    }
    return 0;
}
