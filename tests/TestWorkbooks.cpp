/*
 * Checks WorkbookReader against workbooks on disk. Fixture files are found under the directory
 * named by the AFTERSALES_TEST_DATA environment variable. Generated hostile and large files are
 * written by makeHostileWorkbooks into a temporary directory before any test runs. Each successful
 * read fills a SheetCells, which rows() flattens into a list of string lists so a whole sheet
 * compares in one QCOMPARE. Refused files are judged by how their error text begins and by the
 * cells staying empty. SheetText::number is tested on its own against format codes, and a file
 * written with BiffStreamWriter is read back through the same reader.
 */
#include "BiffStream.h"
#include "HostileWorkbooks.h"
#include "SheetText.h"
#include "SheetCells.h"
#include "WorkbookReader.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Reading workbooks that other programs wrote, the texts their cells arrive as, and the
// files that cannot be read.
class TestWorkbooks : public QObject
{
    Q_OBJECT

    static QString data(const QString &name)
    {
        // Resolves a fixture name against the test data directory; with the variable unset, QDir
        // of an empty path is the current directory, so the name is looked up there.
        return QDir(qEnvironmentVariable("AFTERSALES_TEST_DATA")).filePath(name);
    }

    static QList<QStringList> rows(const SheetCells &cells)
    {
        // Copies every row in order, so a sheet with no rows gives an empty list, which is what
        // the empty-sheet row expects.
        QList<QStringList> all;
        for (int row = 0; row < cells.rowCount(); ++row)
            all << cells.row(row);
        return all;
    }

    // Holds the generated files for the whole run; QTemporaryDir removes the directory and its
    // files when the test object is destroyed.
    QTemporaryDir m_made;

private slots:
    void initTestCase()
    {
        // Runs once before every other slot, so each test that reads from m_made finds its files;
        // if generation fails, QtTest runs no further tests.
        QVERIFY(makeHostileWorkbooks(m_made.path()));
    }

