/*
 * Implements the SqlChecks helpers on top of the two hooks that subclasses supply: write for
 * statements where only success matters, and read for statements whose rows are walked. run and
 * the readers turn a refused statement into a Qt Test failure carrying the SQL and the error text,
 * while attempt reports the refusal only through its result. DataModuleChecks routes both hooks
 * through the data module's connection.
 */
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

namespace {

// Records the failure on the current test and returns false, so it can be chained after || and is
// only reached when the statement failed.
bool failed(const QString &sql, const QSqlError &error)
{
    QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, error.text())), __FILE__, __LINE__);
    return false;
}

} // namespace

bool SqlChecks::run(const QString &sql, const QVariantMap &binds)
{
    QSqlError error;
    return write(sql, binds, &error) || failed(sql, error);
}

bool SqlChecks::attempt(const QString &sql, const QVariantMap &binds)
{
    QSqlError error;
    return write(sql, binds, &error);
}

bool SqlChecks::readOrFail(QSqlQuery &query, const QString &sql, const QVariantMap &binds)
{
    QSqlError error;
    return read(query, sql, binds, &error) || failed(sql, error);
}

QVariant SqlChecks::scalar(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query(connection());
    // && binds before ?:, so both readOrFail and next must succeed; a failed statement or no row
    // gives an invalid QVariant, which count turns into 0.
    return readOrFail(query, sql, binds) && query.next() ? query.value(0) : QVariant();
}

QVariantMap SqlChecks::row(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query(connection());
    QVariantMap values;
    if (!readOrFail(query, sql, binds) || !query.next())
        return values;
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        values.insert(record.fieldName(c).toLower(), query.value(c));
    if (query.next())
        values.clear();
    return values;
}

QList<QVariantList> SqlChecks::rows(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query(connection());
    QList<QVariantList> all;
    if (!readOrFail(query, sql, binds))
        return all;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList values;
        for (int c = 0; c < columns; ++c)
            values << query.value(c);
        all << values;
    }
    return all;
}

QVariantList SqlChecks::column(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query(connection());
    QVariantList values;
    if (!readOrFail(query, sql, binds))
        return values;
    while (query.next())
        values << query.value(0);
    return values;
}

bool SqlChecks::addCustomer(const QVariantMap &columns)
{
    QStringList names;
    QStringList placeholders;
    QVariantMap binds;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        // The placeholder is the lower-cased column name: {"CustCode": "C1"} becomes insert into
        // custom (CustCode) values (:custcode) with :custcode bound to C1.
        placeholders << QLatin1Char(':') + it.key().toLower();
        binds.insert(placeholders.last(), it.value());
    }
    return run(QStringLiteral("insert into custom (%1) values (%2)").arg(names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
               binds);
}

bool DataModuleChecks::write(const QString &sql, const QVariantMap &binds, QSqlError *error)
{
    return m_data.execute(sql, binds, error);
}

bool DataModuleChecks::read(QSqlQuery &query, const QString &sql, const QVariantMap &binds, QSqlError *error)
{
    return m_data.connection().exec(query, sql, binds, DbConnection::Access::Read, error);
}
