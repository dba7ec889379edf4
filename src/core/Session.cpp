/*
 * Holds the logged-in operator's name and permissions. logIn stores the name. loadPermissions must
 * follow it, as it reads that name's T_UserAuthority rows into numbered slots and the price flag.
 */
#include "Session.h"

#include "GbkText.h"
#include "TFrm_Data.h"

Session::Session(QObject *parent) : QObject(parent) {}

bool Session::permission(int slot) const
{
    return slot >= 1 && slot <= SlotCount && m_slots[slot];
}

void Session::logIn(const QString &name)
{
    m_operatorName = GbkText::leftBytes(name.trimmed(), OperatorNameBytes);
    emit loggedIn();
}

bool Session::loadPermissions(TFrm_Data &data)
{
    // Cleared first, so a failed query leaves no permission and no prices.
    m_slots.fill(false);
    m_seesPrices = false;
    if (!data.RunQuery(data.Qry_Temp,
                       QStringLiteral("select * from T_UserAuthority where UserName = :name order by UserAuthorityID"),
                       {{QStringLiteral(":name"), m_operatorName}}))
        return false;
    DataSet *rows = data.Qry_Temp;
    // Rows, in UserAuthorityID order, fill slots from 1 upward; slot 0 stays unused, and rows past
    // SlotCount fill none.
    for (int row = 0; row < rows->recordCount() && row < SlotCount; ++row)
        m_slots[row + 1] = rows->value(row, QStringLiteral("Authority")).toBool();
    // Found by its code, wherever the row stands; the first row of it counts.
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (rows->value(row, QStringLiteral("Code")).toString().trimmed() == priceFunctionCode()) {
            m_seesPrices = rows->value(row, QStringLiteral("Authority")).toBool();
            break;
        }
    }
    return true;
}
