#include "BackgroundReaders.h"

#include "DbConnection.h"
#include "StatementCanceller.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QThread>
#include <algorithm>

namespace {
constexpr int KeptIdle = 2;
} // namespace

// A thread with its connection, opened as soon as the reader is made.
class BackgroundReaders::Reader
{
public:
    Reader(const DatabaseLocation &location, const QString &connectionName)
    {
        m_worker.moveToThread(&m_thread);
        m_thread.start();
        post([this, location, connectionName] {
            m_connection = std::make_unique<DbConnection>(connectionName);
            if (!m_connection->open(location, &m_reason))
                m_connection.reset();
        });
    }

    ~Reader()
    {
        post([this] {
            if (!m_connection)
                return;
            // Closed as it is: the storage's end-of-run tidying is the main connection's.
            const QString name = m_connection->connectionName();
            m_connection->database().close();
            QSqlDatabase::removeDatabase(name);
            m_connection.reset();
        });
        // After what was posted before, the closing above among it.
        post([this] { m_thread.quit(); });
        m_thread.wait();
    }

    // Runs work on the reader's thread, after what was posted before.
    void post(std::function<void()> work) { QMetaObject::invokeMethod(&m_worker, std::move(work), Qt::QueuedConnection); }

    DbConnection *connection() const { return m_connection.get(); }
    const QString &reason() const { return m_reason; }

    bool busy = false;
    std::shared_ptr<StatementCanceller> canceller;   // of the read it runs

private:
    QThread m_thread;
    QObject m_worker;
    std::unique_ptr<DbConnection> m_connection;   // made, used and let go on m_thread
    QString m_reason;
};

BackgroundReaders::BackgroundReaders(const DatabaseLocation &location, const QString &namePrefix, QObject *parent)
    : QObject(parent), m_location(location), m_namePrefix(namePrefix)
{
}

BackgroundReaders::~BackgroundReaders()
{
    for (const auto &reader : m_readers) {
        if (reader->busy && reader->canceller)
            reader->canceller->cancel();
    }
    m_readers.clear();
}

void BackgroundReaders::run(Job job, std::shared_ptr<StatementCanceller> canceller, QObject *context,
                            std::function<void()> done)
{
    Reader *reader = idleReader();
    if (!reader)
        reader = addReader();
    reader->busy = true;
    reader->canceller = std::move(canceller);
    reader->post([this, reader, job = std::move(job), context = QPointer<QObject>(context), done = std::move(done)] {
        const bool keep = job(reader->connection(), reader->reason());
        QMetaObject::invokeMethod(this, [this, reader, keep, context, done] {
            finished(reader, keep);
            if (context)
                done();
        }, Qt::QueuedConnection);
    });
    // The next read's connection, opened while this one reads.
    if (!idleReader())
        addReader();
}

BackgroundReaders::Reader *BackgroundReaders::addReader()
{
    m_readers.push_back(std::make_unique<Reader>(m_location, QStringLiteral("%1-reader-%2").arg(m_namePrefix).arg(++m_serial)));
    return m_readers.back().get();
}

BackgroundReaders::Reader *BackgroundReaders::idleReader() const
{
    const auto idle = std::find_if(m_readers.cbegin(), m_readers.cend(), [](const auto &reader) { return !reader->busy; });
    return idle == m_readers.cend() ? nullptr : idle->get();
}

void BackgroundReaders::finished(Reader *reader, bool keep)
{
    reader->busy = false;
    reader->canceller.reset();
    // Two idle readers: a clerk's next search takes one and the other stays ready, without a
    // connection made and dropped at each search. A reader whose read was stopped or failed
    // is not trusted again.
    const auto idleOthers = std::count_if(m_readers.cbegin(), m_readers.cend(),
                                          [reader](const auto &other) { return other.get() != reader && !other->busy; });
    if (keep && idleOthers < KeptIdle)
        return;
    m_readers.erase(std::find_if(m_readers.begin(), m_readers.end(), [reader](const auto &r) { return r.get() == reader; }));
}
