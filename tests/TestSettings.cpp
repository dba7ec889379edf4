/*
 * Tests the options dialog, opened by command N5, and the company information dialog, opened by
 * Sys_Company and M_Company, from a shown main window, once per engine. Fixture pairs the test
 * database with a TFrm_Main built over its data and logged in as Admin. Each test types into the
 * dialog's boxes, saves or exits, and then checks the T_SoftInfo or info rows and the main window
 * title. Some cases insert the row from another workstation while the dialog is open, to show that
 * saving still leaves exactly one row.
 */
#include "MessageRecorder.h"
#include "OtherWorkstation.h"
#include "Session.h"
#include "TFrm_Main.h"
#include "TFrm_Softinfo.h"
#include "Tfrm_optionsetup.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

// The options (program name) and the company information, reached through the main window's
// commands, with what they leave in T_SoftInfo and info.
class TestSettings : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        // The base class is constructed before the member, so data exists when main is built over
        // it.
        explicit Fixture(const QString &engine) : TestDatabase(engine), main(data)
        {
            main.session().logIn(QStringLiteral("Admin"));
        }

        TFrm_Main main;

        // Looks up one of the main window's actions by name.
        QAction *command(const char *name) const { return main.command(QString::fromLatin1(name)); }
    };

    // Listed in the same order as infoColumns, so box texts and row values compare position by
    // position.
    static constexpr const char *InfoBoxes[] = {"Edit_name", "Edit_user", "Edit_address", "Edit_zip", "Edit_tel", "Edit_fax"};
    static QString infoColumns() { return QStringLiteral("Company, Regname, Address, Postcode, tel, fax"); }

    static QStringList boxTexts(const TFrm_Softinfo *dialog)
    {
        QStringList texts;
        for (const char *box : InfoBoxes)
            texts << control<QLineEdit>(dialog, box)->text();
        return texts;
    }

    // Turns a row into strings; a null value becomes an empty string.
    static QStringList texts(const QVariantList &values)
    {
        QStringList list;
        for (const QVariant &value : values)
            list << value.toString();
        return list;
    }

