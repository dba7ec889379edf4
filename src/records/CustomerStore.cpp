/*
 * Adds, edits and removes customers in the custom table, each inside one transaction that fail
 * rolls back or commit closes, and reports how it ended as a Result with an Outcome. add takes a
 * lock, checks that the code and name are free, draws a daily order number and inserts the row.
 * edit locks the stored row, checks its version and carries a changed code or name into contact,
 * T_Schedule and T_Bill. remove deletes the customer together with the rows that carry its code.
 * Pending goods lines are written in the same transaction, tagged with the order's batch number.
 */
#include "CustomerStore.h"

#include "DailyNumbers.h"
#include "DataSet.h"
#include "HzSpell.h"
#include "TFrm_Data.h"

#include <QSqlQuery>
#include <QStringList>
#include <tuple>

namespace {

// Held by the transaction that adds a customer, so that the name checked is still free when
// the customer is stored and no two customers receive the same order number.
constexpr qint64 AddCustomerLockKey = 7263514002;

const QString CodeColumn = QStringLiteral("CustCode");
const QString NameColumn = QStringLiteral("Company");
const QString NumberColumn = QStringLiteral("batch");

// ":column" for each column of the record.
QVariantMap bindsOf(const CustomerStore::Record &record)
{
    QVariantMap binds;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        binds.insert(QLatin1Char(':') + it.key(), it.value());
    return binds;
}

// The pinyin columns follow the name wherever it is written: the initials of its customary
// reading, which printed lists show, and those of all its common readings, which the name
// search looks in.
CustomerStore::Record withPinyin(CustomerStore::Record record)
{
    // A record without a name column gets no pinyin columns, so an update built from it leaves the
    // stored ones as they are.
    if (record.contains(NameColumn)) {
        const QString name = record.value(NameColumn).toString();
        record.insert(QStringLiteral("pinyin"), THzSpell::PinyinInitials(name).trimmed());
        record.insert(QStringLiteral("pinyin_readings"), THzSpell::InitialsReadings(name));
    }
    return record;
}

} // namespace

bool CustomerStore::execute(const QString &sql, const QVariantMap &binds, Result *result)
{
    return m_data.execute(sql, binds, &result->error);
}

CustomerStore::Result CustomerStore::fail(Result result, Outcome outcome)
{
    // Every path through fail undoes the whole transaction, so nothing of a refused add, edit or
    // remove stays.
    m_data.rollback();
    result.outcome = outcome;
    return result;
}

CustomerStore::Result CustomerStore::commit(Result result, DataSet *lines)
{
    bool unknown = false;
    if (!m_data.commit(&result.error, &unknown)) {
        // When the connection cannot tell whether the commit took effect, the caller gets
        // OutcomeUnknown rather than Failed.
        result.outcome = unknown ? Outcome::OutcomeUnknown : Outcome::Failed;
        return result;
    }
    result.outcome = Outcome::Done;
    // Lines are told their changes are stored only after a successful commit; a failed one leaves
    // them pending to be written again.
    if (lines)
        lines->pendingChangesWritten();
    // The new RowVersion is read for the caller's next edit; if it cannot be read, version stays
    // empty while the outcome stays Done.
    QSqlQuery stored(m_data.database());
    if (m_data.connection().exec(stored, QStringLiteral("select RowVersion from custom where CustID = :id"),
                                 {{QStringLiteral(":id"), result.key}})
        && stored.next())
        result.version = stored.value(0);
    return result;
}

bool CustomerStore::taken(const QString &column, const QVariant &value, const QVariant &exceptKey, bool *isTaken,
                          Result *result)
{
    QSqlQuery query(m_data.database());
    // column goes into the text as is, so it must be one of this file's column names; the value
    // itself is bound.
    QString sql = QStringLiteral("select CustID from custom where %1 = :value").arg(column);
    QVariantMap binds{{QStringLiteral(":value"), value}};
    // exceptKey leaves out the customer being edited, so keeping its own code is not a clash.
    if (exceptKey.isValid()) {
        sql += QStringLiteral(" and CustID <> :id");
        binds.insert(QStringLiteral(":id"), exceptKey);
    }
    if (!m_data.connection().exec(query, sql, binds, DbConnection::Access::Read, &result->error))
        return false;
    *isTaken = query.next();
    return true;
}

bool CustomerStore::writeLines(DataSet *lines, const QString &batch, Result *result)
{
    // No lines, or lines written without error, count as success; each written line gets the order
    // number in batch.
    if (!lines || lines->writePendingChanges({{NumberColumn, batch}}))
        return true;
    result->error = lines->lastError();
    return false;
}

