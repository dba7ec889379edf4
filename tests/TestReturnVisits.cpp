/*
 * Tests the return-visit dialog TFrm_AddContact, opened from the customer browser Frm_Custom
 * through commands, toolbar buttons and the visit grid, once per database engine row from
 * TestHome::addEngineRows. Each test builds a ServiceFixture for the engine and seeds contact rows
 * before calling f.open(). It then drives the modal dialog inside the second lambda of withModal
 * and checks the contact table and Qry_Contact afterwards. MessageRecorder captures every message
 * box, and any answer it must give is queued with answerNext before the action that asks.
 */
#include "ServiceFixture.h"
#include "TFrm_AddContact.h"

#include <QDateEdit>
#include <QToolButton>

// Return visits entered, changed and deleted from the customer browser, and what the
// database holds afterwards.
class TestReturnVisits : public QObject
{
    Q_OBJECT

    static void addVisit(ServiceFixture &f, const QString &name, const QString &memo2)
    {
        // Seeds one visit for customer K1, dated 2026-03-04, with memo1 '已处理' and owner 'bob'. The
        // owner differs from 'Admin', which the dialog stores on save, so tests can tell a seeded
        // template row from one the dialog wrote. The company '旧名' differs from what a saved visit
        // receives.
        f.run(QStringLiteral("insert into contact (CustCode, Company, Name, Birthday, memo1, memo2, f_user) "
                             "values ('K1', '旧名', :n, :d, '已处理', :m, 'bob')"),
              {{":n", name}, {":d", QDate(2026, 3, 4)}, {":m", memo2}});
    }

private slots:
    // One data row per engine, with only the engine column.
    void addFromTheBrowser_data() { TestHome::addEngineRows(); }
    void addFromTheBrowser()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        // withModal reports whether a TFrm_AddContact was shown. The first lambda opens it and the
        // second runs while it is modal.
        const bool shown = withModal<TFrm_AddContact>(
            [] { control<QToolButton>(Frm_Custom, "Btn_AddContact")->click(); },
            [](TFrm_AddContact *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("添加回访记录"));
                QCOMPARE(control<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("新增(&A)"));
                // A new visit starts on today's date.
                QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker1")->date(), QDate::currentDate());
                // The navigator buttons are present while adding too;
                // navigatorCopiesAVisitWhileAdding uses them to copy a stored visit into the form.
                for (const char *name : {"Nav_First", "Nav_Prior", "Nav_Next", "Nav_Last"})
                    QVERIFY(dialog->findChild<QPushButton *>(QString::fromLatin1(name)));
                control<QDateEdit>(dialog, "DateTimePicker1")->setDate(QDate(2026, 5, 6));
                // Anyone may have made the visit, on the installer list or not.
                typeInto(control<QComboBox>(dialog, "Combo_Cust"), QStringLiteral("王师傅"));
                typeInto(control<QPlainTextEdit>(dialog, "Memo2"), QStringLiteral("空调制冷正常，客户满意"));
                typeInto(control<QPlainTextEdit>(dialog, "Memo1"), QStringLiteral("无需处理"));
                control<QPushButton>(dialog, "Btn_OK")->click();
                // A successful OK closes the dialog.
                QVERIFY(!dialog->isVisible());
            });
        QVERIFY(shown);
        // A valid add raises neither a warning nor a confirmation.
        QVERIFY(messages.messages().isEmpty());
        const QVariantMap visit = f.row(QStringLiteral("select * from contact"));
        // The browser's current customer; its other columns are the store's to copy.
        QCOMPARE(visit.value("custcode").toString(), QStringLiteral("K1"));
        QCOMPARE(visit.value("name").toString(), QStringLiteral("王师傅"));
        QCOMPARE(visit.value("birthday").toDate(), QDate(2026, 5, 6));
        QCOMPARE(visit.value("memo2").toString(), QStringLiteral("空调制冷正常，客户满意"));
        QCOMPARE(visit.value("memo1").toString(), QStringLiteral("无需处理"));
        // The owner column gets 'Admin' even though the dialog had no field for it.
        QCOMPARE(visit.value("f_user").toString(), QStringLiteral("Admin"));
        // The browser's grid shows it as the current visit.
        QCOMPARE(f.data.Qry_Contact->recordCount(), 1);
        QCOMPARE(f.data.Qry_Contact->value(QStringLiteral("Name")).toString(), QStringLiteral("王师傅"));
    }

    // Four cases per engine. An empty visitor is refused both when adding and when editing, but
    // each mode uses its own message text. Blanks alone pass when adding yet are refused when
    // editing.
    void visitorRequired_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("visitor");
        QTest::addColumn<QString>("message");
        const QStringList cases = {"add empty", "add blanks", "edit empty", "edit blanks"};
        // The filler receives each row after its engine value and the index of the case label; i
        // follows the order of cases.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << true << "" << "回访人姓名不能为空"; break;
            // An empty expected message marks the case as accepted.
            case 1: row << true << "   " << ""; break;
            case 2: row << false << "" << "联系人姓名不能为空"; break;
            case 3: row << false << "   " << "联系人姓名不能为空"; break;
            }
        });
    }
    void visitorRequired()
    {
        QFETCH(QString, engine);
        QFETCH(bool, adding);
        QFETCH(QString, visitor);
        QFETCH(QString, message);
        ServiceFixture f(engine);
        addVisit(f, QStringLiteral("李工"), QStringLiteral("回访一"));
        f.open();
        MessageRecorder messages;
        // Read inside the modal lambda, because the dialog's visibility can only be checked while
        // withModal still holds it.
        bool stayedOpen = false;
        withModal<TFrm_AddContact>([&] { f.command(adding ? "AddContact" : "EditContact")->trigger(); },
                                   [&](TFrm_AddContact *dialog) {
                                       typeInto(control<QComboBox>(dialog, "Combo_Cust"), visitor);
                                       control<QPushButton>(dialog, "Btn_OK")->click();
                                       stayedOpen = dialog->isVisible();
                                   });
        // Accepted: only the add-with-blanks case reaches this branch.
        if (message.isEmpty()) {
            QVERIFY(messages.messages().isEmpty());
            QVERIFY(!stayedOpen);
            // Exactly one row carries the blank visitor, beside the untouched seeded visit.
            QCOMPARE(f.scalar(QStringLiteral("select count(*) from contact where Name = :n"), {{":n", visitor}}).toInt(), 1);
            return;
        }
        // A rejection shows a single information box captioned 警告 with only an OK button.
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Box);
        QCOMPARE(messages.messages().first().caption, QStringLiteral("警告"));
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The dialog stays open so the visitor can be corrected.
        QVERIFY(stayedOpen);
        // Nothing was written: the seeded visit is still the only row and keeps its name.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from contact")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select Name from contact")).toString(), QStringLiteral("李工"));
    }

    void editSavesWhatWasTypedAndTheOwner_data() { TestHome::addEngineRows(); }
    // Edit opens on the stored values, keeps the date when only memo1 changes, and reassigns the
    // owner.
    void editSavesWhatWasTypedAndTheOwner()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addVisit(f, QStringLiteral("李工"), QStringLiteral("回访一"));
        f.open();
        withModal<TFrm_AddContact>([&] { f.command("EditContact")->trigger(); }, [](TFrm_AddContact *dialog) {
            // Edit mode is recognised by this title and the save caption, unlike the add caption
            // checked in addFromTheBrowser.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("编辑回访记录"));
            QCOMPARE(control<QPushButton>(dialog, "Btn_OK")->text(), QStringLiteral("保存(&S)"));
            QCOMPARE(control<QComboBox>(dialog, "Combo_Cust")->currentText(), QStringLiteral("李工"));
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo2")->toPlainText(), QStringLiteral("回访一"));
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo1")->toPlainText(), QStringLiteral("已处理"));
            QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker1")->date(), QDate(2026, 3, 4));
            typeInto(control<QPlainTextEdit>(dialog, "Memo1"), QStringLiteral("已上门"));
            control<QPushButton>(dialog, "Btn_OK")->click();
            QVERIFY(!dialog->isVisible());
        });
        const QVariantMap visit = f.row(QStringLiteral("select * from contact"));
        // The seeded owner 'bob' is replaced by 'Admin' on save.
        QCOMPARE(visit.value("f_user").toString(), QStringLiteral("Admin"));
        QCOMPARE(visit.value("memo1").toString(), QStringLiteral("已上门"));
        // The untouched date is stored back unchanged as 2026-03-04.
        QCOMPARE(visit.value("birthday").toDate(), QDate(2026, 3, 4));
    }

    void emptyDateOpensAsToday_data() { TestHome::addEngineRows(); }
    void emptyDateOpensAsToday()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // Inserted without a Birthday, so the stored date is empty.
        f.run(QStringLiteral("insert into contact (CustCode, Name, f_user) values ('K1', '李工', 'Admin')"));
        f.open();
        withModal<TFrm_AddContact>([&] { f.command("EditContact")->trigger(); }, [](TFrm_AddContact *dialog) {
            // An empty stored date is shown as today.
            QCOMPARE(control<QDateEdit>(dialog, "DateTimePicker1")->date(), QDate::currentDate());
            control<QPushButton>(dialog, "Btn_OK")->click();
        });
        // Saving without touching the picker writes today's date into the row.
        QCOMPARE(f.scalar(QStringLiteral("select Birthday from contact")).toDate(), QDate::currentDate());
    }

    void navigatorCopiesAVisitWhileAdding_data() { TestHome::addEngineRows(); }
    // While adding, Nav_Last loads the last stored visit into the form, and OK saves it as a new
    // row instead of changing that visit.
    void navigatorCopiesAVisitWhileAdding()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addVisit(f, QStringLiteral("李工"), QStringLiteral("回访一"));
        addVisit(f, QStringLiteral("赵工"), QStringLiteral("回访二"));
        f.open();
        withModal<TFrm_AddContact>([&] { f.command("AddContact")->trigger(); }, [](TFrm_AddContact *dialog) {
            // An add starts with an empty visitor.
            QCOMPARE(control<QComboBox>(dialog, "Combo_Cust")->currentText(), QString());
            control<QPushButton>(dialog, "Nav_Last")->click();
            QCOMPARE(control<QComboBox>(dialog, "Combo_Cust")->currentText(), QStringLiteral("赵工"));
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo2")->toPlainText(), QStringLiteral("回访二"));
            control<QPushButton>(dialog, "Btn_OK")->click();
        });
        // Saved as a new visit of the current customer; the template is unchanged.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from contact where Name = '赵工'")).toInt(), 2);
        // The seeded '赵工' row owned by 'bob' is still there, so the copy went into a second row.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from contact where Name = '赵工' and f_user = 'bob'")).toInt(), 1);
        // The new row's company is not the template's '旧名'.
        QCOMPARE(f.scalar(QStringLiteral("select Company from contact where f_user = 'Admin'")).toString(),
                 QStringLiteral("格力空调专卖"));
    }

    // Save moves on to visit two and stores the typed memo1. Discard moves on and keeps the stored
    // '已处理'. Cancel stays on visit one with the text still typed, and nothing is stored.
    void navigatorAsksBeforeDroppingAnEdit_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("stored");
        const QStringList cases = {"save", "discard", "cancel"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << int(QMessageBox::Save) << "回访二" << "已上门"; break;
            case 1: row << int(QMessageBox::Discard) << "回访二" << "已处理"; break;
            case 2: row << int(QMessageBox::Cancel) << "回访一" << "已处理"; break;
            }
        });
    }
    void navigatorAsksBeforeDroppingAnEdit()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(QString, shownAfter);
        QFETCH(QString, stored);
        ServiceFixture f(engine);
        addVisit(f, QStringLiteral("李工"), QStringLiteral("回访一"));
        addVisit(f, QStringLiteral("赵工"), QStringLiteral("回访二"));
        f.open();
        // Puts the cursor on the first seeded visit so that Nav_Next has somewhere to go.
        QVERIFY(f.data.Qry_Contact->locate(QStringLiteral("memo2"), QStringLiteral("回访一")));
        MessageRecorder messages;
        withModal<TFrm_AddContact>([&] { f.command("EditContact")->trigger(); }, [&](TFrm_AddContact *dialog) {
            typeInto(control<QPlainTextEdit>(dialog, "Memo1"), QStringLiteral("已上门"));
            // Queued before the click, because the leave question appears modally during it.
            messages.answerNext(QMessageBox::StandardButton(answer));
            control<QPushButton>(dialog, "Nav_Next")->click();
            QCOMPARE(messages.texts(), QStringList{RecordEditor::leaveQuestion()});
            // The leave question offers three buttons, and the answer chosen decides which row is
            // shown.
            QCOMPARE(messages.messages().first().buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo2")->toPlainText(), shownAfter);
            // Staying keeps what was typed; moving shows the other visit as stored.
            QCOMPARE(control<QPlainTextEdit>(dialog, "Memo1")->toPlainText(),
                     answer == QMessageBox::Cancel ? QStringLiteral("已上门") : QStringLiteral("已处理"));
            // Clears the log so the next check sees only what Nav_First causes.
            messages.clear();
            // Nothing typed since: the navigator moves without asking.
            control<QPushButton>(dialog, "Nav_First")->click();
            // After Cancel the typed text is still unsaved, so silence is only expected for the
            // other answers.
            if (answer != QMessageBox::Cancel)
                QVERIFY(messages.messages().isEmpty());
            // Answers Discard to any later leave question, so no further save reaches the
            // database.
            messages.answerNext(QMessageBox::Discard);
        });
        // Only the Save answer writes the typed memo1 into visit one.
        QCOMPARE(f.scalar(QStringLiteral("select memo1 from contact where memo2 = '回访一'")).toString(), stored);
    }

    // Yes deletes the current visit '赵工' and leaves '李工'; No keeps both.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        TestHome::addEngineRows({"yes", "no"}, [](QTestData &row, int i) {
            if (i == 0)
                row << int(QMessageBox::Yes) << QStringList{"李工"};
            else
                row << int(QMessageBox::No) << QStringList{"李工", "赵工"};
        });
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        ServiceFixture f(engine);
        addVisit(f, QStringLiteral("李工"), QStringLiteral("回访一"));
        addVisit(f, QStringLiteral("赵工"), QStringLiteral("回访二"));
        f.open();
        // Makes '赵工' the current row, so the delete targets it.
        QVERIFY(f.data.Qry_Contact->locate(QStringLiteral("Name"), QStringLiteral("赵工")));
        MessageRecorder messages;
        messages.answerNext(QMessageBox::StandardButton(answer));
        f.command("DelContact")->trigger();
        QCOMPARE(messages.texts(), QStringList{"你确定要删除该回访记录吗！"});
        // The delete confirmation is a question dialog with Yes and No, unlike the information box
        // used for validation.
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Dialog);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Question);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        // Names are read from the browser's query and sorted, so the check does not depend on row
        // order.
        QStringList names;
        for (int row = 0; row < f.data.Qry_Contact->recordCount(); ++row)
            names << f.data.Qry_Contact->value(row, QStringLiteral("Name")).toString();
        names.sort();
        QCOMPARE(names, left);
        // The database count matches what the grid shows.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from contact")).toInt(), left.size());
    }

    void browserGridReachesTheCommands_data() { TestHome::addEngineRows(); }
    void browserGridReachesTheCommands()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        addVisit(f, QStringLiteral("李工"), QStringLiteral("回访一"));
        f.open();
        // The first three items of the visit menu are add, edit and delete, in that order.
        QCOMPARE(menuCommands("Menu_Contact").mid(0, 3), (QStringList{"AddContact", "EditContact", "DelContact"}));
        QString title;
        // Double-clicking a visit row opens the dialog in edit mode.
        QVERIFY(withModal<TFrm_AddContact>([] { doubleClickFirstRow(Frm_Custom->Grid_Contact()); },
                                           [&title](TFrm_AddContact *dialog) { title = dialog->windowTitle(); }));
        QCOMPARE(title, QStringLiteral("编辑回访记录"));
        // The Delete key deletes no visit.
        MessageRecorder messages;
        // The Delete key on the grid neither asks nor removes anything.
        QTest::keyClick(Frm_Custom->Grid_Contact(), Qt::Key_Delete);
        QVERIFY(messages.messages().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from contact")).toInt(), 1);
    }

    void commandsWithoutRecordsDoNothing_data() { TestHome::addEngineRows(); }
    // The commands are checked without a visit and then without a current customer.
    void commandsWithoutRecordsDoNothing()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        MessageRecorder messages;
        // K1 has no visits.
        QVERIFY(!withModal<TFrm_AddContact>([&] { f.command("EditContact")->trigger(); }, [](TFrm_AddContact *) {}));
        // Delete then raises no confirmation.
        f.command("DelContact")->trigger();
        // Repoints the customer query at a selection with no rows, so the browser has no current
        // customer.
        QVERIFY(f.data.RunQuery(f.data.Qry_Cust, QStringLiteral("select * from custom where CustCode = 'none'")));
        // Without a current customer, add opens no dialog either.
        QVERIFY(!withModal<TFrm_AddContact>([&] { f.command("AddContact")->trigger(); }, [](TFrm_AddContact *) {}));
        QVERIFY(messages.messages().isEmpty());
    }

    void visitorListAndItsButton_data() { TestHome::addEngineRows(); }
    void visitorListAndItsButton()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // Stored with surrounding blanks; the list shows the name trimmed.
        f.run(QStringLiteral("insert into Dict_people (name) values (' 李工 ')"));
        f.open();
        ListOpenings lists;
        withModal<TFrm_AddContact>([&] { f.command("AddContact")->trigger(); }, [&f](TFrm_AddContact *dialog) {
            auto *visitor = control<QComboBox>(dialog, "Combo_Cust");
            // Unfolding the list reloads it from Dict_people.
            visitor->showPopup();
            visitor->hidePopup();
            QCOMPARE(visitor->count(), 1);
            QCOMPARE(visitor->itemText(0), QStringLiteral("李工"));
            // An entry added meanwhile shows the next time the list unfolds.
            f.run(QStringLiteral("insert into Dict_people (name) values ('赵工')"));
            visitor->showPopup();
            visitor->hidePopup();
            QCOMPARE(visitor->count(), 2);
            // SpeedButton1 opens the reference list editor, and ListOpenings records which table
            // it was opened for.
            control<QToolButton>(dialog, "SpeedButton1")->click();
        });
        QCOMPARE(lists.tables(), QStringList{"Dict_people"});
        // The table opened is the one whose reference page is captioned 安装员.
        QCOMPARE(ReferenceLists::all().at(ReferenceLists::page(lists.tables().value(0))).caption, QStringLiteral("安装员"));
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestReturnVisits)
#include "TestReturnVisits.moc"
