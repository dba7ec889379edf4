#pragma once

#include "TFrm_Data.h"
#include "TestHome.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Statements that fill a test's database and read values back, on one connection. A
// statement the database refuses fails the test with the database's words.
class SqlChecks
{
public:
    virtual ~SqlChecks() = default;

    bool run(const QString &sql, const QVariantMap &binds = {});
    // A statement the database may refuse: whether it took, the test going on either way.
    bool attempt(const QString &sql, const QVariantMap &binds = {});
    // The first column of the first row; invalid when there is none.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {});
    int count(const QString &sql, const QVariantMap &binds = {}) { return scalar(sql, binds).toInt(); }
    // The columns of the one row a statement gives, by lower-case name; empty unless exactly one row.
    QVariantMap row(const QString &sql, const QVariantMap &binds = {});
    // Every row of a statement, its columns in order.
    QList<QVariantList> rows(const QString &sql, const QVariantMap &binds = {});
    // The first column of every row.
    QVariantList column(const QString &sql, const QVariantMap &binds = {});
    // A customer row with these columns (names as the table spells them) and nothing else.
    bool addCustomer(const QVariantMap &columns);

protected:
    virtual bool write(const QString &sql, const QVariantMap &binds, QSqlError *error) = 0;
    virtual bool read(QSqlQuery &query, const QString &sql, const QVariantMap &binds, QSqlError *error) = 0;
    virtual QSqlDatabase connection() const = 0;

private:
    bool readOrFail(QSqlQuery &query, const QString &sql, const QVariantMap &binds);
};

// The statements going through a data module's own connection, as the program sends them.
class DataModuleChecks : public SqlChecks
{
public:
    explicit DataModuleChecks(TFrm_Data &data) : m_data(data) {}

protected:
    bool write(const QString &sql, const QVariantMap &binds, QSqlError *error) override;
    bool read(QSqlQuery &query, const QString &sql, const QVariantMap &binds, QSqlError *error) override;
    QSqlDatabase connection() const override { return m_data.database(); }

private:
    TFrm_Data &m_data;
};

// A test's own database on either engine, opened by the data module as the program opens
// it. Statements go straight to the connection, so nothing needs a window.
struct TestDatabase : DataModuleChecks
{
    // The checks only keep the data module's address until they are used.
    explicit TestDatabase(const QString &engine) : DataModuleChecks(data), home(engine), data(home.path()) {}

    TestHome home;
    TFrm_Data data;
};
