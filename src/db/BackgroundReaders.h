#pragma once

#include "DatabaseLocation.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class StatementCanceller;

// Connections of their own for reads that run beside the clerk (a long list's keys and sums),
// each on a thread of its own, since a connection belongs to the thread that opened it.
// Readers are kept open and idle ahead of need: a search then starts its read without first
// connecting to the server, which costs tens of milliseconds a click.
class BackgroundReaders : public QObject
{
    Q_OBJECT
public:
    // connection is null when the reader could not connect (reason says why). The job
    // returns whether its connection may serve another read.
    using Job = std::function<bool(DbConnection *connection, const QString &reason)>;

    BackgroundReaders(const DatabaseLocation &location, const QString &namePrefix, QObject *parent = nullptr);
    // Stops the reads still running (their database is being closed) and waits for them.
    ~BackgroundReaders() override;

    // Runs job on an idle reader; canceller stops it when the readers close. done then runs
    // here, unless context or these readers are gone by then.
    void run(Job job, std::shared_ptr<StatementCanceller> canceller, QObject *context, std::function<void()> done);

private:
    class Reader;
    Reader *idleReader() const;
    Reader *addReader();
    void finished(Reader *reader, bool keep);

    DatabaseLocation m_location;
    QString m_namePrefix;
    int m_serial = 0;
    std::vector<std::unique_ptr<Reader>> m_readers;
};
