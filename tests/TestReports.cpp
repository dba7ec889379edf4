/*
 * Acceptance tests for the printed forms, the report preview and the template designer, each run
 * once per data row that TestHome::addEngineRows adds. Every test builds a ReportFixture: a fresh
 * program folder, the delivered XML templates copied into its Reports folder and optionally
 * altered, and only then the data module and main window that load them. Tests add rows through
 * SQL, open the customer browser and trigger a menu command. withModal or withPreview then reaches
 * the dialog that opens, and the result is checked in the prepared pages, in an exported PDF read
 * back through PdfText, or in the saved template file.
 */
#include "CustomerGenerator.h"
#include "DesignCanvas.h"
#include "PdfText.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "ReportXml.h"
#include "OtherWorkstation.h"
#include "ServiceFixture.h"
#include "TFrm_Softinfo.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Source folder of the delivered templates. QStringLiteral needs a string literal, so the build
// must define AFTERSALES_REPORTS_DIR as one.
const QString ReportsSource = QStringLiteral(AFTERSALES_REPORTS_DIR);

// The program folder with the delivered templates in Reports/, changed as a test needs it
// before the data module loads them.
struct ReportFixture
{
    using Change = std::function<void(const QDir &reports)>;

    // Members are built in declaration order: home, templates, data, main. So the copy, and any
    // change a test makes, happens before TFrm_Data reads the templates. Moving the data member
    // above templates would load the originals instead.
    explicit ReportFixture(const QString &engine, const Change &change = {})
        : home(engine), templates(copyTemplates(home, change)), data(home.path()), main(data)
    {
    }

    // Static because it runs inside the member initializer list, before the fixture is complete.
    // It returns false at the first file that fails to copy, and then the change is never applied.
    // Only top-level *.xml files are copied.
    static bool copyTemplates(const TestHome &home, const Change &change)
    {
        // Starts at the home folder and moves into Reports. mkdir fails harmlessly if the folder
        // exists, and cd then still succeeds.
        QDir reports(home.path());
        reports.mkdir(QStringLiteral("Reports"));
        reports.cd(QStringLiteral("Reports"));
        for (const QString &file : QDir(ReportsSource).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            if (!QFile::copy(QDir(ReportsSource).filePath(file), reports.filePath(file)))
                return false;
        }
        // An empty std::function means no change was asked for; calling it would throw
        // std::bad_function_call.
        if (change)
            change(reports);
        return true;
    }

    // QVERIFY returns from run only, not from the calling test. A failed statement is recorded,
    // but the caller carries on.
    void run(const QString &sql, const QVariantMap &binds = {}) { QVERIFY(data.RunStatement(data.Qry_Str, sql, binds)); }

