#include "Schema.h"

#include "DbConnection.h"
#include "ExpectedRows.h"
#include "HzSpell.h"
#include "RepeatedStatement.h"
#include "TableDefinitions.h"

#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

const QString VersionTable = QStringLiteral("T_SchemaVersion");

// The tables every database of the program has had since its first version.
const char *const CoreTables[] = {"admin", "T_Part", "T_PartAuthority", "T_UserAuthority", "custom", "contact",
                                  "T_Schedule", "T_Bill", "T_BillDetail", "T_Goods", "Goods_Category",
                                  "T_FieldShow", "T_SoftInfo", "info"};

QString columnDefinition(const ColumnDefinition &column, const SqlDialect &dialect)
{
    QString definition = QStringLiteral("%1 %2").arg(QString::fromLatin1(column.name),
                                                     dialect.columnType(column.type, column.size));
    if (column.defaultValue)
        definition += QStringLiteral(" DEFAULT ") + QString::fromLatin1(column.defaultValue);
    return definition;
}

QString createTableStatement(const TableDefinition &table, const SqlDialect &dialect)
{
    QStringList columns;
    for (const auto &column : table.columns)
        columns << columnDefinition(column, dialect);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QString::fromLatin1(table.name), columns.join(QStringLiteral(", ")));
}

QString indexName(const IndexDefinition &index)
{
    return QString::fromLatin1(index.name);
}

// The plain index that stands in for a unique one while rows of an older database break it.
QString plainStandInName(const IndexDefinition &index)
{
    return indexName(index) + QStringLiteral("_plain");
}

QString createIndexStatement(const IndexDefinition &index, bool unique, const QString &name)
{
    QString sql = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                      .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name,
                           QString::fromLatin1(index.table), QString::fromLatin1(index.columns));
    if (index.where)
        sql += QStringLiteral(" WHERE ") + QString::fromLatin1(index.where);
    return sql;
}

QString duplicatesQuery(const IndexDefinition &index)
{
    return QStringLiteral("SELECT 1 FROM %1%2 GROUP BY %3 HAVING COUNT(*) > 1")
        .arg(QString::fromLatin1(index.table),
             index.where ? QStringLiteral(" WHERE ") + QString::fromLatin1(index.where) : QString(),
             QString::fromLatin1(index.columns));
}

bool hasRowVersion(const TableDefinition &table)
{
    for (const auto &column : table.columns) {
        if (qstrcmp(column.name, RowVersionColumn) == 0)
            return true;
    }
    return false;
}

QStringList userTables(QSqlDatabase &db, const SqlDialect &dialect)
{
    QStringList tables;
    for (const QString &table : dialect.tableNames(db)) {
        if (!table.startsWith(QLatin1String("sqlite_")))
            tables << table;
    }
    return tables;
}

// Runs the schema statements of one transaction; the first failure stops them.
class SchemaWriter
{
public:
    SchemaWriter(DbConnection &connection) : m_connection(connection), m_dialect(connection.dialect()) {}

    bool run(const QString &sql)
    {
        if (!m_error.isEmpty())
            return false;
        QSqlError error;
        if (!m_connection.exec(sql, {}, &error))
            m_error = error.text().trimmed().isEmpty() ? sql : error.text();
        return m_error.isEmpty();
    }

    void createTables()
    {
        for (const auto &table : tableDefinitions())
            run(createTableStatement(table, m_dialect));
    }

