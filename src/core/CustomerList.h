#pragma once

#include <QSqlError>
#include <QString>
#include <QVariantMap>

class SearchCriteria;
class Session;
class TFrm_Data;

// The statements of the customer list (Qry_Cust), whichever way the operator makes it: on
// opening, by the quick search, by the paid filter, by the combined search. An operator
// without "查看所有用户记录" gets only the customers he owns every time, so whatever is
// printed or exported from the list keeps to them too. Every search leaves the paid customers
// out unless includePaid ("包含已收款"), as the paid filter does.
class CustomerList
{
public:
    CustomerList(TFrm_Data &data, const Session &session, bool includePaid = true);

    // Whether the operator sees every customer.
    bool seesAll() const;

    // Every customer the operator may see.
    bool loadAll();
    // Those whose name, or the pinyin initials of any common reading of it, contain key.
    bool loadNameContains(const QString &key);
    // Those whose column contains key; column is a plain column name of custom.
    bool loadColumnContains(const QString &column, const QString &key);
    // By customer number, paid ones included or left out.
    bool loadPaid(bool includePaid);
    // The combined search: the customers matching every criterion, by customer number. It
    // covers every owner only for an operator who sees every customer and may search them
    // all. When the database refuses, the list keeps what it listed and refusal says why.
    bool tryLoadMatching(const SearchCriteria &criteria, QSqlError *refusal);

private:
    struct Statement
    {
        QString sql;
        QVariantMap binds;
    };
    // The customers meeting the conditions (each a complete condition), the owner's own
    // unless allOwners.
    Statement statement(const QStringList &conditions, QVariantMap binds, bool allOwners,
                        const QString &order = QString()) const;
    // The same for a search, which keeps to the paid filter.
    Statement searchStatement(QStringList conditions, QVariantMap binds, bool allOwners,
                              const QString &order = QString()) const;
    bool loadContains(const QStringList &columns, const QString &key);
    bool load(const Statement &statement);

    TFrm_Data &m_data;
    const Session &m_session;
    bool m_includePaid;
};
