/*
 * Opens a second named connection to the same test database a TestHome describes, so a test can
 * make changes as another clerk would, and the destructor closes and unregisters it. Statements
 * with placeholders are prepared and bound by name, and ones without are run directly.
 */
#include "OtherWorkstation.h"

#include "DatabaseLocation.h"
#include "DbConnection.h"
#include "TestHome.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Numbers each workstation so that every connection name in the process differs, since Qt
// registers connections by name.
int counter = 0;
}

OtherWorkstation::OtherWorkstation(const TestHome &home)
    : m_name(QStringLiteral("other-workstation-%1").arg(++counter))
{
    QString error;
    if (!DatabaseLocation::fromDbConn(home.dbConn(), home.path()).open(m_name, &error))
        qFatal("other workstation: %s", qPrintable(error));
}

OtherWorkstation::~OtherWorkstation()
{
    // Passing false fetches the connection without opening it just to close it.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase OtherWorkstation::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool OtherWorkstation::write(const QString &sql, const QVariantMap &binds, QSqlError *error)
{
    QSqlQuery query(database());
    if (DbConnection::placeholders(sql).isEmpty()) {
        // statements the server cannot prepare (GRANT, DDL)
        if (query.exec(sql))
            return true;
        *error = query.lastError();
        return false;
    }
    return read(query, sql, binds, error);
}

bool OtherWorkstation::read(QSqlQuery &query, const QString &sql, const QVariantMap &binds, QSqlError *error)
{
    const QStringList names = DbConnection::placeholders(sql);
    if (!query.prepare(sql)) {
        *error = query.lastError();
        return false;
    }
    for (const QString &name : names)
        query.bindValue(name, binds.value(name));
    if (query.exec())
        return true;
    *error = query.lastError();
    return false;
}
