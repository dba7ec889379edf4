/*
 * Adds one apostrophe before a text starting with a formula character and removes it only when
 * what follows still starts with one, so "'=1" reads back as "=1" while "'abc" stays.
 */
#include "FormulaGuard.h"

namespace {
constexpr QChar Apostrophe = QLatin1Char('\'');
}

bool FormulaGuard::looksLikeFormula(QStringView text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

QString FormulaGuard::guarded(const QString &text)
{
    return looksLikeFormula(text) ? Apostrophe + text : text;
}

QString FormulaGuard::unguarded(const QString &text)
{
    return text.startsWith(Apostrophe) && looksLikeFormula(QStringView(text).mid(1)) ? text.mid(1) : text;
}
