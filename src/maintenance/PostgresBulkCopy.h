#pragma once

#include "RowCopy.h"

#include <QString>

class DbConnection;
class PgBulkConnection;
class SqlDialect;

// The program's tables between a PostgreSQL database and an SQLite file of this program, each
// table in one COPY: the bulk form of RowCopy for a server, with its rules (keys and row
// versions as they are, a table the source lacks left empty, key counters past the highest
// keys). Indexes are built once the rows are in, in the same transaction, as a restore of the
// server's own tools does.
class PostgresBulkCopy
{
public:
    using Progress = RowCopy::Progress;

    // Reads every table from the server inside one REPEATABLE READ snapshot into the file,
    // whose tables are made with the program's schema, less its indexes (the restore builds
    // them); one transaction on the file.
    static bool serverToFile(PgBulkConnection &server, DbConnection &file, const Progress &progress, QString *error);
    // Replaces the server's rows with the file's in one transaction on the server. The file's
    // connection holds a read transaction so that its rows are one state.
    static bool fileToServer(DbConnection &file, PgBulkConnection &server, const SqlDialect &serverDialect,
                             const Progress &progress, QString *error);
};
