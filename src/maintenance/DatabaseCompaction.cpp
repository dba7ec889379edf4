/*
 * Compacts the database in use once the account's rights allow it. The stored size is measured,
 * then the dialect's compaction statements run over every table in the program's definitions. The
 * result is checked for damage, and done reports the size before and after.
 */
#include "DatabaseCompaction.h"

#include "BackupFile.h"
#include "DatabaseErrors.h"
#include "DatabaseLocation.h"
#include "ServerRights.h"
#include "TFrm_Data.h"
#include "TableDefinitions.h"

#include <QLocale>
#include <QSqlQuery>

namespace {

// The size of the stored database in bytes; -1 when the engine does not tell.
qint64 storedSize(DbConnection &connection, const QString &sql)
{
    QSqlQuery query(connection.database());
    return query.exec(sql) && query.next() ? query.value(0).toLongLong() : -1;
}

QString sizeText(qint64 bytes)
{
    return QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(bytes);
}

} // namespace

bool DatabaseCompaction::run(TFrm_Data &data, QString *done, QString *reason)
{
    DbConnection &connection = data.connection();
    *reason = ServerRights::missingForCompaction(connection);
    if (!reason->isEmpty())
        return false;
    const QString sizeQuery = connection.dialect().storedSizeQuery();
    const qint64 before = storedSize(connection, sizeQuery);
    QStringList tables;
    for (const auto &table : tableDefinitions())
        tables << QString::fromLatin1(table.name);
    // Statements run in the dialect's order, and the first failure ends the run with its reason;
    // statements that already ran are not undone here.
    for (const QString &sql : connection.dialect().compactStatements(tables)) {
        QSqlError error;
        if (!connection.exec(sql, {}, &error)) {
            *reason = DatabaseErrors::reason(error);
            return false;
        }
    }
    // The default Thorough scrutiny applies here, so each index is cross-checked against its
    // table, which backups and restores skip.
    const QString damaged = BackupFile::damage(connection);
    if (!damaged.isEmpty()) {
        *reason = QStringLiteral("数据库文件已损坏（%1）").arg(damaged);
        return false;
    }
    const qint64 after = storedSize(connection, sizeQuery);
    *done = QStringLiteral("数据库大小：压缩前 %1，压缩后 %2").arg(sizeText(before), sizeText(after));
    // On PostgreSQL the number of tables goes before the sizes: with 12 table definitions, done
    // begins with 12 tables.
    if (connection.location().kind() == DatabaseLocation::Kind::Postgres)
        *done = QStringLiteral("已整理并分析 %1 个数据表。\n").arg(tables.size()) + *done;
    return true;
}
