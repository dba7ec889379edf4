/*
 * Tests the PasswordHash helpers on their own and OperatorAccounts against a real database for
 * each engine. Fixture opens the test database and a separate OtherWorkstation connection on the
 * same home, which seeds admin rows and reads stored passwords back as another client would. Data
 * functions use TestHome::addEngineRows so every case runs once per engine. The concurrency test
 * gives each of two threads its own TFrm_Data and lets them race in changePassword, with only
 * connection opening and closing serialised by a mutex.
 */
#include "OperatorAccounts.h"
#include "OtherWorkstation.h"
#include "PasswordHash.h"
#include "TestDatabase.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

// How passwords are kept, changed and brought from clear text to hashes, without a window.
class TestOperatorAccounts : public QObject
{
    Q_OBJECT

    using Result = OperatorAccounts::PasswordResult;

    // Written and read back on a connection of its own, as another workstation sees them.
    struct Fixture : TestDatabase
    {
        // check connects to the same home the base class opened, so it sees only what was
        // committed through data.
        explicit Fixture(const QString &engine) : TestDatabase(engine), check(home) {}

        OtherWorkstation check;

        // Inserts a plain operator with the given text as the Password column, hash or clear, and
        // returns its UserID, or an invalid QVariant if the insert fails; names and passwords with
        // quotes rely on the bound parameters.
        QVariant addOperator(const QString &name, const QString &stored)
        {
            if (!check.run(QStringLiteral("insert into admin (UserName, Password, PartName) values (:n, :p, '普通用户')"),
                           {{":n", name}, {":p", stored}}))
                return {};
            return check.scalar(QStringLiteral("select UserID from admin where UserName = :n"), {{":n", name}});
        }

