/*
 * Drives the customer editor TFrm_AddCust through its named child widgets, the way a clerk would,
 * and checks both what it shows and what it writes to the database. Each slot makes a Fixture,
 * which is a test database plus a Session logged in as Admin. It seeds rows directly, loads
 * Qry_Cust where an edit or a browser is involved, then opens the dialog in Add or Edit mode,
 * types into the boxes and clicks Btn_OK. A MessageRecorder collects each message box, so a
 * refused save shows up as recorded text, while a good save leaves the recorder empty and writes
 * the row. The covered areas are code counters, order numbers, number formats, refusals, automatic
 * coding, navigation, goods lines and failed or unclear commits.
 */
#include "CellText.h"
#include "CustomerNumbers.h"
#include "DataGrid.h"
#include "MessageRecorder.h"
#include "OtherWorkstation.h"
#include "Session.h"
#include "TFrm_AddCust.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// The customer editor driven as a clerk types a customer in, and what it leaves in the database.
class TestCustomerEditor : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        // Each editor gets this session, and the automatic-code switch is read back from it.
        explicit Fixture(const QString &engine) : TestDatabase(engine) { session.logIn(QStringLiteral("Admin")); }
        Session session;

        // An empty batch is the default, for customers whose order number plays no part. f_user is
        // always Admin, matching the logged-in user.
        void addCustomer(const QString &code, const QString &name, const QString &batch = QString())
        {
            TestDatabase::addCustomer({{"CustCode", code}, {"Company", name}, {"batch", batch}, {"f_user", "Admin"}});
        }
    };

    static QLineEdit *edit(QWidget *dialog, const char *name) { return dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Selecting everything first makes the insert replace the box's whole text instead of adding
    // to it.
    static void type(QWidget *dialog, const char *name, const QString &text)
    {
        QLineEdit *box = edit(dialog, name);
        box->selectAll();
        box->insert(text);
    }
    // Btn_OK is the editor's save. In Add mode the dialog stays open afterwards.
    static void save(QWidget *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click(); }
    // Same format as the date part of the order numbers AZ-yyyy-MM-dd-NNNN.
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

private slots:
    // A code ends in a counter when its last characters are digits. The next code adds one and
    // keeps the zero padding, so A-0009 becomes A-0010. The counter may grow a digit, so GZ9999
    // becomes GZ10000.
    void customerCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<QString>("next");
        QTest::newRow("0099") << "GZ0099" << true << "GZ0100";
        QTest::newRow("9999") << "GZ9999" << true << "GZ10000";
        QTest::newRow("0009") << "A-0009" << true << "A-0010";
        // The expected next code is left empty here, because it is only compared when counter is
        // true.
        QTest::newRow("letters") << "GZ12AB" << false << "";
    }
    void customerCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, counter);
        QFETCH(QString, next);
        QCOMPARE(CustomerNumbers::endsInCounter(code), counter);
        if (counter)
            QCOMPARE(CustomerNumbers::NextCustCode(code), next);
    }

    void addStoresTheCustomerAndStaysOpen_data() { TestHome::addEngineRows(); }
    void addStoresTheCustomerAndStaysOpen()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // An earlier customer holds counter 0009 for today, so the editor has to propose 0010.
        f.addCustomer(QStringLiteral("OLD"), QStringLiteral("老客户"), QStringLiteral("AZ-%1-0009").arg(today()));
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom order by CustID")));
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("添加用户信息"));
        QCOMPARE(dialog.focusWidget(), edit(&dialog, "Edit_Code"));
        QCOMPARE(dialog.orderNumber(), QStringLiteral("AZ-%1-0010").arg(today()));
        // The quote, backslash, percent sign and trailing space check that the code is passed
        // through unchanged and is not read as SQL or pattern syntax.
        type(&dialog, "Edit_Code", QStringLiteral("K'1\\% "));
        type(&dialog, "Edit_CustName", QStringLiteral("  上海长城空调 "));
        type(&dialog, "Edit_taishu", QStringLiteral("2"));
        // Key clicks fire the box's edit signals, which is what makes the total recompute: 2 units
        // at 3 each give 6 in Edit_money.
        QTest::keyClicks(edit(&dialog, "Edit_retail"), QStringLiteral("3"));
        QCOMPARE(edit(&dialog, "Edit_money")->text(), QStringLiteral("6"));
        MessageRecorder messages;
        save(&dialog);
        QVERIFY(messages.messages().isEmpty());
        // A good save in Add mode shows no message and keeps the dialog open for the next
        // customer.
        QVERIFY(dialog.isVisible());

        QVERIFY(f.data.RunQuery(f.data.Qry_Temp, QStringLiteral("select * from custom where Company = '上海长城空调'")));
        DataSet *row = f.data.Qry_Temp;
        QCOMPARE(row->recordCount(), 1);
        // The code is stored as typed, the name trimmed, with the number the editor showed.
        QCOMPARE(row->value(QStringLiteral("CustCode")).toString(), QStringLiteral("K'1\\% "));
        QCOMPARE(row->value(QStringLiteral("batch")).toString(), QStringLiteral("AZ-%1-0010").arg(today()));
        QCOMPARE(row->value(QStringLiteral("f_user")).toString(), QStringLiteral("Admin"));
        QCOMPARE(row->value(QStringLiteral("money")).toDouble(), 6.0);
        QCOMPARE(row->value(QStringLiteral("taishu")).toString(), QStringLiteral("2"));
        // Ready for the next one, and the browser's list shows the new customer as current.
        QCOMPARE(edit(&dialog, "Edit_CustName")->text(), QString());
        // After a save the counter moves on from 0010 to 0011 and the name box is cleared.
        QCOMPARE(dialog.orderNumber(), QStringLiteral("AZ-%1-0011").arg(today()));
        QCOMPARE(f.data.Qry_Cust->value(QStringLiteral("Company")).toString(), QStringLiteral("上海长城空调"));
    }

    void numbersSurviveAnUnrelatedEdit_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        const QStringList cases = {"price with cents", "amount over a million", "received with decimals",
                                   "large received amount", "gift count of seven digits"};
        // Each named case gets one row per engine, filled in by the lambda from the case index.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "Edit_retail" << "retail" << QVariant(12345.67) << "12345.67"; break;
            case 1: row << "Edit_money" << "money" << QVariant(1234567.5) << "1234567.5"; break;
            case 2: row << "Edit_gathering" << "gathering" << QVariant(2999.95) << "2999.95"; break;
            case 3: row << "Edit_gathering" << "gathering" << QVariant(98765432.01) << "98765432.01"; break;
            case 4: row << "Edit_number" << "number" << QVariant(1234567) << "1234567"; break;
            }
        });
    }
    void numbersSurviveAnUnrelatedEdit()
    {
        QFETCH(QString, engine);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        Fixture f(engine);
        f.addCustomer(QStringLiteral("A"), QStringLiteral("张三"));
        // There is only one customer, so the statement without a where clause sets the value on
        // exactly that row.
        f.run(QStringLiteral("update custom set %1 = :v").arg(column), {{":v", stored}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom")));
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Edit);
        dialog.show();
        // The box shows the stored number in full, with no rounding, no exponent and no group
        // separators.
        QCOMPARE(edit(&dialog, qPrintable(box))->text(), shown);
        // Only the phone number changes.
        type(&dialog, "Edit_Mobile", QStringLiteral("13900001111"));
        MessageRecorder messages;
        save(&dialog);
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(f.scalar(QStringLiteral("select Mobile from custom")).toString(), QStringLiteral("13900001111"));
        // Saving the changed phone number writes the untouched amount back with the same value, so
        // a round trip through the box loses nothing.
        QCOMPARE(f.scalar(QStringLiteral("select %1 from custom").arg(column)).toDouble(), stored.toDouble());
    }

    void amountsTypedWhole_data() { TestHome::addEngineRows(); }
    void amountsTypedWhole()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
        dialog.show();
        type(&dialog, "Edit_Code", QStringLiteral("K1"));
        type(&dialog, "Edit_CustName", QStringLiteral("甲"));
        type(&dialog, "Edit_taishu", QStringLiteral("100"));
        // The box is emptied first so the key clicks below produce exactly 12999.
        type(&dialog, "Edit_retail", QString());
        QTest::keyClicks(edit(&dialog, "Edit_retail"), QStringLiteral("12999"));
        // 100 units at 12999 each give 1299900, shown without separators or decimals.
        QCOMPARE(edit(&dialog, "Edit_money")->text(), QStringLiteral("1299900"));
        // The received amount is typed with group separators, and 1299900.5 is still expected in
        // the database.
        type(&dialog, "Edit_gathering", QStringLiteral("1,299,900.5"));
        MessageRecorder messages;
        save(&dialog);
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(f.scalar(QStringLiteral("select money from custom")).toDouble(), 1299900.0);
        QCOMPARE(f.scalar(QStringLiteral("select retail from custom")).toDouble(), 12999.0);
        QCOMPARE(f.scalar(QStringLiteral("select gathering from custom")).toDouble(), 1299900.5);
        // The two dates are days, as the other editors store theirs.
        for (const char *date : {"buydate", "installdate"}) {
            const QDateTime when = CellText::dateTime(f.scalar(QStringLiteral("select %1 from custom").arg(QLatin1String(date))));
            QCOMPARE(when.date(), QDate::currentDate());
            QCOMPARE(when.time(), QTime(0, 0));
        }
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QStringList cases = {"no code", "blank code", "no name", "code exists (trailing blank)", "name exists",
                                   "price not a number", "gift count with a point", "gift count beyond its range"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "" << "甲" << "Edit_retail" << "0" << "用户编号不能为空!"; break;
            case 1: row << "   " << "甲" << "Edit_retail" << "0" << "用户编号不能为空!"; break;
            case 2: row << "K9" << "  " << "Edit_retail" << "0" << "用户名称不能为空!"; break;
            // Codes are compared after trimming, so "K1 " runs into the seeded K1.
            case 3: row << "K1 " << "甲" << "Edit_retail" << "0" << "用户编号有重复!"; break;
            // In Add mode a name that is already taken is refused too. The Edit test below expects
            // the opposite.
            case 4: row << "K9" << "张三" << "Edit_retail" << "0" << "用户名称有重复!"; break;
            // The price box takes no letters; a sign alone is no number.
            case 5: row << "K9" << "甲" << "Edit_retail" << "-" << "“单价”必须是数字!"; break;
            // Typed key by key: the box keeps the point and every digit.
            case 6: row << "K9" << "甲" << "Edit_number" << "1.5" << "“赠品数量A”必须是整数!"; break;
            // A box's contents that are all digits but too large to fit are still refused as not
            // an integer.
            case 7: row << "K9" << "甲" << "Edit_numberB" << "3000000000" << "“赠品数量B”必须是整数!"; break;
            }
        });
    }
    void refusedSaves()
    {
        QFETCH(QString, engine);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Fixture f(engine);
        f.addCustomer(QStringLiteral("K1"), QStringLiteral("张三"));
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
        dialog.show();
        type(&dialog, "Edit_Code", code);
        type(&dialog, "Edit_CustName", name);
        // The box under test is emptied and then filled key by key, so its validator, if it has
        // one, sees each keystroke.
        type(&dialog, qPrintable(box), QString());
        QTest::keyClicks(edit(&dialog, qPrintable(box)), typed);
        MessageRecorder messages;
        save(&dialog);
        QCOMPARE(messages.texts(), QStringList{message});
        // The rejected text stays in the box so the clerk can correct it.
        QCOMPARE(edit(&dialog, qPrintable(box))->text(), typed);
        QCOMPARE(messages.messages().first().caption, QStringLiteral("提醒"));
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        // Only the seeded K1 exists afterwards, so a refusal writes nothing.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom")).toInt(), 1);
    }

    void automaticCodes_data() { TestHome::addEngineRows(); }
    void automaticCodes()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // Automatic coding is switched on in the settings row, and the proposed code is read from
        // the Other/custcode ini key.
        f.run(QStringLiteral("update T_SoftInfo set autocoding = 1"));
        f.data.ConfigIni().WriteString(QStringLiteral("Other"), QStringLiteral("custcode"), QStringLiteral("GZ0099"));
        {
            TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
            dialog.show();
            QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("cb_Auto"))->isChecked());
            QVERIFY(f.session.AutoCustCode());
            QCOMPARE(edit(&dialog, "Edit_Code")->text(), QStringLiteral("GZ0099"));
            type(&dialog, "Edit_CustName", QStringLiteral("甲"));
            save(&dialog);
            QCOMPARE(f.scalar(QStringLiteral("select Company from custom where CustCode = 'GZ0099'")).toString(), QStringLiteral("甲"));
            // After the save the box moves on to the next proposal, GZ0099 to GZ0100.
            QCOMPARE(edit(&dialog, "Edit_Code")->text(), QStringLiteral("GZ0100"));

            MessageRecorder messages;
            type(&dialog, "Edit_Code", QStringLiteral("GZ12AB"));
            type(&dialog, "Edit_CustName", QStringLiteral("乙"));
            save(&dialog);
            // With automatic coding on, a code that does not end in four digits is refused,
            // because no next code could be derived from it.
            QCOMPARE(messages.texts(), QStringList{"请保持用户编号最后四位为数字"});
            QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Dialog);
            type(&dialog, "Edit_Code", QStringLiteral("GZ0100"));
            // The dialog is closed without saving GZ0100, and the ini key still holds GZ0100, the
            // code that comes next.
            dialog.reject();
        }
        QCOMPARE(f.data.ConfigIni().ReadString(QStringLiteral("Other"), QStringLiteral("custcode"), QString()), QStringLiteral("GZ0100"));

        // Switching it off is remembered in the settings.
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
        // Unchecking turns automatic coding off in T_SoftInfo and in the session, and clears the
        // proposed code. The dialog is not even shown.
        dialog.findChild<QCheckBox *>(QStringLiteral("cb_Auto"))->click();
        QCOMPARE(f.scalar(QStringLiteral("select autocoding from T_SoftInfo")).toInt(), 0);
        QCOMPARE(edit(&dialog, "Edit_Code")->text(), QString());
        QVERIFY(!f.session.AutoCustCode());
    }

    // A database without the settings row keeps the switch all the same.
    void automaticSwitchWithoutSettingsRow_data() { TestHome::addEngineRows(); }
    void automaticSwitchWithoutSettingsRow()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // With the settings row gone, switching the option on has to create the row instead of
        // silently updating nothing.
        f.run(QStringLiteral("delete from T_SoftInfo"));
        {
            TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
            MessageRecorder messages;
            dialog.findChild<QCheckBox *>(QStringLiteral("cb_Auto"))->click();
            QVERIFY(messages.messages().isEmpty());
            dialog.reject();
        }
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_SoftInfo where autocoding = 1")).toInt(), 1);
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
        // A new editor reads the stored switch, so the option survives the dialog.
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("cb_Auto"))->isChecked());
    }

    void automaticSwitchKeepsAnEditedCustomersCode_data() { TestHome::addEngineRows(); }
    void automaticSwitchKeepsAnEditedCustomersCode()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.run(QStringLiteral("update T_SoftInfo set autocoding = 1"));
        f.data.ConfigIni().WriteString(QStringLiteral("Other"), QStringLiteral("custcode"), QStringLiteral("GZ0099"));
        f.addCustomer(QStringLiteral("GZ0005"), QStringLiteral("张三"));
        f.run(QStringLiteral("insert into contact (CustCode, Company) values ('GZ0005', '张三')"));
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom")));
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Edit);
        dialog.show();
        auto *automatic = dialog.findChild<QCheckBox *>(QStringLiteral("cb_Auto"));
        // Two clicks switch the option off and back on. In Edit mode the customer's own code must
        // stay in the box both times.
        for (int click = 0; click < 2; ++click) {
            automatic->click();
            QCOMPARE(edit(&dialog, "Edit_Code")->text(), QStringLiteral("GZ0005"));
        }
        MessageRecorder messages;
        save(&dialog);
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(f.scalar(QStringLiteral("select CustCode from custom")).toString(), QStringLiteral("GZ0005"));
        // The contact row follows the customer's code.
        QCOMPARE(f.scalar(QStringLiteral("select CustCode from contact")).toString(), QStringLiteral("GZ0005"));
        // The next new customer still gets the proposed code.
        QCOMPARE(f.data.ConfigIni().ReadString(QStringLiteral("Other"), QStringLiteral("custcode"), QString()), QStringLiteral("GZ0099"));
    }

    void twoWorkstationsNeverShareAnOrderNumber_data() { TestHome::addEngineRows(); }
    void twoWorkstationsNeverShareAnOrderNumber()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Add);
        dialog.show();
        // The number the editor shows before the other connection writes its row.
        const QString proposed = dialog.orderNumber();
        {
            // The other workstation, on a connection of its own, saves first with the same number.
            TFrm_Data other(f.home.path());
            // The other workstation saves a customer with the same number before this dialog
            // saves. The extra scope closes that connection before the save below.
            QVERIFY(other.RunStatement(other.Qry_Str, QStringLiteral("insert into custom (CustCode, Company, batch) values ('W2', '乙', :b)"),
                                       {{":b", proposed}}));
        }
        type(&dialog, "Edit_Code", QStringLiteral("W1"));
        type(&dialog, "Edit_CustName", QStringLiteral("甲"));
        MessageRecorder messages;
        save(&dialog);
        QVERIFY(messages.messages().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select count(distinct batch) from custom")).toInt(), 2);
        // The editor saves with a number the other workstation has not taken. Today's second
        // number is 0002.
        QCOMPARE(f.scalar(QStringLiteral("select batch from custom where CustCode = 'W1'")).toString(),
                 QStringLiteral("AZ-%1-0002").arg(today()));
    }

    // What an edit does to the customer's records is the store's; the editor saves what was
    // typed and says when the code is another customer's.
    void editSavesCodeAndName_data() { TestHome::addEngineRows(); }
    void editSavesCodeAndName()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addCustomer(QStringLiteral("A"), QStringLiteral("张三"));
        f.addCustomer(QStringLiteral("B"), QStringLiteral("李四"));
        f.run(QStringLiteral("insert into contact (CustCode, Company) values ('A', '张三')"));
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom order by CustID")));
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Edit);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("编辑用户信息"));
        QCOMPARE(edit(&dialog, "Edit_Code")->text(), QStringLiteral("A"));
        // Both code and name change. The contact seeded under A is expected under A2, with the new
        // name.
        type(&dialog, "Edit_Code", QStringLiteral("A2"));
        type(&dialog, "Edit_CustName", QStringLiteral("张三丰"));
        MessageRecorder messages;
        save(&dialog);
        QVERIFY(messages.messages().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select Company from contact where CustCode = 'A2'")).toString(), QStringLiteral("张三丰"));
        // Saving again compares with what was saved.
        save(&dialog);
        QVERIFY(messages.messages().isEmpty());

        // Another customer's code is refused; another customer's name is accepted.
        type(&dialog, "Edit_Code", QStringLiteral("B"));
        save(&dialog);
        QCOMPARE(messages.texts(), QStringList{"用户编号重复，请你换一个用户编号"});
        // This refusal uses the Plain kind of box, not the Information box used for refusals in
        // Add mode.
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Plain);
        type(&dialog, "Edit_Code", QStringLiteral("A2"));
        type(&dialog, "Edit_CustName", QStringLiteral("李四"));
        save(&dialog);
        // In Edit mode a duplicate name is accepted, so two customers now share that name.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where Company = '李四'")).toInt(), 2);
    }

    void navigatorLoadsRows_data() { TestHome::addEngineRows(); }
    void navigatorLoadsRows()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        for (const char *code : {"A", "B", "C"})
            f.addCustomer(QString::fromLatin1(code), QStringLiteral("用户") + QString::fromLatin1(code));
        // Ordered by code, so Nav_Next walks A, B, C.
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom order by CustCode")));
        TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Edit);
        dialog.show();
        MessageRecorder messages;
        type(&dialog, "Edit_CustName", QStringLiteral("未保存"));
        // A change is never dropped unasked: staying keeps it, dropping it moves on.
        messages.answerNext(QMessageBox::Cancel);
        dialog.findChild<QPushButton *>(QStringLiteral("Nav_Next"))->click();
        QCOMPARE(messages.texts(), QStringList{RecordEditor::leaveQuestion()});
        QCOMPARE(edit(&dialog, "Edit_CustName")->text(), QStringLiteral("未保存"));
        messages.answerNext(QMessageBox::Discard);
        dialog.findChild<QPushButton *>(QStringLiteral("Nav_Next"))->click();
        QCOMPARE(edit(&dialog, "Edit_Code")->text(), QStringLiteral("B"));
        // Saved on the way: the save of the dialog, then the move.
        type(&dialog, "Edit_Mobile", QStringLiteral("13900001111"));
        // Save writes the phone number to B through the dialog's save, and only then moves to C.
        messages.answerNext(QMessageBox::Save);
        dialog.findChild<QPushButton *>(QStringLiteral("Nav_Next"))->click();
        QCOMPARE(edit(&dialog, "Edit_Code")->text(), QStringLiteral("C"));
        QCOMPARE(f.scalar(QStringLiteral("select Mobile from custom where CustCode = 'B'")).toString(), QStringLiteral("13900001111"));
        // Three questions, one per Nav_Next click with a change waiting. Nav_Last and Nav_First
        // below have no change waiting.
        QCOMPARE(messages.texts().size(), 3);
        dialog.findChild<QPushButton *>(QStringLiteral("Nav_Last"))->click();
        QCOMPARE(edit(&dialog, "Edit_CustName")->text(), QStringLiteral("用户C"));
        dialog.findChild<QPushButton *>(QStringLiteral("Nav_First"))->click();
        QCOMPARE(edit(&dialog, "Edit_CustName")->text(), QStringLiteral("用户A"));
        // The discarded name never reached the database.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where Company = '未保存'")).toInt(), 0);
    }

    void mainSaveWritesThePendingGoodsLines_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("adding");
        // Row 0 is the adding case and row 1 the editing case.
        TestHome::addEngineRows({"adding", "editing"}, [](QTestData &row, int i) { row << (i == 0); });
    }
    void mainSaveWritesThePendingGoodsLines()
    {
        QFETCH(QString, engine);
        QFETCH(bool, adding);
        Fixture f(engine);
        f.addCustomer(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("AZ-1"));
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom")));
        TFrm_AddCust dialog(f.data, f.session, adding ? RecordEditor::Mode::Add : RecordEditor::Mode::Edit);
        dialog.show();
        if (adding) {
            type(&dialog, "Edit_Code", QStringLiteral("K9"));
            type(&dialog, "Edit_CustName", QStringLiteral("乙"));
        } else {
            type(&dialog, "Edit_Mobile", QStringLiteral("13900001111"));
        }
        dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        // A goods row chosen in the picker shows as a line of quantity 0, not yet written.
        f.data.Qry_BillDetail->appendRecord({{"batch", dialog.orderNumber()}, {"GoodsCode", "G1"},
                                             {"GoodsName", "GL-35GW-01"}, {"Number", 0.0}});
        QCOMPARE(dialog.findChild<DataGrid *>(QStringLiteral("Grid_Goods"))->model()->rowCount(), 1);
        MessageRecorder messages;
        save(&dialog);
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
        const QString code = adding ? QStringLiteral("K9") : QStringLiteral("A");
        // The goods line is looked up through the saved customer's batch, so it has to carry the
        // same order number as the customer.
        const QString batch = f.scalar(QStringLiteral("select batch from custom where CustCode = :c"), {{":c", code}}).toString();
        QCOMPARE(f.scalar(QStringLiteral("select GoodsName from T_BillDetail where batch = :b"), {{":b", batch}}).toString(),
                 QStringLiteral("GL-35GW-01"));
        // One line in total, so the save wrote the pending line once and nothing twice.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_BillDetail")).toInt(), 1);
        QVERIFY(!f.data.Qry_BillDetail->hasPendingChanges());
        // Closing now asks nothing: all that was shown is saved.
        dialog.reject();
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(!dialog.isVisible());
    }

    void failedReadsAndLostCommitsAreNoVerdicts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("replyLost");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");
        const QStringList cases = {"adding, database away", "editing, database away", "adding, commit's answer lost",
                                   "editing, commit's answer lost"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            // When the connection is gone nothing is written, so 0 rows. When only the commit's
            // reply is lost, the row did commit, so 1, and the message says it may have been
            // saved.
            case 0: row << true << false << "保存数据失败!" << 0; break;
            case 1: row << false << false << "保存数据失败!" << 0; break;
            case 2: row << true << true << "可能已保存，请刷新后核对" << 1; break;
            case 3: row << false << true << "可能已保存，请刷新后核对" << 1; break;
            }
        });
    }
    void failedReadsAndLostCommitsAreNoVerdicts()
    {
        QFETCH(QString, engine);
        QFETCH(bool, adding);
        QFETCH(bool, replyLost);
        QFETCH(QString, message);
        QFETCH(int, stored);
        Fixture f(engine);
        f.addCustomer(QStringLiteral("A"), QStringLiteral("甲"));
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom")));
        TFrm_AddCust dialog(f.data, f.session, adding ? RecordEditor::Mode::Add : RecordEditor::Mode::Edit);
        dialog.show();
        // A new code, so that the edit looks the code up too.
        type(&dialog, "Edit_Code", QStringLiteral("K9"));
        type(&dialog, "Edit_CustName", QStringLiteral("乙"));
        // One case loses only the next commit's reply. The other closes the connection outright,
        // so every read and write fails.
        if (replyLost)
            DbConnection::loseNextCommitReply();
        else
            f.data.connection().close();
        MessageRecorder messages;
        save(&dialog);
        // Never a verdict about the code or the name: what happened, with the reason.
        QCOMPARE(messages.messages().size(), 1);
        // The message heads the text, and the reason follows after a line break.
        QVERIFY2(messages.lastText().startsWith(message + QLatin1Char('\n')), qPrintable(messages.lastText()));
        // A separate connection counts what really reached the database, regardless of what this
        // connection believes.
        OtherWorkstation other(f.home);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from custom where CustCode = 'K9'")).toInt(), stored);
        // What was typed stays for the clerk to check.
        QCOMPARE(edit(&dialog, "Edit_CustName")->text(), QStringLiteral("乙"));
    }

    void goodsLinesAreWrittenOnSaveOnly_data() { TestHome::addEngineRows(); }
    void goodsLinesAreWrittenOnSaveOnly()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addCustomer(QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("AZ-1"));
        for (const char *goods : {"KFR-35", "KFR-50"})
            f.run(QStringLiteral("insert into T_BillDetail (batch, GoodsName, Number) values ('AZ-1', :g, 1)"), {{":g", goods}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom")));
        {
            TFrm_AddCust dialog(f.data, f.session, RecordEditor::Mode::Edit);
            dialog.show();
            dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            auto *grid = dialog.findChild<DataGrid *>(QStringLiteral("Grid_Goods"));
            QCOMPARE(grid->model()->rowCount(), 2);
            // Btn_AddLine is expected disabled for this edited customer when the goods page opens.
            QVERIFY(!dialog.findChild<QToolButton *>(QStringLiteral("Btn_AddLine"))->isEnabled());
            // An edit in the grid waits for "保存".
            grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("X"));
            // Changes in the grid and the data set stay pending. The database still shows the
            // seeded maximum quantity of 1 until Btn_SaveLines writes them.
            f.data.Qry_BillDetail->setFieldValue(0, QStringLiteral("Number"), 3);
            QCOMPARE(f.scalar(QStringLiteral("select max(Number) from T_BillDetail")).toDouble(), 1.0);
            dialog.findChild<QToolButton *>(QStringLiteral("Btn_SaveLines"))->click();
            QCOMPARE(f.scalar(QStringLiteral("select max(Number) from T_BillDetail")).toDouble(), 3.0);

            MessageRecorder messages;
            // A line with no goods name is refused when the lines are saved, with a single
            // message.
            f.data.Qry_BillDetail->setFieldValue(f.data.Qry_BillDetail->currentRow(), QStringLiteral("GoodsName"), QString());
            dialog.findChild<QToolButton *>(QStringLiteral("Btn_SaveLines"))->click();
            QCOMPARE(messages.texts(), QStringList{"输入型号"});

            // The refused change is dropped first. Btn_DelLine then deletes the current line from
            // the database at once, leaving 1 of 2.
            f.data.Qry_BillDetail->cancelUpdates();
            dialog.findChild<QToolButton *>(QStringLiteral("Btn_DelLine"))->click();
            QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_BillDetail")).toInt(), 1);
            f.data.Qry_BillDetail->setFieldValue(0, QStringLiteral("Number"), 9);
            // The quantity 9 is still pending when Btn_Cancel closes the dialog.
            dialog.findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click();
        }
        // Closed without saving: the change is dropped.
        QCOMPARE(f.scalar(QStringLiteral("select max(Number) from T_BillDetail")).toDouble() < 9, true);
        QCOMPARE(f.data.Qry_BillDetail->hasPendingChanges(), false);
    }
};

// QTEST_MAIN generates main() to run each private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCustomerEditor)
#include "TestCustomerEditor.moc"
