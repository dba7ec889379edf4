#pragma once

#include <QDate>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class DataSet;
class TFrm_Data;

// The writes of the customer register, each one transaction that is stored whole or not at
// all: a new customer with its installation order number and goods lines, an edit that
// carries a new code or name into the customer's records, a deletion with everything that
// hangs on the customer. What happened comes back as a result; showing it is the window's.
class CustomerStore
{
public:
    // The columns of custom with their values; pinyin and pinyin_readings are the store's,
    // from Company.
    using Record = QVariantMap;

    enum class Outcome {
        Done,
        CodeTaken,          // another customer has the code
        NameTaken,          // another customer has the name (adding)
        ChangedElsewhere,   // the row is no longer as it was loaded
        DeletedElsewhere,   // the row is gone
        Failed,             // the database refused or could not be read: error says why
        OutcomeUnknown,     // the answer to the commit was lost: it may have been stored
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QSqlError error;
        QVariant key;           // the customer written
        QVariant version;       // its update count as written, when it could be read
        QString orderNumber;    // the installation order number a new customer received
    };

    explicit CustomerStore(TFrm_Data &data) : m_data(data) {}

    // The kind of the installation order numbers ("AZ-yyyy-MM-dd-0001").
    static QString orderKind() { return QStringLiteral("AZ"); }

    // Adds the customer of record. Workstations adding customers take turns: inside the
    // transaction the code and the name are checked and the customer receives the next
    // installation order number of orderDay, which the goods lines pending in lines (when
    // given) receive too as they are written with it.
    Result add(Record record, const QDate &orderDay, DataSet *lines = nullptr);
    // Writes record over the customer keyed key while it is still at version (its update
    // count as loaded). A new code moves its visits, orders and complaints, a new name
    // renames them; the goods lines pending in lines are written with it.
    Result edit(const QVariant &key, const QVariant &version, const Record &record, DataSet *lines = nullptr);
    // Deletes the customer with its visits, orders, complaints and the goods lines of its
    // installation order; the order numbers it held are never handed out again.
    Result remove(const QVariant &key);

private:
    bool execute(const QString &sql, const QVariantMap &binds, Result *result);
    // Whether a customer other than exceptKey has value in column; false with the error
    // when it cannot be read.
    bool taken(const QString &column, const QVariant &value, const QVariant &exceptKey, bool *isTaken, Result *result);
    bool writeLines(DataSet *lines, const QString &batch, Result *result);
    Result fail(Result result, Outcome outcome);
    Result commit(Result result, DataSet *lines);

    TFrm_Data &m_data;
};
