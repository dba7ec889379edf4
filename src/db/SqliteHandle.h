#pragma once

#include <QSqlDatabase>

struct sqlite3;

// The SQLite library's own handle of a connection, for what Qt SQL does not offer (the online
// backup, binding without Qt's per-value cost); null when the connection is not SQLite.
sqlite3 *sqliteHandle(const QSqlDatabase &db);
