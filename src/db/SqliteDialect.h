/*
 * Supplies the SQLite forms of the statements and clauses the data layer asks its dialect for:
 * column types, case-insensitive matching, write and snapshot transactions, index and integrity
 * queries, and storage upkeep. Row locking, schema locks and column widening come back empty, so a
 * caller must treat an empty string or list as nothing to run.
 */
#pragma once

#include "SqlDialect.h"

class SqliteDialect : public SqlDialect
{
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    QString columnType(ColumnType type, int size) const override;
    bool prepareConnection(QSqlDatabase &db, QString *error) const override;
    QString likeIgnoringCase(const QString &expr, const QString &placeholder) const override;
    QString textLength(const QString &expr) const override { return QStringLiteral("length(%1)").arg(expr); }
    QString numberAsText(const QString &expr) const override;
    QString yearMonth(const QString &expr) const override;
    // IMMEDIATE takes SQLite's write lock at BEGIN, so a second writer waits or fails at the start
    // rather than at its first write inside the transaction.
    QString beginWriteTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString lockRowsClause() const override { return QString(); }
    QString exclusiveLockStatement(qint64) const override { return QString(); }
    QStringList schemaLockStatements() const override { return {}; }
    // Both sides are lowered, so a caller's :name matches whatever case the index was created
    // with.
    QString indexExistsQuery() const override
    {
        return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(:name)");
    }
    // A contains index is a virtual table.
    QString indexNamesQuery() const override
    {
        return QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index' OR sql LIKE 'CREATE VIRTUAL TABLE%'");
    }
    QStringList rowVersionTrigger(const QString &table, const QString &keyColumn,
                                  const QString &versionColumn) const override;
    QStringList containsIndexStatements(QSqlDatabase &db, const ContainsIndex &index) const override;
    QString containsIndexCondition(const QSqlDatabase &db, const ContainsIndex &index, const QList<int> &positions,
                                   const QString &key, const QString &like, const QString &placeholder,
                                   QVariantMap *binds) const override;
    QString widenTextColumn(const QString &, const QString &, int) const override { return QString(); }
    bool connectionAlive(QSqlDatabase &) const override { return true; }
    // False because in SQLite a failed statement leaves the transaction open; the import reads
    // this to decide whether each statement needs its own savepoint.
    bool failedStatementAbortsTransaction() const override { return false; }
    bool errorMayEndTransaction(const QSqlError &error) const override;
    bool prepareStorage(QSqlDatabase &db, QString *error) const override;
    void beforeClose(QSqlDatabase &db) const override;
    void beginBulkLoad(QSqlDatabase &db) const override;
    void endBulkLoad(QSqlDatabase &db) const override;
    // The snapshot is taken by the first read of the transaction.
    QString beginSnapshot() const override { return QStringLiteral("BEGIN"); }
    // VACUUM rebuilds the whole file whatever tables are named, so the list is ignored.
    QStringList compactStatements(const QStringList &) const override { return {QStringLiteral("VACUUM")}; }
    QString storedSizeQuery() const override
    {
        // The file's size in bytes: for example 1000 pages of 4096 bytes give 4096000.
        return QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    }
    QString integrityCheck(Scrutiny scrutiny) const override
    {
        // Schema checks only the schema table and Pages runs the quick check over everything;
        // Thorough falls through to integrity_check, which also compares indexes with their
        // tables.
        switch (scrutiny) {
        case Scrutiny::Schema: return QStringLiteral("PRAGMA quick_check(sqlite_schema)");
        case Scrutiny::Pages: return QStringLiteral("PRAGMA quick_check");
        case Scrutiny::Thorough: break;
        }
        return QStringLiteral("PRAGMA integrity_check");
    }
    bool isUniqueViolation(const QSqlError &error) const override;
};
