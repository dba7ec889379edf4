#pragma once

#include <QSqlDatabase>
#include <QString>

// Where the database lives, as told by the DBConn entry of Config.ini:
// empty: DataBase/server.db in the program folder (created when missing);
// postgresql://user:password@host:port/dbname: a PostgreSQL database;
// anything else: the path of an SQLite file, which must exist.
class DatabaseLocation
{
public:
    enum class Kind { DefaultSqlite, SqliteFile, Postgres };

    static DatabaseLocation fromDbConn(const QString &dbConn, const QString &programDir);

    Kind kind() const { return m_kind; }
    QString sqlitePath() const { return m_sqlitePath; }
    // The connection described in one line (the password left out).
    QString connString() const;
    // The postgresql:// address as given, password included; empty for SQLite.
    QString postgresUrl() const { return m_url; }
    // An SQLite file of no bytes: a database only after the operator agrees.
    bool isEmptyFile() const;

    // Opens a connection under the given Qt connection name and applies the dialect's
    // session settings. On failure the connection is removed again and error says why.
    bool open(const QString &connectionName, QString *error) const;

private:
    Kind m_kind = Kind::DefaultSqlite;
    QString m_sqlitePath;
    QString m_url;
};
