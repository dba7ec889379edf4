#include "SqliteDialect.h"

#include "ContainsIndex.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The texts are indexed up to this many characters: well beyond the widest searched column.
constexpr int IndexedLength = 4000;
const QString PositionsTable = QStringLiteral("search_positions");

// Each column's pieces are tagged by a letter of their own, so one full-text table serves
// every column and a search looks in the chosen ones only.
QString columnTag(int position)
{
    return QChar(QLatin1Char('a').unicode() + position);
}

// A piece as the index holds it: the tag and the hexadecimal UTF-8 bytes of the lower-case
// text, which the ascii tokenizer keeps as one token whatever the characters.
QString token(int position, const QString &piece)
{
    QString lower = piece;
    for (QChar &c : lower) {
        if (c.unicode() < 128)
            c = c.toLower();   // as SQLite's lower(), which leaves other letters alone
    }
    return columnTag(position) + QString::fromLatin1(lower.toUtf8().toHex());
}

// The space-separated tokens of row's columns (row: NEW, OLD or the table itself): the piece
// of up to three characters starting at every character of each column.
QString rowTokens(const ContainsIndex &index, const QString &row)
{
    QStringList parts;
    for (int i = 0; i < index.columns.size(); ++i) {
        const QString column = row + QLatin1Char('.') + index.columns[i];
        parts << QStringLiteral("SELECT '%1' || hex(substr(lower(%2), n, 3)) AS t FROM %3 WHERE n <= length(%2)")
                     .arg(columnTag(i), column, PositionsTable);
    }
    return QStringLiteral("(SELECT group_concat(t, ' ') FROM (%1))").arg(parts.join(QStringLiteral(" UNION ALL ")));
}

} // namespace

QString SqliteDialect::columnType(ColumnType type, int size) const
{
    switch (type) {
    case ColumnType::AutoNumber: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer: return QStringLiteral("INTEGER");
    case ColumnType::Float: return QStringLiteral("DOUBLE");
    case ColumnType::Money: return QStringLiteral("NUMERIC");
    case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(size);
    case ColumnType::Memo: return QStringLiteral("TEXT");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Boolean: return QStringLiteral("BOOLEAN");
    }
    return {};
}

