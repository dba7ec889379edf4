/*
 * Presents the result of an SQL statement as a grid model in one of two modes. In keyed mode,
 * which needs the key field in the result and no pending-changes mode, only the column list and an
 * ordered snapshot of keys are read. Rows are then fetched by key in pages and kept in a small
 * least-recently-used cache. A long list shows its first screen at once while a background reader
 * takes the full key list and the footer sums, and finishLoading merges them, so key-dependent
 * operations call finishLoading first. Otherwise every row is held in memory, edits are tracked
 * per row, and applyUpdates writes them in one transaction guarded by key and row version.
 */
#include "DataSet.h"

#include "BackgroundReaders.h"
#include "DbConnection.h"
#include "StatementCanceller.h"
#include "TableDefinitions.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Removes a trailing ";" so the statement can be wrapped as a sub-query.
QString withoutTerminator(QString sql)
{
    // Trimming first lets a terminator followed by spaces or newlines still be removed, and the
    // loop removes repeated terminators: "SELECT 1 ;; " becomes "SELECT 1".
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

// A final ORDER BY of plain column names, which the snapshot takes over as its own order.
const QRegularExpression &finalOrderBy()
{
    // The match is anchored at the end and the capture admits only word characters, spaces, commas
    // and dots, so "... order by q.name, id desc" captures "q.name, id desc", while an ORDER BY
    // ending in a call or parenthesis does not match and stays inside the statement.
    static const QRegularExpression pattern(QStringLiteral("\\s+order\\s+by\\s+([\\w\\s,.]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The column a sort term names ("q.money DESC" -> "money").
QString termColumn(const QString &term)
{
    // The first space-separated word is taken, then its last dot-separated part; a name without a
    // dot comes back whole, so "money" stays "money".
    QString column = term.trimmed().section(QLatin1Char(' '), 0, 0);
    return column.section(QLatin1Char('.'), -1);
}

bool termDescending(const QString &term)
{
    // The word needs a space before it, so "name desc" counts as descending and "name" or "name
    // asc" do not; case is ignored.
    return term.trimmed().endsWith(QLatin1String(" desc"), Qt::CaseInsensitive);
}

// Keys are numbers, so they are written into the IN list as decimal text rather than bound: {3,
// 17} gives "3,17".
QString keyList(const QVector<qint64> &keys)
{
    QStringList texts;
    texts.reserve(keys.size());
    for (const qint64 key : keys)
        texts << QString::number(key);
    return texts.join(QLatin1Char(','));
}

} // namespace

// Holds one background key read; every member the reader touches is a shared pointer also captured
// by the read, so dropping this object in stopLoading leaves the reader's state alive until it
// ends.
struct DataSet::Loading
{
    quint64 serial = 0;                  // tells a late word of an earlier read from this one's
    std::shared_ptr<QSemaphore> ended;   // released when the read is over, whatever its outcome
    // Checked by readKeySnapshot every 4096 keys; set by stopLoading.
    std::shared_ptr<std::atomic_bool> cancelled;
    // Attached to the reader's database while the key query runs, so stopLoading can cancel the
    // statement on the server.
    std::shared_ptr<StatementCanceller> canceller;
    // Written by the reader; read by finishLoading only after ended has been acquired.
    std::shared_ptr<KeySnapshot> result;
    // The summary columns the read was asked for, so finishLoading stores the sums under the same
    // names and its fallback reads the same columns.
    QStringList summed;
};

DataSet::DataSet(const QString &name, DbConnection *connection, QObject *parent)
    : GridModel(parent), m_connection(connection)
{
    setObjectName(name);
}

DataSet::~DataSet()
{
    // Stops a background key read so its statement is cancelled instead of running on.
    stopLoading();
}

QString DataSet::changedElsewhereText()
{
    // The message of the error writePendingChanges reports when an update or delete finds the row
    // other than as it was read.
    return QStringLiteral("该记录已被其他工作站修改或删除");
}

void DataSet::setStatement(const QString &sql)
{
    // Takes effect at the next open; the data set is not reopened here.
    m_statement = sql;
}

void DataSet::bindValue(const QString &placeholder, const QVariant &value)
{
    // A leading ":" is added when missing, so "id" and ":id" name the same bind and a later call
    // replaces the earlier value.
    m_binds.insert(placeholder.startsWith(QLatin1Char(':')) ? placeholder : QLatin1Char(':') + placeholder,
                   value);
}

void DataSet::clearBindValues()
{
    m_binds.clear();
}

void DataSet::setRecordSource(const QString &table, const QString &keyField)
{
    // The key field decides the mode at open: an empty key means every row is loaded into memory.
    m_table = table;
    m_keyField = keyField;
}

void DataSet::setError(const QSqlError &error) const
{
    // Const so that const readers such as fetchPage and tableHasSameColumns can record their
    // failures.
    m_lastError = error;
}

bool DataSet::execute(QSqlQuery &query, const QString &sql, const QVariantMap &extraBinds) const
{
    query.setForwardOnly(true);
    QVariantMap binds = m_binds;
    // The extra binds are inserted after the statement's own, so a name in both takes the extra
    // value.
    for (auto it = extraBinds.cbegin(); it != extraBinds.cend(); ++it)
        binds.insert(it.key(), it.value());
    QSqlError error;
    if (m_connection->exec(query, sql, binds, DbConnection::Access::Read, &error))
        return true;
    setError(error);
    return false;
}

QString DataSet::source() const
{
    // The statement's own order is applied by the snapshot; inside a sub-query it is no use.
    QString sql = withoutTerminator(m_statement);
    // The final ORDER BY is removed only in keyed use, where snapshotOrder takes it over; loadAll
    // runs the statement with its order intact.
    if (m_keyed || !m_keyField.isEmpty())
        sql.remove(finalOrderBy());
    return sql;
}

QString DataSet::snapshotOrder() const
{
    // An explicit sort wins; the statement's own final ORDER BY is used only when no sort is set.
    QString order = m_sort;
    if (order.isEmpty()) {
        const QRegularExpressionMatch match = finalOrderBy().match(withoutTerminator(m_statement));
        if (match.hasMatch())
            order = match.captured(1);
    }
    QStringList terms;
    bool hasKey = false;
    // Empty parts are skipped, so "a,,b" gives two terms, and each term is reduced to its bare
    // column name.
    for (const QString &term : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString column = termColumn(term);
        if (column.isEmpty())
            continue;
        hasKey = hasKey || column.compare(m_keyField, Qt::CaseInsensitive) == 0;
        terms << column + (termDescending(term) ? QStringLiteral(" DESC") : QString());
    }
    // Rows with equal sort values keep one order: the key decides, in the first term's direction.
    if (!hasKey)
        terms << m_keyField + (!terms.isEmpty() && termDescending(terms.first()) ? QStringLiteral(" DESC") : QString());
    return terms.join(QStringLiteral(", "));
}

bool DataSet::readFields()
{
    // Only the column list is wanted here; the rows come later, by key or in full.
    QSqlQuery query(m_connection->database());
    // LIMIT 0 is planned as nothing to read on both engines; "WHERE 1 = 0" was planned as a scan.
    if (!execute(query, QStringLiteral("SELECT * FROM (%1) q LIMIT 0").arg(source())))
        return false;
    // The record carries the names and order of the result's columns, which all later column
    // indexes rely on.
    m_fields = query.record();
    return true;
}

QStringList DataSet::summaryColumns() const
{
    QStringList summed;
    // Names are compared without case and stored in the result's own spelling, and names not in
    // the result are dropped: ["Money", "money", "x"] over a result with column "money" and no "x"
    // gives ["money"].
    for (const QString &field : std::as_const(m_summaryFields)) {
        const int column = m_fields.indexOf(field);
        if (column >= 0 && !summed.contains(m_fields.fieldName(column), Qt::CaseInsensitive))
            summed << m_fields.fieldName(column);
    }
    return summed;
}

QString DataSet::keySnapshotSql(const QStringList &summed) const
{
    // The key comes first and summed column i at position i + 1, the layout readKeySnapshot reads.
    QStringList columns{QStringLiteral("q.") + m_keyField};
    for (const QString &field : summed)
        columns << QStringLiteral("q.") + field;
    return QStringLiteral("SELECT %1 FROM (%2) q ORDER BY %3").arg(columns.join(QStringLiteral(", ")), source(), snapshotOrder());
}

DataSet::KeySnapshot DataSet::readKeySnapshot(DbConnection &connection, QSqlQuery &query, const QString &sql,
                                              const QVariantMap &binds, int summedColumns, const std::atomic_bool &cancelled)
{
    // The footer's sums come from the pass that reads the keys: one scan, and sums of exactly
    // the snapshot's rows.
    KeySnapshot snapshot;
    // Every return before the end leaves ok false, so a failed or cancelled read is never taken as
    // the list.
    query.setForwardOnly(true);
    if (!connection.exec(query, sql, binds, DbConnection::Access::Read, &snapshot.error))
        return snapshot;
    // One running total and one "seen a value" flag per summed column, indexed like the columns
    // after the key.
    snapshot.totals.fill(0, summedColumns);
    snapshot.any.fill(false, summedColumns);
    while (query.next()) {
        // The flag is looked at when the count of keys is a multiple of 4096, including before the
        // first key; a cancelled read returns with ok false and its partial keys unused.
        if ((snapshot.keys.size() & 0xfff) == 0 && cancelled)
            return snapshot;
        snapshot.keys << query.value(0).toLongLong();
        for (int i = 0; i < summedColumns; ++i) {
            const QVariant value = query.value(i + 1);
            // Nulls are skipped; a column whose values are all null keeps any false, so its sum is
            // null rather than 0.
            if (!value.isNull()) {
                snapshot.totals[i] += SqlDialect::cents(value);
                snapshot.any[i] = true;
            }
        }
    }
    // An error raised while stepping through the rows, after the statement itself succeeded, also
    // fails the read.
    if (query.lastError().isValid()) {
        snapshot.error = query.lastError();
        return snapshot;
    }
    snapshot.ok = true;
    return snapshot;
}

// The keys always replace the list; sums are replaced only when columns are given, and totals[i]
// belongs to summed[i], stored under its lower-case name.
void DataSet::takeKeySnapshot(KeySnapshot snapshot, const QStringList &summed)
{
    m_keys = std::move(snapshot.keys);
    m_recordCount = int(m_keys.size());
    if (!summed.isEmpty()) {
        m_sums.clear();
        for (int i = 0; i < summed.size(); ++i)
            m_sums.insert(summed[i].toLower(), snapshot.any[i] ? QVariant(snapshot.totals[i]) : QVariant());
        m_sumsValid = true;
    }
}

bool DataSet::readKeys()
{
    // When sums are already valid, as in setSort, no summed columns are read and the footer keeps
    // its values.
    const QStringList summed = m_sumsValid ? QStringList() : summaryColumns();
    // A foreground read is never cancelled, so it gets a flag that stays false.
    const std::atomic_bool never{false};
    QSqlQuery query(m_connection->database());
    KeySnapshot snapshot = readKeySnapshot(*m_connection, query, keySnapshotSql(summed), m_binds, int(summed.size()), never);
    if (!snapshot.ok) {
        setError(snapshot.error);
        return false;
    }
    takeKeySnapshot(std::move(snapshot), summed);
    return true;
}

bool DataSet::canLoadInBackground() const
{
    // Another connection would not see what this one's open transaction wrote.
    return !m_connection->inTransaction();
}

bool DataSet::readFirstScreen()
{
    // One row more than a screen tells whether more follow.
    QSqlQuery query(m_connection->database());
    // With FirstScreenRows of 50, up to 51 rows are asked for; a 51st sets more and is not kept.
    const QString sql =
        QStringLiteral("SELECT * FROM (%1) q ORDER BY %2 LIMIT %3").arg(source(), snapshotOrder()).arg(FirstScreenRows + 1);
    if (!execute(query, sql))
        return false;
    // open reaches this only when the key column is in the result, so keyColumn is found.
    const int keyColumn = m_fields.indexOf(m_keyField);
    const QStringList summed = summaryColumns();
    QVector<int> summedColumns;
    for (const QString &field : summed)
        summedColumns << m_fields.indexOf(field);
    KeySnapshot shown;
    // Keys and sums of the rows shown; when no more rows follow, this is already the whole
    // snapshot.
    shown.totals.fill(0, summed.size());
    shown.any.fill(false, summed.size());
    Page page;
    bool more = false;
    while (query.next()) {
        if (page.rows.size() == FirstScreenRows) {
            more = true;
            break;
        }
        Row row(m_fields.count());
        for (int c = 0; c < row.size(); ++c)
            row[c] = query.value(c);
        shown.keys << row[keyColumn].toLongLong();
        for (int i = 0; i < summedColumns.size(); ++i) {
            if (!row[summedColumns[i]].isNull()) {
                shown.totals[i] += SqlDialect::cents(row[summedColumns[i]]);
                shown.any[i] = true;
            }
        }
        page.rows << row;
    }
    if (query.lastError().isValid()) {
        setError(query.lastError());
        return false;
    }
    // Releases the result set before any further statement on the connection.
    query.finish();
    // No row of the first screen is gone, so all its bits stay clear.
    page.gone.resize(int(page.rows.size()));
    if (!page.rows.isEmpty()) {
        // The first screen becomes page 0 of the cache; fetchPage completes a cached page that
        // holds fewer rows than it should.
        m_pages.insert(0, page);
        m_pageUse << 0;
    }
    // A short list is whole already, its sums included; a long one is counted and summed in
    // the background.
    takeKeySnapshot(std::move(shown), more ? QStringList() : summed);
    // Until the background read ends, the record count is the first screen's, m_sumsValid stays
    // false, and open skips computeSums because m_loading is then set.
    if (more)
        startLoading(summed);
    return true;
}

void DataSet::startLoading(const QStringList &summed)
{
    // Shared by every data set and only ever increased, so the completion of a stopped read never
    // matches a newer one.
    static quint64 serial = 0;
    auto loading = std::make_unique<Loading>();
    loading->serial = ++serial;
    loading->cancelled = std::make_shared<std::atomic_bool>(false);
    loading->canceller = std::make_shared<StatementCanceller>();
    loading->result = std::make_shared<KeySnapshot>();
    loading->ended = std::make_shared<QSemaphore>();
    loading->summed = summed;
    // The reader releases this once its snapshot is begun or has failed; startLoading waits on it.
    const auto begun = std::make_shared<QSemaphore>();
    // The read captures copies of the statement, binds and table plus the shared pointers, and not
    // this, so it holds nothing the data set later changes or frees.
    const auto read = [begun, table = m_table, sql = keySnapshotSql(summed), binds = m_binds, columns = int(summed.size()),
                       result = loading->result, cancelled = loading->cancelled, canceller = loading->canceller,
                       ended = loading->ended](DbConnection *reader, const QString &reason) {
        // A null reader means no connection of its own was given; the reason becomes the error and
        // finishLoading then reads the keys itself.
        bool reading = reader != nullptr;
        if (reading) {
            // One consistent state of the database for the whole read, taken by its first
            // read, before the list is shown; however long the keys then take to come.
            QSqlQuery start(reader->database());
            // Reading goes on only when the snapshot is begun and the first read on the table
            // succeeds; either failure leaves its error in the result.
            reading = reader->beginSnapshot(&result->error)
                      && reader->exec(start, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table), {}, DbConnection::Access::Read,
                                      &result->error);
        } else {
            result->error = QSqlError(reason, reason, QSqlError::ConnectionError);
        }
        // Released on the failing paths too, so startLoading's wait always returns.
        begun->release();
        if (reading) {
            canceller->attach(reader->database());
            QSqlQuery query(reader->database());
            // A cancel that came before the statement was attached leaves the default result,
            // whose ok is false.
            if (!canceller->isCancelled())
                *result = readKeySnapshot(*reader, query, sql, binds, columns, *cancelled);
            // Detached before the rollback, so a late cancel no longer reaches this connection.
            canceller->detach();
            // Before the statement is let go: the server frees it only outside a failed
            // transaction.
            reader->rollback();
            query = QSqlQuery();
        } else if (reader) {
            // The snapshot may have been begun before the first read failed; the rollback ends it.
            reader->rollback();
        }
        // Released on every path, so finishLoading's acquire always returns.
        ended->release();
        // True only when the keys were read and the read was not cancelled.
        return result->ok && !canceller->isCancelled();
    };
    // The completion callback acts only while the read it belongs to is still the current one, so
    // a stopped or replaced read finishes nothing.
    m_connection->backgroundReaders().run(read, loading->canceller, this, [this, started = loading->serial] {
        if (m_loading && m_loading->serial == started)
            finishLoading();
    });
    // The rows the list shows are those of the moment it opened, whatever is written after.
    begun->acquire();
    // Stored only after the reader has begun, which is also when canFetchMore starts to report
    // more rows.
    m_loading = std::move(loading);
}

void DataSet::finishLoading()
{
    if (!m_loading)
        return;
    // Taken out first, so the finishLoading calls made by locateKey below return at once.
    const std::unique_ptr<Loading> loading = std::move(m_loading);
    // Blocks until the reader has finished, whatever its outcome.
    loading->ended->acquire();
    KeySnapshot snapshot = std::move(*loading->result);
    // Any failure of the background read, including a refused connection, falls back to the same
    // key read on this connection, without a snapshot of its own.
    if (!snapshot.ok) {
        // The connection of its own was refused: the keys are read here.
        const std::atomic_bool never{false};
        QSqlQuery query(m_connection->database());
        snapshot = readKeySnapshot(*m_connection, query, keySnapshotSql(loading->summed), m_binds, int(loading->summed.size()),
                                   never);
    }
    // close leaves the error alone, so the error set after it stays for the caller.
    if (!snapshot.ok) {
        // A part of a list is not shown as if it were the whole.
        close();
        setError(snapshot.error);
        emit loadingFinished();
        return;
    }
    const int known = m_recordCount;
    // Example: a first screen of keys [5, 7, 9] and a snapshot [5, 7, 9, 11, ...] append rows from
    // row 3; a snapshot starting [5, 9, ...] resets the model.
    const bool sameStart = snapshot.keys.size() >= known
                           && std::equal(m_keys.cbegin(), m_keys.cend(), snapshot.keys.cbegin());
    if (sameStart) {
        const int total = int(snapshot.keys.size());
        // Only rows past those already shown are announced, so the view keeps its place.
        if (total > known)
            beginInsertRows({}, known, total - 1);
        takeKeySnapshot(std::move(snapshot), loading->summed);
        if (total > known)
            endInsertRows();
    } else {
        // Written meanwhile by another workstation: the snapshot's rows replace the first screen.
        const QVariant current = key(m_currentRow);
        beginResetModel();
        clearPages();
        takeKeySnapshot(std::move(snapshot), loading->summed);
        endResetModel();
        // Setting -1 first makes setCurrentRow emit even when the new row is again 0.
        m_currentRow = -1;
        if (!locateKey(current))
            setCurrentRow(m_recordCount > 0 ? 0 : -1);
    }
    emit loadingFinished();
}

void DataSet::stopLoading()
{
    if (!m_loading)
        return;
    const std::unique_ptr<Loading> loading = std::move(m_loading);
    *loading->cancelled = true;
    // The server would read the whole list for no one.
    loading->canceller->cancel();
}

// Runs the statement as written, or wrapped in the sort when one is set, with no key tie-break,
// and keeps every row in memory.
bool DataSet::loadAll()
{
    QSqlQuery query(m_connection->database());
    QString sql = m_statement;
    if (!m_sort.isEmpty())
        sql = QStringLiteral("SELECT * FROM (%1) q ORDER BY %2").arg(withoutTerminator(m_statement), m_sort);
    if (!execute(query, sql))
        return false;
    // The column list comes from this result, so the rows and the fields agree.
    m_fields = query.record();
    m_rows.clear();
    while (query.next()) {
        Row row(m_fields.count());
        for (int c = 0; c < row.size(); ++c)
            row[c] = query.value(c);
        m_rows << row;
    }
    // Every loaded row starts unchanged, and deletes pending from before are dropped.
    m_rowStates = QVector<RowState>(m_rows.size(), RowState::Unchanged);
    m_deletedRows.clear();
    m_recordCount = int(m_rows.size());
    return true;
}

// Sums each named column in one pass over the statement; names found twice with the same spelling
// are summed once, and names not in the result are ignored.
bool DataSet::computeSums(const QStringList &fields)
{
    QStringList columns;
    QStringList summed;
    for (const QString &field : fields) {
        const int column = m_fields.indexOf(field);
        if (column >= 0 && !summed.contains(m_fields.fieldName(column))) {
            summed << m_fields.fieldName(column);
            columns << SqlDialect::sumInCents(m_fields.fieldName(column));
        }
    }
    m_sums.clear();
    // Marked valid even when nothing is to be summed.
    m_sumsValid = true;
    if (summed.isEmpty())
        return true;
    QSqlQuery query(m_connection->database());
    // One aggregate row is expected; without it the call fails.
    if (!execute(query, QStringLiteral("SELECT %1 FROM (%2) q").arg(columns.join(QStringLiteral(", ")), source()))
        || !query.next())
        return false;
    for (int i = 0; i < summed.size(); ++i)
        m_sums.insert(summed[i].toLower(), query.value(i));
    return true;
}

// Closes first and clears everything derived from the previous open before binding the master's
// values and reading again.
bool DataSet::open()
{
    close();
    m_lastError = QSqlError();
    m_fields = QSqlRecord();
    m_sums.clear();
    m_sumsValid = false;
    m_keyed = false;
    m_sameColumnsAsTable = -1;
    bindFromMaster();
    beginResetModel();
    bool ok;
    // Pending-changes mode or a data set without a key keeps every row in memory.
    if (pendingChangesMode() || m_keyField.isEmpty()) {
        ok = loadAll();
    } else {
        ok = readFields();
        // Keyed only when the key field is really one of the result's columns; otherwise every row
        // is loaded instead.
        m_keyed = ok && m_fields.indexOf(m_keyField) >= 0;
        if (ok && !m_keyed)
            ok = loadAll();
        else if (ok)
            ok = canLoadInBackground() ? readFirstScreen() : readKeys();
        // Sums are read separately only when neither the first screen nor a background read will
        // provide them.
        if (ok && m_keyed && !m_summaryFields.isEmpty() && !m_sumsValid && !m_loading)
            ok = computeSums(m_summaryFields);
    }
    m_open = ok;
    // On failure the model is left empty and any background read is stopped.
    if (!ok) {
        stopLoading();
        clearPages();
        m_keys.clear();
        m_rows.clear();
        m_recordCount = 0;
        m_keyed = false;
    }
    endResetModel();
    if (!ok)
        return false;
    // The first record becomes current when there is one.
    m_currentRow = m_recordCount > 0 ? 0 : -1;
    emit opened();
    emit currentRowChanged(m_currentRow);
    return true;
}

// Runs the statement as a write on this connection after closing the data set; the data set is not
// reopened afterwards.
bool DataSet::exec()
{
    close();
    m_lastError = QSqlError();
    QSqlQuery query(m_connection->database());
    QSqlError error;
    if (m_connection->exec(query, m_statement, m_binds, DbConnection::Access::Write, &error))
        return true;
    setError(error);
    return false;
}

void DataSet::close()
{
    // Stops a background read even when the data set is not open.
    stopLoading();
    if (!m_open)
        return;
    beginResetModel();
    m_open = false;
    m_keyed = false;
    m_recordCount = 0;
    clearPages();
    m_keys.clear();
    m_rows.clear();
    m_rowStates.clear();
    m_deletedRows.clear();
    endResetModel();
    // Set after the model reset so that views reset first, then learn of the lost current row.
    m_currentRow = -1;
    emit closed();
    emit currentRowChanged(-1);
}

bool DataSet::reopen()
{
    return open();
}

void DataSet::clearPages()
{
    m_pages.clear();
    m_pageUse.clear();
}

// Whether the table's columns match the result's columns in count, order and name, ignoring case;
// computed once per open and cached, with -1 for unknown, 0 for no and 1 for yes.
bool DataSet::tableHasSameColumns() const
{
    if (m_sameColumnsAsTable < 0) {
        // A failed probe stays cached as 0, so the fallback in fetchByKeys is not tried.
        m_sameColumnsAsTable = 0;
        QSqlQuery query(m_connection->database());
        if (execute(query, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(m_table))) {
            const QSqlRecord columns = query.record();
            bool same = columns.count() == m_fields.count();
            for (int c = 0; same && c < columns.count(); ++c)
                same = columns.fieldName(c).compare(m_fields.fieldName(c), Qt::CaseInsensitive) == 0;
            m_sameColumnsAsTable = same ? 1 : 0;
        }
    }
    return m_sameColumnsAsTable == 1;
}

// Rows are collected by key, so their order in the reply does not matter.
QHash<qint64, DataSet::Row> DataSet::fetchByKeys(const QVector<qint64> &keys) const
{
    QHash<qint64, Row> found;
    const auto read = [this, &found](const QString &sql) {
        QSqlQuery query(m_connection->database());
        if (!execute(query, sql))
            return false;
        const int columns = query.record().count();
        const int keyColumn = query.record().indexOf(m_keyField);
        while (query.next()) {
            Row row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = query.value(c);
            found.insert(row[keyColumn].toLongLong(), row);
        }
        return true;
    };
    // When the statement's read fails, the empty map is returned with the error set.
    if (!read(QStringLiteral("SELECT * FROM (%1) q WHERE q.%2 IN (%3)").arg(source(), m_keyField, keyList(keys))))
        return found;
    // A row the statement no longer matches (another workstation changed it) keeps its place
    // with what is stored now; only a row that no longer exists is gone.
    if (found.size() < keys.size() && tableHasSameColumns()) {
        QVector<qint64> missing;
        for (const qint64 key : keys) {
            if (!found.contains(key))
                missing << key;
        }
        // Rows are stored by position, so this read over the table is tried only when its columns
        // line up with the statement's; its own failure is not reported.
        read(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)").arg(m_table, m_keyField, keyList(missing)));
    }
    return found;
}

// Example: with PageSize 100 and 250 records, page 2 starts at row 200 and holds 50 rows.
bool DataSet::fetchPage(int page) const
{
    const int first = page * PageSize;
    const int count = qMin(PageSize, m_recordCount - first);
    // The page the first screen began is completed, not read again.
    const auto begun = m_pages.constFind(page);
    Page fetched = begun != m_pages.constEnd() ? *begun : Page();
    const int have = int(fetched.rows.size());
    // Returns false when the page already holds every row it should.
    if (count <= have)
        return false;
    const QVector<qint64> keys = m_keys.mid(first + have, count - have);
    m_lastError = QSqlError();
    const QHash<qint64, Row> rows = fetchByKeys(keys);
    // An error with nothing found fails the page; an error after some rows were found still fills
    // the page.
    if (m_lastError.isValid() && rows.isEmpty())
        return false;
    fetched.rows.resize(count);
    fetched.gone.resize(count);
    for (int i = 0; i < keys.size(); ++i) {
        const auto it = rows.constFind(keys[i]);
        if (it != rows.constEnd()) {
            fetched.rows[have + i] = *it;
        } else {
            // A key whose row was not found keeps its place as an empty row with its gone bit set.
            fetched.rows[have + i] = Row(m_fields.count());
            fetched.gone.setBit(have + i);
        }
    }
    // Eviction happens only when a new page joins a full cache; the least recently used page is at
    // the front of m_pageUse.
    if (have == 0 && m_pages.size() >= MaxCachedPages && !m_pageUse.isEmpty())
        m_pages.remove(m_pageUse.takeFirst());
    m_pages.insert(page, fetched);
    // The page moves to the back, the most recently used end.
    m_pageUse.removeAll(page);
    m_pageUse << page;
    return true;
}

const DataSet::Row *DataSet::rowAt(int row) const
{
    if (!m_open || row < 0 || row >= m_recordCount)
        return nullptr;
    // In memory mode the row is read directly, with no page cache.
    if (!m_keyed)
        return &m_rows[row];
    const int page = row / PageSize;
    auto it = m_pages.constFind(page);
    // A page is fetched when it is missing or holds fewer rows than the one asked for.
    if (it == m_pages.constEnd() || row % PageSize >= it->rows.size()) {
        if (!fetchPage(page))
            return nullptr;
        it = m_pages.constFind(page);
    } else if (m_pageUse.last() != page) {
        m_pageUse.removeOne(page);
        m_pageUse << page;
    }
    return &it->rows[row % PageSize];
}

int DataSet::recordCount() const
{
    completeRows();
    return m_open ? m_recordCount : 0;
}

void DataSet::setCurrentRow(int row)
{
    // Asking for a row past the known count first lets completeRows run.
    if (row >= m_recordCount)
        completeRows();
    // -1 means no current row; setting the row already current emits nothing.
    if (row < -1 || row >= rowCount() || row == m_currentRow)
        return;
    m_currentRow = row;
    emit currentRowChanged(row);
}

QVariant DataSet::value(const QString &field) const
{
    return value(m_currentRow, field);
}

QVariant DataSet::value(int row, const QString &field) const
{
    return value(row, m_fields.indexOf(field));
}

QVariant DataSet::value(int row, int column) const
{
    // The key column is answered from the snapshot, without fetching the row's page.
    if (m_keyed && row >= 0 && row < m_recordCount && column >= 0 && column == m_fields.indexOf(m_keyField))
        return m_keys[row];
    const Row *r = rowAt(row);
    return r && column >= 0 && column < r->size() ? r->at(column) : QVariant();
}

QVariant DataSet::key(int row) const
{
    if (!m_open || row < 0 || row >= m_recordCount)
        return QVariant();
    if (m_keyed)
        return m_keys[row];
    const int column = m_fields.indexOf(m_keyField);
    return column >= 0 ? m_rows[row][column] : QVariant();
}

bool DataSet::isRowGone(int row) const
{
    if (!m_keyed || !rowAt(row))
        return false;
    // rowAt has just made sure the page is cached, so the bit is read from a loaded page.
    return m_pages.value(row / PageSize).gone.testBit(row % PageSize);
}

bool DataSet::locate(const QString &field, const QVariant &value)
{
    // The key list must be whole before a position in it is chosen.
    finishLoading();
    const int column = m_fields.indexOf(field);
    if (!m_open || column < 0)
        return false;
    if (!m_keyed) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row][column] == value) {
                setCurrentRow(row);
                return true;
            }
        }
        return false;
    }
    // A search by the key field needs no query.
    if (column == m_fields.indexOf(m_keyField))
        return locateKey(value);
    // The records that have the value now, then the first of them in the snapshot's order.
    QSqlQuery query(m_connection->database());
    // Example: records 12 and 4 have the value, and the snapshot lists 4 before 12, so the row of
    // 4 becomes current.
    const QString sql = QStringLiteral("SELECT q.%1 FROM (%2) q WHERE q.%3 = :as_locate")
                            .arg(m_keyField, source(), m_fields.fieldName(column));
    if (!execute(query, sql, {{QStringLiteral(":as_locate"), value}}))
        return false;
    QSet<qint64> matching;
    while (query.next())
        matching.insert(query.value(0).toLongLong());
    if (matching.isEmpty())
        return false;
    const auto it = std::find_if(m_keys.cbegin(), m_keys.cend(), [&matching](qint64 key) { return matching.contains(key); });
    if (it == m_keys.cend())
        return false;
    setCurrentRow(int(it - m_keys.cbegin()));
    return true;
}

