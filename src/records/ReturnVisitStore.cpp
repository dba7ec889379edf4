/*
 * Return visits kept in contact, keyed by ContactID, each copying its customer's Company and
 * CustCode.
 */
#include "ReturnVisitStore.h"

ReturnVisitStore::ReturnVisitStore(TFrm_Data &data)
    : KeyedRecords(data, QStringLiteral("contact"), QStringLiteral("ContactID"),
                   {{QStringLiteral("Company"), QStringLiteral("Company")}, {QStringLiteral("CustCode"), QStringLiteral("CustCode")}})
{
}
