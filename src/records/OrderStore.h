#pragma once

#include "KeyedRecords.h"

#include <QDate>

// The installation and repair orders (table T_Schedule) of the customers; each carries its
// customer's code, name, telephone and address. New orders are numbered "WX-yyyy-MM-dd-0001"
// by day (see DailyNumbers); the number of a deleted order is never handed out again.
class OrderStore : public KeyedRecords
{
public:
    explicit OrderStore(TFrm_Data &data);

    static QString numberColumn() { return QStringLiteral("danhao"); }

    // The day's next order number, one past the highest taken; empty when the numbers cannot
    // be read (error says why).
    QString nextNumber(const QDate &day, QSqlError *error = nullptr);

    // Adds the order with the number its fields carry. When another workstation saved that
    // number meanwhile, the order takes the next free one of day; number receives the number
    // it was stored with, or is empty when no next number could be read.
    WriteResult add(const QVariant &customerKey, Fields fields, const QDate &day, QString *number);

protected:
    bool beforeRemove(const QVariant &key, QSqlError *error) override;
};
