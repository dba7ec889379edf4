#include "RepairStatistics.h"

#include "SearchCriteria.h"
#include "SqlDialect.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

RepairStatistics::RepairStatistics(QSqlDatabase db, const SqlDialect &dialect) : m_db(db), m_dialect(dialect) {}

QList<RepairStatistics::Dimension> RepairStatistics::dimensions()
{
    return {Dimension::Month, Dimension::Brand, Dimension::Cause, Dimension::Engineer};
}

QString RepairStatistics::title(Dimension dimension)
{
    switch (dimension) {
    case Dimension::Month:
        return QStringLiteral("按月份");
    case Dimension::Brand:
        return QStringLiteral("按品牌");
    case Dimension::Cause:
        return QStringLiteral("按故障原因");
    case Dimension::Engineer:
        return QStringLiteral("按维修人员");
    }
    return QString();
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
    switch (dimension) {
    case Dimension::Month:
        return m_dialect.yearMonth(QStringLiteral("repairdate"));
    case Dimension::Brand:
        return QStringLiteral("COALESCE(Type, '')");
    case Dimension::Cause:
        return QStringLiteral("COALESCE(reason, '')");
    case Dimension::Engineer:
        return QStringLiteral("COALESCE(engineer, '')");
    }
    return QString();
}

bool RepairStatistics::groups(Dimension dimension, const SearchCriteria &criteria, QList<Group> *result,
                              QSqlError *error) const
{
    const QString key = groupExpression(dimension);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const QString statement = QStringLiteral("select %1 as grp, count(*), sum(fee) from T_Schedule%2 group by %1")
                                  .arg(key, criteria.whereClause());
    bool done = query.prepare(statement);
    if (done) {
        const QVariantMap binds = criteria.binds();
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            query.bindValue(it.key(), it.value());
        done = query.exec();
    }
    if (!done) {
        if (error)
            *error = query.lastError();
        return false;
    }

    struct Row
    {
        QVariant key;
        Group group;
    };
    QList<Row> rows;
    while (query.next()) {
        Row row{query.value(0), {}};
        row.group.orders = query.value(1).toLongLong();
        row.group.fees = query.value(2).toDouble();
        if (dimension == Dimension::Month) {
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
            if (a.key.isNull() != b.key.isNull())
                return b.key.isNull();
            return a.key.toInt() < b.key.toInt();
        });
    } else {
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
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