private slots:
    void programName_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("createdMeanwhile");
        const QStringList cases = {"blanks around", "as long as the column", "settings row written meanwhile"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            // Cases 0 and 2 type a name with surrounding blanks, a quote and a backslash. Case 1
            // types one character repeated 50 times.
            row << (i == 1 ? QString(50, QChar(0x6D4B)) : QStringLiteral("  家电'售后\\管理  ")) << (i == 2);
        });
    }

    void programName()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(bool, createdMeanwhile);
        Fixture f(engine);
        if (createdMeanwhile)
            f.run(QStringLiteral("delete from T_SoftInfo"));
        f.main.show();
        // Holds the first row's SoftName and Version. With no row it is an empty list, and
        // value(0) gives an empty name.
        QVariantList before = f.rows(QStringLiteral("select SoftName, Version from T_SoftInfo")).value(0);
        MessageRecorder recorder;
        QVERIFY(withModal<Tfrm_optionsetup>([&] { f.command("N5")->trigger(); }, [&](Tfrm_optionsetup *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("选项设置"));
            auto *name = control<QLineEdit>(dialog, "edit_programname");
            QCOMPARE(name->text(), before.value(0).toString());
            // Focus starts in the name box.
            QCOMPARE(dialog->focusWidget(), name);
            if (createdMeanwhile) {
                // A database without the row: another workstation stores it while this one types.
                OtherWorkstation other(f.home);
                QVERIFY(other.run(QStringLiteral("insert into T_SoftInfo (SoftName, Version, autocoding) values ('别处', ' V2.0', 1)")));
                // The expected version becomes the other workstation's ' V2.0'.
                before = {QStringLiteral("别处"), QStringLiteral(" V2.0")};
            }
            typeInto(name, typed);
            control<QPushButton>(dialog, "Button1")->click();
            QCOMPARE(recorder.texts(), QStringList{"修改成功"});
            QCOMPARE(recorder.messages().first().kind, MessageBoxes::Kind::Plain);
            // The dialog stays open on the name as stored.
            QVERIFY(dialog->isVisible());
            // After saving, the box shows the stored name, with its blanks trimmed.
            QCOMPARE(name->text(), typed.trimmed());
            control<QPushButton>(dialog, "Button2")->click();
            QVERIFY(!dialog->isVisible());
        }));
        // The stored name is the trimmed text and the version is untouched, so the save updated
        // the row rather than adding one.
        QCOMPARE(f.rows(QStringLiteral("select SoftName, Version from T_SoftInfo")).value(0), (QVariantList{typed.trimmed(), before[1]}));
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_SoftInfo")), 1);
        // The title follows at once, the version directly after the name.
        QVERIFY(f.main.windowTitle().startsWith(typed.trimmed() + before[1].toString()));
    }

    void companyInformation_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("rowExists");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("createdMeanwhile");
        const QStringList cases = {"row changed", "first save creates the row", "exit leaves the row",
                                   "row written meanwhile"};
        // rowExists is true for cases 0 and 2, confirm is false only for case 2, and
        // createdMeanwhile is true only for case 3.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) { row << (i != 1 && i != 3) << (i != 2) << (i == 3); });
    }

    void companyInformation()
    {
        QFETCH(QString, engine);
        QFETCH(bool, rowExists);
        QFETCH(bool, confirm);
        QFETCH(bool, createdMeanwhile);
        Fixture f(engine);
        f.run(QStringLiteral("delete from info"));
        if (rowExists) {
            // Written by another workstation after this one started.
            TFrm_Data other(f.home.path());
            QVERIFY(other.RunStatement(other.Qry_Str,
                                       QStringLiteral("insert into info (Company, Regname, Address, Postcode, tel, fax, Version, name) "
                                                      "values ('旧公司', '老王', '旧地址', '410000', '0731-1', '0731-2', 'v1', '联系人')")));
        }
        // The program's own data module is the one the windows reach.
        Frm_Data = &f.data;
        // Empty when info has no row.
        const QStringList before = texts(f.rows(QStringLiteral("select ") + infoColumns() + QStringLiteral(" from info")).value(0));
        // Tests blanks and a quote and backslash, 20 and 50 repeated characters, a padded
        // postcode, and an empty fax.
        const QStringList typed = {QStringLiteral(" 长沙'格力\\空调 "), QString(20, QChar(0x738B)), QString(50, QChar(0x8DEF)),
                                   QStringLiteral(" 410001 "), QStringLiteral("0731-88888888"), QString()};
        f.main.show();
        MessageRecorder recorder;
        // The menu item runs the company information command.
        QVERIFY(withModal<TFrm_Softinfo>([&] { f.command("Sys_Company")->trigger(); }, [&](TFrm_Softinfo *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("公司信息"));
            // Without a row all six boxes are empty.
            QCOMPARE(boxTexts(dialog), rowExists ? before : QStringList(6));
            for (int i = 0; i < 6; ++i)
                typeInto(control<QLineEdit>(dialog, InfoBoxes[i]), typed[i]);
            if (createdMeanwhile) {
                // Another workstation stores the first row while this one types: there is still one.
                OtherWorkstation other(f.home);
                // This row sets only Company, Version and name.
                QVERIFY(other.run(QStringLiteral("insert into info (Company, Version, name) values ('别处', 'v1', '联系人')")));
            }
            control<QPushButton>(dialog, confirm ? "btn_ok" : "btn_exit")->click();
            QVERIFY(!dialog->isVisible());
        }));
        // Only confirming shows the success message.
        QCOMPARE(recorder.texts(), confirm ? QStringList{"修改成功!"} : QStringList());
        QStringList expected = before;
        if (confirm) {
            expected.clear();
            for (const QString &text : typed)
                expected << text.trimmed();
        }
        // Exiting without an existing row leaves info empty; otherwise there is exactly one row.
        QCOMPARE(f.count(QStringLiteral("select count(*) from info")), rowExists || confirm ? 1 : 0);
        QCOMPARE(texts(f.rows(QStringLiteral("select ") + infoColumns() + QStringLiteral(" from info")).value(0)), expected);
        // Version and name are not among the dialog's boxes, so saving keeps them.
        if (rowExists || createdMeanwhile)
            QCOMPARE(f.rows(QStringLiteral("select Version, name from info")).value(0), (QVariantList{"v1", "联系人"}));

        // Opened again, the dialog shows what was stored.
        QVERIFY(withModal<TFrm_Softinfo>([&] { f.command("M_Company")->trigger(); }, [&](TFrm_Softinfo *dialog) {
            // A second command opens the same dialog, showing the stored values or six empty
            // boxes.
            QCOMPARE(boxTexts(dialog), rowExists || confirm ? expected : QStringList(6));
        }));
    }
};

QTEST_MAIN(TestSettings)
#include "TestSettings.moc"
