/*
 * Qt Test cases for the repair order analysis window TFrm_A_relation, which the weixiu command
 * opens. Fixture creates a TestHome for one engine, a TFrm_Data on its path and a TFrm_Main, then
 * seeds orders W1–W5 with fees 5, 15, 50, 7.5 and 120, a total of 197.5. The Fill callbacks from
 * type, tick and state each set one search criterion on the open window; tests apply them in list
 * order and then press BitBtn1 to search. numbers() reads the resulting danhao list from
 * ADOQuery1. Other tests cover the chart tab, RepairStatistics::keepLargest, the search index
 * against a plain LIKE, and the grid's popup menu.
 */
#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "DataSet.h"
#include "FileDialogRecorder.h"
#include "MessageRecorder.h"
#include "OtherWorkstation.h"
#include "RepairCharts.h"
#include "SearchIndexCheck.h"
#include "Session.h"
#include "TFrm_A_relation.h"
#include "TFrm_Data.h"
#include "TFrm_Main.h"
#include "TestHome.h"
#include "TypeKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The repair order analysis: which orders match, with the count and the fee sum below.
class TestRepairAnalysis : public QObject
{
    Q_OBJECT

    using Fill = std::function<void(TFrm_A_relation &)>;

    struct Fixture
    {
        // Members are built in declaration order (home, then data, then main), which matches this
        // initializer list. data needs home's path, and main needs data.
        explicit Fixture(const QString &engine) : home(engine), data(home.path()), main(data)
        {
            // number, brand, fee, state, finished, customer
            const QList<QStringList> orders = {
                {"W1", "格力", "5", "未完成", "2026-03-01 00:00:00", "张三"},
                {"W2", "美的", "15", "完成", "2026-03-31 00:00:00", "李四'店"},
                {"W3", "格力", "50", "未完成", "2026-04-01 09:00:00", "100%满意"},
                {"W4", "海尔", "7.5", "未完成", "2026-02-28 23:59:00", "王五"},
                {"W5", "美的", "120", "未完成", "", "a_b空调"},
            };
            // W5 gets a typed null finish date, and fees are bound as doubles so that 7.5 stays
            // numeric. Customer names containing a quote, a percent sign and an underscore let
            // later searches check that these match literally.
            for (const QStringList &o : orders)
                QVERIFY(data.RunStatement(data.Qry_Str,
                                          QStringLiteral("insert into T_Schedule (danhao, CustCode, Type, fee, zt, finishdate, Company) "
                                                         "values (:d, 'K1', :t, :f, :z, :fin, :c)"),
                                          {{":d", o[0]}, {":t", o[1]}, {":f", o[2].toDouble()}, {":z", o[3]},
                                           {":fin", o[4].isEmpty() ? QVariant(QMetaType(QMetaType::QDateTime))
                                                                   : QVariant(QDateTime::fromString(o[4], QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                                           {":c", o[5]}}));
        }

        TFrm_A_relation *open()
        {
            // Logs in as Admin before showing the window. The method returns the global window
            // pointer the command sets, which stays null if the command opened nothing.
            main.session().logIn(QStringLiteral("Admin"));
            main.show();
            main.command(QStringLiteral("weixiu"))->trigger();
            return Frm_A_relation;
        }

        QStringList numbers() const
        {
            QStringList list;
            // Reads the query's records rather than the grid, so the order is the query's own.
            DataSet *orders = Frm_A_relation->ADOQuery1();
            for (int row = 0; row < orders->recordCount(); ++row)
                list << orders->value(row, QStringLiteral("danhao")).toString();
            return list;
        }

        TestHome home;
        TFrm_Data data;
        TFrm_Main main;
    };

    static Fill type(const char *control, const QString &text)
    {
        // The lambda captures the name and text by value. For a combo box, the keys go to its line
        // edit. If the control is missing, QVERIFY2 fails the test and returns only from this
        // lambda.
        return [control, text](TFrm_A_relation &window) {
            QWidget *box = window.findChild<QWidget *>(QString::fromLatin1(control));
            QVERIFY2(box, control);
            if (auto *combo = qobject_cast<QComboBox *>(box))
                box = combo->lineEdit();
            box->setFocus();
            typeKeys(box, text);
        };
    }
    static Fill tick(const char *picker, const QDate &date)
    {
        return [picker, date](TFrm_A_relation &window) {
            auto *edit = window.findChild<CheckedDateEdit *>(QString::fromLatin1(picker));
            // Ticks the picker's check box with a real mouse click, then sets the date.
            QTest::mouseClick(edit->checkBox(), Qt::LeftButton);
            edit->dateEdit()->setDate(date);
        };
    }
    static Fill state(const QString &text)
    {
        return [text](TFrm_A_relation &window) {
            auto *box = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
            // findText returns -1 for an unknown text, which would leave the box with no
            // selection.
            box->setCurrentIndex(box->findText(text));
        };
    }
    static void press(QWidget &window, const char *button)
    {
        QTest::mouseClick(window.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

private slots:
    void opensWithEveryOrder_data() { TestHome::addEngineRows(); }
    void opensWithEveryOrder()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        TFrm_A_relation *window = f.open();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("维修信息统计列表"));
        // The analysis opens as a maximized MDI child. A window without a QMdiSubWindow parent
        // would dereference null here.
        QVERIFY(qobject_cast<QMdiSubWindow *>(window->parentWidget())->isMaximized());
        QCOMPARE(f.numbers(), (QStringList{"W1", "W2", "W3", "W4", "W5"}));
        DataGrid *grid = window->DBGridEh1();
        QCOMPARE(grid->columnTitle(0), QStringLiteral("维修单号"));
        QCOMPARE(grid->footerText(0), QStringLiteral("总计"));
        // Footer column 1 holds the order count, 5 for all five orders.
        QCOMPARE(grid->footerText(1), QStringLiteral("5"));
        // Locates the fee column by field name, ignoring case, since its position is not fixed. It
        // must lie after the number and count columns.
        const int feeColumn = [grid] {
            for (int column = 0; column < grid->shownColumnCount(); ++column)
                if (grid->columnField(column).compare(QStringLiteral("fee"), Qt::CaseInsensitive) == 0)
                    return column;
            return -1;
        }();
        QVERIFY(feeColumn > 1);
        // 5 + 15 + 50 + 7.5 + 120 = 197.5.
        QCOMPARE(grid->footerText(feeColumn), QStringLiteral("197.5"));

        // "Excel" proposes the analysis's own name and writes the listed orders.
        {
            QTemporaryDir folder;
            FileDialogRecorder dialogs;
            MessageRecorder messages;
            // The next message is answered No. The save dialog is answered with a path that has no
            // extension plus the CSV filter, and the file is expected as orders.csv.
            messages.answerNext(QMessageBox::No);
            dialogs.answerNext(folder.filePath(QStringLiteral("orders")), QStringLiteral("CSV 文件 (*.csv)"));
            press(*window, "SpeedButton1");
            QCOMPARE(dialogs.requests().value(0).proposedName, QStringLiteral("维修信息统计列表"));
            QFile written(folder.filePath(QStringLiteral("orders.csv")));
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            QVERIFY(lines.value(0).contains(QStringLiteral("维修单号")));
            QVERIFY(lines.value(1).contains(QStringLiteral("W1")));
            QVERIFY(lines.value(5).contains(QStringLiteral("W5")));
        }

        // The command brings the same window forward.
        f.main.command(QStringLiteral("weixiu"))->trigger();
        // Triggering the command again must return the existing instance, not a new one.
        QCOMPARE(Frm_A_relation.data(), window);

        // Searching untouched lists the open orders only, and the footer follows.
        press(*window, "BitBtn1");
        // An untouched search filters to the unfinished state, which drops the finished W2: 197.5
        // - 15 = 182.5.
        QCOMPARE(f.numbers(), (QStringList{"W1", "W3", "W4", "W5"}));
        QCOMPARE(grid->footerText(1), QStringLiteral("4"));
        QCOMPARE(grid->footerText(feeColumn), QStringLiteral("182.5"));
    }

    void criteriaFindTheirOrders_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<Fill>>("criteria");
        QTest::addColumn<QStringList>("expected");
        // Traces against the seed data. From 03-01 alone gives W1 (03-01 00:00) and W3, but not W4
        // (02-28). Finished state over 03-01 to 03-31 includes W2, finished at 03-31 00:00. A
        // reversed range gives nothing and no message. "5" in Edit_code selects by fee text: among
        // open orders W1 (5), W3 (50) and W4 (7.5), but not 120; among finished orders W2 (15).
        // The quote, percent and underscore searches each match only the customer holding that
        // character. A 300-character address finds nothing.
        const QList<QList<Fill>> criteria = {
            {tick("DateTimePicker1", {2026, 3, 1})},
            {state("完成"), tick("DateTimePicker1", {2026, 3, 1}), tick("DateTimePicker2", {2026, 3, 31})},
            {tick("DateTimePicker1", {2026, 3, 31}), tick("DateTimePicker2", {2026, 3, 1})},
            {state("完成"), type("Edit_code", "5")},
            {type("Edit_code", "5")},
            {type("Edit_code", "abc")},
            {type("Combo_type", "格")},
            {state("完成"), type("Combo_company", "李四'")},
            {type("Combo_company", "100%")},
            {type("Combo_company", "a_b")},
            {type("Edit_address1", QString(300, QLatin1Char('x')))},
        };
        // Indexed in step with criteria and with the row names below.
        const QList<QStringList> expected = {
            {"W1", "W3"}, {"W2"}, {}, {"W2"}, {"W1", "W3", "W4"}, {}, {"W1", "W3"}, {"W2"}, {"W3"}, {"W5"}, {},
        };
        TestHome::addEngineRows({"from alone", "both days included", "to before from", "fee as text, done",
                                 "fee as text, open", "fee not a number", "brand in part", "quote is literal",
                                 "percent is literal", "underscore is literal", "very long text"},
                                [&](QTestData &row, int i) { row << criteria[i] << expected[i]; });
    }
    void criteriaFindTheirOrders()
    {
        QFETCH(QString, engine);
        QFETCH(QList<Fill>, criteria);
        QFETCH(QStringList, expected);
        Fixture f(engine);
        TFrm_A_relation *window = f.open();
        MessageRecorder messages;
        for (const Fill &fill : criteria)
            fill(*window);
        // The search must run with no message at all, even for a reversed range or over-long text.
        press(*window, "BitBtn1");
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(f.numbers(), expected);
        // The count footer follows the result, as its size in text.
        QCOMPARE(window->DBGridEh1()->footerText(1), QString::number(expected.size()));
    }

    void clearingKeepsStateAndDates_data() { TestHome::addEngineRows(); }
    void clearingKeepsStateAndDates()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        TFrm_A_relation *window = f.open();
        for (const Fill &fill : {state("完成"), tick("DateTimePicker1", {2026, 3, 1}), type("Combo_type", "海尔"),
                                 type("Edit_code", "9"), type("Edit_tel1", "138")})
            fill(*window);
        // BitBtn2 empties the text criteria but keeps the state and the date. The later search
        // with the finished state from 03-01 therefore still gives W2.
        press(*window, "BitBtn2");
        QCOMPARE(window->findChild<QComboBox *>(QStringLiteral("Combo_type"))->currentText(), QString());
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("Edit_code"))->text(), QString());
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("Edit_tel1"))->text(), QString());
        press(*window, "BitBtn1");
        QCOMPARE(f.numbers(), QStringList{"W2"});
    }

    // Each chart counts and sums the orders of the search the list shows, grouped by the
    // database: the figures equal a GROUP BY over the same conditions.
    void chartsGroupTheSearchedOrders_data() { TestHome::addEngineRows(); }
    void chartsGroupTheSearchedOrders()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // number, repaired on, cause, engineer
        const QList<QStringList> repairs = {
            {"W1", "2026-03-02 10:00:00", "漏水", "张工"}, {"W2", "2026-03-31 23:00:00", "不制冷", "李工"},
            {"W3", "2026-04-01 00:00:00", "漏水", "张工"}, {"W4", "2026-01-15 08:00:00", "", "张工"},
            {"W5", "", "漏水", ""},
        };
        // Sets repair date, cause and engineer. An empty cause is bound as a typed null, while
        // W5's engineer is stored as an empty string. The charts later expect both cases to appear
        // as the same unfilled group.
        for (const QStringList &r : repairs)
            QVERIFY(f.data.RunStatement(
                f.data.Qry_Str,
                QStringLiteral("update T_Schedule set repairdate = :d, reason = :r, engineer = :e where danhao = :n"),
                {{":d", r[1].isEmpty() ? QVariant(QMetaType(QMetaType::QDateTime))
                                       : QVariant(QDateTime::fromString(r[1], QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                 {":r", r[2].isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(r[2])},
                 {":e", r[3]}, {":n", r[0]}}));
        TFrm_A_relation *window = f.open();
        auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // Clicks the second tab's rectangle to bring the chart page up.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
        RepairCharts *charts = window->charts();
        QVERIFY(charts->isVisible());
        auto *grouping = charts->findChild<QComboBox *>(QStringLiteral("Combo_chart"));
        const auto shown = [charts] {
            QStringList groups;
            for (const RepairStatistics::Group &group : charts->shownGroups())
                groups << QStringLiteral("%1 %2 %3").arg(group.label).arg(group.orders).arg(group.fees);
            return groups;
        };

        // Every order, as the list opens: months in calendar order, the undated last.
        QCOMPARE(grouping->currentText(), QStringLiteral("按月份"));
        // Grouped by repair month. W4 falls in 2026-01 with 7.5. W1 and W2 fall in 2026-03: 2
        // orders, 5 + 15 = 20, since 03-31 23:00 stays in March. W3 falls in 2026-04 with 50. W5
        // has no date and comes last with 120.
        QCOMPARE(shown(), (QStringList{"2026-01 1 7.5", "2026-03 2 20", "2026-04 1 50", "(未填) 1 120"}));
        grouping->setCurrentIndex(grouping->findText(QStringLiteral("按品牌")));
        QCOMPARE(shown(), (QStringList{"格力 2 55", "美的 2 135", "海尔 1 7.5"}));

        // The untouched search lists the open orders: the chart follows it.
        press(*window, "BitBtn1");
        // After the search W2 is gone, so W2's brand keeps only W5: 1 order, 120.
        QCOMPARE(shown(), (QStringList{"格力 2 55", "海尔 1 7.5", "美的 1 120"}));
        QCOMPARE(charts->findChild<QLabel *>(QStringLiteral("Label_Total"))->text(),
                 QStringLiteral("共 4 单，服务费用合计 %1").arg(QLocale::system().toString(182.5, 'f', 2)));
        // Counts the unfinished orders per type straight from the database and compares them as a
        // map, independent of the chart's group order.
        QVERIFY(f.data.RunQuery(f.data.Qry_Temp, QStringLiteral("select Type, count(*) from T_Schedule where zt = :z group by Type"),
                                {{":z", QStringLiteral("未完成")}}));
        QMap<QString, qint64> byDatabase, byChart;
        for (int row = 0; row < f.data.Qry_Temp->recordCount(); ++row)
            byDatabase.insert(f.data.Qry_Temp->value(row, 0).toString(), f.data.Qry_Temp->value(row, 1).toLongLong());
        for (const RepairStatistics::Group &group : charts->shownGroups())
            byChart.insert(group.label, group.orders);
        QCOMPARE(byChart, byDatabase);

        grouping->setCurrentIndex(grouping->findText(QStringLiteral("按故障原因")));
        // Among the open orders, W1, W3 and W5 share a cause: 5 + 50 + 120 = 175. W4's null cause
        // forms the unfilled group with 7.5.
        QCOMPARE(shown(), (QStringList{"漏水 3 175", "(未填) 1 7.5"}));
        grouping->setCurrentIndex(grouping->findText(QStringLiteral("按维修人员")));
        // W1, W3 and W4 share an engineer: 5 + 50 + 7.5 = 62.5. W5's empty engineer forms the
        // unfilled group with 120.
        QCOMPARE(shown(), (QStringList{"张工 3 62.5", "(未填) 1 120"}));

        // Saved as a picture and printed as the operator sees it.
        QTemporaryDir folder;
        FileDialogRecorder dialogs;
        dialogs.answerNext(folder.filePath(QStringLiteral("engineers")), QStringLiteral("PNG 图片 (*.png)"));
        // The proposed file name follows the current grouping. The answer has no extension, and
        // the image is expected with .png added.
        press(*charts, "Btn_SaveChart");
        QCOMPARE(dialogs.requests().value(0).proposedName, QStringLiteral("维修统计图-按维修人员"));
        QVERIFY(!QImage(folder.filePath(QStringLiteral("engineers.png"))).isNull());
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("chart.pdf")));
        charts->print(&printer);
        // More than 1000 bytes is taken as evidence that the PDF holds a drawn chart.
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("chart.pdf"))).size() > 1000);

        // A search that finds nothing leaves an empty chart, not an error.
        type("Edit_code", "abc")(*window);
        MessageRecorder messages;
        press(*window, "BitBtn1");
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(shown(), QStringList());
    }

    // Twenty groups with orders 20 down to 1 and fees of 1.5 each. Keeping 15 returns 16 entries:
    // labels 0 to 14, plus one merged group with the last five, 5 + 4 + 3 + 2 + 1 = 15 orders and
    // 5 × 1.5 = 7.5 in fees. With exactly 16 groups, the single extra one keeps its own label.
    void manyGroupsKeepTheLargest()
    {
        QList<RepairStatistics::Group> groups;
        for (int i = 0; i < 20; ++i)
            groups << RepairStatistics::Group{QString::number(i), 20 - i, 1.5};
        const QList<RepairStatistics::Group> kept = RepairStatistics::keepLargest(groups, 15);
        QCOMPARE(kept.size(), 16);
        QCOMPARE(kept[14].label, QStringLiteral("14"));
        QCOMPARE(kept[15].label, QStringLiteral("其它"));
        QCOMPARE(kept[15].orders, qint64(5 + 4 + 3 + 2 + 1));
        QCOMPARE(kept[15].fees, 7.5);
        // One group too many is shown by its own name, not as "其它".
        QCOMPARE(RepairStatistics::keepLargest(groups.mid(0, 16), 15).last().label, QStringLiteral("15"));
    }

    // The name, serial, telephone and address criteria look the key up in the orders' own
    // index and find exactly what the plain LIKE finds (letter case ignored, % _ and quotes
    // literal), whoever wrote the order, and in a database made before the index.
    void searchIndexFindsWhatLikeFinds_data() { TestHome::addEngineRows(); }
    void searchIndexFindsWhatLikeFinds()
    {
        QFETCH(QString, engine);
        // One home is shared, so older and data open the same database.
        TestHome home(engine);
        const QString insert = QStringLiteral("insert into T_Schedule (danhao, Company, code, tel, address) values (:d, :c, :s, :t, :a)");
        {
            // Drops the index, sets the schema version to 6 and adds order OLD. The block closes
            // before data opens the same path.
            TFrm_Data older(home.path());
            for (const QString &sql : SearchIndexCheck::dropIndexStatements(engine))
                QVERIFY2(older.execute(sql), qPrintable(sql));
            QVERIFY(older.execute(QStringLiteral("UPDATE T_SchemaVersion SET Version = 6")));
            QVERIFY(older.execute(insert, {{":d", "OLD"}, {":c", "旧单长沙店"}, {":s", "SN00AB12"}, {":t", "0731-1234567"}, {":a", "五一大道1号"}}));
        }
        TFrm_Data data(home.path());
        OtherWorkstation other(home);
        // Covers full-width letters, an emoji, ß, a backslash, a 200-character CJK name and an
        // empty name stored as null Company.
        const QStringList names = {"王建国", "Ab空调专卖店", "ＡＢ商行", "100%满意", "a_b空调", "axb空调", "李四'店",
                                   "back\\slash", "😀表情店", "Straße", QString(200, QChar(0x7a7a)), ""};
        const QStringList serials = {"SN00AB12CD34", "sn00ab", "Sn-00/ab", "机身00AB", ""};
        const QStringList phones = {"13800000001", "138 0000 0001", "0731-8888", "(0731)5555", ""};
        const QStringList addresses = {"长沙市五一大道1号", "Room 5B, 五一大道", "100%_路", "'", ""};
        // The shorter lists repeat through i modulo their size.
        for (int i = 0; i < names.size(); ++i) {
            const QVariantMap row{{":d", QStringLiteral("W%1").arg(i)},
                                  {":c", names[i].isEmpty() ? QVariant() : QVariant(names[i])},
                                  {":s", serials[i % serials.size()]},
                                  {":t", phones[i % phones.size()]},
                                  {":a", addresses[i % addresses.size()]}};
            // Every third order from the other workstation.
            QVERIFY(i % 3 == 2 ? other.run(insert, row) : data.execute(insert, row));
        }
        // Changes made from the other workstation: W0 is renamed and W1 is deleted. The index must
        // reflect both.
        other.run(QStringLiteral("update T_Schedule set Company = '改名王建', tel = '0731-9999' where danhao = 'W0'"));
        other.run(QStringLiteral("delete from T_Schedule where danhao = 'W1'"));
        QVERIFY(data.execute(QStringLiteral("update T_Schedule set fee = 5, jieguo = '空调' where danhao = 'W4'")));

        // Keys include single characters, LIKE wildcards, a quote, a backslash, a 199-character
        // run, a 300-character key, a blank, and ß next to SS.
        const QStringList keys = {"a", "B", "_", "%", "100%", "'", "\\", "王建", "王建国", "改名", "空调", "ＡＢ", "😀表",
                                  "1", "13", "1380", "0731-", "9999", "1234", "(", "sn00AB", "00/", "五一大道1号", "长沙",
                                  "旧单", QString(199, QChar(0x7a7a)), QString(300, QLatin1Char('x')), " ", "ß", "SS"};
        const ContainsIndex &index = repairOrderSearchIndex();
        int found = 0;
        for (const QString &column : index.columns) {
            for (const QString &key : keys) {
                const QString what = QStringLiteral("“%1” in %2").arg(key, column);
                // Each column and key runs a plain LIKE and an index lookup, and the two must
                // return the same list. canLookUp decides whether this engine must actually use
                // the index for the key.
                const QStringList plain = SearchIndexCheck::values(data.database(), data.dialect(), index, QStringLiteral("danhao"), {column}, key, false);
                QCOMPARE(SearchIndexCheck::values(data.database(), data.dialect(), index, QStringLiteral("danhao"), {column}, key, true), plain);
                if (SearchIndexCheck::canLookUp(engine, key))
                    QVERIFY2(SearchIndexCheck::usesIndex(data.database(), data.dialect(), index, {column}, key), qPrintable(what));
                found += plain.size();
            }
        }
        // Over 60 matches in total show that the comparisons were not all trivially empty.
        QVERIFY2(found > 60, qPrintable(QString::number(found)));
        // Only the renamed W0 still contains this key. Its old name held it too, but the update
        // replaced that name.
        QCOMPARE(SearchIndexCheck::values(data.database(), data.dialect(), index, QStringLiteral("danhao"), {QStringLiteral("Company")},
                                          QStringLiteral("王建"), true),
                 (QStringList{"W0"}));
    }

    void menuOpensTheStayingChooser_data() { TestHome::addEngineRows(); }
    void menuOpensTheStayingChooser()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        TFrm_A_relation *window = f.open();
        auto *menu = window->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        QVERIFY(menu);
        QStringList captions;
        for (const QAction *action : menu->actions())
            captions << action->text();
        // Exactly two entries, in this order; the second is the one triggered below.
        QCOMPARE(captions, (QStringList{"设置列显示", "保存列属性"}));
        // Storing the operator's widths asks nothing and lands under the analysis's configuration.
        MessageRecorder messages;
        // The width is changed on the grid first, so the saved row must carry 222.
        window->DBGridEh1()->setColumnWidth(0, 222);
        menu->actions().at(1)->trigger();
        QVERIFY(f.data.RunQuery(f.data.Qry_Temp,
                                QStringLiteral("select Width from T_FieldShow where TableName = 'Scheduletj' and Field = 'danhao'")));
        QCOMPARE(f.data.Qry_Temp->value(0, 0).toInt(), 222);
    }
};

// Runs every private slot under a QApplication. The moc include is required because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestRepairAnalysis)
#include "TestRepairAnalysis.moc"
