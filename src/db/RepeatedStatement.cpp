/*
 * Runs one prepared statement repeatedly. The constructor chooses the path: a QSqlQuery for
 * engines other than SQLite, or a raw sqlite3_stmt prepared on the connection's own handle. exec
 * binds the caller's values, steps once, then resets and clears the bindings so the next call
 * starts clean. bind follows Qt's own type mapping, and nativeError builds a QSqlError carrying
 * SQLite's message and extended code.
 */
#include "RepeatedStatement.h"

#include "SqliteHandle.h"

#include <QDateTime>
#include <sqlite3.h>

namespace {

int bindText(sqlite3_stmt *statement, int index, const QString &text, void (*lifetime)(void *))
{
    // The length is in bytes of UTF-16: "abc" gives 3 × 2 = 6.
    return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(QChar)), lifetime);
}

} // namespace

RepeatedStatement::RepeatedStatement(const QSqlDatabase &db, const QString &sql)
    : m_handle(sqliteHandle(db))
{
    // A null handle means the connection is not SQLite. A prepare error stays in m_error until the
    // first exec overwrites it.
    if (!m_handle) {
        m_query = QSqlQuery(db);
        if (!m_query.prepare(sql))
            m_error = m_query.lastError();
        return;
    }
    if (sqlite3_prepare16_v2(m_handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_statement, nullptr) != SQLITE_OK) {
        m_error = nativeError(QStringLiteral("Unable to execute statement"));
        // A null m_statement makes every later exec return false, with this error kept.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

RepeatedStatement::~RepeatedStatement()
{
    sqlite3_finalize(m_statement);
}

bool RepeatedStatement::exec(const QVariantList &values)
{
    if (!m_handle) {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values[i]);
        const bool ok = m_query.exec();
        m_error = ok ? QSqlError() : m_query.lastError();
        // finish drops the active result, so the same prepared query can run again with new
        // values.
        m_query.finish();
        return ok;
    }
    if (!m_statement)
        return false;
    // Checked up front because too few values would otherwise leave the remaining placeholders
    // null, for example two values for three "?".
    if (values.size() != sqlite3_bind_parameter_count(m_statement)) {
        m_error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (!bind(i + 1, values[i])) {
            m_error = nativeError(QStringLiteral("Unable to bind parameters"));
            // reset puts the statement back at its start, so the next exec can bind again.
            sqlite3_reset(m_statement);
            return false;
        }
    }
    const int result = sqlite3_step(m_statement);
    // SQLITE_ROW also counts as success: the statement is stepped to its first row only, and the
    // reset discards the rest.
    const bool ok = result == SQLITE_DONE || result == SQLITE_ROW;
    m_error = ok ? QSqlError() : nativeError(QStringLiteral("Unable to fetch row"));
    sqlite3_reset(m_statement);
    // Texts are bound without a copy; they must not outlive the caller's values.
    sqlite3_clear_bindings(m_statement);
    return ok;
}

bool RepeatedStatement::bind(int index, const QVariant &value)
{
    // The types and text forms of Qt's own SQLite binding.
    if (value.isNull())
        return sqlite3_bind_null(m_statement, index) == SQLITE_OK;
    int result = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::QString:
        result = bindText(m_statement, index, *static_cast<const QString *>(value.constData()), SQLITE_STATIC);
        break;
    case QMetaType::Int:
    // A bool binds as 1 or 0.
    case QMetaType::Bool:
        result = sqlite3_bind_int(m_statement, index, value.toInt());
        break;
    // UInt goes through 64 bits because values above 2147483647 do not fit an int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        result = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        result = sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
        result = sqlite3_bind_blob(m_statement, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
        break;
    }
    // Stored as ISO 8601 text with milliseconds. SQLITE_TRANSIENT makes SQLite copy the text,
    // since the temporary QString dies at the end of the statement.
    case QMetaType::QDateTime:
        result = bindText(m_statement, index, value.toDateTime().toString(Qt::ISODateWithMs), SQLITE_TRANSIENT);
        break;
    case QMetaType::QTime:
        result = bindText(m_statement, index, value.toTime().toString(u"hh:mm:ss.zzz"), SQLITE_TRANSIENT);
        break;
    // Any other type is bound as its QVariant text form.
    default:
        result = bindText(m_statement, index, value.toString(), SQLITE_TRANSIENT);
        break;
    }
    return result == SQLITE_OK;
}

QSqlError RepeatedStatement::nativeError(const QString &what) const
{
    // The extended code goes into nativeErrorCode, where SqliteDialect's isUniqueViolation and
    // errorMayEndTransaction read it.
    return QSqlError(what, QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_handle))),
                     QSqlError::StatementError, QString::number(sqlite3_extended_errcode(m_handle)));
}
