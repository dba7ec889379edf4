/*
 * Picks the dialect for a connection by its driver and holds the defaults that dialects may
 * override. Static helpers for money sums in cents and for LIKE escaping are shared by every
 * engine.
 */
#include "SqlDialect.h"

#include "PostgresDialect.h"
#include "SqliteDialect.h"

std::unique_ptr<SqlDialect> SqlDialect::forDatabase(const QSqlDatabase &db)
{
    // Only the QSQLITE and QPSQL drivers are recognised; any other yields null, which callers must
    // check.
    if (db.driverName() == QLatin1String("QSQLITE"))
        return std::make_unique<SqliteDialect>();
    if (db.driverName() == QLatin1String("QPSQL"))
        return std::make_unique<PostgresDialect>();
    return nullptr;
}

bool SqlDialect::prepareStorage(QSqlDatabase &, QString *) const
{
    return true;
}

void SqlDialect::beforeClose(QSqlDatabase &) const {}

void SqlDialect::beginBulkLoad(QSqlDatabase &) const {}

void SqlDialect::endBulkLoad(QSqlDatabase &) const {}

QStringList SqlDialect::tableNames(QSqlDatabase &db) const
{
    QStringList names;
    // Lowered so that names compare alike whatever case the engine reports them in.
    for (const QString &table : db.tables())
        names << table.toLower();
    return names;
}

QStringList SqlDialect::emptyTables(const QStringList &tables) const
{
    QStringList statements;
    for (const QString &table : tables)
        statements << QStringLiteral("DELETE FROM %1").arg(table);
    return statements;
}

QStringList SqlDialect::followHighestKey(const QString &, const QString &) const
{
    return {};
}

QString SqlDialect::sumInCents(const QString &expr)
{
    // Rounded per row before summing, so 0.1 and 0.2 add as 10 + 20 = 30 cents exactly.
    return QStringLiteral("SUM(CAST(ROUND(%1 * 100) AS BIGINT))").arg(expr);
}

qint64 SqlDialect::cents(const QVariant &value)
{
    // 12.5 gives 1250.
    return qRound64(value.toDouble() * 100);
}

QVariant SqlDialect::fromCents(const QVariant &cents)
{
    // Numbers of PostgreSQL's NUMERIC come as text.
    return cents.isNull() ? QVariant() : QVariant(double(cents.toLongLong()) / 100);
}

QString SqlDialect::escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // Pairs with the ESCAPE '\' of likeIgnoringCase: "5%_off" becomes "5\%\_off".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}