        QString storedPassword(const QString &name)
        {
            // Returns the raw column text, so a failed lookup reads as an empty string.
            return check.scalar(QStringLiteral("select Password from admin where UserName = :n"), {{":n", name}}).toString();
        }
    };

private slots:
    void hashesMatchOnlyTheirPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("quotes and backslash") << "p'w\"d\\";
        // Twelve characters at two GBK bytes each make 24 bytes, so hashing must work past 20
        // bytes.
        QTest::newRow("longer than 20 GBK bytes") << "一二三四五六七八九十十一";
    }

    void hashesMatchOnlyTheirPassword()
    {
        QFETCH(QString, password);
        const QString first = PasswordHash::hash(password);
        const QString second = PasswordHash::hash(password);
        QVERIFY(PasswordHash::isHash(first));
        // Salted: the same password never gives the same text twice.
        QVERIFY(first != second);
        // The whole hash text, salt included, must stay within 128 characters.
        QVERIFY(first.size() <= 128);
        QVERIFY(PasswordHash::matches(first, password));
        QVERIFY(PasswordHash::matches(second, password));
        // A trailing blank or an extra leading character must fail, so matching neither trims nor
        // accepts prefixes.
        QVERIFY(!PasswordHash::matches(first, password + QLatin1Char(' ')));
        QVERIFY(!PasswordHash::matches(first, QStringLiteral("x") + password));
        // isEmptyPassword recognises a hash made from the empty password, and only that one.
        QCOMPARE(PasswordHash::isEmptyPassword(first), password.isEmpty());
    }

    // Older databases keep the password itself: it compares exactly.
    void clearTextComparesExactly()
    {
        QVERIFY(!PasswordHash::isHash(QStringLiteral("secret")));
        QVERIFY(PasswordHash::matches(QStringLiteral("secret"), QStringLiteral("secret")));
        QVERIFY(!PasswordHash::matches(QStringLiteral("secret"), QStringLiteral("Secret")));
        QVERIFY(!PasswordHash::matches(QStringLiteral("secret"), QStringLiteral("secret ")));
        // In clear text, blanks alone count as an empty password.
        QVERIFY(PasswordHash::isEmptyPassword(QStringLiteral("  ")));
        // Text with a hash-like prefix that cannot be parsed matches nothing, not even an empty
        // password.
        QVERIFY(!PasswordHash::matches(QStringLiteral("$argon2id$broken"), QString()));
    }

    void changingThePassword_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<QString>("typedCurrent");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("result");
        const QStringList cases = {"changed", "wrong current password", "wrong current before a wrong confirmation",
                                   "confirmation differs", "empty new password", "clear text of an older database",
                                   "the same password again", "current password with blanks"};
        // Each name gets one row per engine with the engine column already filled, so the lambda
        // appends the remaining six columns; the switch index must follow the order of the names
        // in cases.
        TestHome::addEngineRows(cases, [&](QTestData &row, int i) {
            switch (i) {
            case 0: row << "old" << true << "old" << "n'e\\w一二三四五六七八九十十一" << "n'e\\w一二三四五六七八九十十一" << int(Result::Changed); break;
            case 1: row << "old" << true << "Old" << "new" << "new" << int(Result::WrongPassword); break;
            // Both the current password and the confirmation are wrong, and WrongPassword is
            // reported, so the current password is checked first.
            case 2: row << "old" << true << "old " << "new" << "other" << int(Result::WrongPassword); break;
            case 3: row << "old" << true << "old" << "new" << "New" << int(Result::NotConfirmed); break;
            // An empty new password is accepted and stored as a hash.
            case 4: row << "old" << true << "old" << "" << "" << int(Result::Changed); break;
            // The stored current password is clear text here, not a hash.
            case 5: row << "old" << false << "old" << "new" << "new" << int(Result::Changed); break;
            case 6: row << "old" << true << "old" << "old" << "old" << int(Result::Changed); break;
            // Blanks inside and around the current password are part of it and must be typed
            // exactly.
            case 7: row << " o ld " << true << " o ld " << "new" << "new" << int(Result::Changed); break;
            }
        });
    }

    void changingThePassword()
    {
        QFETCH(QString, engine);
        QFETCH(QString, current);
        QFETCH(bool, hashed);
        QFETCH(QString, typedCurrent);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(int, result);
        Fixture f(engine);
        // The second name starts with the first, so an update that matched by prefix would also
        // change it.
        f.addOperator(QStringLiteral("王'五"), hashed ? PasswordHash::hash(current) : current);
        // Another operator's password stays as it is.
        f.addOperator(QStringLiteral("王'五六"), PasswordHash::hash(current));
        const QString before = f.storedPassword(QStringLiteral("王'五"));
        const QString otherBefore = f.storedPassword(QStringLiteral("王'五六"));
        QSqlError error;
        // Cast to int so the enum compares with the int column of the data row.
        QCOMPARE(int(OperatorAccounts::changePassword(f.data, {QStringLiteral("王'五"), typedCurrent, newPassword, confirmation}, &error)),
                 result);
        const QString after = f.storedPassword(QStringLiteral("王'五"));
        QCOMPARE(f.storedPassword(QStringLiteral("王'五六")), otherBefore);
        // Any refused change must leave the stored text byte for byte as it was.
        if (Result(result) != Result::Changed) {
            QCOMPARE(after, before);
            return;
        }
        // Only the hash is kept, never the password.
        QVERIFY(PasswordHash::isHash(after));
        QVERIFY(PasswordHash::matches(after, newPassword));
        // Only passwords of eight or more characters are checked, as a shorter one could turn up
        // inside the hash text by chance.
        QVERIFY(newPassword.size() < 8 || !after.contains(newPassword));
        // The old password still matches only when the new one is the same.
        QCOMPARE(PasswordHash::matches(after, current), newPassword == current);
        // No transaction was left open.
        QVERIFY(f.data.beginTransaction(&error));
        f.data.rollback();
    }

    void changingTheDeletedOperatorsPassword_data() { TestHome::addEngineRows(); }
    void changingTheDeletedOperatorsPassword()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        QSqlError error;
        // A name with no admin row is reported as Gone.
        QCOMPARE(OperatorAccounts::changePassword(f.data, {QStringLiteral("无此人"), QString(), QStringLiteral("x"), QStringLiteral("x")}, &error),
                 Result::Gone);
        QVERIFY(f.data.beginTransaction(&error));
        f.data.rollback();
    }

    // Two workstations logged in as the same operator change his password at once, both with
    // the right current one: the second finds it changed and is told so.
    void twoWorkstationsChangeThePasswordAtOnce_data() { TestHome::addEngineRows(); }
    void twoWorkstationsChangeThePasswordAtOnce()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        {
            // The schema connection and the seeding connection are closed at the end of this
            // block, before any thread opens its own.
            TFrm_Data schema(home.path());
            QVERIFY(schema.DBReady());
            OtherWorkstation check(home);
            QVERIFY(check.run(QStringLiteral("insert into admin (UserName, Password, PartName) values ('王五', :p, '普通用户')"),
                              {{":p", PasswordHash::hash(QStringLiteral("old"))}}));
        }
        constexpr int Workstations = 2;
        QMutex opening;
        // Each slot starts as Failed, so a thread that never finishes its change spoils the counts
        // below.
        std::vector<Result> results(Workstations, Result::Failed);
        std::vector<std::unique_ptr<QThread>> workstations;
        for (int w = 0; w < Workstations; ++w) {
            // Each thread captures its own index and writes only its own slot of results, so
            // results needs no lock.
            workstations.emplace_back(QThread::create([&, w] {
                // Only opening and closing the connection are serialised; changePassword runs
                // unlocked so both threads can race.
                opening.lock();
                auto data = std::make_unique<TFrm_Data>(home.path());
                opening.unlock();
                // Each thread types a different new password, new0 or new1, so the stored hash
                // shows which one won.
                const QString typed = QStringLiteral("new%1").arg(w);
                QSqlError error;
                results[w] = OperatorAccounts::changePassword(*data, {QStringLiteral("王五"), QStringLiteral("old"), typed, typed}, &error);
                const QMutexLocker closing(&opening);
                data.reset();
            }));
        }
        for (auto &thread : workstations)
            thread->start();
        for (auto &thread : workstations)
            QVERIFY(thread->wait(120000));
        // Exactly one change succeeds; the other, having typed "old", finds it no longer matches
        // and gets WrongPassword.
        QCOMPARE(std::count(results.cbegin(), results.cend(), Result::Changed), 1);
        QCOMPARE(std::count(results.cbegin(), results.cend(), Result::WrongPassword), 1);
        // With one Changed and one WrongPassword confirmed, the winner is the thread whose slot
        // holds Changed.
        const int winner = results[0] == Result::Changed ? 0 : 1;
        OtherWorkstation check(home);
        QVERIFY(PasswordHash::matches(check.scalar(QStringLiteral("select Password from admin where UserName = '王五'")).toString(),
                                      QStringLiteral("new%1").arg(winner)));
    }

    // The clear text of an older database becomes its hash at login, unless another
    // workstation set a password meanwhile.
    void hashingAClearPassword_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("changedMeanwhile");
        // Only the second name sets changedMeanwhile.
        TestHome::addEngineRows({"clear text", "changed meanwhile"}, [](QTestData &row, int i) { row << (i == 1); });
    }

    void hashingAClearPassword()
    {
        QFETCH(QString, engine);
        QFETCH(bool, changedMeanwhile);
        Fixture f(engine);
        const QString clear = QStringLiteral("p'w\"d\\一二三四五六七八九十十一");
        // The clear text, with quotes, a backslash and CJK characters, is stored raw as an older
        // database would have it.
        const QVariant id = f.addOperator(QStringLiteral("钱七"), clear);
        const QString other = PasswordHash::hash(QStringLiteral("别的"));
        if (changedMeanwhile)
            QVERIFY(f.check.run(QStringLiteral("update admin set Password = :p where UserID = :id"), {{":p", other}, {":id", id}}));
        QSqlError error;
        // Expected to succeed in both cases, including when it leaves a changed row alone.
        QVERIFY2(OperatorAccounts::hashClearPassword(f.data, id, clear, clear, &error), qPrintable(error.text()));
        const QString after = f.storedPassword(QStringLiteral("钱七"));
        if (changedMeanwhile) {
            // The other workstation's hash is kept, so the clear text is only replaced while the
            // row still holds it.
            QCOMPARE(after, other);
        } else {
            QVERIFY(PasswordHash::isHash(after));
            QVERIFY(PasswordHash::matches(after, clear));
        }
    }
};

// No widgets are used, so no GUI application is created.
QTEST_GUILESS_MAIN(TestOperatorAccounts)
#include "TestOperatorAccounts.moc"
