/*
 * Tests the return-visit, order and complaint stores through their shared KeyedRecords interface,
 * with no window. kindOf gives each kind its table, key column, new-record fields and the columns
 * the checks look at. storeOf builds the matching store, and add sends orders through
 * OrderStore::add with the current day. Each write's WriteResult outcome is checked, and then the
 * database is read through the TestDatabase or through an OtherWorkstation connection. That second
 * connection also plays the workstation that changes or deletes the same rows in between. The
 * order-number tests and the goods catalogue test run against the same databases.
 */
#include "ComplaintStore.h"
#include "DailyNumbers.h"
#include "GoodsCatalogue.h"
#include "OrderStore.h"
#include "OtherWorkstation.h"
#include "ReturnVisitStore.h"
#include "TableDefinitions.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <memory>

// The writes of return visits, orders and complaints without a window: what each leaves in
// the database, also when another workstation changed the same rows meanwhile. Also what the
// goods catalogue reads, and that a failed read comes back to the caller.
class TestRecordStores : public QObject
{
    Q_OBJECT

    enum Kind { Visit, Order, Complaint };

    // What a kind of record is written with, and where its customer's columns go.
    struct KindOfRecord
    {
        // The table the store writes and its key column, from which the checks build their
        // queries.
        QString table;
        QString key;
        // Order fields hold danhao at index 2, which deletedOrderNumbersAreNotReused overwrites by
        // position.
        RecordFields fields;          // a new record
        QString editedColumn;         // a column an edit changes
        QString nameColumn;           // the customer's name as the record carries it
        QString longColumn;           // a text column of the record, and its size
        int longSize;
    };

    // Only Visit and Complaint carry their long column in the new-record fields; for Order, reason
    // is appended by the length test. The complaint key column is named lD.
    static KindOfRecord kindOf(int kind)
    {
        switch (kind) {
        case Visit:
            return {"contact", "ContactID",
                    {{"Name", QStringLiteral("王师傅")}, {"memo1", QStringLiteral("无需处理")}, {"f_user", "Admin"}},
                    "memo1", "Company", "Name", 50};
        case Order:
            return {"T_Schedule", "ScheduleID",
                    {{"Type", QStringLiteral("美的")}, {"depart", QStringLiteral("维修")}, {"danhao", number(1)},
                     {"Memo", QStringLiteral("上门检查")}, {"F_User", "Admin"}},
                    "Memo", "Company", "reason", 50};
        default:
            return {"T_Bill", "lD",
                    {{"level", QStringLiteral("一般")}, {"people", QStringLiteral("小李")}, {"memo", QStringLiteral("安装迟到")},
                     {"F_User", "Admin"}},
                    "memo1", "CustName", "memo", 200};
        }
    }

    // The caller owns the store. add casts it back to OrderStore for the Order kind, which holds
    // only because this switch built one for that kind.
    static std::unique_ptr<KeyedRecords> storeOf(int kind, TFrm_Data &data)
    {
        switch (kind) {
        case Visit: return std::make_unique<ReturnVisitStore>(data);
        case Order: return std::make_unique<OrderStore>(data);
        default: return std::make_unique<ComplaintStore>(data);
        }
    }

    // Orders are added with their day, for the number; the others as they are.
    static WriteResult add(int kind, KeyedRecords &store, const QVariant &customer, const RecordFields &fields)
    {
        if (kind == Order)
            return static_cast<OrderStore &>(store).add(customer, fields, QDate::currentDate(), nullptr);
        return store.add(customer, fields);
    }

    static QString number(int sequence, const QDate &day = QDate::currentDate())
    {
        // For example, sequence 7 on 2026-12-11 gives WX-2026-12-11-0007. The width of 4 pads but
        // never cuts, so 10000 keeps all five digits.
        return QStringLiteral("WX-%1-%2").arg(day.toString(QStringLiteral("yyyy-MM-dd"))).arg(sequence, 4, 10, QLatin1Char('0'));
    }