    // Extra columns in more override the defaults, because QVariantMap::insert replaces an
    // existing key, so a test can also replace CustCode or Company.
    void addCustomer(const QString &code, const QString &company, const QVariantMap &more = {})
    {
        QVariantMap values{{"CustCode", code}, {"Company", company}, {"f_user", QStringLiteral("Admin")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            values.insert(it.key(), it.value());
        // QVariantMap iterates in key order, which is the same order keys() returns. That keeps
        // the column list and the placeholder list aligned. For the defaults it builds "insert
        // into custom (Company,CustCode,f_user) values (:Company,:CustCode,:f_user)".
        QStringList marks;
        QVariantMap binds;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            marks << QLatin1Char(':') + it.key();
            binds.insert(QLatin1Char(':') + it.key(), it.value());
        }
        run(QStringLiteral("insert into custom (%1) values (%2)").arg(values.keys().join(','), marks.join(',')), binds);
    }

    // The repair date is bound as a QDateTime, so the time of day is stored as well; one test uses
    // it to choose between two orders on different days.
    void addOrder(const QString &customer, const QString &number, const QDateTime &reported)
    {
        run(QStringLiteral("insert into T_Schedule (CustCode, danhao, repairdate, F_User) values (:c, :n, :d, 'Admin')"),
            {{":c", customer}, {":n", number}, {":d", reported}});
    }

    // Logs in and opens the customer browser on every customer.
    void open()
    {
        // Logging in before show matters: the browser form is checked right after show, so it must
        // exist once the main window is shown.
        main.session().logIn(QStringLiteral("Admin"));
        main.show();
        QVERIFY(Frm_Custom);
    }

    // Types the key into the browser's search box and clicks its search button, so the browser
    // list is filtered the way an operator filters it.
    void search(const QString &key)
    {
        typeInto(control<QLineEdit>(Frm_Custom, "Edit_Key"), key);
        control<QPushButton>(Frm_Custom, "Btn_S_Cust")->click();
    }

    // Looks the action up by its object name on the main window, so tests trigger menu commands
    // without opening menus.
    QAction *command(const char *name) const { return main.command(QString::fromLatin1(name)); }

    // home must stay declared first: the other members take their paths from it.
    TestHome home;
    bool templates;
    TFrm_Data data;
    TFrm_Main main;
};

// Runs steps on the preview that opening shows; false when none showed.
bool withPreview(const std::function<void()> &opening, const std::function<void(ReportPreview *)> &steps)
{
    // A thin wrapper that fixes the modal type to ReportPreview, so tests can state what must
    // appear in the preview.
    return withModal<ReportPreview>(opening, steps);
}

// Exports the preview's pages through its button and the file dialog, as the operator does.
void exportPdf(ReportPreview *preview, const QString &path)
{
    // The zero-delay timer fires inside the file dialog's own event loop, because click blocks
    // until that dialog closes. Without the timer, the dialog would wait for input forever.
    QTimer::singleShot(0, [path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The object name check makes sure the timer answers the export dialog and not some other
        // modal window that happens to be active.
        QCOMPARE(dialog->objectName(), QStringLiteral("Dialog_ExportPdf"));
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    control<QToolButton>(preview, "Btn_ExportPdf")->click();
    // Runs after click returns, that is after the dialog was accepted and the export finished.
    QVERIFY(QFile::exists(path));
}

// Answers the next file dialog with a name; with an empty one it checks what is proposed.
void answerFileDialog(const QString &objectName, const QString &path, QString *proposed = nullptr)
{
    // Captures by value, because the timer fires after this function has returned; a reference to
    // path or objectName would dangle by then.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), objectName);
        if (proposed)
            *proposed = QDir(dialog->directory()).filePath(dialog->selectedFiles().value(0).section('/', -1));
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Where an object of the designed template stands: its band and position.
DesignCanvas::Selection findItem(const ReportTemplate &layout, const QString &name)
{
    // Scans the bands and their items in order and returns the first match, so a duplicated name
    // resolves to its earliest occurrence. When nothing matches, it returns a default-constructed
    // Selection.
    for (size_t band = 0; band < layout.bands.size(); ++band) {
        for (size_t item = 0; item < layout.bands[band].items.size(); ++item) {
            if (layout.bands[band].items[item].name == name)
                return {int(band), int(item)};
        }
    }
    return {};
}

// Concatenates the texts of every page in page order, so a test can check content without caring
// where page breaks fall.
QStringList allTexts(const PreparedReport &report)
{
    QStringList texts;
    for (int page = 0; page < report.pageCount(); ++page)
        texts += report.pageTexts(page);
    return texts;
}

} // namespace

// The printed forms from the customer browser: what each form prints for which customers,
// where it stands in the PDF, what a missing or faulty template does.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    // The two rows pick the browser button for each form and a heading line that only that form
    // prints.
    void dispatchFormsForTheListShown_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("heading");
        TestHome::addEngineRows({"installation", "repair"}, [](QTestData &row, int i) {
            row << (i == 0 ? QStringLiteral("BitBtn1") : QStringLiteral("Btn_printwx"))
                << (i == 0 ? QStringLiteral("安装人员:李师傅") : QStringLiteral("安装部门:安装一部"));
        });
    }
    void dispatchFormsForTheListShown()
    {
        QFETCH(QString, engine);
        QFETCH(QString, button);
        QFETCH(QString, heading);
        // Five customers are added, and three of them contain the search key. The forms must cover
        // exactly the three the filtered list shows, and the remaining two must not be printed.
        ReportFixture f(engine);
        QVERIFY(f.templates);
        const QVariantMap details{{"people", QStringLiteral("李师傅")}, {"depart", QStringLiteral("安装一部")},
                                  {"Tel", QStringLiteral("0731-8888")}, {"Address", QStringLiteral("长沙市五一路1号")}};
        f.addCustomer("K1", QStringLiteral("格力空调专卖"), details);
        f.addCustomer("K2", QStringLiteral("张三"), details);
        f.addCustomer("K3", QStringLiteral("格力电器长沙店"), details);
        f.addCustomer("K4", QStringLiteral("格力售后中心"), details);
        f.addCustomer("K5", QStringLiteral("李四"), details);
        f.open();
        f.search(QStringLiteral("格力"));
        // Confirms the filter took effect before printing, so that a wrong page count later points
        // at the printing and not at the search.
        QCOMPARE(f.data.Qry_Cust->recordCount(), 3);

        QTemporaryDir dir;
        const QString exported = dir.filePath(QStringLiteral("forms.pdf"));
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        QVERIFY(withPreview([&] { control<QToolButton>(Frm_Custom, qPrintable(button))->click(); }, [&](ReportPreview *preview) {
            // Three forms at two per page give two pages.
            QCOMPARE(preview->prepared().pageCount(), 2);
            exportPdf(preview, exported);
            // The printer gets the very pages the preview shows.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            // printTo writes to a PDF printer, so the printed output can be compared with the
            // exported file page by page further down.
            QVERIFY(preview->printTo(printer));
        }));

        const PdfText pdf(exported);
        QVERIFY2(pdf.isValid(), qPrintable(pdf.error()));
        QCOMPARE(pdf.pageCount(), 2);
        for (int page = 0; page < 2; ++page)
            QCOMPARE(pdf.pageSize(page).toSize(), QSize(595, 842));
        const QStringList shown{"用户名称格力空调专卖", "用户名称格力电器长沙店", "用户名称格力售后中心"};
        QList<PdfText::Word> names;
        for (const QString &name : shown) {
            const QList<PdfText::Word> found = pdf.find(name);
            // Exactly one hit per name: a duplicate would mean a customer printed twice.
            QCOMPARE(found.size(), 1);
            names << found;
        }
        QVERIFY(pdf.find(QStringLiteral("用户名称张三")).isEmpty());
        // Sorting by page, then by the top of the box, puts the names in print order whatever
        // order find returned them in.
        std::sort(names.begin(), names.end(), [](const PdfText::Word &a, const PdfText::Word &b) {
            return a.page != b.page ? a.page < b.page : a.box.top() < b.box.top();
        });
        // Two forms on the first page, 97 mm apart, the third on top of the second page; each
        // name in its box at (13.9, 27) mm, 45.1 wide and 5 high.
        const double pt = PdfText::PointsPerMm;
        const double formTops[] = {10, 107, 10};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(names[i].page, i < 2 ? 0 : 1);
            // Each form's name cell starts 17 mm below the form's top. The second form starts at
            // 107 mm, so its cell spans 124 to 129 mm down, 13.9 to 59 mm across.
            const QRectF cell(13.9 * pt, (formTops[i] + 17) * pt, 45.1 * pt, 5 * pt);
            QVERIFY2(cell.contains(names[i].box), qPrintable(QStringLiteral("%1 at %2,%3").arg(names[i].text).arg(names[i].box.left()).arg(names[i].box.top())));
            // Besides lying inside the cell, the text must start within 3 points of the cell's
            // left edge, so text that is centred or shifted right fails.
            QVERIFY(names[i].box.left() - cell.left() < 3);
        }
        // Each of the three forms prints the heading and the phone label once.
        QCOMPARE(pdf.find(heading).size(), 3);
        QCOMPARE(pdf.find(QStringLiteral("服务咨询电话:")).size(), 3);

        const PdfText paper(printed);
        QCOMPARE(paper.pageCount(), 2);
        for (int page = 0; page < 2; ++page)
            QCOMPARE(paper.pageText(page), pdf.pageText(page));
    }

