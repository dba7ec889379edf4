#pragma once

#include <QString>
#include <QStringList>

// The integrity check of an SQLite file shared among threads: each thread checks whole tables
// with their indexes ("PRAGMA quick_check(table)") on a connection of its own, the largest
// tables first, so that a file of several large tables is checked in the time of its largest.
// Free pages are not examined: they hold nothing that a restore would read.
class SqliteTableCheck
{
public:
    // pragma is the check without its argument, "PRAGMA quick_check" or "PRAGMA
    // integrity_check". Returns the problems found, at most maxProblems of them; a table that
    // cannot be read at all is a problem too. Empty when the file is sound.
    static QStringList problems(const QString &path, const QString &pragma, int maxProblems);
};
