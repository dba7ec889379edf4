/*
 * Simulates two clerks sharing one database. The application's TFrm_Data and forms act as one
 * workstation, and OtherWorkstation runs plain SQL on the same database as the other clerk. Each
 * test runs once per engine through TestHome::addEngineRows, sets up data with fillCustomers or
 * ServiceFixture, then drives dialogs with withModal and typeInto and saves through save().
 * MessageRecorder captures the messages shown along the way. Results are checked both in what the
 * DataSet and dialogs show and by counting rows through the other connection, so a save that
 * overwrites, recreates or loses another clerk's change shows up in the database.
 */
#include "CustomerGenerator.h"
#include "OtherWorkstation.h"
#include "RecordEditor.h"
#include "ServiceFixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

// Two workstations on one database: what one clerk sees and saves while another clerk
// changes the same records.
class TestWorkstations : public QObject
{
    Q_OBJECT

    // 1000 customers C1..C1000 over three brands, so that sorting by brand has ties.
    static void fillCustomers(OtherWorkstation &other, int count)
    {
        // The recursive CTE yields x = 1..count; x % 3 spreads three brands, so 1000 rows give
        // 333, 334 and 333 customers with ties inside each brand, and money is set to x.
        QVERIFY(other.run(QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < :count) "
            "INSERT INTO custom (CustCode, Company, model, money, f_user) "
            "SELECT 'C' || x, '用户' || x, CASE x % 3 WHEN 0 THEN '格力' WHEN 1 THEN '美的' ELSE '海尔' END, x, 'Admin' FROM n"),
            {{":count", count}}));
    }

    // Clicks OK; a refused save leaves the dialog open, which tests detect with isVisible.
    static void save(QWidget *dialog) { control<QPushButton>(dialog, "Btn_OK")->click(); }

