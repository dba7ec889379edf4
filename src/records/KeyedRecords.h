#pragma once

#include "WriteResult.h"

#include <QPair>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVector>

class TFrm_Data;

// The writes of one kind of record that belongs to a customer (a return visit, an order, a
// complaint): one row keyed by its own column, each write one transaction. An edit writes
// over the row only while it is still as it was loaded (its update count), and a record is
// written only while its customer exists, with the customer's columns as stored at that
// moment. Texts longer than their columns are refused before anything is written.
class KeyedRecords
{
public:
    using Fields = RecordFields;
    // Columns of a record taken from its customer's row: record column, customer column.
    using CustomerCopies = QVector<QPair<QString, QString>>;

    KeyedRecords(TFrm_Data &data, const QString &table, const QString &keyField, const CustomerCopies &copies);
    virtual ~KeyedRecords() = default;

    QString table() const { return m_table; }

    // Adds fields as a new record of the customer keyed customerKey.
    WriteResult add(const QVariant &customerKey, const Fields &fields);
    // Writes fields over the record keyed key while it is still at version (its update count
    // as loaded); the customer's columns are read again from the customer keyed customerKey.
    WriteResult edit(const QVariant &key, const QVariant &version, const QVariant &customerKey, const Fields &fields);
    // Deletes the record keyed key.
    WriteResult remove(const QVariant &key);

protected:
    // Inside the deleting transaction, the row locked and about to go; false (with the error)
    // undoes the deletion.
    virtual bool beforeRemove(const QVariant &key, QSqlError *error);

    TFrm_Data &m_data;

private:
    WriteResult write(const QVariant &key, const QVariant &version, const QVariant &customerKey, Fields fields);
    // Reads the customer's columns inside the write transaction; found is false when the
    // customer is gone.
    bool copyFromCustomer(const QVariant &customerKey, Fields *fields, bool *found, QSqlError *error);
    WriteResult fail(WriteResult result, WriteResult::Outcome outcome);
    // A write the database refused: a unique value taken is Duplicate.
    WriteResult refused(WriteResult result);

    QString m_table;
    QString m_keyField;
    CustomerCopies m_copies;
};
