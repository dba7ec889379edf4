/*
 * Counts repair orders and sums their fees per group with one grouped statement over T_Schedule,
 * limited by the search criteria's clause and bound values. A fixed table gives each Dimension its
 * operator title and grouping column. Months go through the connection's dialect; other groupings
 * fold NULL into empty text. Rows are labelled and sorted here, and keepLargest folds the tail
 * into one summed group for display.
 */
#include "RepairStatistics.h"

#include "DbConnection.h"
#include "SearchCriteria.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

using Dimension = RepairStatistics::Dimension;

struct Grouping
{
    Dimension dimension;
    const char *title;    // how the operator picks it
    const char *column;   // the column of the orders it groups by
};

// In the order of the enumeration.
constexpr Grouping Groupings[] = {
    {Dimension::Month, "按月份", "repairdate"},
    {Dimension::Brand, "按品牌", "Type"},
    {Dimension::Cause, "按故障原因", "reason"},
    {Dimension::Engineer, "按维修人员", "engineer"},
};

// Indexes Groupings by the enum value, so a new enumerator needs its row at the same position.
const Grouping &groupingOf(Dimension dimension)
{
    return Groupings[int(dimension)];
}

} // namespace

RepairStatistics::RepairStatistics(DbConnection &connection) : m_connection(connection) {}

QList<RepairStatistics::Dimension> RepairStatistics::dimensions()
{
    QList<Dimension> all;
    for (const Grouping &grouping : Groupings)
        all << grouping.dimension;
    return all;
}

QString RepairStatistics::title(Dimension dimension)
{
    return QString::fromUtf8(groupingOf(dimension).title);
}

QString RepairStatistics::blankLabel()
{
    return QStringLiteral("(未填)");
}

QString RepairStatistics::othersLabel()
{
    return QStringLiteral("其它");
}

QString RepairStatistics::groupExpression(Dimension dimension) const
{
    const QString column = QString::fromLatin1(groupingOf(dimension).column);
    if (dimension == Dimension::Month)
        return m_connection.dialect().yearMonth(column);
    // NULL and '' both become '', so they form one group, which later gets the blank label.
    return QStringLiteral("COALESCE(%1, '')").arg(column);
}

bool RepairStatistics::groups(Dimension dimension, const SearchCriteria &criteria, QList<Group> *result,
                              QSqlError *error) const
{
    const QString key = groupExpression(dimension);
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    // %1 is used in both the select and the group by, so each row is one group; %3 takes the
    // criteria's clause right after the table name.
    const QString statement = QStringLiteral("select %1 as grp, count(*), %2 from T_Schedule%3 group by %1")
                                  .arg(key, SqlDialect::sumInCents(QStringLiteral("fee")), criteria.whereClause());
    if (!m_connection.exec(query, statement, criteria.binds(), DbConnection::Access::Read, error))
        return false;

    struct Row
    {
        QVariant key;
        Group group;
    };
    QList<Row> rows;
    while (query.next()) {
        Row row{query.value(0), {}};
        row.group.orders = query.value(1).toLongLong();
        row.group.fees = SqlDialect::fromCents(query.value(2)).toDouble();
        if (dimension == Dimension::Month) {
            // A month key such as 202403 is labelled "2024-03"; a null key means orders without a
            // repair date.
            const int month = row.key.toInt();
            row.group.label = row.key.isNull() ? blankLabel()
                                               : QStringLiteral("%1-%2").arg(month / 100).arg(month % 100, 2, 10, QLatin1Char('0'));
        } else {
            const QString text = row.key.toString();
            row.group.label = text.isEmpty() ? blankLabel() : text;
        }
        rows << row;
    }

    // Sorted here, not by the server, whose text order follows its collation.
    if (dimension == Dimension::Month) {
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            // Null months sort after all real months; the rest sort in numeric order.
            if (a.key.isNull() != b.key.isNull())
                return b.key.isNull();
            return a.key.toInt() < b.key.toInt();
        });
    } else {
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            // Most orders first; equal counts fall back to label order, so the result does not
            // depend on the server's collation.
            if (a.group.orders != b.group.orders)
                return a.group.orders > b.group.orders;
            return a.group.label < b.group.label;
        });
    }
    result->clear();
    for (const Row &row : std::as_const(rows))
        result->append(row.group);
    return true;
}

QList<RepairStatistics::Group> RepairStatistics::keepLargest(const QList<Group> &groups, int keep)
{
    // A list of keep+1 groups or fewer comes back unchanged; with keep = 15, 16 groups stay as
    // they are, and 17 become 15 plus one group summing the last 2.
    if (groups.size() <= keep + 1)
        return groups;
    QList<Group> kept = groups.mid(0, keep);
    Group others{othersLabel(), 0, 0};
    for (qsizetype i = keep; i < groups.size(); ++i) {
        others.orders += groups[i].orders;
        others.fees += groups[i].fees;
    }
    kept << others;
    return kept;
}
