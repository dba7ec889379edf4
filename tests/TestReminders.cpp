/*
 * Qt Test cases for the reminder window Frm_Awoke. Each test builds a ServiceFixture on one
 * database engine, writes the otherInfo settings Day and awoke into Config.ini, and inserts
 * T_Schedule orders through addOrder. It then opens the main window and either triggers M_Awoke or
 * waits for the window to appear after login. listed() reads the order numbers back from the
 * DBGridEh1 grid, and config() reads a setting with "none" as the default. closeWindow() clicks
 * Btn_Exit and waits for the guarded Frm_Awoke pointer to become null. Settings and orders are
 * always written before f.open(), and cleanup() deletes any window a failed check left open.
 */
#include "DataGrid.h"
#include "ServiceFixture.h"
#include "TFrm_AddSchedule.h"
#include "TFrm_Awoke.h"
#include "TFrm_Login.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPrintPreviewDialog>

// The reminder window: when it opens, which orders it lists, and what it keeps in Config.ini.
class TestReminders : public QObject
{
    Q_OBJECT

    // An order of K1 with its owner, reminder flag, reminder date (text, or a date) and state.
    static void addOrder(ServiceFixture &f, const QString &number, const QString &owner, bool flagged, const QVariant &due,
                         const QVariant &state = QVariant(QMetaType::fromType<QString>()))
    {
        // Inserts one row for customer K1 with a fixed type and department. The reminder date is
        // bound as a QVariant, so a caller can pass a QDate, a text timestamp or a typed null
        // date. The state defaults to a null QString, so the row carries no state at all.
        // addOrdersAround expects such stateless orders to be listed just like ones marked
        // unfinished.
        f.run(QStringLiteral("insert into T_Schedule (CustCode, danhao, Type, depart, F_User, Awoke, AwokeDate, zt) "
                             "values ('K1', :n, '美的', '维修', :u, :a, :d, :zt)"),
              {{":n", number}, {":u", owner}, {":a", flagged}, {":d", due}, {":zt", state}});
    }

