#pragma once

#include <QString>

// A text cell of a CSV file that begins like a formula (=, +, -, @, tab, carriage return) is
// run as one when a spreadsheet opens the file. Written with a leading apostrophe, the
// spreadsheet shows it as the text it is; our own reader takes the apostrophe off again.
namespace FormulaGuard
{
bool looksLikeFormula(QStringView text);
// The text as written into a CSV cell.
QString guarded(const QString &text);
// The text of a CSV cell as it was before guarded().
QString unguarded(const QString &text);
}
