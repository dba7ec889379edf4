/*
 * Writes goods rows of T_Goods together with the goods lines of T_BillDetail that refer to them by
 * code, each write in its own transaction on the shared DbConnection. insert(), update() and
 * remove() begin the transaction, check or lock the row, write, and end through
 * commitUnlessTaken() or a plain commit. Their early exits pass through rollback(), which hands
 * back the outcome it is given. The last database error is kept in m_error, cleared at the start
 * of each write and read through lastError().
 */
#include "GoodsCatalogue.h"

#include "DbConnection.h"
#include "TFrm_Data.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// The first column named GoodsCode in any letter case; empty when the record has none.
QString codeOf(const GoodsCatalogue::Record &record)
{
    for (const auto &field : record) {
        if (field.first.compare(QLatin1String("GoodsCode"), Qt::CaseInsensitive) == 0)
            return field.second.toString();
    }
    return QString();
}

// ":f0", ":f1", ... for the record's values, in its order.
QVariantMap bindsOf(const GoodsCatalogue::Record &record, QStringList *placeholders)
{
    QVariantMap binds;
    for (int i = 0; i < record.size(); ++i) {
        placeholders->append(QStringLiteral(":f%1").arg(i));
        binds.insert(placeholders->last(), record[i].second);
    }
    return binds;
}

} // namespace

GoodsCatalogue::GoodsCatalogue(TFrm_Data &data) : GoodsCatalogue(data.connection()) {}

bool GoodsCatalogue::findTaken(const QString &code, const QVariant &exceptKey, bool *taken)
{
    QSqlQuery query(m_connection.database());
    if (!m_connection.exec(query, QStringLiteral("select GoodsID from T_Goods where GoodsCode = :code"),
                           {{QStringLiteral(":code"), code}}, DbConnection::Access::Read, &m_error))
        return false;
    *taken = false;
    // With no exceptKey any row with the code counts; otherwise only a row whose key differs,
    // compared as integers. No row leaves taken false.
    while (query.next())
        *taken = *taken || exceptKey.isNull() || query.value(0).toLongLong() != exceptKey.toLongLong();
    return true;
}

bool GoodsCatalogue::categoryName(const QString &code, QString *name)
{
    // Cleared first, so a failed read and an unknown code both leave the name empty.
    name->clear();
    QSqlQuery query(m_connection.database());
    // Several categories with one code give the name of the lowest CategoryID.
    if (!m_connection.exec(query, QStringLiteral("select name from Goods_Category where code = :code order by CategoryID"),
                           {{QStringLiteral(":code"), code}}, DbConnection::Access::Read, &m_error))
        return false;
    if (query.next())
        *name = query.value(0).toString();
    return true;
}

bool GoodsCatalogue::linesUsing(const QVariant &key, int *lines, int *orders)
{
    QSqlQuery query(m_connection.database());
    // Lines are matched through the goods row's current code; count(distinct batch) gives the
    // installation orders. lines and orders stay untouched when this returns false.
    if (!m_connection.exec(query,
                           QStringLiteral("select count(*), count(distinct d.batch) from T_BillDetail d "
                                          "join T_Goods g on g.GoodsCode = d.GoodsCode where g.GoodsID = :key"),
                           {{QStringLiteral(":key"), key}}, DbConnection::Access::Read, &m_error)
        || !query.next())
        return false;
    *lines = query.value(0).toInt();
    *orders = query.value(1).toInt();
    return true;
}

bool GoodsCatalogue::execute(const QString &sql, const QVariantMap &binds)
{
    return m_connection.exec(sql, binds, &m_error);
}

// Returns the outcome unchanged so that each exit can be written as return rollback(...).
GoodsCatalogue::Outcome GoodsCatalogue::rollback(Outcome outcome)
{
    m_connection.rollback();
    return outcome;
}

bool GoodsCatalogue::readStored(const QVariant &key, QString *code, QVariant *version, Outcome *failure)
{
    QSqlQuery stored(m_connection.database());
    *failure = Outcome::Failed;
    if (!m_connection.exec(stored,
                                  QStringLiteral("select GoodsCode, RowVersion from T_Goods where GoodsID = :key")
                                      + m_connection.dialect().lockRowsClause(),
                                  {{QStringLiteral(":key"), key}}, DbConnection::Access::Read, &m_error))
        return false;
    *failure = Outcome::Gone;
    if (!stored.next())
        return false;
    *code = stored.value(0).toString();
    *version = stored.value(1);
    return true;
}

GoodsCatalogue::Outcome GoodsCatalogue::refused()
{
    // The unique index on the code: another workstation wrote it first, and the database
    // waited for that one's commit before refusing this row.
    return rollback(m_connection.dialect().isUniqueViolation(m_error) ? Outcome::CodeTaken : Outcome::Failed);
}