    // Columns added and text columns widened since the database was made.
    void reconcileColumns()
    {
        QSqlDatabase db = m_connection.database();
        for (const auto &table : tableDefinitions()) {
            const QString name = QString::fromLatin1(table.name);
            const QSqlRecord existing = db.record(name.toLower());   // as PostgreSQL keeps unquoted names
            for (const auto &column : table.columns) {
                const QString columnName = QString::fromLatin1(column.name);
                const int index = existing.indexOf(columnName);
                if (index < 0) {
                    run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(name, columnDefinition(column, m_dialect)));
                } else if (column.type == SqlDialect::ColumnType::Text && existing.field(index).length() > 0
                           && existing.field(index).length() < column.size) {
                    const QString widen = m_dialect.widenTextColumn(name, columnName, column.size);
                    if (!widen.isEmpty())
                        run(widen);
                }
            }
        }
    }

    // Whether a query gives a row; false after a failure, which is kept.
    bool anyRow(const QString &sql, const QVariantMap &binds = {})
    {
        if (!m_error.isEmpty())
            return false;
        QSqlQuery query(m_connection.database());
        QSqlError error;
        if (!m_connection.exec(query, sql, binds, DbConnection::Access::Read, &error)) {
            m_error = error.text().trimmed().isEmpty() ? sql : error.text();
            return false;
        }
        return query.next();
    }

    bool indexExists(const QString &name)
    {
        return anyRow(m_dialect.indexExistsQuery(), {{QStringLiteral(":name"), name}});
    }

    // Whether an index of the schema is missing: a backup from the server holds only the rows.
    // One query, as every start asks.
    bool lacksIndexes()
    {
        QSqlQuery query(m_connection.database());
        if (!m_connection.exec(query, m_dialect.indexNamesQuery(), {}, DbConnection::Access::Read))
            return true;
        QSet<QString> present;
        while (query.next())
            present.insert(query.value(0).toString());
        const auto has = [&present](const QString &name) { return present.contains(name.toLower()); };
        for (const auto &index : indexDefinitions()) {
            if (!has(indexName(index)) && !(index.unique && has(plainStandInName(index))))
                return true;
        }
        for (const ContainsIndex *index : searchIndexes()) {
            if (!has(index->name()))
                return true;
        }
        return false;
    }

    // A unique index that an older database's rows break (two goods of one code, say) would
    // stop the program from starting: a plain index stands in until the rows are put right,
    // and the next start that finds them right makes the unique one.
    void createUniqueIndex(const IndexDefinition &index)
    {
        if (anyRow(duplicatesQuery(index))) {
            run(createIndexStatement(index, false, plainStandInName(index)));
            return;
        }
        run(createIndexStatement(index, true, indexName(index)));
        run(QStringLiteral("DROP INDEX IF EXISTS %1").arg(plainStandInName(index)));
    }

    void createIndexesAndTriggers()
    {
        for (const auto &index : indexDefinitions()) {
            if (index.unique && !indexExists(indexName(index)))
                createUniqueIndex(index);
            else
                run(createIndexStatement(index, index.unique, indexName(index)));
        }
        for (const auto &table : tableDefinitions()) {
            if (!hasRowVersion(table))
                continue;
            const QString name = QString::fromLatin1(table.name);
            const QString key = QString::fromLatin1(table.columns.front().name);
            for (const QString &sql : m_dialect.rowVersionTrigger(name, key, QString::fromLatin1(RowVersionColumn)))
                run(sql);
        }
        if (!m_error.isEmpty())
            return;
        QSqlDatabase db = m_connection.database();
        for (const ContainsIndex *index : searchIndexes()) {
            for (const QString &sql : m_dialect.containsIndexStatements(db, *index))
                run(sql);
        }
    }

    // Rows the program delivers that a later version delivers otherwise: changed where the
    // dealer left them as delivered.
    void upgradeRows(int fromVersion)
    {
        struct RowUpgrade
        {
            int version;        // made by this version of the schema
            const char *sql;
        };
        static const RowUpgrade upgrades[] = {
            {2, "UPDATE T_FieldShow SET Width = 150 WHERE Field IN ('danhao', 'batch') AND Width = 130"},
            {2, "UPDATE T_FieldShow SET Name = '接受人' WHERE lower(TableName) = 'bill' AND Field = 'people' AND Name = '接待人'"},
        };
        for (const RowUpgrade &upgrade : upgrades) {
            if (upgrade.version > fromVersion)
                run(QString::fromUtf8(upgrade.sql));
        }
    }

    // The unique indexes that a plain one stands in for while the rows no longer break them.
    QList<const IndexDefinition *> settledStandIns()
    {
        QList<const IndexDefinition *> found;
        for (const auto &index : indexDefinitions()) {
            if (index.unique && indexExists(plainStandInName(index)) && !anyRow(duplicatesQuery(index)))
                found << &index;
        }
        return found;
    }

    void fillNameReadings(int fromVersion)
    {
        if (fromVersion < 5 && m_error.isEmpty())
            Schema::fillNameReadings(m_connection, &m_error);
    }

    void recordVersion()
    {
        run(QStringLiteral("DELETE FROM %1").arg(VersionTable));
        run(QStringLiteral("INSERT INTO %1 (Version) VALUES (%2)").arg(VersionTable).arg(Schema::CurrentVersion));
    }

    void insertExpectedRows()
    {
        if (!m_error.isEmpty())
            return;
        QSqlDatabase db = m_connection.database();
        ExpectedRows::insert(db, &m_error);
    }

    QString error() const { return m_error; }

private:
    DbConnection &m_connection;
    const SqlDialect &m_dialect;
    QString m_error;
};

QString newerText(int version)
{
    return QStringLiteral("数据库由较新版本的程序建立（数据库版本 %1，本程序支持到版本 %2），请使用新版本的程序。")
        .arg(version)
        .arg(Schema::CurrentVersion);
}

QString otherTablesText()
{
    return QStringLiteral("数据库中没有本程序的数据表，它不是本程序的数据库。"
                          "（程序运行时直接复制的 server.db 可能不完整，请用程序的数据库备份功能复制数据库。）");
}

} // namespace

