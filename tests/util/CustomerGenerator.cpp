/*
 * Inserts count generated customers into custom with one recursive-CTE statement; on failure it
 * logs the database's error and returns false.
 */
#include "CustomerGenerator.h"

#include <QSqlError>
#include <QSqlQuery>

bool generateCustomers(QSqlDatabase db, int count)
{
    QSqlQuery query(db);
    // Row x=7 gets code C7, money 7 and isgathering false; x=1002 gets money 2.
    query.prepare(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < :count) "
        "INSERT INTO custom (CustCode, Company, pinyin, pinyin_readings, money, isgathering, f_user, batch) "
        "SELECT 'C' || x, '用户' || x, 'yh', 'yh', x % 1000, (x % 2 = 0), 'Admin', 'AZ-' || x FROM n"));
    query.bindValue(QStringLiteral(":count"), count);
    if (!query.exec()) {
        qWarning("generateCustomers: %s", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}
