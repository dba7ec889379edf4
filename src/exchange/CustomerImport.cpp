/*
 * Imports customer rows from a spreadsheet into the customer table. The constructor matches each
 * mapping pair to a column definition and a sheet column, records a mapping error, and lists the
 * insert columns, adding the pinyin, owner and readings values it fills in itself. importRows
 * takes the sheet in batches, converting the next batch on another thread. It sends a batch by
 * COPY when a bulk connection was borrowed, otherwise by multi-row INSERTs of ChunkRows rows that
 * fall back to single rows, all inside one transaction. Failures keep a 1-based sheet row and a
 * reason.
 */
#include "CustomerImport.h"

#include "PgBulkConnection.h"
#include "SqlDialect.h"
#include "TableDefinitions.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>

namespace {

const QString CustomerTable = QStringLiteral("custom");
const QString PinyinField = QStringLiteral("pinyin");
const QString ReadingsField = QStringLiteral("pinyin_readings");
const QString NameField = QStringLiteral("Company");
const QString CodeField = QStringLiteral("CustCode");
const QString OwnerField = QStringLiteral("f_user");
const QString FooterCaption = QStringLiteral("总计");
constexpr int PinyinLength = 50;

// A cell of a totals row: a sum or a count, or nothing.
bool isTotal(QStringView text)
{
    // A blank cell also counts, so a footer with empty cells under text columns still qualifies.
    bool number = false;
    static_cast<void>(text.trimmed().toDouble(&number));
    return text.trimmed().isEmpty() || number;
}

// How a preview shows a value that is ready to be stored.
QString storedText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.userType()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // Midnight shows as the date alone, so a date-only cell is not previewed with a zero time.
        return moment.time() == QTime(0, 0) ? moment.toString(QStringLiteral("yyyy-MM-dd"))
                                            : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    // Fifteen significant digits show 0.1 as 0.1 rather than its full binary expansion.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

const ColumnDefinition *customerColumn(const QString &field)
{
    // Table and field names compare without letter case; null means the field is not a column of
    // the customer table.
    for (const auto &table : tableDefinitions()) {
        if (CustomerTable.compare(QLatin1String(table.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const auto &column : table.columns) {
            if (field.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
                return &column;
        }
    }
    return nullptr;
}

QVariant typedNull(SqlDialect::ColumnType type)
{
    switch (type) {
    // A null that carries the column's type, so an empty cell is bound as a typed null.
    case SqlDialect::ColumnType::Integer: case SqlDialect::ColumnType::AutoNumber: return QVariant(QMetaType::fromType<qlonglong>());
    case SqlDialect::ColumnType::Float: case SqlDialect::ColumnType::Money: return QVariant(QMetaType::fromType<double>());
    case SqlDialect::ColumnType::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case SqlDialect::ColumnType::Boolean: return QVariant(QMetaType::fromType<bool>());
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

// 2024-01-05, 2024/1/5, 2024.1.5 or 2024年1月5日, with an optional time of day.
QDateTime parseDateTime(const QString &text)
{
    // The year needs four digits, month and day one or two; seconds and a fractional part are
    // optional and the fraction is dropped.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Absent time groups capture as empty and toInt gives 0, so a date alone becomes midnight;
    // month 13 or day 32 makes the date invalid and the result null.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

bool parseBoolean(const QString &text, bool *value)
{
    static const QStringList yes = {QStringLiteral("是"), QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("y"),
                                    QStringLiteral("yes"), QStringLiteral("√")};
    static const QStringList no = {QStringLiteral("否"), QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("n"),
                                   QStringLiteral("no"), QStringLiteral("×")};
    // Letter case is ignored, so YES and True count; any other text returns false and leaves
    // *value as it was.
    if (yes.contains(text, Qt::CaseInsensitive))
        *value = true;
    else if (no.contains(text, Qt::CaseInsensitive))
        *value = false;
    else
        return false;
    return true;
}

// The text of a cell as the column's type: the conversion the data layer makes, with the
// reason when the text does not fit.
bool convert(const QString &text, const ColumnDefinition &column, const QString &label, QVariant *value, QString *reason)
{
    using T = SqlDialect::ColumnType;
    const QString trimmed = text.trimmed();
    if (column.type == T::Text || column.type == T::Memo) {
        // The untrimmed text is tested: only a truly empty cell becomes null, and surrounding
        // blanks are stored and count toward the limit, which applies to Text and not to Memo.
        if (text.isEmpty()) {
            *value = typedNull(column.type);
        } else if (column.type == T::Text && textLength(text) > column.size) {
            *reason = QStringLiteral("%1超过 %2 个字符").arg(label).arg(column.size);
            return false;
        } else {
            *value = text;
        }
        return true;
    }
    // A blank non-text cell becomes a typed null, except Boolean, which becomes false.
    if (trimmed.isEmpty()) {
        *value = column.type == T::Boolean ? QVariant(false) : typedNull(column.type);
        return true;
    }
    bool ok = false;
    switch (column.type) {
    case T::Integer:
    case T::AutoNumber: {
        const double number = trimmed.toDouble(&ok);
        // Parsed as a double so 3.0 is taken as 3, while 3.5 fails the whole-number test and
        // 3000000000 or 1e10 fail the 32-bit range test.
        if (!ok || number != std::floor(number) || std::fabs(number) > 2147483647.0) {
            *reason = QStringLiteral("%1不是整数：%2").arg(label, text);
            return false;
        }
        *value = qlonglong(number);
        return true;
    }
    case T::Float:
    case T::Money: {
        const double number = trimmed.toDouble(&ok);
        // Infinity and NaN are refused so that only finite numbers reach the database.
        if (!ok || !std::isfinite(number)) {
            *reason = QStringLiteral("%1不是数字：%2").arg(label, text);
            return false;
        }
        *value = number;
        return true;
    }
    case T::DateTime: {
        const QDateTime moment = parseDateTime(trimmed);
        if (!moment.isValid()) {
            *reason = QStringLiteral("%1不是日期：%2").arg(label, text);
            return false;
        }
        *value = moment;
        return true;
    }
    case T::Boolean: {
        bool flag = false;
        if (!parseBoolean(trimmed, &flag)) {
            *reason = QStringLiteral("%1不是“是”或“否”：%2").arg(label, text);
            return false;
        }
        *value = flag;
        return true;
    }
    default:
        *value = text;
        return true;
    }
}

} // namespace

// m_end stops before a footer of our own export, m_statementSavepoints is set when a failed
// statement would abort the transaction, and m_next starts just below the header row.
CustomerImport::CustomerImport(const QSqlDatabase &db, const SqlDialect &dialect, const SheetCells &sheet,
                               const QList<Pair> &pairs, NameSpelling spelling, const Options &options)
    : m_db(db), m_dialect(dialect), m_sheet(sheet), m_spelling(spelling), m_owner(options.owner),
      m_headerRow(qMax(0, options.headerRow)), m_end(dataEnd(sheet, m_headerRow)),
      m_statementSavepoints(dialect.failedStatementAbortsTransaction()), m_control(db), m_next(m_headerRow + 1)
{
    QStringList headers = sheet.row(m_headerRow);
    bool pinyinMapped = false;
    bool readingsMapped = false;
    for (const Pair &pair : pairs) {
        const ColumnDefinition *column = customerColumn(pair.field.trimmed());
        // Each unknown field overwrites the error, so the last one is kept, and the remaining
        // pairs are still checked.
        if (!column) {
            m_mappingError = QStringLiteral("数据库中没有字段“%1”").arg(pair.field.trimmed());
            continue;
        }
        // The caption falls back from the pair's own caption to the column's caption, then to the
        // sheet header.
        const QString caption = !pair.caption.trimmed().isEmpty() ? pair.caption.trimmed()
                                : column->caption                 ? QString::fromUtf8(column->caption)
                                                                  : pair.header;
        // The label adds the sheet header only when it differs from the caption after case and
        // blanks are ignored.
        const QString label = titleKey(caption) == titleKey(pair.header)
            ? QStringLiteral("“%1”").arg(caption)
            : QStringLiteral("“%1”（列“%2”）").arg(caption, pair.header);
        const QString field = QLatin1String(column->name);
        const bool taken = std::any_of(m_targets.cbegin(), m_targets.cend(), [&](const Target &t) { return t.field == field; });
        // A field mapped twice keeps its first pair, and autonumber columns are never inserted.
        if (taken || column->type == SqlDialect::ColumnType::AutoNumber)
            continue;
        // The first sheet column of that header, letter case and blanks ignored.
        int sheetColumn = -1;
        for (int c = 0; c < headers.size() && sheetColumn < 0; ++c) {
            if (titleKey(headers[c]) == titleKey(pair.header))
                sheetColumn = c;
        }
        // A missing header records only the first such error, and the target is still added with
        // sheetColumn -1.
        if (sheetColumn < 0 && m_mappingError.isEmpty())
            m_mappingError = QStringLiteral("%1：工作表中没有列标题“%2”").arg(label, pair.header);
        if (field == PinyinField)
            pinyinMapped = true;
        if (field == ReadingsField)
            readingsMapped = true;
        if (field == NameField)
            m_nameTarget = m_targets.size();
        // Mapping the owner field from the sheet drops the configured owner, so the column is not
        // listed twice.
        if (field == OwnerField)
            m_owner.clear();
        m_targets.append({field, pair.header, caption, label, sheetColumn, column});
    }
    // Insert columns are the targets in order, then pinyin, owner and readings; rowValues appends
    // values in that same order and the two must stay aligned.
    for (const Target &target : std::as_const(m_targets))
        m_columns << target.field;
    // Spelling is filled only when the name is mapped, the sheet does not supply that column, and
    // a spelling function is set.
    m_fillPinyin = m_nameTarget >= 0 && !pinyinMapped && m_spelling.initials;
    m_fillReadings = m_nameTarget >= 0 && !readingsMapped && m_spelling.readings;
    if (m_columns.isEmpty() && m_mappingError.isEmpty())
        m_mappingError = QStringLiteral("没有设置任何字段的对应关系");
    if (m_fillPinyin)
        m_columns << PinyinField;
    // Without an owner, operators who may see only their own customers would never see them.
    m_owner = m_owner.trimmed();
    if (!m_owner.isEmpty())
        m_columns << OwnerField;
    // Last, and left out of the preview: it is for the search, not for the operator to check.
    if (m_fillReadings)
        m_columns << ReadingsField;
}

void CustomerImport::prepareStatements()
{
    // Builds the statements once, and never when the mapping failed.
    if (m_insert || !m_mappingError.isEmpty())
        return;
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(CustomerTable, m_columns.join(QStringLiteral(", ")));
    // Three columns give (?,?,?); the chunk statement repeats that group ChunkRows times after one
    // VALUES.
    const QString row = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    m_insert = std::make_unique<RepeatedStatement>(m_db, insert + row);
    m_chunkInsert = std::make_unique<RepeatedStatement>(m_db, insert + QStringList(ChunkRows, row).join(QLatin1Char(',')));
    // importRows takes the COPY path only when borrow returned a connection.
    m_copy = PgBulkConnection::borrow(m_db);
    m_dialect.beginBulkLoad(m_db);
    m_bulkLoad = true;
}

QString CustomerImport::titleKey(const QString &title)
{
    // Case-folded with all whitespace removed, so "Cust Code" and "custcode" give the same key.
    QString key = title.toCaseFolded();
    key.removeIf([](QChar c) { return c.isSpace(); });
    return key;
}

int CustomerImport::dataEnd(const SheetCells &sheet, int headerRow)
{
    // Skips trailing empty rows; with 12 rows whose last non-empty row, index 11, is a totals
    // footer, the result is 11, otherwise 12.
    int last = sheet.rowCount() - 1;
    while (last > headerRow && sheet.isRowEmpty(last))
        --last;
    if (last <= headerRow || sheet.view(last, 0).trimmed() != FooterCaption)
        return sheet.rowCount();
    // Our own export ends with its grid's footer: "总计" under the code, sums and counts.
    for (int column = 1; column < sheet.columnCount(); ++column) {
        if (!isTotal(sheet.view(last, column)))
            return sheet.rowCount();
    }
    return last;
}

QStringList CustomerImport::previewTitles() const
{
    QStringList titles;
    for (const Target &target : m_targets)
        titles << target.caption;
    // Same order as rowValues produces, without readings, which preview removes.
    if (m_fillPinyin)
        titles << QString::fromUtf8(customerColumn(PinyinField)->caption);
    if (!m_owner.isEmpty())
        titles << QString::fromUtf8(customerColumn(OwnerField)->caption);
    return titles;
}

QList<CustomerImport::PreviewRow> CustomerImport::preview(int count) const
{
    QList<PreviewRow> rows;
    // Empty rows are skipped and the row number shown is 1-based; with a mapping error each row
    // shows that reason and no values.
    for (int row = m_headerRow + 1; row < m_end && rows.size() < count; ++row) {
        if (m_sheet.isRowEmpty(row))
            continue;
        PreviewRow shown{row + 1, {}, m_mappingError};
        QVariantList values;
        if (shown.reason.isEmpty() && rowValues(row, &values, &shown.reason)) {
            // When filled, readings are always the last value, so removeLast drops exactly them.
            if (m_fillReadings)
                values.removeLast();
            for (const QVariant &value : std::as_const(values))
                shown.texts << storedText(value);
        }
        rows << shown;
    }
    return rows;
}

CustomerImport::CustomerImport(const QSqlDatabase &db, const SqlDialect &dialect, const SheetCells &sheet,
                               const QList<Pair> &pairs, NameSpelling spelling)
    : CustomerImport(db, dialect, sheet, pairs, spelling, Options())
{
}

CustomerImport::~CustomerImport()
{
    // A preparation may still be reading the sheet through this object on another thread, so it is
    // awaited before anything else is torn down.
    if (m_prepared.valid())
        m_prepared.wait();
    endBulkLoad();
}

void CustomerImport::endBulkLoad()
{
    // The flag makes the dialect's end run once, whether reached at the end of the sheet or at
    // destruction.
    if (m_bulkLoad)
        m_dialect.endBulkLoad(m_db);
    m_bulkLoad = false;
}

bool CustomerImport::rowValues(int row, QVariantList *values, QString *reason) const
{
    // Stops at the first cell that does not convert, with the values appended so far left in
    // place; callers clear them.
    for (const Target &target : m_targets) {
        QVariant value;
        if (!convert(m_sheet.text(row, target.sheetColumn), *target.column, target.label, &value, reason))
            return false;
        values->append(value);
    }
    if (m_fillPinyin)
        values->append(m_spelling.initials(values->at(m_nameTarget).toString()).trimmed().left(PinyinLength));
    if (!m_owner.isEmpty())
        values->append(m_owner);
    if (m_fillReadings)
        values->append(m_spelling.readings(values->at(m_nameTarget).toString()));
    return true;
}

QString CustomerImport::refusal(const QSqlError &error, const QVariantList &values) const
{
    // On a unique violation the error text is searched for a mapped field name to say which value
    // is taken; values must be in target order for values.value(i) to belong to that field.
    if (m_dialect.isUniqueViolation(error)) {
        // The index names its column: custcode, or the installation order's batch.
        const QString text = error.databaseText() + error.driverText();
        for (int i = 0; i < m_targets.size(); ++i) {
            if (text.contains(m_targets[i].field, Qt::CaseInsensitive)) {
                if (m_targets[i].field == CodeField)
                    return QStringLiteral("用户编号“%1”已经存在").arg(values.value(i).toString());
                return QStringLiteral("%1的值“%2”已经存在").arg(m_targets[i].label, values.value(i).toString());
            }
        }
        return QStringLiteral("与已有的用户重复");
    }
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

bool CustomerImport::run(const QString &sql)
{
    // Not prepared: PostgreSQL prepares no SAVEPOINT statements.
    const bool ok = m_control.exec(sql);
    // finish tells the driver no more results will be fetched, so the next control statement can
    // run on the same query.
    m_control.finish();
    return ok;
}

bool CustomerImport::execGuarded(RepeatedStatement &statement, const QVariantList &values, QSqlError *error)
{
    // Where a refused statement undoes only itself, it needs no savepoint of its own.
    if (m_statementSavepoints)
        run(QStringLiteral("SAVEPOINT import_rows"));
    const bool ok = statement.exec(values);
    if (!ok)
        *error = statement.lastError();
    if (m_statementSavepoints) {
        // Rolling back to the savepoint keeps the transaction usable after a refusal; it is
        // released either way so savepoints do not pile up.
        if (!ok)
            run(QStringLiteral("ROLLBACK TO SAVEPOINT import_rows"));
        run(QStringLiteral("RELEASE SAVEPOINT import_rows"));
    }
    return ok;
}

QString CustomerImport::insertChunk(QVector<PendingRow> &chunk, QList<int> *inserted)
{
    QSqlError error;
    // Most sheets go in whole: one statement for the chunk. Only when it is refused are its
    // rows tried one by one, so that each refused row is known with its reason.
    if (chunk.size() == ChunkRows) {
        QVariantList all;
        all.reserve(chunk.size() * chunk.first().values.size());
        for (const PendingRow &pending : std::as_const(chunk))
            all += pending.values;
        if (execGuarded(*m_chunkInsert, all, &error)) {
            for (const PendingRow &pending : std::as_const(chunk))
                inserted->append(pending.row);
            m_succeeded += chunk.size();
            chunk.clear();
            return QString();
        }
    }
    // When the failed chunk statement may have ended the transaction, each row of the chunk fails
    // with that reason and none is tried again.
    QString lost = m_dialect.errorMayEndTransaction(error) ? refusal(error, chunk.first().values) : QString();
    for (const PendingRow &pending : std::as_const(chunk)) {
        // Once the transaction is gone no row of the chunk goes in.
        if (!lost.isEmpty()) {
            m_failures.append({pending.row + 1, lost});
            continue;
        }
        if (execGuarded(*m_insert, pending.values, &error)) {
            inserted->append(pending.row);
            ++m_succeeded;
            continue;
        }
        const QString reason = refusal(error, pending.values);
        m_failures.append({pending.row + 1, reason});
        // From here each remaining row fails with this reason, and the reason is returned so the
        // caller rolls back the batch.
        if (m_dialect.errorMayEndTransaction(error))
            lost = reason;
    }
    chunk.clear();
    return lost;
}

bool CustomerImport::copyBatch(const QVector<PendingRow> &rows, QList<int> *inserted)
{
    QByteArray text;
    QList<int> copied;
    // Rows that failed conversion are left out; each kept row becomes one line of COPY text, with
    // the first value of the line flagged.
    for (const PendingRow &pending : rows) {
        if (!pending.reason.isEmpty())
            continue;
        for (int c = 0; c < pending.values.size(); ++c)
            PgBulkConnection::appendValue(text, pending.values.at(c), c == 0);
        text.append('\n');
        copied.append(pending.row);
    }
    if (copied.isEmpty())
        return true;
    // Refused, the COPY undoes only itself: the rows then go in one by one to learn which.
    run(QStringLiteral("SAVEPOINT import_rows"));
    QString refusal;
    const bool sent = m_copy->copyInBegin(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(CustomerTable, m_columns.join(QStringLiteral(", "))),
                                          &refusal)
                   && m_copy->copyInSend(text, &refusal);
    // copyInEnd is evaluated before sent, so it runs even after a failed begin or send, and any of
    // the three failing rolls the savepoint back.
    const bool ok = m_copy->copyInEnd(&refusal) && sent;
    if (!ok)
        run(QStringLiteral("ROLLBACK TO SAVEPOINT import_rows"));
    run(QStringLiteral("RELEASE SAVEPOINT import_rows"));
    // On failure nothing is counted, and the false result sends importRows to the statement
    // inserts for the same rows.
    if (ok) {
        *inserted += copied;
        m_succeeded += copied.size();
    }
    return ok;
}

CustomerImport::PreparedRows CustomerImport::prepareRows(int begin, int end) const
{
    // Also runs on the async thread, so it only reads the sheet and members fixed by the
    // constructor.
    PreparedRows prepared{begin, end, {}};
    prepared.rows.reserve(end - begin);
    for (int row = begin; row < end; ++row) {
        bool blank = true;
        for (const Target &target : m_targets)
            blank = blank && m_sheet.view(row, target.sheetColumn).trimmed().isEmpty();
        // A blank line in the sheet is no customer.
        if (blank)
            continue;
        PendingRow pending{row, {}, {}};
        // A row that does not convert keeps its reason and no values; importRows turns it into a
        // failure.
        if (!rowValues(row, &pending.values, &pending.reason))
            pending.values.clear();
        prepared.rows.append(std::move(pending));
    }
    return prepared;
}

CustomerImport::PreparedRows CustomerImport::takePrepared(int begin, int end)
{
    if (m_prepared.valid()) {
        // get consumes the future; a range that does not match, as after a lost chunk moved m_next
        // back, is discarded and the rows are prepared again here.
        PreparedRows prepared = m_prepared.get();
        if (prepared.begin == begin && prepared.end == end)
            return prepared;
    }
    return prepareRows(begin, end);
}

void CustomerImport::importRows(int count)
{
    // With m_next 1, count 500 and m_end 300, end is 300.
    const int end = qMin(m_end, m_next + count);
    prepareStatements();
    // No statement is prepared when the mapping failed, and every non-empty row of the range fails
    // with that error.
    if (!m_mappingError.isEmpty()) {
        for (; m_next < end; ++m_next) {
            if (!m_sheet.isRowEmpty(m_next))
                m_failures.append({m_next + 1, m_mappingError});
        }
        return;
    }
    PreparedRows batch = takePrepared(m_next, end);
    // The next batch is read and converted on another core while this one goes in.
    if (end < m_end) {
        const int nextEnd = qMin(m_end, end + count);
        // Captures this; the destructor and takePrepared wait on m_prepared, so the thread ends
        // before the object does.
        m_prepared = std::async(std::launch::async, [this, end, nextEnd] { return prepareRows(end, nextEnd); });
    }
    const int failuresBefore = m_failures.size();
    const int succeededBefore = m_succeeded;
    QList<int> insertedRows;
    QVector<PendingRow> chunk;
    QString batchLost;
    // Advanced before inserting; a lost chunk moves it back to the row after that chunk.
    m_next = end;
    m_db.transaction();
    // copied is also false when the COPY was refused, and the loop below then inserts the same
    // rows by statements in the still open transaction.
    const bool copied = m_copy && copyBatch(batch.rows, &insertedRows);
    for (PendingRow &pending : batch.rows) {
        if (!pending.reason.isEmpty()) {
            m_failures.append({pending.row + 1, pending.reason});
            continue;
        }
        if (copied)
            continue;
        chunk.append(std::move(pending));
        if (chunk.size() == ChunkRows) {
            const int last = chunk.last().row;
            batchLost = insertChunk(chunk, &insertedRows);
            if (!batchLost.isEmpty()) {
                // The rows after the chunk start a new batch.
                m_next = last + 1;
                break;
            }
        }
    }
    if (batchLost.isEmpty())
        batchLost = insertChunk(chunk, &insertedRows);
    // A lost transaction or a failed commit undoes the whole batch: the success count returns to
    // its value before the batch and each row counted as inserted becomes a failure.
    if (!batchLost.isEmpty() || !m_db.commit()) {
        // The whole batch is lost: every row of it that went in is a failure now.
        const QString reason = batchLost.isEmpty() ? m_db.lastError().text() : batchLost;
        m_db.rollback();
        m_succeeded = succeededBefore;
        for (int row : std::as_const(insertedRows))
            m_failures.append({row + 1, reason});
    }
    // Conversion, chunk and rollback failures are appended out of row order; sorting only this
    // batch's share keeps the list in sheet order.
    std::sort(m_failures.begin() + failuresBefore, m_failures.end(),
              [](const Failure &a, const Failure &b) { return a.sheetRow < b.sheetRow; });
    // The bulk-load mode ends as soon as the last batch is done, not only at destruction.
    if (atEnd())
        endBulkLoad();
}
