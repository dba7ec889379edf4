#pragma once

#include "ContainsIndex.h"
#include "SqlDialect.h"

#include <QList>
#include <QString>
#include <vector>

struct ColumnDefinition
{
    const char *name;
    SqlDialect::ColumnType type;
    int size = 0;                  // text columns only
    const char *defaultValue = nullptr;
    const char *caption = nullptr; // what the operator calls it, for messages
};

struct TableDefinition
{
    const char *name;
    std::vector<ColumnDefinition> columns;
};

struct IndexDefinition
{
    const char *name;
    const char *table;
    const char *columns;           // column list or expression
    bool unique = false;
    const char *where = nullptr;   // a partial index covers only these rows
};

// Every table of the database, columns in their defined order.
const std::vector<TableDefinition> &tableDefinitions();
const std::vector<IndexDefinition> &indexDefinitions();

// The "contains" index of the customer list: the columns its quick search offers that an
// operator types parts of.
const ContainsIndex &customerSearchIndex();
// The repair orders' own: they keep copies of the customer's name, telephone and address,
// which the repair analysis searches.
const ContainsIndex &repairOrderSearchIndex();
// Every "contains" index of the schema.
QList<const ContainsIndex *> searchIndexes();

// The column that counts the updates of a row; an editor writes over a row only while it
// still has the count it was loaded with.
extern const char *const RowVersionColumn;

// The length of a text as a text column's size counts it: in characters (code points), as
// PostgreSQL's varchar(n) does, so a character outside the basic plane counts once.
int textLength(const QString &text);

// Looks up a column (names without regard to case); null when there is none.
const ColumnDefinition *findColumn(const QString &table, const QString &column);
// The name an operator knows a column by: its caption, else its own name.
QString columnCaption(const QString &table, const QString &column);
