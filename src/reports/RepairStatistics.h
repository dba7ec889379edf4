#pragma once

#include <QList>
#include <QSqlError>
#include <QString>

class DbConnection;
class SearchCriteria;

// The repair orders a search found, counted and their fees summed per month of the repair,
// brand, fault cause or engineer. The database groups them under the search's own
// conditions, so a million orders cost one pass and the figures always match the list.
class RepairStatistics
{
public:
    enum class Dimension { Month, Brand, Cause, Engineer };

    struct Group
    {
        QString label;
        qint64 orders = 0;
        double fees = 0;
    };

    explicit RepairStatistics(DbConnection &connection);

    static QList<Dimension> dimensions();
    // "按月份", "按品牌", ...: how the operator picks the grouping.
    static QString title(Dimension dimension);
    // The label of orders that leave the grouping column empty.
    static QString blankLabel();
    static QString othersLabel();

    // The groups of the orders matching criteria: months in calendar order (an order without
    // a repair date last), the others largest first. False with the database's reason when it
    // refused.
    bool groups(Dimension dimension, const SearchCriteria &criteria, QList<Group> *result, QSqlError *error) const;
    // The first keep groups, and the rest summed into one "其它" group, so a chart stays
    // readable when a dealer keeps dozens of brands.
    static QList<Group> keepLargest(const QList<Group> &groups, int keep);

private:
    QString groupExpression(Dimension dimension) const;

    DbConnection &m_connection;
};
