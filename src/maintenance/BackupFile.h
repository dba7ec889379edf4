#pragma once

#include <QDate>
#include <QString>

#include "SqlDialect.h"

class DbConnection;

// A database file of this program that a backup writes and a restore reads: an SQLite file,
// whole, holding this program's tables at a schema version the program knows.
class BackupFile
{
public:
    // The backup of a day: "server_bak" + yyyy-MM-dd + ".db"; one name a day.
    static QString nameFor(const QDate &day);
    // The file list offers files of this pattern, letters in any case.
    static QString namePattern() { return QStringLiteral("*.db"); }

    // Whether the file can be restored; otherwise reason says why. The file is only read.
    // Pages proves every page of every table and index readable and its tree sound, which
    // finds a damaged file; Thorough also cross-checks each index against its table.
    static bool check(const QString &path, QString *reason,
                      SqlDialect::Scrutiny scrutiny = SqlDialect::Scrutiny::Thorough);
    // A copy just written is checked (as check does) while it is flushed to the disk: the two
    // overlap instead of one waiting for the other. False with what the check found in problem,
    // or why the flush failed in flushFailure.
    static bool checkWhileFlushing(const QString &path, SqlDialect::Scrutiny scrutiny, QString *problem,
                                   QString *flushFailure);
    // Empty when the engine finds the stored database of the connection sound, else what it
    // found (the first few problems).
    static QString damage(DbConnection &connection, SqlDialect::Scrutiny scrutiny = SqlDialect::Scrutiny::Thorough);
};
