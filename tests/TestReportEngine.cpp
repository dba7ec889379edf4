/*
 * Tests the report engine with in-memory data sets and no database. Templates are read from XML
 * and written back. Bands are then prepared into pages of draw commands, and those pages are
 * checked for text, layout, fonts and PDF geometry. Each test builds a ReportTemplate, either from
 * XML or from the helpers below, and runs it through ReportEngine, usually via prepared(). It then
 * inspects the resulting PreparedReport's page texts, page sizes or draw-command rectangles. The
 * PDF test also writes the pages with ReportRenderer and reads them back through PdfText to
 * measure positions in points.
 */
#include "PdfText.h"
#include "PreparedReport.h"
#include "Report.h"
#include "ReportEngine.h"
#include "ReportRenderer.h"
#include "ReportXml.h"

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A data set held in memory.
class ListSource : public ReportDataSource
{
public:
    // The rows default to empty, so a source built from a name and fields alone yields rowCount()
    // of zero.
    ListSource(const QString &name, const QStringList &fields, const QList<QVariantList> &rows = {})
        : m_name(name), m_fields(fields), m_rows(rows) {}

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() override { return m_rows.size(); }
    void setRow(int row) override { m_row = row; }
    // QList::value returns a default-constructed value when out of range. A cursor past the last
    // row, or a field index past the row's end, therefore gives a null QVariant rather than
    // failing.
    QVariant value(int field) override { return m_rows.value(m_row).value(field); }

    // Resets the cursor together with the rows, so a later value() call never reads a row index
    // left over from the previous data.
    void setRows(const QList<QVariantList> &rows) { m_rows = rows; m_row = 0; }

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    // The current row chosen by setRow. It starts at the first row, so value() works even before
    // any setRow call.
    int m_row = 0;
};

QString templatePath(const QString &file)
{
    // AFTERSALES_REPORTS_DIR must expand to a string literal, because it is joined to "/" by
    // adjacent-literal concatenation at compile time.
    return QStringLiteral(AFTERSALES_REPORTS_DIR "/") + file;
}

// The default box is 150 by 6 units at the band's origin. Tests that care about placement pass
// their own box.
ReportItem textItem(const QString &text, const QRectF &geometry = QRectF(0, 0, 150, 6))
{
    ReportItem item;
    item.geometry = geometry;
    item.text = text;
    return item;
}

// Items are taken by value and moved into the band, so callers can pass a braced list of
// temporaries without an extra copy.
ReportBand band(ReportBand::Type type, double height, std::vector<ReportItem> items = {}, const QString &dataSet = {})
{
    ReportBand band;
    band.type = type;
    band.height = height;
    band.items = std::move(items);
    band.dataSet = dataSet;
    return band;
}

// A template whose content runs levels deep: the elements around inner, each inside the one before.
QByteArray nestedTemplate(const QByteArray &outer, const QByteArray &closing, int levels)
{
    // With levels 2 this gives outer + "<x><x></x></x>" + closing. The tests use 50000 levels, so
    // a reader that recursed once per element would go that deep.
    return outer + QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels) + closing;
}

// Prepares a template over the data sets; fails the test on an error.
PreparedReport prepared(const ReportTemplate &report, const QList<ReportDataSource *> &data)
{
    // The fixed template name "test.xml" is what the expected error texts in the expressions test
    // quote.
    ReportEngine engine(report, data);
    engine.setTemplateName(QStringLiteral("test.xml"));
    PreparedReport pages;
    // A failed preparation only logs a warning, and the pages are returned as they stand. Tests
    // then catch the failure through missing pages or texts rather than here.
    if (!engine.prepare(&pages))
        qWarning() << engine.errorString();
    return pages;
}

} // namespace