    void cellsArriveAsDisplayed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QStringList>>("expected");
        // One header row shared by the three spreadsheet formats, so only the data rows show how
        // each reader renders numbers.
        const QStringList header = {"CustCode", "Company", "MOBILE", "buydate", "retail", "Tel", "billcode", "memo"};
        // A number stored as a number arrives whole, dates as yyyy-MM-dd (with the time when
        // the format shows it), numbers with the decimals of their format.
        QTest::newRow("xlsx (openpyxl)") << "import_formats.xlsx" << QList<QStringList>{
            header,
            {"F001", "格力空调专卖", "13800000001", "2024-01-05", "1234.50", "0731-8888", "1234.50", "2024-01-05 13:04:05"},
            {"F002", "李四", "15912345678", "2023-12-31", "99.00", "88886666", "0.13", "2023-12-31 08:00:00"}};
        // freexl tells dates but not the decimals of a number format.
        QTest::newRow("xls (xlwt)") << "import_formats.xls" << QList<QStringList>{
            header,
            {"F001", "格力空调专卖", "13800000001", "2024-01-05", "1234.5", "0731-8888", "1234.5", "2024-01-05 13:04:05"},
            {"F002", "李四", "15912345678", "2023-12-31", "99", "88886666", "0.125", "2023-12-31 08:00:00"}};
        // This liborcus passes the number styles of .ods cells over.
        QTest::newRow("ods (odfpy)") << "import_formats.ods" << QList<QStringList>{
            header,
            {"F001", "格力空调专卖", "13800000001", "2024-01-05", "1234.5", "0731-8888", "1234.5", "2024-01-05 13:04:05"},
            {"F002", "李四", "15912345678", "2023-12-31", "99", "88886666", "0.125", "2023-12-31 08:00:00"}};
        // The expected CSV cells keep the leading zero of 007, a comma inside one field and quote
        // marks inside another; both encodings must decode to these same rows.
        const QList<QStringList> csv = {{"用户编号", "用户名称", "通讯地址"}, {"007", "张三", "长沙市, 五一路1号"}, {"C002", "李\"四\"", "岳阳市"}};
        QTest::newRow("csv utf-8 with BOM") << "import_utf8bom.csv" << csv;
        QTest::newRow("csv gbk") << "import_gbk.csv" << csv;
        // The reader takes the sheet that the workbook marks active, not simply the first one.
        QTest::newRow("active sheet is the second") << "import_second_sheet_active.xlsx"
                                                    << QList<QStringList>{{"用户编号", "用户名称"}, {"S001", "第二页的用户"}};
        QTest::newRow("header only") << "import_header_only.xlsx" << QList<QStringList>{{"用户编号", "用户名称", "手机号码"}};
        // A sheet with no cells reads as no rows at all, not as one empty row.
        QTest::newRow("empty sheet") << "import_empty.xlsx" << QList<QStringList>{};
    }
    void cellsArriveAsDisplayed()
    {
        QFETCH(QString, file);
        QFETCH(QList<QStringList>, expected);
        SheetCells cells;
        QString error;
        // On failure the reader's own error text goes into the log, so the reason for the failing
        // file is visible.
        QVERIFY2(WorkbookReader::read(data(file), cells, &error), qPrintable(error));
        QCOMPARE(rows(cells), expected);
    }

    // Markup office programs rarely write is read as they would show it; what follows the
    // sheet's end is not read.
    void unusualMarkupReadsAsWritten()
    {
        SheetCells cells;
        QString error;
        QVERIFY2(WorkbookReader::read(QDir(m_made.path()).filePath("unusual_markup.xlsx"), cells, &error), qPrintable(error));
        // Escaped ampersands and angle brackets come back as plain characters, and the boolean
        // cell reads as TRUE.
        QCOMPARE(rows(cells), (QList<QStringList>{{"用户编号", "用户名称"}, {"A&B <1> 张三", "<李四> & 王五"}, {"公式结果", "TRUE"}}));
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a workbook") << data("not_a_workbook.xlsx") << "文件不是工作簿，不能读取。";
        QTest::newRow("cut short") << data("damaged.xlsx") << "文件已损坏或不完整，不能读取。";
        QTest::newRow("encrypted") << data("encrypted.xlsx") << "文件设有密码保护，不能读取。";
        // The messages are prefixes matched with startsWith, so the missing-file text may go on to
        // add more after its fixed start.
        QTest::newRow("missing") << data("no such file.xlsx") << "不能打开文件";
        // Files made to exhaust memory or to throw the zip and XML readers off: each is
        // refused with what it exceeds.
        const QDir made(m_made.path());
        // Every size refusal begins with this prefix and then names the limit it crossed, so each
        // row checks both the kind of failure and which limit tripped.
        const QString tooLarge = QStringLiteral("文件过大或已损坏：");
        QTest::newRow("zip bomb, shared strings") << made.filePath("bomb_shared_strings.xlsx") << tooLarge + "共享字符串解压后超过 128 MB";
        QTest::newRow("zip bomb, inline strings") << made.filePath("bomb_inline_strings.xlsx") << tooLarge + "工作表解压后超过 512 MB";
        // The sheet inflates past the uncompressed size its zip entry declares, so the declared
        // size is enforced, not trusted.
        QTest::newRow("zip bomb, sizes understated") << made.filePath("bomb_understated.xlsx")
                                                     << tooLarge + "工作表解压后超过它所写的 4096 字节";
        // Here every absolute size stays under its limit; only the ratio of inflated to compressed
        // size, over 500, triggers the refusal.
        QTest::newRow("zip bomb under the sizes") << made.filePath("bomb_ratio.xlsx") << tooLarge + "工作表解压后超过压缩前的 500 倍";
        // A single run of text or markup longer than 1 MB is refused even though the file as a
        // whole is small.
        QTest::newRow("a megabyte of blanks") << made.filePath("long_gap.xlsx") << tooLarge + "工作表中有一段文字或标记超过 1 MB";
        QTest::newRow("zip bomb, .ods") << made.filePath("bomb.ods") << tooLarge + "工作簿解压后超过 128 MB";
        QTest::newRow("a part claiming gigabytes") << made.filePath("claims_gigabytes.xlsx") << tooLarge + "工作簿解压后超过 1024 MB";
        QTest::newRow("cells") << made.filePath("many_cells.xlsx") << tooLarge + "工作表超过 4000000 个单元格";
        // 1048576 rows and 16384 columns are the last row and column a sheet may address, so a
        // reference one past either is refused.
        QTest::newRow("row past the last") << made.filePath("row_beyond_last.xlsx") << tooLarge + "工作表超过 1048576 行";
        QTest::newRow("column past the last") << made.filePath("column_beyond_last.xlsx") << tooLarge + "工作表超过 16384 列";
        QTest::newRow("shared strings") << made.filePath("many_shared_strings.xlsx") << tooLarge + "共享字符串超过 4000000 个";
        // Counts the text a sheet expands to through its cells: one long shared string referenced
        // by many cells stays small on disk but multiplies once it is placed in each cell.
        QTest::newRow("one long shared string in many cells") << made.filePath("shared_text_repeated.xlsx")
                                                              << tooLarge + "工作表的文字超过 3200 万字";
        // 40,000 characters is over the limit of 32767 characters per cell.
        QTest::newRow("one cell of 40,000 characters") << made.filePath("long_cell.xlsx") << tooLarge + "单元格的文字超过 32767 字";
        // Any DTD is refused, whether it sits in the shared strings or in a sheet, so entity
        // expansion never gets a chance to run.
        QTest::newRow("entity expansion") << made.filePath("entity_expansion.xlsx") << tooLarge + "共享字符串含有文档类型定义 (DTD)";
        QTest::newRow("external entity") << made.filePath("external_entity.xlsx") << tooLarge + "工作表含有文档类型定义 (DTD)";
        // Zip structures that point past the end of the file give the same damaged message as a
        // cut-short file.
        QTest::newRow("central directory past the end") << made.filePath("directory_past_end.xlsx") << "文件已损坏或不完整，不能读取。";
        QTest::newRow("part past the end") << made.filePath("entry_past_end.xlsx") << "文件已损坏或不完整，不能读取。";
        QTest::newRow("truncated") << made.filePath("truncated.xlsx") << "文件已损坏或不完整，不能读取。";
        // The cell limit also holds for .xls, where the count comes from what the file claims.
        QTest::newRow("xls claiming many cells") << made.filePath("many_cells.xls") << tooLarge + "工作表超过 4000000 个单元格";
    }
    void unreadableFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        SheetCells cells;
        QString error;
        QVERIFY(!WorkbookReader::read(file, cells, &error));
        QVERIFY2(error.startsWith(message), qPrintable(error));
        // A refused file must leave no partial rows behind, so a caller never receives half a
        // sheet.
        QCOMPARE(cells.rowCount(), 0);
    }

    // A large sound sheet is read whole under the limits.
    void hundredThousandRowsReadWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("shared strings") << "rows_100000_shared.xlsx";
        QTest::newRow("inline strings") << "rows_100000_inline.xlsx";
    }
    void hundredThousandRowsReadWhole()
    {
        QFETCH(QString, file);
        SheetCells cells;
        QString error;
        QVERIFY2(WorkbookReader::read(QDir(m_made.path()).filePath(file), cells, &error), qPrintable(error));
        // 100001 rows: the header plus 100,000 data rows, all within the limits the hostile files
        // exceed.
        QCOMPARE(cells.rowCount(), 100001);
        QCOMPARE(cells.row(0), (QStringList{"用户编号", "用户名称", "通讯地址", "手机号码", "单价"}));
        QCOMPARE(cells.row(3), (QStringList{"C000003", "客户3", "长沙市五一路3号", "13800000003", "0.75"}));
        QCOMPARE(cells.row(100000), (QStringList{"C100000", "客户100000", "长沙市五一路346号", "13800100000", "25000"}));
    }

    void numberFormats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // General prints an 11-digit whole number in full, with no exponent and no decimals.
        QTest::newRow("mobile number") << "General" << 13800000001.0 << "13800000001";
        QTest::newRow("large, no exponent") << "General" << 1e20 << "100000000000000000000";
        // In double precision 0.1 + 0.2 is 0.30000000000000004; rounding to fifteen significant
        // digits gives 0.3.
        QTest::newRow("fifteen digits") << "General" << 0.1 + 0.2 << "0.3";
        QTest::newRow("small fraction") << "General" << 0.000125 << "0.000125";
        QTest::newRow("negative") << "General" << -42.5 << "-42.5";
        QTest::newRow("two decimals") << "0.00" << 1234.5 << "1234.50";
        // Grouping commas in the format are dropped, and 1234567.891 is rounded to the format's
        // two decimals, giving 1234567.89.
        QTest::newRow("no thousands separator") << "#,##0.00" << 1234567.891 << "1234567.89";
        // With no decimals in the format, 2980.6 rounds up to 2981.
        QTest::newRow("whole with separator") << "#,##0" << 2980.6 << "2981";
        // 0.125 times 100 is 12.5, shown with the format's one decimal and a percent sign.
        QTest::newRow("percent") << "0.0%" << 0.125 << "12.5%";
        // Serial 45296 counts days in the spreadsheet date system and lands on 2024-01-05;
        // whatever the pattern, dates come out as yyyy-MM-dd.
        QTest::newRow("date") << "yyyy/m/d" << 45296.0 << "2024-01-05";
        QTest::newRow("chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << 45296.0 << "2024-01-05";
        // The fraction 0.5445023148 of a day is 47045 seconds, which is 13:04:05.
        QTest::newRow("date and time") << "yyyy-mm-dd hh:mm:ss" << 45296.5445023148 << "2024-01-05 13:04:05";
        // 0.75 of a day is 18 hours; the locale tag is skipped, and times come out with seconds
        // even though the format shows none.
        QTest::newRow("time") << "[$-804]h:mm" << 0.75 << "18:00:00";
        // Beside ss, mm means minutes: 0.5/24 of a day is 30 minutes, so 00:30:00 and not a month.
        QTest::newRow("minutes are no month") << "mm:ss" << 0.5 / 24 << "00:30:00";
        // A number in a cell with the text format still prints as General would print it.
        QTest::newRow("text format") << "@" << 7.0 << "7";
    }
    void numberFormats()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SheetText::number(value, SheetText::parseFormatCode(code)), text);
    }

    // What the export writes as .xls imports again, Chinese text and all.
    void cellRecordStreamReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("back.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        BiffStreamWriter stream(&file);
        // begin() precedes every cell and end() follows the last one; the file is closed before
        // reading so everything written is on disk.
        stream.begin();
        stream.text(0, 0, QStringLiteral("用户名称"));
        stream.text(0, 1, QStringLiteral("数量"));
        stream.text(0, 2, QStringLiteral("金额"));
        stream.text(1, 0, QStringLiteral("格力空调专卖"));
        stream.integer(1, 1, -3);
        stream.number(1, 2, 2980.25);
        // A blank cell reads back as an empty string.
        stream.blank(2, 0);
        // 13800000001 is above 2^31, so this checks that a whole number of that size survives the
        // round trip.
        stream.integer(2, 1, 13800000001);
        stream.end();
        file.close();
        SheetCells cells;
        QString error;
        QVERIFY2(WorkbookReader::read(path, cells, &error), qPrintable(error));
        // The third row was written only up to column 1; its third cell reads back as an empty
        // string, so every row has three cells.
        QCOMPARE(rows(cells), (QList<QStringList>{{"用户名称", "数量", "金额"}, {"格力空调专卖", "-3", "2980.25"}, {"", "13800000001", ""}}));
    }
};

// No widgets are needed here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestWorkbooks)
#include "TestWorkbooks.moc"