    // Orders around the day that lies days ahead; those of DueAround are due by then.
    static void addOrdersAround(ServiceFixture &f, int days)
    {
        // day is the reminder horizon. With days = 2 it lies two days from now, and orders are
        // placed on day - 1, day, day + 1 and late on day. This checks the window's cut-off from
        // both sides. With days = -1 the horizon is yesterday, and the same expected list still
        // holds.
        const QDate day = QDate::currentDate().addDays(days);
        // Ten days overdue and unfinished, so it is expected first in dueAround whatever the day
        // count.
        addOrder(f, QStringLiteral("long overdue"), QStringLiteral("Admin"), true, QDate::currentDate().addDays(-10),
                 QStringLiteral("未完成"));
        // Flagged and due exactly on the horizon, but its finished state keeps it out of the list.
        addOrder(f, QStringLiteral("finished"), QStringLiteral("Admin"), true, day, QStringLiteral("完成"));
        addOrder(f, QStringLiteral("finished long ago"), QStringLiteral("Admin"), true, QDate::currentDate().addDays(-10),
                 QStringLiteral("完成"));
        addOrder(f, QStringLiteral("due"), QStringLiteral("Admin"), true, day);
        // The same day given as text ending at 23:59:59. Because it is expected in the list, the
        // cut-off must take in the whole last day rather than stop at midnight.
        addOrder(f, QStringLiteral("due late that day"), QStringLiteral("Admin"), true,
                 day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
        // One day past the horizon, so it is excluded.
        addOrder(f, QStringLiteral("day after"), QStringLiteral("Admin"), true, day.addDays(1));
        addOrder(f, QStringLiteral("day before"), QStringLiteral("Admin"), true, day.addDays(-1));
        // Right date and owner, but the reminder flag is off, so it is excluded.
        addOrder(f, QStringLiteral("not flagged"), QStringLiteral("Admin"), false, day);
        // Owned by bob rather than Admin. dueAround leaves it out, so only the operator's own
        // orders are expected.
        addOrder(f, QStringLiteral("another operator's"), QStringLiteral("bob"), true, day);
        // A flagged order with a null reminder date is never expected in the list.
        addOrder(f, QStringLiteral("no date"), QStringLiteral("Admin"), true, QVariant(QMetaType::fromType<QDate>()));
    }

    // Overdue first, then by the day they fall due.
    static QStringList dueAround() { return {"long overdue", "day before", "due", "due late that day"}; }

    // Returns the danhao of each grid row in display order. With no window it returns the single
    // entry "no window", so a QCOMPARE reports the missing window instead of dereferencing null. A
    // null model yields an empty list.
    static QStringList listed()
    {
        QStringList numbers;
        if (!Frm_Awoke)
            return {QStringLiteral("no window")};
        GridModel *orders = control<DataGrid>(Frm_Awoke, "DBGridEh1")->gridModel();
        for (int row = 0; orders && row < orders->rowCount(); ++row)
            numbers << orders->value(row, QStringLiteral("danhao")).toString();
        return numbers;
    }

    static QString config(ServiceFixture &f, const char *key)
    {
        // Reads from the otherInfo section and returns "none" when the key is absent. This lets
        // checkBoxWritesTheSetting tell an unwritten key apart from a written one.
        return f.data.ConfigIni().ReadString(QStringLiteral("otherInfo"), QString::fromLatin1(key), QStringLiteral("none"));
    }

    static void closeWindow()
    {
        // Clicks only when a window exists. QTRY_VERIFY then keeps polling the guarded pointer,
        // because the window may be destroyed after click() returns.
        if (Frm_Awoke)
            control<QPushButton>(Frm_Awoke, "Btn_Exit")->click();
        QTRY_VERIFY(Frm_Awoke.isNull());
    }

private slots:
    // Runs after every test function. Deleting the null pointer of a window that closed normally
    // does nothing.
    void cleanup()
    {
        // A failed test may leave the window open.
        delete Frm_Awoke.data();
    }

    void listsOwnFlaggedOrdersDueInDays_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("days");
        // Four rows per engine. The lambda picks the day count by row index: today 0, tomorrow 1,
        // in two days 2, yesterday -1.
        TestHome::addEngineRows({"today", "tomorrow", "in two days", "yesterday"},
                                [](QTestData &row, int i) { row << QList<int>{0, 1, 2, -1}.at(i); });
    }
    void listsOwnFlaggedOrdersDueInDays()
    {
        QFETCH(QString, engine);
        QFETCH(int, days);
        ServiceFixture f(engine);
        // The count is stored before the orders and before opening, so the window starts with it.
        f.data.ConfigIni().WriteInteger(QStringLiteral("otherInfo"), QStringLiteral("Day"), days);
        addOrdersAround(f, days);
        f.open();
        // The recorder exists before the command, so any message raised while the window opens is
        // captured and fails the empty check at the end.
        MessageRecorder messages;
        f.command("M_Awoke")->trigger();
        QVERIFY(Frm_Awoke);
        QCOMPARE(Frm_Awoke->windowTitle(), QStringLiteral("联系活动提醒"));
        QVERIFY(Frm_Awoke->isModal());
        // The day field shows the stored count as plain text, for example "-1" on the yesterday
        // row.
        QCOMPARE(control<QLineEdit>(Frm_Awoke, "Edit_Day")->text(), QString::number(days));
        // The comparison is order-sensitive, so the window must sort by reminder date regardless
        // of the order the rows were inserted in.
        QCOMPARE(listed(), dueAround());
        // The columns of the browser's order grid.
        QCOMPARE(control<DataGrid>(Frm_Awoke, "DBGridEh1")->columnTitle(0),
                 Frm_Custom->Grid_Sch()->columnTitle(0));
        closeWindow();
        QVERIFY(messages.messages().isEmpty());
    }

