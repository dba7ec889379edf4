/*
 * Runs the DataSet model through TFrm_Data against each database engine that TestHome lists. Each
 * test builds a fresh TestHome and form, seeds customers, opens a list with RunQuery and checks
 * the model's behaviour: counts, cached rows, footer sums, locating, sorting, master-detail
 * reopening and pending goods lines. Two tests run a long recursive count on a background
 * connection and stop it from the test thread through a StatementCanceller. OtherWorkstation
 * writes through a second connection while this one is still reading keys. Summary fields and
 * signal spies are set up before RunQuery so that they see the list open.
 */
#include "BackgroundReaders.h"
#include "CustomerGenerator.h"
#include "MessageRecorder.h"
#include "OtherWorkstation.h"
#include "SearchIndexCheck.h"
#include "StatementCanceller.h"
#include "TFrm_Data.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>

// The shared data sets: windows of rows, current row, master link, sorting, sums, locating
// and the pending-changes mode of the goods lines.
class TestDataSet : public QObject
{
    Q_OBJECT

    static void addCustomer(TFrm_Data &data, const QString &code, const QString &batch, double money)
    {
        // Company is the code behind a fixed prefix. QVERIFY returns only from this helper, so a
        // failed insert is logged as a failure while the calling test keeps running.
        QVERIFY(data.RunStatement(data.Qry_Str,
                                  QStringLiteral("insert into custom (CustCode, Company, batch, money) values (:c, :n, :b, :m)"),
                                  {{":c", code}, {":n", QStringLiteral("用户") + code}, {":b", batch}, {":m", money}}));
    }

private slots:
    // addEngineRows fills the engine column, so the test below runs once per engine.
    void millionCustomersAreNotAllRead_data() { TestHome::addEngineRows(); }
    void millionCustomersAreNotAllRead()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        const int count = 1000000;
        // This test is about reading a long list, not about the search index, which the server
        // would fill row by row for minutes.
        for (const QString &sql : SearchIndexCheck::dropIndexStatements(engine))
            QVERIFY(data.execute(sql));
        // The checks below expect the n-th customer, by CustID, to carry CustCode C<n> and money n
        // % 1000.
        QVERIFY(generateCustomers(data.database(), count));

        DataSet *customers = data.Qry_Cust;
        QVERIFY(data.RunQuery(customers, QStringLiteral("select * from custom order by CustID")));
        // Asking for the count first brings in every key (compare the "count" case of
        // askedBeforeTheKeysAreIn), so rowCount is already the full million while only the first
        // screen of rows is cached.
        QCOMPARE(customers->recordCount(), count);
        QCOMPARE(customers->rowCount(), count);
        QCOMPARE(customers->currentRow(), 0);
        QCOMPARE(customers->value(QStringLiteral("CustCode")).toString(), QStringLiteral("C1"));
        QCOMPARE(customers->cachedRowCount(), DataSet::FirstScreenRows);

        QCOMPARE(customers->value(count - 1, QStringLiteral("CustCode")).toString(), QStringLiteral("C1000000"));
        // The step is 1000000 / 97 = 10309, so rows 0, 10309, …, 999973 are read: 98 probes spread
        // over the whole list, each of which loads a different page.
        for (int row = 0; row < count; row += count / 97)
            QCOMPARE(customers->value(row, QStringLiteral("CustCode")).toString(), QStringLiteral("C%1").arg(row + 1));
        // After those probes and the read of the last row, older pages must have been evicted so
        // that the cache stays within MaxCachedPages pages.
        QVERIFY(customers->cachedRowCount() <= DataSet::PageSize * DataSet::MaxCachedPages);

        // sum of n % 1000 over 1..1000000: 1000 runs of 0..999
        QCOMPARE(customers->sum(QStringLiteral("money")).toLongLong(), 1000LL * 499500);

