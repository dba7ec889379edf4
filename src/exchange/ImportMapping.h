#pragma once

#include "CustomerImport.h"

#include <QList>
#include <QStringList>

class DataSet;
class SheetCells;
class TFrm_Data;

// The stored pairing of a target table's columns with the sheet's headers (T_Import). Besides
// the rows of the table itself, T_Import keeps the operator's pairing for each set of sheet
// headers already imported, under the table's name followed by "@" and a mark of the set.
namespace ImportMapping
{
// The row of the sheet that holds the headers: the first one with at least two titles that
// name a column of the table (its caption or field name), a header already mapped or one
// remembered. Rows above it are titles or blank. Without one, the first row with a text.
int headerRow(TFrm_Data &data, const QString &table, const SheetCells &sheet);
// Fills the mapping for these headers: the operator's pairing when this set of headers was
// imported before, else each column with the header that names it (caption or field name,
// letter case and blanks ignored); columns no header names get none.
bool prefill(TFrm_Data &data, const QString &table, const QStringList &headers);
// Keeps the table's present mapping as the pairing of this set of headers.
bool remember(TFrm_Data &data, const QString &table, const QStringList &headers);
// The mapping rows that take part, of a result with F_Field, S_Field and FieldName.
QList<CustomerImport::Pair> pairs(const DataSet &rows);
// The same, as stored: those whose header is not blank, in ImportID order.
QList<CustomerImport::Pair> activePairs(TFrm_Data &data, const QString &table);
// What F_Field holds for a header: at most its column's 50 characters, a single blank for none.
QString storedHeader(const QString &header);
}
