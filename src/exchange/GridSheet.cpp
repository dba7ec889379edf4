/*
 * Turns a DataGrid into the rows an export writes. The constructor loads every record and notes
 * the shown columns in on-screen order, each with its field, title, width, grid column, model
 * column and stored type. cell() turns each value into a typed cell by the grid's own display
 * rule. forEachRecord reads the records through the DataSet's row reader when the model is one,
 * else row by row through the model. write() feeds titles, records and footer to a SheetWriter in
 * that order, and the finished file only then replaces the target.
 */
#include "GridSheet.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "TemporaryTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSqlField>

namespace {

// Whole-number type ids, so such values go out as integer cells, not floating numbers.
bool isInteger(int type)
{
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloat(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

} // namespace

GridSheet::GridSheet(DataGrid *grid)
    : m_grid(grid), m_model(grid->gridModel())
{
    // What is written is the whole list, also when it is still being read.
    if (m_model)
        m_model->fetchAll();
    // Null when the model is no DataSet; the column types then stay invalid and decimals handed
    // over as text stay text.
    const auto *dataSet = qobject_cast<const DataSet *>(m_model);
    const QHeaderView *header = grid->horizontalHeader();
    // Visual positions map to logical columns, so a column the operator dragged is written where
    // it is seen.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || grid->isColumnHidden(column))
            continue;
        Column c;
        c.field = grid->columnField(column);
        c.title = grid->columnTitle(column);
        c.width = grid->columnWidth(column);
        c.gridColumn = column;
        // Stays -1 without a model or when the field is not in it; such a column is written blank
        // in every record.
        if (m_model)
            c.modelColumn = m_model->fieldIndex(c.field);
        if (dataSet && c.modelColumn >= 0)
            c.type = dataSet->fields().field(c.modelColumn).metaType();
        m_columns << c;
    }
    // The footer row is written only when the footer shows and at least one shown column has
    // footer text in it.
    if (grid->isFooterVisible()) {
        for (const Column &c : std::as_const(m_columns)) {
            if (!grid->footerText(c.gridColumn).isEmpty())
                m_footer = true;
        }
    }
}

int GridSheet::recordCount() const
{
    // Without a model there are no records, so rowCount() is 1, or 2 with a footer.
    return m_model ? m_model->rowCount() : 0;
}

QStringList GridSheet::titles() const
{
    QStringList titles;
    for (const Column &c : m_columns)
        titles << c.title;
    return titles;
}

QVector<int> GridSheet::columnWidths() const
{
    QVector<int> widths;
    for (const Column &c : m_columns)
        widths << c.width;
    return widths;
}

ExportCell GridSheet::cell(const QVariant &value, const Column &column) const
{
    // Checked before the grid's rule, so a null is written as an empty cell rather than as a zero,
    // a "no" or a date.
    if (!value.isValid() || value.isNull())
        return ExportCell::blank();
    // The grid's own rule decides what the cell shows: yes/no and dates whatever the engine
    // returned them as.
    const CellText::Kind kind = m_grid->cellKind(column.gridColumn, value);
    const QString display = CellText::text(value, kind);
    if (kind == CellText::Kind::Boolean)
        return ExportCell::ofText(display);
    // The display text stays in the cell; only a moment CellText can read makes it a typed date
    // cell.
    if (kind == CellText::Kind::DateTime) {
        ExportCell result = ExportCell::ofText(display);
        const QDateTime moment = CellText::dateTime(value);
        if (moment.isValid()) {
            result.kind = ExportCell::Kind::DateTime;
            result.dateTime = moment;
        }
        return result;
    }
    // The value's own type comes first: a qlonglong 42 becomes the integer cell 42.
    const int type = value.userType();
    if (isInteger(type))
        return ExportCell::ofInteger(value.toLongLong());
    if (isFloat(type))
        return ExportCell::ofNumber(value.toDouble());
    // A decimal column whose driver hands its values over as text.
    const int fieldType = column.type.id();
    // For example, a double column whose value arrives as the text "12.50" gives the number 12.5,
    // an integer column with "7" gives 7, and "abc" falls through to text.
    if (isInteger(fieldType) || isFloat(fieldType)) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return isInteger(fieldType) ? ExportCell::ofInteger(value.toLongLong()) : ExportCell::ofNumber(number);
    }
    return ExportCell::ofText(display);
}

