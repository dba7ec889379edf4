#include "PriceColumns.h"

#include "MainFrame.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QSqlQuery>
#include <QWidget>

bool PriceColumns::shown()
{
    const MainFrame *frame = MainFrame::instance();
    return !frame || frame->session().seesPrices();
}

QString PriceColumns::readableRows()
{
    // A row without a DotSize is no price.
    return shown() ? QString() : QStringLiteral(" and coalesce(DotSize, 0) not in (1, 3)");
}

QSet<QString> PriceColumns::hiddenFields(TFrm_Data &data, const QString &configuration)
{
    QSet<QString> fields;
    if (shown())
        return fields;
    // On a query of its own: the shared ones may be in use by whoever asks.
    QSqlQuery query(data.database());
    if (!data.connection().exec(query,
                                QStringLiteral("select Field from T_FieldShow where lower(TableName) = lower(:name) "
                                               "and DotSize in (1, 3)"),
                                {{QStringLiteral(":name"), configuration}}))
        return fields;
    while (query.next())
        fields.insert(query.value(0).toString().trimmed().toLower());
    return fields;
}

void PriceColumns::hideUnlessShown(std::initializer_list<QWidget *> boxes)
{
    if (shown())
        return;
    for (QWidget *box : boxes)
        box->hide();
}
