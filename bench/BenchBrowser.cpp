// The customer browser over a long, realistic customer list, as a clerk uses it: opening after
// login, reloading, moving the current customer (the lower grids follow), name searches that
// find a handful, hundreds and tens of thousands, the paid filter, sorting by the usual columns
// and moving through the sorted list, and saving a new and an edited customer. Every step is
// repeated; min and median are printed beside the same work done by the database's own shell
// (sqlite3, or psql on PostgreSQL): the count, the footer sums and the first screen of rows.
// A search is timed until its list is drawn; the next one starts once the list is in, as a
// clerk reads what he found first (the quick search also times searching again at once).
// The quick search's keys are timed to the first screen of the statement the browser runs,
// beside the plain LIKE statement; then what the contains index costs: its share of the
// stored database, the save of a new customer without it, and building it as an upgrade does.
//
//   bench_browser [--rows N] [--db postgresql://user@host:port/dbname] [--repeat R]

#include "BenchHome.h"
#include "BenchSupport.h"
#include "DbConnection.h"
#include "DataGrid.h"
#include "RealisticCustomers.h"
#include "Session.h"
#include "TFrm_AddCust.h"
#include "TFrm_Custom.h"
#include "TFrm_Data.h"
#include "TFrm_Main.h"
#include "TableDefinitions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// What the footer and the first screen cost in the database's own shell.
class Reference
{
public:
    // Holds a reference to home, which must outlive this object; in main both are locals of the
    // same scope.
    explicit Reference(const BenchHome &home) : m_home(home) {}

    // Runs both statements in one shell process, so the time covers process start, the count and
    // sums over the where clause, and the first 200 rows in the given order; with where "1 = 1"
    // and order "CustID" it reads the whole list's footer and its first screen. The exit code is
    // not checked.
    double time(const QString &where, const QString &order) const
    {
        const QString sql = QStringLiteral("select count(*), sum(money), sum(gathering) from custom where %1; "
                                           "select * from custom where %1 order by %2 limit 200;")
                                .arg(where, order);
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        // psql sends its output to /dev/null; the output of sqlite3 goes to the unread pipe.
        if (m_home.isPostgres())
            shell.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                 QStringLiteral("-c"), sql, m_home.dbConn()});
        else
            shell.start(QStringLiteral("sqlite3"), {m_home.sqliteFile(), sql});
        shell.waitForFinished(-1);
        return milliseconds(timer);
    }

    Timing repeated(int times, const QString &where, const QString &order) const
    {
        return repeat(times, [&] { return time(where, order); });
    }

private:
    const BenchHome &m_home;
};

// Prints the browser's min and median, then the reference's min, median and the ratio of the
// medians; without a reference the three columns are padded blank so later columns still line up
// under the header.
void print(const char *step, const Timing &browser, const Timing &reference = {}, const QString &note = QString())
{
    std::printf("%-34s %9.1f %9.1f", step, browser.min(), browser.median());
    if (!reference.samples.isEmpty())
        std::printf(" %9.1f %9.1f %7.2f", reference.min(), reference.median(), browser.median() / reference.median());
    else
        std::printf(" %9s %9s %7s", "", "", "");
    std::printf("  %s\n", qPrintable(note));
}

