#ifndef HZSPELL_H
#define HZSPELL_H

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// Pinyin initials of a text as read in the GBK code page: customers are
// found by the first letters of the syllables of their names.
class THzSpell
{
public:
    THzSpell() = delete;

    // One character per input character that has a reading, nothing for the
    // others; characters GBK cannot encode give nothing.
    static QString PinyinInitials(const QString &text);

    // The same on text that is already GBK bytes (imported files).
    static QString PinyinInitialsOfGbk(QByteArrayView gbk);

    // Every initials string of the text over the common readings of its characters, joined
    // by one blank, so that a search for "cs" or "zs" finds 长沙 and no key spans two
    // strings. PinyinInitials comes first, then those departing from it at fewer characters
    // before those departing at more, each group in the order of the characters; at most
    // MaxReadings strings, so a long name with many such characters stays short.
    static QString InitialsReadings(const QString &text);
    static constexpr int MaxReadings = 32;

private:
    static void AppendInitials(const uchar *bytes, qsizetype size, QChar *&out);
    // The initial of the character at bytes[pos] (0: none), moving pos past it; code is
    // its two-byte GBK code, or 0.
    static char NextInitial(const uchar *bytes, qsizetype size, qsizetype &pos, quint16 &code);
    // The initials of the other common readings of code, or nullptr.
    static const char *OtherInitialsOf(quint16 code);

    struct OtherReadings
    {
        quint16 code;
        char initials[3];
    };

    // Generated tables (HzSpellTable.cpp, see tools/pinyin).
    static const char Syllables[][7];
    static const quint16 CharTable[126 * 191];
    static const OtherReadings OtherInitials[];
    static const qsizetype OtherInitialsCount;
};

#endif // HZSPELL_H
