/*
 * Keeps in T_Import the pairing of sheet headers to customer columns. Rows under the table's own
 * name form the working mapping, and rows under the table name, "@" and a hash of one sheet's
 * titles keep the mapping saved for that set of headers. headerRow guesses the header row from
 * titles known in either kind of row; prefill fills the working mapping's headers from the saved
 * set or else by matching titles; remember copies the working mapping into the set. pairs and
 * activePairs turn working rows into CustomerImport pairs. Each set of writes runs in one
 * transaction that is rolled back on the first failing statement.
 */
#include "ImportMapping.h"

#include "DataSet.h"
#include "SheetCells.h"
#include "TFrm_Data.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

namespace {
// Longest header text kept in F_Field; storedHeader cuts longer ones.
constexpr int HeaderLength = 50;
// Rows that name at most this far down are searched for the header row.
constexpr int HeaderSearchRows = 50;

// F_Field holds the sheet header, S_Field the customer column and FieldName the operator's
// caption, as pairs() reads them.
const QString Field = QStringLiteral("F_Field");
const QString Target = QStringLiteral("S_Field");
const QString Caption = QStringLiteral("FieldName");

// Titles compare by CustomerImport::titleKey, so letter case and blanks do not make two headers
// differ.
QString key(const QString &title)
{
    return CustomerImport::titleKey(title);
}

// The name under which the pairing of one set of headers is kept.
QString headerSetName(const QString &table, const QStringList &headers)
{
    QStringList keys;
    for (const QString &header : headers)
        keys << key(header);
    // Keys are joined in sheet order with U+001F between them, so reordered headers give another
    // name; the first 16 hex digits of the SHA-1 give a fixed-length name of the form table, "@",
    // 16 hex digits.
    const QByteArray mark = QCryptographicHash::hash(keys.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return table + QLatin1Char('@') + QString::fromLatin1(mark);
}

// False when the transaction cannot begin, when any statement fails (after a rollback) or when the
// commit fails.
bool runAll(TFrm_Data &data, const QList<std::pair<QString, QVariantMap>> &statements)
{
    if (!data.beginTransaction())
        return false;
    for (const auto &[sql, binds] : statements) {
        if (!data.RunStatement(data.Qry_Temp, sql, binds)) {
            data.rollback();
            return false;
        }
    }
    return data.commit();
}

} // namespace

QString ImportMapping::storedHeader(const QString &header)
{
    // A blank header is stored as one space, which pairs() skips as unmapped; others are cut to
    // HeaderLength characters.
    return header.trimmed().isEmpty() ? QStringLiteral(" ") : header.left(HeaderLength);
}

int ImportMapping::headerRow(TFrm_Data &data, const QString &table, const SheetCells &sheet)
{
    QSet<QString> known;
    // When this query fails nothing is known, and the first non-empty row is taken as the header
    // row.
    if (data.RunQuery(data.Qry_Import,
                      QStringLiteral("select S_Field, FieldName, F_Field from T_Import where tablename = :table "
                                     "or tablename like :sets order by ImportID"),
                      {{QStringLiteral(":table"), table}, {QStringLiteral(":sets"), table + QStringLiteral("@%")}})) {
        for (int row = 0; row < data.Qry_Import->recordCount(); ++row) {
            for (const QString &column : {Target, Caption, Field}) {
                const QString title = key(data.Qry_Import->value(row, column).toString());
                if (!title.isEmpty())
                    known.insert(title);
            }
        }
    }
    int firstText = -1;
    // A row is the header row when it holds at least two different known titles, so a title row
    // above it naming one field does not count.
    for (int row = 0; row < sheet.rowCount() && row < HeaderSearchRows; ++row) {
        if (sheet.isRowEmpty(row))
            continue;
        if (firstText < 0)
            firstText = row;
        QSet<QString> named;
        for (const QString &title : sheet.row(row)) {
            if (known.contains(key(title)))
                named.insert(key(title));
        }
        if (named.size() >= 2)
            return row;
    }
    // Otherwise the first non-empty row among the rows searched, or row 0 when all of them are
    // empty.
    return qMax(0, firstText);
}

bool ImportMapping::prefill(TFrm_Data &data, const QString &table, const QStringList &headers)
{
    QHash<QString, QString> remembered;   // S_Field -> header
    if (!data.RunQuery(data.Qry_Import, QStringLiteral("select S_Field, F_Field from T_Import where tablename = :set order by ImportID"),
                       {{QStringLiteral(":set"), headerSetName(table, headers)}}))
        return false;
    for (int row = 0; row < data.Qry_Import->recordCount(); ++row) {
        const QString field = key(data.Qry_Import->value(row, Target).toString());
        // Ordered by ImportID, so for a field saved twice the first row wins.
        if (!remembered.contains(field))
            remembered.insert(field, data.Qry_Import->value(row, Field).toString());
    }
    // Once this header set has saved rows, only they decide: a field missing from the set gets a
    // blank header even if a sheet title matches it.
    const bool known = data.Qry_Import->recordCount() > 0;
    if (!data.RunQuery(data.Qry_Import, QStringLiteral("select ImportID, S_Field, FieldName from T_Import where tablename = :table order by ImportID"),
                       {{QStringLiteral(":table"), table}}))
        return false;
    QList<std::pair<QString, QVariantMap>> updates;
    for (int row = 0; row < data.Qry_Import->recordCount(); ++row) {
        const QString field = key(data.Qry_Import->value(row, Target).toString());
        const QString caption = key(data.Qry_Import->value(row, Caption).toString());
        QString header;
        if (known) {
            header = remembered.value(field);
        } else {
            // The first sheet title whose key equals the caption's or the field's key; for example
            // "F_Phone " matches the field f_phone.
            for (const QString &title : headers) {
                const QString titleKey = key(title);
                if (!titleKey.isEmpty() && (titleKey == caption || titleKey == field)) {
                    header = title;
                    break;
                }
            }
        }
        // Every working row is rewritten, so a header left from an earlier sheet never survives.
        updates.append({QStringLiteral("update T_Import set F_Field = :header where ImportID = :id"),
                        {{QStringLiteral(":header"), storedHeader(header)},
                         {QStringLiteral(":id"), data.Qry_Import->value(row, QStringLiteral("ImportID"))}}});
    }
    return runAll(data, updates);
}

bool ImportMapping::remember(TFrm_Data &data, const QString &table, const QStringList &headers)
{
    // The saved set is replaced whole: its old rows are deleted and every working row is copied
    // in, in the same transaction.
    const QString set = headerSetName(table, headers);
    if (!data.RunQuery(data.Qry_Import, QStringLiteral("select S_Field, FieldName, F_Field from T_Import where tablename = :table order by ImportID"),
                       {{QStringLiteral(":table"), table}}))
        return false;
    QList<std::pair<QString, QVariantMap>> statements;
    statements.append({QStringLiteral("delete from T_Import where tablename = :set"), {{QStringLiteral(":set"), set}}});
    for (int row = 0; row < data.Qry_Import->recordCount(); ++row) {
        statements.append({QStringLiteral("insert into T_Import (tablename, S_Field, FieldName, F_Field) values (:set, :target, :caption, :header)"),
                           {{QStringLiteral(":set"), set},
                            {QStringLiteral(":target"), data.Qry_Import->value(row, Target)},
                            {QStringLiteral(":caption"), data.Qry_Import->value(row, Caption)},
                            {QStringLiteral(":header"), data.Qry_Import->value(row, Field)}}});
    }
    return runAll(data, statements);
}

QList<CustomerImport::Pair> ImportMapping::pairs(const DataSet &rows)
{
    QList<CustomerImport::Pair> pairs;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString header = rows.value(row, Field).toString();
        // A blank header means the field is not mapped, so it yields no pair.
        if (!header.trimmed().isEmpty())
            pairs.append({header, rows.value(row, Target).toString(), rows.value(row, Caption).toString()});
    }
    return pairs;
}

QList<CustomerImport::Pair> ImportMapping::activePairs(TFrm_Data &data, const QString &table)
{
    // A failed query gives an empty list, the same as a mapping with nothing mapped.
    if (!data.RunQuery(data.Qry_Import,
                       QStringLiteral("select F_Field, S_Field, FieldName from T_Import where tablename = :table order by ImportID"),
                       {{QStringLiteral(":table"), table}}))
        return {};
    return pairs(*data.Qry_Import);
}
