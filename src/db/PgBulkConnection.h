#pragma once

#include "DatabaseLocation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QSqlDatabase>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;

// A libpq connection of its own to the PostgreSQL database the program uses, for what Qt SQL
// cannot do: COPY of whole tables to and from the client. Opened with the program's connection
// settings; values travel in COPY's text format (see appendField and the row reader of
// copyOut).
class PgBulkConnection
{
public:
    PgBulkConnection() = default;
    ~PgBulkConnection();
    PgBulkConnection(const PgBulkConnection &) = delete;
    PgBulkConnection &operator=(const PgBulkConnection &) = delete;

    bool open(const DatabaseLocation &location, QString *reason);
    // The PostgreSQL connection under a Qt connection, borrowed (not closed here): its COPY
    // runs inside the Qt connection's transaction. Null when db is not on PostgreSQL.
    static std::unique_ptr<PgBulkConnection> borrow(const QSqlDatabase &db);
    // The libpq connection under a Qt connection; null when db is not on PostgreSQL.
    static pg_conn *handleOf(const QSqlDatabase &db);

    // Runs statements that return nothing the caller reads; false with the server's reason.
    bool exec(const QString &sql, QString *reason);
    // Runs a query and hands each of its rows (the columns' texts) to row.
    bool rows(const QString &sql, const std::function<void(const QList<QByteArray> &)> &row, QString *reason);

    // One field of a row read by copyOut: its bytes, decoded, valid until the row is handed
    // on; isNull for COPY's \N.
    struct Field
    {
        const char *data = nullptr;
        qsizetype size = 0;
        bool isNull = false;
    };
    using Row = std::vector<Field>;
    // Runs "COPY … TO STDOUT" and hands each row to row; false when row returns false (with
    // reason set by it) or the server fails.
    bool copyOut(const QString &sql, const std::function<bool(const Row &)> &row, QString *reason);

    // "COPY … FROM STDIN": begin, then send the encoded rows in blocks, then end; end reports
    // what the server refused. A failed send leaves the COPY to be ended by end.
    bool copyInBegin(const QString &sql, QString *reason);
    bool copyInSend(const QByteArray &rows, QString *reason);
    bool copyInEnd(QString *reason);

    // Appends a value in COPY's text format: a backslash, tab, newline and carriage return
    // escaped; separator goes before it (none before a row's first field).
    static void appendField(QByteArray &rows, const char *value, qsizetype size, bool first);
    static void appendNull(QByteArray &rows, bool first);
    // A value as a bound parameter of that type would store it: numbers in their shortest
    // exact form, a QDateTime as the workstation's wall-clock time.
    static void appendValue(QByteArray &rows, const QVariant &value, bool first);

private:
    QString lastError() const;
    bool finishCommand(QString *reason);

    pg_conn *m_conn = nullptr;
    bool m_owned = true;
};