    // Customers K1 and K2; the key of K1.
    static QVariant addCustomers(TestDatabase &db)
    {
        db.run(QStringLiteral("insert into custom (CustCode, Company, Tel, Address, f_user) values "
                              "('K1', '格力空调专卖', '0731-8888', '长沙市五一路1号', 'Admin')"));
        db.run(QStringLiteral("insert into custom (CustCode, Company, Tel, Address, f_user) values "
                              "('K2', '张三', '0731-9999', '岳阳市二号路', 'Admin')"));
        // Only K1's key is returned; K2 stays as a second customer the records do not point to.
        return db.scalar(QStringLiteral("select CustID from custom where CustCode = 'K1'"));
    }

    // One row per engine, kind and case, named engine/kind/case; with no cases each kind gets a
    // single row with which 0. Four cases, for example, give twelve rows per engine.
    static void addKindRows(const QStringList &cases = {})
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("which");
        const QStringList kinds = {"visit", "order", "complaint"};
        for (const QString &engine : TestHome::engines()) {
            for (int kind = 0; kind < kinds.size(); ++kind) {
                for (int which = 0; which < qMax(1, int(cases.size())); ++which) {
                    const QString name = engine + '/' + kinds[kind] + (cases.isEmpty() ? QString() : '/' + cases[which]);
                    QTest::newRow(qPrintable(name)) << engine << kind << which;
                }
            }
        }
    }

