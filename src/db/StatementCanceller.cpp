#include "StatementCanceller.h"

#include "PgBulkConnection.h"
#include "SqliteHandle.h"

#include <libpq-fe.h>
#include <sqlite3.h>

StatementCanceller::~StatementCanceller()
{
    detach();
}

void StatementCanceller::attach(const QSqlDatabase &db)
{
    std::lock_guard lock(m_mutex);
    m_file = sqliteHandle(db);
    if (PGconn *connection = PgBulkConnection::handleOf(db))
        m_server = PQgetCancel(connection);
}

void StatementCanceller::detach()
{
    std::lock_guard lock(m_mutex);
    if (m_server)
        PQfreeCancel(m_server);
    m_server = nullptr;
    m_file = nullptr;
}

void StatementCanceller::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_file)
        sqlite3_interrupt(m_file);
    if (m_server) {
        char reason[256];
        PQcancel(m_server, reason, sizeof reason);
    }
}

bool StatementCanceller::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}
