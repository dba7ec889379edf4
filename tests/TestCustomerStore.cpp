#include "CustomerStore.h"
#include "DailyNumbers.h"
#include "OtherWorkstation.h"
#include "TestDatabase.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

// The customer register's writes without a window: what each leaves in the database, also
// when several workstations write at once.
class TestCustomerStore : public QObject
{
    Q_OBJECT

    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    static CustomerStore::Record customer(const QString &code, const QString &name)
    {
        return {{QStringLiteral("CustCode"), code}, {QStringLiteral("Company"), name}, {QStringLiteral("f_user"), QStringLiteral("Admin")}};
    }

private slots:
    void workstationsAddingTheSameNamesAtOnce_data() { TestHome::addEngineRows(); }
    void workstationsAddingTheSameNamesAtOnce()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        constexpr int Workstations = 3;
        constexpr int Names = 20;
        {
            TFrm_Data schema(home.path());   // the database made once, before the race
            QVERIFY(schema.DBReady());
        }
        // Each workstation, on a connection of its own, adds the same names in the same order.
        QMutex opening;
        std::vector<QVector<CustomerStore::Outcome>> outcomes(Workstations);
        std::vector<std::unique_ptr<QThread>> workstations;
        for (int w = 0; w < Workstations; ++w) {
            workstations.emplace_back(QThread::create([&, w] {
                // Opened and closed one at a time: the program opens one data module a run.
                opening.lock();
                auto data = std::make_unique<TFrm_Data>(home.path());
                opening.unlock();
                CustomerStore store(*data);
                for (int i = 0; i < Names; ++i) {
                    const QString code = QStringLiteral("W%1-%2").arg(w).arg(i);
                    outcomes[w] << store.add(customer(code, QStringLiteral("同名客户%1").arg(i)), QDate::currentDate()).outcome;
                }
                const QMutexLocker closing(&opening);
                data.reset();
            }));
        }
        for (auto &thread : workstations)
            thread->start();
        for (auto &thread : workstations)
            QVERIFY(thread->wait(120000));

