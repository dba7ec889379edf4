#include "PostgresBulkCopy.h"

#include "BoundedQueue.h"
#include "DatabaseErrors.h"
#include "DbConnection.h"
#include "PgBulkConnection.h"
#include "SqliteHandle.h"
#include "TableDefinitions.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <charconv>
#include <thread>
#include <sqlite3.h>

namespace {

using Type = SqlDialect::ColumnType;

// Rows sent to the server in one piece of a COPY.
constexpr qsizetype SendBytes = 1 << 20;

struct Columns
{
    QStringList names;
    QVector<Type> types;
};

QString tableFailure(const QString &table, const QString &reason)
{
    return QStringLiteral("%1：%2").arg(table, reason);
}

// The table's defined columns that both sides have, in the defined order.
Columns sharedColumns(const TableDefinition &table, const QSet<QString> &first, const QSet<QString> &second)
{
    Columns shared;
    for (const auto &column : table.columns) {
        const QString name = QString::fromLatin1(column.name);
        const QString key = QString::fromLatin1(table.name).toLower() + QLatin1Char('.') + name.toLower();
        if (first.contains(key) && second.contains(key)) {
            shared.names << name;
            shared.types << column.type;
        }
    }
    return shared;
}

QSet<QString> sqliteColumns(DbConnection &file)
{
    QSet<QString> columns;
    QSqlDatabase db = file.database();
    for (const QString &table : RowCopy::tables()) {
        const QSqlRecord record = db.record(table);
        for (int i = 0; i < record.count(); ++i)
            columns.insert(table.toLower() + QLatin1Char('.') + record.fieldName(i).toLower());
    }
    return columns;
}

bool serverColumns(PgBulkConnection &server, QSet<QString> *columns, QString *error)
{
    return server.rows(QStringLiteral("SELECT lower(table_name) || '.' || lower(column_name) FROM information_schema.columns "
                                      "WHERE table_schema = current_schema()"),
                       [columns](const QList<QByteArray> &row) { columns->insert(QString::fromUtf8(row.at(0))); }, error);
}

QString sqliteError(sqlite3 *db)
{
    return DatabaseErrors::reason(QString::fromUtf8(sqlite3_errmsg(db)));
}

bool run(DbConnection &connection, const QStringList &statements, QString *error)
{
    for (const QString &sql : statements) {
        QSqlError sqlError;
        if (!connection.exec(sql, {}, &sqlError)) {
            *error = DatabaseErrors::reason(sqlError);
            return false;
        }
    }
    return true;
}

// The stored form of a timestamp as Qt's SQLite driver writes a QDateTime: ISO with 'T' and
// milliseconds, rounded from the server's microseconds as Qt rounds them when it reads one.
QByteArray sqliteDateTime(const QByteArray &server)
{
    // "yyyy-MM-dd hh:mm:ss[.ffffff]"; anything else (infinity, years BC) stays as the server wrote it.
    if (server.size() < 19 || server.at(10) != ' ' || server.at(4) != '-' || server.at(13) != ':')
        return server;
    int milliseconds = 0;
    if (server.size() > 20 && server.at(19) == '.') {
        const QByteArray fraction = (server.mid(20) + "000000").left(6);
        milliseconds = std::min(999, (fraction.toInt() + 500) / 1000);
    }
    QByteArray stored = server.left(19);
    stored[10] = 'T';
    stored += '.' + QByteArray::number(milliseconds).rightJustified(3, '0');
    return stored;
}

// One field of a batch of rows read from the server: where its decoded bytes lie in the
// batch's bytes.
struct FieldSpan
{
    qsizetype offset = 0;
    qsizetype size = 0;
    bool isNull = false;
};

// Rows of one table read from the server, on their way to the file.
struct RowBatch
{
    int table = 0;
    QByteArray bytes;
    std::vector<FieldSpan> fields;
    int rows = 0;
    bool lastOfTable = false;
};

// Rows a batch holds, and batches read ahead of the file's writing.
constexpr int BatchRows = 4096;
constexpr std::size_t BatchesAhead = 4;

bool bindServerValue(sqlite3_stmt *insert, int index, Type type, const char *text, const FieldSpan &field)
{
    if (field.isNull)
        return sqlite3_bind_null(insert, index) == SQLITE_OK;
    const char *end = text + field.size;
    switch (type) {
    case Type::AutoNumber:
    case Type::Integer: {
        qint64 value = 0;
        std::from_chars(text, end, value);
        return sqlite3_bind_int64(insert, index, value) == SQLITE_OK;
    }
    case Type::Float:
    case Type::Money: {
        double value = 0;
        std::from_chars(text, end, value);
        return sqlite3_bind_double(insert, index, value) == SQLITE_OK;
    }
    case Type::Boolean: return sqlite3_bind_int(insert, index, field.size == 1 && text[0] == 't' ? 1 : 0) == SQLITE_OK;
    case Type::DateTime: {
        const QByteArray stored = sqliteDateTime(QByteArray(text, field.size));
        return sqlite3_bind_text(insert, index, stored.constData(), int(stored.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case Type::Text:
    case Type::Memo: break;
    }
    // The batch stays as it is until its rows are stepped: SQLite need not copy the text.
    return sqlite3_bind_text(insert, index, text, int(field.size), SQLITE_STATIC) == SQLITE_OK;
}

// A stored value of the file as the server's column takes it. Values of another type than the
// column's go as they are, so that the server refuses them with its reason.
void appendFileValue(QByteArray &rows, sqlite3_stmt *row, int column, Type type, bool first)
{
    const int stored = sqlite3_column_type(row, column);
    if (stored == SQLITE_NULL) {
        PgBulkConnection::appendNull(rows, first);
        return;
    }
    if (type == Type::Boolean) {
        bool value = false;
        if (stored == SQLITE_TEXT) {
            // As a QVariant reads a text as a truth value.
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)));
            value = QVariant(text).toBool();
        } else {
            value = sqlite3_column_double(row, column) != 0;
        }
        PgBulkConnection::appendField(rows, value ? "t" : "f", 1, first);
        return;
    }
    if (stored == SQLITE_FLOAT) {
        const double value = sqlite3_column_double(row, column);
        if ((type == Type::Integer || type == Type::AutoNumber) && value == double(qint64(value))) {
            const QByteArray whole = QByteArray::number(qint64(value));
            PgBulkConnection::appendField(rows, whole.constData(), whole.size(), first);
        } else {
            PgBulkConnection::appendValue(rows, value, first);
        }
        return;
    }
    // Integers and texts as SQLite writes them; the bytes of a blob as they are.
    const auto *text = static_cast<const char *>(stored == SQLITE_BLOB ? sqlite3_column_blob(row, column)
                                                                        : static_cast<const void *>(sqlite3_column_text(row, column)));
    PgBulkConnection::appendField(rows, text, sqlite3_column_bytes(row, column), first);
}

bool execFile(sqlite3 *db, const QStringList &statements, QString *error)
{
    for (const QString &sql : statements) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            *error = sqliteError(db);
            return false;
        }
    }
    return true;
}