bool GridSheet::forEachRecord(const std::function<bool(const QVector<ExportCell> &)> &visit, QString *error) const
{
    // One vector is reused for every record, so visit must copy any cells it keeps past its call.
    QVector<ExportCell> cells(m_columns.size());
    if (const auto *dataSet = qobject_cast<const DataSet *>(m_model)) {
        const bool read = dataSet->forEachRow([&](const QVector<QVariant> &values) {
            for (int i = 0; i < m_columns.size(); ++i) {
                const Column &c = m_columns[i];
                cells[i] = c.modelColumn >= 0 ? cell(values.value(c.modelColumn), c) : ExportCell::blank();
            }
            return visit(cells);
        });
        // A failed read reports the DataSet's last error text.
        if (!read && error)
            *error = dataSet->lastError().text();
        return read;
    }
    // Other models are read by field name; a false from visit ends the loop, and this path always
    // returns true.
    for (int row = 0; m_model && row < m_model->rowCount(); ++row) {
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column &c = m_columns[i];
            cells[i] = c.modelColumn >= 0 ? cell(m_model->value(row, c.field), c) : ExportCell::blank();
        }
        if (!visit(cells))
            break;
    }
    return true;
}

QVector<ExportCell> GridSheet::footer() const
{
    QVector<ExportCell> cells;
    for (const Column &c : m_columns) {
        // A null footer value is written as the shown footer text; otherwise the total goes out as
        // a number cell.
        const QVariant value = m_grid->footerValue(c.gridColumn);
        cells << (value.isNull() ? ExportCell::ofText(m_grid->footerText(c.gridColumn)) : ExportCell::ofNumber(value.toDouble()));
    }
    return cells;
}

bool GridSheet::write(SheetWriter::Format format, const QString &fileName, QString *error,
                      const std::function<bool(int)> &progress, SheetWriter::Failure *failure) const
{
    QString reason;
    // Preset to File so each early return reports a file failure unless the writer names another.
    if (failure)
        *failure = SheetWriter::Failure::File;
    // All writing goes to target.path(); fileName is touched only by replaceTarget below.
    TemporaryTarget target(fileName);
    if (!target.create(&reason)) {
        *error = reason;
        return false;
    }
    std::unique_ptr<SheetWriter> writer = SheetWriter::create(format);
    bool ok = writer->begin(target.path(), columnWidths()) && writer->writeTitles(titles());
    bool cancelled = false;
    int done = 0;
    // Records are read only when begin and the title row succeeded.
    ok = ok && forEachRecord([&](const QVector<ExportCell> &cells) {
        if (!writer->writeRow(cells))
            return false;
        ++done;
        // done counts records written; a false from progress sets cancelled so a cancel is told
        // apart from a write failure.
        if (progress && !progress(done)) {
            cancelled = true;
            return false;
        }
        return true;
    }, &reason);
    // A cancel returns false with an empty error, and the temporary file never replaces the
    // target.
    if (cancelled) {
        error->clear();
        return false;
    }
    // A writer error noted while the rows went in fails the write even when every writeRow
    // returned true.
    ok = ok && writer->errorString().isEmpty();
    if (ok && m_footer)
        ok = writer->writeRow(footer());
    ok = ok && writer->finish();
    if (!ok) {
        *error = writer->errorString().isEmpty() ? reason : writer->errorString();
        // A failure such as TextNotKept lets the caller offer another format instead of a plain
        // error.
        if (failure && writer->failure() != SheetWriter::Failure::None)
            *failure = writer->failure();
        return false;
    }
    if (!target.replaceTarget(&reason)) {
        *error = reason;
        return false;
    }
    return true;
}
