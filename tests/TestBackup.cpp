/*
 * Exercises the backup window, the restore and the compaction command on the engines a test run
 * offers, and checks the files written and the data left afterwards. The window tests build a
 * ServiceFixture, open TFrm_Backup through the main window's M_Backup command inside withModal,
 * and drive it with clicks on named controls, while MessageRecorder collects the message boxes
 * shown. rowsIn reads backup files back through a MaintenanceConnection of its own. The
 * server-only tests skip when no PostgreSQL server is given. Tests that imitate a full disk lower
 * the process's file size limit around one click and raise it again at once, because the limit
 * holds for the whole process.
 */
#include "BackupFile.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "MaintenanceConnection.h"
#include "OtherWorkstation.h"
#include "RowCopy.h"
#include "Schema.h"
#include "SearchIndexCheck.h"
#include "TableDefinitions.h"
#include "ServiceFixture.h"
#include "TFrm_Backup.h"
#include "TFrm_Main.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>

// Backup, restore and compaction of the database in use, through the window and the main
// window's commands as a clerk uses them, and what the files and the database hold afterwards.
class TestBackup : public QObject
{
    Q_OBJECT

    static QString todaysName() { return BackupFile::nameFor(QDate::currentDate()); }

    // The steps run while the modal dialog opened by M_Backup is up. Callers wrap the call in
    // QVERIFY, so a false result from withModal fails the test.
    static bool inBackupWindow(TFrm_Main &main, const std::function<void(TFrm_Backup *)> &steps)
    {
        return withModal<TFrm_Backup>([&main] { main.command(QStringLiteral("M_Backup"))->trigger(); }, steps);
    }
    // The same for a fixture, through its main window. serverAccountNeedsTheRightsOfTheWork uses
    // the other form, with a main window of its own.
    static bool inBackupWindow(ServiceFixture &f, const std::function<void(TFrm_Backup *)> &steps)
    {
        return inBackupWindow(f.main, steps);
    }

    static void chooseFolder(TFrm_Backup *dialog, const QString &folder)
    {
        // Sets the tree's current index instead of clicking, so the folder need not be expanded or
        // scrolled into view. The folder edit then shows it, as backupIntoTheChosenFolder checks.
        auto *tree = control<QTreeView>(dialog, "DirectoryListBox1");
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        tree->setCurrentIndex(folders->index(folder));
    }

