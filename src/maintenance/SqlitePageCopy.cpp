#include "SqlitePageCopy.h"

#include "DatabaseErrors.h"
#include "SqliteHandle.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Pages copied between two progress reports: a fiftieth of the database, at least 1 MB of
// the usual 4 KB pages. Fewer, larger steps copy faster.
constexpr int MinPagesPerStep = 256;
constexpr int StepsPerCopy = 50;

bool run(QSqlDatabase &db, const char *sql, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(QString::fromLatin1(sql)))
        return true;
    if (error)
        *error = DatabaseErrors::reason(query.lastError());
    return false;
}

} // namespace

bool SqlitePageCopy::copy(QSqlDatabase &source, QSqlDatabase &target, const Progress &progress, QString *error)
{
    sqlite3 *from = sqliteHandle(source);
    sqlite3 *to = sqliteHandle(target);
    if (!from || !to) {
        if (error)
            *error = QStringLiteral("不是 SQLite 数据库的连接");
        return false;
    }
    // The copy is a new file checked before use: the disk catches up while it is checked, and
    // the caller flushes it once, instead of the copy waiting for every page to land.
    if (!run(target, "PRAGMA synchronous = OFF", error))
        return false;
    // Holding one read transaction keeps the copy to one state of the source: what other
    // connections commit meanwhile goes to the log, not into this copy.
    if (!run(source, "BEGIN", error))
        return false;
    if (!run(source, "SELECT count(*) FROM sqlite_master", error)) {
        run(source, "ROLLBACK", nullptr);
        return false;
    }
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    int rc = backup ? SQLITE_OK : sqlite3_errcode(to);
    int pagesPerStep = MinPagesPerStep;
    while (backup) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        const int total = sqlite3_backup_pagecount(backup);
        pagesPerStep = std::max(MinPagesPerStep, total / StepsPerCopy);
        if (progress)
            progress(total - sqlite3_backup_remaining(backup), total);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(50);
            continue;
        }
        if (rc != SQLITE_OK)
            break;
    }
    QString failure;
    if (backup) {
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            failure = QString::fromUtf8(sqlite3_errstr(rc));
    } else {
        failure = QString::fromUtf8(sqlite3_errmsg(to));
    }
    run(source, "ROLLBACK", nullptr);
    if (!failure.isEmpty()) {
        if (error)
            *error = DatabaseErrors::reason(failure);
        return false;
    }
    // The pages of a database that keeps a write-ahead log say so, and the copy would want a
    // log beside it when opened: it is made one file on its own.
    return run(target, "PRAGMA journal_mode = DELETE", error);
}
