#pragma once

#include <QByteArray>
#include <QString>

// Limits that count bytes of the Chinese (GBK) code page.
class GbkText
{
public:
    // complete: whether every character had its bytes; the others become '?'.
    static QByteArray encode(const QString &text, bool *complete = nullptr);
    // The first character of text that GBK has no bytes for (an emoji, a rare ideograph),
    // or an empty string when every one has.
    static QString firstUnencodable(const QString &text);
    // The longest start of text that takes at most maxBytes bytes in GBK; a character is
    // never cut in half.
    static QString leftBytes(const QString &text, int maxBytes);
};
