#pragma once

#include <QSqlDatabase>
#include <condition_variable>
#include <mutex>
#include <thread>

struct pg_cancel;
struct sqlite3;

// Stops, from another thread, the statement a connection is running: a read that no one waits
// for any more would otherwise run to its end on the server, and a clerk's next searches would
// queue behind it. The connection's own thread attaches it once the connection is open and
// detaches it before closing; cancel() may come at any time. The server ignores an asking
// that comes between two messages of a statement, so once cancelled the connection is asked
// again and again until it is detached.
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
    void ask();  // with m_mutex held
    void keepAsking();

    mutable std::mutex m_mutex;
    std::condition_variable m_detached;
    pg_cancel *m_server = nullptr;
    sqlite3 *m_file = nullptr;
    bool m_attached = false;
    bool m_cancelled = false;
    std::thread m_asking;
};
