#include "CustomerList.h"

#include "SearchCriteria.h"
#include "Session.h"
#include "TFrm_Data.h"

namespace {
constexpr int SeeAllRecordsSlot = 34;
constexpr int SearchAllOwnersSlot = 35;

QString containsPattern(const QString &key)
{
    return QLatin1Char('%') + SqlDialect::escapeLike(key) + QLatin1Char('%');
}
} // namespace

CustomerList::CustomerList(TFrm_Data &data, const Session &session) : m_data(data), m_session(session) {}

bool CustomerList::seesAll() const
{
    return m_session.permission(SeeAllRecordsSlot);
}

CustomerList::Statement CustomerList::statement(const QStringList &conditions, QVariantMap binds, bool allOwners,
                                                const QString &order) const
{
    QStringList where;
    for (const QString &condition : conditions)
        where << QLatin1Char('(') + condition + QLatin1Char(')');
    if (!allOwners) {
        where << QStringLiteral("F_User = :owner");
        binds.insert(QStringLiteral(":owner"), m_session.OperatorName());
    }
    QString sql = QStringLiteral("select * from custom");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return {sql, binds};
}

bool CustomerList::load(const Statement &statement)
{
    return m_data.RunQuery(m_data.Qry_Cust, statement.sql, statement.binds);
}

bool CustomerList::loadAll()
{
    return load(statement({}, {}, seesAll()));
}

bool CustomerList::loadNameContains(const QString &key)
{
    const SqlDialect &sql = m_data.dialect();
    // The initials over every common reading of the name: "cs" and "zs" both find 长沙.
    const QString name = sql.likeIgnoringCase(QStringLiteral("pinyin_readings"), QStringLiteral(":key")) + QStringLiteral(" or ")
                         + sql.likeIgnoringCase(QStringLiteral("company"), QStringLiteral(":key"));
    return load(statement({name}, {{QStringLiteral(":key"), containsPattern(key)}}, seesAll()));
}

bool CustomerList::loadColumnContains(const QString &column, const QString &key)
{
    return load(statement({m_data.dialect().likeIgnoringCase(column, QStringLiteral(":key"))},
                          {{QStringLiteral(":key"), containsPattern(key)}}, seesAll()));
}

bool CustomerList::loadPaid(bool includePaid)
{
    if (includePaid)
        return load(statement({}, {}, seesAll(), QStringLiteral("custID")));
    return load(statement({QStringLiteral("isgathering = :no")}, {{QStringLiteral(":no"), false}}, seesAll(),
                          QStringLiteral("custID")));
}

bool CustomerList::tryLoadMatching(const SearchCriteria &criteria, QSqlError *refusal)
{
    const Statement found = statement({criteria.text()}, criteria.binds(),
                                      seesAll() && m_session.permission(SearchAllOwnersSlot), QStringLiteral("CustID"));
    return m_data.TryQuery(m_data.Qry_Cust, found.sql, found.binds, refusal);
}
