/*
 * PostgreSQL's answers to what differs between engines: column types, case-insensitive matching,
 * locks, catalog queries on pg_indexes, snapshots and maintenance statements. Each override
 * returns SQL text or a yes/no answer, and the caller runs the text on its own connection. The
 * short ones are fixed texts written inline here.
 */
#pragma once

#include "SqlDialect.h"

class PostgresDialect : public SqlDialect
{
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString columnType(ColumnType type, int size) const override;
    bool prepareConnection(QSqlDatabase &db, QString *error) const override;
    QString likeIgnoringCase(const QString &expr, const QString &placeholder) const override;
    /* char_length counts characters, not the bytes of their encoding. */
    QString textLength(const QString &expr) const override { return QStringLiteral("char_length(%1)").arg(expr); }
    QString numberAsText(const QString &expr) const override;
    QString yearMonth(const QString &expr) const override;
    QString beginWriteTransaction() const override { return QStringLiteral("BEGIN"); }
    QString lockRowsClause() const override { return QStringLiteral(" FOR UPDATE"); }
    /* The server releases the advisory lock at commit or rollback, so no unlock statement is
       needed; a second transaction asking for the same key blocks until then. */
    QString exclusiveLockStatement(qint64 key) const override
    {
        return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(key);
    }
    QStringList schemaLockStatements() const override;
    QString indexExistsQuery() const override
    {
        /* PostgreSQL folds unquoted index names to lower case, so the bound name is lowered to
           match what the catalog holds. */
        return QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = lower(:name)");
    }
    QString indexNamesQuery() const override
    {
        return QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
    }
    QStringList rowVersionTrigger(const QString &table, const QString &keyColumn,
                                  const QString &versionColumn) const override;
    QStringList containsIndexStatements(QSqlDatabase &db, const ContainsIndex &index) const override;
    QString containsIndexCondition(const QSqlDatabase &db, const ContainsIndex &index, const QList<int> &positions,
                                   const QString &key, const QString &like, const QString &placeholder,
                                   QVariantMap *binds) const override;
    QString widenTextColumn(const QString &table, const QString &column, int size) const override;
    bool connectionAlive(QSqlDatabase &db) const override;
    QStringList tableNames(QSqlDatabase &db) const override;
    QString beginSnapshot() const override
    {
        /* Under REPEATABLE READ every statement of the transaction sees the snapshot taken at its
           first query, and READ ONLY refuses any write made inside it. */
        return QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    }
    QStringList emptyTables(const QStringList &tables) const override;
    QStringList followHighestKey(const QString &table, const QString &keyColumn) const override;
    QStringList compactStatements(const QStringList &tables) const override
    {
        /* VACUUM cannot run inside a transaction block. An empty list leaves a bare VACUUM
           (ANALYZE), which covers every table of the current database. */
        return {QStringLiteral("VACUUM (ANALYZE) %1").arg(tables.join(QStringLiteral(", ")))};
    }
    QString storedSizeQuery() const override { return QStringLiteral("SELECT pg_database_size(current_database())"); }
    bool isUniqueViolation(const QSqlError &error) const override;
};
