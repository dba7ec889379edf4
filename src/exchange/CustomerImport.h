#pragma once

#include "RepeatedStatement.h"
#include "SheetCells.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>
#include <future>
#include <memory>

class PgBulkConnection;
class SqlDialect;
struct ColumnDefinition;

// Appends one customer per sheet row below the header row. Each row goes in whole or not at
// all: the rows go in by chunks of one INSERT each inside transactions of a batch of rows;
// on PostgreSQL a batch goes in with one COPY first. What the database refuses is tried again
// by chunks and row by row, so a refused row leaves no trace
// and the rows after it go on. Where a refused statement would spoil the transaction, each
// statement has a savepoint around it. A failed row is counted with its reason, which names
// the customer field. A last row that only totals the rows above (the footer of our own
// export) is no customer.
class CustomerImport
{
public:
    // A mapping row that takes part: the sheet's header text and the customer column it feeds.
    struct Pair
    {
        QString header;
        QString field;
        QString caption;   // what the operator calls the field; the column's own when empty
    };
    // Where the rows are and whose they are.
    struct Options
    {
        int headerRow = 0;   // rows above it are titles or blank
        QString owner;       // the importing operator, stamped as f_user unless the sheet maps it
    };
    // A data row as it would be stored: one text per previewTitles() entry, or the reason
    // the row would fail.
    struct PreviewRow
    {
        int sheetRow;
        QStringList texts;
        QString reason;
    };
    struct Failure
    {
        int sheetRow;      // as the sheet numbers it, the header being row 1
        QString reason;
    };
    // Rows per transaction: large enough to be fast, small enough to show progress.
    static constexpr int BatchRows = 2000;
    // Rows per INSERT statement, well below every engine's limit of bound values.
    static constexpr int ChunkRows = 50;

    // The pinyin of a name: its initials fill pinyin when the mapping leaves it out, the
    // initials over all its common readings fill pinyin_readings, which the name search reads.
    using NameInitials = QString (*)(const QString &);
    struct NameSpelling
    {
        NameInitials initials = nullptr;
        NameInitials readings = nullptr;
    };

    CustomerImport(const QSqlDatabase &db, const SqlDialect &dialect, const SheetCells &sheet,
                   const QList<Pair> &pairs, NameSpelling spelling, const Options &options);
    // Headers in the first row, no owner.
    CustomerImport(const QSqlDatabase &db, const SqlDialect &dialect, const SheetCells &sheet,
                   const QList<Pair> &pairs, NameSpelling spelling);
    ~CustomerImport();

    // What a column title is compared by: letter case and blanks do not tell two apart.
    static QString titleKey(const QString &title);
    // The end of the data rows below headerRow: the sheet's end, before a closing totals row.
    static int dataEnd(const SheetCells &sheet, int headerRow);

    // Data rows below the header.
    int rowCount() const { return qMax(0, m_end - m_headerRow - 1); }
    int rowsDone() const { return m_next - m_headerRow - 1; }
    bool atEnd() const { return m_next >= m_end; }

    // The columns that would be written, as the operator calls them, and the first count
    // data rows as they would be stored; nothing is written.
    QStringList previewTitles() const;
    QList<PreviewRow> preview(int count) const;
    // Imports up to count of the next rows in one transaction.
    void importRows(int count);

    int succeeded() const { return m_succeeded; }
    int failed() const { return m_failures.size(); }
    const QList<Failure> &failures() const { return m_failures; }

private:
    struct Target
    {
        QString field;
        QString header;
        QString caption;   // what the operator calls the field
        QString label;     // the field, and the sheet column when its title differs
        int sheetColumn;
        const ColumnDefinition *column;
    };

    // A sheet row read and converted: its values, or the reason they cannot go in.
    struct PendingRow
    {
        int row;
        QVariantList values;
        QString reason;
    };
    // Sheet rows [begin, end) read and converted, blank rows left out.
    struct PreparedRows
    {
        int begin = 0;
        int end = 0;
        QVector<PendingRow> rows;
    };

    bool rowValues(int row, QVariantList *values, QString *reason) const;
    PreparedRows prepareRows(int begin, int end) const;
    // The rows prepared beforehand when they are the ones asked for, else read now.
    PreparedRows takePrepared(int begin, int end);
    QString refusal(const QSqlError &error, const QVariantList &values) const;
    bool run(const QString &sql);
    void prepareStatements();
    void endBulkLoad();
    bool execGuarded(RepeatedStatement &statement, const QVariantList &values, QSqlError *error);
    // Copies the batch's sound rows in one COPY; false (nothing written) when it is refused.
    bool copyBatch(const QVector<PendingRow> &rows, QList<int> *inserted);
    // Inserts and empties the chunk; returns the reason when a refusal ended the transaction.
    QString insertChunk(QVector<PendingRow> &chunk, QList<int> *inserted);

    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
    const SheetCells &m_sheet;
    NameSpelling m_spelling;
    QVector<Target> m_targets;
    int m_nameTarget = -1;        // the pinyin columns come from this target
    bool m_fillPinyin = false;    // the mapping leaves pinyin out
    bool m_fillReadings = false;
    QString m_owner;              // f_user of every row, when the mapping leaves it out
    QStringList m_columns;        // of the INSERT
    int m_headerRow = 0;
    int m_end = 0;
    QString m_mappingError;       // every row fails with it
    bool m_statementSavepoints;   // a refused INSERT spoils the transaction without one
    std::unique_ptr<RepeatedStatement> m_insert;        // one row
    std::unique_ptr<RepeatedStatement> m_chunkInsert;   // ChunkRows rows
    std::unique_ptr<PgBulkConnection> m_copy;             // the server's COPY, when on one
    QSqlQuery m_control;          // the savepoints around each statement
    bool m_bulkLoad = false;
    int m_next = 1;
    int m_succeeded = 0;
    QList<Failure> m_failures;
    // The next batch, prepared on another core; last, so that it ends before what it reads.
    std::future<PreparedRows> m_prepared;
};
