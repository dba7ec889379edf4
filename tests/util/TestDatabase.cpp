#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

bool exec(TFrm_Data &data, QSqlQuery &query, const QString &sql, const QVariantMap &binds)
{
    QSqlError error;
    if (data.connection().exec(query, sql, binds, DbConnection::Access::Read, &error))
        return true;
    QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, error.text())), __FILE__, __LINE__);
    return false;
}

} // namespace

void TestDatabase::run(const QString &sql, const QVariantMap &binds)
{
    QSqlError error;
    QVERIFY2(data.execute(sql, binds, &error), qPrintable(QStringLiteral("%1: %2").arg(sql, error.text())));
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query(data.database());
    return exec(data, query, sql, binds) && query.next() ? query.value(0) : QVariant();
}

QVariantMap TestDatabase::row(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery query(data.database());
    QVariantMap values;
    if (!exec(data, query, sql, binds) || !query.next())
        return values;
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        values.insert(record.fieldName(c).toLower(), query.value(c));
    if (query.next())
        values.clear();
    return values;
}
