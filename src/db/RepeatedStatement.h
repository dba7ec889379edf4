#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// One statement run many times with positional values, as a bulk load does. On SQLite the
// values are bound through the library itself: Qt binds a value by position through a name it
// builds for it, which costs as much as the insert. The values are stored as Qt would store
// them and a failure reads as Qt's own, so callers cannot tell the two ways apart.
class RepeatedStatement
{
public:
    RepeatedStatement(const QSqlDatabase &db, const QString &sql);
    ~RepeatedStatement();
    RepeatedStatement(const RepeatedStatement &) = delete;
    RepeatedStatement &operator=(const RepeatedStatement &) = delete;

    // Runs the statement with these values in the order of its "?" placeholders.
    bool exec(const QVariantList &values);
    QSqlError lastError() const { return m_error; }

private:
    bool bind(int index, const QVariant &value);
    QSqlError nativeError(const QString &what) const;

    QSqlQuery m_query;                 // engines other than SQLite
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QSqlError m_error;
};
