#pragma once

#include <QString>

class TFrm_Data;

// Rewrites the database in use in less space and checks it: VACUUM and the integrity check
// on SQLite (the rewrite is one transaction: killed half-way, the database is as before),
// VACUUM ANALYZE of the program's tables on PostgreSQL, refused before it starts when the
// account may not vacuum them (the server would skip them with a mere warning).
class DatabaseCompaction
{
public:
    // done says what was done: the file's size before and after, or the tables vacuumed.
    static bool run(TFrm_Data &data, QString *done, QString *reason);
};
