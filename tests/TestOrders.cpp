/*
 * Qt Test cases that drive the order dialog TFrm_AddSchedule from the customer browser of a
 * ServiceFixture, once for each database engine row that TestHome::addEngineRows supplies. Each
 * test seeds T_Schedule or dictionary tables with plain SQL, then opens the fixture. It then
 * triggers a command or button inside withModal and drives the dialog's named controls by typing,
 * choosing and clicking. Finally it reads the store back through row and scalar queries. Expected
 * order numbers are built at run time from today() plus a four-digit count, so they follow the
 * current date. MessageRecorder objects capture, and can answer, the message boxes that are
 * checked after the dialog closes.
 */
#include "CellText.h"
#include "OtherWorkstation.h"
#include "ServiceFixture.h"
#include "TFrm_AddSchedule.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLocale>
#include <QToolButton>

// Installation and repair orders entered from the customer browser: order numbers, what is
// written, what is refused, and two workstations adding at once.
class TestOrders : public QObject
{
    Q_OBJECT

    static QString today() { return QStringLiteral("WX-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + "-"; }

    // Writes an order straight into the table, finished unless a state is given. Its company,
    // phone and address are fixed literals and its owner is 'bob', so later checks can tell seeded
    // rows apart from rows the dialog wrote as Admin.
    static void addOrder(ServiceFixture &f, const QString &customer, const QString &number, const QString &state = QStringLiteral("完成"))
    {
        f.run(QStringLiteral("insert into T_Schedule (CustCode, Company, tel, address, danhao, Type, depart, zt, F_User) "
                             "values (:c, '旧名', '旧电话', '旧地址', :n, '美的', '维修', :zt, 'bob')"),
              {{":c", customer}, {":n", number}, {":zt", state}});
    }

    // Shows and hides the popup so that any list the combo fills on showing it is loaded before
    // items are read or chosen. listsAndListButtons relies on this to see entries added after the
    // dialog opened.
    static void unfold(QComboBox *combo)
    {
        combo->showPopup();
        combo->hidePopup();
    }

    // Returns the item texts in index order. An empty combo gives an empty list, which is what the
    // customer without goods lines expects.
    static QStringList items(QComboBox *combo)
    {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    }

    // Unfolds first so that a lazily filled list contains the text. A missing text fails with the
    // text as the message. Because QVERIFY2 returns only from this helper, the calling test goes
    // on running after such a failure.
    static void choose(QComboBox *combo, const QString &text)
    {
        unfold(combo);
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
    }

    // Clicks Btn_OK, whose label differs between the add and edit modes that the tests check.
    static void save(QWidget *dialog) { control<QPushButton>(dialog, "Btn_OK")->click(); }

    // Fills the two required boxes of a new order.
    static void fillRequired(QWidget *dialog)
    {
        // Types only the service type. The brand box keeps the customer's model it opens with, and
        // refusedSaves shows that an empty brand would be refused.
        typeInto(control<QComboBox>(dialog, "combo_depart"), QStringLiteral("维修"));
    }

private slots:
    // Runs once before every row of every test, so all dates the dialog writes or shows use this
    // locale.
    void initTestCase()
    {
        // The short date format of a Chinese workstation.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    // The day's next number (the numbering itself is the order store's), not to be typed over.
    void orderNumberShown_data() { TestHome::addEngineRows(); }
    // Seeds K2 with today's 0008 and then opens the browser on the default customer. The dialog
    // proposing 0009 shows that the day's count runs across customers, not per customer.
    void orderNumberShown()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addOrder(f, QStringLiteral("K2"), today() + "0008");
        f.open();
        QString number;
        // withModal yields whether a dialog of this type appeared, so the check also fails when
        // the command opens nothing.
        QVERIFY(withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            number = control<QLineEdit>(dialog, "Edit_danhao")->text();
            QVERIFY(control<QLineEdit>(dialog, "Edit_danhao")->isReadOnly());
        }));
        // The number is compared after the dialog closes, from the copy captured inside the
        // lambda.
        QCOMPARE(number, today() + "0009");
    }

