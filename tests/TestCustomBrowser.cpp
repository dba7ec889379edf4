/*
 * Exercises the customer browser, TFrm_Custom inside the main window, on each database engine. It
 * covers opening, footer and status count, a long list read in parts, adding and deleting, owner
 * restrictions and who may see prices. It also covers searches by name readings and by other
 * columns, the paid filter, the grids under the customer list, and keyboard and mouse commands.
 * Fixture prepares a TestHome for the engine, can run statements on it as an older program would,
 * then opens the data module and main window and seeds five customers with contacts, schedules and
 * complaints. Tests log in through open, make restricted operators with addOperator, and read
 * results back through codes, Qry_Cust and the grids.
 */
#include "CustomerGenerator.h"
#include "CustomerStore.h"
#include "DataGrid.h"
#include "FileDialogRecorder.h"
#include "MessageRecorder.h"
#include "ModalDialogCloser.h"
#include "ReportPreview.h"
#include "RepairCharts.h"
#include "SearchIndexCheck.h"
#include "Session.h"
#include "TFrm_A_relation.h"
#include "TFrm_Custom.h"
#include "TFrm_Main.h"
#include "TFrm_S_Cust.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// The customer browser as the service desk uses it all day.
class TestCustomBrowser : public QObject
{
    Q_OBJECT

    struct Fixture : DataModuleChecks
    {
        // olderProgram: statements that leave the database as an older program left it, run
        // before this program opens it.
        explicit Fixture(const QString &engine, const QStringList &olderProgram = {})
            : DataModuleChecks(data), home(engine), older(home, olderProgram), data(home.path()), main(data)
        {
            // code, name, pinyin (also as readings), paid, owner, mobile
            const QList<QStringList> customers = {
                {"K1", "格力空调专卖", "glktzm", "0", "Admin", "13800000001"},
                {"K2", "张三", "zs", "1", "Admin", "13900000002"},
                {"K3", "李四'店", "ls'd", "0", "bob", "13700000003"},
                {"K4", "100%满意", "100%my", "1", "bob", "13600000004"},
                {"K5", "a_b空调", "a_bkt", "0", "bob", "13500000005"},
            };
            // Five customers, K2 and K4 paid; K1 and K2 belong to Admin, K3 to K5 to a second
            // operator. The names carry a quote, a percent sign and an underscore for the search
            // tests, and every money value is 100, which the amount-column search matches for all
            // five.
            for (const QStringList &c : customers)
                data.RunStatement(data.Qry_Str,
                                  QStringLiteral("insert into custom (CustCode, Company, pinyin, pinyin_readings, isgathering, f_user, Mobile, money) "
                                                 "values (:c, :n, :p, :p, :g, :u, :m, 100)"),
                                  {{":c", c[0]}, {":n", c[1]}, {":p", c[2]}, {":g", c[3] == "1"}, {":u", c[4]}, {":m", c[5]}});
            // K1 gets three contacts and three schedules: one of Admin's and two of the second
            // operator's, so an owner-restricted view of K1 shows two of each.
            for (const char *owner : {"Admin", "bob", "bob"}) {
                data.RunStatement(data.Qry_Str, QStringLiteral("insert into contact (CustCode, Name, f_user) values ('K1', 'v', :u)"), {{":u", owner}});
                data.RunStatement(data.Qry_Str, QStringLiteral("insert into T_Schedule (CustCode, danhao, F_User) values ('K1', 'WX', :u)"), {{":u", owner}});
            }
            // One complaint each for K1 and K2, both owned by Admin.
            data.RunStatement(data.Qry_Str, QStringLiteral("insert into T_Bill (CustCode, memo, F_User) values ('K1', '太吵', 'Admin')"));
            data.RunStatement(data.Qry_Str, QStringLiteral("insert into T_Bill (CustCode, memo, F_User) values ('K2', '漏水', 'Admin')"));
        }

        // An operator with Admin's permissions less the given function codes.
        void addOperator(const QString &name, const QStringList &revoked)
        {
            // The new operator gets an empty password and a copy of every one of Admin's
            // permission rows, in Admin's order; each revoked code is then set to false. A failing
            // QVERIFY returns from this helper only.
            QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into admin (UserName, Password) values (:n, '')"), {{":n", name}}));
            QVERIFY(data.RunStatement(data.Qry_Str,
                                      QStringLiteral("insert into T_UserAuthority (UserName, FunctionName, Authority, Tag, Code) "
                                                     "select :n, FunctionName, Authority, Tag, Code from T_UserAuthority "
                                                     "where UserName = 'Admin' order by UserAuthorityID"),
                                      {{":n", name}}));
            for (const QString &code : revoked)
                QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("update T_UserAuthority set Authority = :no where UserName = :n and Code = :c"),
                                          {{":no", false}, {":n", name}, {":c", code}}));
        }

        // Showing the main window for the logged-in operator opens the customer browser, and
        // Frm_Custom then points to it.
        TFrm_Custom *open(const QString &operatorName = QStringLiteral("Admin"))
        {
            main.session().logIn(operatorName);
            main.show();
            return Frm_Custom;
        }

        QStringList codes() const
        {
            // Sorted so tests can compare against a fixed list whatever order the query used: K5,
            // K3, K4 gives K3, K4, K5.
            QStringList list;
            for (int row = 0; row < data.Qry_Cust->recordCount(); ++row)
                list << data.Qry_Cust->value(row, QStringLiteral("CustCode")).toString();
            list.sort();
            return list;
        }

        void search(const QString &title, const QString &key)
        {
            // The popup is opened and closed before findText, so the choice is made from the list
            // as a user sees it; an unknown title gives index -1, which leaves no choice selected.
            auto *combo = Frm_Custom->findChild<QComboBox *>(QStringLiteral("Combo_Type"));
            combo->showPopup();
            combo->hidePopup();
            combo->setCurrentIndex(combo->findText(title));
            auto *edit = Frm_Custom->findChild<QLineEdit *>(QStringLiteral("Edit_Key"));
            edit->setText(key);
            // Enter in the key box is what runs the search.
            QTest::keyClick(edit, Qt::Key_Return);
        }

        struct OlderProgram
        {
            // Runs the given statements through a separate data module on the same path and
            // releases it before the fixture's own data module opens, so the upgrade on opening
            // sees the database as those statements left it. With no statements nothing is opened.
            OlderProgram(const TestHome &home, const QStringList &statements)
            {
                if (statements.isEmpty())
                    return;
                TFrm_Data data(home.path());
                for (const QString &sql : statements)
                    QVERIFY2(data.RunStatement(data.Qry_Temp, sql), qPrintable(sql));
            }
        };

        // Members are built in declaration order, not initializer order: home, then the older
        // program's statements, then data and main. Moving older below data would run the
        // statements after the upgrade.
        TestHome home;
        OlderProgram older;
        TFrm_Data data;
        TFrm_Main main;
    };

