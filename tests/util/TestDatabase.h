#pragma once

#include "TFrm_Data.h"
#include "TestHome.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

// A test's own database on either engine, opened by the data module as the program opens
// it, with statements to fill it and to read values back. Statements go straight to the
// connection, so nothing needs a window.
struct TestDatabase
{
    explicit TestDatabase(const QString &engine) : home(engine), data(home.path()) {}

    // Runs a statement; a failure fails the test with the database's words.
    void run(const QString &sql, const QVariantMap &binds = {});
    // The first column of the first row; invalid when there is none.
    QVariant scalar(const QString &sql, const QVariantMap &binds = {});
    int count(const QString &sql, const QVariantMap &binds = {}) { return scalar(sql, binds).toInt(); }
    // The columns of the one row a statement gives, by lower-case name; empty unless exactly one row.
    QVariantMap row(const QString &sql, const QVariantMap &binds = {});

    TestHome home;
    TFrm_Data data;
};