    void twoOrdersInOneOpening_data() { TestHome::addEngineRows(); }
    void twoOrdersInOneOpening()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // The installation type must exist in Dict_leibie, or choosing it on combo_depart later
        // fails.
        f.run(QStringLiteral("insert into Dict_leibie (name) values ('安装')"));
        f.open();
        const QDate day = QDate::currentDate();
        // Yesterday, so the stored start date differs from the day that the order number carries.
        const QDate reported = day.addDays(-1);
        MessageRecorder messages;
        // Opened through the browser's tool button rather than the command, covering that second
        // route into add mode.
        withModal<TFrm_AddSchedule>([&] { control<QToolButton>(Frm_Custom, "Btn_AddSchedule")->click(); }, [&](TFrm_AddSchedule *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("添加维修记录"));
            QCOMPARE(control<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("新增(&A)"));
            // The record navigator is off when adding; edit mode uses Nav_Next and Nav_Prior
            // instead.
            QVERIFY(!control<QWidget>(dialog, "DBNavigator1")->isEnabled());
            // The brand starts as the customer's model.
            QCOMPARE(control<QComboBox>(dialog, "Combo_type")->currentText(), QStringLiteral("KFR-35GW"));
            QCOMPARE(control<QComboBox>(dialog, "ComboBox1")->currentText(), QStringLiteral("完成"));
            QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker1")->date(), day);
            QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker2")->date(), day);

            // The model chosen here comes from K1's goods lines and is stored in the price column.
            choose(control<QComboBox>(dialog, "edit_price"), QStringLiteral("柜机 KFR-72LW"));
            typeInto(control<QComboBox>(dialog, "Combo_yuanyin"), QStringLiteral("不制冷"));
            // A report date changed after opening keeps the number of the day it was made.
            control<QDateEdit>(dialog, "DateTimePicker1")->setDate(reported);
            control<QDateEdit>(dialog, "DateTimePicker2")->setDate(day.addDays(1));
            typeInto(control<QComboBox>(dialog, "Combo_engineer"), QStringLiteral("刘师傅"));
            choose(control<QComboBox>(dialog, "Combo_xz"), QStringLiteral("不在保修期内"));
            typeInto(control<QLineEdit>(dialog, "Edit_code"), QStringLiteral("SN-123"));
            choose(control<QComboBox>(dialog, "Combo_fw"), QStringLiteral("在点维修"));
            choose(control<QComboBox>(dialog, "ComboBox1"), QStringLiteral("未完成"));
            choose(control<QComboBox>(dialog, "combo_depart"), QStringLiteral("安装"));
            typeInto(control<QComboBox>(dialog, "edit_number"), QStringLiteral("加氟"));
            typeInto(control<QLineEdit>(dialog, "edit_money"), QStringLiteral("小王"));
            typeInto(control<QPlainTextEdit>(dialog, "Memo1"), QStringLiteral("上门检查"));
            // In add mode saving writes 0001 and leaves the dialog open, ready for another order.
            save(dialog);

            // Still open for the next order, the completion state kept, the rest cleared.
            QVERIFY(dialog->isVisible());
            // Trace: 0001 was just written, so the box proposes 0002; the second save below moves
            // it to 0003.
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0002");
            QCOMPARE(control<QComboBox>(dialog, "ComboBox1")->currentText(), QStringLiteral("未完成"));
            QCOMPARE(control<QComboBox>(dialog, "Combo_type")->currentText(), QStringLiteral("KFR-35GW"));
            // QVERIFY2 names the box that was left filled.
            for (const char *name : {"edit_price", "Combo_yuanyin", "Combo_engineer", "Combo_xz", "Combo_fw", "combo_depart", "edit_number"})
                QVERIFY2(control<QComboBox>(dialog, name)->currentText().isEmpty(), name);
            for (const char *name : {"Edit_code", "Edit_fee", "edit_money"})
                QVERIFY2(control<QLineEdit>(dialog, name)->text().isEmpty(), name);
            QVERIFY(control<QPlainTextEdit>(dialog, "Memo1")->toPlainText().isEmpty());
            // The report date goes back to today even though it was set to yesterday before
            // saving.
            QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker1")->date(), day);

            // The second order carries only the service type, so its price stays blank, as checked
            // at the end.
            fillRequired(dialog);
            save(dialog);
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0003");
            control<QPushButton>(dialog, "Btn_Exit")->click();
        });
        // Neither save raised any message box.
        QVERIFY(messages.messages().isEmpty());
        // The browser's order query already holds both new rows, without the test reloading it.
        QCOMPARE(f.data.Qry_Schedule->recordCount(), 2);

        // Keys are lower-case column names as f.row returns them; CustCode, for example, is read
        // as custcode.
        const QVariantMap first = f.row(QStringLiteral("select * from T_Schedule where danhao = :n"), {{":n", today() + "0001"}});
        // The browser's current customer; its name, phone and address are the store's to copy.
        const QVariantMap expected = {
            {"custcode", "K1"}, {"code", "SN-123"}, {"type", "KFR-35GW"},
            {"reason", "不制冷"}, {"engineer", "刘师傅"}, {"number", "加氟"}, {"price", "柜机 KFR-72LW"},
            {"money", "小王"}, {"depart", "安装"}, {"memo", "上门检查"}, {"f_user", "Admin"},
            {"subject", "不在保修期内"}, {"contact", "在点维修"}, {"zt", "未完成"},
            // The report date as a Chinese workstation writes it.
            {"startdate", reported.toString(QStringLiteral("yyyy/M/d"))},
        };
        // Every expected column is compared as text, so each value is checked only in its string
        // form.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(first.value(it.key()).toString(), it.value().toString());
        // The same report picker feeds startdate as text and repairdate as a date, while the
        // finish picker feeds finishdate.
        QCOMPARE(first.value("repairdate").toDate(), reported);
        QCOMPARE(first.value("finishdate").toDate(), day.addDays(1));
        // An empty fee is stored as NULL, and with the reminder unticked the flag is false and its
        // date NULL.
        QVERIFY(first.value("fee").isNull());
        QVERIFY(!first.value("awoke").toBool());
        QVERIFY(first.value("awokedate").isNull());

        const QVariantMap second = f.row(QStringLiteral("select * from T_Schedule where danhao = :n"), {{":n", today() + "0002"}});
        QCOMPARE(second.value("zt").toString(), QStringLiteral("未完成"));
        QCOMPARE(second.value("type").toString(), QStringLiteral("KFR-35GW"));
        // A NULL price and an empty one both read as an empty string here.
        QCOMPARE(second.value("price").toString(), QString());
    }

    // One row per engine and case. The message and caption columns give the single box expected
    // for that refusal.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // The fee box takes no letters; a sign or a point alone is no number.
        const QStringList cases = {"no brand", "no service type", "fee only a sign", "fee only a point"};
        // addEngineRows fills the engine column. The lambda streams the other five columns in
        // order for case index i.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "" << "维修" << "" << "型号不能为空" << "提醒"; break;
            case 1: row << "美的" << "" << "" << "请选择服务类型" << "警告"; break;
            case 2: row << "美的" << "维修" << "-" << "服务费用必须是数字！" << "提醒"; break;
            case 3: row << "美的" << "维修" << "." << "服务费用必须是数字！" << "提醒"; break;
            }
        });
    }
    // Each refused save leaves the dialog open with the number still 0001. It raises one
    // information box with only an Ok button and writes no row.
    void refusedSaves()
    {
        QFETCH(QString, engine);
        QFETCH(QString, brand);
        QFETCH(QString, serviceType);
        QFETCH(QString, fee);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            typeInto(control<QComboBox>(dialog, "Combo_type"), brand);
            typeInto(control<QComboBox>(dialog, "combo_depart"), serviceType);
            typeInto(control<QLineEdit>(dialog, "Edit_fee"), fee);
            save(dialog);
            QVERIFY(dialog->isVisible());
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0001");
        });
        // Exactly one text, so the first failed rule stops the save before any other check
        // reports.
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Box);
        QCOMPARE(messages.messages().first().caption, caption);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Nothing reached the table, even though the dialog stayed open.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Schedule")).toInt(), 0);
    }

    void editKeepsStateAndOwner_data() { TestHome::addEngineRows(); }
    // Seeds two orders owned by 'bob', edits the unfinished 0007 and moves the navigator away and
    // back. In edit mode saving closes the dialog. Only the edited row takes the fixture's user as
    // owner, so one 'bob' row remains.
    void editKeepsStateAndOwner()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addOrder(f, QStringLiteral("K1"), today() + "0007", QStringLiteral("未完成"));
        addOrder(f, QStringLiteral("K1"), today() + "0008");
        f.open();
        // EditSchedule works on the browser's current order, so the test positions it on 0007
        // first.
        QVERIFY(f.data.Qry_Schedule->locate(QStringLiteral("danhao"), today() + "0007"));
        withModal<TFrm_AddSchedule>([&] { f.command("EditSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("编辑维修记录"));
            QCOMPARE(control<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("保存(&S)"));
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0007");
            QCOMPARE(control<QComboBox>(dialog, "ComboBox1")->currentText(), QStringLiteral("未完成"));
            QCOMPARE(control<QComboBox>(dialog, "Combo_type")->currentText(), QStringLiteral("美的"));
            // A NULL fee is shown as an empty box.
            QCOMPARE(control<QLineEdit>(dialog, "Edit_fee")->text(), QString());
            // No report date: today.
            QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker1")->date(), QDate::currentDate());
            // The navigator shows the other order, and back.
            control<QPushButton>(dialog, "Nav_Next")->click();
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0008");
            QCOMPARE(control<QComboBox>(dialog, "ComboBox1")->currentText(), QStringLiteral("完成"));
            // Returning to 0007 before saving makes the save land on that order, not on 0008.
            control<QPushButton>(dialog, "Nav_Prior")->click();
            save(dialog);
            QVERIFY(!dialog->isVisible());
        });
        const QVariantMap order = f.row(QStringLiteral("select * from T_Schedule where danhao = :n"), {{":n", today() + "0007"}});
        QCOMPARE(order.value("zt").toString(), QStringLiteral("未完成"));
        QVERIFY(order.value("fee").isNull());
        // Saving an edit writes the current user, Admin here, over the seeded owner.
        QCOMPARE(order.value("f_user").toString(), QStringLiteral("Admin"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Schedule where F_User = 'bob'")).toInt(), 1);
    }

    // The stored column holds a null QVariant for NULL. Surrounding blanks are trimmed: " 12.5 "
    // is stored as 12.5 and shown as "12.5", while blanks alone count as no fee.
    void feeRoundTrip_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        const QStringList cases = {"empty", "blanks", "whole", "fraction", "large"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "" << QVariant() << ""; break;
            case 1: row << "  " << QVariant() << ""; break;
            case 2: row << "80" << QVariant(80.0) << "80"; break;
            case 3: row << " 12.5 " << QVariant(12.5) << "12.5"; break;
            case 4: row << "1234567.89" << QVariant(1234567.89) << "1234567.89"; break;
            }
        });
    }
    // Saves one new order, then reopens it through EditSchedule, which edits the browser's current
    // record. This checks the stored value and the text shown again, such as 1234567.89 without
    // exponent or group separators under the Chinese locale.
    void feeRoundTrip()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        ServiceFixture f(engine);
        f.open();
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            fillRequired(dialog);
            typeInto(control<QLineEdit>(dialog, "Edit_fee"), typed);
            save(dialog);
        });
        const QVariant fee = f.scalar(QStringLiteral("select fee from T_Schedule"));
        // Nullness is checked first because a NULL converts to 0.0, which would hide a stored zero
        // standing in for no fee.
        QCOMPARE(fee.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(fee.toDouble(), stored.toDouble());
        QString reloaded;
        withModal<TFrm_AddSchedule>([&] { f.command("EditSchedule")->trigger(); },
                                    [&](TFrm_AddSchedule *dialog) { reloaded = control<QLineEdit>(dialog, "Edit_fee")->text(); });
        QCOMPARE(reloaded, shown);
    }

    void unitModelsFromTheInstallationOrder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("models");
        // K1 has goods lines on its installation order and K2 has none; the second argument of
        // f.open picks the browser's customer.
        TestHome::addEngineRows({"with goods lines", "without"}, [](QTestData &row, int i) {
            if (i == 0)
                row << "K1" << QStringList{"挂机 KFR-35GW", "柜机 KFR-72LW"};
            else
                row << "K2" << QStringList{};
        });
    }
    // The unit model list holds the current customer's goods lines in their listed order and is
    // empty without them.
    void unitModelsFromTheInstallationOrder()
    {
        QFETCH(QString, engine);
        QFETCH(QString, customer);
        QFETCH(QStringList, models);
        ServiceFixture f(engine);
        f.open(QStringLiteral("Admin"), customer);
        QStringList listed;
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            auto *unitModel = control<QComboBox>(dialog, "edit_price");
            unfold(unitModel);
            listed = items(unitModel);
        });
        QCOMPARE(listed, models);
    }

    void listsAndListButtons_data() { TestHome::addEngineRows(); }
    void listsAndListButtons()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // Pairs each combo's object name with the dictionary table that fills it.
        const QList<QPair<const char *, const char *>> lists = {
            {"Combo_type", "Dict_modle"}, {"Combo_yuanyin", "Dict_yuanyin"}, {"Combo_engineer", "Dict_CustLevel"},
            {"combo_depart", "Dict_leibie"}, {"edit_number", "Dict_lx"}};
        for (const auto &list : lists)
            f.run(QStringLiteral("insert into %1 (name) values (:n)").arg(QString::fromLatin1(list.second)),
                  {{":n", QStringLiteral(" 条目 ") + QString::fromLatin1(list.second)}});
        f.open();
        ListOpenings openings;
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            for (const auto &list : lists) {
                auto *combo = control<QComboBox>(dialog, list.first);
                unfold(combo);
                // Read afresh, trimmed, after the lists a new database starts with.
                QCOMPARE(items(combo).value(combo->count() - 1), QStringLiteral("条目 ") + QString::fromLatin1(list.second));
            }
            QCOMPARE(items(control<QComboBox>(dialog, "Combo_xz")), (QStringList{"在保修期内", "不在保修期内"}));
            QCOMPARE(items(control<QComboBox>(dialog, "Combo_fw")), (QStringList{"上门服务", "在点维修"}));
            QCOMPARE(items(control<QComboBox>(dialog, "ComboBox1")), (QStringList{"完成", "未完成"}));
            // Each of these buttons opens a dictionary editor. ListOpenings records the tables in
            // click order: Dict_modle, Dict_yuanyin, then Dict_CustLevel.
            for (const char *button : {"SpeedButton1", "SpeedButton4", "SpeedButton3"})
                control<QToolButton>(dialog, button)->click();
        });
        QCOMPARE(openings.tables(), (QStringList{"Dict_modle", "Dict_yuanyin", "Dict_CustLevel"}));
    }

    void enterMovesToTheNextBox_data() { TestHome::addEngineRows(); }
    // Starting on the engineer box, four presses of Return step through Edit_fee, Combo_xz,
    // Edit_code and Combo_fw. Nothing is saved and the number stays 0001.
    void enterMovesToTheNextBox()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QStringList visited;
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&visited](TFrm_AddSchedule *dialog) {
            control<QWidget>(dialog, "Combo_engineer")->setFocus();
            for (int i = 0; i < 4; ++i) {
                // The key goes to whatever holds focus, which for an editable combo is its inner
                // line edit.
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
                QWidget *focus = dialog->focusWidget();
                // The line edit of a drop-down stands for the drop-down.
                if (qobject_cast<QComboBox *>(focus->parentWidget()))
                    focus = focus->parentWidget();
                visited << focus->objectName();
            }
            // Enter saved nothing on the way.
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0001");
        });
        // The visited order records the tab path that Enter follows.
        QCOMPARE(visited, (QStringList{"Edit_fee", "Combo_xz", "Edit_code", "Combo_fw"}));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Schedule")).toInt(), 0);
    }

    void reminderSavedWithTheOrder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("remind");
        TestHome::addEngineRows({"reminder", "none"}, [](QTestData &row, int i) { row << (i == 0); });
    }
    // A new order starts with the reminder unticked and its day disabled, and ticking enables the
    // day. After saving, add mode clears the tick for the next order. The stored flag and day, and
    // the same values shown on reopening, are then compared.
    void reminderSavedWithTheOrder()
    {
        QFETCH(QString, engine);
        QFETCH(bool, remind);
        ServiceFixture f(engine);
        f.open();
        // Three days ahead, so the saved day cannot be mistaken for the default of today.
        const QDate due = QDate::currentDate().addDays(3);
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            QVERIFY(!control<QCheckBox>(dialog, "CheckBox_Awoke")->isChecked());
            QVERIFY(!control<QDateEdit>(dialog, "DateTimePicker_Awoke")->isEnabled());
            fillRequired(dialog);
            if (remind) {
                control<QCheckBox>(dialog, "CheckBox_Awoke")->click();
                QVERIFY(control<QDateEdit>(dialog, "DateTimePicker_Awoke")->isEnabled());
                control<QDateEdit>(dialog, "DateTimePicker_Awoke")->setDate(due);
            }
            save(dialog);
            QVERIFY(!control<QCheckBox>(dialog, "CheckBox_Awoke")->isChecked());
        });
        QCOMPARE(f.scalar(QStringLiteral("select Awoke from T_Schedule")).toBool(), remind);
        const QVariant stored = f.scalar(QStringLiteral("select AwokeDate from T_Schedule"));
        // An unticked reminder leaves AwokeDate NULL, not a date.
        QCOMPARE(stored.isNull(), !remind);
        if (remind)
            QCOMPARE(stored.toDate(), due);
        withModal<TFrm_AddSchedule>([&] { f.command("EditSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            QCOMPARE(control<QCheckBox>(dialog, "CheckBox_Awoke")->isChecked(), remind);
            if (remind)
                QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker_Awoke")->date(), due);
        });
    }

    // Three stored shapes of a reminder. A QVariant made from the QDate meta type is a typed null,
    // so it binds as NULL. The time of day is given as text.
    void reminderKeptAsStored_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<QVariant>("due");
        TestHome::addEngineRows({"flag without a date", "date without the flag", "flag with a time of day"},
                                [](QTestData &row, int i) {
            const QVariant atHalfPastEight(QStringLiteral("2026-12-20 08:30:00"));
            switch (i) {
            case 0: row << true << QVariant(QMetaType::fromType<QDate>()); break;
            case 1: row << false << atHalfPastEight; break;
            case 2: row << true << atHalfPastEight; break;
            }
        });
    }
    // Writes the reminder straight into the row and keeps a copy of it. It then changes only the
    // memo through the dialog and expects both reminder columns unchanged. For the flagged row
    // with a time, changing the day must keep the half past eight time.
    void reminderKeptAsStored()
    {
        QFETCH(QString, engine);
        QFETCH(bool, flagged);
        QFETCH(QVariant, due);
        ServiceFixture f(engine);
        addOrder(f, QStringLiteral("K1"), today() + "0001");
        f.run(QStringLiteral("update T_Schedule set Awoke = :a, AwokeDate = :d"), {{":a", flagged}, {":d", due}});
        const QVariantMap before = f.row(QStringLiteral("select Awoke, AwokeDate from T_Schedule"));
        f.open();
        // An unrelated change: the reminder stays exactly as stored, no today, no lost date or time.
        withModal<TFrm_AddSchedule>([&] { f.command("EditSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            QCOMPARE(control<QCheckBox>(dialog, "CheckBox_Awoke")->isChecked(), flagged);
            typeInto(control<QPlainTextEdit>(dialog, "Memo1"), QStringLiteral("换电容"));
            save(dialog);
        });
        QCOMPARE(f.scalar(QStringLiteral("select Memo from T_Schedule")).toString(), QStringLiteral("换电容"));
        QCOMPARE(f.row(QStringLiteral("select Awoke, AwokeDate from T_Schedule")), before);
        // Only the flagged row with a stored time goes on; the others have no day or no flag to
        // change.
        if (!flagged || due.isNull())
            return;
        // Another day keeps the time of day.
        withModal<TFrm_AddSchedule>([&] { f.command("EditSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            control<QDateEdit>(dialog, "DateTimePicker_Awoke")->setDate(QDate(2026, 12, 21));
            save(dialog);
        });
        // CellText::dateTime turns the stored cell into a QDateTime so the day and time can be
        // compared as one value.
        QCOMPARE(CellText::dateTime(f.scalar(QStringLiteral("select AwokeDate from T_Schedule"))),
                 QDateTime(QDate(2026, 12, 21), QTime(8, 30)));
    }

    void tickedReminderNeedsADay_data() { TestHome::addEngineRows(); }
    // Edits an order that has no reminder. The disabled day shows the unset text; ticking enables
    // it with today, and saving stores the flag and that day.
    void tickedReminderNeedsADay()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addOrder(f, QStringLiteral("K1"), today() + "0001");
        f.open();
        withModal<TFrm_AddSchedule>([&] { f.command("EditSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            auto *day = control<QDateEdit>(dialog, "DateTimePicker_Awoke");
            QVERIFY(!day->isEnabled());
            QCOMPARE(day->text(), QStringLiteral("未设置"));
            // Ticking offers today, shown to the operator before anything is saved.
            control<QCheckBox>(dialog, "CheckBox_Awoke")->click();
            QVERIFY(day->isEnabled());
            QCOMPARE(day->date(), QDate::currentDate());
            save(dialog);
        });
        QVERIFY(f.scalar(QStringLiteral("select Awoke from T_Schedule")).toBool());
        // Only the date part is compared, so the time of day written with it is not checked.
        QCOMPARE(CellText::dateTime(f.scalar(QStringLiteral("select AwokeDate from T_Schedule"))).date(), QDate::currentDate());
    }

    void twoWorkstationsNeverShareANumber_data() { TestHome::addEngineRows(); }
    // Trace: the dialog proposes 0001, and the other workstation stores 0001 first. Saving then
    // stores this order as 0002, reports both numbers in one message and proposes 0003. The other
    // workstation takes 0003, and a second insert of 0003 fails. This leaves three rows with three
    // distinct numbers.
    void twoWorkstationsNeverShareANumber()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        OtherWorkstation other(f.home);
        // attempt reports whether the other workstation's insert succeeded.
        const auto addElsewhere = [&other](const QString &number) {
            return other.attempt(QStringLiteral("insert into T_Schedule (CustCode, danhao, Type, depart, F_User) "
                                                "values ('K2', :n, '美的', '维修', 'bob')"), {{":n", number}});
        };
        MessageRecorder messages;
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&](TFrm_AddSchedule *dialog) {
            // Both workstations made the day's first number; the other one saves first.
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0001");
            QVERIFY(addElsewhere(today() + "0001"));
            fillRequired(dialog);
            save(dialog);
            QCOMPARE(control<QLineEdit>(dialog, "Edit_danhao")->text(), today() + "0003");
            // Whoever saves a number second is refused by the database.
            QVERIFY(addElsewhere(today() + "0003"));
            // The repeated number is refused at the database, not by the dialog.
            QVERIFY(!addElsewhere(today() + "0003"));
        });
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("维修单号 %1 已被其他工作站使用，本单已保存为 %2。")
                                                   .arg(today() + "0001", today() + "0002")});
        // The dialog's row belongs to the browser's customer K1, while the other workstation wrote
        // for K2.
        QCOMPARE(f.scalar(QStringLiteral("select danhao from T_Schedule where CustCode = 'K1'")).toString(), today() + "0002");
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Schedule")).toInt(), 3);
        QCOMPARE(f.scalar(QStringLiteral("select count(distinct danhao) from T_Schedule")).toInt(), 3);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        TestHome::addEngineRows({"yes", "no"}, [](QTestData &row, int i) {
            // The answer is kept as an int. "left" is the browser's row count afterwards: 1 after
            // Yes, 2 after No.
            row << int(i == 0 ? QMessageBox::Yes : QMessageBox::No) << (i == 0 ? 1 : 2);
        });
    }
    // Positions the browser on 0002 and triggers DelSchedule with a queued reply. It expects the
    // Yes and No confirmation; 0001 survives either answer.
    void deleteAsksFirst()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(int, left);
        ServiceFixture f(engine);
        addOrder(f, QStringLiteral("K1"), today() + "0001");
        addOrder(f, QStringLiteral("K1"), today() + "0002");
        f.open();
        QVERIFY(f.data.Qry_Schedule->locate(QStringLiteral("danhao"), today() + "0002"));
        MessageRecorder messages;
        // The reply is queued for the next box, so the confirmation is answered without user
        // input.
        messages.answerNext(QMessageBox::StandardButton(answer));
        f.command("DelSchedule")->trigger();
        QCOMPARE(messages.texts(), QStringList{"您确定要删除这条维修记录吗？"});
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Box);
        QCOMPARE(messages.messages().first().caption, QStringLiteral("警告"));
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.data.Qry_Schedule->recordCount(), left);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Schedule where danhao = :n"), {{":n", today() + "0001"}}).toInt(), 1);
    }

    void browserGridReachesTheCommands_data() { TestHome::addEngineRows(); }
    // Checks that the schedule menu starts with the add, edit and delete commands and that the
    // print button carries the printwx action. A double-click on a grid row opens the edit dialog
    // on that row. The Delete key on the grid asks the same confirmation and removes the order.
    void browserGridReachesTheCommands()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addOrder(f, QStringLiteral("K1"), today() + "0001");
        f.open();
        QCOMPARE(menuCommands("Menu_Sch").mid(0, 3), (QStringList{"AddSchedule", "EditSchedule", "DelSchedule"}));
        QCOMPARE(control<QToolButton>(Frm_Custom, "Btn_printwx")->defaultAction(), f.command("printwx"));
        QString number;
        QVERIFY(withModal<TFrm_AddSchedule>([] { doubleClickFirstRow(Frm_Custom->Grid_Sch()); }, [&number](TFrm_AddSchedule *dialog) {
            number = control<QLineEdit>(dialog, "Edit_danhao")->text();
        }));
        QCOMPARE(number, today() + "0001");
        MessageRecorder messages;
        messages.answerNext(QMessageBox::Yes);
        QTest::keyClick(Frm_Custom->Grid_Sch(), Qt::Key_Delete);
        QCOMPARE(messages.texts(), QStringList{"您确定要删除这条维修记录吗？"});
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Schedule")).toInt(), 0);
    }

    void commandsWithoutRecordsDoNothing_data() { TestHome::addEngineRows(); }
    // With no orders, neither editing nor deleting opens a dialog or box. With no customer
    // selected, adding opens nothing either.
    void commandsWithoutRecordsDoNothing()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        QVERIFY(!withModal<TFrm_AddSchedule>([&] { f.command("EditSchedule")->trigger(); }, [](TFrm_AddSchedule *) {}));
        f.command("DelSchedule")->trigger();
        // Replaces the browser's customer query with one that returns no customer before adding is
        // tried.
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom where CustCode = 'none'")));
        QVERIFY(!withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [](TFrm_AddSchedule *) {}));
        QVERIFY(messages.messages().isEmpty());
    }
};

// QTEST_MAIN creates the application and runs each private slot once for every row of its data
// function.
QTEST_MAIN(TestOrders)
#include "TestOrders.moc"
