#include "PgBulkConnection.h"

#include "DatabaseErrors.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QUrl>
#include <charconv>
#include <cctype>
#include <cstring>
#include <libpq-fe.h>

namespace {

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = DatabaseErrors::reason(text);
    return false;
}

// The text format's escapes back to their bytes, in place, as no byte takes more room than
// its escape. Most fields have none and are left as they are. Returns the decoded size.
qsizetype decodeInPlace(char *begin, char *end)
{
    auto *first = static_cast<char *>(std::memchr(begin, '\\', size_t(end - begin)));
    if (!first)
        return end - begin;
    char *out = first;
    for (const char *p = first; p < end; ++p) {
        if (*p != '\\' || p + 1 == end) {
            *out++ = *p;
            continue;
        }
        const char c = *++p;
        switch (c) {
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'v': *out++ = '\v'; break;
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && p + 1 < end && std::isxdigit(static_cast<unsigned char>(p[1]))) {
                const char h = *++p;
                value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            *out++ = digits ? char(value) : 'x';
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int digits = 1; digits < 3 && p + 1 < end && p[1] >= '0' && p[1] <= '7'; ++digits)
                    value = value * 8 + (*++p - '0');
                *out++ = char(value);
            } else {
                *out++ = c;
            }
        }
    }
    return out - begin;
}

} // namespace

PgBulkConnection::~PgBulkConnection()
{
    if (m_conn && m_owned)
        PQfinish(m_conn);
}

pg_conn *PgBulkConnection::handleOf(const QSqlDatabase &db)
{
    // Qt 6 names the handle's type by the structure the libpq typedef stands for.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

std::unique_ptr<PgBulkConnection> PgBulkConnection::borrow(const QSqlDatabase &db)
{
    PGconn *connection = handleOf(db);
    if (!connection)
        return nullptr;
    auto borrowed = std::make_unique<PgBulkConnection>();
    borrowed->m_conn = connection;
    borrowed->m_owned = false;
    return borrowed;
}

QString PgBulkConnection::lastError() const
{
    return m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("out of memory");
}

bool PgBulkConnection::open(const DatabaseLocation &location, QString *reason)
{
    // The same pieces of the address as the program's own connection takes.
    const QUrl url(location.postgresUrl());
    const QByteArray host = url.host().toUtf8();
    const QByteArray port = QByteArray::number(url.port(5432));
    const QByteArray user = url.userName().toUtf8();
    const QByteArray password = url.password().toUtf8();
    const QByteArray database = url.path().mid(1).toUtf8();
    const char *keys[] = {"host", "port", "user", "password", "dbname", "connect_timeout", "client_encoding",
                          // Dates and numbers in the one form the readers of COPY's text expect.
                          "options", nullptr};
    const char *values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                            database.constData(), "5", "UTF8",
                            "-c DateStyle=ISO,YMD -c extra_float_digits=3 -c client_min_messages=warning", nullptr};
    m_conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(m_conn) != CONNECTION_OK)
        return fail(reason, lastError());
    return true;
}

