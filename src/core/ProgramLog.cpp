/*
 * Writes Qt's warnings, critical and fatal messages to a file of limited size, and still passes
 * every message on to the handler installed before. install sets the shared LogState's path and
 * limit under its mutex, then installs handleMessage. Each message then reaches writeLine, which
 * moves the file to ".1" before a line would push it past the limit.
 */
#include "ProgramLog.h"

#include "ProgramFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Shared by every thread that logs; path and maxBytes are read and written only under mutex.
struct LogState
{
    QMutex mutex;
    QString path;
    qint64 maxBytes = ProgramLog::DefaultMaxBytes;
    QtMessageHandler previous = nullptr;
};

LogState &state()
{
    // Built on first use, so a message logged before install() finds an empty path and is not
    // written.
    static LogState log;
    return log;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "error";
    case QtFatalMsg: return "fatal";
    default: return "info";
    }
}

void writeLine(LogState &log, const QByteArray &line)
{
    QMutexLocker lock(&log.mutex);
    if (log.path.isEmpty())
        return;
    // A missing file has size 0. e.g. with the default 1048576 bytes, a file of 1048500 bytes and
    // an 80-byte line: 1048580 is over the limit, so the file moves to ".1" and the line starts a
    // new file.
    if (QFileInfo(log.path).size() + line.size() > log.maxBytes) {
        const QString older = log.path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(log.path, older);
    }
    QFile file(log.path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogState &log = state();
    // Info and debug messages are only passed on, never written.
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        const QString line = QStringLiteral("%1 [%2] %3\n")
                                 .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                                      QLatin1String(levelName(type)), message);
        writeLine(log, line.toUtf8());
    }
    if (log.previous)
        log.previous(type, context, message);
}

} // namespace

QString ProgramLog::defaultPath()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(stateHome).filePath(ProgramFiles::folderName() + QLatin1Char('/') + ProgramFiles::folderName()
                                    + QStringLiteral(".log"));
}

void ProgramLog::install(const QString &path, qint64 maxBytes)
{
    LogState &log = state();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QMutexLocker lock(&log.mutex);
        log.path = path;
        log.maxBytes = maxBytes;
    }
    QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    // Installing a second time would otherwise make handleMessage its own previous handler and
    // call itself without end.
    if (previous != handleMessage)
        log.previous = previous;
}

QString ProgramLog::path()
{
    QMutexLocker lock(&state().mutex);
    return state().path;
}