private slots:
    void initTestCase()
    {
        // Rules of data need no window, nor the GUI application that windows need.
        QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
    }

    void addEditDelete_data() { addKindRows(); }
    void addEditDelete()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        TestDatabase db(engine);
        const QVariant k1 = addCustomers(db);
        const KindOfRecord s = kindOf(kind);
        auto store = storeOf(kind, db.data);
        const QString select = QStringLiteral("select * from %1 where %2 = :key").arg(s.table, s.key);

        const WriteResult added = add(kind, *store, k1, s.fields);
        QVERIFY(added.outcome == WriteResult::Outcome::Done);
        QVariantMap row = db.row(select, {{":key", added.key}});
        for (const auto &[column, value] : s.fields)
            QCOMPARE(row.value(column.toLower()).toString(), value.toString());
        // The customer's columns as stored, whatever the record's fields said.
        QCOMPARE(row.value("custcode").toString(), QStringLiteral("K1"));
        // The customer's name comes from the custom row, in the column given by nameColumn.
        QCOMPARE(row.value(s.nameColumn.toLower()).toString(), QStringLiteral("格力空调专卖"));
        if (kind == Order) {
            QCOMPARE(row.value("tel").toString(), QStringLiteral("0731-8888"));
            QCOMPARE(row.value("address").toString(), QStringLiteral("长沙市五一路1号"));
        }

        // The customer renamed and moved meanwhile: an edit carries the customer as it is now.
        OtherWorkstation other(db.home);
        other.run(QStringLiteral("update custom set Company = '格力专卖店', Tel = '0731-7777', Address = '长沙市芙蓉路2号' "
                                 "where CustCode = 'K1'"));
        // The version loaded with the record; the edit must present it to be accepted.
        const QVariant version = row.value("rowversion");
        const WriteResult edited = store->edit(added.key, version, k1, {{s.editedColumn, QStringLiteral("已上门")}});
        QVERIFY(edited.outcome == WriteResult::Outcome::Done);
        row = db.row(select, {{":key", added.key}});
        QCOMPARE(row.value(s.editedColumn.toLower()).toString(), QStringLiteral("已上门"));
        QCOMPARE(row.value(s.nameColumn.toLower()).toString(), QStringLiteral("格力专卖店"));
        QCOMPARE(row.value("custcode").toString(), QStringLiteral("K1"));
        if (kind == Order) {
            QCOMPARE(row.value("tel").toString(), QStringLiteral("0731-7777"));
            QCOMPARE(row.value("address").toString(), QStringLiteral("长沙市芙蓉路2号"));
        }
        // The edit raises the version, so the older version used again below no longer matches.
        QVERIFY(row.value("rowversion").toLongLong() > version.toLongLong());
        // A second edit from the same loading is not taken for its own.
        QVERIFY(store->edit(added.key, version, k1, {{s.editedColumn, QStringLiteral("再次")}}).outcome
                == WriteResult::Outcome::ChangedElsewhere);

        QVERIFY(store->remove(added.key).outcome == WriteResult::Outcome::Done);
        QCOMPARE(db.count(QStringLiteral("select count(*) from %1").arg(s.table)), 0);
        // Removing the same key again reports the record as deleted elsewhere.
        QVERIFY(store->remove(added.key).outcome == WriteResult::Outcome::DeletedElsewhere);
    }

    void writesOverAnotherWorkstation_data()
    {
        addKindRows({"record changed", "record deleted", "customer deleted before an add",
                     "customer deleted before an edit"});
    }
    void writesOverAnotherWorkstation()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(int, which);
        enum { Changed, Deleted, GoneBeforeAdd, GoneBeforeEdit };
        TestDatabase db(engine);
        const QVariant k1 = addCustomers(db);
        const KindOfRecord s = kindOf(kind);
        auto store = storeOf(kind, db.data);
        const WriteResult added = add(kind, *store, k1, s.fields);
        QVERIFY(added.done());
        // Each table holds only the record just added, so an unfiltered query reads its version.
        const QVariant version = db.scalar(QStringLiteral("select RowVersion from %1").arg(s.table));

        OtherWorkstation other(db.home);
        WriteResult result;
        WriteResult::Outcome expected = WriteResult::Outcome::Done;
        switch (which) {
        case Changed:
            other.run(QStringLiteral("update %1 set %2 = '别处改的'").arg(s.table, s.editedColumn));
            result = store->edit(added.key, version, k1, {{s.editedColumn, QStringLiteral("这里改的")}});
            expected = WriteResult::Outcome::ChangedElsewhere;
            break;
        case Deleted:
            other.run(QStringLiteral("delete from %1").arg(s.table));
            result = store->edit(added.key, version, k1, {{s.editedColumn, QStringLiteral("这里改的")}});
            expected = WriteResult::Outcome::DeletedElsewhere;
            break;
        case GoneBeforeAdd:
            other.run(QStringLiteral("delete from custom where CustCode = 'K1'"));
            result = add(kind, *store, k1, s.fields);
            expected = WriteResult::Outcome::CustomerGone;
            break;
        case GoneBeforeEdit:
            other.run(QStringLiteral("delete from custom where CustCode = 'K1'"));
            result = store->edit(added.key, version, k1, {{s.editedColumn, QStringLiteral("这里改的")}});
            expected = WriteResult::Outcome::CustomerGone;
            break;
        }
        QCOMPARE(int(result.outcome), int(expected));
        // Nothing of this workstation's write reached the database.
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from %1 where %2 = '这里改的'").arg(s.table, s.editedColumn)).toInt(), 0);
        // The record survives every case but Deleted; the customer deletions leave the earlier
        // record in place.
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from %1").arg(s.table)).toInt(), which == Deleted ? 0 : 1);
        if (which == Changed)
            QCOMPARE(other.scalar(QStringLiteral("select %1 from %2").arg(s.editedColumn, s.table)).toString(), QStringLiteral("别处改的"));
    }

    // Each text up to its column's size in characters, a character outside the basic plane
    // counted once; one more is refused, naming the field, and nothing is written.
    void textsUpToTheirColumns_data() { addKindRows({"as long as the column", "one character more"}); }
    void textsUpToTheirColumns()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(int, which);
        TestDatabase db(engine);
        const QVariant k1 = addCustomers(db);
        const KindOfRecord s = kindOf(kind);
        auto store = storeOf(kind, db.data);
        // Each of these characters takes two UTF-16 units but counts as one. For Visit, Name has
        // size 50: which 0 writes 50 of them, and which 1 writes 51 and is refused with size 50
        // and length 51.
        const QString text = QString::fromUcs4(U"\U0001F600").repeated(s.longSize + which);
        RecordFields fields = s.fields;
        // The long column replaces the field that has the same name, or is added where the kind's
        // fields lack it, as for Order.
        auto field = std::find_if(fields.begin(), fields.end(), [&s](const auto &f) { return f.first == s.longColumn; });
        if (field == fields.end())
            fields << qMakePair(s.longColumn, QVariant(text));
        else
            field->second = text;
        const WriteResult added = add(kind, *store, k1, fields);
        if (which == 0) {
            QVERIFY(added.done());
            QCOMPARE(db.scalar(QStringLiteral("select %1 from %2").arg(s.longColumn, s.table)).toString(), text);
            // An edit is held to the same sizes.
            const QVariant version = db.scalar(QStringLiteral("select RowVersion from %1").arg(s.table));
            // One character over the size.
            const WriteResult edited = store->edit(added.key, version, k1, {{s.longColumn, text + QLatin1Char('x')}});
            QVERIFY(edited.outcome == WriteResult::Outcome::TooLong);
            QCOMPARE(db.scalar(QStringLiteral("select %1 from %2").arg(s.longColumn, s.table)).toString(), text);
            return;
        }
        QVERIFY(added.outcome == WriteResult::Outcome::TooLong);
        // The refusal names the field by its caption, as columnCaption gives it, not by the column
        // name.
        QCOMPARE(added.field, columnCaption(s.table, s.longColumn));
        QCOMPARE(added.size, s.longSize);
        QCOMPARE(added.length, s.longSize + 1);
        QCOMPARE(db.count(QStringLiteral("select count(*) from %1").arg(s.table)), 0);
    }

    void refusalCarriesTheDatabasesReason_data() { addKindRows(); }
    void refusalCarriesTheDatabasesReason()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        TestDatabase db(engine);
        const QVariant k1 = addCustomers(db);
        const KindOfRecord s = kindOf(kind);
        // PostgreSQL needs a function behind the trigger, and its drop statement below must name
        // the table as well.
        if (engine == QLatin1String("postgresql")) {
            db.run(QStringLiteral("create function refuse_row() returns trigger as $$ begin "
                                  "raise exception 'refused by the test'; end $$ language plpgsql"));
            db.run(QStringLiteral("create trigger refuse_row before insert on %1 for each row execute function refuse_row()").arg(s.table));
        } else {
            db.run(QStringLiteral("create trigger refuse_row before insert on %1 begin select raise(abort, 'refused by the test'); end")
                       .arg(s.table));
        }
        auto store = storeOf(kind, db.data);
        const WriteResult result = add(kind, *store, k1, s.fields);
        QVERIFY(result.outcome == WriteResult::Outcome::Failed);
        QVERIFY2(result.error.databaseText().contains(QStringLiteral("refused by the test")), qPrintable(result.error.text()));
        QCOMPARE(db.count(QStringLiteral("select count(*) from %1").arg(s.table)), 0);
        // The connection is usable afterwards: the transaction was undone.
        db.run(QStringLiteral("drop trigger refuse_row") + (engine == QLatin1String("postgresql") ? QStringLiteral(" on ") + s.table : QString()));
        // Adding again after the trigger is dropped must succeed on the same store.
        QVERIFY(add(kind, *store, k1, s.fields).done());
    }

    void orderNumbers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("next");
        // chopped(4) removes the sequence and leaves the day prefix that ends in a hyphen.
        const QString d = number(0).chopped(4);
        const QString yesterday = number(0, QDate::currentDate().addDays(-1)).chopped(4);
        const QList<QPair<QStringList, QString>> cases = {
            {{}, d + "0001"},
            {{d + "0008", d + "0009"}, d + "0010"},
            {{d + "0999"}, d + "1000"},
            {{yesterday + "0005"}, d + "0001"},
            {{d + "9999"}, d + "10000"},
            {{d + "10000", d + "9999"}, d + "10001"},
            {{d + "0003", d + "00AB"}, d + "0004"},
        };
        TestHome::addEngineRows({"first of the day", "tenth", "after 0999", "new day", "past 9999", "five digits", "sequence not digits"},
                                [&cases](QTestData &row, int i) { row << cases[i].first << cases[i].second; });
    }
    void orderNumbers()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, taken);
        QFETCH(QString, next);
        TestDatabase db(engine);
        for (const QString &stored : std::as_const(taken))
            db.run(QStringLiteral("insert into T_Schedule (CustCode, danhao) values ('K2', :n)"), {{":n", stored}});
        // With no record added through the store, the next number comes only from the numbers
        // inserted above.
        QCOMPARE(OrderStore(db.data).nextNumber(QDate::currentDate()), next);
    }

    // A number of the day whose sequence is not digits is passed over and named, to be logged.
    void numberWithoutASequenceIsNamed()
    {
        const QString d = QStringLiteral("AZ-2026-12-11-");
        QString named;
        // Needs no database: given the day prefix and the numbers taken, nextFrom returns the next
        // number and reports the one it skipped through the last argument.
        QCOMPARE(DailyNumbers::nextFrom(DailyNumbers::dayPrefix(QStringLiteral("AZ"), QDate(2026, 12, 11)),
                                        {d + "0003", d + "00AB"}, &named),
                 d + "0004");
        QCOMPARE(named, d + "00AB");
    }

    void deletedOrderNumbersAreNotReused_data() { TestHome::addEngineRows(); }
    void deletedOrderNumbersAreNotReused()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine);
        const QVariant k1 = addCustomers(db);
        OrderStore store(db.data);
        QVector<QVariant> keys;
        for (int sequence = 1; sequence <= 3; ++sequence) {
            RecordFields fields = kindOf(Order).fields;
            // Gives each order the next sequence of the day: 1, 2 and 3.
            fields[2].second = number(sequence);
            keys << store.add(k1, fields, QDate::currentDate(), nullptr).key;
        }
        // The highest goes first, then a lower one: the day goes on above the highest issued.
        for (int i : {2, 0}) {
            // Removes number 3 first and then number 1; both times the next number stays 4.
            QVERIFY(store.remove(keys[i]).done());
            QCOMPARE(store.nextNumber(QDate::currentDate()), number(4));
        }
        // Only the order numbered 2 remains.
        QCOMPARE(db.count(QStringLiteral("select count(*) from T_Schedule")), 1);
    }

    void lostOrderNumbers_data() { TestHome::addEngineRows(); }
    void lostOrderNumbers()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine);
        const QVariant k1 = addCustomers(db);
        OrderStore store(db.data);
        // The dialog showed the day's first number; another workstation saved it and the next.
        OtherWorkstation other(db.home);
        for (int sequence : {1, 2})
            other.run(QStringLiteral("insert into T_Schedule (CustCode, danhao) values ('K2', :n)"), {{":n", number(sequence)}});
        QString stored;
        // The fields still carry number 1, but number 3 is stored and reported through stored.
        const WriteResult added = store.add(k1, kindOf(Order).fields, QDate::currentDate(), &stored);
        QVERIFY(added.done());
        QCOMPARE(stored, number(3));
        QCOMPARE(db.scalar(QStringLiteral("select danhao from T_Schedule where CustCode = 'K1'")).toString(), number(3));
        // An edit to a number another order has is refused as such, not renumbered.
        const QVariant version = db.scalar(QStringLiteral("select RowVersion from T_Schedule where CustCode = 'K1'"));
        const WriteResult edited = store.edit(added.key, version, k1, {{OrderStore::numberColumn(), number(1)}});
        QVERIFY(edited.outcome == WriteResult::Outcome::Duplicate);
        QVERIFY(edited.error.isValid());
        // Three distinct numbers show the refused edit changed nothing.
        QCOMPARE(db.count(QStringLiteral("select count(distinct danhao) from T_Schedule")), 3);
    }

    // Run without a display: a store that reached for a message box would end the test here.
    void categoryNameTheDatabaseCannotRead_data() { TestHome::addEngineRows(); }
    void categoryNameTheDatabaseCannotRead()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine);
        db.run(QStringLiteral("insert into Goods_Category (code, name) values ('01', '家电')"));
        GoodsCatalogue catalogue(db.data);
        QString name;
        // A code that exists gives true and its name.
        QVERIFY(catalogue.categoryName(QStringLiteral("01"), &name));
        QCOMPARE(name, QStringLiteral("家电"));
        // A code that is not there still gives true, with an empty name.
        QVERIFY(catalogue.categoryName(QStringLiteral("09"), &name));
        QCOMPARE(name, QString());
        db.run(QStringLiteral("drop table Goods_Category"));
        // A read that fails gives false, clears the name and leaves the reason in lastError().
        QVERIFY(!catalogue.categoryName(QStringLiteral("01"), &name));
        QCOMPARE(name, QString());
        QVERIFY(catalogue.lastError().isValid());
    }
};

// Builds only a QCoreApplication, which initTestCase checks.
QTEST_GUILESS_MAIN(TestRecordStores)
#include "TestRecordStores.moc"
