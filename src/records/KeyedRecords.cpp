/*
 * Adds, edits and deletes rows of one table keyed by one field, each in its own transaction on the
 * TFrm_Data connection. add() and edit() share write(), which checks field lengths, copies
 * configured columns from the locked customer row into the fields, then inserts or updates under a
 * version check. remove() locks the row, calls the beforeRemove() hook and deletes. Failures
 * inside a transaction go through fail(), which rolls back and sets the outcome.
 */
#include "KeyedRecords.h"

#include "TFrm_Data.h"
#include "TableDefinitions.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
// The key column of the custom table, used to find the customer whose columns are copied.
const QString CustomerKey = QStringLiteral("CustID");
}

// Each entry of copies pairs a field of this table (first) with the custom column it is copied
// from (second).
KeyedRecords::KeyedRecords(TFrm_Data &data, const QString &table, const QString &keyField, const CustomerCopies &copies)
    : m_data(data), m_table(table), m_keyField(keyField), m_copies(copies)
{
}

WriteResult KeyedRecords::add(const QVariant &customerKey, const Fields &fields)
{
    // An invalid key makes write() insert rather than update.
    return write(QVariant(), QVariant(), customerKey, fields);
}

WriteResult KeyedRecords::edit(const QVariant &key, const QVariant &version, const QVariant &customerKey,
                               const Fields &fields)
{
    return write(key, version, customerKey, fields);
}

WriteResult KeyedRecords::fail(WriteResult result, WriteResult::Outcome outcome)
{
    m_data.rollback();
    result.outcome = outcome;
    return result;
}

WriteResult KeyedRecords::refused(WriteResult result)
{
    // A unique index rejecting the row gives Duplicate; any other refusal is Failed.
    return fail(result, m_data.dialect().isUniqueViolation(result.error) ? WriteResult::Outcome::Duplicate
                                                                          : WriteResult::Outcome::Failed);
}

bool KeyedRecords::copyFromCustomer(const QVariant &customerKey, Fields *fields, bool *found, QSqlError *error)
{
    QStringList columns;
    for (const auto &copy : std::as_const(m_copies))
        columns << copy.second;
    QSqlQuery customer(m_data.database());
    // The lock clause holds the customer row so it cannot change or vanish between this read and
    // the commit.
    const QString sql = QStringLiteral("SELECT %1 FROM custom WHERE %2 = :id").arg(columns.join(QStringLiteral(", ")), CustomerKey)
                      + m_data.dialect().lockRowsClause();
    if (!m_data.connection().exec(customer, sql, {{QStringLiteral(":id"), customerKey}}, DbConnection::Access::Read, error))
        return false;
    *found = customer.next();
    for (int i = 0; *found && i < m_copies.size(); ++i)
        fields->append({m_copies[i].first, customer.value(i)});
    return true;
}

WriteResult KeyedRecords::write(const QVariant &key, const QVariant &version, const QVariant &customerKey, Fields fields)
{
    // Lengths are checked before any transaction opens, so a value that is too long returns
    // without touching the database.
    WriteResult result = WriteResult::checkLengths(m_table, fields);
    if (!result.done())
        return result;
    // From here every early return reports Failed unless it sets another outcome.
    result.outcome = WriteResult::Outcome::Failed;
    if (!m_data.beginTransaction(&result.error))
        return result;
    if (!m_copies.isEmpty()) {
        bool found = false;
        if (!copyFromCustomer(customerKey, &fields, &found, &result.error))
            return fail(result, WriteResult::Outcome::Failed);
        if (!found)
            return fail(result, WriteResult::Outcome::CustomerGone);
    }

    QStringList columns;
    QStringList placeholders;
    QVariantMap binds;
    for (int i = 0; i < fields.size(); ++i) {
        columns << fields[i].first;
        placeholders << QStringLiteral(":f%1").arg(i);
        binds.insert(placeholders.last(), fields[i].second);
    }
    // edit() with an invalid key also takes this insert path.
    if (!key.isValid()) {
        QSqlQuery insert(m_data.database());
        if (!m_data.connection().exec(insert,
                                      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(m_table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                                      binds, DbConnection::Access::Write, &result.error))
            return refused(result);
        result.key = insert.lastInsertId();
    } else {
        result.key = key;
        QStringList assignments;
        for (int i = 0; i < columns.size(); ++i)
            assignments << QStringLiteral("%1 = %2").arg(columns[i], placeholders[i]);
        // The :as_ placeholders cannot clash with the :fN ones. COALESCE lets a row whose version
        // is null match a loaded version of 0, and a null version passed in also becomes 0.
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :as_key AND COALESCE(%4, 0) = :as_version")
                                .arg(m_table, assignments.join(QStringLiteral(", ")), m_keyField,
                                     QString::fromLatin1(RowVersionColumn));
        binds.insert(QStringLiteral(":as_key"), key);
        binds.insert(QStringLiteral(":as_version"), version.toLongLong());
        int rowsAffected = 0;
        if (!m_data.execute(sql, binds, &result.error, &rowsAffected))
            return refused(result);
        // No row updated means the key or the version no longer matched; the probe tells which: a
        // row still there was changed, a missing one was deleted.
        if (rowsAffected == 0) {
            QSqlQuery probe(m_data.database());
            if (!m_data.connection().exec(probe, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :k").arg(m_table, m_keyField),
                                          {{QStringLiteral(":k"), key}}, DbConnection::Access::Read, &result.error))
                return fail(result, WriteResult::Outcome::Failed);
            return fail(result, probe.next() ? WriteResult::Outcome::ChangedElsewhere : WriteResult::Outcome::DeletedElsewhere);
        }
    }
    if (!m_data.commit(&result.error))
        return fail(result, WriteResult::Outcome::Failed);
    result.outcome = WriteResult::Outcome::Done;
    return result;
}

// Does nothing and succeeds; it runs inside remove()'s transaction, after the row is locked and
// before the delete.
bool KeyedRecords::beforeRemove(const QVariant &, QSqlError *)
{
    return true;
}

WriteResult KeyedRecords::remove(const QVariant &key)
{
    WriteResult result;
    result.key = key;
    if (!m_data.beginTransaction(&result.error))
        return result;
    QSqlQuery row(m_data.database());
    // Locks the row first, so a row deleted by another workstation gives DeletedElsewhere rather
    // than a delete of nothing; no version is checked.
    if (!m_data.connection().exec(row,
                                  QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :key").arg(m_table, m_keyField)
                                      + m_data.dialect().lockRowsClause(),
                                  {{QStringLiteral(":key"), key}}, DbConnection::Access::Read, &result.error))
        return fail(result, WriteResult::Outcome::Failed);
    if (!row.next())
        return fail(result, WriteResult::Outcome::DeletedElsewhere);
    if (!beforeRemove(key, &result.error)
        || !m_data.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(m_table, m_keyField),
                           {{QStringLiteral(":key"), key}}, &result.error))
        return fail(result, WriteResult::Outcome::Failed);
    if (!m_data.commit(&result.error))
        return fail(result, WriteResult::Outcome::Failed);
    result.outcome = WriteResult::Outcome::Done;
    return result;
}
