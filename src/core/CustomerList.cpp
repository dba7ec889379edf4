/*
 * Builds select statements over the custom table and runs them into Qry_Cust. statement puts each
 * condition in parentheses, joins them with "and", adds an owner filter on F_User unless allOwners
 * is set, and appends an optional order. searchStatement first adds the unpaid condition when
 * m_includePaid is false. The load methods pick the conditions and the owner scope from the
 * session's permission slots. tryLoadMatching runs through TryQuery instead of RunQuery, so a
 * refusal comes back in an error.
 */
#include "CustomerList.h"

#include "SearchCriteria.h"
#include "Session.h"
#include "TFrm_Data.h"
#include "TableDefinitions.h"

namespace {
// Session permission slots: seesAll reads the first, and tryLoadMatching also needs the second.
constexpr int SeeAllRecordsSlot = 34;
constexpr int SearchAllOwnersSlot = 35;
} // namespace

CustomerList::CustomerList(TFrm_Data &data, const Session &session, bool includePaid)
    : m_data(data), m_session(session), m_includePaid(includePaid)
{
}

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
        // binds is a copy, so the caller's map is unchanged; the owner is the session's operator
        // name.
        binds.insert(QStringLiteral(":owner"), m_session.OperatorName());
    }
    QString sql = QStringLiteral("select * from custom");
    // With no conditions and all owners, this is the bare "select * from custom".
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return {sql, binds};
}

CustomerList::Statement CustomerList::searchStatement(QStringList conditions, QVariantMap binds, bool allOwners,
                                                      const QString &order) const
{
    if (!m_includePaid) {
        conditions << QStringLiteral("isgathering = :unpaid");
        binds.insert(QStringLiteral(":unpaid"), false);
    }
    return statement(conditions, binds, allOwners, order);
}

bool CustomerList::load(const Statement &statement)
{
    return m_data.RunQuery(m_data.Qry_Cust, statement.sql, statement.binds);
}

bool CustomerList::loadAll()
{
    return load(statement({}, {}, seesAll()));
}

bool CustomerList::loadContains(const QStringList &columns, const QString &key)
{
    QVariantMap binds;
    // contains returns the condition text and puts its values into binds under names built from
    // :key.
    const QString found = customerSearchIndex().contains(m_data.dialect(), m_data.database(), columns, key, QStringLiteral(":key"), &binds);
    // This is a search, so the paid filter applies.
    return load(searchStatement({found}, binds, seesAll()));
}

bool CustomerList::loadNameContains(const QString &key)
{
    // The initials over every common reading of the name: "cs" and "zs" both find 长沙.
    return loadContains({QStringLiteral("pinyin_readings"), QStringLiteral("company")}, key);
}

bool CustomerList::loadColumnContains(const QString &column, const QString &key)
{
    return loadContains({column}, key);
}

bool CustomerList::loadPaid(bool includePaid)
{
    // loadPaid goes through statement, not searchStatement, so m_includePaid plays no part here.
    if (includePaid)
        return load(statement({}, {}, seesAll(), QStringLiteral("custID")));
    return load(statement({QStringLiteral("isgathering = :no")}, {{QStringLiteral(":no"), false}}, seesAll(),
                          QStringLiteral("custID")));
}

bool CustomerList::tryLoadMatching(const SearchCriteria &criteria, QSqlError *refusal)
{
    const Statement found = searchStatement({criteria.text()}, criteria.binds(),
                                            seesAll() && m_session.permission(SearchAllOwnersSlot), QStringLiteral("CustID"));
    return m_data.TryQuery(m_data.Qry_Cust, found.sql, found.binds, refusal);
}
