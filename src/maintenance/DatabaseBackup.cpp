#include "DatabaseBackup.h"

#include "BackupFile.h"
#include "DatabaseErrors.h"
#include "DatabaseLocation.h"
#include "DbConnection.h"
#include "DurableFiles.h"
#include "MaintenanceConnection.h"
#include "PgBulkConnection.h"
#include "PostgresBulkCopy.h"
#include "Schema.h"
#include "SqlitePageCopy.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The new file written beside its final name, hidden from the file list while it is written.
QString temporaryTemplate(const QString &file)
{
    const QFileInfo info(file);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral("-XXXXXX.part"));
}

// Marks the file as being written: a backup killed half-way leaves a file nobody marks.
bool markInUse(QFile &file)
{
#ifdef Q_OS_UNIX
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

bool isInUse(const QString &path)
{
#ifdef Q_OS_UNIX
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) != 0;
#else
    // Windows refuses to remove an open file; what stays is removed another time.
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

void DatabaseBackup::removeLeftovers(const QString &folder)
{
    // Only names this class makes (see temporaryTemplate), with SQLite's files beside them.
    static const QRegularExpression ours(QStringLiteral("^(\\..+-[A-Za-z0-9]{6}\\.part)(-journal|-wal|-shm)?$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString main = dir.filePath(match.captured(1));
        if (QFileInfo::exists(main) && isInUse(main))
            continue;
        DurableFiles::removeIfPresent(dir.filePath(name));
    }
}

DatabaseBackup::DatabaseBackup(DbConnection &live) : m_live(live) {}

bool DatabaseBackup::backupInto(const QString &folder, QString *target, QString *reason)
{
    const QString file = QDir(folder).absoluteFilePath(BackupFile::nameFor(QDate::currentDate()));
    if (target)
        *target = file;
    return writeTo(file, reason);
}

bool DatabaseBackup::writeTo(const QString &file, QString *reason)
{
    const QFileInfo info(file);
    if (!info.absoluteDir().exists()) {
        *reason = QStringLiteral("文件夹“%1”不存在").arg(native(info.absolutePath()));
        return false;
    }
    removeLeftovers(info.absolutePath());
    QTemporaryFile temporary(temporaryTemplate(file));
    if (!temporary.open()) {
        *reason = QStringLiteral("无法在文件夹“%1”中写入文件：%2").arg(native(info.absolutePath()), temporary.errorString());
        return false;
    }
    // Kept open while the copy is written, so that another backup into the folder leaves it be.
    markInUse(temporary);
    const QString path = temporary.fileName();
    // Whatever fails, nothing of the new file stays behind.
    const auto cleanUp = qScopeGuard([path] {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            DurableFiles::removeIfPresent(path + QLatin1String(suffix));
    });
    const bool copied = m_live.location().kind() == DatabaseLocation::Kind::Postgres ? copyRows(path, reason)
                                                                                      : copyPages(path, reason);
    if (!copied)
        return false;
    report(checkingStep(), 0, 0);
    // The pages come from the database in use, which compaction checks thoroughly: here it is
    // proven that the copy is whole, in a tenth of the time.
    QString problem;
    QString flushFailure;
    if (!BackupFile::checkWhileFlushing(path, SqlDialect::Scrutiny::Pages, &problem, &flushFailure)) {
        *reason = problem.isEmpty() ? flushFailure : QStringLiteral("备份文件检查未通过：%1").arg(problem);
        return false;
    }
    if (!DurableFiles::replace(path, file, reason))
        return false;
    DurableFiles::flushFolder(info.absolutePath(), nullptr);
    return true;
}

void DatabaseBackup::report(const QString &step, qint64 done, qint64 total) const
{
    if (m_progress)
        m_progress(step, done, total);
}

bool DatabaseBackup::copyPages(const QString &temporary, QString *reason)
{
    MaintenanceConnection source("source");
    MaintenanceConnection target("target");
    if (!source.open(m_live.location(), reason) || !target.openFile(temporary, reason))
        return false;
    QSqlDatabase from = source.database();
    QSqlDatabase to = target.database();
    const auto progress = [this](qint64 done, qint64 total) { report(copyingStep(), done, total); };
    return SqlitePageCopy::copy(from, to, progress, reason);
}

bool DatabaseBackup::copyRows(const QString &temporary, QString *reason)
{
    PgBulkConnection source;
    MaintenanceConnection target("target");
    if (!source.open(m_live.location(), reason) || !target.openFile(temporary, reason))
        return false;
    if (!Schema::ensure(target, true, reason))
        return false;
    // The copy is a new file, checked and flushed once it is complete.
    QSqlError error;
    if (!target.exec(QStringLiteral("PRAGMA synchronous = OFF"), {}, &error)) {
        *reason = DatabaseErrors::reason(error);
        return false;
    }
    return PostgresBulkCopy::serverToFile(source, target, [this](qint64 done, qint64 total) { report(copyingStep(), done, total); },
                                          reason);
}