CustomerStore::Result CustomerStore::add(Record record, const QDate &orderDay, DataSet *lines)
{
    Result result;
    // Only lines the operator added or changed are written, and read again afterwards.
    if (lines && !lines->hasPendingChanges())
        lines = nullptr;
    if (!m_data.beginTransaction(&result.error))
        return result;
    const QString lock = m_data.dialect().exclusiveLockStatement(AddCustomerLockKey);
    // An empty lock statement means the dialect offers none, and the add goes on without the lock.
    if (!lock.isEmpty() && !execute(lock, {}, &result))
        return fail(result, Outcome::Failed);
    // The code is compared without its surrounding blanks, and stored as typed.
    for (const auto &[column, value, outcome] :
         {std::tuple{CodeColumn, QVariant(record.value(CodeColumn).toString().trimmed()), Outcome::CodeTaken},
          std::tuple{NameColumn, record.value(NameColumn), Outcome::NameTaken}}) {
        bool isTaken = false;
        if (!taken(column, value, QVariant(), &isTaken, &result))
            return fail(result, Outcome::Failed);
        if (isTaken)
            return fail(result, outcome);
    }
    result.orderNumber = DailyNumbers::next(m_data, QStringLiteral("custom"), NumberColumn, orderKind(), orderDay,
                                            nullptr, &result.error);
    // An empty number means none could be drawn, and the add is refused.
    if (result.orderNumber.isEmpty())
        return fail(result, Outcome::Failed);
    record.insert(NumberColumn, result.orderNumber);
    // The number is inserted before withPinyin, so both it and the pinyin columns end up in the
    // insert's column list.
    record = withPinyin(std::move(record));

    QSqlQuery insert(m_data.database());
    // The insert lists exactly the record's keys, so columns the record lacks take their table
    // defaults.
    const QStringList columns = record.keys();
    QStringList placeholders;
    for (const QString &column : columns)
        placeholders << QLatin1Char(':') + column;
    if (!m_data.connection().exec(insert,
                                  QStringLiteral("insert into custom (%1) values (%2)")
                                      .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                                  bindsOf(record), DbConnection::Access::Write, &result.error))
        return fail(result, Outcome::Failed);
    // lastInsertId gives the new CustID, which commit uses to read back the RowVersion.
    result.key = insert.lastInsertId();
    if (!writeLines(lines, result.orderNumber, &result))
        return fail(result, Outcome::Failed);
    return commit(result, lines);
}

CustomerStore::Result CustomerStore::edit(const QVariant &key, const QVariant &version, const Record &typed,
                                          DataSet *lines)
{
    const Record record = withPinyin(typed);
    Result result;
    result.key = key;
    if (lines && !lines->hasPendingChanges())
        lines = nullptr;
    if (!m_data.beginTransaction(&result.error))
        return result;
    // The customer as stored now, locked until the end: its code is what its records carry.
    QSqlQuery stored(m_data.database());
    // The lock clause holds the row until the end of the transaction, so the version checked below
    // stays the one the update replaces.
    if (!m_data.connection().exec(stored,
                                  QStringLiteral("select CustCode, Company, RowVersion from custom where CustID = :id")
                                      + m_data.dialect().lockRowsClause(),
                                  {{QStringLiteral(":id"), key}}, DbConnection::Access::Read, &result.error))
        return fail(result, Outcome::Failed);
    if (!stored.next())
        return fail(result, Outcome::DeletedElsewhere);
    // Versions are compared as integers: an expected 5 against a stored 6 means someone saved in
    // between, and nothing is written.
    if (stored.value(2).toLongLong() != version.toLongLong())
        return fail(result, Outcome::ChangedElsewhere);
    const QString storedCode = stored.value(0).toString();
    const QString storedName = stored.value(1).toString();
    const QString newCode = record.value(CodeColumn).toString();
    const QString newName = record.value(NameColumn).toString();
    if (newCode != storedCode) {
        bool isTaken = false;
        // Only a changed code is checked, looked up without its blanks and excluding this
        // customer.
        if (!taken(CodeColumn, newCode.trimmed(), key, &isTaken, &result))
            return fail(result, Outcome::Failed);
        if (isTaken)
            return fail(result, Outcome::CodeTaken);
    }

    QStringList assignments;
    QVariantMap binds = bindsOf(record);
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        assignments << QStringLiteral("%1 = :%1").arg(it.key());
    // A placeholder of its own keeps the key apart from the placeholders of the record's columns.
    binds.insert(QStringLiteral(":as_key"), key);
    if (!execute(QStringLiteral("update custom set %1 where CustID = :as_key").arg(assignments.join(QStringLiteral(", "))),
                 binds, &result))
        return fail(result, Outcome::Failed);
    // The old code is replaced by the new one in each table that carries it, so the customer's
    // contacts, schedules and complaints follow.
    if (newCode != storedCode) {
        const QVariantMap moved{{QStringLiteral(":new"), newCode}, {QStringLiteral(":old"), storedCode}};
        for (const char *table : {"contact", "T_Schedule", "T_Bill"}) {
            if (!execute(QStringLiteral("update %1 set CustCode = :new where CustCode = :old").arg(QLatin1String(table)),
                         moved, &result))
                return fail(result, Outcome::Failed);
        }
    }
    if (newName != storedName) {
        // Rows are matched by newCode, so this runs after the code change above and also reaches
        // the rows just moved to the new code.
        const QVariantMap renamed{{QStringLiteral(":name"), newName}, {QStringLiteral(":code"), newCode}};
        for (const auto &[table, column] : {std::pair{"contact", "Company"}, std::pair{"T_Schedule", "Company"},
                                             std::pair{"T_Bill", "CustName"}}) {
            if (!execute(QStringLiteral("update %1 set %2 = :name where CustCode = :code")
                             .arg(QLatin1String(table), QLatin1String(column)),
                         renamed, &result))
                return fail(result, Outcome::Failed);
        }
    }
    // The lines are tagged with the record's batch value as the caller sent it.
    if (!writeLines(lines, record.value(NumberColumn).toString(), &result))
        return fail(result, Outcome::Failed);
    return commit(result, lines);
}