bool SqliteDialect::prepareConnection(QSqlDatabase &db, QString *error) const
{
    // Reading the schema fails at once on a file that is not a database. Nothing here
    // changes the file.
    const char *const statements[] = {
        "PRAGMA busy_timeout = 5000",
        "SELECT count(*) FROM sqlite_master",
        "PRAGMA synchronous = NORMAL",
        // Large sorts (the statistics' GROUP BY over a million orders) use a second core.
        "PRAGMA threads = 2",
    };
    for (const char *sql : statements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(sql))) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool SqliteDialect::prepareStorage(QSqlDatabase &db, QString *error) const
{
    // Readers and one writer at a time, without blocking each other.
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

void SqliteDialect::beforeClose(QSqlDatabase &db) const
{
    // After a clean exit server.db alone holds everything: a copy of it is complete.
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void SqliteDialect::beginBulkLoad(QSqlDatabase &db) const
{
    // The index pages a load touches change in every batch: copied back into the database
    // once at the end rather than after each commit.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
}

void SqliteDialect::endBulkLoad(QSqlDatabase &db) const
{
    QSqlQuery query(db);
    // SQLite's own default, which this program never changes.
    query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 1000"));
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

QString SqliteDialect::likeIgnoringCase(const QString &expr, const QString &placeholder) const
{
    // SQLite's LIKE ignores the case of ASCII letters; the other letters have no case here.
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(expr, placeholder);
}

bool SqliteDialect::isUniqueViolation(const QSqlError &error) const
{
    // SQLITE_CONSTRAINT_UNIQUE, or the plain constraint code with SQLite's own wording.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("2067")
        || (code == QLatin1String("19") && error.databaseText().contains(QLatin1String("UNIQUE constraint failed")));
}

bool SqliteDialect::errorMayEndTransaction(const QSqlError &error) const
{
    // SQLite rolls back the whole transaction on these, by its own account: a full disk, an
    // I/O error, a lock not granted, no memory, an interrupt. Extended codes keep the primary
    // code in their low byte.
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    return primary == 13 || primary == 10 || primary == 5 || primary == 7 || primary == 9;
}

QString SqliteDialect::numberAsText(const QString &expr) const
{
    // A real column reads 5 as "5.0": whole numbers go through an integer first.
    return QStringLiteral("CASE WHEN %1 = CAST(%1 AS INTEGER) THEN CAST(CAST(%1 AS INTEGER) AS TEXT) "
                          "ELSE CAST(%1 AS TEXT) END")
        .arg(expr);
}

QString SqliteDialect::yearMonth(const QString &expr) const
{
    // Dates are stored as ISO text ("2026-03-01T09:30:00"): cutting out the digits is much
    // cheaper than strftime over a million rows.
    return QStringLiteral("CAST(substr(%1, 1, 4) || substr(%1, 6, 2) AS INTEGER)").arg(expr);
}

QStringList SqliteDialect::rowVersionTrigger(const QString &table, const QString &keyColumn,
                                             const QString &versionColumn) const
{
    // Recursive triggers are off, so the trigger's own update does not fire it again.
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS tr_%1_version AFTER UPDATE ON %1 FOR EACH ROW "
                           "WHEN NEW.%3 IS OLD.%3 BEGIN "
                           "UPDATE %1 SET %3 = COALESCE(OLD.%3, 0) + 1 WHERE %2 = NEW.%2; END")
                .arg(table, keyColumn, versionColumn)};
}

QStringList SqliteDialect::containsIndexStatements(QSqlDatabase &db, const ContainsIndex &index) const
{
    const QString name = index.name();
    QStringList statements;
    // The triggers are made anew every time: they name the table of the current columns.
    const QString trigger = QStringLiteral("tr_%1_").arg(name.section(QLatin1Char('_'), 0, -2));
    for (const char *event : {"insert", "update", "delete"})
        statements << QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(trigger, QLatin1String(event));

    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%' "
                                 "AND name LIKE :prefix ESCAPE '\\'"));
    query.bindValue(QStringLiteral(":prefix"), SqlDialect::escapeLike(index.table.toLower() + QStringLiteral("_search_")) + QLatin1Char('%'));
    bool present = false;
    if (query.exec()) {
        while (query.next()) {
            const QString found = query.value(0).toString();
            if (found == name)
                present = true;
            else
                statements << QStringLiteral("DROP TABLE %1").arg(found);
        }
    }
    if (!present) {
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (n INTEGER PRIMARY KEY)").arg(PositionsTable)
                   << QStringLiteral("WITH RECURSIVE p(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM p WHERE n < %2) "
                                     "INSERT OR IGNORE INTO %1 (n) SELECT n FROM p")
                          .arg(PositionsTable)
                          .arg(IndexedLength)
                   // Contentless, without positions: only which rows hold a piece is kept.
                   << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(pieces, tokenize = 'ascii', content = '', "
                                     "detail = 'none', columnsize = 0)")
                          .arg(name)
                   << QStringLiteral("INSERT INTO %1 (rowid, pieces) SELECT %2, %3 FROM %4")
                          .arg(name, index.keyColumn, rowTokens(index, index.table), index.table);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (rowid, pieces) VALUES (NEW.%2, %3);")
                               .arg(name, index.keyColumn, rowTokens(index, QStringLiteral("NEW")));
    // A contentless table forgets a row by the very tokens it was given.
    const QString remove = QStringLiteral("INSERT INTO %1 (%1, rowid, pieces) VALUES ('delete', OLD.%2, %3);")
                               .arg(name, index.keyColumn, rowTokens(index, QStringLiteral("OLD")));
    QStringList changed{QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(index.keyColumn)};
    for (const QString &column : index.columns)
        changed << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(column);
    statements << QStringLiteral("CREATE TRIGGER %1insert AFTER INSERT ON %2 BEGIN %3 END").arg(trigger, index.table, insert)
               << QStringLiteral("CREATE TRIGGER %1update AFTER UPDATE ON %2 WHEN %3 BEGIN %4 %5 END")
                      .arg(trigger, index.table, changed.join(QStringLiteral(" OR ")), remove, insert)
               << QStringLiteral("CREATE TRIGGER %1delete AFTER DELETE ON %2 BEGIN %3 END").arg(trigger, index.table, remove);
    return statements;
}

QString SqliteDialect::containsIndexCondition(const QSqlDatabase &, const ContainsIndex &index, const QList<int> &positions,
                                              const QString &key, const QString &like, const QString &placeholder,
                                              QVariantMap *binds) const
{
    if (key.isEmpty())
        return like;
    const QStringList pieces = ContainsIndex::pieces(key, 3);
    QStringList anyColumn;
    for (const int position : positions) {
        QStringList all;
        for (const QString &piece : pieces) {
            // A piece shorter than three characters begins the pieces that hold it.
            all << token(position, piece) + (piece.toUcs4().size() < 3 ? QStringLiteral("*") : QString());
        }
        anyColumn << QLatin1Char('(') + all.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    const QString match = placeholder + QStringLiteral("_match");
    binds->insert(match, anyColumn.join(QStringLiteral(" OR ")));
    return QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH %3) AND (%4)").arg(index.keyColumn, index.name(), match, like);
}
