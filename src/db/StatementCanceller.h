#pragma once

#include <QSqlDatabase>
#include <mutex>

struct pg_cancel;
struct sqlite3;

// Stops, from another thread, the statement a connection is running: a read that no one waits
// for any more would otherwise run to its end on the server, and a clerk's next searches would
// queue behind it. The connection's own thread attaches it once the connection is open and
// detaches it before closing; cancel() may come at any time.
class StatementCanceller
{
public:
    StatementCanceller() = default;
    ~StatementCanceller();
    StatementCanceller(const StatementCanceller &) = delete;
    StatementCanceller &operator=(const StatementCanceller &) = delete;

    void attach(const QSqlDatabase &db);
    void detach();
    void cancel();
    bool isCancelled() const;

private:
    mutable std::mutex m_mutex;
    pg_cancel *m_server = nullptr;
    sqlite3 *m_file = nullptr;
    bool m_cancelled = false;
};