        // After the descending sort, row r holds CustID count - r, so row 0 is C1000000.
        customers->setSort(QStringLiteral("CustID DESC"));
        QCOMPARE(customers->value(0, QStringLiteral("CustCode")).toString(), QStringLiteral("C1000000"));
        // The match is exact. A prefix match would stop at C1000000 on row 0. CustID 10 lands on
        // row 1000000 - 10 = 999990.
        QVERIFY(customers->locate(QStringLiteral("CustCode"), QStringLiteral("C10")));
        QCOMPARE(customers->currentRow(), count - 10);
        // A locate that reaches near the end must still leave the cache bounded.
        QVERIFY(customers->cachedRowCount() <= DataSet::PageSize * DataSet::MaxCachedPages);
    }

    // A read that no one waits for any more (the background read of a list searched again)
    // is stopped where it runs, not left to run to its end nor run again elsewhere; the
    // connection stays usable.
    void abandonedReadStopsWhereItRuns_data() { TestHome::addEngineRows(); }
    void abandonedReadStopsWhereItRuns()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        // A minute of counting, unless stopped.
        const QString longCount = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000000) "
                                               "SELECT count(*) FROM n");
        // The canceller is shared by both threads: the worker attaches and detaches its
        // connection, and the test thread calls cancel.
        StatementCanceller canceller;
        // Atomic because the worker writes it while the test thread polls it. The plain bools
        // below are read only after thread->wait().
        std::atomic_bool done{false};
        bool refused = false;
        bool usableAfter = false;
        QThread *thread = QThread::create([&] {
            {
                // The inner block destroys reader before removeDatabase runs. Qt warns, and keeps
                // the connection, while a QSqlDatabase for that name is still alive.
                DbConnection reader(QStringLiteral("abandoned-read"));
                QString reason;
                // The reader opens the same location as the form's connection. If open or the
                // snapshot fails, refused stays false and the test fails.
                if (reader.open(data.connection().location(), &reason) && reader.beginSnapshot()) {
                    canceller.attach(reader.database());
                    QSqlQuery query(reader.database());
                    // Not run again on a connection opened anew, outside the snapshot.
                    refused = !reader.exec(query, longCount, {}, DbConnection::Access::Read);
                    // The test thread keeps calling cancel until done is set, so the connection is
                    // detached before the follow-up statements run.
                    canceller.detach();
                    reader.rollback();
                    // After cancel and rollback, the same connection must still run a fresh
                    // statement and return a row.
                    usableAfter = query.exec(QStringLiteral("SELECT 1")) && query.next();
                }
                reader.database().close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("abandoned-read"));
            // Set last, after the connection is removed, so the polling loop ends only once all
            // cleanup on the worker is over.
            done = true;
        });
        thread->start();
        // Asked again until it stops: the first asking may come before the statement started.
        QTRY_VERIFY_WITH_TIMEOUT((canceller.cancel(), done.load()), 30000);
        // The thread created by QThread::create has no parent, so it is joined and then deleted
        // here.
        thread->wait();
        delete thread;
        QVERIFY(refused);
        QVERIFY(usableAfter);
    }

    // The connections of the background reads: one is kept open for the next read, a read
    // that was stopped or failed leaves no connection behind for another, two reads at once
    // get two, and closing the database stops what still runs.
    void backgroundReadersKeepOneConnectionReady_data() { TestHome::addEngineRows(); }
    void backgroundReadersKeepOneConnectionReady()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        // One BackgroundReaders per connection; this test inspects which named connection each job
        // runs on.
        BackgroundReaders &readers = data.connection().backgroundReaders();
        // Receiver context for the end callbacks. It lives for the whole test, so every callback
        // can be delivered.
        QObject context;
        // Runs a job and waits for its end; the name of the connection it ran on.
        const auto read = [&](bool keep) {
            QString name;
            bool ended = false;
            readers.run([&name, keep](DbConnection *connection, const QString &) {
                            QSqlQuery query(connection->database());
                            // Name is left empty if the trivial query fails, so an empty result
                            // means the job found no working connection.
                            name = connection->exec(query, QStringLiteral("SELECT 1")) && query.next() ? connection->connectionName() : QString();
                            return keep;
                        },
                        nullptr, &context, [&ended] { ended = true; });
            // QTRY_VERIFY expands to a bare return, which cannot appear in a lambda that returns
            // QString, so it is wrapped in a void lambda. The event loop it spins delivers the end
            // callback.
            [&] { QTRY_VERIFY(ended); }();
            return name;
        };
        // Sequence: the first read gets connection A and keeps it, and the second reuses A.
        const QString first = read(true);
        QVERIFY(!first.isEmpty());
        QCOMPARE(read(true), first);
        // The third read runs on A but returns false, so A is not kept. The fourth read must
        // therefore get a new connection with a different name.
        const QString failed = read(false);
        QCOMPARE(failed, first);
        const QString next = read(true);
        QVERIFY(!next.isEmpty());
        QVERIFY(next != first);

        // A minute of counting, unless stopped; meanwhile another read gets a connection of its own.
        const QString longCount = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000000) "
                                               "SELECT count(*) FROM n");
        // Shared with the readers as the job's canceller, so closing the database can stop the job
        // through it.
        auto canceller = std::make_shared<StatementCanceller>();
        // Released by the job once it has named its connection and attached the canceller, just
        // before the count starts. acquire makes the test wait for that point.
        QSemaphore running;
        std::atomic_bool counted{false};
        // Written on the worker before release(); the semaphore's release/acquire orders that
        // write before the test thread reads it.
        QString counting;
        readers.run([&](DbConnection *connection, const QString &) {
                        counting = connection->connectionName();
                        canceller->attach(connection->database());
                        running.release();
                        QSqlQuery query(connection->database());
                        // Atomic because the worker writes it while the test thread may read it
                        // after close.
                        counted = connection->exec(query, longCount);
                        canceller->detach();
                        return true;
                    },
                    canceller, &context, [] {});
        running.acquire();
        // The count still holds its connection, so a second read at the same time must be given
        // another one.
        const QString beside = read(true);
        QVERIFY(!beside.isEmpty());
        QVERIFY(beside != counting);
        QElapsedTimer closing;
        closing.start();
        // Closing the database must stop the running count. It returns well within 20 s, whereas
        // the count alone would take about a minute.
        data.connection().close();
        QVERIFY2(closing.elapsed() < 20000, "the running count was stopped");
        QVERIFY(!counted);
    }

    // A long list shows its first screen at once; whatever asks for the whole list before the
    // rest of its keys are in gets the whole list, the same as after.
    void askedBeforeTheKeysAreIn_data()
    {
        // Two columns: the engine, and which request is made before the keys are in. Eight
        // requests per engine make the rows.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("ask");
        for (const QString &engine : TestHome::engines()) {
            for (const char *ask : {"count", "sum", "every row", "locate", "last row", "fetch more", "sort", "event loop"})
                QTest::newRow(qPrintable(engine + QLatin1Char(' ') + QLatin1String(ask))) << engine << QString::fromLatin1(ask);
        }
    }
    void askedBeforeTheKeysAreIn()
    {
        QFETCH(QString, engine);
        QFETCH(QString, ask);
        TestHome home(engine);
        TFrm_Data data(home.path());
        const int count = 5000;
        QVERIFY(generateCustomers(data.database(), count));
        DataSet *customers = data.Qry_Cust;
        // Set before RunQuery so that the footer sum covers money from the start.
        customers->setSummaryFields({QStringLiteral("money")});
        // Spied before the query opens so that the single loadingFinished emission is caught
        // whichever branch runs.
        QSignalSpy finished(customers, &GridModel::loadingFinished);
        QVERIFY(data.RunQuery(customers, QStringLiteral("select * from custom order by CustID")));
        // Right after opening, only the first screen is shown and more keys are still to come.
        // Every branch below asks for something that needs the whole list.
        QVERIFY(customers->canFetchMore({}));
        QCOMPARE(customers->rowCount(), DataSet::FirstScreenRows);
        QCOMPARE(customers->value(0, QStringLiteral("CustCode")).toString(), QStringLiteral("C1"));

        if (ask == QLatin1String("count")) {
            QCOMPARE(customers->recordCount(), count);
        } else if (ask == QLatin1String("sum")) {
            // sum of n % 1000 over 1..5000: 5 runs of 0..999
            QCOMPARE(customers->sum(QStringLiteral("money")).toLongLong(), 5LL * 499500);
        } else if (ask == QLatin1String("every row")) {
            int seen = 0;
            bool inOrder = true;
            QVERIFY(customers->forEachRow([&](const QVector<QVariant> &values) {
                ++seen;
                // The row vector is positional, so fieldIndex maps the column name. Row n, counted
                // from 1, must hold C<n>.
                inOrder = inOrder && values[customers->fieldIndex(QStringLiteral("CustCode"))].toString() == QStringLiteral("C%1").arg(seen);
                return true;
            }));
            QCOMPARE(seen, count);
            QVERIFY(inOrder);
        } else if (ask == QLatin1String("locate")) {
            QVERIFY(customers->locate(QStringLiteral("CustCode"), QStringLiteral("C4321")));
            // Row r holds C<r+1>, so C4321 is on row 4320.
            QCOMPARE(customers->currentRow(), 4320);
        } else if (ask == QLatin1String("last row")) {
            // Moving to the last row needs the keys past the first screen.
            customers->setCurrentRow(count - 1);
            QCOMPARE(customers->currentRow(), count - 1);
            QCOMPARE(customers->value(QStringLiteral("CustCode")).toString(), QStringLiteral("C%1").arg(count));
        } else if (ask == QLatin1String("fetch more")) {
            // All remaining rows arrive in one rowsInserted, whose arguments are parent, first and
            // last: first is FirstScreenRows and last is 4999.
            QSignalSpy inserted(customers, &QAbstractItemModel::rowsInserted);
            customers->fetchMore({});
            QCOMPARE(inserted.size(), 1);
            QCOMPARE(inserted[0][1].toInt(), DataSet::FirstScreenRows);
            QCOMPARE(inserted[0][2].toInt(), count - 1);
        } else if (ask == QLatin1String("sort")) {
            // Row 0 held C1 and was current. After the descending sort C1 sits on row 4999, and
            // the current row follows the record there.
            customers->setSort(QStringLiteral("CustID DESC"));
            QCOMPARE(customers->value(0, QStringLiteral("CustCode")).toString(), QStringLiteral("C%1").arg(count));
            QCOMPARE(customers->currentRow(), count - 1);
        } else {
            // Nobody asks: the rest comes by itself, and the model says so.
            QVERIFY(finished.wait(10000));
        }
        // Whichever request came first, loading ends exactly once and the list looks the same as a
        // fully loaded one.
        QVERIFY(!customers->canFetchMore({}));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(customers->rowCount(), count);
        QCOMPARE(customers->recordCount(), count);
        QCOMPARE(customers->sum(QStringLiteral("money")).toLongLong(), 5LL * 499500);
        // After the descending sort the last row holds C1; otherwise it holds C5000.
        QCOMPARE(customers->value(count - 1, QStringLiteral("CustCode")).toString(),
                 QStringLiteral("C%1").arg(ask == QLatin1String("sort") ? 1 : count));
        // The rows past the first screen, on the page it began.
        for (const int row : {DataSet::FirstScreenRows - 1, DataSet::FirstScreenRows, DataSet::PageSize - 1, DataSet::PageSize}) {
            // In descending order row r holds C<count - r>; for example row 0 holds C5000.
            const int code = ask == QLatin1String("sort") ? count - row : row + 1;
            QCOMPARE(customers->value(row, QStringLiteral("CustCode")).toString(), QStringLiteral("C%1").arg(code));
        }
    }

    // What another workstation writes while the rest of the keys are being read stays out of
    // the list, as it does after the keys are in; reopening brings it in.
    void writesElsewhereWhileTheKeysAreRead_data() { TestHome::addEngineRows(); }
    void writesElsewhereWhileTheKeysAreRead()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        const int count = 3000;
        QVERIFY(generateCustomers(data.database(), count));
        DataSet *customers = data.Qry_Cust;
        customers->setSummaryFields({QStringLiteral("money")});
        OtherWorkstation other(home);
        // The stored total is taken before the list opens and before any foreign write.
        const qint64 before = other.scalar(QStringLiteral("select sum(money) from custom")).toLongLong();
        // All generated customers match this filter, since the list is expected to hold all of
        // them.
        QVERIFY(data.RunQuery(customers, QStringLiteral("select * from custom where batch like 'AZ-%'")));
        QVERIFY(customers->canFetchMore({}));
        // These writes happen while canFetchMore is still true, so the keys are still being read.
        QVERIFY(other.run(QStringLiteral("insert into custom (CustCode, money, batch) values ('NEW', 777, 'AZ-NEW')")));
        QVERIFY(other.run(QStringLiteral("delete from custom where CustCode in ('C2', 'C2500')")));
        QVERIFY(other.run(QStringLiteral("update custom set money = 1 where CustCode = 'C2999'")));

        // 3000, not 3000 + 1 - 2: the new row stays out and the deleted rows still count.
        QCOMPARE(customers->recordCount(), count);
        // The sum stays the one from before the foreign writes, including the update.
        QCOMPARE(customers->sum(QStringLiteral("money")).toLongLong(), before);
        // C2500 is on row 2499. Its row is reported gone rather than removed from the list.
        QVERIFY(customers->isRowGone(2499));
        QVERIFY(!customers->isRowGone(2998));
        // An existing row still shows its current stored value, here 1 for C2999 on row 2998,
        // while the sum stays at the earlier figure.
        QCOMPARE(customers->value(2998, QStringLiteral("money")).toInt(), 1);
        QVERIFY(!customers->locate(QStringLiteral("CustCode"), QStringLiteral("NEW")));

        // Reopening reads the table as it is now: 3000 + 1 - 2 = 2999 rows.
        QVERIFY(customers->reopen());
        QCOMPARE(customers->recordCount(), count - 1);
        QCOMPARE(customers->sum(QStringLiteral("money")).toLongLong(),
                 other.scalar(QStringLiteral("select sum(money) from custom")).toLongLong());
        QVERIFY(customers->locate(QStringLiteral("CustCode"), QStringLiteral("NEW")));
        // NEW is on the last of the 2999 rows, index 2998.
        QCOMPARE(customers->currentRow(), count - 2);
    }

    // This workstation's own save while the keys are being read: the row shows what is
    // stored, the footer moves by its change.
    void ownSaveWhileTheKeysAreRead_data() { TestHome::addEngineRows(); }
    void ownSaveWhileTheKeysAreRead()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        QVERIFY(generateCustomers(data.database(), 3000));
        DataSet *customers = data.Qry_Cust;
        customers->setSummaryFields({QStringLiteral("money")});
        QVERIFY(data.RunQuery(customers, QStringLiteral("select * from custom")));
        QVERIFY(customers->canFetchMore({}));
        // key(row) gives the CustID of that row, used to bind the update.
        const QVariant edited = customers->key(5);
        QVERIFY(data.execute(QStringLiteral("update custom set money = 12345.67 where CustID = :id"), {{":id", edited}}));
        // refreshRecord tells the list about a save by its key. The first call updates a row
        // already listed.
        QVERIFY(customers->refreshRecord(edited));
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, money) values ('NEW', 1000000.5)")));
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select CustID from custom where CustCode = 'NEW'")));
        // Given the key of the new record, refreshRecord adds it to the list, so the count becomes
        // 3001.
        QVERIFY(customers->refreshRecord(data.Qry_Temp->value(0, 0)));
        QCOMPARE(customers->recordCount(), 3001);
        QCOMPARE(customers->value(5, QStringLiteral("money")).toDouble(), 12345.67);
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select sum(money) from custom")));
        // The footer must equal the database total after both saves, although the keys may still
        // be loading.
        QCOMPARE(customers->sum(QStringLiteral("money")).toDouble(), data.Qry_Temp->value(0, 0).toDouble());
    }

    // Saves of this workstation move the footer by what they changed; the sums stay those of
    // the database.
    void footerSumsFollowSaves_data() { TestHome::addEngineRows(); }
    void footerSumsFollowSaves()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        QVERIFY(generateCustomers(data.database(), 450));
        DataSet *customers = data.Qry_Cust;
        customers->setSummaryFields({QStringLiteral("money")});
        QVERIFY(data.RunQuery(customers, QStringLiteral("select * from custom")));
        // Reads the stored total through Qry_Temp. The result of RunQuery is ignored, so a failure
        // shows up as a mismatch in the comparison.
        const auto stored = [&data] {
            data.RunQuery(data.Qry_Temp, QStringLiteral("select sum(money) from custom"));
            return data.Qry_Temp->value(0, 0).toDouble();
        };
        QCOMPARE(customers->sum(QStringLiteral("money")).toDouble(), stored());
        const QVariant edited = customers->key(3);
        // Checks that row 3 is loaded, so the update below changes a row the list has read.
        QVERIFY(customers->value(3, QStringLiteral("money")).isValid());   // its row was read
        QVERIFY(data.execute(QStringLiteral("update custom set money = 12345.67 where CustID = :id"), {{":id", edited}}));
        QVERIFY(customers->refreshRecord(edited));
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, money) values ('NEW', 1000000.5)")));
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select CustID from custom where CustCode = 'NEW'")));
        QVERIFY(customers->refreshRecord(data.Qry_Temp->value(0, 0)));
        QCOMPARE(customers->recordCount(), 451);
        // Both the edit and the new record are reflected in the footer.
        QCOMPARE(customers->sum(QStringLiteral("money")).toDouble(), stored());
        // A record of another page, not read yet: the next sum asks the database again.
        QVERIFY(data.execute(QStringLiteral("update custom set money = 7 where CustID = :id"), {{":id", customers->key(440)}}));
        // Same refresh path as above, but for a row whose old value the list never read.
        QVERIFY(customers->refreshRecord(customers->key(440)));
        QCOMPARE(customers->sum(QStringLiteral("money")).toDouble(), stored());
    }

    void modelIsConsistent_data() { TestHome::addEngineRows(); }
    void modelIsConsistent()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        QVERIFY(generateCustomers(data.database(), 450));
        // Attached before the query opens so that it checks the model signals of opening,
        // relabelling, sorting and closing.
        QAbstractItemModelTester tester(data.Qry_Cust, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Only the two selected fields become columns.
        QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select CustCode, Company from custom order by CustID")));
        QCOMPARE(data.Qry_Cust->columnCount(), 2);
        // The display label replaces the header text of column 1.
        data.Qry_Cust->setDisplayLabel(QStringLiteral("Company"), QStringLiteral("用户名称"));
        QCOMPARE(data.Qry_Cust->headerData(1, Qt::Horizontal).toString(), QStringLiteral("用户名称"));
        // Row 449 holds the 450th customer by CustID.
        QCOMPARE(data.Qry_Cust->data(data.Qry_Cust->index(449, 0)).toString(), QStringLiteral("C450"));
        // CustCode is text, so the sort is lexical: C1, C10, C100, … and row 1 holds C10, not C2.
        data.Qry_Cust->setSort(QStringLiteral("CustCode"));
        QCOMPARE(data.Qry_Cust->data(data.Qry_Cust->index(0, 0)).toString(), QStringLiteral("C1"));
        QCOMPARE(data.Qry_Cust->data(data.Qry_Cust->index(1, 0)).toString(), QStringLiteral("C10"));
        // Closing removes every row from the model.
        data.Qry_Cust->close();
        QCOMPARE(data.Qry_Cust->rowCount(), 0);
    }

    void boundValuesAreNeverSql_data() { TestHome::addEngineRows(); }
    void boundValuesAreNeverSql()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        // A code with a quote in it and a code that looks like a placeholder.
        addCustomer(data, QStringLiteral("A'1"), QString(), 1);
        addCustomer(data, QStringLiteral(":x"), QString(), 2);
        // A colon inside quoted text is not a placeholder.
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from custom where CustCode = ':x' or CustCode = :code"),
                              {{":code", "A'1"}}));
        QCOMPARE(data.Qry_Temp->recordCount(), 2);
        // Text shaped like a condition is bound as a value, matches no code and gives 0 rows.
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from custom where CustCode = :code"),
                              {{":code", "' or '1'='1"}}));
        QCOMPARE(data.Qry_Temp->recordCount(), 0);
    }

    void detailsFollowTheCurrentCustomer_data() { TestHome::addEngineRows(); }
    void detailsFollowTheCurrentCustomer()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        // K1 has batch AZ-1 and K2 has batch AZ-2.
        addCustomer(data, QStringLiteral("K1"), QStringLiteral("AZ-1"), 10);
        addCustomer(data, QStringLiteral("K2"), QStringLiteral("AZ-2"), 20);
        // One contact for K1 and two for K2.
        for (const char *code : {"K1", "K2", "K2"})
            QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into contact (CustCode, Name) values (:c, 'v')"),
                                      {{":c", QString::fromLatin1(code)}}));
        // The only bill line belongs to AZ-2, K2's batch.
        QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into T_BillDetail (batch, GoodsName) values ('AZ-2', 'g')")));

        QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select * from custom order by CustID")));
        // :CustCode is given no value here; it comes from the current customer, K1 on row 0, so
        // one contact is listed.
        QVERIFY(data.RunQuery(data.Qry_Contact, QStringLiteral("select * from contact where CustCode = :CustCode order by ContactID")));
        // :batch likewise comes from the current customer; AZ-1 has no lines, so the count is 0.
        QVERIFY(data.RunQuery(data.Qry_BillDetail, QStringLiteral("select * from T_BillDetail where batch = :batch")));
        QCOMPARE(data.Qry_Contact->recordCount(), 1);
        QCOMPARE(data.Qry_BillDetail->recordCount(), 0);

        QSignalSpy reopened(data.Qry_Contact, &DataSet::opened);
        // Moving to K2 reopens the contacts exactly once, giving 2 contacts and 1 bill line.
        data.Qry_Cust->setCurrentRow(1);
        QCOMPARE(reopened.count(), 1);
        QCOMPARE(data.Qry_Contact->recordCount(), 2);
        QCOMPARE(data.Qry_BillDetail->recordCount(), 1);

        // A customer list without rows leaves the details empty.
        QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select * from custom where CustCode = 'none'")));
        QCOMPARE(data.Qry_Contact->recordCount(), 0);
        QCOMPARE(data.Qry_Cust->currentRow(), -1);
    }

    void pendingChangesWaitForApply_data() { TestHome::addEngineRows(); }
    void pendingChangesWaitForApply()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        addCustomer(data, QStringLiteral("K1"), QStringLiteral("AZ-1"), 10);
        // Two lines, a and b, each with Number 1.
        for (const char *name : {"a", "b"})
            QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into T_BillDetail (batch, GoodsName, Number) values ('AZ-1', :n, 1)"),
                                      {{":n", QString::fromLatin1(name)}}));
        QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select * from custom")));
        DataSet *lines = data.Qry_BillDetail;
        // :batch comes from the only customer, AZ-1, so both lines are listed.
        QVERIFY(data.RunQuery(lines, QStringLiteral("select * from T_BillDetail where batch = :batch order by BillDetailID")));
        QCOMPARE(lines->recordCount(), 2);

        // Reads what is stored as name=number pairs sorted by name; QString::number prints 5.0 as
        // 5.
        const auto stored = [&data] {
            data.RunQuery(data.Qry_Temp, QStringLiteral("select GoodsName, Number from T_BillDetail order by GoodsName"));
            QStringList rows;
            for (int row = 0; row < data.Qry_Temp->recordCount(); ++row)
                rows << data.Qry_Temp->value(row, 0).toString() + QLatin1Char('=') + QString::number(data.Qry_Temp->value(row, 1).toDouble());
            return rows.join(QLatin1Char(','));
        };

        // Three kinds of pending change: an edit of a, a delete of b and an append of c. None of
        // them reaches the database before apply.
        lines->setFieldValue(0, QStringLiteral("Number"), 5);
        lines->deleteRecord(1);
        lines->appendRecord({{QStringLiteral("batch"), QStringLiteral("AZ-1")}, {QStringLiteral("GoodsName"), QStringLiteral("c")},
                             {QStringLiteral("Number"), 2}});
        QVERIFY(lines->hasPendingChanges());
        QCOMPARE(stored(), QStringLiteral("a=1,b=1"));

        // Dropping the pending changes brings the two stored lines back.
        lines->cancelUpdates();
        QVERIFY(!lines->hasPendingChanges());
        QCOMPARE(lines->recordCount(), 2);

        lines->setFieldValue(0, QStringLiteral("Number"), 5);
        lines->deleteRecord(1);
        lines->appendRecord({{QStringLiteral("batch"), QStringLiteral("AZ-1")}, {QStringLiteral("GoodsName"), QStringLiteral("c")},
                             {QStringLiteral("Number"), 2}});
        // Writes all three changes. The result is a=5, b gone and c=2, two rows in all.
        QVERIFY(lines->applyUpdates());
        QCOMPARE(stored(), QStringLiteral("a=5,c=2"));
        QVERIFY(!lines->hasPendingChanges());
        QCOMPARE(lines->recordCount(), 2);
    }

    void failedApplyWritesNothing_data() { TestHome::addEngineRows(); }
    void failedApplyWritesNothing()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        // Held for the whole test.
        MessageRecorder messages;
        addCustomer(data, QStringLiteral("K1"), QStringLiteral("AZ-1"), 10);
        for (const char *name : {"a", "b"})
            QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into T_BillDetail (batch, GoodsName) values ('AZ-1', :n)"),
                                      {{":n", QString::fromLatin1(name)}}));
        // The unique index makes the append below collide with the existing b.
        QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("create unique index ix_test_goodsname on T_BillDetail (GoodsName)")));
        QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select * from custom")));
        DataSet *lines = data.Qry_BillDetail;
        // Ordered by GoodsName, so row 0 is a.
        QVERIFY(data.RunQuery(lines, QStringLiteral("select * from T_BillDetail where batch = :batch order by GoodsName")));
        // The delete of a is valid on its own; the duplicate b makes the apply fail.
        lines->deleteRecord(0);
        lines->appendRecord({{QStringLiteral("batch"), QStringLiteral("AZ-1")}, {QStringLiteral("GoodsName"), QStringLiteral("b")}});
        // The failed apply keeps its error and its pending changes.
        QVERIFY(!lines->applyUpdates());
        QVERIFY(lines->lastError().isValid());
        QVERIFY(lines->hasPendingChanges());
        // Both a and b are still stored, so the valid delete was not written either: apply writes
        // everything or nothing.
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select GoodsName from T_BillDetail order by GoodsName")));
        QCOMPARE(data.Qry_Temp->recordCount(), 2);
        QCOMPARE(data.Qry_Temp->value(0, 0).toString(), QStringLiteral("a"));
    }
};

QTEST_MAIN(TestDataSet)
#include "TestDataSet.moc"
