/*
 * Collects search conditions as parenthesised SQL fragments with named placeholders and their
 * bound values. Each condition method binds its value through bind, which numbers placeholders
 * from the count of binds so far. add wraps each fragment, and text or whereClause joins them by
 * AND. contains goes to the ContainsIndex when one was given.
 */
#include "SearchCriteria.h"

#include "ContainsIndex.h"
#include "SqlDialect.h"

SearchCriteria::SearchCriteria(const SqlDialect &dialect) : m_dialect(&dialect) {}

SearchCriteria::SearchCriteria(const SqlDialect &dialect, const ContainsIndex &index, const QSqlDatabase &db)
    : m_dialect(&dialect), m_index(&index), m_db(db)
{
}

QString SearchCriteria::nextPlaceholder() const
{
    // Numbered from the binds held, so with two bound the next is ":c3"; binds the index adds
    // itself keep the count in step.
    return QStringLiteral(":c%1").arg(m_binds.size() + 1);
}

QString SearchCriteria::bind(const QVariant &value)
{
    const QString placeholder = nextPlaceholder();
    m_binds.insert(placeholder, value);
    return placeholder;
}

void SearchCriteria::add(const QString &condition)
{
    m_conditions << QLatin1Char('(') + condition + QLatin1Char(')');
}

void SearchCriteria::startsWith(const QString &column, const QString &text)
{
    if (text.isEmpty())
        return;
    // The escaped text gets only a trailing %, so the column must begin with it.
    add(m_dialect->likeIgnoringCase(column, bind(SqlDialect::escapeLike(text) + QLatin1Char('%'))));
}

void SearchCriteria::contains(const QString &column, const QString &text)
{
    if (text.isEmpty())
        return;
    if (m_index) {
        // The index gets the next placeholder and the binds map, and adds its values there itself.
        add(m_index->contains(*m_dialect, m_db, {column}, text, nextPlaceholder(), &m_binds));
        return;
    }
    const QString pattern = QLatin1Char('%') + SqlDialect::escapeLike(text) + QLatin1Char('%');
    add(m_dialect->likeIgnoringCase(column, bind(pattern)));
}

void SearchCriteria::numberContains(const QString &column, const QString &text)
{
    if (text.isEmpty())
        return;
    const QString pattern = QLatin1Char('%') + SqlDialect::escapeLike(text) + QLatin1Char('%');
    add(m_dialect->likeIgnoringCase(m_dialect->numberAsText(column), bind(pattern)));
}

void SearchCriteria::equals(const QString &column, const QVariant &value)
{
    add(column + QStringLiteral(" = ") + bind(value));
}

void SearchCriteria::fromDay(const QString &column, const QDate &day)
{
    add(column + QStringLiteral(" >= ") + bind(day));
}

void SearchCriteria::toDay(const QString &column, const QDate &day)
{
    // Before the start of the following day, so a time late on the last day still falls inside.
    add(column + QStringLiteral(" < ") + bind(day.addDays(1)));
}

QString SearchCriteria::whereClause() const
{
    return isEmpty() ? QString() : QStringLiteral(" where ") + text();
}
