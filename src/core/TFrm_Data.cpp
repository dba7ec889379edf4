/*
 * Opens the program's one database connection from the DBConn setting in Config.ini and refuses a
 * damaged SQLite file before anything is written to it. It then brings the schema up to date,
 * creates the shared data sets and loads the report templates. When opening fails, the constructor
 * only asks the operator what to do and returns with DBReady() at 0, so no data set is created and
 * every Qry_ pointer stays null. A lost connection sets m_serverAway, which silences later
 * connection errors until the reconnected signal clears it and the open data sets are read again.
 */
#include "TFrm_Data.h"

#include "DatabaseErrors.h"
#include "DatabaseLocation.h"
#include "MessageBoxes.h"
#include "ProgramFiles.h"
#include "Schema.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

// Points at the module while it exists, and turns null once it is destroyed. The constructor sets
// it even when the connection fails.
QPointer<TFrm_Data> Frm_Data;

namespace {
// Numbers the Qt connection names so that each module gets its own: the first is aftersales-1, the
// next aftersales-2.
int nextConnectionNumber = 0;
// As long as SQLite's own busy wait (busy_timeout).
constexpr qint64 LockedStartWaitMs = 5000;
}

QString TFrm_Data::connectionFailedText()
{
    return QStringLiteral("连接数据库失败,您要连接本机数据库吗! ");
}

QString TFrm_Data::connectionFailedCaption()
{
    return QStringLiteral("售后服务管理系统");
}

// %1 is the damaged file and %2 is what the check found. %3 is the same path with .before-restore
// appended, as the message names it.
QString TFrm_Data::damagedText(const QString &file, const QString &damage)
{
    return QStringLiteral("数据库文件“%1”已损坏，程序没有使用也没有改动它。\n%2\n"
                          "要选择一个数据库备份进行数据恢复吗？（损坏的文件会保留为“%3”）")
        .arg(QDir::toNativeSeparators(file), damage,
             QDir::toNativeSeparators(file) + QStringLiteral(".before-restore"));
}

QString TFrm_Data::connectionLostText()
{
    return QStringLiteral("与数据库服务器的连接已断开，刚才的操作没有完成。\n服务器恢复后，下一次操作时程序会自动重新连接。");
}

TFrm_Data::TFrm_Data(const QString &programDir, QObject *parent)
    : QObject(parent),
      m_programDir(programDir),
      m_configIni(QDir(programDir).filePath(QStringLiteral("Config.ini"))),
      m_connection(QStringLiteral("aftersales-%1").arg(++nextConnectionNumber), this)
{
    setObjectName(QStringLiteral("Frm_Data"));
    Frm_Data = this;
    QString reason;
    // On failure the module stays without data sets. A damaged file leads to the restore question;
    // any other failure leads to the question about the local database.
    if (!connect(&reason)) {
        qWarning().noquote() << connectionFailedText() << reason;
        if (!m_damagedFile.isEmpty()) {
            // The answer is only recorded here, for restoreWanted() to report.
            m_restoreWanted = MessageBoxes::box(damagedText(m_damagedFile, reason), connectionFailedCaption(),
                                                QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
                              == QMessageBox::Yes;
            return;
        }
        const auto answer = MessageBoxes::box(connectionFailedText() + QLatin1Char('\n') + reason,
                                              connectionFailedCaption(), QMessageBox::Information,
                                              QMessageBox::Yes | QMessageBox::No);
        // Yes empties DBConn in Config.ini; the connection is not tried again in this run.
        if (answer == QMessageBox::Yes)
            m_configIni.WriteString(QStringLiteral("Config"), QStringLiteral("DBConn"), QString());
        return;
    }
    // Set only after connect() succeeded; everything below relies on the open connection.
    m_dbReady = 1;
    QObject::connect(&m_connection, &DbConnection::connectionLost, this, &TFrm_Data::connectionLost);
    QObject::connect(&m_connection, &DbConnection::reconnected, this, [this] {
        m_serverAway = false;
        // Not in the middle of the statement that found the server back.
        QTimer::singleShot(0, this, &TFrm_Data::reopenOpenDataSets);
    });
    // The data sets are created only here, after the schema is ensured, and Qry_Custom is opened
    // at once on the info table.
    createDataSets();
    RunQuery(Qry_Custom, QStringLiteral("select * from info"));
    LoadReports();
}

// The data sets are QObject children, which ~QObject deletes only after the member m_connection
// has already been destroyed, so they are deleted by hand first. Only direct children go this way;
// data sets made for other owners are theirs to delete.
TFrm_Data::~TFrm_Data()
{
    // Queries go before the connection they use.
    qDeleteAll(findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly));
    m_connection.close();
}

