/*
 * Checks a record's text values against the column sizes in the table definitions before anything
 * is written.
 */
#include "WriteResult.h"

#include "TableDefinitions.h"

WriteResult WriteResult::checkLengths(const QString &table, const RecordFields &fields)
{
    WriteResult result;
    result.outcome = Outcome::Done;
    for (const auto &[column, value] : fields) {
        const ColumnDefinition *definition = findColumn(table, column);
        // Columns without a definition, non-text columns and non-string values pass. Example: a
        // size-20 column given a text of length 25 yields TooLong with size 20 and length 25, and
        // later fields go unchecked.
        if (!definition || definition->type != SqlDialect::ColumnType::Text || value.userType() != QMetaType::QString)
            continue;
        const int length = textLength(value.toString());
        if (length > definition->size) {
            result.outcome = Outcome::TooLong;
            result.field = columnCaption(table, column);
            result.size = definition->size;
            result.length = length;
            return result;
        }
    }
    return result;
}