CustomerStore::Result CustomerStore::remove(const QVariant &key)
{
    Result result;
    result.key = key;
    if (!m_data.beginTransaction(&result.error))
        return result;
    // The code and number as stored now: another workstation may have changed them since the
    // list was read.
    QSqlQuery customer(m_data.database());
    if (!m_data.connection().exec(customer,
                                  QStringLiteral("select CustCode, batch from custom where CustID = :id")
                                      + m_data.dialect().lockRowsClause(),
                                  {{QStringLiteral(":id"), key}}, DbConnection::Access::Read, &result.error))
        return fail(result, Outcome::Failed);
    if (!customer.next())
        return fail(result, Outcome::DeletedElsewhere);
    const QVariantMap code{{QStringLiteral(":code"), customer.value(0)}};
    const QString batch = customer.value(1).toString();

    QStringList numbers{batch};
    QSqlQuery orders(m_data.database());
    if (!m_data.connection().exec(orders, QStringLiteral("select danhao from T_Schedule where CustCode = :code"), code,
                                  DbConnection::Access::Read, &result.error))
        return fail(result, Outcome::Failed);
    while (orders.next())
        numbers << orders.value(0).toString();
    // The customer's own number and those of its schedules go to DailyNumbers::keepIssued before
    // any row is deleted.
    if (!DailyNumbers::keepIssued(m_data, numbers, &result.error))
        return fail(result, Outcome::Failed);

    // Rows are matched by the code read under the lock, not by one the list showed.
    for (const char *table : {"contact", "T_Schedule", "T_Bill"}) {
        if (!execute(QStringLiteral("delete from %1 where CustCode = :code").arg(QLatin1String(table)), code, &result))
            return fail(result, Outcome::Failed);
    }
    // The goods lines of its order, unless another customer carries the same number (an
    // imported one, say); lines without a number belong to nobody in particular.
    if (!batch.trimmed().isEmpty()
        && !execute(QStringLiteral("delete from T_BillDetail where batch = :batch and not exists "
                                   "(select 1 from custom where batch = :batch and CustID <> :id)"),
                    {{QStringLiteral(":batch"), batch}, {QStringLiteral(":id"), key}}, &result))
        return fail(result, Outcome::Failed);
    // The customer row goes last, so the T_BillDetail check above still sees it and excludes it by
    // CustID.
    if (!execute(QStringLiteral("delete from custom where CustID = :id"), {{QStringLiteral(":id"), key}}, &result))
        return fail(result, Outcome::Failed);
    // Commit is done here rather than through commit, since there are no lines to mark and no
    // version to read of a deleted row.
    bool unknown = false;
    if (!m_data.commit(&result.error, &unknown)) {
        result.outcome = unknown ? Outcome::OutcomeUnknown : Outcome::Failed;
        return result;
    }
    result.outcome = Outcome::Done;
    return result;
}
