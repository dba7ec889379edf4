#pragma once

#include <QPair>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVector>

// A record's columns with their values, in the order they are written.
using RecordFields = QVector<QPair<QString, QVariant>>;

// What a write of one record did, as the record stores report it and the editors show it.
struct WriteResult
{
    enum class Outcome {
        Done,
        ChangedElsewhere,   // the row is no longer as it was loaded
        DeletedElsewhere,   // the row is gone
        CustomerGone,       // the customer the record belongs to is gone
        Duplicate,          // a value that must be unique is taken: error says which
        TooLong,            // a text is longer than its column: nothing was written
        Failed,             // the database refused or could not be reached: error says why
    };

    Outcome outcome = Outcome::Failed;
    QSqlError error;
    QVariant key;           // the record written

    // TooLong: the field as the operator knows it, its column's size and the text's length.
    QString field;
    int size = 0;
    int length = 0;

    bool done() const { return outcome == Outcome::Done; }

    // TooLong for the first text of fields longer than its column of table; Done otherwise.
    static WriteResult checkLengths(const QString &table, const RecordFields &fields);
};
