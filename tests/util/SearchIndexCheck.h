#pragma once

#include "SqlDialect.h"
#include "TableDefinitions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <algorithm>

// A "contains" search seen from the database: what the indexed condition finds beside what
// the plain LIKE alone finds, and whether the engine looks the key up instead of reading
// the whole table. Without an index named, the customers' is meant.
namespace SearchIndexCheck {

// Takes the search indexes away, as a database of a program from before there were any.
inline QStringList dropIndexStatements(const QString &engine)
{
    QStringList statements;
    for (const ContainsIndex *index : searchIndexes()) {
        const QString name = index->name();
        if (engine != QLatin1String("sqlite")) {
            statements << QStringLiteral("DROP INDEX ") + name;
            continue;
        }
        const QString trigger = QStringLiteral("DROP TRIGGER tr_%1_").arg(name.section(QLatin1Char('_'), 0, -2));
        statements << trigger + QStringLiteral("insert") << trigger + QStringLiteral("update")
                   << trigger + QStringLiteral("delete") << QStringLiteral("DROP TABLE ") + name;
    }
    return statements;
}

// Whether the engine's index can look key up: SQLite's holds single characters too, the
// server's pairs of them (and not a key whose lower case is longer than itself).
inline bool canLookUp(const QString &engine, const QString &key)
{
    return engine == QLatin1String("sqlite") || (key.toUcs4().size() >= 2 && key.toLower().size() == key.size());
}

inline QSqlQuery run(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query(db);
    if (binds.isEmpty()) {
        if (!query.exec(sql))
            qWarning() << sql << query.lastError().text();
        return query;
    }
    if (!query.prepare(sql))
        qWarning() << sql << query.lastError().text();
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (!query.exec())
        qWarning() << sql << query.lastError().text();
    return query;
}

// The values of returned of the rows of index's table whose columns contain key, sorted;
// through the index or by the LIKE alone.
inline QStringList values(QSqlDatabase db, const SqlDialect &dialect, const ContainsIndex &index, const QString &returned,
                          const QStringList &columns, const QString &key, bool indexed)
{
    QVariantMap binds;
    QString condition;
    if (indexed) {
        condition = index.contains(dialect, db, columns, key, QStringLiteral(":key"), &binds);
    } else {
        QStringList likes;
        for (const QString &column : columns)
            likes << dialect.likeIgnoringCase(column, QStringLiteral(":key"));
        condition = likes.join(QStringLiteral(" OR "));
        binds.insert(QStringLiteral(":key"), QLatin1Char('%') + SqlDialect::escapeLike(key) + QLatin1Char('%'));
    }
    QSqlQuery query = run(db, QStringLiteral("select %1 from %2 where ").arg(returned, index.table) + condition, binds);
    QStringList found;
    while (query.next())
        found << query.value(0).toString();
    found.sort();
    return found;
}

// The customers' codes.
inline QStringList codes(QSqlDatabase db, const SqlDialect &dialect, const QStringList &columns, const QString &key,
                         bool indexed)
{
    return values(db, dialect, customerSearchIndex(), QStringLiteral("CustCode"), columns, key, indexed);
}

// Whether the search of key in columns looks it up in the index.
inline bool usesIndex(QSqlDatabase db, const SqlDialect &dialect, const ContainsIndex &index, const QStringList &columns,
                      const QString &key)
{
    QVariantMap binds;
    const QString condition = index.contains(dialect, db, columns, key, QStringLiteral(":key"), &binds);
    const bool postgres = dialect.name() == QLatin1String("PostgreSQL");
    // A few rows are read whole (or along the key's index) sooner than looked up: asked to
    // avoid both, the server shows whether it can look the key up at all.
    if (postgres) {
        QSqlQuery(db).exec(QStringLiteral("SET enable_seqscan = off"));
        QSqlQuery(db).exec(QStringLiteral("SET enable_indexscan = off"));
    }
    QString sql = QStringLiteral("select %1 from %2 where ").arg(index.keyColumn, index.table) + condition;
    if (postgres) {
        // The server explains no statement with parameters: the test's keys go in as literals,
        // the longest names first so that no name is cut out of a longer one.
        QStringList names = binds.keys();
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &name : names)
            sql.replace(name, QLatin1Char('\'') + binds.value(name).toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
        binds.clear();
    }
    QSqlQuery plan = run(db, (postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, binds);
    QString text;
    while (plan.next())
        text += plan.value(postgres ? 0 : 3).toString() + QLatin1Char('\n');
    if (postgres) {
        QSqlQuery(db).exec(QStringLiteral("RESET enable_seqscan"));
        QSqlQuery(db).exec(QStringLiteral("RESET enable_indexscan"));
    }
    // SQLite's plan names a pass over every row "SCAN custom", PostgreSQL's "Seq Scan".
    const QStringList steps = text.split(QLatin1Char('\n'));
    const bool looksUp = text.contains(index.name(), Qt::CaseInsensitive) && !steps.contains(QStringLiteral("SCAN ") + index.table)
        && !text.contains(QStringLiteral("Seq Scan on ") + index.table.toLower());
    if (!looksUp)
        qWarning().noquote() << sql << '\n' << text;
    return looksUp;
}

inline bool usesIndex(QSqlDatabase db, const SqlDialect &dialect, const QStringList &columns, const QString &key)
{
    return usesIndex(db, dialect, customerSearchIndex(), columns, key);
}

} // namespace SearchIndexCheck
