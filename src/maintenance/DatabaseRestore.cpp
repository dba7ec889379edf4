#include "DatabaseRestore.h"

#include "BackupFile.h"
#include "DatabaseBackup.h"
#include "DatabaseErrors.h"
#include "DatabaseLocation.h"
#include "DurableFiles.h"
#include "MaintenanceConnection.h"
#include "PgBulkConnection.h"
#include "PostgresBulkCopy.h"
#include "Schema.h"
#include "ServerRights.h"
#include "SqlitePageCopy.h"
#include "TFrm_Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString KeptSuffix = QStringLiteral(".before-restore");
const QString CopySuffix = QStringLiteral(".restoring");
// Every page of every table and index is read and its tree proven sound, a table per thread;
// the thorough check's cross-check of each index against its table takes ten times as long
// and is left to compaction of the database in use.
constexpr SqlDialect::Scrutiny ChosenFileCheck = SqlDialect::Scrutiny::Pages;

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        DurableFiles::removeIfPresent(path + QLatin1String(suffix));
}

bool isPostgres(TFrm_Data &data)
{
    return data.connection().location().kind() == DatabaseLocation::Kind::Postgres;
}

// With the connection closed: proves that no other program has the database open, then keeps
// it under the kept name (unless kept is empty) and puts the copy in its place.
bool swapIn(const QString &copy, const QString &live, const QString &kept, QString *reason)
{
    MaintenanceConnection guard("guard");
    if (!guard.openFile(live, reason))
        return false;
    // Leaving the write-ahead log folds it into the file, and is only granted to a connection
    // that is alone on the database; the exclusive lock then keeps others out until the swap.
    QSqlQuery query(guard.database());
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        *reason = query.lastError().isValid()
                      ? DatabaseErrors::reason(query.lastError())
                      : DatabaseErrors::reason(QStringLiteral("database is locked"));
        return false;
    }
    query.finish();
    if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
        *reason = DatabaseErrors::reason(query.lastError());
        return false;
    }
    const QString folder = QFileInfo(live).absolutePath();
    const bool swapped = (kept.isEmpty() || (DurableFiles::keepAs(live, kept, reason) && DurableFiles::flushFolder(folder, reason)))
                      && DurableFiles::replace(copy, live, reason) && DurableFiles::flushFolder(folder, reason);
    query.exec(QStringLiteral("ROLLBACK"));
    return swapped;
}

// A backup from the server holds only the tables and their rows: the indexes are built here in
// one pass each, before the file is put in use. An older file gets them with its upgrade.
bool buildIndexes(DbConnection &copy, QString *reason)
{
    QSqlDatabase db = copy.database();
    if (Schema::storedVersion(db, copy.dialect()) != Schema::CurrentVersion)
        return true;
    QString refusal;
    if (Schema::completeIndexes(copy, &refusal))
        return true;
    *reason = DatabaseErrors::reason(refusal);
    return false;
}

} // namespace

DatabaseRestore::DatabaseRestore(TFrm_Data &data) : m_data(data) {}

QString DatabaseRestore::keptFile() const
{
    if (isPostgres(m_data))
        return QDir(m_data.programDir()).filePath(QStringLiteral("DataBase/server.db") + KeptSuffix);
    return m_data.connection().location().sqlitePath() + KeptSuffix;
}

void DatabaseRestore::report(const QString &step, qint64 done, qint64 total) const
{
    if (m_progress)
        m_progress(step, done, total);
}

bool DatabaseRestore::examine(const QString &file, QString *reason)
{
    m_examined.clear();
    // The clerk is not asked about a restore the account may not make.
    *reason = ServerRights::missingForRestore(m_data.connection());
    if (!reason->isEmpty())
        return false;
    report(checkingStep(), 0, 0);
    if (!BackupFile::check(file, reason, ChosenFileCheck))
        return false;
    MaintenanceConnection source("restore-examine");
    if (!source.openFile(file, reason))
        return false;
    QSqlQuery count(source.database());
    if (!count.exec(QStringLiteral("SELECT count(*) FROM custom")) || !count.next()) {
        *reason = DatabaseErrors::reason(count.lastError());
        return false;
    }
    m_examinedCustomers = count.value(0).toLongLong();
    m_examinedWritten = QFileInfo(file).lastModified();
    m_examined = file;
    return true;
}

QString DatabaseRestore::question() const
{
    const QString kept = QDir::toNativeSeparators(keptFile());
    return QStringLiteral("要用备份文件中的数据替换正在使用的数据库吗？\n\n"
                          "备份文件：%1\n文件日期：%2\n其中有 %3 条用户记录。\n\n%4")
        .arg(QDir::toNativeSeparators(m_examined), m_examinedWritten.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
             QString::number(m_examinedCustomers),
             (isPostgres(m_data) ? QStringLiteral("服务器上现有的数据会先另存为本机文件：%1（上一次恢复前保存的文件会被替换）")
                                 : QStringLiteral("现有的数据库会保留为：%1（上一次恢复前保留的文件会被替换）"))
                 .arg(kept));
}

bool DatabaseRestore::restoreFrom(const QString &file, QString *reason)
{
    report(checkingStep(), 0, 0);
    if (file != m_examined && !BackupFile::check(file, reason, ChosenFileCheck))
        return false;
    return isPostgres(m_data) ? loadRows(file, reason) : replaceFile(file, reason);
}