    void dispatchFormsPrintTheCompanyInformation_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        TestHome::addEngineRows({"installation", "repair"}, [](QTestData &row, int i) {
            row << (i == 0 ? QStringLiteral("PrintBill") : QStringLiteral("printwx"));
        });
    }
    void dispatchFormsPrintTheCompanyInformation()
    {
        QFETCH(QString, engine);
        QFETCH(QString, command);
        ReportFixture f(engine);
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        f.open();
        // QVERIFY returns void, so it sits in an immediately called inner lambda. The outer lambda
        // can then return the texts; if the preview fails, the list stays empty.
        const auto printed = [&] {
            QStringList texts;
            [&] { QVERIFY(withPreview([&] { f.command(qPrintable(command))->trigger(); },
                                      [&](ReportPreview *preview) { texts = allTexts(preview->prepared()); })); }();
            return texts;
        };
        // The dealer types its own name and telephone into 公司信息.
        MessageRecorder messages;
        // The company dialog's confirmation message is recorded by MessageRecorder instead of
        // blocking the test.
        QVERIFY(withModal<TFrm_Softinfo>([&] { f.command("M_Company")->trigger(); }, [&](TFrm_Softinfo *dialog) {
            typeInto(control<QLineEdit>(dialog, "Edit_name"), QStringLiteral("湘潭美的售后服务部"));
            typeInto(control<QLineEdit>(dialog, "Edit_tel"), QStringLiteral("0732-58123456"));
            control<QPushButton>(dialog, "btn_ok")->click();
        }));
        QCOMPARE(messages.texts(), QStringList{"修改成功!"});
        QStringList texts = printed();
        // Both the service line and the complaint line must carry the new number, and the next
        // check makes sure no number with the earlier area code is left anywhere on the form.
        for (const char *text : {"湘潭美的售后服务部", "服务咨询电话:0732-58123456", "投诉电话:0732-58123456"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), qPrintable(texts.join('|')));
        QVERIFY2(texts.filter(QStringLiteral("0731-")).isEmpty(), qPrintable(texts.join('|')));

        // Changed at another workstation meanwhile: the next print shows the new number.
        OtherWorkstation other(f.home);
        // The update goes through a second connection, not through the fixture's data module. The
        // next print must therefore read the info table again rather than reuse the values it
        // printed before.
        QVERIFY(other.run(QStringLiteral("update info set tel = :tel"), {{":tel", QStringLiteral("0732-58999999")}}));
        texts = printed();
        QVERIFY2(texts.contains(QStringLiteral("服务咨询电话:0732-58999999")), qPrintable(texts.join('|')));
    }

    void longNamesAndAddressesPrintWhole_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("nameLabel");
        QTest::addColumn<QString>("addressLabel");
        // The label and basic-list forms print the bare values, so their label columns are empty
        // and the checks fall back to the name and address alone.
        const QList<QStringList> cases{{"PrintBill", "用户名称", "用户地址"}, {"printwx", "用户名称", "用户地址"},
                                       {"P_Label", "", ""}, {"P_CustBasic", "", ""}};
        TestHome::addEngineRows({"installation", "repair", "labels", "basic list"}, [&](QTestData &row, int i) {
            row << cases[i][0] << cases[i][1] << cases[i][2];
        });
    }
    void longNamesAndAddressesPrintWhole()
    {
        QFETCH(QString, engine);
        QFETCH(QString, command);
        QFETCH(QString, nameLabel);
        QFETCH(QString, addressLabel);
        ReportFixture f(engine);
        // The name and address are long enough to need more than one line in their boxes, which is
        // the case this test exists for.
        const QString name = QStringLiteral("湖南省长沙市天心区格力中央空调专卖店暨售后服务中心第二分部");
        const QString address = QStringLiteral("湖南省长沙市天心区五一大道一百二十八号华远国际中心二十三楼二三零五室");
        f.addCustomer("K1", name, {{"Address", address}, {"Tel", QStringLiteral("0731-8888")}});
        f.addCustomer("K2", QStringLiteral("张三"), {{"Address", QStringLiteral("长沙市五一路1号")}});
        f.open();
        QVERIFY(withPreview([&] { f.command(qPrintable(command))->trigger(); }, [&](ReportPreview *preview) {
            // The lines of one box follow each other: together they hold the whole text.
            const QString shown = allTexts(preview->prepared()).join(QString());
            // Joining without a separator rebuilds a text that was broken over lines, as long as
            // the break adds no characters.
            QVERIFY2(shown.contains(nameLabel + name), qPrintable(shown));
            QVERIFY2(shown.contains(addressLabel + address), qPrintable(shown));
            // The short customer must still print after the long one; this catches a long box
            // pushing later records off the output.
            QVERIFY(shown.contains(QStringLiteral("张三")));
        }));
    }

    void orderFieldsFollowTheCustomerPrinted_data() { TestHome::addEngineRows(); }
    void orderFieldsFollowTheCustomerPrinted()
    {
        QFETCH(QString, engine);
        ReportFixture f(engine);
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        f.addCustomer("K2", QStringLiteral("张三"));
        f.addCustomer("K3", QStringLiteral("李四"));
        // Customer K1 has two orders on different days, K2 has none, and K3 has one. The expected
        // output shows K1's order reported on the earlier day, so "first" is the earliest repair
        // date here.
        f.addOrder("K1", QStringLiteral("WX-2026-01-05-0001"), QDateTime(QDate(2026, 1, 4), QTime(0, 0)));
        f.addOrder("K1", QStringLiteral("WX-2026-01-05-0002"), QDateTime(QDate(2026, 1, 5), QTime(9, 30)));
        f.addOrder("K3", QStringLiteral("WX-2026-01-06-0001"), QDateTime(QDate(2026, 1, 6), QTime(0, 0)));
        f.open();
        // Placing the browser on K2, whose form has empty order fields, lets the test check that
        // printing walks all customers and then puts the cursor back.
        QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K2")));
        const int current = f.data.Qry_Cust->currentRow();

        QStringList texts;
        QVERIFY(withPreview([&] { f.command("printwx")->trigger(); }, [&](ReportPreview *preview) {
            texts = allTexts(preview->prepared());
        }));
        // Each customer's form shows its first order; a customer without orders shows the
        // order fields empty.
        QCOMPARE(texts.filter(QRegularExpression("^单号:")),
                 (QStringList{"单号:WX-2026-01-05-0001", "单号:", "单号:WX-2026-01-06-0001"}));
        // The date prints with a space after the label and without the time, even though the
        // stored order has a time of day.
        QCOMPARE(texts.filter(QRegularExpression("^维修日期:")),
                 (QStringList{"维修日期: 2026-01-04", "维修日期: ", "维修日期: 2026-01-06"}));
        // Printing leaves the browser where it stood.
        QCOMPARE(f.data.Qry_Cust->currentRow(), current);
        // The schedule query holds no rows after printing, so per-customer order lookups do not
        // leave data behind in the browser's order query.
        QCOMPARE(f.data.Qry_Schedule->recordCount(), 0);
    }

    void goodsLinesPrintUnderTheirCustomer_data() { TestHome::addEngineRows(); }
    void goodsLinesPrintUnderTheirCustomer()
    {
        QFETCH(QString, engine);
        // A dealer's label form with the goods lines of each installation order under the name.
        ReportFixture f(engine, [](const QDir &reports) {
            // This replaces the delivered label form with a template whose detail band runs over
            // mx under a master band over S. The field references are written in mixed case, and
            // the expected output shows they resolve anyway.
            QFile file(reports.filePath(QStringLiteral("frx_label.xml")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"(<report version="1">
  <band type="MasterData" height="10" dataset="S"><text left="0" top="0" width="100" height="5">[S."Company"]</text></band>
  <band type="DetailData" height="6" dataset="mx"><text left="10" top="0" width="100" height="5">[MX."GoodsName"] x [mx.number]</text></band>
</report>)");
        });
        f.addCustomer("K1", QStringLiteral("格力空调专卖"), {{"batch", QStringLiteral("AZ-2026-01-05-0001")}});
        f.addCustomer("K2", QStringLiteral("张三"), {{"batch", QStringLiteral("AZ-2026-01-05-0002")}});
        f.run(QStringLiteral("insert into T_BillDetail (batch, GoodsName, Number) values ('AZ-2026-01-05-0001', '挂机 KFR-35GW', 2)"));
        f.run(QStringLiteral("insert into T_BillDetail (batch, GoodsName, Number) values ('AZ-2026-01-05-0001', '柜机 KFR-72LW', 1)"));
        // The third goods line belongs to a batch no customer has, so it must appear under nobody.
        f.run(QStringLiteral("insert into T_BillDetail (batch, GoodsName, Number) values ('AZ-2026-01-05-0003', '别人的', 1)"));
        f.open();
        QVERIFY(withPreview([&] { f.command("P_Label")->trigger(); }, [&](ReportPreview *preview) {
            // Goods lines follow their own customer's name, and K2, which has no goods lines,
            // prints its name alone.
            QCOMPARE(allTexts(preview->prepared()), (QStringList{"格力空调专卖", "挂机 KFR-35GW x 2", "柜机 KFR-72LW x 1", "张三"}));
        }));
    }

    void customersToPrint_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("printed");
        // Expected names per scope: index 0 prints the whole list, 1 prints the current row only,
        // 2 prints the selected rows.
        const QList<QStringList> printed{{"甲", "乙", "丙"}, {"乙"}, {"甲", "丙"}};
        TestHome::addEngineRows({"all of the list", "current customer", "selected rows"},
                                [&](QTestData &row, int i) { row << i << printed[i]; });
    }
    void customersToPrint()
    {
        QFETCH(QString, engine);
        QFETCH(int, scope);
        QFETCH(QStringList, printed);
        ReportFixture f(engine);
        f.addCustomer("K1", QStringLiteral("甲"));
        f.addCustomer("K2", QStringLiteral("乙"));
        f.addCustomer("K3", QStringLiteral("丙"));
        f.open();
        // Sorting by code fixes the row order to K1, K2, K3, so rows 0, 1 and 2 are known
        // customers.
        f.data.Qry_Cust->setSort(QStringLiteral("CustCode"));
        DataGrid *grid = Frm_Custom->Grid_Cust();
        // The current row is row 1, which decides the current-customer scope.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        if (scope == 2) {
            // ClearAndSelect then Select leaves rows 0 and 2 selected, while the current row 1
            // stays outside the selection.
            grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QVERIFY(withPreview([&] { f.command("P_Label")->trigger(); }, [&](ReportPreview *preview) {
            auto *choice = control<QComboBox>(preview, "Combo_Scope");
            // All of the list unless the operator chooses otherwise.
            QCOMPARE(choice->currentText(), QStringLiteral("全部用户"));
            choice->setCurrentIndex(scope);
            // setCurrentIndex does not emit activated, which is emitted only for user interaction.
            // The signal is emitted by hand so the preview reacts as if the operator had chosen
            // the scope.
            emit choice->activated(scope);
            // The pattern keeps only lines that are exactly one of the three names, and the order
            // of the expected list checks the print order too.
            QCOMPARE(allTexts(preview->prepared()).filter(QRegularExpression("^[甲乙丙]$")), printed);
        }));
    }

    void missingTemplateGivesEmptyPreview_data() { TestHome::addEngineRows(); }
    void missingTemplateGivesEmptyPreview()
    {
        QFETCH(QString, engine);
        // Only the label template is removed; the others stay, so the test tells one missing file
        // apart from a failed load.
        ReportFixture f(engine, [](const QDir &reports) { QVERIFY(QFile::remove(reports.filePath(QStringLiteral("frx_label.xml")))); });
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        MessageRecorder messages;
        f.open();
        // A missing template loads as an empty layout without stopping the data module or the
        // other templates.
        QVERIFY(f.data.frx_label.layout().isEmpty());
        QVERIFY(!f.data.frx_AN.layout().isEmpty());
        QVERIFY(!f.data.frx_user.layout().isEmpty());
        QVERIFY(withPreview([&] { f.command("P_Label")->trigger(); }, [&](ReportPreview *preview) {
            QCOMPARE(preview->prepared().pageCount(), 0);
            // The preview still opens, and with no pages it shows a status text and disables
            // printing and export.
            QCOMPARE(control<QLabel>(preview, "Label_Status")->text(), QStringLiteral("没有可打印的页面"));
            QVERIFY(!control<QToolButton>(preview, "Btn_Print")->isEnabled());
            QVERIFY(!control<QToolButton>(preview, "Btn_ExportPdf")->isEnabled());
        }));
        // No message box appears at start-up or when printing, so a missing template is reported
        // only inside the preview.
        QVERIFY(messages.texts().isEmpty());
    }

    void withoutReportsFolderTheDeliveredTemplatesPrint_data() { TestHome::addEngineRows(); }
    void withoutReportsFolderTheDeliveredTemplatesPrint()
    {
        QFETCH(QString, engine);
        // A program folder given with --home holds no Reports/ of its own.
        ReportFixture f(engine, [](const QDir &reports) { QVERIFY(QDir(reports).removeRecursively()); });
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        f.open();
        QCOMPARE(f.data.frx_label.fileName(),
                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Reports/frx_label.xml")));
        QVERIFY(withPreview([&] { f.command("P_Label")->trigger(); }, [&](ReportPreview *preview) {
            // The fallback template prints one page for the single customer.
            QCOMPARE(preview->prepared().pageCount(), 1);
            QVERIFY(allTexts(preview->prepared()).contains(QStringLiteral("格力空调专卖")));
        }));
    }

    void faultyTemplateGivesOneMessageAndNoPages_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        // Made here, never kept as a file: 50,000 nested elements (350 KB), once enough to
        // exhaust the stack at every start.
        const int deep = 50000;
        // 50,000 opening and 50,000 closing tags, followed by the closing report tag. This row
        // replaces the real closing tag with them, so the elements sit inside the report element
        // far beyond the nesting limit.
        const QString nested = QStringLiteral("<x>").repeated(deep) + QStringLiteral("</x>").repeated(deep) + QStringLiteral("</report>");
        const QString declaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)");
        // Each row has a search text, its replacement, the expected start of the message and the
        // expected end. The first two rows end with an empty string, which endsWith always
        // accepts.
        const QList<QStringList> cases{
            {"[S.&quot;Company&quot;]", "[S.&quot;Compny&quot;]",
             R"(报表 frx_bill1.xml 中的表达式 [S."Compny"] 有误: 数据集 "S" 没有字段 "Compny")", ""},
            {"[W.&quot;danhao&quot;]", "[X.&quot;danhao&quot;]", R"(报表 frx_bill1.xml 中的表达式 [X."danhao"] 有误: 没有数据集 "X")", ""},
            {"</report>", "", "报表模板 frx_bill1.xml 无法读取: 第 ", ""},
            {"</report>", nested, "报表模板 frx_bill1.xml 无法读取: 第 ", "元素嵌套超过 64 层"},
            {declaration, declaration + R"(<!DOCTYPE report [<!ENTITY dealer "长沙格力">]>)",
             "报表模板 frx_bill1.xml 无法读取: 第 ", "模板中不允许文档类型定义 (DTD)"},
        };
        // The third row replaces the closing tag with nothing, which leaves a truncated document.
        TestHome::addEngineRows({"unknown field", "unknown data set", "damaged file", "nested too deep", "document type"},
                                [&](QTestData &row, int i) { row << cases[i][0] << cases[i][1] << cases[i][2] << cases[i][3]; });
    }
    void faultyTemplateGivesOneMessageAndNoPages()
    {
        QFETCH(QString, engine);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        ReportFixture f(engine, [&](const QDir &reports) {
            QFile file(reports.filePath(QStringLiteral("frx_bill1.xml")));
            // Reads the delivered file, edits it in memory, and rewrites it with Truncate. Without
            // Truncate, a shorter result would keep the tail of the old file.
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString xml = QString::fromUtf8(file.readAll()).replace(from, to);
            file.close();
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(xml.toUtf8());
        });
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        // Loading at start-up says nothing, and the program starts.
        MessageRecorder messages;
        f.open();
        // A faulty template must neither stop start-up nor show a message there; the fault
        // surfaces only when the form is used.
        QVERIFY(f.main.isVisible());
        QVERIFY(messages.texts().isEmpty());
        const bool shown = withPreview([&] { f.command("PrintBill")->trigger(); }, [](ReportPreview *) {});
        // The faulty form opens no preview at all, in contrast to the missing template, which
        // opens an empty one.
        QVERIFY(!shown);
        // One message only, so the error is not repeated per record or per expression.
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.lastText().startsWith(message), qPrintable(messages.lastText()));
        QVERIFY2(messages.lastText().endsWith(reason), qPrintable(messages.lastText()));
        // The other forms print as ever.
        QVERIFY(withPreview([&] { f.command("printwx")->trigger(); }, [](ReportPreview *preview) {
            // The other forms come from intact templates and must still print one page for the
            // single customer.
            QCOMPARE(preview->prepared().pageCount(), 1);
        }));
    }

    void basicListRunsOverLandscapePages_data() { TestHome::addEngineRows(); }
    void basicListRunsOverLandscapePages()
    {
        QFETCH(QString, engine);
        ReportFixture f(engine);
        // Generates 100 customers directly in the database. Sorting by id then makes customer 1
        // come first and customer 100 last.
        QVERIFY(generateCustomers(f.data.database(), 100));
        f.open();
        f.data.Qry_Cust->setSort(QStringLiteral("CustID"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.pdf"));
        // Taken before printing, so the footer date can be checked against a window that also
        // covers a test running over midnight.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(withPreview([&] { f.command("P_CustBasic")->trigger(); }, [&](ReportPreview *preview) {
            // 14 customers under the title, then 15 a page.
            QCOMPARE(preview->prepared().pageCount(), 7);
            exportPdf(preview, path);
        }));
        const PdfText pdf(path);
        QVERIFY2(pdf.isValid(), qPrintable(pdf.error()));
        QCOMPARE(pdf.pageCount(), 7);
        const double pt = PdfText::PointsPerMm;
        const QRegularExpression footer(QStringLiteral("^打印日期(\\d{4}-\\d\\d-\\d\\d)$"));
        for (int page = 0; page < 7; ++page) {
            // Landscape A4 in points: 842 wide, 595 high.
            QCOMPARE(pdf.pageSize(page).toSize(), QSize(842, 595));
            const QString text = pdf.pageText(page);
            // The column header under the title on the first page, on top of the others.
            const double headerTop = (10 + (page == 0 ? 14 : 0) + 4) * pt;
            for (const QString &title : {"用户名称", "固定电话", "地址", "型号", "备注信息"}) {
                int onPage = 0;
                for (const PdfText::Word &word : pdf.find(title)) {
                    // find may also return words that merely contain a title, so only exact
                    // matches on this page are counted, and each title must appear there once.
                    if (word.page == page && word.text == title) {
                        ++onPage;
                        QVERIFY(word.box.top() >= headerTop && word.box.bottom() <= headerTop + 5 * pt);
                    }
                }
                QCOMPARE(onPage, 1);
            }
            QList<PdfText::Word> dates;
            for (const PdfText::Word &word : pdf.words()) {
                if (word.page == page && footer.match(word.text).hasMatch())
                    dates << word;
            }
            QCOMPARE(dates.size(), 1);
            // The footer stands on the bottom margin: 6 mm high above the last 10 mm.
            QVERIFY(dates[0].box.top() >= (210 - 16) * pt && dates[0].box.bottom() <= 200 * pt);
            const QDate printedOn = QDate::fromString(footer.match(dates[0].text).captured(1), Qt::ISODate);
            QVERIFY(printedOn >= before.date() && printedOn <= QDate::currentDate());
            // Besides the date word, the page text must carry a time of day after the date, so the
            // footer prints a full timestamp.
            QVERIFY(text.contains(QRegularExpression(QStringLiteral("打印日期\\S+ \\d\\d:\\d\\d:\\d\\d"))));
        }
        // The trailing space keeps "用户1" from matching "用户10" or "用户100".
        QVERIFY(pdf.pageText(0).contains(QStringLiteral("用户1 ")));
        QVERIFY(pdf.pageText(6).contains(QStringLiteral("用户100 ")));
        // Customer 100 is on the last page only, which checks that the last page holds the end of
        // the list.
        QVERIFY(!pdf.pageText(5).contains(QStringLiteral("用户100 ")));
    }

    void designerChangeIsPrintedNext_data() { TestHome::addEngineRows(); }
    void designerChangeIsPrintedNext()
    {
        QFETCH(QString, engine);
        ReportFixture f(engine);
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        f.open();
        const QString file = f.home.filePath(QStringLiteral("Reports/frx_bill1.xml"));
        MessageRecorder messages;
        QRectF savedGeometry;
        // Judging by its window title, command N55 opens the designer on frx_bill1.xml, the
        // template behind frx_AN.
        QVERIFY(withModal<ReportDesigner>([&] { f.command("N55")->trigger(); }, [&](ReportDesigner *designer) {
            QVERIFY(QTest::qWaitForWindowActive(designer));
            QCOMPARE(designer->windowTitle(), QStringLiteral("报表设计 - frx_bill1.xml"));
            auto *canvas = control<DesignCanvas>(designer, "Canvas_Page");
            const DesignCanvas::Selection name = findItem(designer->layout(), QStringLiteral("Memo6"));
            QVERIFY(name.band >= 0);
            // Click the name box, then drag it 10 mm to the right and 2 mm down.
            const QPointF start = canvas->itemRect(name.band, name.item).center();
            const double s = canvas->pixelsPerMm();
            QTest::mouseClick(canvas, Qt::LeftButton, {}, start.toPoint());
            // Clicking an object selects it and switches the property pane to the item page, where
            // its text is edited.
            QCOMPARE(canvas->selection(), name);
            QCOMPARE(control<QStackedWidget>(designer, "Stack_Properties")->currentWidget()->objectName(), QStringLiteral("Page_ItemProps"));
            auto *text = control<QPlainTextEdit>(designer, "Edit_Text");
            QCOMPARE(text->toPlainText(), QStringLiteral("用户名称[S.\"Company\"]"));
            // A press, two moves and a release make the drag. With one move only, any drag
            // threshold might not be crossed.
            QTest::mousePress(canvas, Qt::LeftButton, {}, start.toPoint());
            QTest::mouseMove(canvas, (start + QPointF(5 * s, s)).toPoint());
            QTest::mouseMove(canvas, (start + QPointF(10 * s, 2 * s)).toPoint());
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, (start + QPointF(10 * s, 2 * s)).toPoint());
            const auto geometry = [&] { return designer->layout().bands[size_t(name.band)].items[size_t(name.item)].geometry; };
            // The item starts at 3.9 mm left and 17 mm top, as the undo below shows. After the
            // drag it is at 13.9 and 19, within 0.15 mm of pixel rounding.
            QVERIFY(qAbs(geometry().left() - 13.9) < 0.15 && qAbs(geometry().top() - 19) < 0.15);
            QCOMPARE(control<QDoubleSpinBox>(designer, "Edit_Left")->value(), geometry().left());
            // Two arrow presses are one step: half a millimetre each.
            QTest::keyClick(canvas, Qt::Key_Left);
            QTest::keyClick(canvas, Qt::Key_Left);
            // Two arrow presses move the item from 13.9 to 12.9 mm.
            QVERIFY(qAbs(geometry().left() - 12.9) < 0.15);
            typeInto(text, QStringLiteral("客户名称:[s.company]"));
            QCOMPARE(designer->layout().bands[size_t(name.band)].items[size_t(name.item)].text, QStringLiteral("客户名称:[s.company]"));
            // A trailing asterisk in the title marks unsaved changes.
            QVERIFY(designer->windowTitle().endsWith(QStringLiteral(" *")));
            // Undo takes back the text, then the arrows, then the drag; redo brings them again.
            QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(designer->layout().bands[size_t(name.band)].items[size_t(name.item)].text, QStringLiteral("用户名称[S.\"Company\"]"));
            QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(qAbs(geometry().left() - 13.9) < 0.15);
            QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
            // Three undos restore the original geometry, and the title loses its asterisk, because
            // the layout again matches the file.
            QVERIFY(qAbs(geometry().left() - 3.9) < 0.15 && qAbs(geometry().top() - 17) < 0.15);
            QVERIFY(!designer->windowTitle().endsWith(QStringLiteral(" *")));
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
            // Three redos restore the text, the arrow steps and the drag, so undo and redo keep
            // the same order.
            QVERIFY(qAbs(geometry().left() - 12.9) < 0.15);
            QCOMPARE(text->toPlainText(), QStringLiteral("客户名称:[s.company]"));
            // The width typed in its box; the band made higher in its own.
            auto *width = control<QDoubleSpinBox>(designer, "Edit_Width");
            width->setValue(60);
            QCOMPARE(geometry().width(), 60.0);
            // Taken after the width change, so the saved file is compared with the exact final
            // geometry.
            savedGeometry = geometry();
            control<QToolButton>(designer, "Btn_Save")->click();
            QVERIFY(!designer->windowTitle().endsWith(QStringLiteral(" *")));
        }));
        // The file holds the object as the designer left it.
        ReportTemplate saved;
        QFile savedFile(file);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        QString error;
        // Reads the file with the same XML reader the program uses, so the check fails if the
        // saved file cannot be loaded back.
        QVERIFY2(ReportXml::read(savedFile, &saved, &error), qPrintable(error));
        const DesignCanvas::Selection inFile = findItem(saved, QStringLiteral("Memo6"));
        QCOMPARE(saved.bands[size_t(inFile.band)].items[size_t(inFile.item)].text, QStringLiteral("客户名称:[s.company]"));
        QCOMPARE(saved.bands[size_t(inFile.band)].items[size_t(inFile.item)].geometry, savedGeometry);
        QVERIFY(withPreview([&] { f.command("PrintBill")->trigger(); }, [](ReportPreview *preview) {
            // The edited expression uses lower-case names, and it still resolves to the customer's
            // company.
            QVERIFY(allTexts(preview->prepared()).contains(QStringLiteral("客户名称:格力空调专卖")));
        }));
        // The next start loads the saved template.
        TFrm_Data restarted(f.home.path());
        const DesignCanvas::Selection name = findItem(restarted.frx_AN.layout(), QStringLiteral("Memo6"));
        QCOMPARE(restarted.frx_AN.layout().bands[size_t(name.band)].items[size_t(name.item)].text, QStringLiteral("客户名称:[s.company]"));
        // The preview is built directly from the restarted data module, without the main window,
        // and prepare must succeed.
        ReportPreview preview(restarted, restarted.frx_AN.layout(), restarted.frx_AN.displayName());
        QVERIFY(preview.prepare());
        QVERIFY(allTexts(preview.prepared()).contains(QStringLiteral("客户名称:格力空调专卖")));
    }

    // A program folder without templates of its own (a new user's data folder) reads the
    // delivered ones; a change in the designer goes to the program folder with the other
    // templates beside it, and the delivered file stays as delivered.
    void deliveredTemplateIsChangedInTheProgramFolder_data() { TestHome::addEngineRows(); }
    void deliveredTemplateIsChangedInTheProgramFolder()
    {
        QFETCH(QString, engine);
        // Removing Reports makes the data module read the templates delivered beside the
        // executable.
        ReportFixture f(engine, [](const QDir &reports) { QVERIFY(QDir(reports).removeRecursively()); });
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        f.open();
        const QDir delivered(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Reports")));
        QCOMPARE(f.data.frx_AN.fileName(), delivered.filePath(QStringLiteral("frx_bill1.xml")));
        // An unreadable file gives an empty array, so a missing delivered file would fail the
        // comparison instead of crashing.
        const auto contents = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray deliveredBefore = contents(delivered.filePath(QStringLiteral("frx_bill1.xml")));
        MessageRecorder messages;
        QVERIFY(withModal<ReportDesigner>([&] { f.command("N55")->trigger(); }, [&](ReportDesigner *designer) {
            QVERIFY(QTest::qWaitForWindowActive(designer));
            auto *canvas = control<DesignCanvas>(designer, "Canvas_Page");
            const DesignCanvas::Selection name = findItem(designer->layout(), QStringLiteral("Memo6"));
            QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->itemRect(name.band, name.item).center().toPoint());
            typeInto(control<QPlainTextEdit>(designer, "Edit_Text"), QStringLiteral("客户名称:[s.company]"));
            control<QToolButton>(designer, "Btn_Save")->click();
            QVERIFY(!designer->windowTitle().endsWith(QStringLiteral(" *")));
        }));
        // No message of any kind during saving, including a write error or a question.
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QCOMPARE(contents(delivered.filePath(QStringLiteral("frx_bill1.xml"))), deliveredBefore);
        const QDir own(f.home.filePath(QStringLiteral("Reports")));
        // All delivered templates are copied next to the changed one, so the program folder holds
        // a complete set afterwards.
        QCOMPARE(own.entryList(QDir::Files), delivered.entryList(QDir::Files));
        QVERIFY(contents(own.filePath(QStringLiteral("frx_bill1.xml"))).contains("客户名称:[s.company]"));
        TFrm_Data restarted(f.home.path());
        // After a restart, the program folder's own files take precedence over the delivered ones.
        QCOMPARE(restarted.frx_AN.fileName(), own.filePath(QStringLiteral("frx_bill1.xml")));
        QCOMPARE(restarted.frx_label.fileName(), own.filePath(QStringLiteral("frx_label.xml")));
        // The copied label template is loadable, not only present.
        QVERIFY(!restarted.frx_label.layout().bands.empty());
    }

    void newReportIsDesignedAndSavedUnderAName_data() { TestHome::addEngineRows(); }
    void newReportIsDesignedAndSavedUnderAName()
    {
        QFETCH(QString, engine);
        ReportFixture f(engine, [](const QDir &reports) { QVERIFY(QFile::remove(reports.filePath(QStringLiteral("frx_label.xml")))); });
        f.addCustomer("K1", QStringLiteral("格力空调专卖"));
        f.addCustomer("K2", QStringLiteral("张三"));
        f.open();
        const QString file = f.home.filePath(QStringLiteral("Reports/frx_label.xml"));
        QString proposed;
        // With the label template removed, command N53 opens an empty designer, and the save must
        // then ask for a file name.
        QVERIFY(withModal<ReportDesigner>([&] { f.command("N53")->trigger(); }, [&](ReportDesigner *designer) {
            // An empty A4 portrait page with margins of 10.
            QVERIFY(designer->layout().bands.empty());
            QCOMPARE(control<QStackedWidget>(designer, "Stack_Properties")->currentWidget()->objectName(), QStringLiteral("Page_PageProps"));
            QCOMPARE(control<QDoubleSpinBox>(designer, "Edit_PaperWidth")->value(), 210.0);
            QCOMPARE(control<QDoubleSpinBox>(designer, "Edit_PaperHeight")->value(), 297.0);
            QCOMPARE(control<QDoubleSpinBox>(designer, "Edit_MarginLeft")->value(), 10.0);
            // A field from the list becomes a text object of a new data band over the customers.
            auto *fields = control<QTreeWidget>(designer, "Tree_Fields");
            // MatchRecursive finds the field below its data set node; value(0) gives null if it is
            // absent, which the next check catches.
            QTreeWidgetItem *company = fields->findItems(QStringLiteral("Company"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
            QVERIFY(company);
            fields->setCurrentItem(company);
            // Double-clicking creates a master data band over the field's data set, with one text
            // object that references the field.
            emit fields->itemDoubleClicked(company, 0);
            QCOMPARE(designer->layout().bands.size(), size_t(1));
            const ReportBand &band = designer->layout().bands[0];
            QCOMPARE(band.type, ReportBand::Type::MasterData);
            QCOMPARE(band.dataSet, QStringLiteral("S"));
            QCOMPARE(band.items.size(), size_t(1));
            QCOMPARE(band.items[0].text, QStringLiteral("[S.\"Company\"]"));
            QCOMPARE(band.items[0].fontFamily, QStringLiteral("Arial"));
            QCOMPARE(band.items[0].fontSize, 13);
            // The answer must be armed before clicking save, because the save dialog blocks until
            // accepted. The same path is both the proposal check and the answer.
            answerFileDialog(QStringLiteral("Dialog_SaveTemplate"), file, &proposed);
            control<QToolButton>(designer, "Btn_Save")->click();
        }));
        // The proposed name is the label template's own path, in the program folder's Reports.
        QCOMPARE(proposed, file);
        QVERIFY(QFile::exists(file));
        QVERIFY(withPreview([&] { f.command("P_Label")->trigger(); }, [](ReportPreview *preview) {
            // The new template is printed by the label command without a restart, once per
            // customer and nothing else.
            QCOMPARE(allTexts(preview->prepared()), (QStringList{"格力空调专卖", "张三"}));
        }));
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        const QList<std::tuple<int, bool, bool>> cases{
            {QMessageBox::Cancel, false, false}, {QMessageBox::No, true, false}, {QMessageBox::Yes, true, true}};
        TestHome::addEngineRows({"cancel", "discard", "save"}, [&](QTestData &row, int i) {
            row << std::get<0>(cases[i]) << std::get<1>(cases[i]) << std::get<2>(cases[i]);
        });
    }
    void closingWithChangesAsks()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        ReportFixture f(engine);
        f.open();
        QFile file(f.home.filePath(QStringLiteral("Reports/frx_user.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        MessageRecorder messages;
        // The prepared answer is given to the question the designer asks when closing with unsaved
        // changes.
        messages.answerNext(QMessageBox::StandardButton(answer));
        bool stillOpen = false;
        QVERIFY(withModal<ReportDesigner>([&] { f.command("N29")->trigger(); }, [&](ReportDesigner *designer) {
            QVERIFY(QTest::qWaitForWindowActive(designer));
            auto *canvas = control<DesignCanvas>(designer, "Canvas_Page");
            // Sets the selection directly rather than by clicking, so the arrow key moves Memo8 by
            // one step.
            canvas->setSelection(findItem(designer->layout(), QStringLiteral("Memo8")));
            QTest::keyClick(canvas, Qt::Key_Down);
            // Escape asks to close. After Cancel the designer is still visible, and undoing the
            // move removes the unsaved state so it can close.
            QTest::keyClick(designer, Qt::Key_Escape);
            stillOpen = designer->isVisible();
            // Taken back, the designer closes without asking again.
            if (stillOpen)
                QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
        }));
        // Exactly one question is asked, even in the Cancel case, where the designer closes later
        // after the undo.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("报表模板已修改, 是否保存?")});
        QCOMPARE(stillOpen, !closed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file changes only when Yes was answered.
        QCOMPARE(file.readAll() != before, saved);
        const DesignCanvas::Selection moved = findItem(f.data.frx_user.layout(), QStringLiteral("Memo8"));
        // The in-memory template follows the file: after a save, Memo8 sits 0.5 mm lower,
        // otherwise it stays at 0.
        QCOMPARE(f.data.frx_user.layout().bands[size_t(moved.band)].items[size_t(moved.item)].geometry.top(), saved ? 0.5 : 0.0);
    }
};

// Creates the application object and runs every private slot of TestReports as a test, together
// with its data function.
QTEST_MAIN(TestReports)
#include "TestReports.moc"
