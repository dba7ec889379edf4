/*
 * Drives the complaint dialog TFrm_AddBill from the customer browser's complaint tab and checks
 * the T_Bill rows it stores. Each test builds a ServiceFixture for one engine. It may insert
 * complaints for customer K1 with addComplaint, then opens the browser on the complaint tab with
 * openComplaints, which loads the browser's complaint query. withModal runs a callback inside the
 * modal dialog that a command, a button, a grid double-click or a key opens, and save clicks its
 * Btn_OK. MessageRecorder collects the message boxes shown and answers them, so validation
 * messages and delete confirmations can be checked without a user.
 */
#include "ServiceFixture.h"
#include "TFrm_AddBill.h"

#include <QDateEdit>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>

// Complaints entered, changed and deleted from the customer browser's complaint tab.
class TestComplaints : public QObject
{
    Q_OBJECT

    static void addComplaint(ServiceFixture &f, const QString &reason)
    {
        // Fixed values, with a whole-second date and an owner other than the operator who logs in,
        // so the edit test can see the date kept exactly and the owner replaced. The reason goes
        // into memo, which the dialog shows in Memo1.
        f.run(QStringLiteral("insert into T_Bill (CustCode, CustName, BillDate, level, people, memo, memo1, memo2, F_User) "
                             "values ('K1', '旧名', '2026-03-04 08:09:10', '一般', '小李', :r, '已道歉', '无', 'bob')"),
              {{":r", reason}});
    }

    // The browser with its complaint tab chosen, which loads the complaints.
    static void openComplaints(ServiceFixture &f)
    {
        // The complaint grid's query stays unopened until its tab is chosen; index 2 is that tab.
        f.open();
        control<QTabWidget>(Frm_Custom, "Page_Contact")->setCurrentIndex(2);
    }