private slots:
    void opensWithColumnsFooterAndCount_data() { TestHome::addEngineRows(); }
    void opensWithColumnsFooterAndCount()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        TFrm_Custom *browser = f.open();
        QVERIFY(browser);
        QCOMPARE(browser->windowTitle(), QStringLiteral("用户信息"));
        // The browser fills the MDI area as a maximized subwindow.
        QVERIFY(qobject_cast<QMdiSubWindow *>(browser->parentWidget())->isMaximized());
        DataGrid *grid = browser->Grid_Cust();
        QCOMPARE(grid->columnTitle(1), QStringLiteral("用户名称"));
        QCOMPARE(grid->footerText(0), QStringLiteral("总计"));
        // Footer column 1 counts the rows, here the five seeded customers.
        QCOMPARE(grid->footerText(1), QStringLiteral("5"));
        QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 5 条用户记录"));
        // Row 1 is drawn in red, while row 0 keeps the grid's default, an invalid QColor.
        QCOMPARE(grid->rowTextColor(1), QColor(Qt::red));
        QCOMPARE(grid->rowTextColor(0), QColor());

        // The tool bar's customer command brings the same browser forward.
        f.main.command(QStringLiteral("Cust_CustContact"))->trigger();
        QCOMPARE(Frm_Custom.data(), browser);
        // Still one subwindow, so no second browser was opened.
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);

        browser->close();
        // QTRY_VERIFY keeps processing events while it waits, so a deletion that happens after
        // close returns still clears the pointer.
        QTRY_VERIFY(Frm_Custom.isNull());
        // With the browser gone, the customer count leaves the status bar.
        QCOMPARE(f.main.statusPanel(1)->text(), QString());
    }

    // A long register: the first screen is drawn before the rest of the list is read; the
    // footer and the count come when it is in, and what the clerk asks for meanwhile (the end
    // of the list, an export) is the whole list.
    void longListAskedBeforeItIsIn_data()
    {
        // One row per engine and request: nothing asked, a jump to the end, or an export while the
        // list is still loading.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("ask");
        for (const QString &engine : TestHome::engines()) {
            for (const char *ask : {"nothing", "Ctrl+End", "export"})
                QTest::newRow(qPrintable(engine + QLatin1Char(' ') + QLatin1String(ask))) << engine << QString::fromLatin1(ask);
        }
    }
    void longListAskedBeforeItIsIn()
    {
        QFETCH(QString, engine);
        QFETCH(QString, ask);
        Fixture f(engine);
        // 3000 generated customers on top of the five seeded ones; the total is read back rather
        // than assumed.
        QVERIFY(generateCustomers(f.data.database(), 3000));
        const int count = f.scalar(QStringLiteral("select count(*) from custom")).toInt();
        f.open();
        DataGrid *grid = Frm_Custom->Grid_Cust();
        // Right after opening, the model can still fetch more and holds fewer rows than the table,
        // and the footer stays blank until all rows are in.
        QVERIFY(grid->model()->canFetchMore({}));
        QVERIFY(grid->model()->rowCount() < count);
        QCOMPARE(grid->footerText(1), QString());

        if (ask == QLatin1String("Ctrl+End")) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            // The jump lands on the last customer of the whole table, not of the part loaded so
            // far: the one with the highest CustID.
            QCOMPARE(grid->currentIndex().row(), count - 1);
            QCOMPARE(f.data.Qry_Cust->value(QStringLiteral("CustCode")).toString(),
                     f.scalar(QStringLiteral("select CustCode from custom order by CustID desc limit 1")).toString());
        } else if (ask == QLatin1String("export")) {
            QTemporaryDir folder;
            FileDialogRecorder dialogs;
            MessageRecorder messages;
            // The path is answered without an extension and the file appears as customers.csv; the
            // message box that follows the export is answered with Cancel.
            dialogs.answerNext(folder.filePath(QStringLiteral("customers")), QStringLiteral("CSV 文件 (*.csv)"));
            messages.answerNext(QMessageBox::Cancel);
            f.main.command(QStringLiteral("ExportCustCSV"))->trigger();
            QFile file(folder.filePath(QStringLiteral("customers.csv")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // Counts lines holding a field made of C and digits, quoted or not; exactly 3000 means
            // every generated customer was written, not just the first screen.
            QVERIFY(lines.filter(QRegularExpression(QStringLiteral("(^|,)\"?C\\d+\"?(,|$)"))).size() == 3000);
            QVERIFY(lines.filter(QStringLiteral("C3000")).size() == 1);
        }
        // In the nothing case the rest of the list arrives on its own; QTRY_COMPARE waits until
        // the footer shows the full count.
        QTRY_COMPARE(grid->footerText(1), QString::number(count));
        QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 %1 条用户记录").arg(count));
        QCOMPARE(grid->model()->rowCount(), count);
    }

    void countAndFooterFollowTheList_data() { TestHome::addEngineRows(); }
    void countAndFooterFollowTheList()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.open();
        DataGrid *grid = Frm_Custom->Grid_Cust();
        // Checks the status bar text and both footer cells against one count.
        const auto shows = [&](int customers) {
            QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 %1 条用户记录").arg(customers));
            QCOMPARE(grid->footerText(0), QStringLiteral("总计"));
            QCOMPARE(grid->footerText(1), QString::number(customers));
        };
        // 用户管理 lays the columns out again: the footer stays.
        f.main.command(QStringLiteral("Cust_CustContact"))->trigger();
        shows(5);

        MessageRecorder messages;
        // The customer editor is modal, so its steps are queued to run inside its event loop: fill
        // in code and name, save, then cancel so that AddCust returns.
        QTimer::singleShot(0, [] {
            auto *editor = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            editor->findChild<QLineEdit *>(QStringLiteral("Edit_Code"))->setText(QStringLiteral("K6"));
            editor->findChild<QLineEdit *>(QStringLiteral("Edit_CustName"))->setText(QStringLiteral("王五"));
            editor->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
            editor->findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click();
        });
        f.main.command(QStringLiteral("AddCust"))->trigger();
        // The new customer becomes the current record, and the counts grow by one.
        QCOMPARE(f.data.Qry_Cust->value(QStringLiteral("CustCode")).toString(), QStringLiteral("K6"));
        shows(6);

        // Deleting the new customer, confirmed.
        f.main.command(QStringLiteral("DelCust"))->trigger();
        // The delete asked first, and MessageRecorder's default answer confirmed it, as the row is
        // gone.
        QVERIFY(!messages.messages().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode = 'K6'")).toInt(), 0);
        shows(5);
    }

    void ownRecordsOnlyWithoutSlot34_data() { TestHome::addEngineRows(); }
    void ownRecordsOnlyWithoutSlot34()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addOperator(QStringLiteral("bob"), {QStringLiteral("0609")});
        // Only the operator's own customers: K3, K4 and K5.
        f.open(QStringLiteral("bob"));
        QCOMPARE(f.codes(), (QStringList{"K3", "K4", "K5"}));
        // Forcing Admin's customer K1 into the list with a direct query shows that contacts and
        // schedules are still cut to the operator's own rows, two of three each.
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom where CustCode = 'K1'")));
        QCOMPARE(f.data.Qry_Contact->recordCount(), 2);
        QCOMPARE(f.data.Qry_Schedule->recordCount(), 2);
        // Complaints are not restricted by owner.
        Frm_Custom->findChild<QTabWidget *>(QStringLiteral("Page_Contact"))->setCurrentIndex(2);
        // K1 has one of the two seeded complaints, and the restricted operator sees it.
        QCOMPARE(f.data.Qry_Bill->recordCount(), 1);
    }

    // Whichever way an operator without "查看所有用户记录" makes, prints or exports the
    // customer list, it holds only the customers he owns.
    void everyCustomerListKeepsToOwnCustomers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("way");
        QTest::addColumn<QStringList>("listed");
        const QStringList ways = {"opening",
                                  "name search by Enter",
                                  "name search by the button",
                                  "name search matching others' customers",
                                  "search by another column",
                                  "paid ones included",
                                  "paid ones left out",
                                  "refresh",
                                  "combined search",
                                  "printed after a name search",
                                  "exported after a name search"};
        // Expected lists by way index. The kt search finds only K5, since K1 matches too but is
        // Admin's. Leaving paid customers out drops K4. The refresh brings in K7, which is his,
        // but not K6, which is Admin's.
        const QList<QStringList> listed = {{"K3", "K4", "K5"}, {"K3", "K4", "K5"}, {"K3", "K4", "K5"}, {"K5"},
                                           {"K3", "K4", "K5"}, {"K3", "K4", "K5"}, {"K3", "K5"},
                                           {"K3", "K4", "K5", "K7"}, {"K3", "K4", "K5"}, {"K3", "K4", "K5"},
                                           {"K3", "K4", "K5"}};
        TestHome::addEngineRows(ways, [&](QTestData &row, int i) { row << i << listed[i]; });
    }

    void everyCustomerListKeepsToOwnCustomers()
    {
        QFETCH(QString, engine);
        QFETCH(int, way);
        QFETCH(QStringList, listed);
        Fixture f(engine);
        // Without "查看所有用户记录" but with the combined search of every owner.
        f.addOperator(QStringLiteral("bob"), {QStringLiteral("0609")});
        // With Company equal to CustCode, every printed or exported name is a code, so codesIn can
        // pick customers out of arbitrary texts.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("update custom set Company = CustCode")));
        // The report designs are copied into the home's Reports folder and loaded, so printing
        // uses them.
        QDir(f.home.path()).mkdir(QStringLiteral("Reports"));
        for (const QString &file : QDir(QStringLiteral(AFTERSALES_REPORTS_DIR)).entryList({QStringLiteral("*.xml")}, QDir::Files))
            QVERIFY(QFile::copy(QDir(QStringLiteral(AFTERSALES_REPORTS_DIR)).filePath(file), f.home.filePath(QStringLiteral("Reports/") + file)));
        f.data.LoadReports();
        f.open(QStringLiteral("bob"));
        MessageRecorder messages;
        auto *paid = Frm_Custom->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        // Keeps texts that are exactly K followed by one digit, without duplicates and sorted: K3,
        // a page title, K3, K4 gives K3, K4.
        const auto codesIn = [](const QStringList &texts) {
            QStringList codes = texts.filter(QRegularExpression(QStringLiteral("^K\\d$")));
            codes.removeDuplicates();
            codes.sort();
            return codes;
        };
        QStringList seen;
        switch (way) {
        case 0:
            seen = f.codes();
            break;
        case 1:
            f.search(QStringLiteral("用户名称"), QString());
            seen = f.codes();
            break;
        case 2:
            // Every name now contains K, so this key matches all customers and only the owner
            // limit shortens the list.
            Frm_Custom->findChild<QLineEdit *>(QStringLiteral("Edit_Key"))->setText(QStringLiteral("k"));
            Frm_Custom->findChild<QPushButton *>(QStringLiteral("Btn_S_Cust"))->click();
            seen = f.codes();
            break;
        case 3:
            // K1 and K5 now share the initials kt, but only K5 is his.
            QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("update custom set pinyin = 'kt', pinyin_readings = 'kt' where CustCode in ('K1', 'K5')")));
            f.search(QStringLiteral("用户名称"), QStringLiteral("kt"));
            seen = f.codes();
            break;
        case 4:
            f.search(QStringLiteral("手机号码"), QStringLiteral("13"));
            seen = f.codes();
            break;
        case 5:
            // The box starts unticked while the list still holds everyone: the first click ticks
            // it and keeps paid customers, a second click unticks it and drops them.
            paid->click();
            seen = f.codes();
            break;
        case 6:
            paid->click();
            paid->click();
            seen = f.codes();
            break;
        case 7: {
            const auto add = [&](const char *code, const char *owner) {
                QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("insert into custom (CustCode, Company, f_user) values (:c, :c, :u)"),
                                            {{":c", QString::fromLatin1(code)}, {":u", QString::fromLatin1(owner)}}));
            };
            // Both customers are added behind the open browser; F5 must bring in K7 and still keep
            // Admin's K6 out.
            add("K6", "Admin");
            add("K7", "bob");
            QVERIFY(QTest::qWaitForWindowActive(&f.main));
            Frm_Custom->Grid_Cust()->setFocus();
            QTest::keyClick(Frm_Custom->Grid_Cust(), Qt::Key_F5);
            seen = f.codes();
            break;
        }
        case 8:
            // The combined search dialog is modal, so its steps run queued inside it. The mobile
            // prefix 13 matches every seeded customer, so only the owner limit shapes the result.
            QTimer::singleShot(0, [&] {
                QVERIFY(Frm_S_Cust);
                typeInto(control<QLineEdit>(Frm_S_Cust, "Edit_mobile"), QStringLiteral("13"));
                control<QPushButton>(Frm_S_Cust, "btn_ok")->click();
                control<QPushButton>(Frm_S_Cust, "btn_exit")->click();
            });
            f.main.command(QStringLiteral("SearchCust"))->trigger();
            seen = f.codes();
            break;
        case 9:
            f.search(QStringLiteral("用户名称"), QString());
            QVERIFY(withModal<ReportPreview>([&] { f.main.command(QStringLiteral("P_CustBasic"))->trigger(); },
                                             [&](ReportPreview *preview) {
                                                 // The preview offers the whole list, yet it may hold
                                                 // only his customers.
                                                 QCOMPARE(control<QComboBox>(preview, "Combo_Scope")->currentText(),
                                                          QStringLiteral("全部用户"));
                                                 for (int page = 0; page < preview->prepared().pageCount(); ++page)
                                                     seen += preview->prepared().pageTexts(page);
                                             }));
            seen = codesIn(seen);
            break;
        case 10: {
            f.search(QStringLiteral("用户名称"), QString());
            QTemporaryDir folder;
            FileDialogRecorder dialogs;
            dialogs.answerNext(folder.filePath(QStringLiteral("customers")), QStringLiteral("CSV 文件 (*.csv)"));
            messages.answerNext(QMessageBox::Cancel);
            f.main.command(QStringLiteral("ExportCustCSV"))->trigger();
            QFile file(folder.filePath(QStringLiteral("customers.csv")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Splits the file on commas, quotes and line ends, so each field becomes one text for
            // codesIn.
            seen = codesIn(QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("[,\"\r\n]"))));
            break;
        }
        }
        QCOMPARE(seen, listed);
    }

    // Every text of a grid the operator reads: titles, cells and footers.
    static QStringList gridTexts(const DataGrid *grid)
    {
        // Goes column by column over the shown columns only: the title, the footer, then each
        // row's cell.
        QStringList texts;
        for (int column = 0; column < grid->shownColumnCount(); ++column) {
            texts << grid->columnTitle(column) << grid->footerText(column);
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                texts << grid->cellText(row, column);
        }
        return texts;
    }

    // Prices and amounts reach an operator with "显示价格和金额" wherever he looks, and an
    // operator without it nowhere.
    // What a window shows on its visible labels and boxes, labels without blanks and colons.
    static QStringList visibleTexts(QWidget *window)
    {
        // Whitespace and both ASCII and full-width colons are removed, so a label such as 单价：
        // reads 单价 and can match a title exactly; isVisibleTo skips controls on hidden tab pages.
        QStringList texts;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisibleTo(window))
                texts << label->text().remove(QRegularExpression(QStringLiteral("[\\s:：]")));
        }
        for (const QLineEdit *box : window->findChildren<QLineEdit *>()) {
            if (box->isVisibleTo(window))
                texts << box->text();
        }
        return texts;
    }

    void pricesFollowTheOperatorsRight_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("granted");
        const QStringList ways = {"customer list and footer", "orders", "column chooser", "search columns",
                                  "export", "printed form", "goods lines of the customer editor",
                                  "boxes of the customer editor", "fee of the order editor", "combined search",
                                  "repair analysis chart"};
        // Every way appears twice, first for an operator lacking the price right and then for one
        // holding it; the way index is the same in both halves.
        for (const bool granted : {false, true}) {
            QStringList cases;
            for (const QString &way : ways)
                cases << way + (granted ? QStringLiteral(", granted") : QStringLiteral(", not granted"));
            TestHome::addEngineRows(cases, [&](QTestData &row, int i) { row << i << granted; });
        }
    }

    void pricesFollowTheOperatorsRight()
    {
        QFETCH(QString, engine);
        QFETCH(int, way);
        QFETCH(bool, granted);
        Fixture f(engine);
        f.addOperator(QStringLiteral("bob"), granted ? QStringList() : QStringList{QStringLiteral("0813")});
        // Distinct values in every price field, so any of them turning up in a text reveals a
        // price: 77.5, 4321, 33.25, the fee 88.75, the goods price 66.25 and the amount 132.5.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("update custom set retail = 77.5, money = 4321, gathering = 33.25")));
        // Batch AZ-1 ties the goods line inserted below to K1.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("update custom set batch = 'AZ-1' where CustCode = 'K1'")));
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("update T_Schedule set fee = 88.75")));
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("insert into T_BillDetail (batch, GoodsCode, GoodsName, Number, SalePrice, SaleMoney) "
                                                                   "values ('AZ-1', 'G1', 'KFR-35', 2, 66.25, 132.5)")));
        QDir(f.home.path()).mkdir(QStringLiteral("Reports"));
        QFile source(QDir(QStringLiteral(AFTERSALES_REPORTS_DIR)).filePath(QStringLiteral("frx_user.xml")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile printed(f.home.filePath(QStringLiteral("Reports/frx_user.xml")));
        QVERIFY(printed.open(QIODevice::WriteOnly));
        // A form the dealer designed with the customer's price, amount and payment.
        printed.write(QString::fromUtf8(source.readAll())
                          .replace(QStringLiteral("[S.&quot;Company&quot;]"),
                                   QStringLiteral("[S.&quot;Company&quot;] [S.&quot;retail&quot;] [S.&quot;money&quot;] [S.&quot;gathering&quot;]"))
                          .toUtf8());
        printed.close();
        f.data.LoadReports();
        f.open(QStringLiteral("bob"));
        MessageRecorder messages;
        const QStringList titles = {"单价", "总金额", "收款", "服务费用", "金额"};
        const QStringList values = {"77.5", "4321", "33.25", "88.75", "66.25", "132.5"};
        QStringList read;
        switch (way) {
        case 0:
            read = gridTexts(Frm_Custom->Grid_Cust());
            break;
        case 1:
            // The order grid shows K1's schedules, whose fee was set above.
            QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K1")));
            read = gridTexts(Frm_Custom->Grid_Sch());
            break;
        case 2:
            // The chooser lists captions on both sides; confirming it must not hide the price
            // columns from other operators.
            QVERIFY(withModal<QDialog>([&] { f.main.command(QStringLiteral("ShowField_Cust"))->trigger(); }, [&](QDialog *chooser) {
                for (const char *name : {"SrcList", "DstList"}) {
                    const auto *list = control<QListWidget>(chooser, name);
                    for (int row = 0; row < list->count(); ++row)
                        read << list->item(row)->text();
                }
                control<QPushButton>(chooser, "Btn_ok")->click();
            }));
            // What he stored leaves the prices as they were for everybody else.
            QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_FieldShow where lower(TableName) = 'custom' and DotSize in (1, 3) "
                                             "and Show = 1")).toInt(), 3);
            read += gridTexts(Frm_Custom->Grid_Cust());
            break;
        case 3: {
            auto *combo = Frm_Custom->findChild<QComboBox *>(QStringLiteral("Combo_Type"));
            // The search choices are read after the popup opens, as a user sees them; a price
            // column must not be offered.
            combo->showPopup();
            combo->hidePopup();
            for (int i = 0; i < combo->count(); ++i)
                read << combo->itemText(i);
            break;
        }
        case 4: {
            QTemporaryDir folder;
            FileDialogRecorder dialogs;
            dialogs.answerNext(folder.filePath(QStringLiteral("customers")), QStringLiteral("CSV 文件 (*.csv)"));
            messages.answerNext(QMessageBox::Cancel);
            f.main.command(QStringLiteral("ExportCustCSV"))->trigger();
            QFile file(folder.filePath(QStringLiteral("customers.csv")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            read = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("[,\"\r\n]")));
            break;
        }
        case 5:
            QVERIFY(withModal<ReportPreview>([&] { f.main.command(QStringLiteral("P_CustBasic"))->trigger(); },
                                             [&](ReportPreview *preview) {
                                                 for (int page = 0; page < preview->prepared().pageCount(); ++page)
                                                     read += preview->prepared().pageTexts(page);
                                             }));
            break;
        case 6:
            QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K1")));
            // The goods lines sit on tab 1 of the customer editor.
            QVERIFY(withModal<QDialog>([&] { f.main.command(QStringLiteral("EditCust"))->trigger(); }, [&](QDialog *editor) {
                control<QTabWidget>(editor, "PageControl1")->setCurrentIndex(1);
                read = gridTexts(control<DataGrid>(editor, "Grid_Goods"));
            }));
            break;
        case 7:
        case 8:
        case 9: {
            QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K1")));
            // Three modal windows share the same steps: switch to tab 1 where there is one, read
            // what is visible, close with Escape.
            const char *command = way == 7 ? "EditCust" : way == 8 ? "EditSchedule" : "SearchCust";
            QVERIFY(withModal<QDialog>([&] { f.main.command(QString::fromLatin1(command))->trigger(); }, [&](QDialog *window) {
                if (auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1")))
                    pages->setCurrentIndex(1);
                read = visibleTexts(window);
                QTest::keyClick(window, Qt::Key_Escape);
            }));
            break;
        }
        case 10: {
            // The repair analysis opens inside the main window; its charts on tab 1 give a total
            // label and series names.
            f.main.command(QStringLiteral("weixiu"))->trigger();
            auto *analysis = f.main.findChild<TFrm_A_relation *>();
            QVERIFY(analysis);
            analysis->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            RepairCharts *charts = analysis->charts();
            read << charts->findChild<QLabel *>(QStringLiteral("Label_Total"))->text();
            for (QAbstractSeries *series : charts->findChild<QChartView *>(QStringLiteral("ChartView"))->chart()->series())
                read << series->name();
            break;
        }
        }
        // An empty read would pass the not-granted case without checking anything.
        QVERIFY(!read.isEmpty());
        const QString all = read.join(QLatin1Char('|'));
        bool anyPrice = false;
        // Values count as substrings of the joined texts, so 4321 is found inside a longer cell.
        // Titles count only as whole entries, so a word such as 金额 inside another caption is not a
        // match.
        for (const QString &value : values)
            anyPrice = anyPrice || all.contains(value);
        for (const QString &title : titles)
            anyPrice = anyPrice || read.contains(title);
        QVERIFY2(anyPrice == granted, qPrintable(all));
    }

    // Once the paid filter leaves the paid customers out, every search leaves them out too,
    // for an operator who sees everyone and for one who sees his own only; ticked again, the
    // searches find them again.
    void searchesKeepToThePaidFilter_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<int>("way");
        QTest::addColumn<QStringList>("unpaid");
        QTest::addColumn<QStringList>("all");
        // Admin sees all five, with K1, K3 and K5 unpaid; the restricted operator sees K3 to K5,
        // with K3 and K5 unpaid.
        const QStringList ways = {"name search", "search by another column", "combined search"};
        for (const QString &engine : TestHome::engines()) {
            for (int way = 0; way < ways.size(); ++way) {
                QTest::newRow(qPrintable(QStringLiteral("%1 Admin %2").arg(engine, ways[way])))
                    << engine << "Admin" << way << QStringList{"K1", "K3", "K5"} << QStringList{"K1", "K2", "K3", "K4", "K5"};
                QTest::newRow(qPrintable(QStringLiteral("%1 own only %2").arg(engine, ways[way])))
                    << engine << "bob" << way << QStringList{"K3", "K5"} << QStringList{"K3", "K4", "K5"};
            }
        }
    }
    void searchesKeepToThePaidFilter()
    {
        QFETCH(QString, engine);
        QFETCH(QString, operatorName);
        QFETCH(int, way);
        QFETCH(QStringList, unpaid);
        QFETCH(QStringList, all);
        Fixture f(engine);
        // Without "查看所有用户记录" but with the combined search of every owner.
        f.addOperator(QStringLiteral("bob"), {QStringLiteral("0609")});
        f.open(operatorName);
        MessageRecorder messages;
        // Runs one kind of search and returns the sorted codes it left in the list.
        const auto search = [&] {
            switch (way) {
            case 0:
                f.search(QStringLiteral("用户名称"), QString());
                break;
            case 1:
                f.search(QStringLiteral("手机号码"), QStringLiteral("13"));
                break;
            case 2:
                QTimer::singleShot(0, [&] {
                    QVERIFY(Frm_S_Cust);
                    typeInto(control<QLineEdit>(Frm_S_Cust, "Edit_mobile"), QStringLiteral("13"));
                    control<QPushButton>(Frm_S_Cust, "btn_ok")->click();
                    control<QPushButton>(Frm_S_Cust, "btn_exit")->click();
                });
                f.main.command(QStringLiteral("SearchCust"))->trigger();
                break;
            }
            return f.codes();
        };
        // The list opens with everyone, and so do the searches.
        QCOMPARE(search(), all);
        auto *paid = Frm_Custom->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        // Two clicks end unticked, which drops paid customers from the list.
        paid->click();
        paid->click();
        QVERIFY(!paid->isChecked());
        QCOMPARE(f.codes(), unpaid);
        QCOMPARE(search(), unpaid);
        // A second search must still keep to the filter, so paid customers do not come back after
        // the first.
        QCOMPARE(search(), unpaid);
        // Once ticked again, paid customers come back through the next search.
        paid->click();
        QCOMPARE(search(), all);
        QVERIFY(messages.messages().isEmpty());
    }

    void quickSearchByName_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("found");
        const QStringList cases = {"pinyin initials", "initials in capitals", "part of the name", "quote",
                                   "percent sign", "underscore", "blanks only", "very long", "empty"};
        // Quote, percent sign and underscore are matched literally, each finding only the name
        // that contains it. Blanks only and a 2000-character key find nothing and raise no
        // message. An empty key lists everyone.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "kt" << QStringList{"K1", "K5"}; break;
            case 1: row << "KT" << QStringList{"K1", "K5"}; break;
            case 2: row << "空调" << QStringList{"K1", "K5"}; break;
            case 3: row << "'" << QStringList{"K3"}; break;
            case 4: row << "%" << QStringList{"K4"}; break;
            case 5: row << "_" << QStringList{"K5"}; break;
            case 6: row << "   " << QStringList{}; break;
            case 7: row << QString(2000, QLatin1Char('x')) << QStringList{}; break;
            case 8: row << "" << QStringList{"K1", "K2", "K3", "K4", "K5"}; break;
            }
        });
    }

    void quickSearchByName()
    {
        QFETCH(QString, engine);
        QFETCH(QString, key);
        QFETCH(QStringList, found);
        Fixture f(engine);
        f.open();
        MessageRecorder messages;
        f.search(QStringLiteral("用户名称"), key);
        QCOMPARE(f.codes(), found);
        QVERIFY(messages.messages().isEmpty());
        // Status count, footer and search button all follow the result.
        QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 %1 条用户记录").arg(found.size()));
        QCOMPARE(Frm_Custom->Grid_Cust()->footerText(1), QString::number(found.size()));
        QVERIFY(Frm_Custom->findChild<QPushButton *>(QStringLiteral("Btn_S_Cust"))->isEnabled());
    }

    // A name is found by the initials of any common reading of its characters (长沙 as cs and
    // zs), also when an older program stored it: the upgrade gives it its readings.
    void nameSearchFollowsCommonReadings_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("older");
        TestHome::addEngineRows({"saved now", "saved by an older program"},
                                [](QTestData &row, int i) { row << (i == 1); });
    }
    void nameSearchFollowsCommonReadings()
    {
        QFETCH(QString, engine);
        QFETCH(bool, older);
        // The older database has its search indexes and its readings column dropped, and its
        // schema version set back to 4 so the upgrade runs on opening. Its two names are stored
        // with their customary initials only.
        const QStringList olderProgram = SearchIndexCheck::dropIndexStatements(engine) + QStringList{
            QStringLiteral("alter table custom drop column pinyin_readings"),
            QStringLiteral("update T_SchemaVersion set Version = 4"),
            QStringLiteral("insert into custom (CustCode, Company, pinyin, f_user) values ('N1', '长沙电器', 'zsdq', 'Admin')"),
            QStringLiteral("insert into custom (CustCode, Company, pinyin, f_user) values ('N2', '重庆空调', 'zqkt', 'Admin')"),
        };
        Fixture f(engine, older ? olderProgram : QStringList());
        // A statement that failed inside OlderProgram has already failed the test.
        if (QTest::currentTestFailed())
            return;
        if (!older) {
            // Otherwise the two names are saved now through CustomerStore, which works out both
            // the initials and the readings on adding.
            CustomerStore store(f.data);
            for (const auto &[code, name] : {std::pair{"N1", "长沙电器"}, std::pair{"N2", "重庆空调"}}) {
                const CustomerStore::Result added = store.add(
                    {{"CustCode", code}, {"Company", QString::fromUtf8(name)}, {"f_user", "Admin"}}, QDate::currentDate());
                QVERIFY2(added.outcome == CustomerStore::Outcome::Done, qPrintable(added.error.text()));
            }
        }
        f.open();
        MessageRecorder messages;
        // zs also finds K2, which was seeded with the initials zs.
        const std::pair<const char *, QStringList> cases[] = {
            {"cs", {"N1"}}, {"zs", {"K2", "N1"}}, {"CS", {"N1"}}, {"csdq", {"N1"}}, {"zsdq", {"N1"}},
            {"cq", {"N2"}}, {"zq", {"N2"}}, {"cqkd", {"N2"}}, {"长沙", {"N1"}},
            // No key spans two readings of one name.
            {"qc", {}}, {"tc", {}},
        };
        for (const auto &[key, found] : cases) {
            f.search(QStringLiteral("用户名称"), QString::fromUtf8(key));
            // Each key runs a fresh name search; a mismatch reports the key together with the
            // codes found.
            QVERIFY2(f.codes() == found, qPrintable(QStringLiteral("%1: %2").arg(key, f.codes().join(','))));
        }
        QVERIFY(messages.messages().isEmpty());
        // The stored initials keep the customary reading, as printed lists show them.
        QCOMPARE(f.scalar(QStringLiteral("select pinyin from custom where CustCode = 'N1'")).toString(), QStringLiteral("zsdq"));
        // The readings hold every combination, the customary one first, separated by a space.
        QCOMPARE(f.scalar(QStringLiteral("select pinyin_readings from custom where CustCode = 'N1'")).toString(),
                 QStringLiteral("zsdq csdq"));
    }

    void searchByOtherColumns_data() { TestHome::addEngineRows(); }
    void searchByOtherColumns()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // A caption whose field does not exist in the table: it still appears as a search choice,
        // and searching by it fails.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str,
                                    QStringLiteral("insert into T_FieldShow (TableName, Field, Name, Width, ShowID, Show, SumField, ShowButton, DotSize) "
                                                   "values ('Custom', 'nosuch', '坏列', 50, 99, 0, 0, 0, 0)")));
        f.open();
        MessageRecorder messages;
        f.search(QStringLiteral("手机号码"), QStringLiteral("139"));
        QCOMPARE(f.codes(), QStringList{"K2"});
        // A number column is searched by its text.
        f.search(QStringLiteral("总金额"), QStringLiteral("100"));
        // Every customer's amount is 100.
        QCOMPARE(f.codes().size(), 5);
        QVERIFY(messages.messages().isEmpty());

        f.search(QStringLiteral("坏列"), QStringLiteral("x"));
        QCOMPARE(messages.messages().size(), 1);
        // The failure is reported once, as a plain message rather than a box.
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Plain);
        // Still usable.
        f.search(QStringLiteral("用户名称"), QStringLiteral("张"));
        QCOMPARE(f.codes(), QStringList{"K2"});

        messages.clear();
        auto *combo = Frm_Custom->findChild<QComboBox *>(QStringLiteral("Combo_Type"));
        // With no search choice, Enter asks for one and leaves the previous result, K2, in place.
        combo->setCurrentIndex(-1);
        QTest::keyClick(Frm_Custom->findChild<QLineEdit *>(QStringLiteral("Edit_Key")), Qt::Key_Return);
        QCOMPARE(messages.texts(), QStringList{"请选择一种查询条件进行查询！"});
        QCOMPARE(messages.messages().first().caption, QStringLiteral("提示"));
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(f.codes(), QStringList{"K2"});
    }

    void searchButtonFollowsSlot5_data() { TestHome::addEngineRows(); }
    void searchButtonFollowsSlot5()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // The revoked code disables the browser's search button.
        f.addOperator(QStringLiteral("bob"), {QStringLiteral("0104")});
        f.open(QStringLiteral("bob"));
        QVERIFY(!Frm_Custom->findChild<QPushButton *>(QStringLiteral("Btn_S_Cust"))->isEnabled());
        // Enter still searches, and leaves the button as the permission has it.
        f.search(QStringLiteral("用户名称"), QStringLiteral("张"));
        QCOMPARE(f.codes(), QStringList{"K2"});
        QVERIFY(!Frm_Custom->findChild<QPushButton *>(QStringLiteral("Btn_S_Cust"))->isEnabled());
    }

    void paidFilterListsByCustomerNumber_data() { TestHome::addEngineRows(); }
    void paidFilterListsByCustomerNumber()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.open();
        auto *paid = Frm_Custom->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        // The first click lists all five in customer number order, K1 first and K5 last.
        paid->click();
        QCOMPARE(f.data.Qry_Cust->recordCount(), 5);
        QCOMPARE(f.data.Qry_Cust->value(0, QStringLiteral("CustCode")).toString(), QStringLiteral("K1"));
        QCOMPARE(f.data.Qry_Cust->value(4, QStringLiteral("CustCode")).toString(), QStringLiteral("K5"));
        paid->click();
        // The second click leaves the paid K2 and K4 out.
        QCOMPARE(f.codes(), (QStringList{"K1", "K3", "K5"}));
    }

    void lowerGridsFollowTheCurrentCustomer_data() { TestHome::addEngineRows(); }
    void lowerGridsFollowTheCurrentCustomer()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.open();
        // Sorted by code, so the Down key below moves from K1 to K2.
        f.data.Qry_Cust->setSort(QStringLiteral("CustCode"));
        QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K1")));
        QCOMPARE(f.data.Qry_Contact->recordCount(), 3);
        QCOMPARE(Frm_Custom->Grid_Contact()->model()->rowCount(), 3);
        // Complaints load when their tab is first chosen.
        QVERIFY(!f.data.Qry_Bill->isOpen());
        Frm_Custom->findChild<QTabWidget *>(QStringLiteral("Page_Contact"))->setCurrentIndex(2);
        QCOMPARE(Frm_Custom->Grid_Sale()->model()->rowCount(), 1);
        QCOMPARE(Frm_Custom->Grid_Sale()->columnTitle(1), QStringLiteral("投诉原因"));

        Frm_Custom->Grid_Cust()->setFocus();
        QTest::keyClick(Frm_Custom->Grid_Cust(), Qt::Key_Down);
        QCOMPARE(f.data.Qry_Cust->value(QStringLiteral("CustCode")).toString(), QStringLiteral("K2"));
        // K2 has no contacts or schedules; its complaint shows at once because the complaint tab
        // is already open.
        QCOMPARE(Frm_Custom->Grid_Contact()->model()->rowCount(), 0);
        QCOMPARE(Frm_Custom->Grid_Sch()->model()->rowCount(), 0);
        QCOMPARE(Frm_Custom->Grid_Sale()->model()->rowCount(), 1);
        QCOMPARE(f.data.Qry_Bill->value(QStringLiteral("memo")).toString(), QStringLiteral("漏水"));
    }

    void doubleClickAndDeleteRunEnabledCommandsOnly_data() { TestHome::addEngineRows(); }
    void doubleClickAndDeleteRunEnabledCommandsOnly()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // The grids must run only the commands still enabled after these revocations: the
        // double-click edits, while Delete on either grid triggers nothing.
        f.addOperator(QStringLiteral("bob"), {QStringLiteral("0103"), QStringLiteral("0403")});
        f.open(QStringLiteral("bob"));
        QSignalSpy edit(f.main.command(QStringLiteral("EditCust")), &QAction::triggered);
        QSignalSpy remove(f.main.command(QStringLiteral("DelCust")), &QAction::triggered);
        QSignalSpy removeBill(f.main.command(QStringLiteral("DelBill")), &QAction::triggered);
        QSignalSpy editBill(f.main.command(QStringLiteral("EditBill")), &QAction::triggered);
        // Closes the editor that the double-click opens, so the test does not wait on it.
        ModalDialogCloser closer;
        DataGrid *grid = Frm_Custom->Grid_Cust();
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(edit.count(), 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(remove.count(), 0);

        Frm_Custom->findChild<QTabWidget *>(QStringLiteral("Page_Contact"))->setCurrentIndex(2);
        QTest::keyClick(Frm_Custom->Grid_Sale(), Qt::Key_Delete);
        QCOMPARE(removeBill.count(), 0);
        // K3 is made current first, then K1 is loaded through a direct query, so the complaint
        // grid below shows K1's complaint to double-click.
        QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K3")));
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom where CustCode = 'K1'")));
        const QRect bill = Frm_Custom->Grid_Sale()->visualRect(Frm_Custom->Grid_Sale()->model()->index(0, 0));
        QTest::mouseDClick(Frm_Custom->Grid_Sale()->viewport(), Qt::LeftButton, {}, bill.center());
        // Editing a complaint is still enabled, and it runs once.
        QCOMPARE(editBill.count(), 1);
    }

    void emptyCustomerList_data() { TestHome::addEngineRows(); }
    void emptyCustomerList()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // No customers at all.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("delete from custom")));
        f.open();
        QCOMPARE(Frm_Custom->Grid_Cust()->footerText(1), QStringLiteral("0"));
        QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 0 条用户记录"));
        // With no current row, the dependent grids have nothing to show.
        QCOMPARE(f.data.Qry_Cust->currentRow(), -1);
        QCOMPARE(f.data.Qry_Contact->recordCount(), 0);
    }

    void refreshReloadsTheList_data() { TestHome::addEngineRows(); }
    void refreshReloadsTheList()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.open();
        // The customer is added behind the browser; only the refresh brings it in.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("insert into custom (CustCode, Company) values ('K9', '新')")));
        // F5 is sent once the main window is active and the grid has focus.
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        Frm_Custom->Grid_Cust()->setFocus();
        QTest::keyClick(Frm_Custom->Grid_Cust(), Qt::Key_F5);
        QCOMPARE(f.data.Qry_Cust->recordCount(), 6);
    }
};

QTEST_MAIN(TestCustomBrowser)
#include "TestCustomBrowser.moc"
