#pragma once

#include <QPair>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVector>

class DbConnection;
class TFrm_Data;

// The writes of the goods catalogue. A goods item and the goods lines that carry its code
// change together: a new code moves the lines, a deletion takes them along, each in one
// transaction that the goods row and its lines either both pass or both leave untouched.
class GoodsCatalogue
{
public:
    // The columns of T_Goods with their values, in the order they are written.
    using Record = QVector<QPair<QString, QVariant>>;

    enum class Outcome {
        Written,
        CodeTaken,          // another goods item has the code
        ChangedElsewhere,   // the row is no longer as it was loaded
        Gone,               // the row was deleted elsewhere
        Failed,             // the database refused; see lastError()
    };

    explicit GoodsCatalogue(DbConnection &connection) : m_connection(connection) {}
    explicit GoodsCatalogue(TFrm_Data &data);

    // The name of a category code, empty when there is no such category; false when it cannot
    // be read (see lastError()).
    bool categoryName(const QString &code, QString *name);
    // The goods lines that carry the code of the goods row keyed key, and the installation
    // orders they belong to: what a deletion would take along. False when they cannot be read.
    bool linesUsing(const QVariant &key, int *lines, int *orders);

    // The code is tested again inside the write's transaction, and the database keeps codes
    // unique, so a code that another workstation takes at the same moment is refused rather
    // than doubled.
    Outcome insert(const Record &record, QVariant *key);
    // Writes over the goods row keyed key while it is still at version (its update count as
    // loaded). The goods lines move from the code the row has to the new one.
    Outcome update(const QVariant &key, const QVariant &version, const Record &record);
    // Deletes the goods row keyed key with every goods line carrying its code as stored.
    Outcome remove(const QVariant &key);

    QSqlError lastError() const { return m_error; }

private:
    bool execute(const QString &sql, const QVariantMap &binds);
    // Whether a goods item other than the one keyed exceptKey has the code; false when it
    // cannot be read.
    bool findTaken(const QString &code, const QVariant &exceptKey, bool *taken);
    // A write the database refused: a duplicate code is CodeTaken.
    Outcome refused();
    // Inside the transaction: the row's code and version, locked until the end; false, with
    // why (Gone or Failed), when they cannot be read.
    bool readStored(const QVariant &key, QString *code, QVariant *version, Outcome *failure);
    // Commits unless another goods item has the code now.
    Outcome commitUnlessTaken(const QString &code);
    Outcome rollback(Outcome outcome);

    DbConnection &m_connection;
    QSqlError m_error;
};