// A backup holds the rows without their indexes: the restore builds them in one pass each (see
// Schema::completeIndexes), as pg_restore does. The search indexes are virtual tables fed by
// triggers, built row by row they would cost many times the rows; the triggers go first, as a
// trigger naming a dropped table would stay behind broken.
bool dropFileIndexes(sqlite3 *db, QString *error)
{
    sqlite3_stmt *list = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT kind, name FROM ("
                           "SELECT 1 AS step, 'TRIGGER' AS kind, t.name AS name FROM sqlite_schema t JOIN sqlite_schema v "
                           "ON v.type = 'table' AND v.sql LIKE 'CREATE VIRTUAL TABLE%' AND instr(t.sql, v.name) > 0 "
                           "WHERE t.type = 'trigger' "
                           "UNION SELECT 2, 'TABLE', name FROM sqlite_schema WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%' "
                           "UNION SELECT 3, 'INDEX', name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL) "
                           "ORDER BY step",
                           -1, &list, nullptr)
        != SQLITE_OK) {
        *error = sqliteError(db);
        return false;
    }
    QStringList drops;
    while (sqlite3_step(list) == SQLITE_ROW) {
        drops << QStringLiteral("DROP %1 IF EXISTS \"%2\"")
                     .arg(QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))),
                          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 1))));
    }
    sqlite3_finalize(list);
    return execFile(db, drops, error);
}

qint64 fileRowCount(sqlite3 *db, const QString &table)
{
    sqlite3_stmt *count = nullptr;
    qint64 rows = 0;
    if (sqlite3_prepare_v2(db, QStringLiteral("SELECT count(*) FROM %1").arg(table).toUtf8().constData(), -1, &count,
                           nullptr) == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return rows;
}

} // namespace

