/*
 * Measures texts in GBK by encoding them whole or one character at a time, a surrogate pair
 * counting as one character. firstUnencodable() and leftBytes() walk the text this way;
 * leftBytes() stops before the character that would pass the limit, so with a limit of 3, "ab中"
 * gives "ab" because 中 takes two bytes.
 */
#include "GbkText.h"

#include <QStringEncoder>

QByteArray GbkText::encode(const QString &text, bool *complete)
{
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(text);
    if (complete)
        *complete = !encoder.hasError();
    return bytes;
}

QString GbkText::firstUnencodable(const QString &text)
{
    for (int at = 0; at < text.size();) {
        const int length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        bool complete = true;
        encode(text.mid(at, length), &complete);
        if (!complete)
            return text.mid(at, length);
        at += length;
    }
    return QString();
}

QString GbkText::leftBytes(const QString &text, int maxBytes)
{
    QStringEncoder encoder("GBK");
    int bytes = 0;
    int end = 0;
    while (end < text.size()) {
        const int length = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int size = QByteArray(encoder.encode(QStringView(text).mid(end, length))).size();
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += length;
    }
    return text.left(end);
}