GoodsCatalogue::Outcome GoodsCatalogue::commitUnlessTaken(const QString &code)
{
    // Counted after the write, in its transaction: a database kept from an older version may
    // still lack the unique index (see the schema), and there the count is the guard.
    QSqlQuery count(m_connection.database());
    if (!m_connection.exec(count, QStringLiteral("select count(*) from T_Goods where GoodsCode = :code"),
                           {{QStringLiteral(":code"), code}}, DbConnection::Access::Read, &m_error)
        || !count.next())
        return rollback(Outcome::Failed);
    // More than one row, this one included, means another workstation stored the same code
    // meanwhile.
    if (count.value(0).toInt() > 1)
        return rollback(Outcome::CodeTaken);
    // A commit error that is a unique violation on the code also becomes CodeTaken.
    return m_connection.commit(&m_error) ? Outcome::Written : refused();
}

GoodsCatalogue::Outcome GoodsCatalogue::insert(const Record &record, QVariant *key)
{
    m_error = QSqlError();
    QStringList columns, placeholders;
    for (const auto &field : record)
        columns << field.first;
    const QVariantMap binds = bindsOf(record, &placeholders);
    if (!m_connection.beginTransaction(&m_error))
        return Outcome::Failed;
    bool taken = false;
    // A null exceptKey makes any goods row with the code count as taken.
    if (!findTaken(codeOf(record), QVariant(), &taken))
        return rollback(Outcome::Failed);
    if (taken)
        return rollback(Outcome::CodeTaken);
    QSqlQuery insert(m_connection.database());
    if (!m_connection.exec(insert,
                           QStringLiteral("insert into T_Goods (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                           binds, DbConnection::Access::Write, &m_error))
        return refused();
    *key = insert.lastInsertId();
    return commitUnlessTaken(codeOf(record));
}

GoodsCatalogue::Outcome GoodsCatalogue::update(const QVariant &key, const QVariant &version, const Record &record)
{
    m_error = QSqlError();
    QStringList placeholders, assignments;
    QVariantMap binds = bindsOf(record, &placeholders);
    for (int i = 0; i < record.size(); ++i)
        assignments << record[i].first + QStringLiteral(" = ") + placeholders[i];
    binds.insert(QStringLiteral(":key"), key);
    const QString newCode = codeOf(record);
    if (!m_connection.beginTransaction(&m_error))
        return Outcome::Failed;
    QString storedCode;
    QVariant storedVersion;
    Outcome failure;
    // Locks the row until commit or rollback, so no other workstation can change its code or
    // version between this check and the writes below.
    if (!readStored(key, &storedCode, &storedVersion, &failure))
        return rollback(failure);
    // Versions are compared as integers: a loaded version of 7 against a stored 8 means another
    // write came first, and nothing is changed.
    if (storedVersion.toLongLong() != version.toLongLong())
        return rollback(Outcome::ChangedElsewhere);
    // The code is looked up only when it changes, and the row's own key is excluded, so keeping
    // one's own code is never a clash.
    if (newCode != storedCode) {
        bool taken = false;
        if (!findTaken(newCode, key, &taken))
            return rollback(Outcome::Failed);
        if (taken)
            return rollback(Outcome::CodeTaken);
    }
    if (!execute(QStringLiteral("update T_Goods set %1 where GoodsID = :key").arg(assignments.join(QStringLiteral(", "))), binds))
        return refused();
    // Exact comparison: a code differing only in letter case is another code.
    if (newCode == storedCode)
        return m_connection.commit(&m_error) ? Outcome::Written : rollback(Outcome::Failed);
    // Moves every goods line from the stored code to the new one, before the count that guards the
    // new code.
    if (!execute(QStringLiteral("update T_BillDetail set GoodsCode = :new where GoodsCode = :old"),
                 {{QStringLiteral(":new"), newCode}, {QStringLiteral(":old"), storedCode}}))
        return rollback(Outcome::Failed);
    return commitUnlessTaken(newCode);
}

GoodsCatalogue::Outcome GoodsCatalogue::remove(const QVariant &key)
{
    m_error = QSqlError();
    if (!m_connection.beginTransaction(&m_error))
        return Outcome::Failed;
    QString code;
    QVariant version;
    Outcome failure;
    // The code comes from the stored, locked row, so the lines deleted are those of the code as it
    // is now; the version is not compared.
    if (!readStored(key, &code, &version, &failure))
        return rollback(failure);
    // The lines go before the goods row; either delete failing rolls both back.
    if (!execute(QStringLiteral("delete from T_BillDetail where GoodsCode = :code"), {{QStringLiteral(":code"), code}})
        || !execute(QStringLiteral("delete from T_Goods where GoodsID = :key"), {{QStringLiteral(":key"), key}}))
        return rollback(Outcome::Failed);
    return m_connection.commit(&m_error) ? Outcome::Written : rollback(Outcome::Failed);
}