bool PgBulkConnection::finishCommand(QString *reason)
{
    bool ok = true;
    QString failure;
    while (PGresult *result = PQgetResult(m_conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (ok && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            ok = false;
            failure = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        }
        PQclear(result);
    }
    return ok || fail(reason, failure);
}

bool PgBulkConnection::exec(const QString &sql, QString *reason)
{
    if (!PQsendQuery(m_conn, sql.toUtf8().constData()))
        return fail(reason, lastError());
    return finishCommand(reason);
}

bool PgBulkConnection::rows(const QString &sql, const std::function<void(const QList<QByteArray> &)> &row,
                            QString *reason)
{
    PGresult *result = PQexec(m_conn, sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const QString failure = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
        PQclear(result);
        return fail(reason, failure);
    }
    QList<QByteArray> columns(PQnfields(result));
    for (int i = 0; i < PQntuples(result); ++i) {
        for (int c = 0; c < columns.size(); ++c)
            columns[c] = QByteArray(PQgetvalue(result, i, c), PQgetlength(result, i, c));
        row(columns);
    }
    PQclear(result);
    return true;
}

bool PgBulkConnection::copyOut(const QString &sql, const std::function<bool(const Row &)> &row, QString *reason)
{
    PGresult *start = PQexec(m_conn, sql.toUtf8().constData());
    const bool started = PQresultStatus(start) == PGRES_COPY_OUT;
    const QString startFailure = started ? QString() : QString::fromUtf8(PQresultErrorMessage(start));
    PQclear(start);
    if (!started)
        return fail(reason, startFailure);
    Row fields;
    bool accepted = true;
    char *line = nullptr;
    int size = 0;
    while ((size = PQgetCopyData(m_conn, &line, 0)) > 0) {
        if (accepted) {
            // One line a row, ending in a newline; fields between tabs (escaped inside). The
            // line is ours until freed: its fields are decoded where they stand.
            char *end = line + size - (line[size - 1] == '\n' ? 1 : 0);
            size_t count = 0;
            for (char *p = line;; ++count) {
                char *stop = p;
                while (stop < end && *stop != '\t')
                    ++stop;
                if (fields.size() <= count)
                    fields.emplace_back();
                Field &field = fields[count];
                field.isNull = stop - p == 2 && p[0] == '\\' && p[1] == 'N';
                field.data = p;
                field.size = field.isNull ? 0 : decodeInPlace(p, stop);
                if (stop == end)
                    break;
                p = stop + 1;
            }
            fields.resize(count + 1);
            accepted = row(fields);
        }
        PQfreemem(line);
    }
    const bool copied = size == -1 && finishCommand(reason);
    if (size == -2)
        fail(reason, lastError());
    return copied && accepted;
}

bool PgBulkConnection::copyInBegin(const QString &sql, QString *reason)
{
    PGresult *start = PQexec(m_conn, sql.toUtf8().constData());
    const bool started = PQresultStatus(start) == PGRES_COPY_IN;
    const QString failure = started ? QString() : QString::fromUtf8(PQresultErrorMessage(start));
    PQclear(start);
    return started || fail(reason, failure);
}

bool PgBulkConnection::copyInSend(const QByteArray &rows, QString *reason)
{
    return PQputCopyData(m_conn, rows.constData(), int(rows.size())) == 1 || fail(reason, lastError());
}

bool PgBulkConnection::copyInEnd(QString *reason)
{
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        return fail(reason, lastError());
    return finishCommand(reason);
}

void PgBulkConnection::appendField(QByteArray &rows, const char *value, qsizetype size, bool first)
{
    if (!first)
        rows.append('\t');
    for (const char *p = value, *end = value + size; p < end; ++p) {
        switch (*p) {
        case '\\': rows.append("\\\\", 2); break;
        case '\t': rows.append("\\t", 2); break;
        case '\n': rows.append("\\n", 2); break;
        case '\r': rows.append("\\r", 2); break;
        default: rows.append(*p);
        }
    }
}

void PgBulkConnection::appendValue(QByteArray &rows, const QVariant &value, bool first)
{
    if (value.isNull()) {
        appendNull(rows, first);
        return;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::Bool: text = value.toBool() ? "t" : "f"; break;
    case QMetaType::Double:
    case QMetaType::Float: {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble());
        text = QByteArray(buffer, written.ptr - buffer);
        break;
    }
    case QMetaType::QDateTime: text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1(); break;
    case QMetaType::QDate: text = value.toDate().toString(Qt::ISODate).toLatin1(); break;
    default: text = value.toString().toUtf8();
    }
    appendField(rows, text.constData(), text.size(), first);
}

void PgBulkConnection::appendNull(QByteArray &rows, bool first)
{
    if (!first)
        rows.append('\t');
    rows.append("\\N", 2);
}
