/*
 * Tests that a DataGrid is exported to .xls, .xlsx and CSV files through ExportGridToExcel and
 * GridSheet. Each slot runs once per database engine from TestHome::addEngineRows and builds a
 * Fixture, which defines five columns in T_FieldShow, inserts two customers, opens the query and
 * lays out the grid with a footer. Exports run against recorders: FileDialogRecorder supplies the
 * file name and filter the operator would pick, MessageRecorder captures and answers message
 * boxes, and OpenedUrls captures files opened afterwards. Written files are checked byte for byte,
 * read back through WorkbookReader as rows of strings, or read by an external python script. The
 * last slots trigger the customer browser's menu commands through ServiceFixture.
 */
#include "CustomerGenerator.h"
#include "DataGrid.h"
#include "FileDialogRecorder.h"
#include "GridColumns.h"
#include "GridExport.h"
#include "GridSheet.h"
#include "OpenedUrls.h"
#include "ServiceFixture.h"
#include "SheetCells.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Exporting a grid: the cell-record stream byte for byte, the columns and rows written, the
// file names, the refusals, the other two formats, and the commands that export.
class TestExport : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        // Each column row is field, caption and SumField flag. Only money has the flag, so the
        // footer carries a sum in the fifth column alone. All five columns are shown with width
        // 80.
        explicit Fixture(const QString &engine) : TestDatabase(engine)
        {
            // A small grid: text, floating, integer and text columns and a summed one.
            const char *const columns[][3] = {
                {"CustCode", "编号", "0"}, {"retail", "单价", "0"}, {"number", "数量", "0"}, {"Tel", "电话", "0"}, {"money", "金额", "1"}};
            // Incremented per column, so ShowID runs 0 to 4 in array order and the exported
            // columns follow that order.
            int position = 0;
            for (const auto &c : columns)
                run(QStringLiteral("insert into T_FieldShow (TableName, Field, Name, Width, ShowID, Show, SumField, ShowButton) "
                                   "values ('ExportTest', :f, :n, 80, :p, 1, :s, 0)"),
                    {{":f", c[0]}, {":n", QString::fromUtf8(c[1])}, {":p", position++}, {":s", QString::fromLatin1(c[2]).toInt()}});
            // K1's Tel is NULL, which is why the byte test expects a blank record in the phone
            // column and the read-back tests expect an empty string.
            run(QStringLiteral("insert into custom (CustCode, retail, number, Tel, money, buydate) values "
                               "('K1', 12.5, 3, NULL, 100, :d)"),
                {{":d", QDateTime(QDate(2024, 1, 5), QTime(0, 0))}});
            // K2 has a negative quantity and a phone text with a leading zero, which must stay
            // text. Its money of 50.25 plus K1's 100 gives the footer sum 150.25.
            run(QStringLiteral("insert into custom (CustCode, retail, number, Tel, money, buydate) values "
                               "('K2', 2, -1, '0731', 50.25, :d)"),
                {{":d", QDateTime(QDate(2023, 12, 31), QTime(8, 30))}});
            // The order by CustCode puts K1 in row 1 and K2 in row 2 of every export, just under
            // the title row.
            QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select * from custom order by CustCode")));
            // Columns are built only after the query is open, because BuildGridColumns is given
            // the open dataset.
            layOut();
            // Without a visible footer, no footer row would be written, and every expected row
            // count here includes one.
            grid.setFooterVisible(true);
        }

        // Rebuilds the grid's columns from T_FieldShow. Tests that change T_FieldShow call it
        // again. It also puts the total label into the footer of column 0, so the last exported
        // row starts with that label.
        void layOut()
        {
            QVERIFY(GridColumns::BuildGridColumns(data, &grid, data.Qry_Cust, QStringLiteral("ExportTest")));
            grid.setFooterText(0, QStringLiteral("总计"));
        }

        // Exports the grid with the operator choosing name and filter; the path of the file.
        QString exportAs(const QString &name, const QString &filter = QString())
        {
            // Queues the answer for the next file dialog. The name usually has no extension, and
            // the export adds one from the filter. An empty filter leads to .xls.
            dialogs.answerNext(folder.filePath(name), filter);
            ExportGridToExcel(data.Qry_Cust, &grid);
            // Returns the text of the last message box, or an empty string when none was shown.
            // After a successful export that text is the open-the-file question, which the tests
            // compare with question(path).
            return messages.messages().isEmpty() ? QString() : messages.lastText();
        }

        // The grid under test. Its columns come from layOut.
        DataGrid grid;
        // Removed with its files when the fixture is destroyed, so each data row starts with an
        // empty folder. Several tests rely on that when they check isEmpty or list the files.
        QTemporaryDir folder;
        // Answers file dialogs from its queue. A dialog with nothing queued counts as cancelled.
        FileDialogRecorder dialogs;
        // Captures message boxes and answers them from its queue.
        MessageRecorder messages;
        // Receives the URLs the export would open after the operator agrees.
        OpenedUrls opened;
    };

    // Returns an empty array when the file cannot be opened, so a following startsWith or compare
    // fails instead of reading a missing file.
    static QByteArray content(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads any of the three formats into one string list per sheet row. A read error is only
    // logged as a warning, so the test finds out through the rows it compares afterwards.
    static QList<QStringList> readBack(const QString &path)
    {
        SheetCells cells;
        QString error;
        if (!WorkbookReader::read(path, cells, &error))
            qWarning("%s", qPrintable(error));
        QList<QStringList> rows;
        for (int row = 0; row < cells.rowCount(); ++row)
            rows << cells.row(row);
        return rows;
    }

    // The entry of a pop-up menu or of one of its submenus.
    static QAction *entry(QMenu *menu, const char *name)
    {
        // Searches depth first in menu order. It checks an action's own name before descending
        // into that action's submenu, so the first match found is returned.
        for (QAction *action : menu->actions()) {
            if (action->objectName() == QLatin1String(name))
                return action;
            if (action->menu()) {
                if (QAction *inner = entry(action->menu(), name))
                    return inner;
            }
        }
        // Null when neither the menu nor any submenu holds an action of that name. The callers
        // check the result with QVERIFY or compare it.
        return nullptr;
    }

    // Builds the whole text of the question shown after a successful export, with the path in
    // native separators. Comparing against it confirms both success and which file was written.
    static QString question(const QString &path)
    {
        return QStringLiteral("文件") + QDir::toNativeSeparators(path) + QStringLiteral("已建立，是否打开文件？");
    }

private slots:
    void initTestCase()
    {
        // Set once before any slot runs, so every export in the run uses the same default locale.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    void init()
    {
        // ExportFileName is shared state that browserExports checks after an export. Clearing it
        // before each slot keeps a name left by one slot from reaching the next.
        ExportFileName().clear();
    }

    // The stream of a small grid, record by record as the file format defines them: title
    // row, a text, floating number, RK integer, blank and text cell per record, the footer.
    void cellRecordStreamBytes_data() { TestHome::addEngineRows(); }
    void cellRecordStreamBytes()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // The dialog is answered with "report" and no filter, so the expected file is report.xls,
        // with the extension added.
        const QString path = f.folder.filePath(QStringLiteral("report.xls"));
        // The returned text naming report.xls shows that the export finished and chose the .xls
        // format.
        QCOMPARE(f.exportAs(QStringLiteral("report")), question(path));
        const QByteArray expected = QByteArray::fromHex(
            "090808000000100000000000"                     // BOF: worksheet
            "42000200a803"                                 // CODEPAGE 936: the texts are GBK
            "04020c000000000000000400b1e0bac5"             // 编号
            "04020c000000010000000400b5a5bcdb"             // 单价
            "04020c000000020000000400cafdc1bf"             // 数量
            "04020c000000030000000400b5e7bbb0"             // 电话
            "04020c000000040000000400bdf0b6ee"             // 金额
            "04020a0001000000000002004b31"                 // K1
            "03020e000100010000000000000000002940"         // 12.5
            "7e020a000100020000000e000000"                 // 3 as 3 * 4 + 2
            "01020600010003001700"                         // blank, format 0x17
            "03020e000100040000000000000000005940"         // 100
            "04020a0002000000000002004b32"                 // K2
            "03020e000200010000000000000000000040"         // 2
            "7e020a00020002000000feffffff"                 // -1
            "04020c00020003000000040030373331"             // 0731
            "03020e000200040000000000000000204940"         // 50.25
            "04020c000300000000000400d7dcbcc6"             // 总计
            "040208000300010000000000"                     // footers without text
            "040208000300020000000000"
            "040208000300030000000000"
            "03020e000300040000000000000000c86240"         // the sum, 150.25
            "0a000000");                                   // EOF
        // Compared as hex so that a mismatch shows readable digits in the failure output rather
        // than raw bytes.
        QCOMPARE(content(path).toHex(), expected.toHex());
        // The export opens exactly one dialog.
        QCOMPARE(f.dialogs.requests().size(), 1);
        // The .xls filter is offered first, and it is the format written when the answer chooses
        // no filter.
        QCOMPARE(f.dialogs.requests()[0].filters.value(0), QStringLiteral("EXCEL文件(*.xls)"));
        // The success question is an information box with OK and Cancel, the two answers
        // openingTheFile queues.
        QCOMPARE(f.messages.messages().last().icon, QMessageBox::Information);
        QCOMPARE(f.messages.messages().last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }

    // Another reader of .xls files (Debian's python3-xlrd) sees the same cells, Chinese included.
    void xlsReadByAnotherReader_data() { TestHome::addEngineRows(); }
    void xlsReadByAnotherReader()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        const QString path = f.folder.filePath(QStringLiteral("report.xls"));
        f.exportAs(QStringLiteral("report"));
        // The system's python, where the Debian package puts the reader.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        // Fails with a hint about the missing package instead of silently skipping the check.
        QVERIFY2(!python.isEmpty(), "python3-xlrd is needed (scripts/install-deps.sh)");
        QProcess reader;
        // The script prints the first sheet as JSON rows. Strings pass through, and numbers go
        // through %g, so 12.5 stays "12.5" and 3.0 becomes "3", matching the grid's text.
        reader.start(python, {QStringLiteral("-c"), QStringLiteral(
            "import json, sys, xlrd\n"
            "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
            "show = lambda v: v if isinstance(v, str) else '%g' % v\n"
            "print(json.dumps([[show(v) for v in sheet.row_values(r)] for r in range(sheet.nrows)]))\n"), path});
        // Allows the external reader up to thirty seconds.
        QVERIFY(reader.waitForFinished(30000));
        // A failing script puts its stderr into the failure message.
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        QList<QStringList> rows;
        // Turns each JSON row into a string list so the rows compare directly with the expected
        // table.
        for (const QJsonValue &row : QJsonDocument::fromJson(reader.readAllStandardOutput()).array())
            rows << row.toVariant().toStringList();
        QCOMPARE(rows, (QList<QStringList>{{"编号", "单价", "数量", "电话", "金额"},
                                           {"K1", "12.5", "3", "", "100"},
                                           {"K2", "2", "-1", "0731", "50.25"},
                                           {"总计", "", "", "", "150.25"}}));
    }

    // A text that begins like a formula reaches a spreadsheet as text: in CSV with an
    // apostrophe before it (numbers, negative ones too, stay numbers); .xlsx and .xls keep
    // text cells anyway. Our own reader gives every text back as it was.
    void formulasStayText_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        // The .xls case uses an empty filter and relies on the default format. Its file name
        // carries the extension instead.
        const QStringList filters = {QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("Excel 工作簿 (*.xlsx)"), QString()};
        const QStringList names = {"formulas.csv", "formulas.xlsx", "formulas.xls"};
        // The lambda adds the i-th filter and file name to each row it is given.
        TestHome::addEngineRows({"csv", "xlsx", "xls"}, [&](QTestData &row, int i) { row << filters[i] << names[i]; });
    }
    void formulasStayText()
    {
        QFETCH(QString, engine);
        QFETCH(QString, filter);
        QFETCH(QString, name);
        Fixture f(engine);
        // The phone column's text, and how the CSV file writes it.
        const QList<std::pair<QString, QByteArray>> texts = {
            {"=1+1", "'=1+1"},
            // The phone column holds 20 characters.
            {"=HYPERLINK(\"x\",\"点我\")", "\"'=HYPERLINK(\"\"x\"\",\"\"点我\"\")\""},
            {"+86 731", "'+86 731"},
            {"-5", "'-5"},
            {"@SUM(A1)", "'@SUM(A1)"},
            {"\tcmd", "'\tcmd"},
            {"'quoted", "'quoted"},
            {"0731-8888", "0731-8888"},
        };
        // The codes T0 to T7 sort after K1 and K2 in the fixture's query, so text i lands in row 3
        // + i. Every other column of these rows is NULL.
        for (int i = 0; i < texts.size(); ++i)
            f.run(QStringLiteral("insert into custom (CustCode, Tel) values (:c, :t)"),
                  {{":c", QStringLiteral("T%1").arg(i)}, {":t", texts[i].first}});
        // The fixture opened the query before these inserts, so it is reopened to include them.
        f.data.Qry_Cust->reopen();
        const QString path = f.folder.filePath(name);
        f.exportAs(name, filter);
        const QList<QStringList> rows = readBack(path);
        // K2's row reads back unchanged. In particular, the stored number -1 gets no apostrophe,
        // unlike the text "-5" further down.
        QCOMPARE(rows.value(2), (QStringList{"K2", "2", "-1", "0731", "50.25"}));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(rows.value(3 + i).value(3), texts[i].first);
        // Only CSV writes the apostrophe into the file, so the byte checks below apply to it
        // alone.
        if (!name.endsWith(QLatin1String(".csv")))
            return;
        const QByteArray csv = content(path);
        // Rows end in CR LF and fields are separated by commas.
        QVERIFY(csv.contains("\r\nK2,2,-1,0731,50.25\r\n"));
        for (int i = 0; i < texts.size(); ++i) {
            // Each T row has empty retail and quantity fields before the phone and an empty money
            // field after it. For example, "=1+1" gives the line "T0,,,'=1+1,". A text holding
            // commas or quotes is wrapped in quotes with its quotes doubled, and the apostrophe
            // goes inside.
            const QByteArray line = "\r\nT" + QByteArray::number(i) + ",,," + texts[i].second + ",\r\n";
            QVERIFY2(csv.contains(line), line.constData());
        }
    }

    // Every record of the data set, not only those loaded: more rows than a window of the set.
    void everyRecordInTheGridsOrder_data() { TestHome::addEngineRows(); }
    void everyRecordInTheGridsOrder()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // More records than three windows of the data set, so an export that wrote only the loaded
        // rows would come up short.
        QVERIFY(generateCustomers(f.data.database(), DataSet::PageSize * 3 + 7));
        f.data.Qry_Cust->reopen();
        // By code, descending, as the operator sorted it.
        f.grid.clickTitle(0, false);
        f.grid.clickTitle(0, false);
        GridColumns::SortByTitleMarkers(&f.grid, f.data.Qry_Cust);
        const QString path = f.folder.filePath(QStringLiteral("all.csv"));
        f.exportAs(QStringLiteral("all"), QStringLiteral("CSV 文件 (*.csv)"));
        const QList<QStringList> rows = readBack(path);
        // Counts the title row, K1 and K2, the generated customers and the footer.
        QCOMPARE(rows.size(), 1 + 2 + DataSet::PageSize * 3 + 7 + 1);
        // In descending order K2 leads, then K1. The generated codes must therefore sort below K1.
        QCOMPARE(rows.value(1).value(0), QStringLiteral("K2"));
        QCOMPARE(rows.value(2).value(0), QStringLiteral("K1"));
        QCOMPARE(rows.last().value(0), QStringLiteral("总计"));
    }

    // Hidden columns stay out; the columns go in the order the operator sees them.
    void shownColumnsInScreenOrder_data() { TestHome::addEngineRows(); }
    void shownColumnsInScreenOrder()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // With Show = 0 for Tel, layOut leaves the phone column out of the grid altogether.
        f.run(QStringLiteral("update T_FieldShow set Show = 0 where TableName = 'ExportTest' and Field = 'Tel'"));
        f.layOut();
        f.grid.horizontalHeader()->moveSection(3, 0);   // the sum column to the front
        f.grid.setColumnHidden(3, true);                // the quantity hidden on screen
        // The label that layOut set is removed and set again. In the expected rows it falls under
        // 编号, the second column written.
        f.grid.clearFooterTexts();
        f.grid.setFooterText(1, QStringLiteral("总计"));
        const QString path = f.folder.filePath(QStringLiteral("columns.xls"));
        f.exportAs(QStringLiteral("columns"));
        // Neither the phone column (dropped from the layout) nor the quantity column (hidden on
        // screen) is written. The footer sum stays under 金额, which now comes first.
        QCOMPARE(readBack(path), (QList<QStringList>{{"金额", "编号", "单价"}, {"100", "K1", "12.5"},
                                                     {"50.25", "K2", "2"}, {"150.25", "总计", ""}}));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("magic");
        // The first bytes that identify each format: the .xls stream's first record, a zip header
        // for .xlsx, and a UTF-8 byte order mark for CSV.
        const QByteArray stream("\x09\x08\x08\x00", 4), zip("PK\x03\x04"), bom("\xEF\xBB\xBF");
        const QString xls = QStringLiteral("EXCEL文件(*.xls)");
        const QString xlsx = QStringLiteral("Excel 工作簿 (*.xlsx)");
        const QString csv = QStringLiteral("CSV 文件 (*.csv)");
        // Each case gives the name typed, the filter chosen, the file name expected and that
        // file's first bytes.
        const QList<std::tuple<QString, QString, QString, QByteArray>> cases = {
            {"report", xls, "report.xls", stream},
            // The search for ".xls" is case-sensitive.
            {"Report.XLS", xls, "Report.XLS.xls", stream},
            // ".xls" occurs in the name: it stays, and the file is the workbook it names.
            {"a.xlsx", xls, "a.xlsx", zip},
            {"  report  ", xls, "report.xls", stream},
            {"report", xlsx, "report.xlsx", zip},
            {"名单", csv, "名单.csv", bom},
        };
        // The row names are given in the order of the cases. "blanks" is the name with spaces
        // around it, which the export trims.
        TestHome::addEngineRows({"report", "Report.XLS", "a.xlsx", "blanks", "xlsx", "csv"}, [&](QTestData &row, int i) {
            row << std::get<0>(cases[i]) << std::get<1>(cases[i]) << std::get<2>(cases[i]) << std::get<3>(cases[i]);
        });
    }
    void fileNames()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QFETCH(QByteArray, magic);
        Fixture f(engine);
        const QString path = f.folder.filePath(saved);
        // The question names the file actually saved, which shows how the typed name was
        // completed.
        QCOMPARE(f.exportAs(typed, filter), question(path));
        // The format follows the saved name rather than the filter. The "a.xlsx" case, for
        // example, gets a zip even though the .xls filter was chosen.
        QVERIFY(content(path).startsWith(magic));
        // Nothing else in the folder: the temporary file took the file's place.
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{saved});
        // Whatever the format, the first data row reads back as K1.
        QCOMPARE(readBack(path).value(1).value(0), QStringLiteral("K1"));
    }

    // What the .xlsx holds, read back: numbers as numbers, dates as dates, the sum below.
    void xlsxReadsBackAsTheGrid_data() { TestHome::addEngineRows(); }
    void xlsxReadsBackAsTheGrid()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // Adds the purchase date as a sixth shown column after the five, so layOut has to run
        // again.
        f.run(QStringLiteral("insert into T_FieldShow (TableName, Field, Name, Width, ShowID, Show, SumField, ShowButton) "
                             "values ('ExportTest', 'buydate', '购买日期', 90, 9, 1, 0, 0)"));
        f.layOut();
        const QString path = f.folder.filePath(QStringLiteral("grid.xlsx"));
        f.exportAs(QStringLiteral("grid"), QStringLiteral("Excel 工作簿 (*.xlsx)"));
        // A date whose time is midnight reads back as the date alone. A date with a time of day
        // keeps hours, minutes and seconds.
        QCOMPARE(readBack(path), (QList<QStringList>{{"编号", "单价", "数量", "电话", "金额", "购买日期"},
                                                     {"K1", "12.5", "3", "", "100", "2024-01-05"},
                                                     {"K2", "2", "-1", "0731", "50.25", "2023-12-31 08:30:00"},
                                                     {"总计", "", "", "", "150.25", ""}}));
        // The .xls stream shows the date as the grid does.
        const QString xls = f.folder.filePath(QStringLiteral("grid.xls"));
        // Same base name with no filter, so this second export writes grid.xls beside grid.xlsx.
        f.exportAs(QStringLiteral("grid"));
        QCOMPARE(readBack(xls).value(1).value(5), QStringLiteral("2024-01-05"));
    }

    // The footer's sum goes into the workbook exact to the cent, as the grid shows it.
    void footerSumExactToTheCent_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        TestHome::addEngineRows({"xls", "xlsx"}, [](QTestData &row, int i) {
            // The .xls row passes an empty filter and relies on the default. The .xlsx row chooses
            // its filter.
            row << (i == 0 ? "sums.xls" : "sums.xlsx") << (i == 0 ? "" : "Excel 工作簿 (*.xlsx)");
        });
    }
    void footerSumExactToTheCent()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        Fixture f(engine);
        // Removes K1 and K2 so the footer sums only the amounts inserted below.
        f.run(QStringLiteral("delete from custom"));
        // Added as floating numbers these give 814202.3100000002.
        for (int i = 1; i <= 150; ++i)
            f.run(QStringLiteral("insert into custom (CustCode, money) values (:c, :m)"),
                  {{":c", QStringLiteral("M%1").arg(i)}, {":m", double(100000 + (i * 12302) % 899999) / 100}});
        // The query is run again so it picks up the new rows.
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom order by CustCode")));
        // Passes "sums" without an extension so that the filter or the default decides it.
        f.exportAs(QFileInfo(name).completeBaseName(), filter);
        const QList<QStringList> rows = readBack(f.folder.filePath(name));
        // The title row, 150 records and the footer row.
        QCOMPARE(rows.size(), 152);
        QCOMPARE(rows.last(), (QStringList{"总计", "", "", "", "814202.31"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("message");
        TestHome::addEngineRows({"closed", "no record"}, [](QTestData &row, int i) {
            // The closed-query row expects the not-shown message. The open but empty query expects
            // the no-data message.
            row << (i == 1) << (i == 0 ? QStringLiteral("数据没有显示不能导出成Excel文件!") : QStringLiteral("没有数据,不能导出成Excel文件!"));
        });
    }
    void refusals()
    {
        QFETCH(QString, engine);
        QFETCH(bool, open);
        QFETCH(QString, message);
        Fixture f(engine);
        if (open)
            QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom where CustCode = 'nobody'")));
        else
            f.data.Qry_Cust->close();
        f.exportAs(QStringLiteral("report"));
        QCOMPARE(f.messages.texts(), QStringList{message});
        // The refusals use a plain box, not the information icon of the success question.
        QCOMPARE(f.messages.messages()[0].kind, MessageBoxes::Kind::Plain);
        // The refusal comes before any file dialog is opened.
        QVERIFY(f.dialogs.requests().isEmpty());
        // Nothing is written.
        QVERIFY(QDir(f.folder.path()).isEmpty());
    }

    void openingTheFile_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        TestHome::addEngineRows({"OK opens it", "Cancel does not"}, [](QTestData &row, int i) {
            row << int(i == 0 ? QMessageBox::Ok : QMessageBox::Cancel);
        });
    }
    void openingTheFile()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        Fixture f(engine);
        // Queues the answer to the success question.
        f.messages.answerNext(QMessageBox::StandardButton(answer));
        f.exportAs(QStringLiteral("report"));
        const QList<QUrl> expected = answer == QMessageBox::Ok
            ? QList<QUrl>{QUrl::fromLocalFile(f.folder.filePath(QStringLiteral("report.xls")))}
            : QList<QUrl>{};
        // OK opens the saved file as a local URL. Cancel opens nothing.
        QCOMPARE(f.opened.urls(), expected);
    }

    // An existing file is replaced without a question; a cancelled dialog writes nothing.
    void existingFileAndCancel_data() { TestHome::addEngineRows(); }
    void existingFileAndCancel()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        const QString path = f.folder.filePath(QStringLiteral("report.xls"));
        // An unrelated file already sits where the export will write.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older list");
        old.close();
        // The export returns the success question for the same path.
        QCOMPARE(f.exportAs(QStringLiteral("report")), question(path));
        // That question is the only message, so no confirmation was asked before replacing the
        // file.
        QCOMPARE(f.messages.messages().size(), 1);
        // The old text is gone, and the file now begins with the .xls stream's first bytes.
        QVERIFY(content(path).startsWith(QByteArray("\x09\x08", 2)));

        // Clears the earlier messages so the check below sees only what the cancelled export
        // shows.
        f.messages.clear();
        ExportGridToExcel(f.data.Qry_Cust, &f.grid);   // no answer queued: the operator cancels
        // A cancelled dialog shows no message.
        QVERIFY(f.messages.messages().isEmpty());
        // Only the earlier report.xls remains, and no temporary file was left.
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.xls")});
    }

    // A file that cannot be written: the file system's reason, no question, nothing left.
    void unwritableFolder_data() { TestHome::addEngineRows(); }
    void unwritableFolder()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // The path is inside a folder that does not exist, so the file cannot be created.
        const QString path = f.folder.filePath(QStringLiteral("no such folder/report.xls"));
        // Only the path is queued, so the default .xls format is used.
        f.dialogs.answerNext(path);
        ExportGridToExcel(f.data.Qry_Cust, &f.grid);
        QCOMPARE(f.messages.messages().size(), 1);
        // The message starts with the refused path, and the file system's reason follows it. The
        // full text is shown if the check fails.
        QVERIFY2(f.messages.lastText().startsWith(QStringLiteral("不能写入文件 ") + QDir::toNativeSeparators(path)),
                 qPrintable(f.messages.lastText()));
        // The message box shows a critical icon, and no success question follows.
        QCOMPARE(f.messages.messages()[0].icon, QMessageBox::Critical);
        // Neither the missing folder nor a temporary file was created.
        QVERIFY(QDir(f.folder.path()).isEmpty());
    }

    // A cancelled export leaves the file that was there as it was, and no temporary file.
    void cancelledWriteKeepsTheOldFile_data() { TestHome::addEngineRows(); }
    void cancelledWriteKeepsTheOldFile()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // Enough rows for the progress callback to be called with done reaching 100 before the
        // write finishes.
        QVERIFY(generateCustomers(f.data.database(), 500));
        f.data.Qry_Cust->reopen();
        const QString path = f.folder.filePath(QStringLiteral("list.xlsx"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the list of last week");
        old.close();
        // Preset so that the check below proves write cleared it.
        QString error = QStringLiteral("not cleared");
        // The callback returns false once done reaches 100, which stops the write part way. A
        // stopped write returns false.
        QVERIFY(!GridSheet(&f.grid).write(SheetWriter::Format::Xlsx, path, &error, [](int done) { return done < 100; }));
        // A cancelled write leaves the error empty, because stopping is not a failure to report.
        QVERIFY(error.isEmpty());
        // The existing file keeps its old bytes.
        QCOMPARE(content(path), QByteArray("the list of last week"));
        // The folder holds only the old file, with no temporary file left.
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.xlsx")});
    }

    // What the .xls stream cannot hold is offered as .xlsx, never written into a wrong file:
    // more rows than it numbers (16 bits), or a character GBK has no bytes for, which would
    // come back as '?'. Declined, nothing is written.
    void xlsOffersXlsxForWhatItCannotHold_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("tooManyRows");
        QTest::addColumn<bool>("agree");
        TestHome::addEngineRows({"rows declined", "rows as xlsx", "emoji declined", "emoji as xlsx"},
                                [](QTestData &row, int i) { row << (i < 2) << (i % 2 == 1); });
    }
    void xlsOffersXlsxForWhatItCannotHold()
    {
        QFETCH(QString, engine);
        QFETCH(bool, tooManyRows);
        QFETCH(bool, agree);
        Fixture f(engine);
        // Holds two characters outside GBK. The question names only the first one.
        const QString phone = QStringLiteral("0731😀𠀀");
        if (tooManyRows) {
            // With the title row and the footer, one row more than the stream can number.
            QVERIFY(generateCustomers(f.data.database(), 65535 - 2));
        } else {
            // K2 is the second record, which is where "第 2 条记录" in the question comes from.
            f.run(QStringLiteral("update custom set Tel = :t where CustCode = 'K2'"), {{":t", phone}});
        }
        f.data.Qry_Cust->reopen();
        // Queues Yes or No for the question about switching to .xlsx.
        f.messages.answerNext(agree ? QMessageBox::Yes : QMessageBox::No);
        // The typed name already ends in .xls, so the export keeps it as typed.
        f.exportAs(QStringLiteral("all.xls"));
        const QString question = tooManyRows ? QStringLiteral("共有 65535 条记录，.xls 文件最多只能保存 65534 条。")
                                             : QStringLiteral("第 2 条记录的“电话”含有 .xls 文件不能保存的字符“😀”。");
        // The question is the first message, shown before anything is written.
        QCOMPARE(f.messages.messages().value(0).text, question + QStringLiteral("\n是否改存为 Excel 工作簿 (.xlsx)？"));
        // No .xls file exists, whichever answer was given.
        QVERIFY(!QFile::exists(f.folder.filePath(QStringLiteral("all.xls"))));
        if (!agree) {
            QCOMPARE(f.messages.messages().size(), 1);
            QVERIFY(QDir(f.folder.path()).isEmpty());
            return;
        }
        const QString path = f.folder.filePath(QStringLiteral("all.xlsx"));
        // Agreeing saves under the same base name with .xlsx, and the success question names that
        // file.
        QCOMPARE(f.messages.lastText(), TestExport::question(path));
        const QList<QStringList> rows = readBack(path);
        if (tooManyRows) {
            // The title row, 65535 records and the footer row.
            QCOMPARE(rows.size(), 65537);
            QCOMPARE(rows.last().value(0), QStringLiteral("总计"));
        } else {
            // The whole phone text reads back from the .xlsx file, both characters included.
            QCOMPARE(rows.value(2).value(3), phone);
        }
    }

    // The browser's exports: the customers (slot 6) and the orders, each with its name.
    void browserExports_data() { TestHome::addEngineRows(); }
    void browserExports()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        OpenedUrls opened;
        // One order for K1, so the orders export has exactly one known first row.
        f.run(QStringLiteral("insert into T_Schedule (CustCode, danhao, Company) values ('K1', 'WX-2026-01-05-0001', '格力空调专卖')"));
        f.open();
        QTemporaryDir folder;
        FileDialogRecorder dialogs;
        MessageRecorder messages;

        // The customers export is reached as a named command.
        QAction *customers = f.command("ExportCustCSV");
        QVERIFY(customers->isEnabled());
        // The same action is also reached through the customer pop-up menu, found there by its
        // name, submenus included.
        QVERIFY(entry(control<QMenu>(Frm_Custom, "Menu_Cust"), "ExportCustCSV") == customers);
        dialogs.answerNext(folder.filePath(QStringLiteral("customers")));
        customers->trigger();
        // The dialog proposes the list's own name. The folder path answered replaces it.
        QCOMPARE(dialogs.requests().value(0).proposedName, QStringLiteral("用户信息列表"));
        const QList<QStringList> customerRows = readBack(folder.filePath(QStringLiteral("customers.xls")));
        QCOMPARE(customerRows.value(0).value(0), QStringLiteral("用户编号"));
        // The title row, the two customers and the footer row.
        QCOMPARE(customerRows.size(), 1 + 2 + 1);
        // After the export, ExportFileName holds the proposed name. init clears it before each
        // slot.
        QCOMPARE(ExportFileName(), QStringLiteral("用户信息列表"));

        // The orders export sits in the orders pop-up menu, where entry searches its submenus as
        // well.
        QAction *orders = entry(control<QMenu>(Frm_Custom, "Menu_Sch"), "excel2");
        QVERIFY(orders && orders->isEnabled());
        QCOMPARE(orders->text(), QStringLiteral("导出excel"));
        dialogs.answerNext(folder.filePath(QStringLiteral("orders")));
        orders->trigger();
        // The second dialog request belongs to the orders export, and its proposed name differs
        // from the customers'.
        QCOMPARE(dialogs.requests().value(1).proposedName, QStringLiteral("维修信息列表"));
        const QList<QStringList> orderRows = readBack(folder.filePath(QStringLiteral("orders.xls")));
        QCOMPARE(orderRows.value(0).value(0), QStringLiteral("维修单号"));
        // The first data row is the order inserted above, so the order's number is the first
        // column.
        QCOMPARE(orderRows.value(1).value(0), QStringLiteral("WX-2026-01-05-0001"));
    }

    // A customer list filtered to nothing refuses before any dialog.
    void emptyCustomerListRefuses_data() { TestHome::addEngineRows(); }
    void emptyCustomerListRefuses()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        // A search key that matches no customer.
        typeInto(control<QLineEdit>(Frm_Custom, "Edit_Key"), QStringLiteral("没有这个用户"));
        control<QPushButton>(Frm_Custom, "Btn_S_Cust")->click();
        // The search leaves the customer query empty.
        QCOMPARE(f.data.Qry_Cust->recordCount(), 0);
        FileDialogRecorder dialogs;
        MessageRecorder messages;
        f.command("ExportCustCSV")->trigger();
        // The same refusal text as the empty-query case in refusals.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有数据,不能导出成Excel文件!")});
        // No file dialog was opened.
        QVERIFY(dialogs.requests().isEmpty());
    }
};

// Creates the application object that the grid, dialogs and menus need, then runs every private
// slot once for each of its data rows.
QTEST_MAIN(TestExport)
#include "TestExport.moc"
