#pragma once

#include <QString>

class DbConnection;

// The rights a PostgreSQL account needs for the maintenance work beyond daily work, checked
// before the work starts so that nothing is half done and nothing is reported done that the
// server skipped. Each returns empty when the account holds them (always on SQLite), else
// the refusal for the operator, naming the account, the right and the tables.
namespace ServerRights {

// Restore: SELECT, INSERT and TRUNCATE on every table, UPDATE on every key sequence.
QString missingForRestore(DbConnection &connection);
// Compaction (VACUUM, ANALYZE): ownership of every table, or of the database.
QString missingForCompaction(DbConnection &connection);

} // namespace ServerRights
