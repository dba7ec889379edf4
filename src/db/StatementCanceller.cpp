/*
 * Cancels a running statement from another thread. attach records the SQLite handle and a
 * PostgreSQL cancel object. cancel starts a single background thread that interrupts every 50 ms
 * until detach clears both and wakes it. The destructor detaches and joins that thread.
 */
#include "StatementCanceller.h"

#include "PgBulkConnection.h"
#include "SqliteHandle.h"

#include <chrono>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
constexpr std::chrono::milliseconds AskAgain{50};
} // namespace

StatementCanceller::~StatementCanceller()
{
    detach();
    if (m_asking.joinable())
        m_asking.join();
}

void StatementCanceller::attach(const QSqlDatabase &db)
{
    std::lock_guard lock(m_mutex);
    m_file = sqliteHandle(db);
    if (PGconn *connection = PgBulkConnection::handleOf(db))
        m_server = PQgetCancel(connection);
    m_attached = true;
}

void StatementCanceller::detach()
{
    std::lock_guard lock(m_mutex);
    if (m_server)
        PQfreeCancel(m_server);
    m_server = nullptr;
    m_file = nullptr;
    m_attached = false;
    m_detached.notify_all();
}

void StatementCanceller::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (!m_attached || m_asking.joinable())
        return;
    // Asking the server opens a connection to it: not on the caller's time, which is a
    // clerk's next search.
    m_asking = std::thread([this] { keepAsking(); });
}

bool StatementCanceller::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void StatementCanceller::ask()
{
    if (m_file)
        sqlite3_interrupt(m_file);
    if (m_server) {
        char reason[256];
        PQcancel(m_server, reason, sizeof reason);
    }
}

void StatementCanceller::keepAsking()
{
    std::unique_lock lock(m_mutex);
    do {
        if (!m_attached)
            return;
        ask();
    } while (!m_detached.wait_for(lock, AskAgain, [this] { return !m_attached; }));
}
