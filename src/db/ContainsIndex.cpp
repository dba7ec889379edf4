#include "ContainsIndex.h"

#include "SqlDialect.h"

QString ContainsIndex::name() const
{
    const QByteArray list = columns.join(QLatin1Char(',')).toLower().toUtf8();
    return QStringLiteral("%1_search_%2").arg(table.toLower()).arg(qChecksum(list), 4, 16, QLatin1Char('0'));
}

int ContainsIndex::position(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList ContainsIndex::pieces(const QString &key, int width)
{
    const QList<uint> characters = key.toUcs4();
    const auto piece = [&](qsizetype from) {
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()) + from, width);
    };
    if (characters.size() <= width)
        return {key};
    QStringList found;
    for (qsizetype from = 0; from + width <= characters.size(); from += width)
        found << piece(from);
    if (characters.size() % width != 0)
        found << piece(characters.size() - width);
    return found;
}

QString ContainsIndex::contains(const SqlDialect &dialect, const QSqlDatabase &db, const QStringList &searched,
                                const QString &key, const QString &placeholder, QVariantMap *binds) const
{
    binds->insert(placeholder, QLatin1Char('%') + SqlDialect::escapeLike(key) + QLatin1Char('%'));
    QStringList likes;
    QList<int> indexed;
    for (const QString &column : searched) {
        likes << dialect.likeIgnoringCase(column, placeholder);
        indexed << position(column);
    }
    const QString like = likes.join(QStringLiteral(" OR "));
    if (indexed.contains(-1))
        return like;
    return dialect.containsIndexCondition(db, *this, indexed, key, like, placeholder, binds);
}
