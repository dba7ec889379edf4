/*
 * Lists every defined table in definition order except the schema version table, which copies
 * leave alone.
 */
#include "RowCopy.h"

#include "TableDefinitions.h"

namespace {
const char *const VersionTable = "T_SchemaVersion";
}

QStringList RowCopy::tables()
{
    QStringList names;
    for (const auto &table : tableDefinitions()) {
        if (qstrcmp(table.name, VersionTable) != 0)
            names << QString::fromLatin1(table.name);
    }
    return names;
}