        OtherWorkstation check(home);
        // Each name once, each with an order number of its own; the others were told why.
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from custom")).toInt(), Names);
        QCOMPARE(check.scalar(QStringLiteral("select count(distinct Company) from custom")).toInt(), Names);
        QCOMPARE(check.scalar(QStringLiteral("select count(distinct batch) from custom")).toInt(), Names);
        for (int i = 0; i < Names; ++i) {
            int done = 0;
            for (int w = 0; w < Workstations; ++w) {
                QVERIFY(outcomes[w][i] == CustomerStore::Outcome::Done || outcomes[w][i] == CustomerStore::Outcome::NameTaken);
                done += outcomes[w][i] == CustomerStore::Outcome::Done;
            }
            QCOMPARE(done, 1);
        }
    }

    void deletionTakesAllThatHangsOnTheCustomer_data() { TestHome::addEngineRows(); }
    void deletionTakesAllThatHangsOnTheCustomer()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine);
        CustomerStore store(db.data);
        const CustomerStore::Result first = store.add(customer(QStringLiteral("K1"), QStringLiteral("甲")), QDate::currentDate());
        const CustomerStore::Result second = store.add(customer(QStringLiteral("K2"), QStringLiteral("乙")), QDate::currentDate());
        QVERIFY(first.outcome == CustomerStore::Outcome::Done && second.outcome == CustomerStore::Outcome::Done);
        QCOMPARE(second.orderNumber, QStringLiteral("AZ-%1-0002").arg(today()));
        OtherWorkstation other(db.home);
        const QString repairNumber = QStringLiteral("WX-%1-0007").arg(today());
        for (const auto &[batch, goods] : {std::pair{first.orderNumber, "KFR-35"}, std::pair{second.orderNumber, "GL-35GW-01"},
                                           std::pair{QString(), "无单号"}})
            QVERIFY(other.run(QStringLiteral("insert into T_BillDetail (batch, GoodsName) values (:b, :g)"),
                              {{":b", batch}, {":g", QString::fromUtf8(goods)}}));
        QVERIFY(other.run(QStringLiteral("insert into T_Schedule (CustCode, danhao) values ('K2', :n)"), {{":n", repairNumber}}));
        QVERIFY(other.run(QStringLiteral("insert into contact (CustCode) values ('K2')")));
        QVERIFY(other.run(QStringLiteral("insert into T_Bill (CustCode) values ('K2')")));

        QVERIFY(store.remove(second.key).outcome == CustomerStore::Outcome::Done);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from custom")).toInt(), 1);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_BillDetail where GoodsName = 'GL-35GW-01'")).toInt(), 0);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_BillDetail")).toInt(), 2);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_Schedule")).toInt(), 0);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from contact")).toInt(), 0);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_Bill")).toInt(), 0);
        // Its numbers are not handed out again: the next customer and order go on above them.
        const CustomerStore::Result next = store.add(customer(QStringLiteral("K3"), QStringLiteral("丙")), QDate::currentDate());
        QCOMPARE(next.orderNumber, QStringLiteral("AZ-%1-0003").arg(today()));
        QCOMPARE(DailyNumbers::next(db.data, QStringLiteral("T_Schedule"), QStringLiteral("danhao"), QStringLiteral("WX"),
                                    QDate::currentDate()),
                 QStringLiteral("WX-%1-0008").arg(today()));
        // Deleted again: nothing left to do.
        QVERIFY(store.remove(second.key).outcome == CustomerStore::Outcome::DeletedElsewhere);
    }

    // A new customer's name brings its initials, and the day's next installation order number.
    void addGivesInitialsAndTheDaysNumber_data() { TestHome::addEngineRows(); }
    void addGivesInitialsAndTheDaysNumber()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine);
        db.addCustomer({{"CustCode", "OLD"}, {"Company", QStringLiteral("老客户")}, {"batch", QStringLiteral("AZ-%1-0009").arg(today())}});
        const CustomerStore::Result added
            = CustomerStore(db.data).add(customer(QStringLiteral("K'1\\% "), QStringLiteral("上海长城空调")), QDate::currentDate());
        QVERIFY(added.outcome == CustomerStore::Outcome::Done);
        QCOMPARE(added.orderNumber, QStringLiteral("AZ-%1-0010").arg(today()));
        const QVariantMap row = db.row(QStringLiteral("select * from custom where CustID = :k"), {{":k", added.key}});
        QCOMPARE(row.value("custcode").toString(), QStringLiteral("K'1\\% "));
        QCOMPARE(row.value("batch").toString(), added.orderNumber);
        QCOMPARE(row.value("pinyin").toString(), QStringLiteral("shzckt"));
        // The name search reads the initials of every common reading: 长 zhang/chang, 调 tiao/diao.
        QCOMPARE(row.value("pinyin_readings").toString(), QStringLiteral("shzckt shcckt shzckd shcckd"));
    }

    // A new code and name reach the customer's visits, orders and complaints, the initials
    // follow the name; another customer's records keep theirs even when they carried the name.
    void editCarriesCodeAndNameIntoTheRecords_data() { TestHome::addEngineRows(); }
    void editCarriesCodeAndNameIntoTheRecords()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine);
        CustomerStore store(db.data);
        const CustomerStore::Result a = store.add(customer(QStringLiteral("A"), QStringLiteral("张三")), QDate::currentDate());
        QVERIFY(store.add(customer(QStringLiteral("B"), QStringLiteral("李四")), QDate::currentDate()).outcome == CustomerStore::Outcome::Done);
        for (const char *code : {"A", "B"}) {
            db.run(QStringLiteral("insert into contact (CustCode, Company) values (:c, '张三')"), {{":c", code}});
            db.run(QStringLiteral("insert into T_Schedule (CustCode, Company) values (:c, '张三')"), {{":c", code}});
            db.run(QStringLiteral("insert into T_Bill (CustCode, CustName) values (:c, '张三')"), {{":c", code}});
        }
        const CustomerStore::Result edited = store.edit(a.key, a.version, customer(QStringLiteral("A2"), QStringLiteral("张三丰")));
        QVERIFY(edited.outcome == CustomerStore::Outcome::Done);
        for (const char *table : {"contact", "T_Schedule", "T_Bill"}) {
            QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where CustCode = 'A2'").arg(QLatin1String(table))), 1);
            QCOMPARE(db.count(QStringLiteral("select count(*) from %1 where CustCode = 'A'").arg(QLatin1String(table))), 0);
        }
        QCOMPARE(db.scalar(QStringLiteral("select Company from contact where CustCode = 'A2'")).toString(), QStringLiteral("张三丰"));
        QCOMPARE(db.scalar(QStringLiteral("select CustName from T_Bill where CustCode = 'A2'")).toString(), QStringLiteral("张三丰"));
        QCOMPARE(db.scalar(QStringLiteral("select pinyin from custom where CustCode = 'A2'")).toString(), QStringLiteral("zsf"));
        QCOMPARE(db.scalar(QStringLiteral("select pinyin_readings from custom where CustCode = 'A2'")).toString(), QStringLiteral("zsf"));
        QCOMPARE(db.scalar(QStringLiteral("select Company from T_Schedule where CustCode = 'B'")).toString(), QStringLiteral("张三"));
        // Another customer's code is refused; another customer's name is not.
        QVERIFY(store.edit(a.key, edited.version, customer(QStringLiteral("B"), QStringLiteral("张三丰"))).outcome
                == CustomerStore::Outcome::CodeTaken);
        QVERIFY(store.edit(a.key, edited.version, customer(QStringLiteral("A2"), QStringLiteral("李四"))).outcome
                == CustomerStore::Outcome::Done);
        QCOMPARE(db.count(QStringLiteral("select count(*) from custom where Company = '李四'")), 2);
    }

    // A deletion the database refuses half-way leaves the customer and all its records.
    void refusedDeletionKeepsTheCustomerWhole_data() { TestHome::addEngineRows(); }
    void refusedDeletionKeepsTheCustomerWhole()
    {
        QFETCH(QString, engine);
        TestDatabase db(engine);
        CustomerStore store(db.data);
        const CustomerStore::Result added = store.add(customer(QStringLiteral("K2"), QStringLiteral("乙")), QDate::currentDate());
        QVERIFY(added.outcome == CustomerStore::Outcome::Done);
        for (const char *table : {"contact", "contact", "T_Schedule", "T_Bill"})
            db.run(QStringLiteral("insert into %1 (CustCode) values ('K2')").arg(QLatin1String(table)));
        db.run(QStringLiteral("insert into T_BillDetail (batch, GoodsName) values (:b, 'g')"), {{":b", added.orderNumber}});
        if (engine == QLatin1String("postgresql")) {
            db.run(QStringLiteral("create function keep_bill() returns trigger as $$ begin raise exception 'kept'; end $$ language plpgsql"));
            db.run(QStringLiteral("create trigger keep_bill before delete on T_Bill for each row execute function keep_bill()"));
        } else {
            db.run(QStringLiteral("create trigger keep_bill before delete on T_Bill begin select raise(abort, 'kept'); end"));
        }
        const CustomerStore::Result removed = store.remove(added.key);
        QVERIFY(removed.outcome == CustomerStore::Outcome::Failed);
        QVERIFY2(removed.error.text().contains(QStringLiteral("kept")), qPrintable(removed.error.text()));
        OtherWorkstation other(db.home);
        QCOMPARE(other.rows(QStringLiteral("select (select count(*) from custom), (select count(*) from contact), "
                                           "(select count(*) from T_Schedule), (select count(*) from T_Bill), "
                                           "(select count(*) from T_BillDetail)")).value(0),
                 (QVariantList{1, 2, 1, 1, 1}));
    }
};

QTEST_GUILESS_MAIN(TestCustomerStore)
#include "TestCustomerStore.moc"
