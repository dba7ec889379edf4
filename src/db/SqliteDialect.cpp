#include "SqliteDialect.h"

#include <QSqlError>
#include <QSqlQuery>

QString SqliteDialect::columnType(ColumnType type, int size) const
{
    switch (type) {
    case ColumnType::AutoNumber: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer: return QStringLiteral("INTEGER");
    case ColumnType::Float: return QStringLiteral("DOUBLE");
    case ColumnType::Money: return QStringLiteral("NUMERIC");
    case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(size);
    case ColumnType::Memo: return QStringLiteral("TEXT");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Boolean: return QStringLiteral("BOOLEAN");
    }
    return {};
}

bool SqliteDialect::prepareConnection(QSqlDatabase &db, QString *error) const
{
    // Reading the schema fails at once on a file that is not a database. Nothing here
    // changes the file.
    const char *const statements[] = {
        "PRAGMA busy_timeout = 5000",
        "SELECT count(*) FROM sqlite_master",
        "PRAGMA synchronous = NORMAL",
        // Large sorts (the statistics' GROUP BY over a million orders) use a second core.
        "PRAGMA threads = 2",
    };
    for (const char *sql : statements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(sql))) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool SqliteDialect::prepareStorage(QSqlDatabase &db, QString *error) const
{
    // Readers and one writer at a time, without blocking each other.
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

void SqliteDialect::beforeClose(QSqlDatabase &db) const
{
    // After a clean exit server.db alone holds everything: a copy of it is complete.
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void SqliteDialect::beginBulkLoad(QSqlDatabase &db) const
{
    // The index pages a load touches change in every batch: copied back into the database
    // once at the end rather than after each commit.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
}

void SqliteDialect::endBulkLoad(QSqlDatabase &db) const
{
    QSqlQuery query(db);
    // SQLite's own default, which this program never changes.
    query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

QString SqliteDialect::likeIgnoringCase(const QString &expr, const QString &placeholder) const
{
    // SQLite's LIKE ignores the case of ASCII letters; the other letters have no case here.
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(expr, placeholder);
}

bool SqliteDialect::isUniqueViolation(const QSqlError &error) const
{
    // SQLITE_CONSTRAINT_UNIQUE, or the plain constraint code with SQLite's own wording.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("2067")
        || (code == QLatin1String("19") && error.databaseText().contains(QLatin1String("UNIQUE constraint failed")));
}

bool SqliteDialect::errorMayEndTransaction(const QSqlError &error) const
{
    // SQLite rolls back the whole transaction on these, by its own account: a full disk, an
    // I/O error, a lock not granted, no memory, an interrupt. Extended codes keep the primary
    // code in their low byte.
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    return primary == 13 || primary == 10 || primary == 5 || primary == 7 || primary == 9;
}

QString SqliteDialect::numberAsText(const QString &expr) const
{
    // A real column reads 5 as "5.0": whole numbers go through an integer first.
    return QStringLiteral("CASE WHEN %1 = CAST(%1 AS INTEGER) THEN CAST(CAST(%1 AS INTEGER) AS TEXT) "
                          "ELSE CAST(%1 AS TEXT) END")
        .arg(expr);
}

QString SqliteDialect::yearMonth(const QString &expr) const
{
    // Dates are stored as ISO text ("2026-03-01T09:30:00"): cutting out the digits is much
    // cheaper than strftime over a million rows.
    return QStringLiteral("CAST(substr(%1, 1, 4) || substr(%1, 6, 2) AS INTEGER)").arg(expr);
}

QStringList SqliteDialect::rowVersionTrigger(const QString &table, const QString &keyColumn,
                                             const QString &versionColumn) const
{
    // Recursive triggers are off, so the trigger's own update does not fire it again.
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_%1_version AFTER UPDATE ON %1 FOR EACH ROW "
                           "WHEN NEW.%3 IS OLD.%3 BEGIN "
                           "UPDATE %1 SET %3 = COALESCE(OLD.%3, 0) + 1 WHERE %2 = NEW.%2; END")
                .arg(table, keyColumn, versionColumn)};
}
