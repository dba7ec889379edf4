#include "CustomerImport.h"
#include "DataGrid.h"
#include "FileDialogRecorder.h"
#include "GridColumns.h"
#include "GridExport.h"
#include "HelpWindow.h"
#include "HostileWorkbooks.h"
#include "HzSpell.h"
#include "OpenedUrls.h"
#include "SearchIndexCheck.h"
#include "ServiceFixture.h"
#include "TFrm_Import.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTemporaryDir>

// Importing customers from workbooks that other programs wrote: the mapping, the counts,
// every row whole or not at all, the reasons of the failed rows, the files that cannot be
// read, and a file of our own export read back.
class TestImport : public QObject
{
    Q_OBJECT

    using Mapping = QMap<QString, QString>;   // caption of the customer column -> sheet header

    static QString data(const QString &name)
    {
        return QDir(qEnvironmentVariable("AFTERSALES_TEST_DATA")).filePath(name);
    }

    static QString finished(int succeeded, int failed)
    {
        return QStringLiteral("导入数据完成,导入成功 %1 条,导入失败 %2 条").arg(succeeded).arg(failed);
    }

    // Picks, row by row in the mapping grid, the header that feeds each customer column; the
    // rows not named get none.
    static void map(TFrm_Import *window, const Mapping &mapping)
    {
        auto *grid = control<DataGrid>(window, "DBGridEh1");
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString caption = grid->model()->index(row, 0).data().toString();
            pick(window, caption, mapping.value(caption, QStringLiteral(" ")));
        }
    }

    // Picks the header of one customer column.
    static void pick(TFrm_Import *window, const QString &caption, const QString &header)
    {
        auto *grid = control<DataGrid>(window, "DBGridEh1");
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, 0).data().toString() != caption)
                continue;
            const QModelIndex cell = grid->model()->index(row, 1);
            grid->setCurrentIndex(cell);
            auto *pickList = qobject_cast<QComboBox *>(grid->indexWidget(cell));
            QVERIFY2(pickList, qPrintable(caption));
            typeInto(pickList, header);
            return;
        }
        QFAIL(qPrintable(caption));
    }

    // The mapping as stored: caption of the customer column -> header, the mapped ones only.
    static Mapping storedMapping(ServiceFixture &f)
    {
        Mapping mapping;
        for (const QVariantList &row : f.rows(QStringLiteral("select FieldName, F_Field from T_Import where tablename = 'custom' order by ImportID"))) {
            if (!row.value(1).toString().trimmed().isEmpty())
                mapping.insert(row.value(0).toString(), row.value(1).toString());
        }
        return mapping;
    }

    // The preview's rows, each as column title -> text.
    static QList<QMap<QString, QString>> previewRows(TFrm_Import *window)
    {
        auto *preview = control<QTableWidget>(window, "Grid_Preview");
        QList<QMap<QString, QString>> rows;
        for (int row = 0; row < preview->rowCount(); ++row) {
            QMap<QString, QString> cells;
            for (int column = 0; column < preview->columnCount(); ++column) {
                const QTableWidgetItem *item = preview->item(row, column);
                cells.insert(preview->horizontalHeaderItem(column)->text(), item ? item->text() : QString());
            }
            rows << cells;
        }
        return rows;
    }

    // A CSV file in UTF-8 with the rows given.
    static QString writeCsv(const QString &path, const QList<QStringList> &rows)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("\xEF\xBB\xBF");
        for (const QStringList &row : rows)
            file.write(row.join(QLatin1Char(',')).toUtf8() + "\r\n");
        return path;
    }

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

    // Starts the import and waits for its closing message.
    static void start(TFrm_Import *window)
    {
        QSignalSpy done(window, &TFrm_Import::importFinished);
        control<QPushButton>(window, "Btn_Start")->click();
        QVERIFY(done.count() == 1 || done.wait(60000));
    }

    // Runs the import command on a file; steps see the mapping window. Later save dialogs
    // get the names given.
    static bool importFile(ServiceFixture &f, const QString &file, const std::function<void(TFrm_Import *)> &steps,
                           const QStringList &saveAs = {})
    {
        FileDialogRecorder dialogs;
        dialogs.answerNext(file);
        for (const QString &name : saveAs)
            dialogs.answerNext(name);
        return withModal<TFrm_Import>([&] { f.command("sss1")->trigger(); }, steps);
    }

    static QStringList mappedHeaders(ServiceFixture &f)
    {
        QStringList headers;
        for (const QVariant &header : f.column(QStringLiteral("select F_Field from T_Import where tablename = 'custom' order by ImportID")))
            headers << header.toString();
        return headers;
    }

    static int customers(ServiceFixture &f)
    {
        return f.scalar(QStringLiteral("select count(*) from custom")).toInt();
    }

    QTemporaryDir m_made;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QVERIFY(makeHostileWorkbooks(m_made.path()));
    }

    void headerOnly_data() { TestHome::addEngineRows(); }
    void headerOnly()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        QVERIFY(importFile(f, data(QStringLiteral("import_header_only.xlsx")), [&](TFrm_Import *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("字段映射"));
            QCOMPARE(control<QLabel>(window, "Label1")->text(), QStringLiteral("Excel中共有 0 条记录"));
            start(window);
            QCOMPARE(messages.texts(), QStringList{finished(0, 0)});
            QCOMPARE(messages.messages()[0].icon, QMessageBox::Question);
            // One import per opening of the window.
            QVERIFY(!control<QPushButton>(window, "Btn_Start")->isEnabled());
            QVERIFY(!control<QPushButton>(window, "Btn_Failed")->isEnabled());
        }));
        QCOMPARE(customers(f), 2);
    }

    // Mapped by position; the fifth row repeats the first row's code.
    void hundredRowsOneDuplicate_data() { TestHome::addEngineRows(); }
    void hundredRowsOneDuplicate()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        MessageRecorder messages;
        QVERIFY(importFile(f, data(QStringLiteral("import_100.xlsx")), [&](TFrm_Import *window) {
            QCOMPARE(control<QLabel>(window, "Label1")->text(), QStringLiteral("Excel中共有 100 条记录"));
            start(window);
            QCOMPARE(messages.texts(), QStringList{finished(99, 1)});
            QCOMPARE(control<QProgressBar>(window, "ProgressBar1")->value(), 100);
            control<QPushButton>(window, "Btn_Failed")->click();
        }, {folder.filePath(QStringLiteral("failed"))}));
        const QStringList headers = mappedHeaders(f);
        QCOMPARE(headers.mid(0, 10), (QStringList{"用户编号", "用户名称", "机身编码", "服务类型", "品牌", "数量", "单价", "总金额", "通讯地址", "手机号码"}));
        QCOMPARE(headers.mid(10), QStringList(headers.size() - 10, QStringLiteral(" ")));

        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode like 'IMP%'")).toInt(), 99);
        // The refused row left no trace: the first row's customer is as the first row gave it.
        QCOMPARE(f.scalar(QStringLiteral("select Company from custom where CustCode = 'IMP001'")).toString(), QStringLiteral("李四电器"));
        const QVariantMap second = f.row(QStringLiteral("select * from custom where CustCode = 'IMP002'"));
        const QVariantMap expected = {
            {"company", "王五电器"}, {"airframe", "SN00002"}, {"type", "安装"}, {"model", "格力"}, {"taishu", "1"},
            {"address", "长沙市五一路2号"}, {"mobile", "13800000002"},
            // Pinyin comes from the name when the mapping leaves it out.
            {"pinyin", THzSpell::PinyinInitials(QStringLiteral("王五电器"))},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(second.value(it.key()).toString(), it.value().toString());
        QCOMPARE(second.value("pinyin").toString(), QStringLiteral("wwdq"));
        QCOMPARE(second.value("pinyin_readings").toString(), QStringLiteral("wwdq"));
        QCOMPARE(second.value("retail").toDouble(), 2980.5);
        QCOMPARE(second.value("money").toDouble(), 2982.0);
        // The browser shows the new customers.
        QCOMPARE(f.data.Qry_Cust->recordCount(), 2 + 99);

        QFile failed(folder.filePath(QStringLiteral("failed.csv")));
        QVERIFY(failed.open(QIODevice::ReadOnly));
        const QByteArray bytes = failed.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{
            QStringLiteral("行号,原因,用户编号,用户名称,机身编码,服务类型,品牌,数量,单价,总金额,通讯地址,手机号码"),
            QStringLiteral("6,用户编号“IMP001”已经存在,IMP001,孙八电器,SN00005,安装,格力,1,2981.25,2985,长沙市五一路5号,13800000005")}));
    }

    // The mapping as the operator sets it, and cells as the sheet shows them.
    void mappedCells_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("file");
        QTest::addColumn<Mapping>("mapping");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariantMap>("expected");
        const Mapping full = {{"用户编号", "CustCode"}, {"用户名称", "Company"}, {"手机号码", "mobile"}, {"购买日期", "buydate"},
                              {"单价", "retail"}, {"联系电话", "Tel"}, {"发票号", "billcode"}, {"备注信息", "memo"}};
        const QVariantMap shown = {
            {"company", "格力空调专卖"},
            // Headers are matched without regard to case: "mobile" finds "MOBILE"; the
            // number arrives whole.
            {"mobile", "13800000001"}, {"buydate", QDateTime(QDate(2024, 1, 5), QTime(0, 0))}, {"retail", 1234.5},
            {"tel", "0731-8888"},
            // A number formatted with two decimals arrives with them; a date and time as shown.
            {"billcode", "1234.50"}, {"memo", "2024-01-05 13:04:05"}};
        QVariantMap xls = shown;
        xls.insert("billcode", "1234.5");   // the decimals of .xls formats are not read
        Mapping blankTel = full;
        blankTel.insert("联系电话", " ");
        QVariantMap noTel = shown;
        noTel.insert("tel", QVariant());
        const Mapping csv = {{"用户编号", "用户编号"}, {"用户名称", "用户名称"}, {"通讯地址", "通讯地址"}};
        const QList<std::tuple<QString, Mapping, QString, QVariantMap>> cases = {
            {"import_formats.xlsx", full, "F001", shown},
            {"import_formats.xls", full, "F001", xls},
            {"import_formats.xlsx", blankTel, "F001", noTel},
            {"import_gbk.csv", csv, "007", {{"company", "张三"}, {"address", "长沙市, 五一路1号"}}},
        };
        TestHome::addEngineRows({"xlsx", "xls", "blank mapping leaves the column out", "csv in GBK"}, [&](QTestData &row, int i) {
            row << data(std::get<0>(cases[i])) << std::get<1>(cases[i]) << std::get<2>(cases[i]) << std::get<3>(cases[i]);
        });
    }
    void mappedCells()
    {
        QFETCH(QString, engine);
        QFETCH(QString, file);
        QFETCH(Mapping, mapping);
        QFETCH(QString, code);
        QFETCH(QVariantMap, expected);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        QVERIFY(importFile(f, file, [&](TFrm_Import *window) {
            map(window, mapping);
            start(window);
        }));
        QCOMPARE(messages.texts(), QStringList{finished(2, 0)});
        const QVariantMap row = f.row(QStringLiteral("select * from custom where CustCode = :c"), {{":c", code}});
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant value = row.value(it.key());
            if (it.value().userType() == QMetaType::QDateTime)
                QCOMPARE(value.toDateTime(), it.value().toDateTime());
            else if (it.value().userType() == QMetaType::Double)
                QCOMPARE(value.toDouble(), it.value().toDouble());
            else if (it.value().isNull())
                QVERIFY2(value.isNull(), qPrintable(it.key()));
            else
                QCOMPARE(value.toString(), it.value().toString());
        }
    }

    // Rows go in by chunks of one statement; a refused row anywhere in a chunk (first, last,
    // a duplicate of a row of the same sheet) sends the chunk row by row. Every other row goes
    // in with its own values, none shifted to a neighbour's code.
    void refusalsAnywhereInAChunk_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("duplicates");   // sheet rows repeating the code of row 2
        QTest::addColumn<QList<int>>("notNumbers");   // sheet rows with a text as their price
        const int chunk = CustomerImport::ChunkRows;
        for (const QString &engine : TestHome::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " none") << engine << QList<int>{} << QList<int>{};
            QTest::newRow(e + " first and last of a chunk") << engine << QList<int>{chunk + 2, 2 * chunk + 1} << QList<int>{};
            QTest::newRow(e + " same sheet, two chunks") << engine << QList<int>{3, chunk + 7, 2 * chunk + 5} << QList<int>{4};
            QTest::newRow(e + " across a batch") << engine << QList<int>{CustomerImport::BatchRows, CustomerImport::BatchRows + 1}
                                                 << QList<int>{CustomerImport::BatchRows + 2};
        }
    }
    void refusalsAnywhereInAChunk()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, duplicates);
        QFETCH(QList<int>, notNumbers);
        ServiceFixture f(engine);
        const int rows = CustomerImport::BatchRows + 3 * CustomerImport::ChunkRows + 9;
        SheetCells sheet;
        const QStringList headers = {"编号", "名称", "单价"};
        for (int column = 0; column < headers.size(); ++column)
            sheet.setText(0, column, headers[column]);
        for (int row = 1; row <= rows; ++row) {
            const int sheetRow = row + 1;
            sheet.setText(row, 0, duplicates.contains(sheetRow) ? QStringLiteral("C2") : QStringLiteral("C%1").arg(sheetRow));
            sheet.setText(row, 1, QStringLiteral("名称%1").arg(sheetRow));
            sheet.setText(row, 2, notNumbers.contains(sheetRow) ? QStringLiteral("abc") : QString::number(sheetRow));
        }
        sheet.finish();
        CustomerImport import(f.data.database(), f.data.dialect(), sheet,
                              {{"编号", "CustCode"}, {"名称", "Company"}, {"单价", "retail"}}, {&THzSpell::PinyinInitials, &THzSpell::InitialsReadings});
        while (!import.atEnd())
            import.importRows(CustomerImport::BatchRows);

        QList<int> failedRows;
        for (const CustomerImport::Failure &failure : import.failures())
            failedRows << failure.sheetRow;
        QList<int> expectedFailures = duplicates + notNumbers;
        std::sort(expectedFailures.begin(), expectedFailures.end());
        QCOMPARE(failedRows, expectedFailures);
        QCOMPARE(import.succeeded(), rows - expectedFailures.size());
        for (const CustomerImport::Failure &failure : import.failures()) {
            QCOMPARE(failure.reason, duplicates.contains(failure.sheetRow) ? QStringLiteral("用户编号“C2”已经存在")
                                                                          : QStringLiteral("“单价”不是数字：abc"));
        }
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode like 'C%'")).toInt(), import.succeeded());
        // Each stored row holds the name and price of the row its code came from.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode like 'C%' and "
                                         "(Company <> '名称' || substr(CustCode, 2) or retail <> cast(substr(CustCode, 2) as integer))"))
                     .toInt(),
                 0);
        QCOMPARE(f.scalar(QStringLiteral("select pinyin from custom where CustCode = 'C2'")).toString(),
                 THzSpell::PinyinInitials(QStringLiteral("名称2")));
        // The quick search finds the imported customers through its index, and nothing of the
        // refused rows undone.
        const QStringList columns = {QStringLiteral("pinyin"), QStringLiteral("Company"), QStringLiteral("CustCode")};
        for (const QString &key : {QStringLiteral("名称2"), QStringLiteral("C2"), QStringLiteral("称10"), QStringLiteral("mc")}) {
            const QStringList found = SearchIndexCheck::codes(f.data.database(), f.data.dialect(), columns, key, true);
            QVERIFY(!found.isEmpty());
            QCOMPARE(found, SearchIndexCheck::codes(f.data.database(), f.data.dialect(), columns, key, false));
        }
    }

    // The disk fills in the middle of a batch, and SQLite undoes the whole transaction: what
    // the counts say went in is exactly what the table holds, and no row went in on its own.
    void fullDiskKeepsTheCountsTrue()
    {
        ServiceFixture f(QStringLiteral("sqlite"));
        SheetCells sheet;
        const QStringList headers = {"编号", "名称", "地址"};
        for (int column = 0; column < headers.size(); ++column)
            sheet.setText(0, column, headers[column]);
        const int rows = 200;
        for (int row = 1; row <= rows; ++row) {
            sheet.setText(row, 0, QStringLiteral("FULL%1").arg(row));
            sheet.setText(row, 1, QString(200, QChar(0x540D)));
            sheet.setText(row, 2, QString(160, QChar(0x5740)));
        }
        sheet.finish();
        const int pages = f.count(QStringLiteral("PRAGMA page_count"));
        QVERIFY(pages > 0);
        f.run(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 12));
        CustomerImport import(f.data.database(), f.data.dialect(), sheet,
                              {{"编号", "CustCode"}, {"名称", "Company"}, {"地址", "Address"}}, {&THzSpell::PinyinInitials, &THzSpell::InitialsReadings});
        while (!import.atEnd())
            import.importRows(CustomerImport::BatchRows);
        QVERIFY(f.data.execute(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        QVERIFY(import.failed() > 0);
        QCOMPARE(import.succeeded() + import.failed(), rows);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode like 'FULL%'")).toInt(), import.succeeded());
    }

    // A header the sheet lacks makes every row fail; nothing is written.
    void headerNotInSheet_data() { TestHome::addEngineRows(); }
    void headerNotInSheet()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        QVERIFY(importFile(f, data(QStringLiteral("import_formats.xlsx")), [&](TFrm_Import *window) {
            map(window, {{"用户编号", "编号"}, {"用户名称", "Company"}});
            start(window);
            QVERIFY(control<QPushButton>(window, "Btn_Failed")->isEnabled());
        }));
        QCOMPARE(messages.texts(), QStringList{finished(0, 2)});
        QCOMPARE(customers(f), 2);
    }

    // Each bad row is counted with its reason and leaves no trace; the rows after it go on.
    void badRows_data() { TestHome::addEngineRows(); }
    void badRows()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        MessageRecorder messages;
        QVERIFY(importFile(f, data(QStringLiteral("import_bad_rows.xlsx")), [&](TFrm_Import *window) {
            map(window, {{"用户编号", "用户编号"}, {"用户名称", "用户名称"}, {"手机号码", "手机号码"}, {"单价", "单价"}, {"购买日期", "购买日期"}});
            start(window);
            control<QPushButton>(window, "Btn_Failed")->click();
        }, {folder.filePath(QStringLiteral("rows.csv"))}));
        QCOMPARE(messages.texts(), QStringList{finished(2, 4)});
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode in ('K002', 'K003', 'K004')")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("select Company from custom where CustCode = 'K001'")).toString(), QStringLiteral("张三"));
        QCOMPARE(f.scalar(QStringLiteral("select buydate from custom where CustCode = 'K005'")).toDateTime(),
                 QDateTime(QDate(2024, 2, 3), QTime(0, 0)));
        QFile failed(folder.filePath(QStringLiteral("rows.csv")));
        QVERIFY(failed.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(failed.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.mid(1), (QStringList{
            QStringLiteral("3,“手机号码”超过 20 个字符,K002,李四,1234567890123456789012345,1,"),
            QStringLiteral("4,“单价”不是数字：abc,K003,王五,13900000002,abc,"),
            QStringLiteral("5,用户编号“K001”已经存在,K001,赵六,13700000003,3,"),
            QStringLiteral("6,“购买日期”不是日期：2024-13-45,K004,钱七,,,2024-13-45")}));
    }

    // Files that are no readable workbook, damaged or made to exhaust memory: a clear
    // message, the program goes on, no mapping window, the mapping as it was.
    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QStringList files = {data("not_a_workbook.xlsx"), data("damaged.xlsx"), data("encrypted.xlsx"), data("import_empty.xlsx")};
        const QStringList texts = {"文件不是工作簿，不能读取。", "文件已损坏或不完整，不能读取。", "文件设有密码保护，不能读取。",
                                   "工作表中没有数据，没有可以导入的内容。"};
        // Files made to exhaust memory or to throw the zip and XML readers off.
        const QDir made(m_made.path());
        const QStringList hostile = {made.filePath("bomb_shared_strings.xlsx"), made.filePath("bomb_inline_strings.xlsx"),
                                     made.filePath("bomb_understated.xlsx"), made.filePath("entity_expansion.xlsx"),
                                     made.filePath("external_entity.xlsx"), made.filePath("directory_past_end.xlsx"),
                                     made.filePath("entry_past_end.xlsx"), made.filePath("truncated.xlsx")};
        const QStringList hostileTexts = {"文件过大或已损坏：共享字符串解压后超过 128 MB", "文件过大或已损坏：工作表解压后超过 512 MB",
                                          "文件过大或已损坏：工作表解压后超过它所写的 4096 字节", "文件过大或已损坏：共享字符串含有文档类型定义",
                                          "文件过大或已损坏：工作表含有文档类型定义", "文件已损坏或不完整，不能读取。",
                                          "文件已损坏或不完整，不能读取。", "文件已损坏或不完整，不能读取。"};
        TestHome::addEngineRows({"not a workbook", "damaged", "encrypted", "empty sheet", "zip bomb, shared strings",
                                 "zip bomb, inline strings", "zip bomb, sizes understated", "entity expansion", "external entity",
                                 "central directory past the end", "part past the end", "cut short"},
                                [&](QTestData &row, int i) { row << (files + hostile)[i] << (texts + hostileTexts)[i]; });
    }
    void unreadableFiles()
    {
        QFETCH(QString, engine);
        QFETCH(QString, file);
        QFETCH(QString, message);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        QVERIFY(!importFile(f, file, [](TFrm_Import *) {}));
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY2(messages.lastText().startsWith(message), qPrintable(messages.lastText()));
        QCOMPARE(messages.messages()[0].caption, QStringLiteral("提示"));
        QCOMPARE(mappedHeaders(f).filter(QRegularExpression(QStringLiteral("\\S"))), QStringList());
    }

    // Two columns of one header: the operator is told, and the first of them is read.
    void duplicateHeaders_data() { TestHome::addEngineRows(); }
    void duplicateHeaders()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        QVERIFY(importFile(f, data(QStringLiteral("import_duplicate_headers.xlsx")), [&](TFrm_Import *window) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("工作表第一行有重复的列标题：用户名称。\n导入时只用同名列中的第一列。")});
            map(window, {{"用户编号", "用户编号"}, {"用户名称", "用户名称"}});
            start(window);
        }));
        QCOMPARE(f.scalar(QStringLiteral("select Company from custom where CustCode = 'D001'")).toString(), QStringLiteral("第一列"));
    }

    // Closing without starting keeps the pre-filled mapping and imports nothing; help opens
    // the import topic.
    void closedWithoutStarting_data() { TestHome::addEngineRows(); }
    void closedWithoutStarting()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        OpenedUrls opened;
        QVERIFY(importFile(f, data(QStringLiteral("import_formats.xlsx")), [&](TFrm_Import *window) {
            control<QPushButton>(window, "Btn_Help")->click();
            // The delivered page, in the program's help window: the program folder has no copy.
            auto *help = window->findChild<HelpWindow *>(QStringLiteral("Frm_Help"));
            QVERIFY(help);
            QVERIFY(help->isVisible());
            QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("从 Excel 导入用户数据")));
            help->close();
            QTest::keyClick(window, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        }));
        QVERIFY(opened.urls().isEmpty());
        // Filled by name (caption or field name, letter case ignored), not by position.
        QCOMPARE(storedMapping(f), (Mapping{{"用户编号", "CustCode"}, {"用户名称", "Company"}, {"手机号码", "MOBILE"},
                                            {"购买日期", "buydate"}, {"单价", "retail"}, {"联系电话", "Tel"},
                                            {"发票号", "billcode"}, {"备注信息", "memo"}}));
        QCOMPARE(customers(f), 2);
    }

    // A sheet whose columns come in another order than the customer columns: each column is
    // filled from the header that names it (letter case and blanks ignored), the rest stays
    // blank; the preview shows the rows as they would be stored. The operator's own pairing
    // comes back the next time the same headers are imported, whatever was imported between.
    void mappingByHeaderName_data() { TestHome::addEngineRows(); }
    void mappingByHeaderName()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        const QStringList headers = {"联系电话", "通讯 地址", "COMPANY", "用户编号", "购买日期", "说明", "服务类型"};
        const QString first = writeCsv(folder.filePath("first.csv"), {headers,
            {"0731-1111", "长沙市一号路", "甲公司", "P1", "2024/1/5", "老客户", "安装"},
            {"0731-2222", "岳阳市二号路", "乙公司", "P2", "2024-02-03", "新客户", "维修"}});
        const QString again = writeCsv(folder.filePath("again.csv"), {headers,
            {"0731-3333", "株洲市三号路", "丙公司", "P3", "2024-03-04", "转介绍", "安装"}});
        const QString other = writeCsv(folder.filePath("other.csv"), {{"用户编号", "用户名称", "说明"}, {"P9", "丁公司", "无"}});
        const Mapping byName = {{"用户编号", "用户编号"}, {"用户名称", "COMPANY"}, {"通讯地址", "通讯 地址"},
                                {"联系电话", "联系电话"}, {"购买日期", "购买日期"}, {"服务类型", "服务类型"}};
        MessageRecorder messages;
        QVERIFY(importFile(f, first, [&](TFrm_Import *window) {
            QCOMPARE(storedMapping(f), byName);
            QList<QMap<QString, QString>> rows = previewRows(window);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[0], (QMap<QString, QString>{{"行号", "2"}, {"用户编号", "P1"}, {"用户名称", "甲公司"},
                                                      {"通讯地址", "长沙市一号路"}, {"联系电话", "0731-1111"},
                                                      {"购买日期", "2024-01-05"}, {"服务类型", "安装"}, {"拼音码", "jgs"},
                                                      {"制单人", "Admin"}}));
            // The operator adds a column of his own; the preview follows at once.
            pick(window, "备注信息", "说明");
            rows = previewRows(window);
            QCOMPARE(rows.value(1).value("备注信息"), QStringLiteral("新客户"));
            start(window);
        }));
        QCOMPARE(messages.texts(), QStringList{finished(2, 0)});
        const QVariantMap p1 = f.row(QStringLiteral("select * from custom where CustCode = 'P1'"));
        QCOMPARE(p1.value("company").toString(), QStringLiteral("甲公司"));
        QCOMPARE(p1.value("tel").toString(), QStringLiteral("0731-1111"));
        QCOMPARE(p1.value("address").toString(), QStringLiteral("长沙市一号路"));
        QCOMPARE(p1.value("buydate").toDateTime(), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
        QCOMPARE(p1.value("memo").toString(), QStringLiteral("老客户"));

        Mapping remembered = byName;
        remembered.insert("备注信息", "说明");
        QVERIFY(importFile(f, other, [&](TFrm_Import *) {
            QCOMPARE(storedMapping(f), (Mapping{{"用户编号", "用户编号"}, {"用户名称", "用户名称"}}));
        }));
        QVERIFY(importFile(f, again, [&](TFrm_Import *window) {
            QCOMPARE(storedMapping(f), remembered);
            start(window);
        }));
        QCOMPARE(f.scalar(QStringLiteral("select memo from custom where CustCode = 'P3'")).toString(), QStringLiteral("转介绍"));
    }

    // Title and blank rows above the headers: the headers are found below them. A failed row
    // names the customer field, and the sheet's column where its title differs. Imported
    // customers belong to the operator who imported them. The failed rows are offered in a
    // folder that exists: the workbook's.
    void titleRowsAboveTheHeaders_data() { TestHome::addEngineRows(); }
    void titleRowsAboveTheHeaders()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        const QString file = writeCsv(folder.filePath("titled.csv"), {{"2024年用户名单"}, {"", ""}, {"", "", ""},
            {"用户编号", "用户名称", "RETAIL", "手机号码"},
            {"H1", "甲", "12.5", "13800000001"},
            {"H2", "乙", "abc", "13800000002"},
            {"H3", "丙", "8", "13800000003"}});
        MessageRecorder messages;
        QVERIFY(importFile(f, file, [&](TFrm_Import *window) {
            QCOMPARE(control<QLabel>(window, "Label1")->text(), QStringLiteral("Excel中共有 3 条记录"));
            QCOMPARE(previewRows(window).value(1).value("用户编号"), QStringLiteral("“单价”（列“RETAIL”）不是数字：abc"));
            start(window);
            control<QPushButton>(window, "Btn_Failed")->click();
        }, {folder.filePath("failed.csv")}));
        QCOMPARE(messages.texts(), QStringList{finished(2, 1)});
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode in ('H1', 'H3') and f_user = 'Admin'")).toInt(), 2);
        QCOMPARE(f.scalar(QStringLiteral("select retail from custom where CustCode = 'H3'")).toDouble(), 8.0);
        QFile failed(folder.filePath("failed.csv"));
        QVERIFY(failed.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(failed.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                 (QStringList{"行号,原因,用户编号,用户名称,RETAIL,手机号码", "6,“单价”（列“RETAIL”）不是数字：abc,H2,乙,abc,13800000002"}));
    }

    // The mapping window is tall enough for its rows as far as the screen allows, and the
    // operator may make it larger; the failed rows are offered beside the workbook.
    void windowSizeAndFailedRowsFolder_data() { TestHome::addEngineRows(); }
    void windowSizeAndFailedRowsFolder()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        const QString file = writeCsv(folder.filePath("bad.csv"), {{"用户编号", "单价"}, {"B1", "abc"}});
        FileDialogRecorder dialogs;
        dialogs.answerNext(file);
        MessageRecorder messages;
        QVERIFY(withModal<TFrm_Import>([&] { f.command("sss1")->trigger(); }, [&](TFrm_Import *window) {
            QVERIFY(window->minimumSize() != window->maximumSize());
            QVERIFY(!window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
            auto *grid = control<DataGrid>(window, "DBGridEh1");
            const int screen = window->screen()->availableGeometry().height();
            QVERIFY2(grid->verticalScrollBar()->maximum() == 0 || window->height() >= screen * 9 / 10 - 1,
                     qPrintable(QStringLiteral("%1 of %2").arg(window->height()).arg(screen)));
            QVERIFY(window->maximumHeight() > window->height() && window->maximumWidth() > window->width());
            start(window);
            control<QPushButton>(window, "Btn_Failed")->click();
        }));
        QCOMPARE(dialogs.requests().size(), 2);
        QCOMPARE(QDir(dialogs.requests()[1].directory).canonicalPath(), QDir(folder.path()).canonicalPath());
    }

    // The customer list exported and imported into an empty database gives the same
    // customers with the same fields, in each format: the totals row below the list is no
    // customer, texts that look like formulas come back as they were.
    void customerListRoundTrip_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        const QStringList names = {"list.xls", "list.xlsx", "list.csv"};
        const QStringList filters = {QString(), "Excel 工作簿 (*.xlsx)", "CSV 文件 (*.csv)"};
        TestHome::addEngineRows({"xls", "xlsx", "csv"}, [&](QTestData &row, int i) { row << names[i] << filters[i]; });
    }
    void customerListRoundTrip()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        ServiceFixture f(engine);
        f.run(QStringLiteral("update custom set money = 3980, retail = 2980.5, taishu = '2', buydate = :d, Mobile = '13912345678', "
                             "memo = '=1+1', largess = '-赠品', number = -2, billcode = '@1' where CustCode = 'K1'"),
              {{":d", QDateTime(QDate(2025, 6, 1), QTime(0, 0))}});
        // A name and an address as long as their columns take, the name ending in a character
        // outside the basic plane where the format keeps one (.xls texts are GBK).
        const QString longest = QString(199, QChar(0x540D)) + (name.endsWith(QLatin1String(".xls")) ? QStringLiteral("名") : QStringLiteral("😀"));
        const QString address = QString(160, QChar(0x8DEF));
        f.run(QStringLiteral("update custom set money = 1999.99, installdate = :d, memo = '长沙, \"老\"客户', company = :name, "
                             "address = :address where CustCode = 'K2'"),
              {{":d", QDateTime(QDate(2025, 7, 2), QTime(9, 30))}, {":name", longest}, {":address", address}});
        f.open();
        QTemporaryDir folder;
        const QString exported = folder.filePath(name);
        const QString again = folder.filePath(QStringLiteral("again.") + QFileInfo(name).suffix());
        auto exportList = [&](const QString &path) {
            FileDialogRecorder dialogs;
            MessageRecorder messages;
            messages.answerNext(QMessageBox::Cancel);
            dialogs.answerNext(path, filter);
            f.command("ExportCustCSV")->trigger();
            QVERIFY(QFile::exists(path));
        };
        exportList(exported);
        QCOMPARE(readBack(exported).last().value(0), QStringLiteral("总计"));
        f.run(QStringLiteral("delete from custom"));
        {
            MessageRecorder messages;
            QVERIFY(importFile(f, exported, [&](TFrm_Import *window) {
                QCOMPARE(control<QLabel>(window, "Label1")->text(), QStringLiteral("Excel中共有 2 条记录"));
                start(window);
            }));
            QCOMPARE(messages.texts(), QStringList{finished(2, 0)});
        }
        QCOMPARE(customers(f), 2);
        QCOMPARE(f.scalar(QStringLiteral("select memo from custom where CustCode = 'K1'")).toString(), QStringLiteral("=1+1"));
        QCOMPARE(f.scalar(QStringLiteral("select company from custom where CustCode = 'K2'")).toString(), longest);
        QCOMPARE(f.scalar(QStringLiteral("select address from custom where CustCode = 'K2'")).toString(), address);
        exportList(again);
        QCOMPARE(readBack(again), readBack(exported));
    }

    // What our own export wrote as .xls imports again.
    void ownExportImportsAgain_data() { TestHome::addEngineRows(); }
    void ownExportImportsAgain()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.run(QStringLiteral("update custom set money = 3980, buydate = :d, Mobile = '13912345678' where CustCode = 'K1'"),
              {{":d", QDateTime(QDate(2025, 6, 1), QTime(0, 0))}});
        f.open();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("customers.xls"));
        {
            DataGrid grid;
            QVERIFY(GridColumns::BuildGridColumns(f.data, &grid, f.data.Qry_Cust, QStringLiteral("Custom")));
            FileDialogRecorder dialogs;
            MessageRecorder messages;
            messages.answerNext(QMessageBox::Cancel);
            dialogs.answerNext(file);
            ExportGridToExcel(f.data.Qry_Cust, &grid);
            QVERIFY(QFile::exists(file));
        }
        f.run(QStringLiteral("delete from custom"));
        MessageRecorder messages;
        QVERIFY(importFile(f, file, [&](TFrm_Import *window) {
            // The export's titles are the captions of the mapping.
            auto *grid = control<DataGrid>(window, "DBGridEh1");
            Mapping byCaption;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                byCaption.insert(grid->model()->index(row, 0).data().toString(), grid->model()->index(row, 0).data().toString());
            map(window, byCaption);
            start(window);
        }));
        QCOMPARE(messages.texts(), QStringList{finished(2, 0)});
        const QVariantMap k1 = f.row(QStringLiteral("select * from custom where CustCode = 'K1'"));
        QCOMPARE(k1.value("company").toString(), QStringLiteral("格力空调专卖"));
        QCOMPARE(k1.value("tel").toString(), QStringLiteral("0731-8888"));
        QCOMPARE(k1.value("address").toString(), QStringLiteral("长沙市五一路1号"));
        QCOMPARE(k1.value("batch").toString(), QStringLiteral("AZ-2026-01-05-0001"));
        QCOMPARE(k1.value("mobile").toString(), QStringLiteral("13912345678"));
        QCOMPARE(k1.value("money").toDouble(), 3980.0);
        QCOMPARE(k1.value("buydate").toDateTime(), QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    }
};

QTEST_MAIN(TestImport)
#include "TestImport.moc"