bool PostgresBulkCopy::serverToFile(PgBulkConnection &server, DbConnection &file, const Progress &progress, QString *error)
{
    sqlite3 *db = sqliteHandle(file.database());
    if (!server.exec(QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"), error))
        return false;
    QSet<QString> onServer;
    if (!serverColumns(server, &onServer, error))
        return false;
    const QSet<QString> inFile = sqliteColumns(file);
    // The progress goes by the server's estimate of the rows: counting them would read the
    // tables once more before the copy reads them.
    QStringList copied;
    for (const auto &table : tableDefinitions()) {
        const QString name = QString::fromLatin1(table.name);
        if (RowCopy::tables().contains(name) && !sharedColumns(table, onServer, inFile).names.isEmpty())
            copied << QStringLiteral("to_regclass('%1')").arg(name.toLower());
    }
    qint64 total = 0;
    if (!copied.isEmpty()
        && !server.rows(QStringLiteral("SELECT COALESCE(sum(GREATEST(reltuples, 0)), 0)::bigint FROM pg_class WHERE oid IN (%1)")
                            .arg(copied.join(QLatin1String(", "))),
                        [&total](const QList<QByteArray> &row) { total = row.at(0).toLongLong(); }, error))
        return false;
    qint64 done = 0;
    if (progress)
        progress(0, total);

    // The new file is thrown away on any failure: no rollback journal.
    if (!execFile(db, {QStringLiteral("PRAGMA journal_mode = OFF"), QStringLiteral("PRAGMA temp_store = MEMORY"),
                       QStringLiteral("BEGIN")}, error)
        || !dropFileIndexes(db, error) || !run(file, file.dialect().emptyTables(RowCopy::tables()), error))
        return false;

    struct CopiedTable
    {
        QString name;
        Columns columns;
        QString autoNumber;  // the key column whose counter follows the highest key, if any
    };
    std::vector<CopiedTable> tables;
    for (const auto &table : tableDefinitions()) {
        const QString name = QString::fromLatin1(table.name);
        if (!RowCopy::tables().contains(name))
            continue;
        Columns columns = sharedColumns(table, onServer, inFile);
        if (columns.names.isEmpty())
            continue;
        const bool autoNumber = table.columns.front().type == Type::AutoNumber;
        tables.push_back({name, std::move(columns), autoNumber ? QString::fromLatin1(table.columns.front().name) : QString()});
    }

    // The server's rows are read and decoded on a thread of their own while this one writes
    // them into the file: each side takes about as long as the other.
    BoundedQueue<RowBatch> batches(BatchesAhead);
    int failedTable = -1;
    QString readFailure;
    std::thread reader([&] {
        for (int t = 0; t < int(tables.size()); ++t) {
            const Columns &columns = tables[t].columns;
            RowBatch batch{t};
            const bool read = server.copyOut(
                QStringLiteral("COPY %1 (%2) TO STDOUT").arg(tables[t].name, columns.names.join(QLatin1Char(','))),
                [&](const PgBulkConnection::Row &row) {
                    for (const PgBulkConnection::Field &field : row) {
                        batch.fields.push_back({batch.bytes.size(), field.size, field.isNull});
                        batch.bytes.append(field.data, field.size);
                    }
                    if (++batch.rows < BatchRows)
                        return true;
                    const bool taken = batches.push(std::move(batch));
                    batch = RowBatch{t};
                    return taken;
                },
                &readFailure);
            batch.lastOfTable = true;
            if (!read || !batches.push(std::move(batch))) {
                failedTable = t;
                break;
            }
        }
        batches.close();
    });

    int finishedTables = 0;
    sqlite3_stmt *insert = nullptr;
    QString writeFailure;
    while (const std::optional<RowBatch> batch = batches.pop()) {
        const CopiedTable &table = tables[batch->table];
        const int width = int(table.columns.types.size());
        if (!insert) {
            const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table.name, table.columns.names.join(QLatin1Char(',')),
                                            QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')))
                                       .toUtf8();
            if (sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr) != SQLITE_OK) {
                writeFailure = tableFailure(table.name, sqliteError(db));
                break;
            }
        }
        if (batch->fields.size() != size_t(batch->rows) * size_t(width)) {
            writeFailure = tableFailure(table.name, QStringLiteral("服务器送来的列数不对"));
            break;
        }
        for (int r = 0; r < batch->rows && writeFailure.isEmpty(); ++r) {
            for (int c = 0; c < width; ++c) {
                const FieldSpan &field = batch->fields[size_t(r) * width + c];
                if (!bindServerValue(insert, c + 1, table.columns.types.at(c), batch->bytes.constData() + field.offset, field)) {
                    writeFailure = tableFailure(table.name, sqliteError(db));
                    break;
                }
            }
            if (!writeFailure.isEmpty())
                break;
            const int stepped = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (stepped != SQLITE_DONE)
                writeFailure = tableFailure(table.name, sqliteError(db));
            else if (++done % 8192 == 0 && progress)
                progress(done, total);
        }
        if (!writeFailure.isEmpty())
            break;
        if (batch->lastOfTable) {
            sqlite3_finalize(insert);
            insert = nullptr;
            ++finishedTables;
            if (!table.autoNumber.isEmpty() && !run(file, file.dialect().followHighestKey(table.name, table.autoNumber), &writeFailure))
                break;
        }
    }
    if (!writeFailure.isEmpty())
        batches.cancel();
    reader.join();
    sqlite3_finalize(insert);
    if (!writeFailure.isEmpty()) {
        *error = writeFailure;
        return false;
    }
    if (finishedTables != int(tables.size())) {
        *error = tableFailure(tables[failedTable < 0 ? finishedTables : failedTable].name, readFailure);
        return false;
    }
    if (progress)
        progress(done, done);
    server.exec(QStringLiteral("ROLLBACK"), nullptr);
    return execFile(db, {QStringLiteral("COMMIT")}, error);
}

bool PostgresBulkCopy::fileToServer(DbConnection &file, PgBulkConnection &server, const SqlDialect &serverDialect,
                                    const Progress &progress, QString *error)
{
    sqlite3 *db = sqliteHandle(file.database());
    QSet<QString> onServer;
    if (!server.exec(QStringLiteral("BEGIN"), error) || !serverColumns(server, &onServer, error))
        return false;
    const QSet<QString> inFile = sqliteColumns(file);
    qint64 total = 0;
    for (const QString &table : RowCopy::tables())
        total += fileRowCount(db, table);
    qint64 done = 0;
    if (progress)
        progress(0, total);

    QStringList lowerTables;
    for (const QString &table : RowCopy::tables())
        lowerTables << QLatin1Char('\'') + table.toLower() + QLatin1Char('\'');
    // Indexes this account may build again (it owns their tables and may create in the schema)
    // go while the rows come in and are built after them; keys stay to check every row.
    QStringList drops;
    QStringList rebuild;
    const bool listed = server.rows(
        QStringLiteral("SELECT format('DROP INDEX %I.%I', n.nspname, x.relname), pg_get_indexdef(i.indexrelid) "
                       "FROM pg_index i JOIN pg_class x ON x.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid "
                       "JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "WHERE n.nspname = current_schema() AND t.relname IN (%1) AND pg_has_role(t.relowner, 'USAGE') AND has_schema_privilege(n.oid, 'CREATE') "
                       "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid)")
            .arg(lowerTables.join(QLatin1Char(','))),
        [&](const QList<QByteArray> &row) {
            drops << QString::fromUtf8(row.at(0));
            rebuild << QString::fromUtf8(row.at(1));
        },
        error);
    if (!listed)
        return false;
    const auto failed = [&server] {
        server.exec(QStringLiteral("ROLLBACK"), nullptr);
        return false;
    };
    for (const QString &sql : serverDialect.emptyTables(RowCopy::tables()) + drops) {
        if (!server.exec(sql, error))
            return failed();
    }

    for (const auto &table : tableDefinitions()) {
        const QString name = QString::fromLatin1(table.name);
        if (!RowCopy::tables().contains(name))
            continue;
        const Columns columns = sharedColumns(table, onServer, inFile);
        if (columns.names.isEmpty())
            continue;
        sqlite3_stmt *rows = nullptr;
        const QString list = columns.names.join(QLatin1Char(','));
        if (sqlite3_prepare_v2(db, QStringLiteral("SELECT %1 FROM %2").arg(list, name).toUtf8().constData(), -1, &rows,
                               nullptr) != SQLITE_OK) {
            *error = tableFailure(name, sqliteError(db));
            return failed();
        }
        QString failure;
        bool sent = server.copyInBegin(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(name, list), &failure);
        QByteArray block;
        int stepped = SQLITE_ROW;
        while (sent && (stepped = sqlite3_step(rows)) == SQLITE_ROW) {
            for (int c = 0; c < columns.types.size(); ++c)
                appendFileValue(block, rows, c, columns.types.at(c), c == 0);
            block.append('\n');
            ++done;
            if (block.size() >= SendBytes) {
                sent = server.copyInSend(block, &failure);
                block.clear();
                if (progress)
                    progress(done, total);
            }
        }
        if (sent && stepped != SQLITE_DONE) {
            failure = sqliteError(db);
            sent = false;
        }
        sqlite3_finalize(rows);
        if (sent && !block.isEmpty())
            sent = server.copyInSend(block, &failure);
        // The COPY is ended in any case; what the server refused is its reason.
        QString refusal;
        const bool ended = server.copyInEnd(&refusal);
        if (!sent || !ended) {
            *error = tableFailure(name, failure.isEmpty() ? refusal : failure);
            return failed();
        }
        if (table.columns.front().type == Type::AutoNumber) {
            for (const QString &sql : serverDialect.followHighestKey(name, QString::fromLatin1(table.columns.front().name))) {
                if (!server.exec(sql, error))
                    return failed();
            }
        }
    }
    for (const QString &sql : rebuild) {
        if (!server.exec(sql, error))
            return failed();
    }
    if (progress)
        progress(done, total);
    return server.exec(QStringLiteral("COMMIT"), error);
}
