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

class SqlDialect;
struct ColumnDefinition;

// Appends one customer per sheet row below the header row. Each row goes in whole or not at
// all: the rows go in by chunks of one INSERT each inside transactions of a batch of rows;
// a chunk the database refuses is tried again row by row, so a refused row leaves no trace
// and the rows after it go on. Where a refused statement would spoil the transaction, each
// statement has a savepoint around it. A failed row is counted with its reason.
class CustomerImport
{
public:
    // A mapping row that takes part: the sheet's header text and the customer column it feeds.
    struct Pair
    {
        QString header;
        QString field;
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

    // The pinyin initials of a name; fills pinyin when the mapping leaves it out.
    using NameInitials = QString (*)(const QString &);

    CustomerImport(const QSqlDatabase &db, const SqlDialect &dialect, const SheetCells &sheet,
                   const QList<Pair> &pairs, NameInitials initials);
    ~CustomerImport();

    // Sheet rows after the header.
    int rowCount() const { return qMax(0, m_sheet.rowCount() - 1); }
    int rowsDone() const { return m_next - 1; }
    bool atEnd() const { return m_next >= m_sheet.rowCount(); }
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
    void endBulkLoad();
    bool execGuarded(RepeatedStatement &statement, const QVariantList &values, QSqlError *error);
    // Inserts and empties the chunk; returns the reason when a refusal ended the transaction.
    QString insertChunk(QVector<PendingRow> &chunk, QList<int> *inserted);

    QSqlDatabase m_db;
    const SqlDialect &m_dialect;
    const SheetCells &m_sheet;
    NameInitials m_initials;
    QVector<Target> m_targets;
    int m_nameTarget = -1;        // pinyin comes from this target
    QString m_mappingError;       // every row fails with it
    bool m_statementSavepoints;   // a refused INSERT spoils the transaction without one
    std::unique_ptr<RepeatedStatement> m_insert;        // one row
    std::unique_ptr<RepeatedStatement> m_chunkInsert;   // ChunkRows rows
    QSqlQuery m_control;          // the savepoints around each statement
    bool m_bulkLoad = false;
    int m_next = 1;
    int m_succeeded = 0;
    QList<Failure> m_failures;
    // The next batch, prepared on another core; last, so that it ends before what it reads.
    std::future<PreparedRows> m_prepared;
};