bool DatabaseRestore::copyBeside(const QString &file, const QString &copy, const MaintenanceProgress &progress,
                                 QString *reason)
{
    const auto report = [&progress](const QString &step, qint64 done, qint64 total) {
        if (progress)
            progress(step, done, total);
    };
    removeDatabaseFiles(copy);
    QFile empty(copy);
    if (!empty.open(QIODevice::WriteOnly)) {
        *reason = QStringLiteral("无法在文件夹“%1”中写入文件：%2")
                      .arg(QDir::toNativeSeparators(QFileInfo(copy).absolutePath()), empty.errorString());
        return false;
    }
    empty.close();
    {
        MaintenanceConnection source("restore-source");
        MaintenanceConnection target("restore-copy");
        if (!source.openFile(file, reason) || !target.openFile(copy, reason))
            return false;
        QSqlDatabase from = source.database();
        QSqlDatabase to = target.database();
        const auto pages = [&report](qint64 done, qint64 total) { report(copyingStep(), done, total); };
        if (!SqlitePageCopy::copy(from, to, pages, reason) || !buildIndexes(target, reason))
            return false;
    }
    // The copy is checked too: what reached the disk is what gets restored.
    report(checkingStep(), 0, 0);
    QString problem;
    QString flushFailure;
    if (!BackupFile::checkWhileFlushing(copy, SqlDialect::Scrutiny::Pages, &problem, &flushFailure)) {
        *reason = problem.isEmpty() ? flushFailure : QStringLiteral("复制的文件检查未通过：%1").arg(problem);
        return false;
    }
    return true;
}

bool DatabaseRestore::replaceDamaged(const QString &live, const QString &file, QString *reason)
{
    if (!BackupFile::check(file, reason, ChosenFileCheck))
        return false;
    const QString copy = live + CopySuffix;
    auto cleanUp = qScopeGuard([copy] { removeDatabaseFiles(copy); });
    if (!copyBeside(file, copy, {}, reason))
        return false;
    // Kept byte for byte, before the swap marks the file's header: whoever looks into the
    // damage later sees the file as start-up found it.
    const QString kept = live + KeptSuffix;
    DurableFiles::removeIfPresent(kept);
    QFile damaged(live);
    if (!damaged.copy(kept)) {
        *reason = QStringLiteral("无法保存损坏的数据库文件：%1").arg(damaged.errorString());
        return false;
    }
    if (!DurableFiles::flush(kept, reason))
        return false;
    return swapIn(copy, live, QString(), reason);
}

bool DatabaseRestore::replaceFile(const QString &file, QString *reason)
{
    const QString live = m_data.connection().location().sqlitePath();
    const QString copy = live + CopySuffix;
    const QString kept = keptFile();
    auto cleanUp = qScopeGuard([copy] { removeDatabaseFiles(copy); });
    if (!copyBeside(file, copy, m_progress, reason))
        return false;
    if (m_beforeReplace)
        m_beforeReplace();
    if (m_data.reopenDatabase([&](QString *failure) { return swapIn(copy, live, kept, failure); }, reason))
        return true;
    // The database did not open after the swap: the kept one goes back.
    if (!QFileInfo::exists(copy) && QFileInfo::exists(kept)) {
        QString again;
        m_data.reopenDatabase([&](QString *failure) { return DurableFiles::replace(kept, live, failure); }, &again);
        if (!again.isEmpty())
            *reason += QLatin1Char('\n') + again;
    }
    return false;
}

bool DatabaseRestore::loadRows(const QString &file, QString *reason)
{
    *reason = ServerRights::missingForRestore(m_data.connection());
    if (!reason->isEmpty())
        return false;
    const QString kept = keptFile();
    QDir().mkpath(QFileInfo(kept).absolutePath());
    DatabaseBackup keep(m_data.connection());
    keep.setProgress([this](const QString &, qint64 done, qint64 total) { report(keepingStep(), done, total); });
    QString failure;
    if (!keep.writeTo(kept, &failure)) {
        *reason = QStringLiteral("无法保存恢复前的数据：%1").arg(failure);
        return false;
    }
    MaintenanceConnection source("restore-source");
    PgBulkConnection server;
    if (!source.openFile(file, reason) || !server.open(m_data.connection().location(), reason))
        return false;
    QSqlQuery snapshot(source.database());
    if (!snapshot.exec(source.dialect().beginSnapshot())) {
        *reason = DatabaseErrors::reason(snapshot.lastError());
        return false;
    }
    if (m_beforeReplace)
        m_beforeReplace();
    const bool loaded = PostgresBulkCopy::fileToServer(source, server, m_data.connection().dialect(),
                                                       [this](qint64 done, qint64 total) { report(loadingStep(), done, total); },
                                                       reason);
    snapshot.exec(QStringLiteral("ROLLBACK"));
    if (!loaded)
        return false;
    // A backup of an older program holds customers without the readings of their names; any
    // other backup comes back as it was.
    const bool withoutReadings =
        source.database().record(QStringLiteral("custom")).indexOf(QStringLiteral("pinyin_readings")) < 0;
    const bool filled = !withoutReadings || fillNameReadings(reason);
    m_data.reopenOpenDataSets();
    return filled;
}

bool DatabaseRestore::fillNameReadings(QString *reason)
{
    QSqlError error;
    if (!m_data.beginTransaction(&error)) {
        *reason = DatabaseErrors::reason(error);
        return false;
    }
    if (!Schema::fillNameReadings(m_data.connection(), reason)) {
        m_data.rollback();
        return false;
    }
    if (!m_data.commit(&error)) {
        *reason = DatabaseErrors::reason(error);
        return false;
    }
    return true;
}
