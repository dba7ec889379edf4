/*
 * Tests the program's start-up and database handling with Qt Test. Each slot builds a throwaway
 * home folder with TestHome and prepares a database file, server state or Config.ini. It then
 * constructs TFrm_Data or ProgramStart on that folder and checks DBReady, the dialogs captured by
 * MessageRecorder, and the files or server rows left behind. The helpers in the anonymous
 * namespace open SQLite files on named connections of their own, so they can read, write and
 * damage files apart from the program's connection. The same executable also runs as the child
 * process of the concurrent first-start test: main switches to a single start when
 * CreateHomeVariable is set. The PostgreSQL-only tests skip unless TestHome lists that engine.
 */
#include "FileDialogRecorder.h"
#include "MessageRecorder.h"
#include "IniFile.h"
#include "OtherWorkstation.h"
#include "ProgramStart.h"
#include "ProgramFiles.h"
#include "ProgramLog.h"
#include "Schema.h"
#include "TFrm_Data.h"
#include "TFrm_Login.h"
#include "TestHome.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// When this environment variable is set, main runs one program start instead of the test suite.
// Its value is the home folder that start uses.
const char *const CreateHomeVariable = "AFTERSALES_TEST_CREATE_HOME";

// The child of twoFirstStartsAtOnce: one program start on the folder it is given. Exits 0
// when the database opened without a single message.
int startOnce(const QString &home)
{
    // The recorder is created before TFrm_Data so that it captures every dialog raised during
    // construction. Each captured text is printed to stderr, which the parent forwards, so a
    // failing child shows why it failed.
    MessageRecorder messages;
    TFrm_Data data(home);
    for (const QString &text : messages.texts())
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    // A start counts as clean only when both hold: the database reports ready (DBReady 1) and no
    // dialog was shown at all, not even an informational one.
    return data.DBReady() == 1 && messages.messages().isEmpty() ? 0 : 1;
}

