/*
 * Drives the customer browser's delete command against a seeded database and checks, by row
 * counts, that a customer goes together with its contacts, schedules, bills and bill-detail lines,
 * or stays with all of them. Each slot builds a Fixture that seeds n customers, logs in as Admin,
 * shows the main window and sorts the list by CustID, so grid row i holds customer K(i+1). A
 * MessageRecorder made before the command records each message box and hands out answers queued
 * with answerNext, so answers have to be queued before the command is triggered. The last slots
 * check how the Delete key follows the command's enabled state and how the add and edit commands
 * open the editor.
 */
#include "DataGrid.h"
#include "MessageRecorder.h"
#include "Session.h"
#include "TFrm_AddCust.h"
#include "TFrm_Custom.h"
#include "TFrm_Main.h"
#include "TestDatabase.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// Deleting customers from the browser: each goes whole with its records, or stays whole.
class TestCustomerDeletion : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        // The base TestDatabase is built before the member main, so main is constructed on data
        // that already exists. With customers = 0 nothing is seeded and the list starts empty.
        explicit Fixture(const QString &engine, int customers) : TestDatabase(engine), main(data)
        {
            // Customer i gets code Ki and batch AZ-i. The same two values tie its other rows to
            // it, so a count per table shows what a deletion took.
            for (int i = 1; i <= customers; ++i) {
                const QString code = QStringLiteral("K%1").arg(i);
                run(QStringLiteral("insert into custom (CustCode, Company, batch) values (:c, :n, :b)"),
                    {{":c", code}, {":n", QStringLiteral("用户%1").arg(i)}, {":b", QStringLiteral("AZ-%1").arg(i)}});
                // contact is listed twice, so each customer owns two contacts but only one
                // schedule and one bill. With 2 customers, left() reads 2/4/2/2/2.
                for (const char *table : {"contact", "contact", "T_Schedule", "T_Bill"})
                    run(QStringLiteral("insert into %1 (CustCode) values (:c)").arg(QLatin1String(table)), {{":c", code}});
                // Bill-detail lines hang on the batch and not on CustCode, so deleting them
                // depends on the customer's batch value.
                run(QStringLiteral("insert into T_BillDetail (batch, GoodsName) values (:b, 'g')"), {{":b", QStringLiteral("AZ-%1").arg(i)}});
            }
            main.session().logIn(QStringLiteral("Admin"));
            main.show();
            // Sorting by CustID keeps grid rows in insert order, and the tests pick customers by
            // row on that basis.
            data.Qry_Cust->setSort(QStringLiteral("CustID"));
        }
        // Customers left, and records of each kind left.
        QString left()
        {
            // Reads as customers/contacts/schedules/bills/bill-details. For example, 5 seeded
            // customers with K1, K3 and K5 deleted give 2/4/2/2/2.
            return QStringLiteral("%1/%2/%3/%4/%5")
                .arg(count(QStringLiteral("select count(*) from custom")))
                .arg(count(QStringLiteral("select count(*) from contact")))
                .arg(count(QStringLiteral("select count(*) from T_Schedule")))
                .arg(count(QStringLiteral("select count(*) from T_Bill")))
                .arg(count(QStringLiteral("select count(*) from T_BillDetail")));
        }
        // Clears the selection first, so an empty list leaves nothing selected and the delete
        // falls back to the list's current customer.
        void select(const QList<int> &rows)
        {
            DataGrid *grid = Frm_Custom->Grid_Cust();
            grid->selectionModel()->clearSelection();
            for (int row : rows)
                grid->selectionModel()->select(grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Triggers the command by its name, as a menu or toolbar click would.
        void deleteCommand() { main.command(QStringLiteral("DelCust"))->trigger(); }

        TFrm_Main main;
    };

private slots:
    // With no customers the command returns before asking, so the recorder sees no box at all.
    void emptyListAsksNothing()
    {
        Fixture f(QStringLiteral("sqlite"), 0);
        MessageRecorder messages;
        f.deleteCommand();
        QVERIFY(messages.messages().isEmpty());
    }

    // Each _data function that calls addEngineRows repeats its test once per engine row and
    // provides the engine column.
    void answeringNoDeletesNothing_data() { TestHome::addEngineRows(); }
    void answeringNoDeletesNothing()
    {
        QFETCH(QString, engine);
        Fixture f(engine, 2);
        MessageRecorder messages;
        // No is queued before the trigger so that the confirmation takes it, and then all five
        // counts must stay as seeded.
        messages.answerNext(QMessageBox::No);
        f.deleteCommand();
        QCOMPARE(messages.texts(), QStringList{"确定要删除该用户记录吗！"});
        QCOMPARE(messages.messages().first().caption, QStringLiteral("警告"));
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.left(), QStringLiteral("2/4/2/2/2"));
    }

    void currentCustomerGoesWithItsRecords_data() { TestHome::addEngineRows(); }
    void currentCustomerGoesWithItsRecords()
    {
        QFETCH(QString, engine);
        Fixture f(engine, 2);
        // No selection, so the deletion works on the customer that locate makes current.
        f.select({});
        QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K2")));
        MessageRecorder messages;
        messages.answerNext(QMessageBox::Yes);
        f.deleteCommand();
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(f.count(QStringLiteral("select count(*) from custom where CustCode = 'K2'")), 0);
        // The list is reread after the delete. It holds only K1, and K1 is current.
        QCOMPARE(f.data.Qry_Cust->recordCount(), 1);
        QCOMPARE(f.data.Qry_Cust->value(QStringLiteral("CustCode")).toString(), QStringLiteral("K1"));
    }

    void selectedCustomersAllGo_data() { TestHome::addEngineRows(); }
    void selectedCustomersAllGo()
    {
        QFETCH(QString, engine);
        Fixture f(engine, 5);
        // Rows 0, 2 and 4 are K1, K3 and K5. Only K2 and K4 remain, each with its two contacts.
        f.select({0, 2, 4});
        MessageRecorder messages;
        f.deleteCommand();
        QCOMPARE(f.left(), QStringLiteral("2/4/2/2/2"));
        QCOMPARE(f.count(QStringLiteral("select count(*) from custom where CustCode in ('K2', 'K4')")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from contact where CustCode in ('K2', 'K4')")), 4);
    }

    void failureKeepsThatCustomerWhole_data() { TestHome::addEngineRows(); }
    void failureKeepsThatCustomerWhole()
    {
        QFETCH(QString, engine);
        Fixture f(engine, 3);
        // Each engine gets its own trigger syntax. Both abort deleting K2's bill with the text
        // 'kept', so K2's deletion fails partway through its records.
        if (engine == QLatin1String("postgresql")) {
            f.run(QStringLiteral("create function keep_bill() returns trigger as $$ begin "
                                 "if old.CustCode = 'K2' then raise exception 'kept'; end if; return old; end $$ language plpgsql"));
            f.run(QStringLiteral("create trigger keep_bill before delete on T_Bill for each row execute function keep_bill()"));
        } else {
            f.run(QStringLiteral("create trigger keep_bill before delete on T_Bill when old.CustCode = 'K2' "
                                 "begin select raise(abort, 'kept'); end"));
        }
        f.select({0, 1, 2});
        MessageRecorder messages;
        f.deleteCommand();
        // One confirmation for the whole selection, then one failure box for K2. The box reports
        // the database error text after a line break.
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.texts().first(), QStringLiteral("确定要删除该用户记录吗！"));
        // The message, and the database's reason below it.
        QVERIFY2(messages.texts().last().startsWith(QStringLiteral("删除记录失败!\n")), qPrintable(messages.texts().last()));
        QVERIFY(messages.texts().last().contains(QStringLiteral("kept")));
        QCOMPARE(messages.messages().last().kind, MessageBoxes::Kind::Dialog);
        // The others of the selection still go.
        QCOMPARE(f.left(), QStringLiteral("1/2/1/1/1"));
    }

    void nextCustomerNeverInheritsADeletedOrder_data() { TestHome::addEngineRows(); }
    void nextCustomerNeverInheritsADeletedOrder()
    {
        QFETCH(QString, engine);
        // The order number is AZ-, today's date, then a four-digit counter. K13 is seeded directly
        // with counter 0013 and one goods line.
        Fixture f(engine, 0);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString number = QStringLiteral("AZ-%1-0013").arg(today);
        f.run(QStringLiteral("insert into custom (CustCode, Company, batch) values ('K13', '甲', :b)"), {{":b", number}});
        f.run(QStringLiteral("insert into T_BillDetail (batch, GoodsName) values (:b, 'GL-35GW-01')"), {{":b", number}});
        // The rows were inserted behind the list's back, so the list is reopened before the
        // command can see K13.
        QVERIFY(f.data.Qry_Cust->reopen());
        f.select({});
        MessageRecorder messages;
        f.deleteCommand();
        // All zeros means the goods line went with K13's batch as well.
        QCOMPARE(f.left(), QStringLiteral("0/0/0/0/0"));

        TFrm_AddCust editor(f.data, f.main.session(), RecordEditor::Mode::Add);
        editor.show();
        // The number 0013 is not handed out again after its customer is deleted. The next proposal
        // is 0014.
        QCOMPARE(editor.orderNumber(), QStringLiteral("AZ-%1-0014").arg(today));
        // Index 1 is the goods page. Its grid must be empty, so no line of the deleted order
        // carries over.
        editor.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        QCOMPARE(editor.findChild<DataGrid *>(QStringLiteral("Grid_Goods"))->model()->rowCount(), 0);
    }

    void deleteKeyNeedsTheCommand_data() { TestHome::addEngineRows(); }
    void deleteKeyNeedsTheCommand()
    {
        QFETCH(QString, engine);
        Fixture f(engine, 1);
        MessageRecorder messages;
        // Disabled, the Delete key on the grid does nothing, and not even a question appears.
        f.main.command(QStringLiteral("DelCust"))->setEnabled(false);
        QTest::keyClick(Frm_Custom->Grid_Cust(), Qt::Key_Delete);
        QVERIFY(messages.messages().isEmpty());
        f.main.command(QStringLiteral("DelCust"))->setEnabled(true);
        // Enabled, the same key runs the delete command and removes the single customer with all
        // its records.
        QTest::keyClick(Frm_Custom->Grid_Cust(), Qt::Key_Delete);
        QCOMPARE(f.left(), QStringLiteral("0/0/0/0/0"));
    }

    void commandsOpenTheEditor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("add") << "AddCust" << "添加用户信息";
        QTest::newRow("edit") << "EditCust" << "编辑用户信息";
    }
    void commandsOpenTheEditor()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        Fixture f(QStringLiteral("sqlite"), 1);
        QString shown;
        // The editor is modal, so trigger blocks. The zero-delay timer runs inside the dialog's
        // event loop, reads its title and closes it, which lets trigger return.
        QTimer::singleShot(0, this, [&shown] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                shown = dialog->windowTitle();
                dialog->close();
            }
        });
        f.main.command(command)->trigger();
        QCOMPARE(shown, caption);
        // The test expects Frm_AddCust to be null again once the dialog has closed.
        QVERIFY(Frm_AddCust.isNull());
    }

    // Editing with an empty list opens nothing and asks nothing.
    void editWithoutCustomersDoesNothing()
    {
        Fixture f(QStringLiteral("sqlite"), 0);
        MessageRecorder messages;
        f.main.command(QStringLiteral("EditCust"))->trigger();
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

// QTEST_MAIN generates main() to run each private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCustomerDeletion)
#include "TestCustomerDeletion.moc"
