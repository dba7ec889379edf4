/*
 * Builds and continues the daily order numbers. next() reads the day's stored numbers by their
 * prefix, adds the highest sequence kept in T_OrderNumbers, and lets nextFrom() take the numeric
 * maximum plus one. keepIssued() runs in the caller's delete transaction and records the sequences
 * of the numbers being deleted, so a later next() still counts them.
 */
#include "DailyNumbers.h"

#include "TFrm_Data.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {
constexpr int SequenceDigits = 4;
}

QString DailyNumbers::dayPrefix(const QString &kind, const QDate &day)
{
    return kind + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-');
}

QString DailyNumbers::padSequence(qint64 sequence)
{
    // The width is a minimum: 7 gives "0007", while 12345 stays "12345".
    return QStringLiteral("%1").arg(sequence, SequenceDigits, 10, QLatin1Char('0'));
}

QString DailyNumbers::nextFrom(const QString &prefix, const QStringList &numbersOfTheDay, QString *badNumber)
{
    // Starting at 0 makes an empty day, or one with only skipped numbers, give sequence 1, as in
    // "AZ-2026-12-11-0001".
    qint64 highest = 0;
    for (const QString &number : numbersOfTheDay) {
        if (!number.startsWith(prefix))
            continue;
        bool ok = false;
        // The suffix is read as a number, so suffixes "9999" and "10000" give 10000 as highest and
        // 10001 next, whatever their text order.
        const qint64 value = number.mid(prefix.size()).trimmed().toLongLong(&ok);
        // A suffix that is not a whole number, or is negative, is skipped; when several are,
        // badNumber keeps the last one seen.
        if (!ok || value < 0) {
            if (badNumber)
                *badNumber = number;
            continue;
        }
        highest = qMax(highest, value);
    }
    return prefix + padSequence(highest + 1);
}

QString DailyNumbers::next(TFrm_Data &data, const QString &table, const QString &column, const QString &kind,
                           const QDate &day, QString *badNumber, QSqlError *error)
{
    const QString prefix = dayPrefix(kind, day);
    // The expression matches the index on the day's prefix of the numbers.
    QSqlQuery query(data.database());
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE substr(%1, 1, %3) = :prefix").arg(column, table).arg(prefix.size());
    if (!data.connection().exec(query, sql, {{QStringLiteral(":prefix"), prefix}}, DbConnection::Access::Read, error))
        return QString();
    QStringList numbers;
    while (query.next())
        numbers << query.value(0).toString();
    QSqlQuery kept(data.database());
    if (!data.connection().exec(kept, QStringLiteral("SELECT Highest FROM T_OrderNumbers WHERE Prefix = :prefix"),
                                {{QStringLiteral(":prefix"), prefix}}, DbConnection::Access::Read, error))
        return QString();
    // The kept highest joins the list as a padded number of the day, so a deleted 0012 still makes
    // the next one 0013 when no stored row reaches it.
    if (kept.next())
        numbers << prefix + padSequence(kept.value(0).toLongLong());
    return nextFrom(prefix, numbers, badNumber);
}

bool DailyNumbers::keepIssued(TFrm_Data &data, const QStringList &numbers, QSqlError *error)
{
    static const QRegularExpression daily(QStringLiteral("^([A-Z]+-\\d{4}-\\d{2}-\\d{2}-)(\\d+)$"));
    for (const QString &number : numbers) {
        const QRegularExpressionMatch match = daily.match(number.trimmed());
        bool ok = false;
        // A text not of the form kind-date-digits leaves ok false and is passed over, as are
        // digits too long for a qint64.
        const qint64 sequence = match.hasMatch() ? match.captured(2).toLongLong(&ok) : 0;
        if (!ok)
            continue;
        const QVariantMap binds{{QStringLiteral(":prefix"), match.captured(1)}, {QStringLiteral(":sequence"), sequence}};
        // The insert creates the day's row at 0 when it is missing; the update then only raises
        // Highest, so a lower number never lowers it.
        if (!data.execute(QStringLiteral("INSERT INTO T_OrderNumbers (Prefix, Highest) VALUES (:prefix, 0) "
                                         "ON CONFLICT (Prefix) DO NOTHING"),
                          binds, error)
            || !data.execute(QStringLiteral("UPDATE T_OrderNumbers SET Highest = :sequence "
                                            "WHERE Prefix = :prefix AND Highest < :sequence"),
                             binds, error))
            return false;
    }
    return true;
}
