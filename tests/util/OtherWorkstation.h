#pragma once

#include "TestDatabase.h"

class TestHome;

// A second workstation on a test's database: a connection of its own, on which a test makes
// the changes another clerk would make meanwhile.
class OtherWorkstation : public SqlChecks
{
public:
    explicit OtherWorkstation(const TestHome &home);
    ~OtherWorkstation() override;

    QSqlDatabase database() const;

protected:
    bool write(const QString &sql, const QVariantMap &binds, QSqlError *error) override;
    bool read(QSqlQuery &query, const QString &sql, const QVariantMap &binds, QSqlError *error) override;
    QSqlDatabase connection() const override { return database(); }

private:
    QString m_name;
};
