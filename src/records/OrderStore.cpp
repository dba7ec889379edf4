/*
 * Stores orders in T_Schedule through KeyedRecords, copying the customer's company, code,
 * telephone and address into each order. Numbers come from DailyNumbers with the WX kind. add
 * retries with fresh numbers when the unique index refuses one, and beforeRemove keeps a deleted
 * order's number issued.
 */
#include "OrderStore.h"

#include "DailyNumbers.h"
#include "TFrm_Data.h"

#include <QSqlQuery>
#include <algorithm>

namespace {
const QString OrderTable = QStringLiteral("T_Schedule");
const QString OrderKey = QStringLiteral("ScheduleID");
const QString NumberKind = QStringLiteral("WX");
// Numbers lost to other workstations in a row before the save gives up.
constexpr int MaxRenumbering = 20;
} // namespace

OrderStore::OrderStore(TFrm_Data &data)
    : KeyedRecords(data, OrderTable, OrderKey,
                   {{QStringLiteral("Company"), QStringLiteral("Company")},
                    {QStringLiteral("CustCode"), QStringLiteral("CustCode")},
                    {QStringLiteral("tel"), QStringLiteral("Tel")},
                    {QStringLiteral("address"), QStringLiteral("Address")}})
{
}

QString OrderStore::nextNumber(const QDate &day, QSqlError *error)
{
    return DailyNumbers::next(m_data, OrderTable, numberColumn(), NumberKind, day, nullptr, error);
}

WriteResult OrderStore::add(const QVariant &customerKey, Fields fields, const QDate &day, QString *number)
{
    // field points into the local copy of fields, so replacing its value changes what the next
    // attempt writes.
    auto field = std::find_if(fields.begin(), fields.end(), [](const auto &f) { return f.first == numberColumn(); });
    for (int attempt = 0;; ++attempt) {
        const WriteResult result = KeyedRecords::add(customerKey, fields);
        // The unique index refuses a number another workstation stored first.
        const bool lostNumber = result.outcome == WriteResult::Outcome::Duplicate && field != fields.end()
                             && !field->second.toString().isEmpty() && attempt < MaxRenumbering;
        if (!lostNumber) {
            if (number && field != fields.end())
                *number = field->second.toString();
            return result;
        }
        WriteResult renumbering;
        const QString next = nextNumber(day, &renumbering.error);
        // A next number that cannot be read ends the save with that reading error and an empty
        // number.
        if (next.isEmpty()) {
            if (number)
                number->clear();
            return renumbering;
        }
        field->second = next;
    }
}

bool OrderStore::beforeRemove(const QVariant &key, QSqlError *error)
{
    QSqlQuery number(m_data.database());
    if (!m_data.connection().exec(number,
                                  QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :key").arg(numberColumn(), OrderTable, OrderKey),
                                  {{QStringLiteral(":key"), key}}, DbConnection::Access::Read, error))
        return false;
    // A row already gone passes, so the deletion goes ahead. Otherwise its number goes to
    // keepIssued inside the delete transaction.
    return !number.next() || DailyNumbers::keepIssued(m_data, {number.value(0).toString()}, error);
}