    static void save(QWidget *dialog) { control<QPushButton>(dialog, "Btn_OK")->click(); }

private slots:
    void twoComplaintsInOneOpening_data() { TestHome::addEngineRows(); }
    void twoComplaintsInOneOpening()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        if (engine == QLatin1String("postgresql")) {
            // The time typed is the time stored, whatever the server's time zone.
            f.run(QStringLiteral("SET TIME ZONE 'Pacific/Kiritimati'"));
        }
        openComplaints(f);
        MessageRecorder messages;
        // Whole seconds only; the time typed below adds 456 ms, which must not reach the store.
        const QDateTime when(QDate(2026, 5, 6), QTime(7, 8, 9));
        withModal<TFrm_AddBill>([&] { control<QToolButton>(Frm_Custom, "Btn_AddBill")->click(); }, [&](TFrm_AddBill *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("添加投诉记录"));
            QCOMPARE(control<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("新增&A"));
            control<QDateEdit>(dialog, "DateTimePicker1")->setDate(when.date());
            control<QTimeEdit>(dialog, "DateTimePicker2")->setTime(when.time().addMSecs(456));
            typeInto(control<QComboBox>(dialog, "Combo_level"), QStringLiteral("严重"));
            typeInto(control<QComboBox>(dialog, "Combo_people"), QStringLiteral("小李"));
            typeInto(control<QPlainTextEdit>(dialog, "Memo1"), QStringLiteral("安装迟到"));
            typeInto(control<QPlainTextEdit>(dialog, "Memo2"), QStringLiteral("已道歉"));
            typeInto(control<QPlainTextEdit>(dialog, "Memo3"), QStringLiteral("回访确认"));
            // One second of slack, so a reset time cut to whole seconds still counts as not
            // earlier than this reading.
            const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
            save(dialog);

            // Open for the next complaint, empty, dated now.
            QVERIFY(dialog->isVisible());
            for (const char *name : {"Combo_level", "Combo_people"})
                QVERIFY2(control<QComboBox>(dialog, name)->currentText().isEmpty(), name);
            for (const char *name : {"Memo1", "Memo2", "Memo3"})
                QVERIFY2(control<QPlainTextEdit>(dialog, name)->toPlainText().isEmpty(), name);
            const QDateTime shown(control<QDateEdit>(dialog, "DateTimePicker1")->date(),
                                  control<QTimeEdit>(dialog, "DateTimePicker2")->time());
            // The fresh entry is dated at the moment of the reset, between the two clock readings.
            QVERIFY(shown >= before && shown <= QDateTime::currentDateTime());

            typeInto(control<QComboBox>(dialog, "Combo_level"), QStringLiteral("一般"));
            typeInto(control<QComboBox>(dialog, "Combo_people"), QStringLiteral("小王"));
            // A second save in the same opening adds a second row and again leaves the dialog
            // open; only Btn_Exit closes it.
            save(dialog);
            QVERIFY(dialog->isVisible());
            control<QPushButton>(dialog, "Btn_Exit")->click();
        });
        // Valid input raises no message at all, not even a note of success.
        QVERIFY(messages.messages().isEmpty());
        // The browser's complaint query has been refreshed and holds both new rows.
        QCOMPARE(f.data.Qry_Bill->recordCount(), 2);
        const QVariantMap first = f.row(QStringLiteral("select * from T_Bill where level = '严重'"));
        // The browser's current customer; its name is the store's to copy.
        QCOMPARE(first.value("custcode").toString(), QStringLiteral("K1"));
        QCOMPARE(first.value("people").toString(), QStringLiteral("小李"));
        QCOMPARE(first.value("memo").toString(), QStringLiteral("安装迟到"));
        QCOMPARE(first.value("memo1").toString(), QStringLiteral("已道歉"));
        QCOMPARE(first.value("memo2").toString(), QStringLiteral("回访确认"));
        // The owner is the operator who is logged in; the dialog has no box for it.
        QCOMPARE(first.value("f_user").toString(), QStringLiteral("Admin"));
        // To the second, without its fraction.
        QCOMPARE(first.value("billdate").toDateTime(), when);
        // The second complaint is found by its level and carries the second receiver.
        QCOMPARE(f.scalar(QStringLiteral("select people from T_Bill where level = '一般'")).toString(), QStringLiteral("小王"));
    }

    // An empty expected message marks a case where saving succeeds. The first two cases each leave
    // one field empty and expect their own message and caption; the third has only blanks in both
    // fields, which pass the check.
    void levelAndReceiverRequired_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        TestHome::addEngineRows({"no level", "no receiver", "blanks"}, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "" << "小李" << "级别不能为空" << "提醒"; break;
            case 1: row << "一般" << "" << "接受人不能为空" << "警告"; break;
            case 2: row << " " << "  " << "" << ""; break;
            }
        });
    }
    void levelAndReceiverRequired()
    {
        QFETCH(QString, engine);
        QFETCH(QString, level);
        QFETCH(QString, receiver);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        ServiceFixture f(engine);
        openComplaints(f);
        MessageRecorder messages;
        // Opened through the AddBill command here rather than through the tab's button.
        withModal<TFrm_AddBill>([&] { f.command("AddBill")->trigger(); }, [&](TFrm_AddBill *dialog) {
            typeInto(control<QComboBox>(dialog, "Combo_level"), level);
            typeInto(control<QComboBox>(dialog, "Combo_people"), receiver);
            save(dialog);
        });
        // No expected message: the save went through and both values are stored exactly as typed.
        if (message.isEmpty()) {
            // Blanks are not trimmed away.
            QVERIFY(messages.messages().isEmpty());
            const QVariantMap stored = f.row(QStringLiteral("select * from T_Bill"));
            QCOMPARE(stored.value("level").toString(), level);
            QCOMPARE(stored.value("people").toString(), receiver);
            return;
        }
        QCOMPARE(messages.texts(), QStringList{message});
        // Each refusal is a message box with an Information icon and only an OK button; the
        // caption depends on the missing field.
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Box);
        QCOMPARE(messages.messages().first().caption, caption);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A refused save leaves the table empty.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Bill")).toInt(), 0);
    }

    void editSavesWhatWasTypedAndTheOwner_data() { TestHome::addEngineRows(); }
    void editSavesWhatWasTypedAndTheOwner()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addComplaint(f, QStringLiteral("太吵"));
        openComplaints(f);
        // EditBill opens the dialog on the current complaint, the one addComplaint inserted.
        withModal<TFrm_AddBill>([&] { f.command("EditBill")->trigger(); }, [](TFrm_AddBill *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("编辑投诉记录"));
            QCOMPARE(control<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("保存&S"));
            QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker1")->date(), QDate(2026, 3, 4));
            QCOMPARE(control<QTimeEdit>(dialog, "DateTimePicker2")->time(), QTime(8, 9, 10));
            QCOMPARE(control<QComboBox>(dialog, "Combo_level")->currentText(), QStringLiteral("一般"));
            QCOMPARE(control<QComboBox>(dialog, "Combo_people")->currentText(), QStringLiteral("小李"));
            // Stored columns and boxes are offset by one: memo shows in Memo1, memo1 in Memo2,
            // memo2 in Memo3.
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo1")->toPlainText(), QStringLiteral("太吵"));
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo2")->toPlainText(), QStringLiteral("已道歉"));
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo3")->toPlainText(), QStringLiteral("无"));
            // Changing Memo2 therefore changes the memo1 column.
            typeInto(control<QPlainTextEdit>(dialog, "Memo2"), QStringLiteral("已换机"));
            save(dialog);
            // Unlike adding, a save while editing closes the dialog.
            QVERIFY(!dialog->isVisible());
        });
        const QVariantMap complaint = f.row(QStringLiteral("select * from T_Bill"));
        // Saving rewrites the owner to the operator now logged in, replacing the one addComplaint
        // stored.
        QCOMPARE(complaint.value("f_user").toString(), QStringLiteral("Admin"));
        QCOMPARE(complaint.value("memo1").toString(), QStringLiteral("已换机"));
        // The date, untouched in the dialog, comes back exact to the second.
        QCOMPARE(complaint.value("billdate").toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(8, 9, 10)));
    }

    // Yes deletes the current complaint and leaves only the first; No keeps both, in insertion
    // order.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        TestHome::addEngineRows({"yes", "no"}, [](QTestData &row, int i) {
            if (i == 0)
                row << int(QMessageBox::Yes) << QStringList{"太吵"};
            else
                row << int(QMessageBox::No) << QStringList{"太吵", "漏水"};
        });
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        ServiceFixture f(engine);
        addComplaint(f, QStringLiteral("太吵"));
        addComplaint(f, QStringLiteral("漏水"));
        openComplaints(f);
        // Making the second complaint current decides which one a Yes removes.
        QVERIFY(f.data.Qry_Bill->locate(QStringLiteral("memo"), QStringLiteral("漏水")));
        MessageRecorder messages;
        // Queues the answer for the next message box, which is the delete confirmation.
        messages.answerNext(QMessageBox::StandardButton(answer));
        f.command("DelBill")->trigger();
        QCOMPARE(messages.texts(), QStringList{"你确定要删除这条投诉记录吗？"});
        // The caption ends with a blank.
        QCOMPARE(messages.messages().first().caption, QStringLiteral("警告 "));
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Box);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QStringList reasons;
        // Reads the reasons that the browser's query still holds after the command, in its own
        // order.
        for (int row = 0; row < f.data.Qry_Bill->recordCount(); ++row)
            reasons << f.data.Qry_Bill->value(row, QStringLiteral("memo")).toString();
        QCOMPARE(reasons, left);
        // The table agrees with the browser's query.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Bill")).toInt(), left.size());
    }

    void browserGridReachesTheCommands_data() { TestHome::addEngineRows(); }
    void browserGridReachesTheCommands()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addComplaint(f, QStringLiteral("太吵"));
        openComplaints(f);
        // The first three entries of the complaint menu are the add, edit and delete commands, in
        // that order.
        QCOMPARE(menuCommands("Menu_Sale").mid(0, 3), (QStringList{"AddBill", "EditBill", "DelBill"}));
        QString title;
        // withModal reports whether a dialog of that type opened; a double-click on a complaint
        // row opens it for editing.
        QVERIFY(withModal<TFrm_AddBill>([] { doubleClickFirstRow(Frm_Custom->Grid_Sale()); },
                                        [&title](TFrm_AddBill *dialog) { title = dialog->windowTitle(); }));
        QCOMPARE(title, QStringLiteral("编辑投诉记录"));
        MessageRecorder messages;
        messages.answerNext(QMessageBox::Yes);
        // Delete on the complaint grid asks the same question as DelBill, and the queued Yes
        // removes the only complaint.
        QTest::keyClick(Frm_Custom->Grid_Sale(), Qt::Key_Delete);
        QCOMPARE(messages.texts(), QStringList{"你确定要删除这条投诉记录吗？"});
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Bill")).toInt(), 0);
    }

    void commandsWithoutRecordsDoNothing_data() { TestHome::addEngineRows(); }
    // With no complaints at all, EditBill opens nothing and DelBill asks nothing.
    void commandsWithoutRecordsDoNothing()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        openComplaints(f);
        MessageRecorder messages;
        QVERIFY(!withModal<TFrm_AddBill>([&] { f.command("EditBill")->trigger(); }, [](TFrm_AddBill *) {}));
        f.command("DelBill")->trigger();
        // Loads a customer list with no rows, so there is no current customer; after that even
        // AddBill opens nothing.
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom where CustCode = 'none'")));
        QVERIFY(!withModal<TFrm_AddBill>([&] { f.command("AddBill")->trigger(); }, [](TFrm_AddBill *) {}));
        QVERIFY(messages.messages().isEmpty());
    }

    void listsAndListButtons_data() { TestHome::addEngineRows(); }
    void listsAndListButtons()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // A level with blanks on both sides; the list is expected to show it trimmed.
        f.run(QStringLiteral("insert into Dict_tslevel (name) values (' 特急 ')"));
        f.run(QStringLiteral("insert into Dict_people (name) values ('小李')"));
        openComplaints(f);
        ListOpenings openings;
        withModal<TFrm_AddBill>([&] { f.command("AddBill")->trigger(); }, [](TFrm_AddBill *dialog) {
            auto *level = control<QComboBox>(dialog, "Combo_level");
            // The popup is opened and closed before the items are read, so the list is read as a
            // user would see it.
            level->showPopup();
            level->hidePopup();
            // The entries added above come last in each list.
            QCOMPARE(level->itemText(level->count() - 1), QStringLiteral("特急"));
            auto *receiver = control<QComboBox>(dialog, "Combo_people");
            receiver->showPopup();
            receiver->hidePopup();
            QCOMPARE(receiver->itemText(receiver->count() - 1), QStringLiteral("小李"));
            // These buttons open the list editors for level and receiver; ListOpenings records the
            // dictionary table each one opened, in order.
            control<QToolButton>(dialog, "SpeedButton3")->click();
            control<QToolButton>(dialog, "SpeedButton1")->click();
        });
        QCOMPARE(openings.tables(), (QStringList{"Dict_tslevel", "Dict_people"}));
    }
};

QTEST_MAIN(TestComplaints)
#include "TestComplaints.moc"