    // The names the file list shows, once it shows count of them.
    static QStringList listedFiles(TFrm_Backup *dialog, int count)
    {
        auto *list = control<QListView>(dialog, "FileListBox1");
        auto *files = qobject_cast<QFileSystemModel *>(list->model());
        QStringList names;
        (void)QTest::qWaitFor([&] {
            names.clear();
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < files->rowCount(root); ++row)
                names << files->fileName(files->index(row, 0, root));
            return names.size() == count;
        });
        // The list is sorted case-sensitively, by code point: "B.DB" comes before "a.db", the
        // order fileListOffersDatabaseFiles expects.
        names.sort();
        return names;
    }

    // Clicks the file in the file list, as soon as the list shows it.
    static bool chooseFile(TFrm_Backup *dialog, const QString &path)
    {
        auto *list = control<QListView>(dialog, "FileListBox1");
        auto *files = qobject_cast<QFileSystemModel *>(list->model());
        QModelIndex index;
        // A row that is in the model but not yet laid out has an empty rectangle, and a click at
        // its centre would hit nothing. False is returned if the row never shows.
        if (!QTest::qWaitFor([&] {
                index = files->index(path);
                return index.isValid() && !list->visualRect(index).isEmpty();
            }))
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        // The result is whether the click selected the row, the selection being what Btn_Store
        // acts on.
        return list->selectionModel()->isSelected(index);
    }

    static void click(TFrm_Backup *dialog, const char *button) { control<QPushButton>(dialog, button)->click(); }

    // Rows of a statement on a database file, one text per row.
    static QStringList rowsIn(const QString &file, const QString &sql)
    {
        // A connection of its own name reads the file beside the program's, so reading a backup or
        // a kept file does not go through the database in use. A failure comes back as one row of
        // text, which makes a comparison fail with the reason.
        MaintenanceConnection connection("test-read");
        QString reason;
        if (!connection.openFile(file, &reason))
            return {QStringLiteral("cannot open: ") + reason};
        QSqlQuery query(connection.database());
        QStringList rows;
        if (!query.exec(sql))
            return {QStringLiteral("cannot read: ") + query.lastError().text()};
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }

    static QStringList customers(ServiceFixture &f)
    {
        QStringList codes;
        // CustID breaks ties, so a code that appears twice still gives a fixed order.
        for (const QVariant &code : f.column(QStringLiteral("select CustCode from custom order by CustCode, CustID")))
            codes << code.toString();
        return codes;
    }

    static QStringList filesIn(const QString &folder)
    {
        // Hidden files are listed too, so a leftover ".part" file of a backup shows in the
        // comparison.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static bool writeBackup(ServiceFixture &f, const QString &file)
    {
        QString reason;
        // Writes the backup straight through DatabaseBackup, with no window and no message box.
        // Only the reason of a failure is logged.
        DatabaseBackup backup(f.data.connection());
        const bool written = backup.writeTo(file, &reason);
        if (!written)
            qWarning("backup failed: %s", qPrintable(reason));
        return written;
    }

    // Runs statements on a database file of its own.
    static void changeFile(const QString &file, const QStringList &statements)
    {
        MaintenanceConnection connection("test-change");
        QString reason;
        QVERIFY2(connection.openFile(file, &reason), qPrintable(reason));
        for (const QString &sql : statements) {
            QSqlError error;
            QVERIFY2(connection.exec(sql, {}, &error), qPrintable(error.text()));
        }
    }

    // Every customer gets a return visit; the long addresses make the database span many pages.
    static void addCustomers(ServiceFixture &f, int count)
    {
        // The same binds serve both statements, so customer i and its return visit share the code
        // "C" followed by i.
        const QVariantMap binds{{":count", count}, {":address", QString(150, QChar(0x8def))}};
        // Counts from 1 to :count. With a count of 3 the recursion gives 1, 2 and 3, and the
        // statements after it write C1, C2 and C3.
        const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) ");
        // Both statements go in one transaction, so thousands of rows are committed at once.
        QVERIFY(f.data.beginTransaction());
        QVERIFY(f.data.execute(numbers + QStringLiteral("INSERT INTO custom (CustCode, Company, Address) "
                                                        "SELECT 'C' || i, '用户' || i, :address FROM n"), binds));
        QVERIFY(f.data.execute(numbers + QStringLiteral("INSERT INTO contact (CustCode, Name, memo1) "
                                                        "SELECT 'C' || i, '回访', :address FROM n"), binds));
        QVERIFY(f.data.commit());
    }


    // Values of every kind, as long and as large as the columns take them.
    static void fillEveryKind(TFrm_Data &data)
    {
        const QString longName = QString(200, QChar(0x4e1c));
        // The memo holds a line break, both quote marks, a backslash and a tab before 3000 more
        // characters: the characters an escaping copy has to carry.
        const QString memo = QStringLiteral("第一行\n第二行 'quoted' \"double\" \\ back\t tab ") + QString(3000, QChar(0x6c14));
        const auto run = [&data](const QString &sql, const QVariantMap &binds) {
            QSqlError error;
            QVERIFY2(data.execute(sql, binds, &error), qPrintable(sql + QLatin1Char(' ') + error.text()));
        };
        // One row at the columns' limits: a 50-character code, the largest 32-bit integer, times
        // to the second and a long memo.
        run(QStringLiteral("insert into custom (CustCode, Company, Address, retail, money, number, buydate, installdate, "
                           "isgathering, memo, batch, pinyin) values (:c, :n, :a, :r, :m, :num, :b, :i, :g, :memo, :batch, :p)"),
            {{":c", QString(50, QLatin1Char('9'))}, {":n", longName}, {":a", QString(160, QChar(0x8def))},
             {":r", 0.1}, {":m", 12345678.9}, {":num", 2147483647}, {":b", QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15))},
             {":i", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))}, {":g", true}, {":memo", memo},
             {":batch", QStringLiteral("AZ-2026-03-01-0001")}, {":p", QStringLiteral("DDD")}});
        // Columns left empty stay empty (NULL), not zero or blank.
        run(QStringLiteral("insert into custom (CustCode, Company, isgathering) values ('K空', '', :g)"), {{":g", false}});
        run(QStringLiteral("update custom set Tel = :t where CustCode = 'K空'"), {{":t", QStringLiteral("0731")}});
        run(QStringLiteral("insert into contact (CustCode, Name, Birthday, memo1) values ('K空', '回访', :d, :m)"),
            {{":d", QDateTime(QDate(2026, 1, 2), QTime(0, 0))}, {":m", memo}});
        // StartDate goes in as written text rather than as a bound date, beside AwokeDate, which
        // is bound as a QDateTime.
        run(QStringLiteral("insert into T_Schedule (CustCode, danhao, Awoke, AwokeDate, fee, StartDate) "
                           "values ('K空', 'WX-2026-01-02-0001', :a, :d, :f, '2026-1-2')"),
            {{":a", true}, {":d", QDateTime(QDate(2026, 1, 9), QTime(8, 0))}, {":f", 99.95}});
        run(QStringLiteral("insert into T_Bill (BillDate, CustCode, memo) values (:d, 'K空', :m)"),
            {{":d", QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6))}, {":m", QString(200, QLatin1Char('x'))}});
        // SaleMoney is 3 × 1999.99 × 0.95 = 5699.9715, four decimals that each copy has to keep.
        run(QStringLiteral("insert into T_BillDetail (batch, GoodsName, Number, SalePrice, Discount, SaleMoney) "
                           "values ('AZ-2026-03-01-0001', '挂机', 3, 1999.99, 0.95, :money)"),
            {{":money", 5699.9715}});
        run(QStringLiteral("insert into T_Goods (GoodsCode, GoodsName, Category, InPrice) values ('G1', '柜机', '0101', 1500.5)"), {});
        // The category is added after the goods that name it.
        run(QStringLiteral("insert into Goods_Category (code, name) values ('0101', '空调')"), {});
        run(QStringLiteral("delete from Dict_place where name = '本店'"), {});
        // A key left free in the middle stays free.
        run(QStringLiteral("delete from custom where CustCode = :c"), {{":c", QStringLiteral("K1")}});
    }

    // Every row of every table, each value as its column's type, in key order.
    static QList<QVariantList> everyRow(TFrm_Data &data)
    {
        QList<QVariantList> rows;
        // Only the tables RowCopy copies are compared, in the order tableDefinitions lists them.
        for (const auto &table : tableDefinitions()) {
            if (!RowCopy::tables().contains(QString::fromLatin1(table.name)))
                continue;
            // By the key where there is one: text sorts differently on the two engines.
            QStringList columns;
            QString order;
            for (const auto &column : table.columns) {
                columns << QString::fromLatin1(column.name);
                // The last AutoNumber column becomes the order. A table without one is ordered by
                // all its columns, e.g. "ORDER BY code,name" for a table of those two columns.
                if (column.type == SqlDialect::ColumnType::AutoNumber)
                    order = columns.last();
            }
            QSqlQuery query(data.database());
            if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(columns.join(QLatin1Char(',')), QString::fromLatin1(table.name),
                                     order.isEmpty() ? columns.join(QLatin1Char(',')) : order))) {
                // A table that cannot be read gives one row holding the error, so the comparison
                // fails with it.
                rows << QVariantList{query.lastError().text()};
                continue;
            }
            while (query.next()) {
                // Each row starts with its table's name, so equal values in two tables never
                // compare equal.
                QVariantList row{QString::fromLatin1(table.name)};
                for (int c = 0; c < columns.size(); ++c) {
                    const QVariant value = query.value(c);
                    // NULL stays an invalid QVariant, unlike an empty text or a zero.
                    if (value.isNull()) {
                        row << QVariant();
                        continue;
                    }
                    // The two drivers can hand the same value back as different QVariant types, a
                    // boolean as an integer on SQLite for one. Converting by the declared column
                    // type lets the lists of both engines compare equal.
                    switch (table.columns[c].type) {
                    case SqlDialect::ColumnType::AutoNumber:
                    case SqlDialect::ColumnType::Integer: row << value.toLongLong(); break;
                    case SqlDialect::ColumnType::Float:
                    case SqlDialect::ColumnType::Money: row << value.toDouble(); break;
                    case SqlDialect::ColumnType::Boolean: row << value.toBool(); break;
                    case SqlDialect::ColumnType::DateTime: row << value.toDateTime(); break;
                    default: row << value.toString(); break;
                    }
                }
                rows << row;
            }
        }
        return rows;
    }


    // Every stored value of every copied table of a file, with the type SQLite keeps it as, in
    // key order: two files that agree here hold the same bytes for the program.
    static QStringList storedValues(const QString &file)
    {
        QStringList values;
        for (const auto &table : tableDefinitions()) {
            const QString name = QString::fromLatin1(table.name);
            if (!RowCopy::tables().contains(name))
                continue;
            QStringList columns;
            for (const auto &column : table.columns)
                columns << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(QString::fromLatin1(column.name));
            // The first declared column orders the rows, and rowid breaks its ties.
            const QString key = QString::fromLatin1(table.columns.front().name);
            // One statement per table. rowsIn gives one text per row, each starting with the
            // table's name.
            values << rowsIn(file, QStringLiteral("SELECT '%1 ' || %2 FROM %1 ORDER BY %3, rowid")
                                      .arg(name, columns.join(QStringLiteral(" || ' | ' || ")), key));
        }
        return values;
    }

