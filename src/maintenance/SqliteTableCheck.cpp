#include "SqliteTableCheck.h"

#include "DatabaseErrors.h"

#include <QMutex>
#include <algorithm>
#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

// A read-only connection of one thread, closed when it goes.
class Reader
{
public:
    explicit Reader(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            m_error = error();
    }
    ~Reader() { sqlite3_close_v2(m_db); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    QString openError() const { return m_error; }

    // Runs sql and hands each of its rows to row; false with the reason in failure.
    bool rows(const QString &sql, const std::function<void(sqlite3_stmt *)> &row, QString *failure)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            *failure = error();
            return false;
        }
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE) {
            *failure = error();
            return false;
        }
        return true;
    }

private:
    QString error() const { return QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"); }

    sqlite3 *m_db = nullptr;
    QString m_error;
};

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString text(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
}

// A table the check cannot even read: named, with the reason unless it only repeats that the
// file is damaged.
QString unreadable(const QString &table, const QString &error)
{
    const QString reason = DatabaseErrors::reason(error);
    const QString line = QStringLiteral("数据表 %1 无法读取").arg(table);
    return reason == DatabaseErrors::reason(QStringLiteral("database disk image is malformed")) ? line : line + QStringLiteral("：") + reason;
}

struct Table
{
    QString name;
    double size;   // estimate: rows times the trees they are stored in
};

} // namespace

QStringList SqliteTableCheck::problems(const QString &path, const QString &pragma, int maxProblems)
{
    Reader reader(path);
    if (!reader.openError().isEmpty())
        return {DatabaseErrors::reason(reader.openError())};
    std::vector<Table> tables{{QStringLiteral("sqlite_schema"), 0}};
    QString failure;
    const bool listed = reader.rows(
        QStringLiteral("SELECT name, (SELECT count(*) FROM sqlite_schema i WHERE i.type = 'index' AND i.tbl_name = t.name) "
                       "FROM sqlite_schema t WHERE type = 'table'"),
        [&](sqlite3_stmt *row) { tables.push_back({text(row, 0), 1.0 + sqlite3_column_int(row, 1)}); }, &failure);
    if (!listed)
        return {DatabaseErrors::reason(failure)};
    for (Table &table : tables) {
        double rows = 0;
        // The highest key counts the rows of a table that only grows; cheap, from one path of
        // the tree. A table it cannot read is left for its check to report.
        reader.rows(QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(table.name)),
                    [&](sqlite3_stmt *row) { rows = sqlite3_column_double(row, 0); }, &failure);
        table.size *= rows;
    }
    std::stable_sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.size > b.size; });

    QMutex found;
    QStringList problems;
    std::atomic<size_t> next{0};
    const auto work = [&] {
        Reader own(path);
        if (!own.openError().isEmpty()) {
            const QMutexLocker lock(&found);
            problems << DatabaseErrors::reason(own.openError());
            return;
        }
        for (size_t i = next++; i < tables.size(); i = next++) {
            QStringList lines;
            QString error;
            const QString sql = QStringLiteral("%1(%2)").arg(pragma, quoted(tables[i].name));
            if (!own.rows(sql, [&](sqlite3_stmt *row) { lines << text(row, 0); }, &error))
                lines = {unreadable(tables[i].name, error)};
            lines.removeAll(QStringLiteral("ok"));
            const QMutexLocker lock(&found);
            problems << lines;
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    return problems.mid(0, maxProblems);
}
