#pragma once

#include <QSqlDatabase>
#include <QString>

class DbConnection;
class SqlDialect;

// The program's tables in a database. The database records the version of its schema: a new
// database receives the tables and the rows the program expects, an older one is brought up
// to date, both once, under a lock, in one transaction. A database at the current version is
// used as it is, so an account that may not create tables can work on it.
class Schema
{
public:
    static constexpr int CurrentVersion = 8;

    // Makes the connected database ready for this program; false with the reason when it is
    // not this program's database, is newer than the program, or cannot be prepared. A
    // database without tables receives the schema only when mayCreate is true.
    static bool ensure(DbConnection &connection, bool mayCreate, QString *reason);

    // 0: not the program's database (a version table, or else all the tables the program
    // has always had, make it one); 1: the program's tables from before versions were kept;
    // otherwise the recorded version.
    static int storedVersion(QSqlDatabase &db, const SqlDialect &dialect);
    // The database has tables, and is not the program's.
    static bool holdsOtherTables(QSqlDatabase &db, const SqlDialect &dialect);

    // Gives every customer with a name and without pinyin_readings those of its name
    // (THzSpell::InitialsReadings), in chunks, inside the caller's transaction: customers
    // stored by a program that did not keep them (an upgraded database, a restored older
    // backup). False with the reason when the database refused.
    static bool fillNameReadings(DbConnection &connection, QString *error);

    // Builds the indexes of a database at the current version that it lacks (a backup from
    // the server holds only tables and rows), in one transaction under the schema lock. False
    // with the reason when the database refused.
    static bool completeIndexes(DbConnection &connection, QString *reason);

private:
    // Makes the unique indexes that plain ones stand in for, once the rows allow it.
    static void settleUniqueIndexes(DbConnection &connection);
};
