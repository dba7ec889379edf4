/*
 * Builds a grid's columns from the visible T_FieldShow rows stored under a name, checks each field
 * against the data set, and gives the data set its display labels and footer summary fields. It
 * also saves the grid's column widths back through ColumnSettings, and turns the grid's sort
 * markers into ORDER BY text for DataSet::setSort. A cell's kind comes from the column's name in
 * the table definitions first, and from the field's own type only when the name is not decisive.
 */
#include "GridColumns.h"

#include "ColumnSettings.h"
#include "DataGrid.h"
#include "MessageBoxes.h"
#include "PriceColumns.h"
#include "TFrm_Data.h"
#include "TableDefinitions.h"

#include <QHash>
#include <QSqlField>

namespace {

// Maps a declared column type to how its cells show. A type not listed here falls through to Auto.
CellText::Kind kindOfType(SqlDialect::ColumnType type)
{
    using T = SqlDialect::ColumnType;
    switch (type) {
    case T::DateTime: return CellText::Kind::DateTime;
    case T::Boolean: return CellText::Kind::Boolean;
    case T::AutoNumber: case T::Integer: case T::Float: case T::Money: return CellText::Kind::Number;
    case T::Text: case T::Memo: return CellText::Kind::Text;
    }
    return CellText::Kind::Auto;
}

// What a column holds, by its name in the tables of the program; Auto where tables differ
// (money is an amount in custom and a name in T_Schedule).
CellText::Kind kindOfColumnName(const QString &name)
{
    // Built once, on the first call. For each lower-cased column name over all table definitions,
    // a name seen with two different kinds becomes Auto, and it stays Auto, since Auto never
    // equals a later kind. For example, money is Money (Number) in custom and Text in T_Schedule,
    // so it becomes Auto.
    static const QHash<QString, CellText::Kind> kinds = [] {
        QHash<QString, CellText::Kind> byName;
        for (const auto &table : tableDefinitions()) {
            for (const auto &column : table.columns) {
                const QString key = QString::fromLatin1(column.name).toLower();
                const CellText::Kind kind = kindOfType(column.type);
                const auto known = byName.constFind(key);
                byName.insert(key, known == byName.constEnd() || *known == kind ? kind : CellText::Kind::Auto);
            }
        }
        return byName;
    }();
    return kinds.value(name.toLower(), CellText::Kind::Auto);
}

// SQLite returns date-times as text and yes/no as integers: the column's own type decides
// how its cells show, not the type of each value.
CellText::Kind kindOfField(const QSqlField &field)
{
    // The name decides first; the field's runtime type is consulted only when the name gives Auto.
    const CellText::Kind byName = kindOfColumnName(field.name());
    if (byName != CellText::Kind::Auto)
        return byName;
    switch (field.metaType().id()) {
    case QMetaType::QDateTime: case QMetaType::QDate: return CellText::Kind::DateTime;
    case QMetaType::Bool: return CellText::Kind::Boolean;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: return CellText::Kind::Number;
    default: return CellText::Kind::Auto;
    }
}

} // namespace

bool GridColumns::BuildGridColumns(TFrm_Data &data, DataGrid *grid, DataSet *query, const QString &name)
{
    grid->clearColumns();
    grid->setGridModel(query);
    DataSet *rows = data.Qry_FieldShow;
    // A failed read returns false after the grid has already been cleared and bound to query.
    if (!data.RunQuery(rows,
                       QStringLiteral("select * from T_FieldShow where Show = 1 and lower(TableName) = lower(:name)")
                           + PriceColumns::readableRows() + QStringLiteral(" order by ShowID, FieldShowID"),
                       {{QStringLiteral(":name"), name}}))
        return false;
    QList<GridColumn> columns;
    bool complete = true;
    // recordCount() waits for the whole snapshot, so every visible T_FieldShow row is seen.
    for (int row = 0; row < rows->recordCount(); ++row) {
        const QString field = rows->value(row, QStringLiteral("Field")).toString().trimmed();
        // A closed data set that was never opened cannot tell its columns yet.
        if (!query->fields().isEmpty() && query->fieldIndex(field) < 0) {
            MessageBoxes::error(QStringLiteral("%1: 找不到字段 '%2'").arg(query->name(), field));
            // The loop stops at the first unknown field; the columns gathered before it are still
            // applied below, and false is returned.
            complete = false;
            break;
        }
        const QSqlField column = query->fields().field(field);
        // Width comes from Width, footerSum from SumField == 1 and the button from ShowButton ==
        // 1. The kind comes from the data set's field when it has one, else from the name alone.
        columns << GridColumn{field, rows->value(row, QStringLiteral("Width")).toInt(),
                              rows->value(row, QStringLiteral("SumField")).toInt() == 1,
                              rows->value(row, QStringLiteral("ShowButton")).toInt() == 1,
                              column.isValid() ? kindOfField(column) : kindOfColumnName(field)};
        query->setDisplayLabel(field, rows->value(row, QStringLiteral("Name")).toString());
    }
    // The list is passed on even when empty, so sums set for an earlier layout are replaced.
    QStringList summed;
    for (const auto &column : std::as_const(columns)) {
        if (column.footerSum)
            summed << column.field;
    }
    // Sums come with the record count from now on: one pass over the rows instead of three.
    query->setSummaryFields(summed);
    // With no rows, the grid keeps the empty column set left by clearColumns().
    if (!columns.isEmpty())
        grid->setColumns(columns);
    return complete;
}

bool GridColumns::SaveGridColumns(TFrm_Data &data, DataGrid *grid, const QString &name, int showMessage)
{
    // The layout follows the grid's present column order, with each column's current width.
    QVector<ColumnSettings::Layout> layout;
    for (const GridColumn &column : grid->columns())
        layout.append({column.field, column.width});
    QSqlError error;
    if (!ColumnSettings(data).saveLayout(name, layout, &error)) {
        data.reportDataError(error, QStringLiteral("T_FieldShow"));
        return false;
    }
    // Only showMessage == 1 shows the confirmation; any other value saves silently.
    if (showMessage == 1)
        MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation, QStringLiteral("列属性已成功保存!"), QMessageBox::Ok);
    return true;
}

QString GridColumns::sortText(const DataGrid *grid)
{
    // For markers (money descending, CustCode), the text builds "money DESC , CustCode, ", loses
    // the trailing ", " and gains two leading spaces: "  money DESC , CustCode". No markers give
    // an empty string, which removes the sort.
    QString text;
    for (const auto &marker : grid->sortMarkers())
        text += marker.descending ? marker.field + QStringLiteral(" DESC , ") : marker.field + QStringLiteral(", ");
    if (!text.isEmpty()) {
        text.chop(2);
        text.prepend(QStringLiteral("  "));
    }
    return text;
}

// A closed data set keeps its sort unchanged.
void GridColumns::SortByTitleMarkers(DataGrid *grid, DataSet *query)
{
    // Column names keep every character: a column such as memo1 sorts by memo1.
    if (query->isOpen())
        query->setSort(sortText(grid));
}

QString GridColumns::RemoveFirst(const QString &text, const QString &part)
{
    // Only the first occurrence is removed: RemoveFirst("a,b,a", "a") gives ",b,a". An empty part
    // or an absent one returns text unchanged.
    const int position = part.isEmpty() ? -1 : text.indexOf(part);
    return position < 0 ? text : QString(text).remove(position, part.size());
}