private slots:
    // Fixes the default locale before any test builds a widget, so every run formats the same way
    // whatever the machine's own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void scrollingShowsEachRowOnce_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sort");
        TestHome::addEngineRows({"as stored", "by brand", "by brand descending"}, [](QTestData &row, int i) {
            // An empty sort keeps the stored order; i indexes the three row names in order.
            row << QStringList{QString(), QStringLiteral("model"), QStringLiteral("model DESC")}[i];
        });
    }
    void scrollingShowsEachRowOnce()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sort);
        TestHome home(engine);
        TFrm_Data data(home.path());
        OtherWorkstation other(home);
        fillCustomers(other, 1000);
        DataSet *customers = data.Qry_Cust;
        QVERIFY(data.RunQuery(customers, QStringLiteral("select * from custom")));
        customers->setSort(sort);
        // The count is taken once, before the other clerk makes changes; rows added later do not
        // raise it until reopen, as the last check shows.
        const int count = customers->recordCount();
        QCOMPARE(count, 1000);

        // Page by page; after each page the other clerk adds ten customers and deletes ten
        // of those not read yet.
        QList<qint64> seen;
        QSet<qint64> deleted;
        QString previousBrand;
        for (int row = 0; row < count; ++row) {
            seen << customers->value(row, QStringLiteral("CustID")).toLongLong();
            // A row the other clerk deleted after the listing was made keeps its place and reports
            // itself gone, so later rows do not shift up and get skipped.
            if (customers->isRowGone(row)) {
                QVERIFY2(deleted.contains(seen.last()), "only a deleted customer is gone");
                continue;
            }
            // A customer deleted before its page was fetched must report gone, not show stale
            // values.
            QVERIFY2(!deleted.contains(seen.last()), "a customer deleted before its page was read shows as gone");
            const QString brand = customers->value(row, QStringLiteral("model")).toString();
            // The order check is skipped for unsorted runs and until a first brand has been seen.
            if (!sort.isEmpty() && !previousBrand.isEmpty())
                QVERIFY2(sort.endsWith(QLatin1String("DESC")) ? brand <= previousBrand : brand >= previousBrand,
                         "the order holds");
            previousBrand = brand;
            // Acts at the last row of each page; row + 50 < count keeps every index touched below,
            // up to row + 45, inside the listed rows.
            if (row % DataSet::PageSize == DataSet::PageSize - 1 && row + 50 < count) {
                for (int i = 0; i < 10; ++i)
                    other.run(QStringLiteral("insert into custom (CustCode, Company, model) values (:c, :n, '格力')"),
                              {{":c", QStringLiteral("N%1-%2").arg(row).arg(i)}, {":n", QStringLiteral("新%1-%2").arg(row).arg(i)}});
                // Deletes the rows at row+5, row+10 … row+45, nine customers still ahead of the
                // reader, and remembers their ids.
                for (int ahead = row + 5; ahead < row + 50; ahead += 5) {
                    const qint64 id = customers->value(ahead, QStringLiteral("CustID")).toLongLong();
                    other.run(QStringLiteral("delete from custom where CustID = :id"), {{":id", id}});
                    deleted.insert(id);
                }
            }
        }
        QCOMPARE(seen.size(), count);
        // Every id is distinct, counting gone rows, so no row was shown twice and none was
        // skipped.
        QCOMPARE(QSet<qint64>(seen.cbegin(), seen.cend()).size(), count);
        // Reopening brings the other clerk's changes in.
        QVERIFY(customers->reopen());
        // After reopen: 1000 minus the deleted customers plus every N-code customer the other
        // clerk inserted.
        QCOMPARE(customers->recordCount(), count - deleted.size() + int(other.scalar(QStringLiteral("select count(*) from custom where CustCode like 'N%'")).toInt()));
    }

    void locateFindsTheRecordItNames_data() { TestHome::addEngineRows(); }
    void locateFindsTheRecordItNames()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        OtherWorkstation other(home);
        fillCustomers(other, 600);
        DataSet *customers = data.Qry_Cust;
        QVERIFY(data.RunQuery(customers, QStringLiteral("select * from custom")));
        // The sort is set before the inserts, so the new customers sort in among those already
        // listed.
        customers->setSort(QStringLiteral("model"));
        // Customers the other clerk adds sort among the ones already listed.
        for (int i = 0; i < 30; ++i)
            other.run(QStringLiteral("insert into custom (CustCode, Company, model) values (:c, :c, '海尔')"),
                      {{":c", QStringLiteral("NEW%1").arg(i)}});
        // Each locate moves the current row to the customer it names, and value() then reads that
        // row.
        for (const char *code : {"C1", "C300", "C599"}) {
            QVERIFY(customers->locate(QStringLiteral("CustCode"), QString::fromLatin1(code)));
            QCOMPARE(customers->value(QStringLiteral("CustCode")).toString(), QString::fromLatin1(code));
        }
        const int current = customers->currentRow();
        // NEW7 was inserted after the listing, so it cannot be found yet, and a failed locate
        // leaves the current row where it was.
        QVERIFY(!customers->locate(QStringLiteral("CustCode"), QStringLiteral("NEW7")));
        QCOMPARE(customers->currentRow(), current);
        // A key that matches no record also leaves the current row unchanged.
        QVERIFY(!customers->locateKey(9999999));
        QCOMPARE(customers->currentRow(), current);
        QVERIFY(customers->reopen());
        // Reopening brings in the other clerk's rows, after which NEW7 is found.
        QVERIFY(customers->locate(QStringLiteral("CustCode"), QStringLiteral("NEW7")));
        QCOMPARE(customers->value(QStringLiteral("CustCode")).toString(), QStringLiteral("NEW7"));
    }

    // An editor open on a record that another clerk changes, deletes, or whose customer he
    // deletes or renumbers.
    void staleEditors_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        TestHome::addEngineRows({"customer renumbered", "customer deleted", "visit added, customer deleted",
                                 "visit deleted", "order changed", "complaint deleted", "order added, customer renumbered"},
                                [](QTestData &row, int i) { row << i; });
    }
    void staleEditors()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        // The enum order matches the order of the row names in staleEditors_data, since kind is
        // the row index.
        enum { CustomerRenumbered, CustomerDeleted, VisitCustomerDeleted, VisitDeleted, OrderChanged, ComplaintDeleted,
               OrderCustomerRenumbered };
        ServiceFixture f(engine);
        // One visit, one order and one complaint for K1, so each edit command has a record to
        // open.
        f.run(QStringLiteral("insert into contact (CustCode, Company, Name, f_user) values ('K1', '格力空调专卖', '王五', 'Admin')"));
        f.run(QStringLiteral("insert into T_Schedule (CustCode, Company, danhao, Type, depart, engineer, zt, F_User) "
                             "values ('K1', '格力空调专卖', 'WX-2026-01-05-0001', '格力', '维修', '张工', '未完成', 'Admin')"));
        f.run(QStringLiteral("insert into T_Bill (CustCode, CustName, level, people, memo, F_User) "
                             "values ('K1', '格力空调专卖', '一般', '王五', '上门晚了', 'Admin')"));
        f.open();
        control<QTabWidget>(Frm_Custom, "Page_Contact")->setCurrentIndex(2);   // the complaints
        OtherWorkstation other(f.home);
        // Renumbers the customer and all three child tables alike, leaving no row under K1.
        const auto renumber = [&other] {
            other.run(QStringLiteral("update custom set CustCode = 'K1X' where CustCode = 'K1'"));
            for (const char *table : {"contact", "T_Schedule", "T_Bill"})
                other.run(QStringLiteral("update %1 set CustCode = 'K1X' where CustCode = 'K1'").arg(QLatin1String(table)));
        };
        // command chooses the dialog; expected is the single message the save must show, and an
        // empty value means the save must succeed without any message.
        const char *command = nullptr;
        QString expected;
        std::function<void(QDialog *)> typeAndChange;
        switch (kind) {
        case CustomerRenumbered:
        case CustomerDeleted:
            command = "EditCust";
            expected = kind == CustomerRenumbered ? RecordEditor::changedElsewhereText() : RecordEditor::deletedElsewhereText();
            // The typing comes first and the other clerk's change second, so the save meets data
            // that changed after the dialog loaded it.
            typeAndChange = [&](QDialog *dialog) {
                typeInto(control<QLineEdit>(dialog, "Edit_Mobile"), QStringLiteral("13800000001"));
                if (kind == CustomerRenumbered)
                    renumber();
                else
                    other.run(QStringLiteral("delete from custom where CustCode = 'K1'"));
            };
            break;
        case VisitCustomerDeleted:
        case VisitDeleted:
            // A new visit for a customer who is deleted meanwhile must be refused as
            // customer-gone, while editing a visit that was deleted is refused as deleted
            // elsewhere.
            command = kind == VisitDeleted ? "EditContact" : "AddContact";
            expected = kind == VisitDeleted ? RecordEditor::deletedElsewhereText() : RecordEditor::customerGoneText();
            typeAndChange = [&](QDialog *dialog) {
                typeInto(control<QComboBox>(dialog, "Combo_Cust"), QStringLiteral("赵六"));
                other.run(kind == VisitDeleted ? QStringLiteral("delete from contact") : QStringLiteral("delete from custom where CustCode = 'K1'"));
            };
            break;
        case OrderChanged:
            command = "EditSchedule";
            expected = RecordEditor::changedElsewhereText();
            typeAndChange = [&](QDialog *dialog) {
                typeInto(control<QPlainTextEdit>(dialog, "Memo1"), QStringLiteral("换了电容"));
                other.run(QStringLiteral("update T_Schedule set engineer = '李工'"));
            };
            break;
        case ComplaintDeleted:
            command = "EditBill";
            expected = RecordEditor::deletedElsewhereText();
            typeAndChange = [&](QDialog *dialog) {
                typeInto(control<QPlainTextEdit>(dialog, "Memo2"), QStringLiteral("已道歉"));
                other.run(QStringLiteral("delete from T_Bill"));
            };
            break;
        // Leaves expected empty: a new order whose customer was renumbered meanwhile must save
        // without complaint.
        case OrderCustomerRenumbered:
            command = "AddSchedule";
            typeAndChange = [&](QDialog *dialog) {
                typeInto(control<QComboBox>(dialog, "combo_depart"), QStringLiteral("维修"));
                renumber();
            };
            break;
        }
        MessageRecorder messages;
        bool stillOpen = false;
        QString typedAfter;
        // Visibility and the mobile field are read while the dialog is still modal, since a
        // refused save must keep it open with the typed input intact.
        QVERIFY(withModal<QDialog>([&] { f.command(command)->trigger(); }, [&](QDialog *dialog) {
            typeAndChange(dialog);
            save(dialog);
            stillOpen = dialog->isVisible();
            if (kind == CustomerRenumbered || kind == CustomerDeleted)
                typedAfter = control<QLineEdit>(dialog, "Edit_Mobile")->text();
        }));
        if (expected.isEmpty()) {
            QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
        } else {
            // Exactly one message, the expected one, and the dialog stays open.
            QCOMPARE(messages.texts(), QStringList{expected});
            QVERIFY(stillOpen);
        }
        if (kind == CustomerRenumbered || kind == CustomerDeleted)
            QCOMPARE(typedAfter, QStringLiteral("13800000001"));   // what was typed is kept
        // Nothing orphaned, nothing put back, nothing lost.
        const auto count = [&other](const QString &sql) { return other.scalar(sql).toInt(); };
        switch (kind) {
        case CustomerRenumbered:
            // The renumbered customer still has no mobile: the typed number did not overwrite the
            // other clerk's change, and no customer was put back under K1.
            QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode = 'K1X' and Mobile is null")), 1);
            QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode = 'K1'")), 0);
            QCOMPARE(count(QStringLiteral("select count(*) from contact where CustCode = 'K1X'")), 1);
            break;
        case CustomerDeleted:
        case VisitCustomerDeleted:
            QCOMPARE(count(QStringLiteral("select count(*) from custom where CustCode = 'K1'")), 0);
            // No customer was recreated, and the visit typed for a deleted customer was not saved
            // as an orphan.
            QCOMPARE(count(QStringLiteral("select count(*) from contact where Name = '赵六'")), 0);
            break;
        case VisitDeleted:
            QCOMPARE(count(QStringLiteral("select count(*) from contact")), 0);
            break;
        case OrderChanged:
            QCOMPARE(other.scalar(QStringLiteral("select engineer from T_Schedule")).toString(), QStringLiteral("李工"));
            // The other clerk's engineer stays, and the memo typed here was not written over it.
            QCOMPARE(count(QStringLiteral("select count(*) from T_Schedule where Memo = '换了电容'")), 0);
            break;
        case ComplaintDeleted:
            QCOMPARE(count(QStringLiteral("select count(*) from T_Bill")), 0);
            break;
        case OrderCustomerRenumbered:
            // The new order goes with the customer under the code it has now.
            QCOMPARE(count(QStringLiteral("select count(*) from T_Schedule where CustCode = 'K1X'")), 2);
            QCOMPARE(count(QStringLiteral("select count(*) from T_Schedule where CustCode = 'K1'")), 0);
            break;
        }
    }

    void deletionTakesTheRecordsOfTheCodeAsStored_data() { TestHome::addEngineRows(); }
    void deletionTakesTheRecordsOfTheCodeAsStored()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // Visits for both K1 and K2, so the check can show which visit the deletion took.
        f.run(QStringLiteral("insert into contact (CustCode, Name) values ('K1', '王五')"));
        f.run(QStringLiteral("insert into contact (CustCode, Name) values ('K2', '王五')"));
        f.open();
        OtherWorkstation other(f.home);
        other.run(QStringLiteral("update custom set CustCode = 'K1X' where CustCode = 'K1'"));
        other.run(QStringLiteral("update contact set CustCode = 'K1X' where CustCode = 'K1'"));
        MessageRecorder messages;
        f.command("DelCust")->trigger();
        QCOMPARE(messages.texts(), QStringList{"确定要删除该用户记录吗！"});
        // One customer and only K2's visit remain: the delete took the renumbered customer and its
        // visit under the code they hold now.
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from custom")).toInt(), 1);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from contact")).toInt(), 1);
        QCOMPARE(other.scalar(QStringLiteral("select CustCode from contact")).toString(), QStringLiteral("K2"));
    }

    // A customer marked paid leaves the unpaid list: the editor and the browser stay on him,
    // and his goods page shows his lines, not another customer's.
    void savedCustomerStaysCurrentInAFilteredList_data() { TestHome::addEngineRows(); }
    void savedCustomerStaysCurrentInAFilteredList()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open(QStringLiteral("Admin"), QStringLiteral("K2"));
        auto *paid = control<QCheckBox>(Frm_Custom, "CheckBox1");
        paid->click();
        paid->click();   // unticked: the unpaid customers
        QVERIFY(f.data.Qry_Cust->locate(QStringLiteral("CustCode"), QStringLiteral("K2")));
        MessageRecorder messages;
        QVERIFY(withModal<QDialog>([&] { f.command("EditCust")->trigger(); }, [&](QDialog *dialog) {
            // Marking the customer paid takes him out of the unpaid list the browser is filtered
            // on.
            control<QCheckBox>(dialog, "Check_sk")->setChecked(true);
            save(dialog);
            // After the save the browser is still on K2, even though K2 no longer matches the
            // filter.
            QCOMPARE(f.data.Qry_Cust->value(QStringLiteral("CustCode")).toString(), QStringLiteral("K2"));
            control<QTabWidget>(dialog, "PageControl1")->setCurrentIndex(1);
            // K2 has no goods lines, so the page must be empty rather than showing another
            // customer's lines.
            QCOMPARE(f.data.Qry_BillDetail->recordCount(), 0);
            // Delete-line on an empty page must remove nothing; the final count of two detail
            // lines shows it did not.
            control<QToolButton>(dialog, "Btn_DelLine")->click();
            // A second save of the same dialog is not taken for another clerk's change.
            typeInto(control<QLineEdit>(dialog, "Edit_Mobile"), QStringLiteral("13900000002"));
            save(dialog);
        }));
        // Neither save produced a message, so the second save was not treated as a conflict.
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(f.data.Qry_Cust->value(QStringLiteral("CustCode")).toString(), QStringLiteral("K2"));
        QVERIFY(f.data.Qry_Cust->value(QStringLiteral("isgathering")).toBool());
        QCOMPARE(f.scalar(QStringLiteral("select Mobile from custom where CustCode = 'K2'")).toString(), QStringLiteral("13900000002"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_BillDetail")).toInt(), 2);
    }

    void refusedSaveSaysWhy_data() { TestHome::addEngineRows(); }
    void refusedSaveSaysWhy()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        if (engine == QLatin1String("postgresql")) {
            // Each engine gets a trigger that fails every insert into contact with its own
            // disk-full error, so saving a visit fails inside the database.
            f.run(QStringLiteral("create function refuse_visit() returns trigger as $$ begin "
                                 "raise exception 'could not extend file: No space left on device'; end $$ language plpgsql"));
            f.run(QStringLiteral("create trigger refuse_visit before insert on contact for each row execute function refuse_visit()"));
        } else {
            f.run(QStringLiteral("create trigger refuse_visit before insert on contact "
                                 "begin select raise(abort, 'database or disk is full'); end"));
        }
        f.open();
        MessageRecorder messages;
        withModal<QDialog>([&] { f.command("AddContact")->trigger(); }, [&](QDialog *dialog) {
            typeInto(control<QComboBox>(dialog, "Combo_Cust"), QStringLiteral("赵六"));
            save(dialog);
        });
        QCOMPARE(messages.messages().size(), 1);
        // The message is exactly two lines: a general save failure, then a cause in the
        // application's own wording, the same on both engines.
        const QStringList lines = messages.lastText().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("保存数据失败!"));
        QVERIFY2(lines.size() == 2 && lines.last().startsWith(QStringLiteral("磁盘空间不足")), qPrintable(messages.lastText()));
    }

    // Texts as long as their columns go in and come out whole on both engines; one character
    // more is refused before anything is written, naming the field.
    void textsUpToTheirColumns_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("character");
        // A character outside the basic plane is one character to the database, as any other.
        const QString slow(QChar(0x6162));   // 慢
        const QString smile = QString::fromUcs4(U"\U0001F600");
        TestHome::addEngineRows({"as long as the columns", "one character more", "emoji as long as the column",
                                 "one emoji more"},
                                [&](QTestData &row, int i) { row << i % 2 << (i < 2 ? slow : smile); });
    }
    void textsUpToTheirColumns()
    {
        QFETCH(QString, engine);
        QFETCH(int, extra);
        QFETCH(QString, character);
        ServiceFixture f(engine);
        f.open();
        // The mobile is 20 characters, or 21 with extra; the name is 200 characters either way.
        const QString mobile = QString(20 + extra, QLatin1Char('9'));
        const QString name = QString(200, QChar(0x7a7a));   // 空
        MessageRecorder messages;
        withModal<QDialog>([&] { f.command("EditCust")->trigger(); }, [&](QDialog *dialog) {
            typeInto(control<QLineEdit>(dialog, "Edit_Mobile"), mobile);
            typeInto(control<QLineEdit>(dialog, "Edit_CustName"), name);
            save(dialog);
        });
        // 200 emoji take 400 UTF-16 units, yet must count as 200 characters, the same as 200 of
        // the basic-plane character.
        const QString reason = character.repeated(200 + extra);
        withModal<QDialog>([&] { f.command("AddBill")->trigger(); }, [&](QDialog *dialog) {
            typeInto(control<QComboBox>(dialog, "Combo_level"), QStringLiteral("一般"));
            typeInto(control<QComboBox>(dialog, "Combo_people"), QStringLiteral("王五"));
            typeInto(control<QPlainTextEdit>(dialog, "Memo1"), reason);
            save(dialog);
        });
        if (extra == 0) {
            QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
            QCOMPARE(f.scalar(QStringLiteral("select Mobile from custom where CustCode = 'K1'")).toString(), mobile);
            QCOMPARE(f.scalar(QStringLiteral("select Company from custom where CustCode = 'K1'")).toString(), name);
            QCOMPARE(f.scalar(QStringLiteral("select memo from T_Bill")).toString(), reason);
            // The complaint's customer name is the 200-character company name saved by the first
            // dialog.
            QCOMPARE(f.scalar(QStringLiteral("select CustName from T_Bill")).toString(), name);
        } else {
            // One message from each dialog, naming the field and giving the limit and the actual
            // length, 20 against 21 and 200 against 201.
            QCOMPARE(messages.texts(), (QStringList{QStringLiteral("“手机号码”最多只能有 20 个字符，现在有 21 个。"),
                                                    QStringLiteral("“投诉原因”最多只能有 200 个字符，现在有 201 个。")}));
            // The mobile is still null and no complaint exists, so the refused saves wrote nothing
            // at all.
            QVERIFY(f.scalar(QStringLiteral("select Mobile from custom where CustCode = 'K1'")).isNull());
            QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_Bill")).toInt(), 0);
        }
    }
};

// Dialogs and widgets are created here, so QTEST_MAIN provides a full QApplication.
QTEST_MAIN(TestWorkstations)
#include "TestWorkstations.moc"