// SHA-256 of the whole file. Tests compare it before and after a start to show a file was left
// byte for byte as it was.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on an SQLite file of its own making, outside the program.
void makeSqliteFile(const QString &path, const QStringList &statements)
{
    // A fixed connection name of its own keeps this helper apart from the program's connections.
    // Reusing it is fine because the connection is removed at the end of every call.
    const QString name = QStringLiteral("make-file");
    {
        // The inner scope destroys the QSqlDatabase and QSqlQuery handles before removeDatabase
        // runs; Qt warns if a connection is removed while handles to it still exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &sql : statements)
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// The first result of a statement on an SQLite file, outside the program.
QVariant valueIn(const QString &path, const QString &sql)
{
    // Uses a separate connection name from makeSqliteFile, so the two helpers can be used in any
    // order without clashing.
    const QString name = QStringLiteral("read-file");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // The read-only option must be set before open(). It keeps reading from altering the file,
        // which matters where a hash comparison follows.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            value = query.value(0);
        else
            value = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// Overwrites pages of a table's tree, as a failing disk or a crash in the middle of a write does.
void damagePages(const QString &path, const QString &table, int pages)
{
    // Page numbers in SQLite are 1-based, and the page size is read from the file itself. Page n
    // starts at byte (n - 1) * pageSize; for example, page 5 with 4096-byte pages starts at 16384.
    const int pageSize = valueIn(path, QStringLiteral("PRAGMA page_size")).toInt();
    // The dbstat virtual table lists the leaf pages of the named table's tree. The first `pages`
    // of them, in page order, come back as one comma-joined string and are split into page
    // numbers.
    const QStringList numbers =
        valueIn(path, QStringLiteral("SELECT group_concat(pageno) FROM (SELECT pageno FROM dbstat WHERE name = '%1' "
                                     "AND pagetype = 'leaf' ORDER BY pageno LIMIT %2)").arg(table).arg(pages))
            .toString()
            .split(QLatin1Char(','));
    // If the table has fewer leaf pages than requested, the list is too short and the helper stops
    // here.
    QCOMPARE(numbers.size(), pages);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    for (const QString &number : numbers) {
        // Each chosen page is overwritten entirely with a fixed filler byte. The file keeps its
        // length, but those pages of the table's tree no longer hold valid content.
        QVERIFY(file.seek(qint64(number.toInt() - 1) * pageSize));
        QCOMPARE(file.write(QByteArray(pageSize, '\xA5')), qint64(pageSize));
    }
}

} // namespace

// Start-up on the databases a dealer really has: a new one opened by two programs at once, a
// server account that may not create tables, files that are not the program's database, a
// server that drops the connection, a Config.ini saved by a Windows editor.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a kind of file to put where Config.ini points, and a phrase the start-up
    // question must contain for that kind.
    void failuresSayWhyAndTouchNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder" << "是一个文件夹";
        QTest::newRow("an empty file, not wanted") << "empty" << "是空的";
        QTest::newRow("another program's database") << "other tables" << "不是本程序的数据库";
        QTest::newRow("a copy that holds no tables") << "header only" << "不是本程序的数据库";
        QTest::newRow("another program's table of the same name") << "custom" << "不是本程序的数据库";
        QTest::newRow("a newer program's database") << "newer" << "较新版本";
    }
    // For every kind, start-up must refuse with DBReady 0, must explain the reason in the
    // connection-failed question, must leave the file byte for byte unchanged, and must not create
    // the default DataBase/server.db instead.
    void failuresSayWhyAndTouchNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestHome home(QStringLiteral("sqlite"));
        const QString path = home.filePath(QStringLiteral("dealer.db"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("empty")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("other tables")) {
            makeSqliteFile(path, {QStringLiteral("create table invoices (id integer, amount double)"),
                                  QStringLiteral("insert into invoices values (1, 99.5)")});
        } else if (kind == QLatin1String("custom")) {
            makeSqliteFile(path, {QStringLiteral("create table custom (id integer, name text)"),
                                  QStringLiteral("insert into custom values (1, '甲')")});
        } else if (kind == QLatin1String("header only")) {
            // A valid SQLite file that has a user_version set but no tables at all.
            makeSqliteFile(path, {QStringLiteral("PRAGMA user_version = 3")});
        } else {
            // The "newer" kind: a second home lets the program create a complete database of its
            // own. That file is copied, and its schema version is raised to 99, above any version
            // the program knows.
            TestHome maker(QStringLiteral("sqlite"));
            { TFrm_Data data(maker.path()); }
            QVERIFY(QFile::copy(maker.filePath(QStringLiteral("DataBase/server.db")), path));
            makeSqliteFile(path, {QStringLiteral("update T_SchemaVersion set Version = 99")});
        }
        const QByteArray before = fileHash(path);
        home.writeConfig(QStringLiteral("[Config]\nDBConn=dealer.db\n"));
        MessageRecorder messages;
        // Two No answers are queued for the questions start-up may ask. The checks below require
        // DBReady 0 once they are used.
        messages.answerNext(QMessageBox::No);
        messages.answerNext(QMessageBox::No);
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 0);
        const QString question = messages.lastText();
        // The question must start with the connection-failed text followed by a newline, with the
        // specific reason after it.
        QVERIFY2(question.startsWith(TFrm_Data::connectionFailedText() + QLatin1Char('\n')), qPrintable(question));
        QVERIFY2(question.contains(reason), qPrintable(question));
        QCOMPARE(fileHash(path), before);
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("DataBase/server.db"))));
    }

    // A database that shares a table name with the program's but is another program's is
    // refused, and gets none of the program's tables, on either engine.
    void foreignDatabaseGetsNoTables_data() { TestHome::addEngineRows(); }
    // On SQLite, the foreign tables are put into the default DataBase/server.db. On PostgreSQL,
    // another workstation creates them in the server schema. Either way the table names custom and
    // admin are also the program's own.
    void foreignDatabaseGetsNoTables()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        const QString file = home.filePath(QStringLiteral("DataBase/server.db"));
        const QStringList statements = {QStringLiteral("create table custom (id integer, name text)"),
                                        QStringLiteral("create table admin (id integer)"),
                                        QStringLiteral("insert into custom values (1, '甲')")};
        QByteArray before;
        if (engine == QLatin1String("sqlite")) {
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("DataBase"))));
            makeSqliteFile(file, statements);
            before = fileHash(file);
        } else {
            OtherWorkstation owner(home);
            for (const QString &sql : statements)
                QVERIFY(owner.run(sql));
        }
        MessageRecorder messages;
        messages.answerNext(QMessageBox::No);
        {
            TFrm_Data data(home.path());
            QCOMPARE(data.DBReady(), 0);
        }
        // Refusal is checked only through the last dialog's text, which must carry the phrase for
        // a database that is not the program's.
        QVERIFY2(messages.lastText().contains(QStringLiteral("不是本程序的数据库")), qPrintable(messages.lastText()));
        if (engine == QLatin1String("sqlite")) {
            QCOMPARE(fileHash(file), before);
        } else {
            OtherWorkstation other(home);
            // Exactly two tables, custom and admin, must remain in the schema. None of the
            // program's tables may have been added beside them.
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from information_schema.tables "
                                                 "where table_schema = current_schema()")).toInt(), 2);
        }
    }

    // Start-up finds overwritten pages before anything is written: the file stays as it was,
    // the clerk reads what is damaged and may put a backup in its place.
    void damagedDatabaseIsRefused_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("restore declined") << false;
        QTest::newRow("a backup restored") << true;
    }
    // Both rows damage the same database and expect the same first message. They differ in the
    // answer to the restore question, and so in whether the backup is put in place.
    void damagedDatabaseIsRefused()
    {
        QFETCH(bool, restore);
        TestHome home(QStringLiteral("sqlite"));
        const QString live = home.filePath(QStringLiteral("DataBase/server.db"));
        {
            TFrm_Data data(home.path());
            // Inserts 400 customers, each with a 150-character address. In UTF-8 that character
            // takes 3 bytes, so each row carries about 450 bytes and the table spans far more than
            // the four leaf pages damaged below.
            QVERIFY(data.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                                "INSERT INTO custom (CustCode, Company, Address) SELECT 'C' || i, '用户' || i, :a FROM n"),
                                 {{":a", QString(150, QChar(0x8def))}}));
        }
        const QString backup = home.filePath(QStringLiteral("saved.db"));
        // The backup is taken before the damage, so restoring it must bring back all 400 rows.
        QVERIFY(QFile::copy(live, backup));
        damagePages(live, QStringLiteral("custom"), 4);
        const QByteArray damaged = fileHash(live);

        MessageRecorder messages;
        // The first question is whether to restore. The file dialog that follows a Yes is answered
        // with the backup's path.
        messages.answerNext(restore ? QMessageBox::Yes : QMessageBox::No);
        FileDialogRecorder files;
        files.answerNext(backup);
        // The login that follows a restore is left at once.
        QTimer::singleShot(0, [] {
            if (auto *login = qobject_cast<TFrm_Login *>(QApplication::activeModalWidget()))
                login->findChild<QPushButton *>(QStringLiteral("Btn_Exit"))->click();
        });
        {
            ProgramStart start(home.path());
            // run() is expected to return false in both rows: after a declined restore, and after
            // the login is exited.
            QVERIFY(!start.run());
            // Frm_Login is expected to be set only when the login dialog was reached, that is,
            // after a restore.
            QCOMPARE(Frm_Login.isNull(), !restore);
        }
        QVERIFY(!messages.messages().isEmpty());
        const QString refusal = messages.messages().first().text;
        // The first message must name the damaged file in the platform's native path form and must
        // contain both the damage phrase and the restore phrase.
        for (const QString &part : {QDir::toNativeSeparators(live), QStringLiteral("已损坏"), QStringLiteral("数据恢复")})
            QVERIFY2(refusal.contains(part), qPrintable(refusal));
        // Declining must leave exactly one message and the damaged file untouched, and no
        // .before-restore copy may be made.
        if (!restore) {
            QCOMPARE(messages.messages().size(), 1);
            QCOMPARE(fileHash(live), damaged);
            QVERIFY(!QFile::exists(live + QStringLiteral(".before-restore")));
            return;
        }
        // After a restore, the only further message is the success text. The damaged file is kept
        // beside the live one as .before-restore, and the live file passes integrity_check with
        // all 400 rows.
        QCOMPARE(messages.texts().mid(1), QStringList{"数据恢复成功!"});
        QCOMPARE(fileHash(live + QStringLiteral(".before-restore")), damaged);
        QCOMPARE(valueIn(live, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(valueIn(live, QStringLiteral("select count(*) from custom")).toInt(), 400);
    }

    // An empty file is offered as a new database with a Yes/No question. Answering Yes must create
    // the full schema, including the starter admin row named Admin, with exactly one dialog shown.
    void emptyFileBecomesADatabaseWhenWanted()
    {
        TestHome home(QStringLiteral("sqlite"));
        QFile file(home.filePath(QStringLiteral("new.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        home.writeConfig(QStringLiteral("[Config]\nDBConn=new.db\n"));
        MessageRecorder messages;
        messages.answerNext(QMessageBox::Yes);
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 1);
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select UserName from admin")));
        QCOMPARE(data.Qry_Temp->value(0, 0).toString(), QStringLiteral("Admin"));
    }

    // The database is first brought to schema version 99 through the program's own connection. A
    // later start must refuse it, and the server must still hold version 99, so nothing was
    // rewritten.
    void newerDatabaseOnTheServerIsRefused()
    {
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("needs AFTERSALES_TEST_PG");
        TestHome home(QStringLiteral("postgresql"));
        {
            TFrm_Data data(home.path());
            QVERIFY(data.RunStatement(data.Qry_Temp, QStringLiteral("update T_SchemaVersion set Version = 99")));
        }
        MessageRecorder messages;
        messages.answerNext(QMessageBox::No);
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 0);
        QVERIFY2(messages.lastText().contains(QStringLiteral("较新版本")), qPrintable(messages.lastText()));
        OtherWorkstation other(home);
        QCOMPARE(other.scalar(QStringLiteral("select Version from T_SchemaVersion")).toInt(), 99);
    }

    // The database the program made before it kept versions is brought up to date once.
    void olderDatabaseIsUpgraded_data() { TestHome::addEngineRows(); }
    // Turns a fresh database back into the older layout: no T_SchemaVersion table, and no
    // RowVersion column or version trigger on the six tables listed. Then it adds one customer and
    // adjusts two starter widths, so a later start must upgrade without any dialog.
    void olderDatabaseIsUpgraded()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        {
            TFrm_Data data(home.path());
            const bool sqlite = engine == QLatin1String("sqlite");
            QStringList downgrade{QStringLiteral("drop table T_SchemaVersion")};
            for (const char *table : {"custom", "contact", "T_Schedule", "T_Bill", "T_BillDetail", "T_Goods"}) {
                // SQLite drops a trigger by name alone, while PostgreSQL needs the table named
                // with "on".
                downgrade << (sqlite ? QStringLiteral("drop trigger tr_%1_version").arg(QLatin1String(table))
                                     : QStringLiteral("drop trigger tr_%1_version on %1").arg(QLatin1String(table)));
                downgrade << QStringLiteral("alter table %1 drop column RowVersion").arg(QLatin1String(table));
            }
            if (!sqlite)
                downgrade << QStringLiteral("alter table custom alter column largess type varchar(6)");
            downgrade << QStringLiteral("insert into custom (CustCode, Company, largess) values ('OLD', '老客户', '空调被')");
            // Starter rows as that program delivered them, one of them changed by the dealer.
            downgrade << QStringLiteral("update T_FieldShow set Width = 130 where Field = 'danhao'");
            downgrade << QStringLiteral("update T_FieldShow set Width = 170 where Field = 'batch'");
            for (const QString &sql : std::as_const(downgrade))
                QVERIFY2(data.RunStatement(data.Qry_Temp, sql), qPrintable(sql));
        }
        MessageRecorder messages;
        TFrm_Data data(home.path());
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText().replace(QLatin1Char('\n'), QLatin1Char(' '))));
        QCOMPARE(data.DBReady(), 1);
        OtherWorkstation other(home);
        QCOMPARE(other.scalar(QStringLiteral("select Version from T_SchemaVersion")).toInt(), Schema::CurrentVersion);
        QCOMPARE(other.scalar(QStringLiteral("select Company from custom where CustCode = 'OLD'")).toString(), QStringLiteral("老客户"));
        // The name search finds the older customers by their initials too.
        QCOMPARE(other.scalar(QStringLiteral("select pinyin_readings from custom where CustCode = 'OLD'")).toString(), QStringLiteral("lkh"));
        // The test expects danhao's width to be replaced during the upgrade, ending at 150. It
        // expects batch's width of 170 to survive unchanged.
        QCOMPARE(other.scalar(QStringLiteral("select min(Width) from T_FieldShow where Field = 'danhao'")).toInt(), 150);
        QCOMPARE(other.scalar(QStringLiteral("select Width from T_FieldShow where Field = 'batch'")).toInt(), 170);
        // Updates are counted again, and a gift name as long as its list's entries fits.
        QVERIFY(other.run(QStringLiteral("update custom set largess = :gift where CustCode = 'OLD'"), {{":gift", QString(50, QChar(0x88ab))}}));
        // A RowVersion of 1 after this single update shows the version trigger is in place again.
        QCOMPARE(other.scalar(QStringLiteral("select RowVersion from custom where CustCode = 'OLD'")).toInt(), 1);
    }

    void twoFirstStartsAtOnce_data() { TestHome::addEngineRows(); }
    void twoFirstStartsAtOnce()
    {
        QFETCH(QString, engine);
        // A single start in a fresh home first gives the number of T_FieldShow rows a correct
        // first start creates. Each concurrent run must end with that same count.
        int expectedColumns = 0;
        {
            TestHome single(engine);
            TFrm_Data data(single.path());
            QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select count(*) from T_FieldShow")));
            expectedColumns = data.Qry_Temp->value(0, 0).toInt();
        }
        // The attempt is repeated four times because whether the two starts overlap depends on
        // timing, and one lucky run would prove little.
        for (int attempt = 0; attempt < 4; ++attempt) {
            TestHome home(engine);
            QList<QProcess *> starts;
            for (int i = 0; i < 2; ++i) {
                auto *start = new QProcess(this);
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                // Both children receive the same home folder through CreateHomeVariable, so both
                // run startOnce against one database that does not exist yet.
                environment.insert(QString::fromLatin1(CreateHomeVariable), home.path());
                start->setProcessEnvironment(environment);
                // Forwarding the error channel passes the children's "message:" lines to this
                // process's stderr.
                start->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                starts << start;
            }
            // Both processes are started before either is waited for, so their start-ups overlap.
            for (QProcess *start : std::as_const(starts))
                start->start(QCoreApplication::applicationFilePath(), {});
            for (QProcess *start : std::as_const(starts)) {
                // Each child has up to 60 seconds and must exit with code 0, meaning it reached a
                // ready database without any dialog.
                QVERIFY(start->waitForFinished(60000));
                QCOMPARE(start->exitCode(), 0);
                delete start;
            }
            OtherWorkstation other(home);
            // One admin row, the expected number of T_FieldShow rows and one T_SchemaVersion row
            // show that the starter data was written only once.
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from admin")).toInt(), 1);
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_FieldShow")).toInt(), expectedColumns);
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_SchemaVersion")).toInt(), 1);
        }
    }

    // An account that may read and write the program's tables but create nothing.
    void accountWithoutCreateRightsWorks()
    {
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("needs AFTERSALES_TEST_PG");
        // The role name includes this process's id, so concurrent test runs on the same server use
        // different roles.
        ServerRole clerk(QStringLiteral("as_clerk_%1").arg(QCoreApplication::applicationPid()));
        TestHome home(QStringLiteral("postgresql"));
        { TFrm_Data prepared(home.path()); QCOMPARE(prepared.DBReady(), 1); }
        {
            OtherWorkstation owner(home);
            // The owner first prepares the database. After that, PUBLIC loses CREATE on the schema
            // and the clerk gets only data rights and sequence use, so any attempt by the program
            // to create something would fail.
            owner.run(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
            owner.run(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(clerk.name));
            owner.run(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(clerk.name));
        }
        // Config.ini is rewritten so the program connects as the clerk rather than the owner.
        home.writeConfig(QStringLiteral("[Config]\nDBConn=%1\n").arg(home.dbConnAs(clerk.name, QStringLiteral("clerk"))));
        MessageRecorder messages;
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 1);
        QVERIFY2(messages.messages().isEmpty(), qPrintable(messages.lastText()));
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('K1', '甲')")));
        QVERIFY(data.execute(QStringLiteral("update custom set Company = '乙' where CustCode = 'K1'")));
    }

    // The server ends the connection (a restart, an administrator): the next read opens it
    // again and works; a write that was cut off says so and stores nothing; the lists reload.
    void droppedConnectionIsOpenedAgain()
    {
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("needs AFTERSALES_TEST_PG");
        TestHome home(QStringLiteral("postgresql"));
        TFrm_Data data(home.path());
        OtherWorkstation admin(home);
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('K1', '甲')")));
        QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select * from custom")));
        // Finds the backend process id of the program's own connection, has the admin end that
        // backend, and polls pg_stat_activity until the backend is gone. QTRY_COMPARE retries up
        // to its default timeout.
        const auto dropConnection = [&] {
            QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select pg_backend_pid()")));
            const int pid = data.Qry_Temp->value(0, 0).toInt();
            admin.run(QStringLiteral("select pg_terminate_backend(:pid)"), {{":pid", pid}});
            QTRY_COMPARE(admin.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = :pid"), {{":pid", pid}}).toInt(), 0);
        };
        MessageRecorder messages;
        // Counts reloads of the customer list, which must reopen itself after the connection comes
        // back.
        QSignalSpy reloaded(data.Qry_Cust, &DataSet::opened);

        dropConnection();
        // The first action after a drop is a read. It must succeed on a reopened connection and
        // see the one row inserted earlier.
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select count(*) from custom")));
        QCOMPARE(data.Qry_Temp->value(0, 0).toInt(), 1);
        QTRY_VERIFY(reloaded.count() > 0);
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('K2', '乙')")));

        dropConnection();
        QSqlError error;
        // A write cut off by a drop must fail with a ConnectionError and must not be run again
        // behind the caller's back. The next write works.
        QVERIFY(!data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '丙')"), {}, &error));
        QCOMPARE(error.type(), QSqlError::ConnectionError);
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('K4', '丁')")));
        // The rows stored are K1, K2 and K4, which makes 3. K3 is absent, and no dialog was shown
        // through either drop.
        QCOMPARE(admin.scalar(QStringLiteral("select count(*) from custom")).toInt(), 3);
        QVERIFY(messages.messages().isEmpty());
    }

    // While the server cannot be reached the clerk sees one message, not one per list; once
    // it is back the next action works.
    void serverAwayGivesOneMessage()
    {
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("needs AFTERSALES_TEST_PG");
        // As in the previous test, the role name carries the process id so it is unique per run.
        ServerRole clerk(QStringLiteral("as_away_%1").arg(QCoreApplication::applicationPid()));
        TestHome home(QStringLiteral("postgresql"));
        { TFrm_Data prepared(home.path()); }
        OtherWorkstation admin(home);
        const QString database = admin.scalar(QStringLiteral("select current_database()")).toString();
        admin.run(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(clerk.name));
        admin.run(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(clerk.name));
        home.writeConfig(QStringLiteral("[Config]\nDBConn=%1\n").arg(home.dbConnAs(clerk.name, QStringLiteral("clerk"))));
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 1);
        QVERIFY(data.RunQuery(data.Qry_Cust, QStringLiteral("select * from custom")));
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select pg_backend_pid()")));
        const int pid = data.Qry_Temp->value(0, 0).toInt();

        MessageRecorder messages;
        // Revoking CONNECT from PUBLIC and ending the clerk's backend leave the program without a
        // connection that it can open again.
        admin.run(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(database));
        admin.run(QStringLiteral("select pg_terminate_backend(:pid)"), {{":pid", pid}});
        QTRY_COMPARE(admin.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid = :pid"), {{":pid", pid}}).toInt(), 0);
        // Three actions on different queries all fail, yet only one dialog may appear, and it must
        // begin with the connection-lost text.
        QVERIFY(!data.RunQuery(data.Qry_Temp, QStringLiteral("select count(*) from custom")));
        QVERIFY(!data.RunQuery(data.Qry_Str, QStringLiteral("select * from admin")));
        QVERIFY(!data.execute(QStringLiteral("insert into custom (CustCode) values ('K1')")));
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY(messages.lastText().startsWith(TFrm_Data::connectionLostText()));

        admin.run(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO PUBLIC").arg(database));
        // Once CONNECT is granted back, the read is retried for up to 10 seconds until it
        // succeeds. A write then works and no second dialog is added.
        QTRY_VERIFY_WITH_TIMEOUT(data.RunQuery(data.Qry_Temp, QStringLiteral("select count(*) from custom")), 10000);
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode) values ('K1')")));
        QCOMPARE(messages.messages().size(), 1);
    }

    // After the program ends, server.db alone holds everything: a copy of it is complete.
    void cleanExitLeavesOneCompleteFile()
    {
        TestHome home(QStringLiteral("sqlite"));
        {
            TFrm_Data data(home.path());
            for (int i = 0; i < 30; ++i)
                QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values (:c, :c)"),
                                     {{":c", QStringLiteral("K%1").arg(i)}}));
        }
        // The copy goes into a fresh home, and only server.db is copied, with no side files beside
        // it. If committed rows still sat outside the main file after the program closed, the copy
        // would count fewer than 30.
        TestHome copy(QStringLiteral("sqlite"));
        const QString copied = copy.filePath(QStringLiteral("copy.db"));
        QVERIFY(QFile::copy(home.filePath(QStringLiteral("DataBase/server.db")), copied));
        const QString name = QStringLiteral("copy");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(copied);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("select count(*) from custom")) && query.next());
            QCOMPARE(query.value(0).toInt(), 30);
        }
        QSqlDatabase::removeDatabase(name);
    }

    void configSavedInTheChineseCodePage()
    {
        TestHome maker(QStringLiteral("sqlite"));
        {
            TFrm_Data data(maker.path());
            QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('K1', '甲')")));
        }
        TestHome home(QStringLiteral("sqlite"));
        // Both the folder and the file name are non-ASCII, so the path in Config.ini only resolves
        // if the program decodes the file correctly.
        const QString folder = home.filePath(QStringLiteral("售后数据"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("客户.db"));
        QVERIFY(QFile::copy(maker.filePath(QStringLiteral("DataBase/server.db")), path));
        QFile config(home.filePath(QStringLiteral("Config.ini")));
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Config.ini is written in the GBK code page with CRLF line endings. The program must read
        // it without dialogs and find the row inserted through the first home.
        QStringEncoder gbk("GBK");
        config.write(gbk.encode(QStringLiteral("[Config]\r\nDBConn=%1\r\n").arg(path)));
        config.close();
        MessageRecorder messages;
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 1);
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select Company from custom")));
        QCOMPARE(data.Qry_Temp->value(0, 0).toString(), QStringLiteral("甲"));
    }
    // Where Config.ini and the database live: an existing program folder beside the
    // executable keeps working, --home wins, anything else goes to the user's data folder.
    void programFolderIsChosen_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("besideExecutable");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("--home") << "home" << "Config.ini" << "home";
        QTest::newRow("Config.ini beside the executable") << "" << "Config.ini" << "exe";
        QTest::newRow("DataBase/ beside the executable") << "" << "DataBase/" << "exe";
        QTest::newRow("a file named DataBase is no database folder") << "" << "DataBase" << "user";
        QTest::newRow("nothing beside the executable") << "" << "" << "user";
    }
    // A temporary root stands in for the file system: "exe" plays the executable's folder, and
    // share/aftersales plays the user data folder.
    void programFolderIsChosen()
    {
        QFETCH(QString, home);
        QFETCH(QString, besideExecutable);
        QFETCH(QString, chosen);
        QTemporaryDir root;
        const QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("exe")));
        // A trailing slash in the row means a folder is created beside the executable; otherwise
        // an empty file of that name is created.
        if (besideExecutable.endsWith(QLatin1Char('/')))
            QVERIFY(dir.mkpath(QStringLiteral("exe/") + besideExecutable));
        else if (!besideExecutable.isEmpty())
            QVERIFY(QFile(dir.filePath(QStringLiteral("exe/") + besideExecutable)).open(QIODevice::WriteOnly));
        const QString userData = dir.filePath(QStringLiteral("share/aftersales"));
        const QString folder = ProgramFiles::chooseProgramDir(home.isEmpty() ? QString() : dir.filePath(home),
                                                              dir.filePath(QStringLiteral("exe")), userData);
        QCOMPARE(folder, chosen == QLatin1String("user") ? userData : dir.filePath(chosen));
        // The user data folder must exist afterwards exactly when it was the one chosen, so
        // choosing another folder creates nothing there.
        QCOMPARE(QFileInfo(userData).isDir(), chosen == QLatin1String("user"));
    }

    // A first start in a new user data folder makes the database there and copies nothing
    // the program can read from where it was delivered; the folder's own copies win.
    void newUserFolderReadsTheDeliveredFiles_data() { TestHome::addEngineRows(); }
    void newUserFolderReadsTheDeliveredFiles()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        const QString programDir = home.filePath(QStringLiteral("share/aftersales"));
        // The bin folder holds neither Config.ini nor DataBase, so the user data folder is chosen.
        QCOMPARE(ProgramFiles::chooseProgramDir(QString(), home.filePath(QStringLiteral("bin")), programDir), programDir);
        // The test's database, given the way a workstation gives it.
        if (!home.dbConn().isEmpty())
            IniFile(QDir(programDir).filePath(QStringLiteral("Config.ini")))
                .WriteString(QStringLiteral("Config"), QStringLiteral("DBConn"), home.dbConn());
        MessageRecorder messages;
        {
            // The program folder has no reports or images of its own. The label report and the
            // login picture must therefore resolve to the executable's folder, and the report must
            // load with at least one band.
            TFrm_Data data(programDir);
            QCOMPARE(data.DBReady(), 1);
            const QString delivered = QCoreApplication::applicationDirPath();
            QCOMPARE(data.frx_label.fileName(), QDir(delivered).filePath(QStringLiteral("Reports/frx_label.xml")));
            QVERIFY(!data.frx_label.layout().bands.empty());
            QCOMPARE(ProgramFiles::path(programDir, QStringLiteral("IMG/Login.jpg")),
                     QDir(delivered).filePath(QStringLiteral("IMG/Login.jpg")));
        }
        QVERIFY(messages.messages().isEmpty());
        // Afterwards the folder holds only what the start made: DataBase for SQLite, or only the
        // Config.ini written above when the test gives its own connection string. Nothing
        // delivered was copied in.
        QStringList expected{QStringLiteral("DataBase")};
        if (!home.dbConn().isEmpty())
            expected = QStringList{QStringLiteral("Config.ini")};
        QCOMPARE(QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected);

        // A picture of the dealer's own replaces the delivered one in this folder only.
        QVERIFY(QDir(programDir).mkpath(QStringLiteral("IMG")));
        // An empty file of the same name is enough: ProgramFiles::path now returns the folder's
        // own copy ahead of the delivered one.
        QVERIFY(QFile(QDir(programDir).filePath(QStringLiteral("IMG/Login.jpg"))).open(QIODevice::WriteOnly));
        QCOMPARE(ProgramFiles::path(programDir, QStringLiteral("IMG/Login.jpg")),
                 QDir(programDir).filePath(QStringLiteral("IMG/Login.jpg")));
    }

    // Installed files are found in the desktop's data folders (/usr/share/aftersales) and
    // in the installation's own share/aftersales beside bin/, after the executable's folder.
    void deliveredFilesOfAnInstallation()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("usr/share/aftersales/help")));
        QVERIFY(QFile(dir.filePath(QStringLiteral("usr/share/aftersales/help/installed.html"))).open(QIODevice::WriteOnly));
        const QByteArray before = qgetenv("XDG_DATA_DIRS");
        // The list starts with a folder that does not exist, so the lookup has to move on to the
        // second entry to find the installed file.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("nowhere")).toLocal8Bit() + ':' + dir.filePath(QStringLiteral("usr/share")).toLocal8Bit());
        const QString found = ProgramFiles::path(dir.filePath(QStringLiteral("home")), QStringLiteral("help/installed.html"));
        const QStringList dirs = ProgramFiles::deliveredDirs();
        // XDG_DATA_DIRS is restored before any comparison, because a failing QCOMPARE returns at
        // once and would otherwise leave the variable changed for later tests.
        qputenv("XDG_DATA_DIRS", before);
        QCOMPARE(found, dir.filePath(QStringLiteral("usr/share/aftersales/help/installed.html")));
        const QString executableDir = QCoreApplication::applicationDirPath();
        // Only the first two delivered folders are fixed: the executable's folder, then
        // share/aftersales beside its bin folder.
        QCOMPARE(dirs.mid(0, 2), (QStringList{executableDir, QDir::cleanPath(executableDir + QStringLiteral("/../share/aftersales"))}));
        // Not there at all: the program folder's own path, which the caller reports as missing.
        QCOMPARE(ProgramFiles::path(dir.filePath(QStringLiteral("home")), QStringLiteral("help/none.html")),
                 dir.filePath(QStringLiteral("home/help/none.html")));
    }

    // The log keeps what went wrong where nobody saw it, and stays small.
    void logKeepsWarningsAndStaysSmall()
    {
        QTemporaryDir root;
        const QString log = QDir(root.path()).filePath(QStringLiteral("state/aftersales/aftersales.log"));
        // The log is installed with a limit of 4096 bytes, which the 200 warnings below far
        // exceed.
        ProgramLog::install(log, 4096);
        QCOMPARE(ProgramLog::path(), log);
        // A setting that cannot be written, a database that cannot be opened.
        IniFile(QDir(root.path()).filePath(QStringLiteral("missing folder/Config.ini")))
            .WriteString(QStringLiteral("login"), QStringLiteral("username"), QStringLiteral("1"));
        TestHome home(QStringLiteral("sqlite"));
        home.writeConfig(QStringLiteral("[Config]\nDBConn=/nonexistent/dealer.db\n"));
        {
            MessageRecorder messages;
            messages.answerNext(QMessageBox::No);
            TFrm_Data data(home.path());
            QCOMPARE(data.DBReady(), 0);
        }
        auto text = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // The log must hold the Config.ini write warning, the connection-failed text and the
        // database path, all of which come from the two failures set up above.
        QVERIFY2(text(log).contains(QStringLiteral("[warning] Config.ini 无法写入")), qPrintable(text(log)));
        QVERIFY2(text(log).contains(TFrm_Data::connectionFailedText()), qPrintable(text(log)));
        QVERIFY2(text(log).contains(QStringLiteral("/nonexistent/dealer.db")), qPrintable(text(log)));
        // A debug-level message must not reach the log; only warnings and above are expected to.
        qDebug("an ordinary remark stays out of the log");
        QVERIFY(!text(log).contains(QStringLiteral("ordinary remark")));

        for (int i = 0; i < 200; ++i)
            qWarning("warning number %d of a long run", i);
        // After the long run, the log stays within 4096 bytes and is not empty. Older lines have
        // moved to the .1 file, so the newest warning is present and the first is gone.
        QVERIFY(QFileInfo(log).size() <= 4096);
        QVERIFY(QFileInfo(log).size() > 0);
        QVERIFY(QFileInfo::exists(log + QStringLiteral(".1")));
        QVERIFY(text(log).contains(QStringLiteral("warning number 199 ")));
        QVERIFY(!text(log).contains(QStringLiteral("warning number 0 ")));
    }
};

int main(int argc, char *argv[])
{
    // In child mode the offscreen platform is set before QApplication is built, so the start needs
    // no display. The process's exit code is startOnce's result.
    if (qEnvironmentVariableIsSet(CreateHomeVariable)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return startOnce(qEnvironmentVariable(CreateHomeVariable));
    }
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStartup.moc"