private slots:
    void initTestCase()
    {
        // Nothing of a test's home must be mistaken for the clerk's documents folder.
        QStandardPaths::setTestModeEnabled(true);
    }

    // The data rows come from TestHome::addEngineRows and are read below by QFETCH as engine.
    void backupIntoTheChosenFolder_data() { TestHome::addEngineRows(); }
    void backupIntoTheChosenFolder()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        // The backup is expected under today's name in the chosen folder, and the success messages
        // have to name this path.
        const QString target = QDir(folder.path()).filePath(todaysName());
        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库备份"));
            chooseFolder(dialog, folder.path());
            QCOMPARE(control<QLineEdit>(dialog, "Edit_Folder")->text(), QDir::toNativeSeparators(folder.path()));
            click(dialog, "Btn_Back");
            // Waits until the list shows the new file.
            QCOMPARE(listedFiles(dialog, 1), QStringList{todaysName()});
            // A later backup of the same day replaces the first one.
            f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')"));
            // The same day's name again, now with K3, which the file read below holds.
            click(dialog, "Btn_Back");
            // Closes the dialog so that withModal returns.
            dialog->reject();
        }));
        // Two clicks give two success messages, and both name the same file.
        QCOMPARE(messages.messages().size(), 2);
        for (const auto &message : messages.messages()) {
            QCOMPARE(message.text, QStringLiteral("备份成功,文件备份在:") + QDir::toNativeSeparators(target));
            QCOMPARE(message.caption, QStringLiteral("成功"));
            QCOMPARE(message.icon, QMessageBox::Information);
        }
        // Only the backup remains in the folder: the second write left no second file and nothing
        // hidden beside it.
        QCOMPARE(filesIn(folder.path()), QStringList{todaysName()});
        QString reason;
        QVERIFY2(BackupFile::check(target, &reason), qPrintable(reason));
        QCOMPARE(rowsIn(target, QStringLiteral("select CustCode from custom order by CustCode")),
                 (QStringList{"K1", "K2", "K3"}));
        QCOMPARE(rowsIn(target, QStringLiteral("select GoodsName from T_BillDetail order by BillDetailID")),
                 (QStringList{"挂机 KFR-35GW", "柜机 KFR-72LW"}));
        // The backup leaves the clerk's windows as they were.
        QVERIFY(Frm_Custom);

        // The folder is kept in Config.ini and proposed again.
        QCOMPARE(f.data.ConfigIni().ReadString(QStringLiteral("config"), QStringLiteral("DirectoryList"), QString()),
                 folder.path());
        QCOMPARE(f.data.ConfigIni().ReadInteger(QStringLiteral("config"), QStringLiteral("drive"), -1), 0);
        // Opened again, the dialog proposes the stored folder and lists the file there.
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            QCOMPARE(dialog->folder(), folder.path());
            QCOMPARE(listedFiles(dialog, 1), QStringList{todaysName()});
        }));
    }

    void fileListOffersDatabaseFiles()
    {
        ServiceFixture f(QStringLiteral("sqlite"));
        f.main.session().logIn(QStringLiteral("Admin"));
        QTemporaryDir folder;
        // Only the three ".db" names, in whatever case, qualify. The text file, the kept file of a
        // restore and the hidden part file are left out of the list.
        for (const char *name : {"a.db", "B.DB", "c.Db", "notes.txt", "server.db.before-restore", ".server_bak.db-x.part"}) {
            QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder named like a database file must not be listed among the files.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub.db")));
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder.path());
            QCOMPARE(listedFiles(dialog, 3), (QStringList{"B.DB", "a.db", "c.Db"}));
        }));
    }

    void backupWhileAnotherWorkstationWrites_data() { TestHome::addEngineRows(); }
    void backupWhileAnotherWorkstationWrites()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        // 6000 customers with long addresses make the copy long enough to report progress several
        // times.
        addCustomers(f, 6000);
        OtherWorkstation other(f.home);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("copy.db"));
        DatabaseBackup backup(f.data.connection());
        int writes = 0;
        int copyingReports = 0;
        // The progress callback runs inside writeTo, so the other workstation writes while the
        // copy is under way.
        backup.setProgress([&](const QString &step, qint64 done, qint64 total) {
            if (step != DatabaseBackup::copyingStep())
                return;
            ++copyingReports;
            // The first and last reports are skipped, so the write falls between the start and the
            // end of the copy. writes keeps it to one.
            if (done == 0 || done == total || writes > 0)
                return;
            // Half-way through the copy another clerk saves a customer with a visit and renames one.
            ++writes;
            QVERIFY(other.run(QStringLiteral("BEGIN")));
            QVERIFY(other.run(QStringLiteral("insert into custom (CustCode, Company) values ('LATE', '迟到')")));
            QVERIFY(other.run(QStringLiteral("insert into contact (CustCode, Name) values ('LATE', '回访')")));
            QVERIFY(other.run(QStringLiteral("update custom set Company = '改过' where CustCode = 'C1'")));
            QVERIFY(other.run(QStringLiteral("COMMIT")));
        });
        QString reason;
        QVERIFY2(backup.writeTo(target, &reason), qPrintable(reason));
        QCOMPARE(writes, 1);
        // More than two reports show that the copy did pass through a middle.
        QVERIFY(copyingReports > 2);
        QVERIFY2(BackupFile::check(target, &reason), qPrintable(reason));
        // Everything committed before the backup began, nothing of what came during it.
        QCOMPARE(rowsIn(target, QStringLiteral("select count(*) from custom")), QStringList{"6002"});
        QCOMPARE(rowsIn(target, QStringLiteral("select count(*) from contact")), QStringList{"6000"});
        QCOMPARE(rowsIn(target, QStringLiteral("select Company from custom where CustCode = 'C1'")), QStringList{"用户1"});
        QCOMPARE(rowsIn(target, QStringLiteral("select count(*) from custom where CustCode = 'LATE'")), QStringList{"0"});
        // The live database does hold the late customer, so the other workstation's commit
        // succeeded.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where CustCode = 'LATE'")).toInt(), 1);
    }

    void backupFailures_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("failure");
        // failure is the row's index: 0 is a folder that takes no files, 1 a folder removed once
        // chosen, and 2 a disk that fills.
        TestHome::addEngineRows({"folder takes no files", "folder gone", "disk full"},
                                [](QTestData &row, int i) { row << i; });
    }
    void backupFailures()
    {
        QFETCH(QString, engine);
        QFETCH(int, failure);
        ServiceFixture f(engine);
        f.main.session().logIn(QStringLiteral("Admin"));
        QTemporaryDir temporary;
        // /proc takes no new files on Linux, so writing there fails.
        const QString folder = failure == 0 ? QStringLiteral("/proc") : temporary.path();
        const QString target = QDir(folder).filePath(todaysName());
        // An earlier backup of the day stays whole until a new one is.
        if (failure == 2)
            QVERIFY(writeBackup(f, target));
        f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')"));
        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder);
            QCOMPARE(dialog->folder(), folder);
            if (failure == 1) {
                // The folder goes after it was chosen and before the click.
                QVERIFY(temporary.remove());
            }
            if (failure == 2) {
                // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of
                // ending the process.
                std::signal(SIGXFSZ, SIG_IGN);
                // A 64 KiB soft limit under an unlimited hard one, so the limit can be raised back
                // after the click.
                const rlimit small{64 * 1024, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &small);
            }
            click(dialog, "Btn_Back");
            if (failure == 2) {
                // The limit holds for the whole test process, so it has to go before anything else
                // writes.
                const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &unlimited);
            }
        }));
        QCOMPARE(messages.messages().size(), 1);
        const QStringList lines = messages.lastText().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("备份失败!"));
        // The second line has to hold the reason, not be empty.
        QVERIFY2(lines.size() > 1 && !lines.at(1).isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(messages.messages().first().caption, QStringLiteral("警告"));
        if (failure == 2) {
            // The earlier backup is still there and whole, holding K1 and K2 only.
            QCOMPARE(filesIn(folder), QStringList{todaysName()});
            QCOMPARE(rowsIn(target, QStringLiteral("select CustCode from custom order by CustCode")), (QStringList{"K1", "K2"}));
        } else {
            // In the other two cases no file is left behind.
            QVERIFY(!QFileInfo::exists(target));
        }
        // The database in use goes on as before.
        QCOMPARE(customers(f), (QStringList{"K1", "K2", "K3"}));
    }

    // The disk fills while tens of thousands of rows are still on their way into the file: the
    // backup stops with its reason instead of waiting for rows that no one takes, and leaves
    // no file.
    void diskFullHalfWayStopsTheBackup_data() { TestHome::addEngineRows(); }
    void diskFullHalfWayStopsTheBackup()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.main.session().logIn(QStringLiteral("Admin"));
        // The recursion writes the customers M1 to M60000, far more than fit under the 2 MiB limit
        // set below.
        f.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                             "INSERT INTO custom (CustCode, Company, Address) "
                             "SELECT 'M' || CAST(i AS TEXT), '客户' || CAST(i AS TEXT), '长沙市五一大道' || CAST(i AS TEXT) || '号' FROM n"));
        QTemporaryDir temporary;
        const QString target = QDir(temporary.path()).filePath(todaysName());
        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, temporary.path());
            std::signal(SIGXFSZ, SIG_IGN);
            // Raised again after the click, for the same reason as in backupFailures.
            const rlimit small{2 * 1024 * 1024, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &small);
            click(dialog, "Btn_Back");
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &unlimited);
        }));
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("备份失败!\n")), qPrintable(messages.lastText()));
        QVERIFY(!QFileInfo::exists(target));
        // The 60000 rows and the fixture's two are untouched.
        QCOMPARE(f.column(QStringLiteral("select count(*) from custom")).value(0).toInt(), 60002);
    }

    // A backup killed half-way leaves its hidden file; the next backup removes it, but not a
    // file another backup is writing right now, nor files of other names.
    void leftoversOfKilledBackupsGo_data() { TestHome::addEngineRows(); }
    void leftoversOfKilledBackupsGo()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.main.session().logIn(QStringLiteral("Admin"));
        QTemporaryDir folder;
        // Names of the shape of a backup's part file: a hidden name, a six-character tail and
        // ".part", with or without a "-journal" or "-wal" suffix.
        const QStringList killed = {".server_bak2026-12-01.db-a1B2c3.part", ".server_bak2026-12-01.db-a1B2c3.part-journal",
                                    ".saved.db-Q9w8E7.part-wal"};
        // Near misses that stay: no leading dot, ".partial", no six-character tail, and a visible
        // name.
        const QStringList others = {"report.part", ".notes-abc123.partial", ".x.part", "server_bak2026-12-01.db-a1B2c3.part"};
        const QString writing = QStringLiteral(".server_bak2026-12-02.db-Zz9Yy8.part");
        for (const QString &name : killed + others + QStringList{writing}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half");
        }
        QFile inUse(folder.filePath(writing));
        QVERIFY(inUse.open(QIODevice::ReadWrite));
        // An exclusive lock taken without waiting stands for a backup writing the file now. The
        // backup must leave a locked file where it is. The lock lasts until inUse is destroyed at
        // the end of the test.
        QCOMPARE(::flock(inUse.handle(), LOCK_EX | LOCK_NB), 0);
        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder.path());
            click(dialog, "Btn_Back");
        }));
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("备份成功")), qPrintable(messages.lastText()));
        // What stays: the near misses, the locked file and today's backup, in the sorted order
        // filesIn returns.
        QStringList expected = others + QStringList{writing, todaysName()};
        expected.sort();
        QCOMPARE(filesIn(folder.path()), expected);
    }

    void restoreReplacesTheDatabase_data() { TestHome::addEngineRows(); }
    void restoreReplacesTheDatabase()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        // Row versions count the edits; a restore brings them back as they were.
        f.run(QStringLiteral("update custom set Tel = '1' where CustCode = 'K2'"));
        f.run(QStringLiteral("update custom set Tel = '2' where CustCode = 'K2'"));
        QTemporaryDir folder;
        const QString backupFile = folder.filePath(QStringLiteral("saved.db"));
        QVERIFY(writeBackup(f, backupFile));
        const QString title = f.main.windowTitle();
        // The largest key at backup time. New keys after the restore must go past it.
        const int highestKey = f.scalar(QStringLiteral("select max(CustID) from custom")).toInt();
        // The changed version and the reloaded title must be undone: after the restore the title
        // is again the one read before.
        f.run(QStringLiteral("update T_SoftInfo set Version = ' V9.9'"));
        f.main.LoadTitle();
        // The database now differs from the backup: no goods lines, no K1, and a K3. The kept file
        // has to hold this state.
        f.run(QStringLiteral("delete from T_BillDetail"));
        f.run(QStringLiteral("delete from custom where CustCode = 'K1'"));
        f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')"));
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);
        // A guarded pointer, so the check below can see whether the browser window was replaced.
        const QPointer<QMdiSubWindow> before = f.main.mdiArea()->subWindowList().first();

        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder.path());
            QVERIFY(chooseFile(dialog, backupFile));
            click(dialog, "Btn_Store");
        }));
        // The first of the two messages is the question that restoreAsksFirst examines; the second
        // is the success.
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.texts().last(), QStringLiteral("数据恢复成功!"));
        QCOMPARE(messages.messages().last().caption, QStringLiteral("警告"));
        QCOMPARE(messages.messages().last().icon, QMessageBox::Information);
        // No window shows the data of before: the browser is opened anew on the restored
        // customers, and the title is the restored database's.
        QCOMPARE(f.main.windowTitle(), title);
        const QList<QMdiSubWindow *> windows = f.main.mdiArea()->subWindowList();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.first() != before.data());
        QCOMPARE(windows.first()->widget(), Frm_Custom.data());
        QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 2 条用户记录"));
        QCOMPARE(customers(f), (QStringList{"K1", "K2"}));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_BillDetail")).toInt(), 2);
        QCOMPARE(f.scalar(QStringLiteral("select RowVersion from custom where CustCode = 'K2'")).toInt(), 2);
        QCOMPARE(f.data.Qry_Cust->recordCount(), 2);
        // New rows get keys past the restored ones.
        f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K4', '王五')"));
        // highestKey was taken at backup time. A key at or below it could be one the restored data
        // holds.
        QVERIFY(f.scalar(QStringLiteral("select CustID from custom where CustCode = 'K4'")).toInt() > highestKey);

        // What the restore replaced is kept.
        const QString kept = DatabaseRestore(f.data).keptFile();
        QCOMPARE(rowsIn(kept, QStringLiteral("select CustCode from custom order by CustCode")), (QStringList{"K2", "K3"}));
        // On SQLite the kept file lies beside the live one, the swap leaves no ".restoring" file,
        // and the restored database is in WAL mode again.
        if (engine == QLatin1String("sqlite")) {
            const QString live = f.home.filePath(QStringLiteral("DataBase/server.db"));
            QCOMPARE(kept, live + QStringLiteral(".before-restore"));
            QVERIFY(!QFileInfo::exists(live + QStringLiteral(".restoring")));
            QCOMPARE(f.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        }
    }

    // A backup of an older program holds no pinyin readings: the restored customers receive
    // them, so the name search finds them as it finds customers saved now.
    void restoreOfAnOlderBackupFillsTheReadings_data() { TestHome::addEngineRows(); }
    void restoreOfAnOlderBackupFillsTheReadings()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        const QString backupFile = folder.filePath(QStringLiteral("older.db"));
        QVERIFY(writeBackup(f, backupFile));
        // Every backup is an SQLite file; the server's leaves the search index out already.
        const QStringList withoutIndex = engine == QLatin1String("sqlite") ? SearchIndexCheck::dropIndexStatements(engine)
                                                                           : QStringList{};
        // The file is made to look older: no pinyin_readings column, schema version 4, and a
        // customer N1 that has only its pinyin.
        changeFile(backupFile, withoutIndex + QStringList{
                                QStringLiteral("alter table custom drop column pinyin_readings"),
                                QStringLiteral("update T_SchemaVersion set Version = 4"),
                                QStringLiteral("insert into custom (CustCode, Company, pinyin) values ('N1', '长沙电器', 'zsdq')")});
        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder.path());
            QVERIFY(chooseFile(dialog, backupFile));
            click(dialog, "Btn_Store");
        }));
        QCOMPARE(messages.texts().last(), QStringLiteral("数据恢复成功!"));
        // The restore fills the readings from the name. They begin with the stored pinyin and add
        // a second reading.
        QCOMPARE(f.scalar(QStringLiteral("select pinyin_readings from custom where CustCode = 'N1'")).toString(),
                 QStringLiteral("zsdq csdq"));
        QCOMPARE(f.scalar(QStringLiteral("select pinyin from custom where CustCode = 'N1'")).toString(), QStringLiteral("zsdq"));
        // No customer is left without readings.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom where pinyin_readings is null")).toInt(), 0);
    }

    // Before the database in use is replaced the clerk is asked, with what the file holds and
    // where the present data will be kept; No (also Enter's answer) leaves everything as it was.
    void restoreAsksFirst_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("yes");
        // yes is true on the second row only.
        TestHome::addEngineRows({"answered no", "answered yes"}, [](QTestData &row, int i) { row << (i == 1); });
    }
    void restoreAsksFirst()
    {
        QFETCH(QString, engine);
        QFETCH(bool, yes);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        const QString backupFile = folder.filePath(QStringLiteral("saved.db"));
        QVERIFY(writeBackup(f, backupFile));
        f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')"));
        const QPointer<QMdiSubWindow> before = f.main.mdiArea()->subWindowList().first();
        // The path is read before the restore, so its existence can be checked after the answer.
        const QString kept = DatabaseRestore(f.data).keptFile();
        MessageRecorder messages;
        // The recorder answers the first box shown with this button.
        messages.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder.path());
            QVERIFY(chooseFile(dialog, backupFile));
            click(dialog, "Btn_Store");
        }));
        QVERIFY(!messages.messages().isEmpty());
        const MessageBoxes::Record question = messages.messages().first();
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QVERIFY(question.buttons.testFlag(QMessageBox::Yes) && question.buttons.testFlag(QMessageBox::No));
        // The question has to name the file, its time of change to the minute, the 2 customers it
        // holds (the backup was written before K3 was added), and where the present data will go.
        for (const QString &part : {QDir::toNativeSeparators(backupFile),
                                    QFileInfo(backupFile).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                    QStringLiteral("2 条用户记录"), QDir::toNativeSeparators(kept)})
            QVERIFY2(question.text.contains(part), qPrintable(question.text + QStringLiteral("\n lacks ") + part));
        if (yes) {
            QCOMPARE(messages.texts().mid(1), QStringList{"数据恢复成功!"});
            QCOMPARE(customers(f), (QStringList{"K1", "K2"}));
            QVERIFY(QFileInfo::exists(kept));
            return;
        }
        // After No, only the question was shown, the data keeps K3, no kept file exists and the
        // same window stays.
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(customers(f), (QStringList{"K1", "K2", "K3"}));
        QVERIFY(!QFileInfo::exists(kept));
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(f.main.mdiArea()->subWindowList().first(), before.data());
    }

    // The check of a copy goes over the tables side by side; a damaged page in any of them is
    // found, whether in the largest table or in a small table's index.
    void checkFindsADamagedPageInAnyTable_data()
    {
        QTest::addColumn<QString>("tree");
        // Tables, their indexes, and sqlite_sequence, SQLite's small internal table, each get a
        // damaged page in turn.
        for (const char *tree : {"custom", "ix_custom_custcode", "contact", "ix_contact_custcode", "T_Goods", "sqlite_sequence"})
            QTest::newRow(tree) << QString::fromLatin1(tree);
    }
    void checkFindsADamagedPageInAnyTable()
    {
        QFETCH(QString, tree);
        ServiceFixture f(QStringLiteral("sqlite"));
        // 2000 customers with visits spread the tables and indexes over many pages, so each tree
        // has a last page past the first.
        addCustomers(f, 2000);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("copy.db"));
        QVERIFY(writeBackup(f, file));
        QString reason;
        // The file passes the page check before it is damaged, so the failure below comes from the
        // damage.
        QVERIFY2(BackupFile::check(file, &reason, SqlDialect::Scrutiny::Pages), qPrintable(reason));

        // The last page of the tree overwritten.
        int page = 0;
        int pageSize = 0;
        {
            MaintenanceConnection connection("test-pages");
            QVERIFY(connection.openFile(file, &reason));
            QSqlQuery query(connection.database());
            QVERIFY(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
            pageSize = query.value(0).toInt();
            // The dbstat virtual table lists the pages of each table and index by name. The
            // highest page number is the tree's last page.
            QVERIFY(query.prepare(QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = ?")));
            query.addBindValue(tree);
            QVERIFY(query.exec() && query.next());
            page = query.value(0).toInt();
        }
        QVERIFY(page > 1);
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadWrite));
        // Pages are numbered from 1: page 7 with 4096-byte pages starts at byte 6 × 4096 = 24576.
        QVERIFY(raw.seek(qint64(page - 1) * pageSize));
        // The whole page is overwritten with one repeated byte.
        QVERIFY(raw.write(QByteArray(pageSize, '\xA5')) == pageSize);
        raw.close();
        QVERIFY(!BackupFile::check(file, &reason, SqlDialect::Scrutiny::Pages));
        QVERIFY2(reason.contains(QStringLiteral("损坏")), qPrintable(reason));
        // The restore's own check of the chosen file refuses it too, before anything changes.
        DatabaseRestore restore(f.data);
        reason.clear();
        // restoreFrom refuses the file by itself, without the window.
        QVERIFY(!restore.restoreFrom(file, &reason));
        QVERIFY2(reason.contains(QStringLiteral("损坏")), qPrintable(reason));
        // The 2000 added plus K1 and K2 are unchanged, and no kept file was made.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom")).toInt(), 2002);
        QVERIFY(!QFileInfo::exists(restore.keptFile()));
    }

    void restoreRefusesWhatIsNotABackup_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const QStringList cases = {"empty", "not a database", "truncated", "another program's", "newer schema", "table missing"};
        // Each reason is a part of the expected message for the case with the same index.
        const QStringList reasons = {"是空的", "文件不是数据库", "损坏", "不是本程序的数据库", "较新版本", "缺少数据表：T_Goods"};
        TestHome::addEngineRows(cases, [&reasons](QTestData &row, int i) { row << i << reasons.at(i); });
    }
    void restoreRefusesWhatIsNotABackup()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("candidate.db"));
        // Kinds 2, 4 and 5 change a real backup; kinds 0, 1 and 3 build the file from nothing.
        if (kind >= 2 && kind != 3)
            QVERIFY(writeBackup(f, file));
        QFile raw(file);
        switch (kind) {
        case 0:
            QVERIFY(raw.open(QIODevice::WriteOnly));
            // Kind 0 leaves an empty file.
            break;
        case 1:
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write(QByteArray("客户名单\n").repeated(500));
            break;
        case 2:
            // Kind 2 halves the backup, e.g. 200 KiB become 100 KiB, cutting off its later pages.
            QVERIFY(raw.resize(raw.size() / 2));
            break;
        case 3:
            QVERIFY(raw.open(QIODevice::WriteOnly));
            // Kind 3 starts from an empty file, which changeFile opens as a new database holding
            // one unrelated table.
            raw.close();
            changeFile(file, {QStringLiteral("CREATE TABLE orders (id INTEGER, amount DOUBLE)")});
            break;
        case 4:
            // One schema version past the program's.
            changeFile(file, {QStringLiteral("UPDATE T_SchemaVersion SET Version = %1").arg(Schema::CurrentVersion + 1)});
            break;
        case 5:
            changeFile(file, {QStringLiteral("DROP TABLE T_Goods")});
            break;
        }
        // Closing does no harm for the kinds that never opened raw.
        raw.close();
        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder.path());
            QVERIFY(chooseFile(dialog, file));
            click(dialog, "Btn_Store");
        }));
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("数据恢复失败!\n")), qPrintable(messages.lastText()));
        QVERIFY2(messages.lastText().contains(reason), qPrintable(messages.lastText()));
        // Nothing changed: the data, the windows, the files beside the database.
        QCOMPARE(customers(f), (QStringList{"K1", "K2"}));
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);
        // Nothing beside the database changed: there is no kept file and no ".restoring" file.
        QVERIFY(!QFileInfo::exists(DatabaseRestore(f.data).keptFile()));
        QVERIFY(!QFileInfo::exists(f.home.filePath(QStringLiteral("DataBase/server.db.restoring"))));
    }

    void backupsRestoreOnEitherEngine()
    {
        // Runs only when a PostgreSQL server is given.
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("no PostgreSQL server given");
        QTemporaryDir folder;
        const QString fromSqlite = folder.filePath(QStringLiteral("from-sqlite.db"));
        const QString fromPostgres = folder.filePath(QStringLiteral("from-postgresql.db"));
        QString reason;

        TestHome sqliteHome(QStringLiteral("sqlite"));
        TFrm_Data sqliteData(sqliteHome.path());
        fillEveryKind(sqliteData);
        const QList<QVariantList> original = everyRow(sqliteData);
        // fillEveryKind's rows plus those the new database holds already make more than 100.
        QVERIFY(original.size() > 100);
        QVERIFY2(DatabaseBackup(sqliteData.connection()).writeTo(fromSqlite, &reason), qPrintable(reason));

        // One workstation grows to several: the SQLite backup goes onto the server.
        TestHome postgresHome(QStringLiteral("postgresql"));
        TFrm_Data postgresData(postgresHome.path());
        // One workstation's backup is restored onto the server.
        QVERIFY2(DatabaseRestore(postgresData).restoreFrom(fromSqlite, &reason), qPrintable(reason));
        const QList<QVariantList> onServer = everyRow(postgresData);
        QCOMPARE(onServer.size(), original.size());
        // Compared row by row, so a failure names the first row that differs.
        for (int i = 0; i < original.size(); ++i)
            QCOMPARE(onServer.at(i), original.at(i));
        // The server's key counters go on after the restored keys.
        QSqlError error;
        // Had the server's counters stayed below the restored keys, these inserts would draw a key
        // already in use and fail. The rows are deleted again so that the server's backup still
        // matches original.
        QVERIFY2(postgresData.execute(QStringLiteral("insert into custom (CustCode) values ('新')"), {}, &error), qPrintable(error.text()));
        QVERIFY2(postgresData.execute(QStringLiteral("insert into T_Goods (GoodsCode) values ('G2')"), {}, &error), qPrintable(error.text()));
        QVERIFY2(postgresData.execute(QStringLiteral("delete from custom where CustCode = '新'"), {}, &error), qPrintable(error.text()));
        QVERIFY2(postgresData.execute(QStringLiteral("delete from T_Goods where GoodsCode = 'G2'"), {}, &error), qPrintable(error.text()));

        // And back: the server's backup restores on a single workstation.
        QVERIFY2(DatabaseBackup(postgresData.connection()).writeTo(fromPostgres, &reason), qPrintable(reason));
        TestHome secondHome(QStringLiteral("sqlite"));
        TFrm_Data secondData(secondHome.path());
        // The server's backup is restored onto a new single-workstation database.
        QVERIFY2(DatabaseRestore(secondData).restoreFrom(fromPostgres, &reason), qPrintable(reason));
        const QList<QVariantList> back = everyRow(secondData);
        QCOMPARE(back.size(), original.size());
        for (int i = 0; i < original.size(); ++i)
            QCOMPARE(back.at(i), original.at(i));

        // The server's backup leaves the indexes out, the search indexes too (built row by row
        // they cost many times the rest); the restore builds every one, and the search index
        // keeps step with new rows.
        QCOMPARE(rowsIn(fromPostgres, QStringLiteral("select name from sqlite_schema where sql like 'CREATE VIRTUAL TABLE%' "
                                                     "or (type = 'trigger' and name like '%search%') "
                                                     "or (type = 'index' and sql is not null)")),
                 QStringList());
        // Indexes, triggers and virtual tables by name. The restored database must have the same
        // ones as a database created new, which has more than 20.
        const QString indexes = QStringLiteral("select type || ' ' || name || ': ' || sql from sqlite_schema "
                                               "where type in ('index', 'trigger') or sql like 'CREATE VIRTUAL TABLE%' order by name");
        const QStringList schemaIndexes = rowsIn(sqliteHome.filePath(QStringLiteral("DataBase/server.db")), indexes);
        QVERIFY(schemaIndexes.size() > 20);
        QCOMPARE(rowsIn(secondHome.filePath(QStringLiteral("DataBase/server.db")), indexes), schemaIndexes);
        // A clerk who puts the backup file in place of the database by hand gets them too.
        TestHome byHand(QStringLiteral("sqlite"));
        QVERIFY(QDir(byHand.path()).mkpath(QStringLiteral("DataBase")));
        // The server's backup is copied into place as the database file itself, with no restore.
        QVERIFY(QFile::copy(fromPostgres, byHand.filePath(QStringLiteral("DataBase/server.db"))));
        {
            // Opening it as the program's data has to build what the file lacks, since the index
            // list below must match. The rows are those of original.
            TFrm_Data opened(byHand.path());
            QCOMPARE(everyRow(opened), original);
        }
        QCOMPARE(rowsIn(byHand.filePath(QStringLiteral("DataBase/server.db")), indexes), schemaIndexes);
        // A customer saved after the restore must reach the search index too.
        QVERIFY2(secondData.execute(QStringLiteral("insert into custom (CustCode, Company) values ('新客', '长沙电器')"), {}, &error),
                 qPrintable(error.text()));
        const QStringList company{QStringLiteral("Company")};
        // Each key must be searched through the index and find only its customer. The first key
        // finds the long company name that fillEveryKind wrote under the code of fifty nines; the
        // second finds the customer just saved. The two codes calls, which differ only in their
        // last argument, must agree.
        for (const auto &[key, found] : {std::pair{QStringLiteral("东东东"), QStringList{QString(50, QLatin1Char('9'))}},
                                         std::pair{QStringLiteral("沙电"), QStringList{QStringLiteral("新客")}}}) {
            QVERIFY(SearchIndexCheck::usesIndex(secondData.database(), secondData.dialect(), company, key));
            QCOMPARE(SearchIndexCheck::codes(secondData.database(), secondData.dialect(), company, key, true), found);
            QCOMPARE(SearchIndexCheck::codes(secondData.database(), secondData.dialect(), company, key, false), found);
        }
    }

    // The server's bulk paths carry every value as it is: texts with the characters COPY
    // escapes, NULL beside empty text, the limits of numbers, times to the millisecond. A
    // backup written on one workstation goes onto the server and comes back byte for byte.
    void serverCopiesKeepEveryValue()
    {
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("no PostgreSQL server given");
        QTemporaryDir folder;
        const QString original = folder.filePath(QStringLiteral("original.db"));
        const QString roundTrip = folder.filePath(QStringLiteral("round-trip.db"));
        QString reason;

        TestHome sqliteHome(QStringLiteral("sqlite"));
        TFrm_Data sqliteData(sqliteHome.path());
        fillEveryKind(sqliteData);
        // Texts that COPY's text format treats specially (a tab, line breaks, backslash sequences,
        // "\N", which marks NULL, and "\.", which ends the data), next to characters outside the
        // basic plane, quotes, control characters, a null QString and an empty one.
        const QStringList texts = {
            QStringLiteral("tab\there"), QStringLiteral("line\nnext\r\nthird"), QStringLiteral("back\\slash \\N \\. \\t \\x41 \\101"),
            QStringLiteral("\\N"), QStringLiteral("\\"), QStringLiteral("."), QStringLiteral("\\."), QStringLiteral("空调 😀 𠀀"),
            QStringLiteral(" leading and trailing "), QStringLiteral("\t"), QStringLiteral("'\"; drop table custom; --"),
            QString(), QStringLiteral(""), QStringLiteral("\u0001\u001f\u007f"),
        };
        // The smallest int is written -2147483647 - 1 because 2147483648 does not fit an int
        // literal.
        const QList<QVariant> numbers = {0, -1, 2147483647, -2147483647 - 1, 0.1, -0.0001, 1e-7, 123456789.125, 99999999.9999};
        for (int i = 0; i < texts.size(); ++i) {
            // A null QString is bound as a typed null so the column gets NULL. The empty string
            // next to it must stay empty text.
            const QVariant text = texts.at(i).isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(texts.at(i));
            QSqlError error;
            // For i = 13: the code is "T13", retail is numbers[4] = 0.1, number is numbers[1] =
            // -1, the date falls in February, the time is 13:59:58.923, and isgathering is false.
            QVERIFY2(sqliteData.execute(QStringLiteral("insert into custom (CustCode, Company, Address, memo, retail, number, "
                                                       "buydate, isgathering) values (:c, :n, :a, :m, :r, :num, :d, :g)"),
                                        {{":c", QStringLiteral("T%1").arg(i)}, {":n", text}, {":a", text}, {":m", text},
                                         {":r", numbers.at(i % numbers.size()).toDouble()},
                                         {":num", numbers.at(i % 4).toInt()},
                                         {":d", QDateTime(QDate(2026, 1 + i % 12, 28), QTime(i, 59, 58, i * 71))},
                                         {":g", i % 2 == 0}},
                                        &error),
                     qPrintable(error.text()));
        }
        QVERIFY2(DatabaseBackup(sqliteData.connection()).writeTo(original, &reason), qPrintable(reason));
        // The stored values of the workstation's backup, to compare with those of the server's
        // backup.
        const QStringList written = storedValues(original);
        QVERIFY(written.size() > 100);

        TestHome postgresHome(QStringLiteral("postgresql"));
        TFrm_Data postgresData(postgresHome.path());
        QVERIFY2(DatabaseRestore(postgresData).restoreFrom(original, &reason), qPrintable(reason));
        // The restored server rows equal the workstation's rows as values.
        QCOMPARE(everyRow(postgresData), everyRow(sqliteData));
        QVERIFY2(DatabaseBackup(postgresData.connection()).writeTo(roundTrip, &reason), qPrintable(reason));
        const QStringList back = storedValues(roundTrip);
        QCOMPARE(back.size(), written.size());
        // The server's own backup must store every value as the first backup did, type and literal
        // alike.
        for (int i = 0; i < written.size(); ++i)
            QCOMPARE(back.at(i), written.at(i));
        // Like pg_dump's file, the server's backup holds the rows without their indexes.
        QCOMPARE(rowsIn(roundTrip, QStringLiteral("select name from sqlite_schema where type = 'index' and sql is not null")),
                 QStringList());

        // A file the server refuses half-way (a code twice) changes nothing, and the server's
        // indexes are all still there to refuse the same again.
        changeFile(original, {QStringLiteral("DROP INDEX ix_custom_custcode"),
                              QStringLiteral("INSERT INTO custom (CustCode, Company) VALUES ('T3', '又一个')")});
        const auto indexes = [&postgresData] {
            QStringList names;
            for (const QVariant &name : DataModuleChecks(postgresData).column(
                     QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() order by 1")))
                names << name.toString();
            return names;
        };
        const QStringList indexesBefore = indexes();
        // The server's index is there before the refused restore.
        QVERIFY(indexesBefore.contains(QStringLiteral("ix_custom_custcode")));
        const QList<QVariantList> rowsBefore = everyRow(postgresData);
        DatabaseRestore refused(postgresData);
        // The refusal names a duplicate. Rows and indexes are then compared with those from
        // before.
        QVERIFY(!refused.restoreFrom(original, &reason));
        QVERIFY2(reason.contains(QStringLiteral("重复")), qPrintable(reason));
        QCOMPARE(everyRow(postgresData), rowsBefore);
        QCOMPARE(indexes(), indexesBefore);
        QSqlError error;
        // The unique index still refuses a second T3.
        QVERIFY(!postgresData.execute(QStringLiteral("insert into custom (CustCode) values ('T3')"), {}, &error));
    }

    void restoreWithNothingSelected_data() { TestHome::addEngineRows(); }
    void restoreWithNothingSelected()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        QTemporaryDir folder;
        QVERIFY(writeBackup(f, folder.filePath(QStringLiteral("saved.db"))));
        MessageRecorder messages;
        QVERIFY(inBackupWindow(f, [&](TFrm_Backup *dialog) {
            chooseFolder(dialog, folder.path());
            // The file is listed but not clicked, so nothing is selected.
            QCOMPARE(listedFiles(dialog, 1), QStringList{"saved.db"});
            click(dialog, "Btn_Store");
        }));
        // A plain prompt and nothing else: no question and no failure.
        QCOMPARE(messages.texts(), QStringList{"请选择一个恢复的数据库"});
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Plain);
        // The connection is still there for the windows.
        f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')"));
        QCOMPARE(customers(f), (QStringList{"K1", "K2", "K3"}));
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);
    }

    void restoreWaitsForTheOtherWorkstation()
    {
        // Two programs on one SQLite file: the file is not swapped under the other one.
        ServiceFixture f(QStringLiteral("sqlite"));
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("saved.db"));
        QVERIFY(writeBackup(f, file));
        f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')"));
        // A second connection on the same SQLite file, as another workstation running the program.
        OtherWorkstation other(f.home);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from custom")).toInt(), 3);
        DatabaseRestore restore(f.data);
        QString reason;
        // While that connection is open, the restore is refused with a reason naming other
        // workstations, and no kept file is made.
        QVERIFY(!restore.restoreFrom(file, &reason));
        QVERIFY2(reason.contains(QStringLiteral("其他工作站")), qPrintable(reason));
        QCOMPARE(customers(f), (QStringList{"K1", "K2", "K3"}));
        QVERIFY(!QFileInfo::exists(restore.keptFile()));
        // The other workstation can still write, and the program sees its row.
        other.run(QStringLiteral("insert into custom (CustCode, Company) values ('K4', '王五')"));
        QCOMPARE(customers(f), (QStringList{"K1", "K2", "K3", "K4"}));
    }

    void compactionClosesTheWindows_data() { TestHome::addEngineRows(); }
    void compactionClosesTheWindows()
    {
        QFETCH(QString, engine);
        ServiceFixture f(engine);
        f.open();
        addCustomers(f, 2000);
        // Deleting the 2000 visits leaves free pages for the compaction to give back.
        f.run(QStringLiteral("delete from contact"));
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);
        QAction *compact = f.command("Sys_Compact");
        QVERIFY(compact->isEnabled());
        MessageRecorder messages;
        // The size as the engine counts it: pages times page size on SQLite, the database's size
        // on the server.
        const QString storedSize = engine == QLatin1String("sqlite")
                                       ? QStringLiteral("select page_count * page_size from pragma_page_count(), pragma_page_size()")
                                       : QStringLiteral("select pg_database_size(current_database())");
        const qint64 before = f.scalar(storedSize).toLongLong();
        compact->trigger();
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Plain);
        // The clerk reads what was done, not just that nothing failed.
        const QStringList lines = messages.lastText().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("压缩数据库成功!"));
        QVERIFY2(lines.last().startsWith(QStringLiteral("数据库大小：压缩前 ")) && lines.last().contains(QStringLiteral("，压缩后 ")),
                 qPrintable(messages.lastText()));
        if (engine == QLatin1String("sqlite")) {
            // The deleted visits' pages are given back.
            const qint64 after = f.scalar(storedSize).toLongLong();
            QVERIFY(after < before);
            // The sizes in the message are those that formattedDataSize gives in a Chinese locale,
            // before and after.
            const QLocale chinese(QLocale::Chinese, QLocale::China);
            QCOMPARE(lines.last(), QStringLiteral("数据库大小：压缩前 %1，压缩后 %2")
                                       .arg(chinese.formattedDataSize(before), chinese.formattedDataSize(after)));
        } else {
            // On the server the message has three lines, the middle one counting every table in
            // tableDefinitions.
            QCOMPARE(lines.size(), 3);
            QCOMPARE(lines.at(1), QStringLiteral("已整理并分析 %1 个数据表。").arg(tableDefinitions().size()));
        }
        // Compaction closes every window and leaves the data untouched.
        QVERIFY(f.main.mdiArea()->subWindowList().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from custom")).toInt(), 2002);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_BillDetail")).toInt(), 2);
    }

    // A server account with the rights of daily work only: restore and compaction say which
    // right is missing before anything changes (the server would refuse half-way, or skip the
    // tables and call it done); with the rights the README names, both work.
    void serverAccountNeedsTheRightsOfTheWork()
    {
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("no PostgreSQL server given");
        // The process id in the role's name keeps runs side by side apart.
        ServerRole clerk(QStringLiteral("as_backup_clerk_%1").arg(QCoreApplication::applicationPid()));
        ServiceFixture f(QStringLiteral("postgresql"));
        QTemporaryDir folder;
        const QString backupFile = folder.filePath(QStringLiteral("saved.db"));
        QVERIFY(writeBackup(f, backupFile));
        f.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')"));
        // Each grant runs on a connection of the owner's, and the %1 in the statement becomes the
        // clerk's name.
        const auto asOwner = [&f, &clerk](const QString &sql) {
            OtherWorkstation owner(f.home);
            QVERIFY2(owner.run(sql.arg(clerk.name)), qPrintable(sql));
        };
        asOwner(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1"));
        asOwner(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1"));
        // The program now connects as the clerk, and DBReady reports 1 for this connection.
        f.home.writeConfig(QStringLiteral("[Config]\nDBConn=%1\n").arg(f.home.dbConnAs(clerk.name, QStringLiteral("clerk"))));
        TFrm_Data data(f.home.path());
        QCOMPARE(data.DBReady(), 1);
        TFrm_Main main(data);
        main.session().logIn(QStringLiteral("Admin"));
        const QString kept = DatabaseRestore(data).keptFile();
        const auto restore = [&] {
            QVERIFY(inBackupWindow(main, [&](TFrm_Backup *dialog) {
                chooseFolder(dialog, folder.path());
                QVERIFY(chooseFile(dialog, backupFile));
                click(dialog, "Btn_Store");
            }));
        };

        MessageRecorder messages;
        restore();
        main.command(QStringLiteral("Sys_Compact"))->trigger();
        QCOMPARE(messages.messages().size(), 2);
        const QString restoreRefusal = messages.texts().at(0);
        QVERIFY2(restoreRefusal.startsWith(QStringLiteral("数据恢复失败!\n")), qPrintable(restoreRefusal));
        // The refusal names the account and each missing right, with the tables that lack it
        // counted.
        for (const QString &part : {clerk.name, QStringLiteral("UPDATE（键序列）："),
                                    QStringLiteral("TRUNCATE：admin、T_Part、T_PartAuthority 等 %1 个数据表").arg(RowCopy::tables().size())})
            QVERIFY2(restoreRefusal.contains(part), qPrintable(restoreRefusal));
        // INSERT was granted, so it is not listed as missing.
        QVERIFY2(!restoreRefusal.contains(QStringLiteral("INSERT：")), qPrintable(restoreRefusal));
        const QString compactRefusal = messages.texts().at(1);
        QVERIFY2(compactRefusal.startsWith(QStringLiteral("压缩数据库失败!\n")), qPrintable(compactRefusal));
        // Compaction is refused, naming the account and ownership.
        QVERIFY2(compactRefusal.contains(clerk.name) && compactRefusal.contains(QStringLiteral("所有者")),
                 qPrintable(compactRefusal));
        // Neither refusal changed the data or made a kept file.
        QCOMPARE(customers(f), (QStringList{"K1", "K2", "K3"}));
        QVERIFY(!QFileInfo::exists(kept));

        // The rights the README names for each.
        asOwner(QStringLiteral("GRANT TRUNCATE ON ALL TABLES IN SCHEMA public TO %1"));
        asOwner(QStringLiteral("GRANT UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1"));
        for (const auto &table : tableDefinitions())
            asOwner(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(QString::fromLatin1(table.name), QStringLiteral("%1")));
        messages.clear();
        restore();
        main.command(QStringLiteral("Sys_Compact"))->trigger();
        // Three texts: the restore's question, its success, and the compaction's report.
        QCOMPARE(messages.texts().size(), 3);
        QCOMPARE(messages.texts().at(1), QStringLiteral("数据恢复成功!"));
        QCOMPARE(customers(f), (QStringList{"K1", "K2"}));
        QVERIFY(QFileInfo::exists(kept));
        const QString compacted = messages.texts().at(2);
        QVERIFY2(compacted.startsWith(QStringLiteral("压缩数据库成功!\n")), qPrintable(compacted));
        QVERIFY2(compacted.contains(QStringLiteral("已整理并分析 %1 个数据表").arg(tableDefinitions().size())),
                 qPrintable(compacted));
    }

    void compactionFailsWhileAnotherWorkstationWrites()
    {
        ServiceFixture f(QStringLiteral("sqlite"));
        f.main.session().logIn(QStringLiteral("Admin"));
        OtherWorkstation other(f.home);
        // BEGIN IMMEDIATE takes the write lock at once and holds it until the commit.
        QVERIFY(other.run(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(other.run(QStringLiteral("insert into custom (CustCode, Company) values ('K3', '李四')")));
        MessageRecorder messages;
        f.command("Sys_Compact")->trigger();
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("压缩数据库失败!\n")), qPrintable(messages.lastText()));
        // The failure names other workstations; after the commit, K3 is there.
        QVERIFY2(messages.lastText().contains(QStringLiteral("其他工作站")), qPrintable(messages.lastText()));
        QVERIFY(other.run(QStringLiteral("COMMIT")));
        QCOMPARE(customers(f), (QStringList{"K1", "K2", "K3"}));
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test.
QTEST_MAIN(TestBackup)
#include "TestBackup.moc"