    // A reminder stays listed from the day count that reaches it on, and after its day has
    // passed under every count, until its order is finished.
    void listsEveryReminderUpToTheDay_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        // Each entry pairs a day count with its expected list. Trace: with 0 or 1, only the order
        // three days overdue and today's order qualify. With 2 or 3, the order in two days joins.
        // The finished order is never listed.
        const QList<std::pair<int, QStringList>> cases = {
            {0, {"three days ago", "today"}},
            {1, {"three days ago", "today"}},
            {2, {"three days ago", "today", "in two days"}},
            {3, {"three days ago", "today", "in two days"}},
        };
        for (const QString &engine : TestHome::engines()) {
            // Builds rows named like "engine/2 days" for every engine and every case.
            for (const auto &[days, expected] : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2 days").arg(engine).arg(days))) << engine << days << expected;
        }
    }
    void listsEveryReminderUpToTheDay()
    {
        QFETCH(QString, engine);
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        ServiceFixture f(engine);
        f.data.ConfigIni().WriteInteger(QStringLiteral("otherInfo"), QStringLiteral("Day"), days);
        const QDate today = QDate::currentDate();
        // Added in another order than they fall due.
        addOrder(f, QStringLiteral("in two days"), QStringLiteral("Admin"), true, today.addDays(2));
        addOrder(f, QStringLiteral("today"), QStringLiteral("Admin"), true, today, QStringLiteral("未完成"));
        addOrder(f, QStringLiteral("three days ago"), QStringLiteral("Admin"), true, today.addDays(-3));
        // Shares its date with the listed overdue order, and only its finished state keeps it out.
        addOrder(f, QStringLiteral("finished three days ago"), QStringLiteral("Admin"), true, today.addDays(-3), QStringLiteral("完成"));
        f.open();
        f.command("M_Awoke")->trigger();
        QCOMPARE(listed(), expected);
        closeWindow();
    }

