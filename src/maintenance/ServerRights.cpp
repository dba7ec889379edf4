/*
 * Checks, before a restore or a compaction, whether the connected PostgreSQL account has the
 * rights the work needs. It returns a readable reason naming what is missing, or an empty string
 * when nothing is missing or the database is not on a server. Each table is asked about through
 * ask. An empty failure from ask means there was no row to check; a non-empty one is the server's
 * refusal, which stops the check and is returned as it is.
 */
#include "ServerRights.h"

#include "DatabaseErrors.h"
#include "DatabaseLocation.h"
#include "DbConnection.h"
#include "RowCopy.h"
#include "TableDefinitions.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>

namespace {

bool onServer(DbConnection &connection)
{
    return connection.location().kind() == DatabaseLocation::Kind::Postgres;
}

QString account(DbConnection &connection)
{
    QSqlQuery query(connection.database());
    // An empty name when the query fails; the name only fills the message.
    return query.exec(QStringLiteral("SELECT current_user")) && query.next() ? query.value(0).toString() : QString();
}

// "custom、contact、T_Schedule 等 30 个数据表"
QString tableList(const QStringList &tables)
{
    // With more than three tables, only the first three are named, followed by the count: five
    // tables give "a、b、c 等 5 个数据表".
    constexpr int Named = 3;
    if (tables.size() <= Named)
        return tables.join(QStringLiteral("、"));
    return QStringLiteral("%1 等 %2 个数据表").arg(tables.mid(0, Named).join(QStringLiteral("、"))).arg(tables.size());
}

// The first AutoNumber column in the named table's definition, or empty when the table is not
// defined or has none.
QString autoNumberColumn(const QString &table)
{
    for (const auto &definition : tableDefinitions()) {
        if (QString::fromLatin1(definition.name) != table)
            continue;
        for (const auto &column : definition.columns) {
            if (column.type == SqlDialect::ColumnType::AutoNumber)
                return QString::fromLatin1(column.name);
        }
    }
    return QString();
}

// The one row of a question about rights; false without a row, with the server's reason
// in failure when it refused the question.
bool ask(QSqlQuery &query, const QString &sql, const QVariantMap &binds, QString *failure)
{
    query.prepare(sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (query.exec() && query.next())
        return true;
    // No row: nothing to check.
    *failure = query.lastError().isValid() ? DatabaseErrors::reason(query.lastError()) : QString();
    return false;
}

} // namespace

QString ServerRights::missingForRestore(DbConnection &connection)
{
    if (!onServer(connection))
        return QString();
    // QMap keeps the rights in key order, so the message lists them sorted by right name.
    QMap<QString, QStringList> missing;   // right -> tables
    const QStringList tableRights = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("TRUNCATE")};
    QSqlQuery query(connection.database());
    QString failure;
    for (const QString &table : RowCopy::tables()) {
        const QString key = autoNumberColumn(table).toLower();   // as the server keeps unquoted names
        QString sql = QStringLiteral("SELECT has_table_privilege(:t, 'SELECT'), "
                                     "has_table_privilege(:t, 'INSERT'), has_table_privilege(:t, 'TRUNCATE')");
        QVariantMap binds{{QStringLiteral(":t"), table.toLower()}};
        if (!key.isEmpty()) {
            // COALESCE counts a key column with no serial sequence as having the right, so only a
            // sequence the account cannot update is reported.
            sql += QStringLiteral(", COALESCE(has_sequence_privilege(pg_get_serial_sequence(:t, :k), 'UPDATE'), true)");
            binds.insert(QStringLiteral(":k"), key);
        }
        // Only tables that are there: a table an older database lacks is not filled.
        if (!ask(query, sql + QStringLiteral(" WHERE to_regclass(:t) IS NOT NULL"), binds, &failure)) {
            // An absent table is skipped; a refused question stops the check with the server's
            // reason instead of a rights list.
            if (failure.isEmpty())
                continue;
            return failure;
        }
        // The first three result columns follow tableRights in order; the fourth exists only when
        // a key column was bound.
        for (int i = 0; i < tableRights.size(); ++i) {
            if (!query.value(i).toBool())
                missing[tableRights.at(i)] << table;
        }
        if (!key.isEmpty() && !query.value(3).toBool())
            missing[QStringLiteral("UPDATE（键序列）")] << table;
    }
    if (missing.isEmpty())
        return QString();
    QStringList lines;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        lines << QStringLiteral("%1：%2").arg(it.key(), tableList(it.value()));
    return QStringLiteral("数据库账户“%1”没有恢复数据所需的权限，数据没有改动。缺少的权限：\n%2\n"
                          "恢复数据需要所有数据表的 SELECT、INSERT、TRUNCATE 权限和键序列的 UPDATE 权限。")
        .arg(account(connection), lines.join(QLatin1Char('\n')));
}

QString ServerRights::missingForCompaction(DbConnection &connection)
{
    if (!onServer(connection))
        return QString();
    QStringList notOwned;
    QSqlQuery query(connection.database());
    QString failure;
    // Every defined table is checked here, the schema version table included, unlike in the
    // restore check.
    for (const auto &definition : tableDefinitions()) {
        const QString table = QString::fromLatin1(definition.name);
        // The owner of a table, or of the database, may vacuum it; superusers are members of every role.
        if (!ask(query,
                 QStringLiteral("SELECT COALESCE(pg_has_role(c.relowner, 'USAGE'), true) "
                                "OR pg_has_role((SELECT datdba FROM pg_database WHERE datname = current_database()), 'USAGE') "
                                "FROM (SELECT :t AS name) n LEFT JOIN pg_class c ON c.oid = to_regclass(n.name)"),
                 {{QStringLiteral(":t"), table.toLower()}}, &failure))
            return failure;
        // The LEFT JOIN yields a row even for a table the server lacks, and COALESCE then counts
        // that table as owned, so only existing tables owned by others are listed.
        if (!query.value(0).toBool())
            notOwned << table;
    }
    if (notOwned.isEmpty())
        return QString();
    return QStringLiteral("数据库账户“%1”不是 %2 的所有者，服务器不会整理这些数据表，所以没有压缩。\n"
                          "压缩数据库需要数据表（或数据库）的所有者账户。")
        .arg(account(connection), tableList(notOwned));
}
