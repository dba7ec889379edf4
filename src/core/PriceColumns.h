#pragma once

#include <QSet>
#include <QString>

#include <initializer_list>

class QWidget;
class TFrm_Data;

// Prices and amounts: the columns that T_FieldShow marks with DotSize 1 (a price) or 3 (an
// amount). An operator without the function "显示价格和金额" reads none of them, whichever
// way a configuration reaches him: grids with their footers and exports, the column chooser,
// the search by column, printed forms.
class PriceColumns
{
public:
    // Whether the logged-in operator reads them. Where no main window runs (a tool, a window
    // tested on its own) nobody is there to hold them back from.
    static bool shown();
    // A condition to add to a statement over T_FieldShow, keeping the rows the operator may
    // read; empty when he reads them all.
    static QString readableRows();
    // The fields of a configuration that the operator may not read, in lower case; empty when
    // he reads them all.
    static QSet<QString> hiddenFields(TFrm_Data &data, const QString &configuration);
    // Hides a window's boxes of prices and amounts, with their labels, from an operator who
    // may not read them; what they hold stays, so that a save writes back what was stored.
    static void hideUnlessShown(std::initializer_list<QWidget *> boxes);
};
