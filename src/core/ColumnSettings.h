#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVector>

class TFrm_Data;

// The writes of the grid configurations in T_FieldShow: which columns a configuration shows,
// their order and widths, and the price and amount columns of every grid. Each is one
// transaction, stored whole or not at all.
class ColumnSettings
{
public:
    struct Layout
    {
        QString field;
        int width = 0;
    };

    explicit ColumnSettings(TFrm_Data &data) : m_data(data) {}

    // Hides the columns of configuration captioned in hidden and shows those in shown. The
    // caption is the key, compared without the blanks around the given one; configuration
    // names in any letter case are one configuration.
    bool setShown(const QString &configuration, const QStringList &hidden, const QStringList &shown, QSqlError *error);
    // Stores the columns' order (their position in columns) and widths.
    bool saveLayout(const QString &configuration, const QVector<Layout> &columns, QSqlError *error);
    // Shows or hides the price and amount columns of every configuration.
    bool showPriceColumns(bool shown, QSqlError *error);

private:
    bool finish(bool ok, QSqlError *error);

    TFrm_Data &m_data;
};
