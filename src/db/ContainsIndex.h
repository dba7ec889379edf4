#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QSqlDatabase;
class SqlDialect;

// An index that finds the rows whose text columns contain a key without reading the whole
// table: it holds the short pieces (grams) of every indexed column's lower-case text, and a
// search looks up the key's pieces. It only narrows the rows: the plain LIKE stays beside it
// in every condition, so the result is exactly that of the LIKE alone. The engine keeps it in
// step with every write, whoever writes (see SqlDialect::containsIndexStatements).
struct ContainsIndex
{
    QString table;
    QString keyColumn;      // an integer key of table
    QStringList columns;
    // Those of columns that hold mostly digits (telephone numbers): a pair of digits narrows
    // little, so an index of pairs keeps their three-character pieces too.
    QStringList digitColumns;

    // Names its objects: a different list of columns makes differently named ones, so a
    // schema upgrade sees the old index as stale and builds the new one.
    QString name() const;
    // Position of column in columns (without regard to case), -1 when it is not indexed.
    int position(const QString &column) const;

    // What the index is looked up by: a key of up to width characters as it is, a longer one
    // as pieces of width characters that cover it. Characters are code points, as the engines
    // count them.
    static QStringList pieces(const QString &key, int width);

    // The condition "one of columns contains key", without regard to letter case (the
    // dialect's LIKE), % _ and quotes literal. Typed text is bound to placeholders starting
    // with placeholder, added to binds. Columns that are not indexed are searched by the
    // LIKE alone. db is the connection the condition will run on.
    QString contains(const SqlDialect &dialect, const QSqlDatabase &db, const QStringList &searched, const QString &key,
                     const QString &placeholder, QVariantMap *binds) const;
};