// The report engine without a database: the template file, expressions, how bands flow over
// pages, what stays inside its box, and sizes in a PDF.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one template file shipped in the reports directory. The row name is the file
    // name itself.
    void deliveredTemplatesSaveAsTheyAre_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *file : {"frx_bill1.xml", "frx_bill2.xml", "frx_label.xml", "frx_user.xml", "frx_bill.xml", "frx_envelop.xml"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void deliveredTemplatesSaveAsTheyAre()
    {
        QFETCH(QString, file);
        QFile source(templatePath(file));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        ReportTemplate report;
        QString error;
        // On failure the reader's own error text becomes the test message, so a broken shipped
        // template shows where it failed.
        QVERIFY2(ReportXml::read(original, &report, &error), qPrintable(error));
        QVERIFY(!report.isEmpty());
        // Everything read is written again, in the same form.
        QCOMPARE(QString::fromUtf8(ReportXml::write(report)), QString::fromUtf8(original));
    }

    void unknownContentIsKept()
    {
        // The raw string mixes parts the engine knows, like text items, with parts it does not: a
        // newer version number, extra attributes, a nested format element, a barcode item and a
        // top-level watermark. Read and write must keep all of them.
        const QByteArray newer = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="7" title="新版" colour="blue">
  <page width="210" height="297" left="10" top="10" right="10" bottom="10" duplex="long"/>
  <band type="MasterData" name="M" height="20" dataset="S" keepTogether="true">
    <text name="T1" left="1" top="2" width="30" height="5" font="宋体" size="13" rotation="90">甲<format kind="number">0.00</format></text>
    <barcode name="B1" left="40" top="2" width="30" height="10" code="EAN13">[S."CustCode"]</barcode>
    <text name="T2" left="80" top="2" width="30" height="5" font="Arial" size="13">乙</text>
  </band>
  <watermark text="样张"/>
</report>
)";
        ReportTemplate report;
        QString error;
        QVERIFY2(ReportXml::read(newer, &report, &error), qPrintable(error));
        // The version attribute is read as a number, even though 7 is newer than any version the
        // shown templates carry.
        QCOMPARE(report.version, 7);
        QCOMPARE(report.bands.size(), size_t(1));
        const auto &items = report.bands[0].items;
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[0].text, QStringLiteral("甲"));
        // The barcode sits between the two text items and is read as an Unknown item, not dropped.
        // That keeps items in their original order.
        QCOMPARE(items[1].kind, ReportItem::Kind::Unknown);
        QCOMPARE(items[2].text, QStringLiteral("乙"));

        // Saved again (as the designer does) and read back: nothing of the newer version is lost.
        ReportTemplate again;
        const QByteArray saved = ReportXml::write(report);
        QVERIFY(ReportXml::read(saved, &again, &error));
        // Each string must appear literally in the saved XML. The quotes inside the barcode's
        // content come back escaped as &quot;, and the watermark keeps its self-closing form.
        for (const char *kept : {"version=\"7\"", "colour=\"blue\"", "duplex=\"long\"", "keepTogether=\"true\"",
                                 "rotation=\"90\"", "<format kind=\"number\">0.00</format>", "code=\"EAN13\"",
                                 "<barcode name=\"B1\"", "[S.&quot;CustCode&quot;]</barcode>", "<watermark text=\"样张\"/>"})
            QVERIFY2(saved.contains(kept), kept);
        // Writing the re-read template must give the very same bytes, so a second save changes
        // nothing further.
        QCOMPARE(ReportXml::write(again), saved);
        // The objects it cannot draw are left out; the rest prints.
        ListSource s(QStringLiteral("S"), {QStringLiteral("CustCode")}, {{QStringLiteral("K1")}});
        // Only the two text items yield page texts. The Unknown barcode item adds none, even
        // though its data set S has a row.
        QCOMPARE(prepared(report, {&s}).pageTexts(0), (QStringList{"甲", "乙"}));
    }

    void damagedFilesAreReported_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("where");
        QTest::newRow("not closed") << QByteArray("<report>\n<band type=\"MasterData\" height=\"5\">\n") << QStringLiteral("第 3 行");
        QTest::newRow("not a template") << QByteArray("<html/>") << QStringLiteral("不是报表模板");
        QTest::newRow("measure not a number") << QByteArray("<report>\n<band type=\"MasterData\" height=\"abc\"/>\n</report>")
                                              << QStringLiteral("属性 height 不是数字");
        QTest::newRow("unknown band") << QByteArray("<report>\n<band type=\"Sideways\"/>\n</report>") << QStringLiteral("Sideways");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("第 1 行");
        // Hostile files: nesting that would exhaust the stack, entities that would fill the memory.
        const int deep = 50000;
        QTest::newRow("deep below the report") << nestedTemplate("<report>\n", "</report>", deep) << QStringLiteral("元素嵌套超过");
        QTest::newRow("deep in a band") << nestedTemplate("<report>\n<band type=\"MasterData\" height=\"5\">", "</band></report>", deep)
                                        << QStringLiteral("元素嵌套超过");
        QTest::newRow("deep in a text") << nestedTemplate("<report>\n<band type=\"MasterData\" height=\"5\"><text>", "</text></band></report>", deep)
                                        << QStringLiteral("元素嵌套超过");
        // Entity l0 holds ten characters, and each further level holds ten references to the one
        // before. So l9 would expand to 10^10 copies of the characters. The reader must refuse the
        // DTD rather than expand it.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE report [\n<!ENTITY l0 \"哈哈哈哈哈哈哈哈哈哈\">\n";
        for (int level = 1; level <= 9; ++level)
            laughs += QStringLiteral("<!ENTITY l%1 \"%2\">\n").arg(level).arg(QStringLiteral("&l%1;").arg(level - 1).repeated(10)).toUtf8();
        laughs += "]>\n<report><band type=\"MasterData\" height=\"5\"><text>&l9;</text></band></report>";
        QTest::newRow("entities") << laughs << QStringLiteral("DTD");
        // A document type with no entities at all must be refused as well. The expected text is
        // the same "DTD" mention.
        QTest::newRow("document type only") << QByteArray("<!DOCTYPE report SYSTEM \"file:///etc/passwd\">\n<report/>")
                                            << QStringLiteral("DTD");
    }
    void damagedFilesAreReported()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, where);
        ReportTemplate report;
        QString error;
        // Every damaged row must fail to read, and its error must contain the row's expected
        // fragment, whether a line number, attribute name, band type or limit.
        QVERIFY(!ReportXml::read(xml, &report, &error));
        QVERIFY2(error.contains(where), qPrintable(error));

        // A report object loaded from such a file is empty and says which file it was.
        QTemporaryDir dir;
        // The bad XML is saved under a shipped template's name, so the error prefix below can be
        // checked to name the file rather than the report object.
        QFile file(dir.filePath(QStringLiteral("frx_bill1.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        // The object is constructed with its own name, yet the expected error names the file
        // frx_bill1.xml. Load errors are therefore keyed to the file, not to the object.
        Report object(QStringLiteral("frx_AN"));
        object.loadFromFile(file.fileName());
        QVERIFY(object.layout().isEmpty());
        QVERIFY(object.loadError().startsWith(QStringLiteral("报表模板 frx_bill1.xml 无法读取: ")));

        // A missing file is no error at all.
        object.loadFromFile(dir.filePath(QStringLiteral("frx_label.xml")));
        QVERIFY(object.layout().isEmpty());
        QVERIFY(object.loadError().isEmpty());
        QVERIFY(object.fileName().isEmpty());
        QCOMPARE(object.templatePath(), dir.filePath(QStringLiteral("frx_label.xml")));
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("error");
        // The error column defaults to empty, meaning the row is expected to prepare and print the
        // given text.
        const auto row = [](const char *name, const char *text, const char *printed, const char *error = "") {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(printed) << QString::fromUtf8(error);
        };
        row("literal and field", R"(用户名称[S."Company"])", "用户名称格力空调专卖");
        // The lower-case s and upper-case W still reach data sets S and w. The unquoted,
        // upper-case COMPANY and the lower-case danhao still reach their fields, so names match in
        // any case with or without quotes.
        row("any case, unquoted", "[s.COMPANY]/[W.danhao]", "格力空调专卖/WX-2026-01-05-0001");
        row("date and time", "[Date]  [Time]", "2026-01-05  08:09:10");
        row("page number", "第[Page#]页", "第1页");
        // buydate is a midnight QDateTime and prints as the date alone. repairdate has a time of
        // day and keeps it as HH:mm:ss.
        row("date without time", R"([S."buydate"])", "2026-01-03");
        row("date with time", R"([W."repairdate"])", "2026-01-04 15:30:00");
        // installdate is stored as an ISO text with a midnight time. It is expected to print as a
        // plain date, just like a real date value.
        row("date stored as text", R"([S."installdate"])", "2026-01-06");
        // 3450.50 is stored as a double and is expected to print as 3450.5, with no trailing zero.
        row("money", R"([S."money"]元)", "3450.5元");
        row("null prints nothing", R"(单号:[S."memo"])", "单号:");
        row("flag", R"([S."isgathering"])", "是");
        // An error row expects empty printed text. The error names the template, the expression as
        // written, and the data set and field that could not be found.
        row("unknown field", R"(用户名称[S."Compny"])", "",
            R"(报表 test.xml 中的表达式 [S."Compny"] 有误: 数据集 "S" 没有字段 "Compny")");
        row("unknown data set", R"([Q."Company"])", "", R"(报表 test.xml 中的表达式 [Q."Company"] 有误: 没有数据集 "Q")");
        // An opening bracket with no matching close fails, and the whole rest of the text is
        // quoted as the expression.
        row("unclosed", R"(名称[S."Company")", "", "报表 test.xml 中的表达式 [S.\"Company\" 有误: 缺少 \"]\"");
        row("not an expression", "[1+2]", "", "报表 test.xml 中的表达式 [1+2] 有误: 无法识别的表达式");
    }
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QFETCH(QString, error);
        // One row of data covers each value kind the rows below print: text, midnight date, ISO
        // date text, double, null and boolean.
        ListSource s(QStringLiteral("S"),
                     {"Company", "buydate", "installdate", "money", "memo", "isgathering"},
                     {{QStringLiteral("格力空调专卖"), QDateTime(QDate(2026, 1, 3), QTime(0, 0)),
                       QStringLiteral("2026-01-06T00:00:00.000"), 3450.50, QVariant(), true}});
        ListSource w(QStringLiteral("w"), {"danhao", "repairdate"},
                     {{QStringLiteral("WX-2026-01-05-0001"), QDateTime(QDate(2026, 1, 4), QTime(15, 30))}});
        ReportTemplate report;
        report.bands.push_back(band(ReportBand::Type::MasterData, 10, {textItem(text)}, QStringLiteral("S")));
        ReportEngine engine(report, {&s, &w});
        engine.setTemplateName(QStringLiteral("test.xml"));
        // A fixed print time makes [Date] and [Time] predictable: the expected 2026-01-05
        // 08:09:10.
        engine.setPrintTime(QDateTime(QDate(2026, 1, 5), QTime(8, 9, 10)));
        PreparedReport pages;
        // prepare must succeed exactly when no error is expected, and errorString must then be
        // empty. A failed preparation must leave no pages.
        QCOMPARE(engine.prepare(&pages), error.isEmpty());
        QCOMPARE(engine.errorString(), error);
        if (error.isEmpty())
            QCOMPARE(pages.pageTexts(0), QStringList{printed});
        else
            QCOMPARE(pages.pageCount(), 0);
    }

    void bandsFlowOverPages_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<double>("childHeight");
        QTest::addColumn<double>("titleHeight");
        QTest::addColumn<double>("headerHeight");
        QTest::addColumn<double>("footerHeight");
        // Per-page counts of data rows, in order. Their sum is the total row count, which the
        // final check relies on.
        QTest::addColumn<QList<int>>("rowsPerPage");
        // A4 portrait leaves 277 mm between the margins, landscape 190.
        QTest::newRow("dispatch forms, two a page") << false << 3 << 97.0 << 0.0 << 0.0 << 0.0 << 0.0 << QList<int>{2, 1};
        // Two rows of 138.5 make exactly 277, so a band that ends right at the margin still fits,
        // and 2+2 rows go on two pages.
        QTest::newRow("exactly full") << false << 4 << 138.5 << 0.0 << 0.0 << 0.0 << 0.0 << QList<int>{2, 2};
        // 277 minus an 8 header and a 12 footer leaves 257. Four rows of 53 take 212, while five
        // would take 265, so 9 rows go 4, 4, 1.
        QTest::newRow("labels under header and footer") << false << 9 << 53.0 << 0.0 << 0.0 << 8.0 << 12.0 << QList<int>{4, 4, 1};
        // Each row is 5 plus its 6 child, so 11. Page 1 loses 14+9+6=29 of 190 and fits 161/11, 14
        // rows. Later pages lose 15 and fit 175/11, 15 rows. 14+5×15+11=100.
        QTest::newRow("basic list") << true << 100 << 5.0 << 6.0 << 14.0 << 9.0 << 6.0 << QList<int>{14, 15, 15, 15, 15, 15, 11};
        // With no rows, a single page still carries the title, header and footer.
        QTest::newRow("no rows: headers only") << false << 0 << 10.0 << 0.0 << 5.0 << 5.0 << 5.0 << QList<int>{0};
        // A 300 row exceeds the 277 a page holds. Each row still goes on a page of its own rather
        // than looping or being dropped.
        QTest::newRow("taller than a page") << false << 2 << 300.0 << 0.0 << 0.0 << 0.0 << 0.0 << QList<int>{1, 1};
    }
    void bandsFlowOverPages()
    {
        QFETCH(bool, landscape);
        QFETCH(int, rows);
        QFETCH(double, rowHeight);
        QFETCH(double, childHeight);
        QFETCH(double, titleHeight);
        QFETCH(double, headerHeight);
        QFETCH(double, footerHeight);
        QFETCH(QList<int>, rowsPerPage);
        ReportTemplate report;
        // Set before any band is added. The page size check below expects 297 by 210 mm in
        // landscape and 210 by 297 mm in portrait.
        report.page.setLandscape(landscape);
        if (titleHeight > 0)
            report.bands.push_back(band(ReportBand::Type::ReportTitle, titleHeight, {textItem(QStringLiteral("标题"), QRectF(0, 0, 50, 4))}));
        if (headerHeight > 0)
            report.bands.push_back(band(ReportBand::Type::ColumnHeader, headerHeight, {textItem(QStringLiteral("栏头"), QRectF(0, 0, 50, 4))}));
        report.bands.push_back(band(ReportBand::Type::MasterData, rowHeight, {textItem(QStringLiteral("[S.\"n\"]"), QRectF(0, 0, 50, 4))}, QStringLiteral("S")));
        if (childHeight > 0)
            report.bands.push_back(band(ReportBand::Type::Child, childHeight));
        if (footerHeight > 0)
            report.bands.push_back(band(ReportBand::Type::PageFooter, footerHeight, {textItem(QStringLiteral("页脚[Page#]"), QRectF(0, 0, 50, 4))}));
        QList<QVariantList> data;
        for (int i = 1; i <= rows; ++i)
            data << QVariantList{QStringLiteral("行%1").arg(i)};
        ListSource s(QStringLiteral("S"), {QStringLiteral("n")}, data);
        // Rows are numbered from 1, so the expected texts can follow the row order across page
        // breaks through the running counter next.
        const PreparedReport pages = prepared(report, {&s});

        QCOMPARE(pages.pageCount(), rowsPerPage.size());
        int next = 1;
        for (int page = 0; page < pages.pageCount(); ++page) {
            QCOMPARE(pages.page(page).sizeMm, landscape ? QSizeF(297, 210) : QSizeF(210, 297));
            QStringList expected;
            // The title appears only on the first page. The column header and the footer repeat on
            // every page, and the footer shows that page's number.
            if (titleHeight > 0 && page == 0)
                expected << QStringLiteral("标题");
            if (headerHeight > 0)
                expected << QStringLiteral("栏头");
            for (int i = 0; i < rowsPerPage[page]; ++i)
                expected << QStringLiteral("行%1").arg(next++);
            if (footerHeight > 0)
                expected << QStringLiteral("页脚%1").arg(page + 1);
            QCOMPARE(pages.pageTexts(page), expected);
            // Nothing runs into the bottom margin, and the footer stands right above it.
            for (const DrawCommand &command : pages.page(page).commands)
                QVERIFY(command.y <= (pages.page(page).sizeMm.height() - 10) * PreparedReport::PixelsPerMm || rowHeight > 277);
        }
        // Every row was printed exactly once across all pages.
        QCOMPARE(next, rows + 1);
    }

    void anEmptyTemplateHasNoPages()
    {
        ListSource s(QStringLiteral("S"), {QStringLiteral("n")}, {{1}, {2}});
        ReportTemplate report;
        // With no bands the template is empty, and no page is made even though the data set has
        // rows.
        QCOMPARE(prepared(report, {&s}).pageCount(), 0);
        report.bands.push_back(band(ReportBand::Type::MasterData, 10, {}, QStringLiteral("S")));
        // A master band over two rows that holds no items still yields no page.
        QCOMPARE(prepared(report, {&s}).pageCount(), 0);
    }

    void preparationCanBeStopped()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 10; ++i)
            rows << QVariantList{i};
        ListSource s(QStringLiteral("S"), {QStringLiteral("n")}, rows);
        ReportTemplate report;
        // Rows 100 tall give two rows per 277 page, so ten rows would make five pages.
        report.bands.push_back(band(ReportBand::Type::MasterData, 100, {textItem(QStringLiteral("[S.n]"))}, QStringLiteral("S")));
        ReportEngine engine(report, {&s});
        QList<QPair<int, int>> calls;
        engine.setProgressHandler([&calls](int done, int total) {
            calls.append({done, total});
            // Asks to stop once four rows are done. The handler is called at 0, 2 and 4 and
            // returns false only at 4.
            return done < 4;
        });
        PreparedReport pages;
        QVERIFY(!engine.prepare(&pages));
        // Stopping is not an error: prepare returns false with an empty error string, and the
        // pages made so far are discarded.
        QVERIFY(engine.errorString().isEmpty());
        QCOMPARE(pages.pageCount(), 0);
        // Two rows a page: told at each new page.
        QCOMPARE(calls, (QList<QPair<int, int>>{{0, 10}, {2, 10}, {4, 10}}));
    }

    void textStaysInItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("shownAtLeast");
        // Mixes CJK characters with a Latin phrase, so wrapping meets both character-by-character
        // breaks and word breaks.
        const QString longText = QStringLiteral("长沙市天心区五一大道一百二十八号华远国际中心二十三楼二三零五室 Changsha Wuyi Road");
        QTest::newRow("one line box") << longText << true << QRectF(10, 10, 40, 5) << 1 << 10;
        // At 35 wide, the ID cannot fit whole. The one line must show at least 15 characters,
        // breaking inside the word rather than showing nothing.
        QTest::newRow("one line box cuts a word") << QStringLiteral("单号:WX-2026-01-05-0001") << true << QRectF(10, 10, 35, 5) << 1 << 15;
        QTest::newRow("three line box") << longText << true << QRectF(10, 10, 40, 14) << 3 << 30;
        QTest::newRow("no wrap") << longText << false << QRectF(10, 10, 40, 14) << 1 << 10;
        // Four explicit lines in a box 10 tall only show the first 2. The check expects at least 6
        // characters from them.
        QTest::newRow("lines of its own") << QStringLiteral("第一行\n第二行\n第三行\n第四行") << true << QRectF(10, 10, 40, 10) << 2 << 6;
        QTest::newRow("fits") << QStringLiteral("张三") << true << QRectF(10, 10, 40, 5) << 1 << 2;
    }
    void textStaysInItsBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(QRectF, box);
        QFETCH(int, lines);
        QFETCH(int, shownAtLeast);
        ReportItem item = textItem(text, box);
        item.fontFamily = QStringLiteral("宋体");
        item.wordWrap = wrap;
        item.frame = FrameAll;
        ReportTemplate report;
        report.bands.push_back(band(ReportBand::Type::ReportTitle, 50, {item}));
        const PreparedReport pages = prepared(report, {});
        const QStringList shown = pages.pageTexts(0);
        // The count of page texts is the count of lines drawn, since the title band holds only
        // this one item.
        QCOMPARE(shown.size(), lines);
        QVERIFY2(shown.join(QString()).size() >= shownAtLeast, qPrintable(shown.join('|')));
        // What is shown is the text's beginning, in order.
        QVERIFY(QString(text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).startsWith(shown.join(QString()).remove(QLatin1Char(' '))));
        const double k = PreparedReport::PixelsPerMm;
        // The box is shifted by the 10 mm page margins and converted to pixels, then shrunk by
        // GapX on the sides and GapY on top and bottom. There is a 0.01 pixel tolerance across and
        // 0.5 pixel up and down.
        const QRectF inner = QRectF((10 + box.left()) * k, (10 + box.top()) * k, box.width() * k, box.height() * k)
                                 .adjusted(ReportEngine::GapX - 0.01, ReportEngine::GapY - 0.5, 0.01 - ReportEngine::GapX, 0.5 - ReportEngine::GapY);
        for (const DrawCommand &command : pages.page(0).commands) {
            if (command.type != DrawCommand::Type::Text)
                continue;
            // Text commands carry their baseline in y, so subtracting the style's font ascent
            // gives the top of the drawn line.
            const double top = command.y - pages.fontAscent(command.style);
            const QRectF drawn(command.x, top, command.w, command.h);
            QVERIFY2(inner.contains(drawn), qPrintable(QStringLiteral("%1 outside the box").arg(command.text)));
        }
    }

    void longTextIsShownWhole_data()
    {
        QTest::addColumn<int>("fit");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QString>("text");
        const QString name = QStringLiteral("用户名称湖南省长沙市天心区格力中央空调专卖店暨售后服务中心第二分部");
        const QString address = QStringLiteral("用户地址长沙市天心区五一大道一百二十八号华远国际中心二十三楼二三零五室 Changsha Wuyi Road");
        const int shrink = int(ReportItem::Fit::Shrink);
        const int grow = int(ReportItem::Fit::Grow);
        // A width of 45.1 with a height of 5 gives one line. The shrink rows must fit the whole
        // text by reducing the font, while the box keeps its size.
        QTest::newRow("shrink a one line box") << shrink << true << QRectF(10, 10, 45.1, 5) << name;
        QTest::newRow("shrink a two line box") << shrink << true << QRectF(10, 10, 87, 9) << address + name;
        QTest::newRow("shrink without wrapping") << shrink << false << QRectF(10, 10, 94.9, 5) << address;
        QTest::newRow("shrink lines of its own") << shrink << true << QRectF(10, 10, 40, 10) << QStringLiteral("第一行\n第二行\n第三行\n第四行");
        QTest::newRow("shrink, fits as it is") << shrink << true << QRectF(10, 10, 45.1, 5) << QStringLiteral("张三");
        // The grow rows keep the font and instead let the box, and with it the band, grow taller
        // until all the text fits.
        QTest::newRow("grow a one line box") << grow << true << QRectF(10, 10, 56, 5) << name;
        QTest::newRow("grow a two line box") << grow << true << QRectF(10, 10, 40, 9) << address;
        QTest::newRow("grow, fits as it is") << grow << true << QRectF(10, 10, 56, 5) << QStringLiteral("张三");
    }
    void longTextIsShownWhole()
    {
        QFETCH(int, fit);
        QFETCH(bool, wrap);
        QFETCH(QRectF, box);
        QFETCH(QString, text);
        // The box with a framed neighbour on its row and a framed box on the row below.
        ReportItem item = textItem(text, box);
        item.fontFamily = QStringLiteral("宋体");
        item.wordWrap = wrap;
        item.fit = ReportItem::Fit(fit);
        item.frame = FrameAll;
        // The neighbour starts where the item ends on the same row, and the row below starts at
        // the item's bottom. Both are framed, so the test can find their frame commands.
        ReportItem beside = textItem(QStringLiteral("旁边"), QRectF(box.right(), box.top(), 30, box.height()));
        beside.frame = FrameAll;
        ReportItem below = textItem(QStringLiteral("下一行"), QRectF(box.left(), box.bottom(), 30, 5));
        below.frame = FrameAll;
        ReportTemplate report;
        // The band ends 5 below the item, exactly fitting the 5-tall box on the row below.
        const double bandHeight = box.bottom() + 5;
        report.bands.push_back(band(ReportBand::Type::MasterData, bandHeight, {item, beside, below}, QStringLiteral("S")));
        // Two rows print the band twice on one page, giving two forms. That is why the expected
        // text is repeated twice.
        ListSource s(QStringLiteral("S"), {QStringLiteral("CustCode")}, {{1}, {2}});
        const PreparedReport pages = prepared(report, {&s});
        QCOMPARE(pages.pageCount(), 1);

        // Every character is laid out, in order; nothing is cut.
        std::vector<const DrawCommand *> texts, frames;
        for (const DrawCommand &command : pages.page(0).commands)
            (command.type == DrawCommand::Type::Text ? texts : frames).push_back(&command);
        QStringList shown;
        for (const DrawCommand *command : texts) {
            if (command->text != QStringLiteral("旁边") && command->text != QStringLiteral("下一行"))
                shown << command->text;
        }
        // All of the text shows in both forms, once spaces and newlines are ignored, so neither
        // fit mode may cut characters.
        QCOMPARE(shown.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')).repeated(2));

        const double k = PreparedReport::PixelsPerMm;
        const QRectF frame(frames[0]->x, frames[0]->y, frames[0]->w, frames[0]->h);
        const QRectF inner = frame.adjusted(ReportEngine::GapX - 0.01, ReportEngine::GapY - 0.5, 0.01 - ReportEngine::GapX, 0.5 - ReportEngine::GapY);
        for (const DrawCommand *command : texts) {
            // Only lines of the first form are checked, since those lie above the first frame's
            // bottom. The same inner-box rule as in textStaysInItsBox applies.
            if (shown.contains(command->text) && command->y < frame.bottom()) {
                const QRectF drawn(command->x, command->y - pages.fontAscent(command->style), command->w, command->h);
                QVERIFY2(inner.contains(drawn), qPrintable(QStringLiteral("%1 outside the box").arg(command->text)));
            }
        }
        // Frame growth in pixels: the drawn frame height minus the designed box height times
        // PixelsPerMm.
        const double grown = frame.height() - box.height() * k;
        if (item.fit == ReportItem::Fit::Shrink) {
            // Shrunk into the box as designed: the band keeps its height.
            QVERIFY(qAbs(grown) < 0.01);
            // The second form starts one designed band height below the first, counted from the 10
            // mm margin plus the box's top, with nothing added.
            QVERIFY(qAbs(frames[3]->y - (10 + bandHeight + box.top()) * k) < 0.01);
        } else {
            // Grown: the neighbour stretches with it, the row below and the next form move down.
            QCOMPARE(frames[1]->h, frames[0]->h);
            // The row-below frame starts at the grown frame's bottom. The float cast matches the
            // precision in which command coordinates are stored.
            QVERIFY(qAbs(frames[2]->y - float(frame.bottom())) < 0.01);
            QVERIFY(qAbs(frames[3]->y - ((10 + bandHeight + box.top()) * k + grown)) < 0.01);
        }
        // Only the two-character text fits unchanged. Every other row must either grow the frame
        // or draw with a pixel size below the item's font size.
        const bool fitsAsItIs = text.size() <= 2;
        QCOMPARE(grown > 0.01 || pages.font(texts[0]->style).pixelSize() < item.fontSize, !fitsAsItIs);
    }

    void pdfPagesHoldTextAtSizeAndPlace()
    {
        // A 13-pixel Arial text at (20, 30) mm on the page and a 26-pixel 宋体 one under it.
        ReportItem small = textItem(QStringLiteral("Aftersales"), QRectF(10, 20, 80, 6));
        small.fontFamily = QStringLiteral("Arial");
        ReportItem large = textItem(QStringLiteral("安装派工单"), QRectF(10, 40, 80, 10));
        large.fontFamily = QStringLiteral("宋体");
        large.fontSize = 26;
        ReportTemplate report;
        report.page.setLandscape(true);
        report.bands.push_back(band(ReportBand::Type::ReportTitle, 60, {small, large}));
        const PreparedReport pages = prepared(report, {});
        // The families QFontInfo resolves to depend on the fonts installed where the test runs.
        // These names are what Arial and 宋体 are expected to map to.
        QCOMPARE(QFontInfo(pages.font(0)).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(pages.font(1)).family(), QStringLiteral("AR PL UMing CN"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        QString error;
        QVERIFY2(ReportRenderer::writePdf(pages, path, &error), qPrintable(error));
        const PdfText pdf(path);
        QVERIFY2(pdf.isValid(), qPrintable(pdf.error()));
        QCOMPARE(pdf.pageCount(), 1);
        // A4 landscape is 842 by 595 points once truncated to whole points.
        QCOMPARE(pdf.pageSize(0).toSize(), QSize(842, 595));
        const QList<PdfText::Word> latin = pdf.find(QStringLiteral("Aftersales"));
        const QList<PdfText::Word> chinese = pdf.find(QStringLiteral("安装派工单"));
        QCOMPARE(latin.size(), 1);
        QCOMPARE(chinese.size(), 1);
        const double pt = PdfText::PointsPerMm;
        // GapX is in pixels. Multiplying by 0.75, which is 72 points over 96 pixels, gives the
        // text's inset in points.
        const double gap = ReportEngine::GapX * 0.75;
        QVERIFY(qAbs(latin[0].box.left() - (20 * pt + gap)) < 0.5);
        // The Latin word must lie inside the 6 mm tall box, from 30 to 36 mm down the page.
        QVERIFY(latin[0].box.top() >= 30 * pt && latin[0].box.bottom() <= 36 * pt);
        // The 10 mm tall large box starts 40 mm into the band, plus the 10 mm margin, so it spans
        // 50 to 60 mm.
        QVERIFY(chinese[0].box.top() >= 50 * pt && chinese[0].box.bottom() <= 60 * pt);
        // 13 pixels are 13/96 inch, 9.75 points: five CJK characters of 26 pixels are 97.5 points wide.
        QVERIFY2(qAbs(chinese[0].box.width() - 5 * 19.5) < 0.5, qPrintable(QString::number(chinese[0].box.width())));
        const double latinHeight = latin[0].box.height();
        // The word's box height must be at least its 9.75 point size and less than 20 percent
        // above it.
        QVERIFY2(latinHeight > 9.75 && latinHeight < 9.75 * 1.2, qPrintable(QString::number(latinHeight)));
    }
};

// QTEST_MAIN supplies main(). It runs each private slot as a test, feeding it the rows from the
// matching _data slot.
QTEST_MAIN(TestReportEngine)
#include "TestReportEngine.moc"