// Reads DBConn, resolves it to a location, opens it, checks it for damage, then ensures the schema
// and storage settings. On failure *reason holds the message and false is returned; m_connString
// is set even then. After the damage check or the schema steps fail, the connection is closed
// again.
bool TFrm_Data::connect(QString *reason)
{
    const QString dbConn = m_configIni.ReadString(QStringLiteral("Config"), QStringLiteral("DBConn"), QString());
    const DatabaseLocation location = DatabaseLocation::fromDbConn(dbConn, m_programDir);
    m_connString = location.connString();
    // Only a database that nobody made yet becomes a new one without a question.
    const bool mayCreate = location.kind() == DatabaseLocation::Kind::Postgres
                        || location.isEmptyFile()
                        || (location.kind() == DatabaseLocation::Kind::DefaultSqlite
                            && !QFileInfo::exists(location.sqlitePath()));
    // An empty file named explicitly needs the operator's consent; an empty default file never
    // reaches this question.
    if (location.kind() == DatabaseLocation::Kind::SqliteFile && location.isEmptyFile()) {
        const QString path = QDir::toNativeSeparators(location.sqlitePath());
        if (MessageBoxes::box(QStringLiteral("数据库文件“%1”是空的。\n要在这个文件中建立新的数据库吗？").arg(path),
                              connectionFailedCaption(), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
            *reason = QStringLiteral("数据库文件“%1”是空的").arg(path);
            return false;
        }
    }
    if (!m_connection.open(location, reason))
        return false;
    // Nothing is written to a damaged file: the writes would spread the damage.
    const QString damage = storedDamage();
    if (!damage.isEmpty()) {
        *reason = damage;
        m_damagedFile = location.sqlitePath();
        m_connection.close();
        return false;
    }
    QSqlDatabase db = database();
    // Two programs starting at once on a new SQLite file: SQLite refuses a step of the one that
    // meets the other creating the database at once, without a busy wait. Each step undoes
    // itself when refused, so the steps are tried again for as long as a busy wait lasts.
    QElapsedTimer waited;
    waited.start();
    // Each failed round overwrites *reason. Only a refusal containing "database is locked" is
    // retried, every 100 ms, so about 50 rounds pass before the 5000 ms limit turns the last
    // refusal into the message.
    while (!Schema::ensure(m_connection, mayCreate, reason) || !dialect().prepareStorage(db, reason)) {
        if (!reason->contains(QLatin1String("database is locked")) || waited.elapsed() > LockedStartWaitMs) {
            *reason = DatabaseErrors::reason(*reason);
            m_connection.close();
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

// A dialect with an empty page-check statement skips the whole test. Otherwise the stored size
// picks the check: 200 MB gets the page check, while 300 MB or an unreadable size gets only the
// schema check. Every result row other than ok is a problem, and at most three are kept, so five
// problems give three joined by "; ".
QString TFrm_Data::storedDamage()
{
    // The page check finds overwritten pages in a fraction of the thorough check's time, but
    // still reads the whole file (half a second for 150 MB when the system has it in memory,
    // several seconds when not): above this size start-up checks the list of tables only.
    constexpr qint64 PageCheckedBytes = 256LL * 1024 * 1024;
    constexpr int ShownProblems = 3;
    if (dialect().integrityCheck(SqlDialect::Scrutiny::Pages).isEmpty())
        return QString();
    QSqlQuery query(database());
    const bool small = query.exec(dialect().storedSizeQuery()) && query.next() && query.value(0).toLongLong() <= PageCheckedBytes;
    const QString statement = dialect().integrityCheck(small ? SqlDialect::Scrutiny::Pages : SqlDialect::Scrutiny::Schema);
    if (!query.exec(statement)) {
        // Other refusals (a file that is no database, a lock held by a program making a new
        // file) are met by the steps that follow, with their own messages.
        if (!query.lastError().text().contains(QLatin1String("malformed")))
            return QString();
        return DatabaseErrors::reason(query.lastError());
    }
    QStringList problems;
    while (query.next()) {
        const QString line = query.value(0).toString();
        if (line != QLatin1String("ok") && problems.size() < ShownProblems)
            problems << line;
    }
    return problems.join(QLatin1String("; "));
}

QSqlDatabase TFrm_Data::database() const
{
    return m_connection.database();
}

// The owner deletes the data set; it runs on this module's connection and gets master, when given,
// as its master source.
DataSet *TFrm_Data::makeDataSet(const QString &name, const QString &statement, QObject *owner, DataSet *master)
{
    auto *dataSet = new DataSet(name, &m_connection, owner);
    dataSet->setStatement(statement);
    dataSet->setMasterSource(master);
    return dataSet;
}

// Contact, Schedule, Bill and BillDetail have Qry_Cust as master source. Qry_BillDetail collects
// its changes until applyUpdates or cancelUpdates, while the others name a table and key column.
// Data sets with an empty statement get one later through RunQuery and its kin.
void TFrm_Data::createDataSets()
{
    const auto make = [this](const char *name, const QString &statement, DataSet *master = nullptr) {
        return makeDataSet(QString::fromLatin1(name), statement, this, master);
    };
    Qry_Cust = make("Qry_Cust", QStringLiteral("select * from custom"));
    Qry_Cust->setRecordSource(QStringLiteral("custom"), QStringLiteral("CustID"));
    Qry_Custom = make("Qry_Custom", QStringLiteral("select * from info"));
    Qry_Other = make("Qry_Other", QString());
    Qry_Contact = make("Qry_Contact", QStringLiteral("select * from contact"), Qry_Cust);
    Qry_Contact->setRecordSource(QStringLiteral("contact"), QStringLiteral("ContactID"));
    Qry_Schedule = make("Qry_Schedule", QStringLiteral("Select *  from  T_Schedule"), Qry_Cust);
    Qry_Schedule->setRecordSource(QStringLiteral("T_Schedule"), QStringLiteral("ScheduleID"));
    Qry_Bill = make("Qry_Bill", QStringLiteral("Select * from  T_Bill"), Qry_Cust);
    Qry_Bill->setRecordSource(QStringLiteral("T_Bill"), QStringLiteral("lD"));
    Qry_BillDetail = make("Qry_BillDetail", QStringLiteral("select * from T_BillDetail"), Qry_Cust);
    Qry_BillDetail->setPendingChanges(QStringLiteral("T_BillDetail"), QStringLiteral("BillDetailID"));
    Qry_Goods = make("Qry_Goods", QString());
    Qry_Goods->setRecordSource(QStringLiteral("T_Goods"), QStringLiteral("GoodsID"));
    Qry_HY = make("Qry_HY", QString());
    Qry_FieldShow = make("Qry_FieldShow", QString());
    Qry_SoftInfo = make("Qry_SoftInfo", QString());
    Qry_Import = make("Qry_Import", QString());
    Qry_Sql = make("Qry_Sql", QString());
    Qry_Temp = make("Qry_Temp", QString());
    Qry_Str = make("Qry_Str", QString());
}

// frx_AN and frx_wx load frx_bill1.xml and frx_bill2.xml: these file names do not follow the
// report names.
void TFrm_Data::LoadReports()
{
    // The workstation's own Reports/ when it has one (a file missing there stays missing),
    // else the templates delivered beside the executable.
    const QDir folder(ProgramFiles::path(m_programDir, QStringLiteral("Reports")));
    const std::pair<Report *, const char *> templates[] = {
        {&frx_bill, "frx_bill.xml"},   {&frx_envelop, "frx_envelop.xml"}, {&frx_label, "frx_label.xml"},
        {&frx_user, "frx_user.xml"},   {&frx_AN, "frx_bill1.xml"},        {&frx_wx, "frx_bill2.xml"},
    };
    for (const auto &[report, file] : templates)
        report->loadFromFile(folder.filePath(QString::fromLatin1(file)));
}

// Only connection errors while the server is known to be away are quiet; any other error is still
// shown.
bool TFrm_Data::isQuietError(const QSqlError &error) const
{
    return error.type() == QSqlError::ConnectionError && m_serverAway;
}

void TFrm_Data::reportDataError(const QSqlError &error, const QString &source)
{
    if (isQuietError(error))
        return;
    qWarning().noquote() << source << DatabaseErrors::reason(error);
    MessageBoxes::error(DatabaseErrors::reason(error));
}

void TFrm_Data::reportError(const QString &message, const QSqlError &error, const QString &caption,
                            QMessageBox::Icon icon)
{
    if (isQuietError(error))
        return;
    qWarning().noquote() << DatabaseErrors::withReason(message, error);
    MessageBoxes::box(DatabaseErrors::withReason(message, error), caption, icon, QMessageBox::Ok);
}

// Marks the server away first, so the errors that follow from the same loss stay quiet behind this
// one message.
void TFrm_Data::connectionLost(const QString &reason)
{
    m_serverAway = true;
    qWarning().noquote() << connectionLostText() << DatabaseErrors::reason(reason);
    MessageBoxes::box(connectionLostText() + QLatin1Char('\n') + DatabaseErrors::reason(reason),
                      connectionFailedCaption(), QMessageBox::Warning, QMessageBox::Ok);
}

// A failure of whileClosed does not stop the reopening: both failures are gathered, one per line.
// Example: if whileClosed fails but the database opens, the data sets are read anew, yet false is
// returned with whileClosed's reason. Schema::ensure is called with mayCreate false here.
bool TFrm_Data::reopenDatabase(const std::function<bool(QString *)> &whileClosed, QString *reason)
{
    m_connection.close();
    QStringList failures;
    QString failure;
    if (!whileClosed(&failure))
        failures << failure;
    bool opened = m_connection.openAgain(&failure);
    if (opened) {
        QSqlDatabase db = database();
        opened = Schema::ensure(m_connection, false, &failure) && dialect().prepareStorage(db, &failure);
        if (!opened)
            m_connection.close();
    }
    if (opened)
        reopenOpenDataSets();
    else
        failures << DatabaseErrors::reason(failure);
    if (reason)
        *reason = failures.join(QLatin1Char('\n'));
    return failures.isEmpty();
}

void TFrm_Data::reopenOpenDataSets()
{
    // The customer list first: the lists that follow it reopen with it.
    if (Qry_Cust->isOpen())
        Qry_Cust->reopen();
    // findChildren searches recursively, so data sets owned by this module's descendants are
    // included too.
    for (DataSet *dataSet : findChildren<DataSet *>()) {
        if (dataSet != Qry_Cust && dataSet->isOpen() && !dataSet->pendingChangesMode()
            && dataSet->masterSource() != Qry_Cust)
            dataSet->reopen();
    }
}

// Closes the data set and clears the previous bound values, so a call without binds does not reuse
// the last call's values.
void TFrm_Data::setStatement(DataSet *query, const QString &sql, const QVariantMap &binds)
{
    query->close();
    query->setStatement(sql);
    query->clearBindValues();
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        query->bindValue(it.key(), it.value());
}

bool TFrm_Data::RunQuery(DataSet *query, const QString &sql, const QVariantMap &binds)
{
    setStatement(query, sql, binds);
    if (query->open())
        return true;
    // The failure is shown unless it is a quiet connection error, and the data set's name goes to
    // the log.
    reportDataError(query->lastError(), query->objectName());
    return false;
}

bool TFrm_Data::RunStatement(DataSet *query, const QString &sql, const QVariantMap &binds)
{
    setStatement(query, sql, binds);
    if (query->exec())
        return true;
    reportDataError(query->lastError(), query->objectName());
    return false;
}

bool TFrm_Data::TryStatement(DataSet *query, const QString &sql, const QVariantMap &binds)
{
    setStatement(query, sql, binds);
    return query->exec();
}

// The statement, bound values, open state and current key are saved before setStatement closes the
// set. On refusal the set gets its old statement back, is reopened only if it had been open, and
// returns to the saved key. The result is false even when that reopening succeeds.
bool TFrm_Data::TryQuery(DataSet *query, const QString &sql, const QVariantMap &binds, QSqlError *error)
{
    const bool wasOpen = query->isOpen();
    const QString previous = query->statement();
    const QVariantMap previousBinds = query->boundValues();
    const QVariant current = query->key(query->currentRow());
    setStatement(query, sql, binds);
    if (query->open())
        return true;
    const QSqlError refusal = query->lastError();
    if (error)
        *error = refusal;
    setStatement(query, previous, previousBinds);
    if (wasOpen && query->open())
        query->locateKey(current);
    return false;
}

// Runs on a QSqlQuery of its own, so no shared data set is closed or changed; rowsAffected is set
// only on success.
bool TFrm_Data::execute(const QString &sql, const QVariantMap &binds, QSqlError *error, int *rowsAffected)
{
    QSqlQuery query(database());
    if (!m_connection.exec(query, sql, binds, DbConnection::Access::Write, error))
        return false;
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

bool TFrm_Data::beginTransaction(QSqlError *error)
{
    return m_connection.beginTransaction(error);
}

bool TFrm_Data::commit(QSqlError *error, bool *outcomeUnknown)
{
    return m_connection.commit(error, outcomeUnknown);
}

void TFrm_Data::rollback()
{
    m_connection.rollback();
}
