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