    void opensOnceAfterEachLogin_data() { TestHome::addEngineRows(); }
    void opensOnceAfterEachLogin()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // awoke "0" is the value the check box shows as ticked, which makes the window open by
        // itself after login.
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("awoke"), QStringLiteral("0"));
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("Day"), QStringLiteral("2"));
        addOrdersAround(f, 2);
        f.open();
        // About a second after the login.
        QTRY_VERIFY(Frm_Awoke);
        QCOMPARE(listed(), dueAround());
        QVERIFY(control<QCheckBox>(Frm_Awoke, "CheckBox1")->isChecked());
        // The reminder timer is stopped once the window has opened, so it opens once per login
        // rather than again and again.
        QVERIFY(!f.main.reminderTimer()->isActive());
        closeWindow();

        // withModal triggers the relogin and answers the modal login dialog by picking the first
        // user and confirming. The reminder window must then appear again on its own.
        QVERIFY(withModal<TFrm_Login>([&] { f.command("Sys_Relogin")->trigger(); }, [](TFrm_Login *login) {
            control<QComboBox>(login, "Combo_User")->setCurrentIndex(0);
            control<QPushButton>(login, "Btn_ok")->click();
        }));
        QTRY_VERIFY(Frm_Awoke);
        QVERIFY(!f.main.reminderTimer()->isActive());
        closeWindow();
    }

    void checkBoxWritesTheSetting_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("awoke");
        QTest::addColumn<bool>("ticked");
        // The three rows write "0" (ticked), "1" (unticked), or no key at all; an empty string
        // means nothing is written.
        TestHome::addEngineRows({"asked for", "off", "missing"}, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "0" << true; break;
            case 1: row << "1" << false; break;
            // A new installation shows the reminders.
            case 2: row << "" << true; break;
            }
        });
    }
    void checkBoxWritesTheSetting()
    {
        QFETCH(QString, engine);
        QFETCH(QString, awoke);
        QFETCH(bool, ticked);
        ServiceFixture f(engine);
        if (!awoke.isEmpty())
            f.data.ConfigIni().WriteString(QStringLiteral("OTHERINFO"), QStringLiteral("awoke"), awoke);
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("Day"), QStringLiteral("1"));
        f.open();
        f.command("M_Awoke")->trigger();
        auto *box = control<QCheckBox>(Frm_Awoke, "CheckBox1");
        QCOMPARE(box->text(), QStringLiteral("每次程序启动时弹出提醒窗口"));
        QCOMPARE(box->isChecked(), ticked);
        // Opening the window must not write the setting: a missing key is still reported as
        // "none".
        QCOMPARE(config(f, "awoke"), awoke.isEmpty() ? QStringLiteral("none") : awoke);
        // Each click toggles the box and writes the setting right away. Trace: starting at "0" and
        // ticked, the first click writes "1" and the second writes "0" again.
        box->click();
        QCOMPARE(config(f, "awoke"), ticked ? QStringLiteral("1") : QStringLiteral("0"));
        box->click();
        QCOMPARE(config(f, "awoke"), ticked ? QStringLiteral("0") : QStringLiteral("1"));
        closeWindow();
    }

    void refreshListsAgain_data() { TestHome::addEngineRows(); }
    void refreshListsAgain()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("Day"), QStringLiteral("1"));
        // With Day = 1, only tomorrow's order is in range; the one in a week lies outside it until
        // the count is raised.
        addOrder(f, QStringLiteral("tomorrow"), QStringLiteral("Admin"), true, QDate::currentDate().addDays(1));
        addOrder(f, QStringLiteral("in a week"), QStringLiteral("Admin"), true, QDate::currentDate().addDays(7));
        f.open();
        f.command("M_Awoke")->trigger();
        QCOMPARE(listed(), QStringList{"tomorrow"});
        MessageRecorder messages;
        auto *days = control<QLineEdit>(Frm_Awoke, "Edit_Day");
        // Refresh re-queries with the typed count without closing the window, so seven days now
        // includes both orders.
        typeInto(days, QStringLiteral("7"));
        control<QPushButton>(Frm_Awoke, "Btn_Refresh")->click();
        QCOMPARE(listed(), (QStringList{"tomorrow", "in a week"}));
        QVERIFY(messages.messages().isEmpty());

        // Not a count: said so, and the list stays.
        for (const QString &text : {QStringLiteral("x"), QStringLiteral(""), QStringLiteral("1.5")}) {
            messages.clear();
            typeInto(days, text);
            control<QPushButton>(Frm_Awoke, "Btn_Refresh")->click();
            QCOMPARE(messages.texts(), QStringList{"提醒天数必须是整数！"});
            QCOMPARE(messages.messages().first().caption, QStringLiteral("提醒"));
            QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
            QCOMPARE(listed(), (QStringList{"tomorrow", "in a week"}));
        }
        // Enter in the box lists too.
        typeInto(days, QStringLiteral("1"));
        // Return in the day field refreshes just as the button does, narrowing the list back to
        // one day.
        QTest::keyClick(days, Qt::Key_Return);
        QCOMPARE(listed(), QStringList{"tomorrow"});
        closeWindow();
    }

    void dayCountKeptOnClosing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("told");
        const QStringList cases = {"exit button", "window closed", "escape", "blanks around", "negative", "empty", "not a number"};
        // Each row gives: typed text, how the window closes (0 exit button, 1 close(), 2 Escape),
        // the stored Day, and whether a message appears. Trace: " 2 " is trimmed to "2", "-1" is
        // kept, and the empty and "abc" entries are stored as "0" with one message.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "3" << 0 << "3" << false; break;
            case 1: row << "4" << 1 << "4" << false; break;
            case 2: row << "5" << 2 << "5" << false; break;
            case 3: row << " 2 " << 0 << "2" << false; break;
            case 4: row << "-1" << 0 << "-1" << false; break;
            case 5: row << "" << 1 << "0" << true; break;
            case 6: row << "abc" << 0 << "0" << true; break;
            }
        });
    }
    void dayCountKeptOnClosing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(int, how);
        QFETCH(QString, stored);
        QFETCH(bool, told);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        f.command("M_Awoke")->trigger();
        // A first start: today's reminders (none yet) and no message.
        QCOMPARE(control<QLineEdit>(Frm_Awoke, "Edit_Day")->text(), QStringLiteral("0"));
        QCOMPARE(listed(), QStringList());
        QVERIFY(messages.messages().isEmpty());

        typeInto(control<QLineEdit>(Frm_Awoke, "Edit_Day"), typed);
        // All three closing routes go through the same saving of the day count.
        switch (how) {
        case 0: control<QPushButton>(Frm_Awoke, "Btn_Exit")->click(); break;
        case 1: Frm_Awoke->close(); break;
        case 2: QTest::keyClick(Frm_Awoke, Qt::Key_Escape); break;
        }
        // The window always closes.
        QTRY_VERIFY(Frm_Awoke.isNull());
        // Read right after the window is gone, so the value must be saved while it closes.
        QCOMPARE(config(f, "Day"), stored);
        QCOMPARE(messages.messages().size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(messages.lastText(), QStringLiteral("提醒天数不是整数，已按 0 天保存。"));
            QCOMPARE(messages.messages().first().caption, QStringLiteral("提醒"));
        }
    }

    void printPreviewOfTheList_data() { TestHome::addEngineRows(); }
    void printPreviewOfTheList()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // Day 0 with no orders: the print preview must still open for an empty list.
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("Day"), QStringLiteral("0"));
        f.open();
        f.command("M_Awoke")->trigger();
        QString title;
        // withModal waits for the preview dialog to appear. The title is copied out in the handler
        // because the dialog is gone once withModal returns.
        QVERIFY(withModal<QPrintPreviewDialog>([] { control<QPushButton>(Frm_Awoke, "Btn_Print")->click(); },
                                               [&title](QPrintPreviewDialog *preview) { title = preview->windowTitle(); }));
        QVERIFY(title.contains(QStringLiteral("联系活动提醒")));
        closeWindow();
    }

    void orderSavedWithAReminderIsListed_data() { TestHome::addEngineRows(); }
    void orderSavedWithAReminderIsListed()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("Day"), QStringLiteral("1"));
        f.open();
        QString number;
        // The dialog proposes its own order number. It is captured so the reminder list can be
        // compared against it.
        withModal<TFrm_AddSchedule>([&] { f.command("AddSchedule")->trigger(); }, [&number](TFrm_AddSchedule *dialog) {
            number = control<QLineEdit>(dialog, "Edit_danhao")->text();
            typeInto(control<QComboBox>(dialog, "combo_depart"), QStringLiteral("维修"));
            // An order still to be done; a finished one reminds of nothing.
            auto *state = control<QComboBox>(dialog, "ComboBox1");
            state->setCurrentIndex(state->findText(QStringLiteral("未完成")));
            QCOMPARE(state->currentText(), QStringLiteral("未完成"));
            // Ticks the reminder and sets it for tomorrow, which the stored count of 1 covers.
            control<QCheckBox>(dialog, "CheckBox_Awoke")->click();
            control<QDateEdit>(dialog, "DateTimePicker_Awoke")->setDate(QDate::currentDate().addDays(1));
            control<QPushButton>(dialog, "Btn_OK")->click();
        });
        f.command("M_Awoke")->trigger();
        QCOMPARE(control<QLineEdit>(Frm_Awoke, "Edit_Day")->text(), QStringLiteral("1"));
        // The freshly saved order must be the only one listed.
        QCOMPARE(listed(), QStringList{number});
        closeWindow();
    }
};

// QTEST_MAIN builds the application and runs each private slot. The moc include is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReminders)
#include "TestReminders.moc"