// Returns when the list's keys, count and sums are in.
void untilLoaded(DataSet *list)
{
    // Returns at once when nothing is loading; otherwise a local event loop runs until the data
    // set reports loadingFinished.
    if (!list->isLoading())
        return;
    QEventLoop loop;
    QObject::connect(list, &DataSet::loadingFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    drawOffScreenUnlessAsked();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    BenchHome::addOptions(parser);
    addRepeatOption(parser, QStringLiteral("5"));
    parser.addHelpOption();
    parser.process(app);
    const int times = repeatCount(parser);

    BenchHome home(parser);
    if (!home.isReady())
        return 1;
    const Reference reference(home);
    TFrm_Data data(home.path());
    // Removes customers left by an earlier run's saves, which all use BENCH- codes, before
    // anything is measured.
    data.execute(QStringLiteral("delete from custom where CustCode like 'BENCH-%'"));

    TFrm_Main main(data);
    // Timed once from before login until the main window is drawn, so opening is a Timing with one
    // sample and its min equals its median.
    QElapsedTimer timer;
    timer.start();
    main.session().logIn(QStringLiteral("Admin"));
    main.resize(1280, 800);
    main.show();
    TFrm_Custom *browser = Frm_Custom;
    draw(&main);
    const Timing opening{{milliseconds(timer)}};
    DataGrid *grid = browser->Grid_Cust();
    // Each timed step includes drawing the browser, so a step ends when its result is on screen.
    const auto timed = [&](const std::function<void()> &action) {
        QElapsedTimer t;
        t.start();
        action();
        draw(browser);
        return milliseconds(t);
    };

    std::printf("%d customers on %s, %d runs of each step (ms)\n", home.rows(), home.isPostgres() ? "PostgreSQL" : "SQLite", times);
    std::printf("%-34s %9s %9s %9s %9s %7s\n", "step", "min", "median", "ref min", "ref med", "ratio");
    print("open after login", opening);
    print("reload the list (用户管理)", repeat(times, [&] { return timed([&] { main.command(QStringLiteral("Cust_CustContact"))->trigger(); }); }),
          reference.repeated(times, QStringLiteral("1 = 1"), QStringLiteral("CustID")));
    // Twenty moves to rows (i * 37) % 150, which are 0, 37, 74, 111, 148, 35 and so on, all inside
    // the first 150 rows; their mean is one sample.
    print("move the current customer", repeat(times, [&] {
              double total = 0;
              for (int i = 0; i < 20; ++i)
                  total += timed([&] { grid->setCurrentIndex(grid->model()->index((i * 37) % 150, 0)); });
              return total / 20;
          }));

    auto *key = browser->findChild<QLineEdit *>(QStringLiteral("Edit_Key"));
    auto *search = browser->findChild<QPushButton *>(QStringLiteral("Btn_S_Cust"));
    for (const QString &text : {RealisticCustomers::rareKey(), RealisticCustomers::commonKey(), RealisticCustomers::surnameKey()}) {
        key->setText(text);
        const Timing found = repeat(times, [&] {
            const double ms = timed([&] { search->click(); });
            // The wait is outside the timed part: the search is timed until drawn, and the next
            // run starts only once this one's keys, count and sums are in.
            untilLoaded(data.Qry_Cust);
            return ms;
        });
        // The pattern keeps its quotes for the shell statement, so the key 张三 becomes '%张三%'.
        const QString pattern = QStringLiteral("'%%1%'").arg(text);
        print(qPrintable(QStringLiteral("name search “%1”").arg(text)), found,
              reference.repeated(times, QStringLiteral("pinyin like %1 or company like %1").arg(pattern), QStringLiteral("CustID")),
              QStringLiteral("%1 found").arg(data.Qry_Cust->recordCount()));
    }

    // The first screen of a statement, in the order the list opens in.
    const auto firstScreen = [&](const QString &sql, const QVariantMap &binds) {
        QElapsedTimer t;
        t.start();
        QSqlQuery query(data.database());
        query.setForwardOnly(true);
        query.prepare(sql + QStringLiteral(" order by CustID limit %1").arg(DataSet::FirstScreenRows + 1));
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            query.bindValue(it.key(), it.value());
        if (!query.exec())
            std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        int rows = 0;
        while (query.next())
            ++rows;
        return milliseconds(t);
    };
    auto *searchColumn = browser->findChild<QComboBox *>(QStringLiteral("Combo_Type"));
    searchColumn->showPopup();
    searchColumn->hidePopup();
    std::printf("quick search: first screen of the browser's statement (min, median), of the plain LIKE (ref), then the whole search\n"
                "(clicked, the list drawn), once after the last search's list is in and once right after it\n");
    const QList<QPair<QString, QString>> quickKeys = {{QStringLiteral("用户名称"), QStringLiteral("张三")},
                                                      {QStringLiteral("用户名称"), QStringLiteral("王建")},
                                                      {QStringLiteral("用户名称"), QStringLiteral("空调")},
                                                      {QStringLiteral("用户名称"), QStringLiteral("张志强")},
                                                      {QStringLiteral("用户名称"), QStringLiteral("zs")},
                                                      {QStringLiteral("手机号码"), QStringLiteral("1380")},
                                                      {QStringLiteral("用户名称"), QStringLiteral("cs")}};
    for (const auto &[title, text] : quickKeys) {
        // The search column is chosen by its shown title.
        searchColumn->setCurrentIndex(searchColumn->findText(title));
        key->setText(text);
        // A clerk reads what a search found before the next one: its keys are in by then.
        const Timing whole = repeat(times, [&] {
            const double ms = timed([&] { search->click(); });
            untilLoaded(data.Qry_Cust);
            return ms;
        });
        // Typed again at once: the last search's read is still running and is stopped.
        const Timing again = repeat(times, [&] { return timed([&] { search->click(); }); });
        // The last search must be in before its statement and bound values are read for the
        // first-screen timing below.
        untilLoaded(data.Qry_Cust);
        const QString sql = data.Qry_Cust->statement();
        const QVariantMap binds = data.Qry_Cust->boundValues();
        // The plain LIKE searches Mobile for the phone title and pinyin or Company otherwise,
        // matched without regard to case by the dialect.
        const QStringList columns = title == QLatin1String("手机号码") ? QStringList{QStringLiteral("Mobile")}
                                                                     : QStringList{QStringLiteral("pinyin"), QStringLiteral("Company")};
        QStringList likes;
        for (const QString &column : columns)
            likes << data.dialect().likeIgnoringCase(column, QStringLiteral(":key"));
        // The key is bound with wildcards on both sides, so 1380 is bound as %1380%.
        const QVariantMap plainBinds{{QStringLiteral(":key"), QStringLiteral("%%1%").arg(text)}};
        const QString plain = QStringLiteral("select * from custom where ") + likes.join(QStringLiteral(" or "));
        print(qPrintable(QStringLiteral("  first screen “%1”").arg(text)), repeat(times, [&] { return firstScreen(sql, binds); }),
              repeat(times, [&] { return firstScreen(plain, plainBinds); }),
              QStringLiteral("%1 found").arg(data.Qry_Cust->recordCount()));
        print(qPrintable(QStringLiteral("  whole search “%1”").arg(text)), whole);
        print(qPrintable(QStringLiteral("  searched again at once “%1”").arg(text)), again);
    }
    searchColumn->setCurrentIndex(searchColumn->findText(QStringLiteral("用户名称")));

    auto *paid = browser->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    Timing paidOn, paidOff;
    // The box is clicked on and then off in each run, so every pair starts from the state the
    // previous pair left.
    for (int i = 0; i < times; ++i) {
        paidOn.samples << timed([&] { paid->click(); });
        paidOff.samples << timed([&] { paid->click(); });
    }
    print("paid filter on (everyone)", paidOn, reference.repeated(times, QStringLiteral("1 = 1"), QStringLiteral("CustID")));
    print("paid filter off (unpaid)", paidOff, reference.repeated(times, QStringLiteral("isgathering = false"), QStringLiteral("CustID")),
          QStringLiteral("%1 unpaid").arg(data.Qry_Cust->recordCount()));

    // The list is reloaded through the same command as the reload step before the sorting is
    // timed.
    main.command(QStringLiteral("Cust_CustContact"))->trigger();
    for (const char *field : {"CustCode", "Company", "model", "buydate", "money"}) {
        int column = 0;
        // Finds the shown column of the field; if the field is not shown, column ends at
        // shownColumnCount.
        while (column < grid->shownColumnCount() && grid->columnField(column) != QLatin1String(field))
            ++column;
        Timing sorting, paging, last;
        for (int i = 0; i < times; ++i) {
            // Each run clears the sort and returns to the first row, so every sort starts from the
            // same unsorted list.
            grid->clearSortMarkers();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            sorting.samples << timed([&] { grid->clickTitle(column, false); });
            double pages = 0;
            for (int page = 1; page <= 10; ++page)
                pages += timed([&] { grid->setCurrentIndex(grid->model()->index(page * DataSet::PageSize, column)); });
            paging.samples << pages / 10;
            last.samples << timed([&] { grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, column)); });
        }
        print(qPrintable(QStringLiteral("sort by %1").arg(QLatin1String(field))), sorting,
              reference.repeated(times, QStringLiteral("1 = 1"), QStringLiteral("%1, CustID").arg(QLatin1String(field))));
        print("  next page of the sorted list", paging);
        print("  jump to the last row", last);
    }
    grid->clearSortMarkers();

    Session &session = main.session();
    // One editor in add mode is reused for every run; each run gets its own code, BENCH-A0,
    // BENCH-A1 and so on, and a mobile padded to four digits (run 3 gives 13800000003). Only the
    // OK click is timed.
    const auto saveNew = [&](const QString &codes) {
        Timing added;
        TFrm_AddCust editor(data, session, RecordEditor::Mode::Add, &main);
        editor.show();
        for (int i = 0; i < times; ++i) {
            editor.findChild<QLineEdit *>(QStringLiteral("Edit_Code"))->setText(QStringLiteral("BENCH-%1%2").arg(codes).arg(i));
            editor.findChild<QLineEdit *>(QStringLiteral("Edit_CustName"))->setText(QStringLiteral("测试客户%1").arg(i));
            editor.findChild<QLineEdit *>(QStringLiteral("Edit_Address"))->setText(QStringLiteral("长沙市五一大道%1号").arg(i));
            editor.findChild<QLineEdit *>(QStringLiteral("Edit_Mobile"))->setText(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
            QElapsedTimer t;
            t.start();
            editor.Btn_OKClick();
            added.samples << milliseconds(t);
        }
        return added;
    };
    print("save a new customer", saveNew(QStringLiteral("A")));
    Timing edited;
    {
        // The current customer is set to row 500 before the editor is made in edit mode; each run
        // saves a different mobile number.
        grid->setCurrentIndex(grid->model()->index(500, 0));
        TFrm_AddCust editor(data, session, RecordEditor::Mode::Edit, &main);
        editor.show();
        for (int i = 0; i < times; ++i) {
            editor.findChild<QLineEdit *>(QStringLiteral("Edit_Mobile"))->setText(QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')));
            QElapsedTimer t;
            t.start();
            editor.Btn_OKClick();
            edited.samples << milliseconds(t);
        }
    }
    print("save an edited customer", edited);
    data.execute(QStringLiteral("delete from custom where CustCode like 'BENCH-%'"));

    // Returns the first column of the first row as a number, or -1 when the query fails or returns
    // no row.
    const auto scalar = [&](const QString &sql) {
        QSqlQuery query(data.database());
        return query.exec(sql) && query.next() ? query.value(0).toDouble() : -1.0;
    };
    const ContainsIndex &index = customerSearchIndex();
    const QString name = index.name();
    // On SQLite the index's share is the sum of page sizes in dbstat of every object whose name
    // starts with the index name, plus the search_positions table.
    const double stored = scalar(data.dialect().storedSizeQuery());
    const double indexSize = home.isPostgres()
                                 ? scalar(QStringLiteral("SELECT pg_relation_size('%1')").arg(name))
                                 : scalar(QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name LIKE '%1%' OR name = 'search_positions'").arg(name));
    std::printf("stored database %.1f MB, of which the contains index %.1f MB: %.1f %% more than without it\n",
                stored / 1e6, indexSize / 1e6, 100.0 * indexSize / (stored - indexSize));
    // On PostgreSQL the index is one object; on SQLite it is a table kept up to date by three
    // triggers, all dropped so the save below runs with no index upkeep.
    const QStringList drop = home.isPostgres() ? QStringList{QStringLiteral("DROP INDEX %1").arg(name)}
                                               : QStringList{QStringLiteral("DROP TRIGGER tr_custom_search_insert"),
                                                             QStringLiteral("DROP TRIGGER tr_custom_search_update"),
                                                             QStringLiteral("DROP TRIGGER tr_custom_search_delete"),
                                                             QStringLiteral("DROP TABLE %1").arg(name)};
    for (const QString &sql : drop)
        data.execute(sql);
    // Saves with B codes; the rows are deleted right after, before the index is rebuilt.
    print("save a new customer, no index", saveNew(QStringLiteral("B")));
    data.execute(QStringLiteral("delete from custom where CustCode like 'BENCH-%'"));
    QElapsedTimer building;
    building.start();
    QSqlDatabase db = data.database();
    // All statements run in one transaction; a failing statement is printed and the rest still
    // run, and the time includes the commit.
    data.beginTransaction();
    for (const QString &sql : data.dialect().containsIndexStatements(db, index)) {
        QSqlError error;
        if (!data.execute(sql, {}, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error.text()));
    }
    data.commit();
    std::printf("contains index built as an upgrade does in %.1f s\n", building.elapsed() / 1000.0);
    return 0;
}
