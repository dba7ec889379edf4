/*
 * Sets up KeyedRecords over table T_Bill with key lD and the column pairs CustName/Company and
 * CustCode/CustCode.
 */
#include "ComplaintStore.h"

ComplaintStore::ComplaintStore(TFrm_Data &data)
    : KeyedRecords(data, QStringLiteral("T_Bill"), QStringLiteral("lD"),
                   {{QStringLiteral("CustName"), QStringLiteral("Company")}, {QStringLiteral("CustCode"), QStringLiteral("CustCode")}})
{
}