bool DataSet::locateKey(const QVariant &key)
{
    finishLoading();
    if (!m_open || key.isNull())
        return false;
    int row = -1;
    if (m_keyed) {
        // A linear search of the snapshot; -1 when the key is not in it.
        row = int(m_keys.indexOf(key.toLongLong()));
    } else {
        const int column = m_fields.indexOf(m_keyField);
        for (int r = 0; column >= 0 && r < m_rows.size() && row < 0; ++r) {
            if (m_rows[r][column] == key)
                row = r;
        }
    }
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

bool DataSet::refreshRecord(const QVariant &key)
{
    finishLoading();
    if (!m_open)
        return false;
    if (!m_keyed) {
        const int current = m_currentRow;
        // In memory mode the record is refreshed by reading every row again.
        if (!reopen())
            return false;
        if (locateKey(key))
            return true;
        // When the record is no longer there, the row nearest the old position becomes current, or
        // -1 in an empty list.
        setCurrentRow(qMin(current, m_recordCount - 1));
        return false;
    }
    const qint64 k = key.toLongLong();
    const int position = int(m_keys.indexOf(k));
    const QHash<qint64, Row> rows = fetchByKeys({k});
    const bool found = rows.contains(k);
    // Points into rows, a local map that outlives every use of the pointer below.
    const Row *fresh = found ? &*rows.constFind(k) : nullptr;
    if (position >= 0) {
        const int page = position / PageSize;
        auto it = m_pages.find(page);
        if (it != m_pages.end() && position % PageSize < it->rows.size()) {
            Row &cached = it->rows[position % PageSize];
            // A row marked gone counted nothing toward the sums, so it has no old values to take
            // out.
            adjustSums(it->gone.testBit(position % PageSize) ? nullptr : &cached, fresh);
            cached = found ? *fresh : Row(m_fields.count());
            it->gone.setBit(position % PageSize, !found);
        } else {
            m_sumsValid = false;   // what the row held before is not known here
        }
        // Signalled even when the page is not cached, so a view showing the row reads it again.
        emit dataChanged(index(position, 0), index(position, qMax(0, m_fields.count() - 1)));
        // What follows the current record (the detail lists) follows its new values.
        if (position == m_currentRow)
            emit currentRowChanged(m_currentRow);
        return found;
    }
    // A new record: only when the statement itself matches it.
    QSqlQuery query(m_connection->database());
    // The key is a number and is written into the statement as text.
    if (!execute(query, QStringLiteral("SELECT q.%1 FROM (%2) q WHERE q.%1 = %3").arg(m_keyField, source()).arg(k))
        || !query.next())
        return false;
    if (found)
        adjustSums(nullptr, fresh);
    else
        m_sumsValid = false;
    beginInsertRows({}, m_recordCount, m_recordCount);
    m_keys.append(k);
    // The new key's page is dropped from the cache so it is read again with the added row.
    m_pages.remove(m_recordCount / PageSize);
    m_pageUse.removeAll(m_recordCount / PageSize);
    ++m_recordCount;
    endInsertRows();
    return true;
}

void DataSet::adjustSums(const Row *before, const Row *after)
{
    // A write of this workstation moves the footer by the row's change, without another pass
    // over the whole list.
    if (!m_sumsValid)
        return;
    // Example: a total of 1500 with the row's old value 200 and new value 350 becomes 1650.
    for (auto it = m_sums.begin(); it != m_sums.end(); ++it) {
        const int column = m_fields.indexOf(it.key());
        qint64 total = it.value().toLongLong();
        // The sum stays non-null if it was already non-null or the new value is not null.
        bool any = !it.value().isNull();
        if (before && !before->at(column).isNull())
            total -= SqlDialect::cents(before->at(column));
        if (after && !after->at(column).isNull()) {
            total += SqlDialect::cents(after->at(column));
            any = true;
        }
        *it = any ? QVariant(total) : QVariant();
    }
}

void DataSet::setSort(const QString &orderBy)
{
    const QString sort = orderBy.trimmed();
    // Surrounding spaces are ignored, so an unchanged sort does nothing.
    if (sort == m_sort)
        return;
    const QString previousSort = m_sort;
    m_sort = sort;
    // A closed data set keeps the sort for its next open.
    if (!m_open)
        return;
    if (!m_keyed) {
        // In memory mode the sort is applied by reading every row again.
        reopen();
        return;
    }
    finishLoading();
    // finishLoading closes the data set when its key read fails.
    if (!m_open)
        return;
    const QVariant current = key(m_currentRow);
    const QVector<qint64> previousKeys = m_keys;
    beginResetModel();
    clearPages();
    // A sort the database refuses leaves the list in its previous order.
    if (!readKeys()) {
        m_sort = previousSort;
        m_keys = previousKeys;
        m_recordCount = int(m_keys.size());
    }
    endResetModel();
    // Reset first so that setCurrentRow emits even when the row number is unchanged.
    m_currentRow = -1;
    if (!locateKey(current))
        setCurrentRow(m_recordCount > 0 ? 0 : -1);
}

void DataSet::setDisplayLabel(const QString &field, const QString &label)
{
    // Labels are stored under the lower-case name, the form displayLabel looks up.
    m_labels.insert(field.toLower(), label);
    const int column = m_fields.indexOf(field);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

QString DataSet::displayLabel(const QString &field) const
{
    return m_labels.value(field.toLower(), field);
}

void DataSet::setMasterSource(DataSet *master)
{
    // Every connection from the old master to this data set is cut, not only the current-row one.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    if (master)
        connect(master, &DataSet::currentRowChanged, this, &DataSet::masterRowChanged);
}

void DataSet::bindFromMaster()
{
    if (!m_master)
        return;
    // Each placeholder whose name without the leading ":" is a master field gets the master's
    // current value, so ":cust_id" gets the master's cust_id.
    for (const QString &name : DbConnection::placeholders(m_statement)) {
        const QString field = name.mid(1);
        if (m_master->fields().indexOf(field) >= 0)
            m_binds.insert(name, m_master->value(field));
    }
}

void DataSet::masterRowChanged()
{
    // A closed detail stays closed until it is opened.
    if (m_open)
        reopen();
}

QVariant DataSet::sum(const QString &field)
{
    // The background read may still be supplying the sums.
    finishLoading();
    const int column = m_fields.indexOf(field);
    if (!m_open || column < 0)
        return QVariant();
    // In memory mode the sum is taken over the rows held, including edits not yet written.
    if (!m_keyed) {
        // Held in memory, with the edits not yet written.
        qint64 total = 0;
        bool any = false;
        for (const Row &row : std::as_const(m_rows)) {
            if (!row[column].isNull()) {
                total += SqlDialect::cents(row[column]);
                any = true;
            }
        }
        return any ? SqlDialect::fromCents(total) : QVariant();
    }
    const QString name = m_fields.fieldName(column).toLower();
    // When a sum is missing, the summary fields are read again together with this one, so they
    // stay valid.
    if (!m_sumsValid || !m_sums.contains(name)) {
        QStringList fields = m_summaryFields;
        if (!fields.contains(field, Qt::CaseInsensitive))
            fields << field;
        computeSums(fields);
    }
    return SqlDialect::fromCents(m_sums.value(name));
}

void DataSet::setSummaryFields(const QStringList &fields)
{
    // Takes effect at the next open.
    m_summaryFields = fields;
}

void DataSet::setPendingChanges(const QString &table, const QString &keyField)
{
    m_pendingChanges = true;
    // From then on open keeps every row in memory and edits are written back to this table.
    setRecordSource(table, keyField);
}

void DataSet::setFieldValue(int row, const QString &field, const QVariant &value)
{
    const int column = m_fields.indexOf(field);
    if (!pendingChangesMode() || row < 0 || row >= m_rows.size() || column < 0)
        return;
    m_rows[row][column] = value;
    // An inserted row stays inserted; only an unchanged row becomes modified.
    if (m_rowStates[row] == RowState::Unchanged)
        m_rowStates[row] = RowState::Modified;
    emit dataChanged(index(row, column), index(row, column));
}

int DataSet::appendRecord(const QVariantMap &values)
{
    if (!pendingChangesMode() || !m_open)
        return -1;
    Row row(m_fields.count());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Values for names not in the result are ignored.
        const int column = m_fields.indexOf(it.key());
        if (column >= 0)
            row[column] = it.value();
    }
    const int position = int(m_rows.size());
    beginInsertRows({}, position, position);
    m_rows << row;
    m_rowStates << RowState::Inserted;
    m_recordCount = int(m_rows.size());
    endInsertRows();
    setCurrentRow(position);
    return position;
}

void DataSet::deleteRecord(int row)
{
    if (!pendingChangesMode() || row < 0 || row >= m_rows.size())
        return;
    // A row that was never written needs no delete; others are kept to be deleted at the next
    // write.
    if (m_rowStates[row] != RowState::Inserted)
        m_deletedRows << m_rows[row];
    beginRemoveRows({}, row, row);
    m_rows.remove(row);
    m_rowStates.remove(row);
    m_recordCount = int(m_rows.size());
    endRemoveRows();
    const int current = qMin(m_currentRow, m_recordCount - 1);
    // -2 matches no real row, so setCurrentRow emits even when the current index stays the same;
    // deleting row 4 of 5 while it is current makes row 3 current.
    m_currentRow = -2;
    setCurrentRow(current);
}

bool DataSet::hasPendingChanges() const
{
    // Pending when a delete is waiting or any row is not unchanged.
    return !m_deletedRows.isEmpty()
        || std::any_of(m_rowStates.cbegin(), m_rowStates.cend(),
                       [](RowState s) { return s != RowState::Unchanged; });
}

bool DataSet::applyUpdates()
{
    if (!pendingChangesMode() || !hasPendingChanges())
        return true;
    QSqlError error;
    if (!m_connection->beginTransaction(&error)) {
        setError(error);
        return false;
    }
    if (!writePendingChanges() || !m_connection->commit(&error)) {
        // A failure inside writePendingChanges leaves this error empty, so the error it recorded
        // is used.
        if (!error.isValid())
            error = m_lastError;
        m_connection->rollback();
        setError(error);
        return false;
    }
    // Only after the commit are the rows read again and the current record found again.
    return pendingChangesWritten();
}

bool DataSet::writePendingChanges(const QVariantMap &setOnEveryRow)
{
    // Cleared first, so a failed write leaves no key for pendingChangesWritten.
    m_writtenCurrentKey = QVariant();
    if (!pendingChangesMode() || !hasPendingChanges())
        return true;
    const int keyColumn = m_fields.indexOf(m_keyField);
    // The row-version column is optional; without it rows are matched by key alone.
    const int versionColumn = m_fields.indexOf(QString::fromLatin1(RowVersionColumn));
    // The current row stays current across the reopen; an inserted one by its new key.
    QVariant currentKey = value(m_currentRow, keyColumn);
    QStringList columns;
    QList<int> written;
    for (int c = 0; c < m_fields.count(); ++c) {
        // The key and the version are never written by this code.
        if (c != keyColumn && c != versionColumn) {
            columns << m_fields.fieldName(c);
            written << c;
        }
    }
    // The value of a written column: the one given for every row, else the row's own.
    const auto columnValue = [&](const Row &row, int c) {
        for (auto it = setOnEveryRow.cbegin(); it != setOnEveryRow.cend(); ++it) {
            if (it.key().compare(m_fields.fieldName(c), Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return row[c];
    };
    QSqlError error;
    QSqlQuery query(m_connection->database());
    const auto run = [&](const QString &sql, const QVariantMap &binds) {
        return m_connection->exec(query, sql, binds, DbConnection::Access::Write, &error);
    };
    // Written only over the row as it was read: the key, and the row's update count when kept.
    const auto rowCondition = [&](const Row &row, QVariantMap *binds) {
        binds->insert(QStringLiteral(":as_key"), row[keyColumn]);
        if (versionColumn < 0)
            return QStringLiteral(" WHERE %1 = :as_key").arg(m_keyField);
        binds->insert(QStringLiteral(":as_version"), row[versionColumn].toLongLong());
        // COALESCE lets a row whose version is null match the version 0 it was read with, since a
        // null reads as 0 here.
        return QStringLiteral(" WHERE %1 = :as_key AND COALESCE(%2, 0) = :as_version")
            .arg(m_keyField, QString::fromLatin1(RowVersionColumn));
    };
    const auto stillExists = [&](const QVariant &key) {
        QSqlQuery probe(m_connection->database());
        // A probe on the table: a delete that matched nothing still fails when the row is still
        // there.
        return m_connection->exec(probe, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :k").arg(m_table, m_keyField),
                                  {{QStringLiteral(":k"), key}})
            && probe.next();
    };
    const QSqlError changedElsewhere(QString(), changedElsewhereText(), QSqlError::TransactionError);

    bool ok = true;
    // Deletes run before updates and inserts.
    for (const Row &row : std::as_const(m_deletedRows)) {
        QVariantMap binds;
        const QString where = rowCondition(row, &binds);
        ok = run(QStringLiteral("DELETE FROM ") + m_table + where, binds);
        // A line that is already gone is what the operator wanted; a changed one is not.
        if (ok && query.numRowsAffected() == 0 && stillExists(row[keyColumn])) {
            error = changedElsewhere;
            ok = false;
        }
        if (!ok)
            break;
    }
    for (int r = 0; ok && r < m_rows.size(); ++r) {
        QVariantMap binds;
        QStringList placeholders;
        for (int i = 0; i < written.size(); ++i) {
            // Placeholders follow the written columns by position: :c0 holds the first written
            // column, and so on.
            placeholders << QStringLiteral(":c%1").arg(i);
            binds.insert(placeholders.last(), columnValue(m_rows[r], written[i]));
        }
        if (m_rowStates[r] == RowState::Modified) {
            QStringList assignments;
            for (int i = 0; i < columns.size(); ++i)
                assignments << columns[i] + QStringLiteral(" = ") + placeholders[i];
            const QString where = rowCondition(m_rows[r], &binds);
            ok = run(QStringLiteral("UPDATE %1 SET %2").arg(m_table, assignments.join(QStringLiteral(", "))) + where, binds);
            // An update that matched no row means the row was changed or removed since it was
            // read.
            if (ok && query.numRowsAffected() == 0) {
                error = changedElsewhere;
                ok = false;
            }
        } else if (m_rowStates[r] == RowState::Inserted) {
            ok = run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(m_table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                     binds);
            // An inserted current row gets the key the database assigned.
            if (ok && r == m_currentRow)
                currentKey = query.lastInsertId();
        }
    }
    if (!ok) {
        setError(error);
        return false;
    }
    // Kept only after every write succeeded, for pendingChangesWritten to find the record again.
    m_writtenCurrentKey = currentKey;
    return true;
}

bool DataSet::pendingChangesWritten()
{
    const QVariant currentKey = m_writtenCurrentKey;
    if (!reopen())
        return false;
    // A record that cannot be found again leaves the first row current, as reopen set it.
    locateKey(currentKey);
    return true;
}

void DataSet::cancelUpdates()
{
    // Reading again drops every edit not written.
    if (pendingChangesMode() && m_open)
        reopen();
}

// Calls visit for each row until it returns false; false is returned only when the data set is
// closed or a read fails.
bool DataSet::forEachRow(const std::function<bool(const QVector<QVariant> &)> &visit) const
{
    completeRows();
    if (!m_open)
        return false;
    if (!m_keyed) {
        for (const Row &row : m_rows) {
            if (!visit(row))
                break;
        }
        return true;
    }
    // The snapshot's rows in large runs of keys, past the page cache: an export reads each
    // row once. A row deleted elsewhere is left out.
    constexpr int KeysPerRead = 2000;
    for (int first = 0; first < m_recordCount; first += KeysPerRead) {
        const QVector<qint64> keys = m_keys.mid(first, KeysPerRead);
        m_lastError = QSqlError();
        const QHash<qint64, Row> rows = fetchByKeys(keys);
        if (m_lastError.isValid())
            return false;
        for (const qint64 key : keys) {
            const auto it = rows.constFind(key);
            // A row not found is skipped, and the snapshot's order is kept whatever order the rows
            // come back in.
            if (it != rows.constEnd() && !visit(*it))
                return true;
        }
    }
    return true;
}

int DataSet::cachedRowCount() const
{
    // In keyed mode, only rows held in cached pages are counted.
    if (!m_keyed)
        return int(m_rows.size());
    int rows = 0;
    for (const auto &page : m_pages)
        rows += int(page.rows.size());
    return rows;
}

int DataSet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_open ? 0 : m_recordCount;
}

bool DataSet::canFetchMore(const QModelIndex &parent) const
{
    // More rows are reported while a background key read is running.
    return !parent.isValid() && m_loading;
}

void DataSet::fetchMore(const QModelIndex &parent)
{
    // Waits for the background read and adds its rows at once.
    if (!parent.isValid())
        finishLoading();
}

int DataSet::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_open ? 0 : m_fields.count();
}

QVariant DataSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value(index.row(), index.column());
    // A row deleted elsewhere is shown empty, with this text as its tooltip.
    if (role == Qt::ToolTipRole && isRowGone(index.row()))
        return QStringLiteral("该记录已被其他工作站删除");
    return QVariant();
}

QVariant DataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers number the rows from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_fields.count() ? displayLabel(m_fields.fieldName(section)) : QVariant();
}

Qt::ItemFlags DataSet::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = GridModel::flags(index);
    // Cells are editable only in pending-changes mode, and the key column never is.
    if (pendingChangesMode() && index.isValid() && index.column() != m_fields.indexOf(m_keyField))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refused unless the cell is editable, which also requires pending-changes mode.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    setFieldValue(index.row(), m_fields.fieldName(index.column()), value);
    return true;
}