int Schema::storedVersion(QSqlDatabase &db, const SqlDialect &dialect)
{
    const QStringList tables = userTables(db, dialect);
    if (!tables.contains(VersionTable.toLower())) {
        // A database from before versions were kept has every table the program has always
        // had; a file that shares a table name or two with the program belongs to another one.
        for (const char *core : CoreTables) {
            if (!tables.contains(QString::fromLatin1(core).toLower()))
                return 0;
        }
        return 1;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(Version) FROM %1").arg(VersionTable)) || !query.next())
        return 1;
    return qMax(1, query.value(0).toInt());
}

bool Schema::holdsOtherTables(QSqlDatabase &db, const SqlDialect &dialect)
{
    return !userTables(db, dialect).isEmpty() && storedVersion(db, dialect) == 0;
}

bool Schema::completeIndexes(DbConnection &connection, QString *reason)
{
    if (!SchemaWriter(connection).lacksIndexes())
        return true;
    QSqlError error;
    if (!connection.beginTransaction(&error)) {
        if (reason)
            *reason = error.text();
        return false;
    }
    SchemaWriter writer(connection);
    for (const QString &sql : connection.dialect().schemaLockStatements())
        writer.run(sql);
    writer.createIndexesAndTriggers();
    if (writer.error().isEmpty() && connection.commit(&error))
        return true;
    connection.rollback();
    if (reason)
        *reason = writer.error().isEmpty() ? error.text() : writer.error();
    return false;
}

void Schema::settleUniqueIndexes(DbConnection &connection)
{
    SchemaWriter finder(connection);
    if (finder.settledStandIns().isEmpty())
        return;
    // Best effort: on an account that may not create indexes the plain index stays, and the
    // program works on as before.
    if (!connection.beginTransaction())
        return;
    SchemaWriter writer(connection);
    for (const QString &sql : connection.dialect().schemaLockStatements())
        writer.run(sql);
    for (const IndexDefinition *index : writer.settledStandIns())
        writer.createUniqueIndex(*index);
    if (!writer.error().isEmpty() || !connection.commit())
        connection.rollback();
}

bool Schema::fillNameReadings(DbConnection &connection, QString *error)
{
    // Rows per UPDATE: two values each, within the bound values one statement takes well.
    constexpr int ChunkRows = 500;
    const auto statement = [](int rows) {
        QStringList values(rows, QStringLiteral("(CAST(? AS INTEGER), ?)"));
        return QStringLiteral("UPDATE custom SET pinyin_readings = v.column2 FROM (VALUES %1) AS v "
                              "WHERE custom.CustID = v.column1")
            .arg(values.join(QLatin1Char(',')));
    };
    const auto failed = [error](const QSqlError &reason) {
        if (error)
            *error = reason.text().trimmed().isEmpty() ? QStringLiteral("pinyin_readings") : reason.text();
        return false;
    };
    QSqlDatabase db = connection.database();
    RepeatedStatement fullChunk(db, statement(ChunkRows));
    if (fullChunk.lastError().isValid())
        return failed(fullChunk.lastError());
    QVariant after = 0;
    for (;;) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        QSqlError readError;
        if (!connection.exec(rows,
                             QStringLiteral("select CustID, Company from custom where pinyin_readings is null and "
                                            "Company is not null and CustID > :after order by CustID limit %1")
                                 .arg(ChunkRows),
                             {{QStringLiteral(":after"), after}}, DbConnection::Access::Read, &readError))
            return failed(readError);
        QVariantList values;
        while (rows.next()) {
            after = rows.value(0);
            values << after << THzSpell::InitialsReadings(rows.value(1).toString());
        }
        const qsizetype count = values.size() / 2;
        if (count == ChunkRows) {
            if (!fullChunk.exec(values))
                return failed(fullChunk.lastError());
            continue;
        }
        if (count > 0) {
            RepeatedStatement lastChunk(db, statement(int(count)));
            if (!lastChunk.exec(values))
                return failed(lastChunk.lastError());
        }
        return true;
    }
}

bool Schema::ensure(DbConnection &connection, bool mayCreate, QString *reason)
{
    QSqlDatabase db = connection.database();
    const SqlDialect &dialect = connection.dialect();
    const auto refuse = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    int version = storedVersion(db, dialect);
    if (version == CurrentVersion) {
        settleUniqueIndexes(connection);
        // Best effort: an account that may not create indexes works on without them.
        completeIndexes(connection, nullptr);
        return true;
    }
    if (version > CurrentVersion)
        return refuse(newerText(version));

    // Creation or upgrade: one program at a time, all or nothing.
    QSqlError error;
    if (!connection.beginTransaction(&error))
        return refuse(error.text());
    SchemaWriter writer(connection);
    for (const QString &sql : dialect.schemaLockStatements())
        writer.run(sql);
    // Another program may have done the work while this one waited for the lock.
    version = storedVersion(db, dialect);
    if (version > CurrentVersion) {
        connection.rollback();
        return refuse(newerText(version));
    }
    if (version == 0 && (!mayCreate || holdsOtherTables(db, dialect))) {
        connection.rollback();
        return refuse(otherTablesText());
    }
    if (version < CurrentVersion) {
        writer.createTables();
        if (version > 0) {
            writer.reconcileColumns();
            // Before the indexes and triggers: they take the rows as filled.
            writer.fillNameReadings(version);
        }
        writer.createIndexesAndTriggers();
        if (version == 0)
            writer.insertExpectedRows();
        else
            writer.upgradeRows(version);
        writer.recordVersion();
    }
    if (!writer.error().isEmpty()) {
        connection.rollback();
        return refuse(writer.error());
    }
    if (!connection.commit(&error))
        return refuse(error.text());
    return true;
}
