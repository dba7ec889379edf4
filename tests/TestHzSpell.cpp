/*
 * Tests the pinyin-initial functions of THzSpell. The tests feed them Unicode text and raw GBK
 * bytes, check the alternative readings of polyphones and the cap on how many are returned, and
 * sweep every two-byte GBK code. Each `*_data` slot fills a QtTest table, and its partner slot
 * runs once per row. Helpers in the anonymous namespace turn a 16-bit code into its byte pair,
 * decode it with Qt's GBK converter and sort it into an area. Level1Ranges and Level1Exceptions
 * are shared by the boundary test and the full sweep.
 */
#include "HzSpell.h"

#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <string_view>

namespace {

// An initial letter and the inclusive code range [first, last] that expects it. The 23 ranges
// follow each other with no gap from B0A1 to D7F9, so every level-1 code falls in exactly one;
// there is no range for i, u or v.
struct Level1Range { char letter; quint16 first, last; };

// GB2312 level 1 is ordered by pronunciation; each range shares an initial.
constexpr Level1Range Level1Ranges[] = {
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4ED},
    {'d', 0xB4EE, 0xB6E9}, {'e', 0xB6EA, 0xB7A1}, {'f', 0xB7A2, 0xB8C0},
    {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6}, {'j', 0xBBF7, 0xBFA5},
    {'k', 0xBFA6, 0xC0AB}, {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2},
    {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9},
    {'q', 0xC6DA, 0xC8BA}, {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF9},
    {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3}, {'x', 0xCEF4, 0xD1B8},
    {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
};

// A level-1 code, the UTF-8 character it must decode to, and a reading whose first letter
// overrides the range letter. For example, 0xB3A4 lies in the 'c' range (B2C1–B4ED) but expects
// 'z' from "zhang".
struct Level1Exception { quint16 code; const char *character; const char *reading; };

// Level-1 polyphones read otherwise than their place implies.
constexpr Level1Exception Level1Exceptions[] = {
    {0xB0D2, "耙", "pa"}, {0xB1D9, "辟", "pi"}, {0xB3A4, "长", "zhang"},
    {0xB3D7, "匙", "shi"}, {0xB4B1, "幢", "zhuang"}, {0xB5D4, "翟", "zhai"},
    {0xB5F7, "调", "tiao"}, {0xB6DA, "囤", "tun"}, {0xB8AC, "脯", "pu"},
    {0xB8F2, "蛤", "ha"}, {0xBABB, "夯", "ben"}, {0xBAD1, "貉", "mo"},
    {0xBCF7, "槛", "kan"}, {0xBDC4, "侥", "yao"}, {0xBFA9, "咯", "ge"},
    {0xC6D9, "瀑", "bao"}, {0xC9B2, "刹", "cha"}, {0xCBDE, "宿", "xiu"},
    {0xCFC3, "厦", "sha"}, {0xD0AE, "挟", "jia"}, {0xD0D0, "行", "hang"},
    {0xD0F3, "畜", "chu"}, {0xD3F5, "吁", "xu"}, {0xD4F8, "曾", "ceng"},
    {0xD5A4, "栅", "shan"},
};

// Codes that received a reading, per area, as printed by
// tools/pinyin/gen_hzspell_table.py.
const QMap<QString, int> GeneratedCounts = {
    {QStringLiteral("GB2312 level 1"), 3755},
    {QStringLiteral("GB2312 level 2"), 3008},
    {QStringLiteral("GBK/3"), 6075},
    {QStringLiteral("GBK/4"), 8063},
    {QStringLiteral("other"), 0},
};

// Sorts a lead/trail pair into one of the keys of GeneratedCounts. The order of the tests matters:
// a code that fails an earlier test can still match a later one. For example, 0xB0A0 is just below
// the level-1 range, its lead is not D8–F7 or 81–A0, and its trail is at most A0, so it lands in
// GBK/4. 0xD7FA matches nothing and lands in "other".
QString AreaOf(uchar lead, uchar trail)
{
    // This is computed as an int, so the shift cannot overflow, and it compares directly with the
    // 16-bit range bounds.
    const int code = lead << 8 | trail;
    // The trail check matters because a code like 0xB140 is numerically inside B0A1–D7F9. It must
    // still fall through to GBK/4, since its lead is at least AA and its trail at most A0.
    if (code >= 0xB0A1 && code <= 0xD7F9 && trail >= 0xA1)
        return QStringLiteral("GB2312 level 1");
    // Lead D8–F7 with trail A1 and above is level 2. Level-1 codes never reach here because the
    // test above returned first.
    if (lead >= 0xD8 && lead <= 0xF7 && trail >= 0xA1)
        return QStringLiteral("GB2312 level 2");
    if (lead >= 0x81 && lead <= 0xA0)
        return QStringLiteral("GBK/3");
    // This catches the low-trail half of every lead from AA upward, including the level-1 and
    // level-2 leads.
    if (lead >= 0xAA && trail <= 0xA0)
        return QStringLiteral("GBK/4");
    return QStringLiteral("other");
}

// The sweep uses this to decide whether a decoded code point counts as a hanzi. Any code point
// outside these four ranges is treated as a non-ideograph, which is expected to give no initials
// outside the A2, A3 and A6 rows.
bool IsIdeograph(char32_t cp)
{
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF)
        || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// The lead byte comes first, as GBK stores it. For example, 0xB0A1 becomes the bytes B0 A1.
QByteArray Code(quint16 code)
{
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    return QByteArray(bytes, 2);
}

QString DecodeGbk(const QByteArray &bytes)
{
    // With the Stateless flag, an incomplete trailing sequence is not held back for a later call.
    // The returned string therefore accounts for every byte given.
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

// UTF-16 units as written, lone surrogates included.
QString Units(std::u16string_view units)
{
    // Copies the UTF-16 units verbatim with no validation, so rows can hold unpaired surrogates
    // that a literal conversion would not keep.
    return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size()));
}

QString CodeName(quint16 code)
{
    // Produces four upper-case hex digits with zero padding, such as "B0A1". These are used in row
    // names and failure messages so a failing code can be read directly.
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestHzSpell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void text_data();
    void text();

    void gbkBytes_data();
    void gbkBytes();

    void level1Exceptions_data();
    void level1Exceptions();

    void level1RangeBoundaries_data();
    void level1RangeBoundaries();

    void readingListSamples_data();
    void readingListSamples();

    void initialsReadings_data();
    void initialsReadings();
    void readingsAreCapped();

    void everyTwoByteCode();
};

void TestHzSpell::initTestCase()
{
    // Stops the run at once if no GBK converter is present. Every byte-based row and the sweep
    // decode through it.
    QVERIFY2(QStringEncoder("GBK").isValid(), "Qt has no GBK converter (built without ICU?)");
}

void TestHzSpell::text_data()
{
    // Each row holds Unicode input and the exact initials string expected. ASCII is split into a
    // kept set and a dropped set, full-width forms fold to ASCII, numerals give their first digit,
    // and characters with no GBK code vanish.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("air conditioner") << QStringLiteral("空调") << QStringLiteral("kt");
    QTest::newRow("zhang polyphone") << QStringLiteral("长城") << QStringLiteral("zc");
    QTest::newRow("hang polyphone") << QStringLiteral("行政") << QStringLiteral("hz");
    QTest::newRow("after-sales service") << QStringLiteral("售后服务") << QStringLiteral("shfw");
    QTest::newRow("mixed with ASCII") << QStringLiteral("A空调1号") << QStringLiteral("Akt1h");
    QTest::newRow("blank vanishes") << QStringLiteral("客户 资料") << QStringLiteral("khzl");
    QTest::newRow("ASCII punctuation vanishes") << QStringLiteral("a_b c,d") << QStringLiteral("abcd");
    QTest::newRow("circled one") << QStringLiteral("①号") << QStringLiteral("1h");
    // A small Roman numeral gives the first digit of its value, so ten yields only "1".
    QTest::newRow("small Roman ten") << QStringLiteral("ⅹ") << QStringLiteral("1");
    QTest::newRow("full-width forms") << QStringLiteral("（Ａ）") << QStringLiteral("(A)");
    QTest::newRow("Greek") << QStringLiteral("Ωα") << QStringLiteral("oa");
    QTest::newRow("kept ASCII")
        << QStringLiteral("!\"#$%&()*+-.0123456789:<>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^abcdefghijklmnopqrstuvwxyz")
        << QStringLiteral("!\"#$%&()*+-.0123456789:<>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^abcdefghijklmnopqrstuvwxyz");
    QTest::newRow("dropped ASCII") << QStringLiteral(" ',/;=\\_`{|}~\t\r\n") << QString();
    QTest::newRow("dropped full-width punctuation") << QStringLiteral("，。！～＿") << QString();
    // The euro sign must be dropped without disturbing the hanzi on either side of it.
    QTest::newRow("euro is a single byte without reading") << QStringLiteral("空€调") << QStringLiteral("kt");
    // Unencodable characters must not turn into the kept '?'.
    QTest::newRow("emoji") << QStringLiteral("空😀调") << QStringLiteral("kt");
    QTest::newRow("hangul") << QStringLiteral("a한b") << QStringLiteral("ab");
    // Units is used because these rows need surrogates with no partner, which QStringLiteral
    // cannot express.
    QTest::newRow("lone high surrogate inside") << Units(u"a\xD800" "b") << QStringLiteral("ab");
    QTest::newRow("lone high surrogate at end") << Units(u"a\xD800") << QStringLiteral("a");
    QTest::newRow("lone low surrogate") << Units(u"a\xDC00" "b") << QStringLiteral("ab");
    QTest::newRow("private use character") << Units(u"a\xE000" "b") << QStringLiteral("ab");
    QTest::newRow("pinyin letter with tone") << QStringLiteral("é") << QString();
    // Long text is encoded piecewise; a surrogate pair must not be split.
    QTest::newRow("surrogate pair across pieces")
        << QString(QStringLiteral("x").repeated(127) + QStringLiteral("😀调"))
        << QString(QStringLiteral("x").repeated(127) + QStringLiteral("t"));
    // The trailing blank of each repeat is dropped, so 100 copies yield "shfw" exactly 100 times.
    QTest::newRow("long text")
        << QStringLiteral("售后服务 ").repeated(100) << QStringLiteral("shfw").repeated(100);
}

void TestHzSpell::text()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    // Keeps a copy so the second compare can check that the argument comes back unchanged.
    const QString before = text;
    QCOMPARE(THzSpell::PinyinInitials(text), initials);
    QCOMPARE(text, before);
}

void TestHzSpell::gbkBytes_data()
{
    // Each row holds raw GBK bytes for PinyinInitialsOfGbk, which must cope with malformed
    // sequences.
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("initials");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("trailing lone lead byte") << QByteArray("a\xB0") << QStringLiteral("a");
    // BF D5 lies in the 'k' range (BFA6–C0AB) and gives "k". The lone B5 at the end gives nothing.
    QTest::newRow("lone lead byte after hanzi") << QByteArray("\xBF\xD5\xB5") << QStringLiteral("k");
    // 0x81 takes the following '0' as its trail byte, so the digit is consumed and only 'a'
    // remains.
    QTest::newRow("trail below 0x40 swallows a digit") << QByteArray("\x81" "0a") << QStringLiteral("a");
    QTest::newRow("trail 0xFF") << QByteArray("\xB0\xFF" "a") << QStringLiteral("a");
    QTest::newRow("lead 0xFF") << QByteArray("\xFF\xA1" "a") << QStringLiteral("a");
    QTest::newRow("byte 0x80 alone") << QByteArray("\x80" "a") << QStringLiteral("a");
    QTest::newRow("symbol row") << QByteArray("\xA1\xA1\xA8\xA6") << QString();
    QTest::newRow("user-defined area") << QByteArray("\xAA\xA1\xF8\xA1\xA1\x40") << QString();

    // Numerals of row 0xA2: each run counts from one; the initial is the first digit.
    QTest::newRow("A2A0 below the numerals") << QByteArray("\xA2\xA0") << QString();
    QTest::newRow("small Roman one") << QByteArray("\xA2\xA1") << QStringLiteral("1");
    QTest::newRow("small Roman nine") << QByteArray("\xA2\xA9") << QStringLiteral("9");
    QTest::newRow("after small Roman") << QByteArray("\xA2\xAB\xA2\xB0") << QString();
    QTest::newRow("number with full stop 1") << QByteArray("\xA2\xB1") << QStringLiteral("1");
    QTest::newRow("number with full stop 9") << QByteArray("\xA2\xB9") << QStringLiteral("9");
    // A2C4 is 0xC4 − 0xB1 + 1 = 20th in the full-stop run, so its initial is the first digit, "2".
    QTest::newRow("number with full stop 20") << QByteArray("\xA2\xC4") << QStringLiteral("2");
    QTest::newRow("parenthesised 1") << QByteArray("\xA2\xC5") << QStringLiteral("1");
    QTest::newRow("parenthesised 3") << QByteArray("\xA2\xC7") << QStringLiteral("3");
    QTest::newRow("parenthesised 20") << QByteArray("\xA2\xD8") << QStringLiteral("2");
    QTest::newRow("circled 1") << QByteArray("\xA2\xD9") << QStringLiteral("1");
    QTest::newRow("circled 5") << QByteArray("\xA2\xDD") << QStringLiteral("5");
    // A2E2 is 0xE2 − 0xD9 + 1 = 10th in the circled run, so its initial is "1".
    QTest::newRow("circled 10") << QByteArray("\xA2\xE2") << QStringLiteral("1");
    QTest::newRow("between circled and ideographic") << QByteArray("\xA2\xE3\xA2\xE4") << QString();
    QTest::newRow("parenthesised ideographic 1") << QByteArray("\xA2\xE5") << QStringLiteral("1");
    QTest::newRow("parenthesised ideographic 7") << QByteArray("\xA2\xEB") << QStringLiteral("7");
    QTest::newRow("parenthesised ideographic 10") << QByteArray("\xA2\xEE") << QStringLiteral("1");
    QTest::newRow("between ideographic and Roman") << QByteArray("\xA2\xEF\xA2\xF0") << QString();
    QTest::newRow("Roman 1") << QByteArray("\xA2\xF1") << QStringLiteral("1");
    QTest::newRow("Roman 8") << QByteArray("\xA2\xF8") << QStringLiteral("8");
    // A2FC is 0xFC − 0xF1 + 1 = 12th in the Roman run, so its initial is "1".
    QTest::newRow("Roman 12") << QByteArray("\xA2\xFC") << QStringLiteral("1");
    QTest::newRow("after Roman") << QByteArray("\xA2\xFD\xA2\xFE") << QString();

    // Full-width forms of row 0xA3.
    QTest::newRow("full-width kept") << QByteArray("\xA3\xA8\xA3\xA9\xA3\xB0\xA3\xB9\xA3\xC1\xA3\xDA\xA3\xDB\xA3\xDD\xA3\xE1\xA3\xFA")
                                     << QStringLiteral("()09AZ[]az");
    // Full-width punctuation outside the kept ASCII set is dropped, and so is A3 40, whose trail
    // is below the row's A1 start.
    QTest::newRow("full-width dropped") << QByteArray("\xA3\xA1\xA3\xA3\xA3\xAC\xA3\xBF\xA3\xC0\xA3\xDE\xA3\xDF\xA3\xFE\xA3\x40")
                                        << QString();

    // Greek letters of row 0xA6.
    QTest::newRow("Greek capitals") << QByteArray("\xA6\xA1\xA6\xA3\xA6\xA8\xA6\xB4\xA6\xB5\xA6\xB6\xA6\xB7\xA6\xB8")
                                    << QStringLiteral("agtupkpo");
    QTest::newRow("Greek small") << QByteArray("\xA6\xC1\xA6\xC7\xA6\xCE\xA6\xD8") << QStringLiteral("aexo");
    // These codes sit just outside the capital and small runs and at the row's tail, and each must
    // give nothing.
    QTest::newRow("Greek row gaps") << QByteArray("\xA6\xA0\xA6\xB9\xA6\xC0\xA6\xD9\xA6\xF5") << QString();
}

void TestHzSpell::gbkBytes()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QString, initials);
    QCOMPARE(THzSpell::PinyinInitialsOfGbk(gbk), initials);
}

void TestHzSpell::level1Exceptions_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("initial");

    // Adds one row per exception, named by hex code and reading. The expected initial is the first
    // letter of the reading.
    for (const Level1Exception &e : Level1Exceptions) {
        QTest::addRow("%s %s", qPrintable(CodeName(e.code)), e.reading)
            << Code(e.code) << QString::fromUtf8(e.character) << QString(QLatin1Char(e.reading[0]));
    }
}

void TestHzSpell::level1Exceptions()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QString, character);
    QFETCH(QString, initial);
    // Checks first that the table's bytes really decode to the listed character, so a wrong table
    // entry fails here rather than as a misleading initial.
    QCOMPARE(DecodeGbk(gbk), character);
    QCOMPARE(THzSpell::PinyinInitials(character), initial);
    // The Unicode entry point and the GBK entry point must agree on every exception.
    QCOMPARE(THzSpell::PinyinInitialsOfGbk(gbk), initial);
}

void TestHzSpell::level1RangeBoundaries_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("initial");

    // Adds two rows per range, one for the first code and one for the last, giving 46 rows. An
    // exception at a boundary replaces the range letter. For example, C6D9 ends the 'p' range but
    // expects 'b' from "bao".
    for (const Level1Range &range : Level1Ranges) {
        for (quint16 code : {range.first, range.last}) {
            QString initial(QLatin1Char(range.letter));
            for (const Level1Exception &e : Level1Exceptions) {
                if (e.code == code)
                    initial = QLatin1Char(e.reading[0]);
            }
            QTest::addRow("%c %s", range.letter, qPrintable(CodeName(code))) << Code(code) << initial;
        }
    }
}

void TestHzSpell::level1RangeBoundaries()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QString, initial);
    // Goes through the Unicode entry point after decoding. gbkBytes covers the byte entry point
    // for the same area.
    QCOMPARE(THzSpell::PinyinInitials(DecodeGbk(gbk)), initial);
}

void TestHzSpell::readingListSamples_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("initial");

    // Readings as listed, where the customary reading agrees.
    QTest::newRow("level 2 D8A1 chu") << Code(0xD8A1) << QStringLiteral("亍") << QStringLiteral("c");
    QTest::newRow("level 2 D9E7 kui") << Code(0xD9E7) << QStringLiteral("夔") << QStringLiteral("k");
    QTest::newRow("level 2 DBFE nian") << Code(0xDBFE) << QStringLiteral("埝") << QStringLiteral("n");
    QTest::newRow("level 2 E4AC tao") << Code(0xE4AC) << QStringLiteral("洮") << QStringLiteral("t");
    QTest::newRow("level 2 E5D0 xiao") << Code(0xE5D0) << QStringLiteral("逍") << QStringLiteral("x");
    QTest::newRow("level 2 EBA4 mu") << Code(0xEBA4) << QStringLiteral("毪") << QStringLiteral("m");
    QTest::newRow("level 2 F7FE zha") << Code(0xF7FE) << QStringLiteral("齄") << QStringLiteral("z");
    QTest::newRow("GBK/3 8140 kao") << Code(0x8140) << QStringLiteral("丂") << QStringLiteral("k");
    QTest::newRow("GBK/3 8A5A duo") << Code(0x8A5A) << QStringLiteral("奪") << QStringLiteral("d");
    QTest::newRow("GBK/3 8F70 er") << Code(0x8F70) << QStringLiteral("弍") << QStringLiteral("e");
    QTest::newRow("GBK/3 9B5C nv") << Code(0x9B5C) << QStringLiteral("沑") << QStringLiteral("n");
    QTest::newRow("GBK/3 A0FE bo") << Code(0xA0FE) << QStringLiteral("狛") << QStringLiteral("b");
    // An ideograph with no listed reading must give an empty string, not a guess.
    QTest::newRow("GBK/3 83BE not listed") << Code(0x83BE) << QStringLiteral("兙") << QString();
    QTest::newRow("GBK/4 AA40 ku") << Code(0xAA40) << QStringLiteral("狜") << QStringLiteral("k");
    QTest::newRow("GBK/4 C27D sheng") << Code(0xC27D) << QStringLiteral("聖") << QStringLiteral("s");
    QTest::newRow("GBK/4 FD9B yu") << Code(0xFD9B) << QStringLiteral("龥") << QStringLiteral("y");
    // The customary reading comes before the rest of the list (徵 zhi, 伽 jia, 黾 mian).
    QTest::newRow("level 2 E1E7 customary zhi") << Code(0xE1E7) << QStringLiteral("徵") << QStringLiteral("z");
    QTest::newRow("level 2 D9A4 customary jia") << Code(0xD9A4) << QStringLiteral("伽") << QStringLiteral("j");
    // Names and words are typed as they are read there: 晟 sheng, 覃 qin, 阚 kan,
    // 隗 wei, 蹒跚 pan, 彷徨 pang.
    QTest::newRow("level 2 EAC9 name sheng") << Code(0xEAC9) << QStringLiteral("晟") << QStringLiteral("s");
    QTest::newRow("level 2 F1FB name qin") << Code(0xF1FB) << QStringLiteral("覃") << QStringLiteral("q");
    QTest::newRow("level 2 E3DB name kan") << Code(0xE3DB) << QStringLiteral("阚") << QStringLiteral("k");
    QTest::newRow("level 2 DAF3 name wei") << Code(0xDAF3) << QStringLiteral("隗") << QStringLiteral("w");
    QTest::newRow("level 2 F5E7 word pan") << Code(0xF5E7) << QStringLiteral("蹒") << QStringLiteral("p");
    QTest::newRow("level 2 E1DD word pang") << Code(0xE1DD) << QStringLiteral("彷") << QStringLiteral("p");
    // A compatibility ideograph reads as the character it stands for (郎 lang).
    QTest::newRow("GBK/4 FD9C compatibility") << Code(0xFD9C) << QString(QChar(0xF92C)) << QStringLiteral("l");
    QTest::newRow("GBK/4 FE4A not listed") << Code(0xFE4A) << QString(QChar(0xFA21)) << QString();
}

void TestHzSpell::readingListSamples()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QString, character);
    QFETCH(QString, initial);
    QCOMPARE(DecodeGbk(gbk), character);
    // Only the Unicode entry point is checked here. The decode compare above ties each code to the
    // character tested.
    QCOMPARE(THzSpell::PinyinInitials(character), initial);
}

void TestHzSpell::initialsReadings_data()
{
    // The expected value is a blank-separated list of alternatives, and its first entry is the
    // default reading. For example, 单 gives three readings, "d c s".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readings");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no polyphone") << QStringLiteral("王五电器") << QStringLiteral("wwdq");
    // The blank is dropped, and ASCII letters and digits pass through unchanged, giving a single
    // reading.
    QTest::newRow("no polyphone, mixed") << QStringLiteral("A空1号 售后") << QStringLiteral("Ak1hsh");
    QTest::newRow("长沙") << QStringLiteral("长沙") << QStringLiteral("zs cs");
    QTest::newRow("重庆") << QStringLiteral("重庆") << QStringLiteral("zq cq");
    QTest::newRow("单") << QStringLiteral("单") << QStringLiteral("d c s");
    QTest::newRow("乐") << QStringLiteral("乐") << QStringLiteral("l y");
    QTest::newRow("行") << QStringLiteral("行") << QStringLiteral("h x");
    QTest::newRow("曾") << QStringLiteral("曾") << QStringLiteral("c z");
    QTest::newRow("覃") << QStringLiteral("覃") << QStringLiteral("q t");
    QTest::newRow("区") << QStringLiteral("区") << QStringLiteral("q o");
    QTest::newRow("解") << QStringLiteral("解") << QStringLiteral("j x");
    QTest::newRow("朴, one initial") << QStringLiteral("朴") << QStringLiteral("p");
    QTest::newRow("仇") << QStringLiteral("仇") << QStringLiteral("c q");
    QTest::newRow("藏") << QStringLiteral("藏") << QStringLiteral("c z");
    QTest::newRow("调") << QStringLiteral("调") << QStringLiteral("t d");
    QTest::newRow("传") << QStringLiteral("传") << QStringLiteral("c z");
    QTest::newRow("降") << QStringLiteral("降") << QStringLiteral("j x");
    QTest::newRow("弹") << QStringLiteral("弹") << QStringLiteral("d t");
    QTest::newRow("朝") << QStringLiteral("朝") << QStringLiteral("c z");
    QTest::newRow("会") << QStringLiteral("会") << QStringLiteral("h k");
    QTest::newRow("省") << QStringLiteral("省") << QStringLiteral("s x");
    QTest::newRow("给") << QStringLiteral("给") << QStringLiteral("g j");
    // Fewer departures first, then by the place of the characters.
    QTest::newRow("two polyphones")
        << QStringLiteral("长沙单") << QStringLiteral("zsd csd zsc zss csc css");
    // Punctuation, the emoji and the blank vanish, leaving 长 and 乐 with two readings each. That
    // gives four combinations: zl with no departure, then cl and zy with one departure each,
    // ordered by place, then cy with two.
    QTest::newRow("characters without reading vanish")
        << QStringLiteral("长，😀 乐") << QStringLiteral("zl cl zy cy");
}

void TestHzSpell::initialsReadings()
{
    QFETCH(QString, text);
    QFETCH(QString, readings);
    QCOMPARE(THzSpell::InitialsReadings(text), readings);
    // section takes the text before the first blank, which is the default reading. It must equal
    // what PinyinInitials returns for the same text.
    QCOMPARE(readings.section(QLatin1Char(' '), 0, 0), THzSpell::PinyinInitials(text));
}

// Twelve copies of 单 with three readings each give 3^12 = 531441 combinations. Only MaxReadings of
// them may be returned, all distinct, starting with the default. All 12 × 2 = 24 single departures
// must be among them, so this passes only if MaxReadings is at least 25.
void TestHzSpell::readingsAreCapped()
{
    // 3^12 combinations: only the first ones are kept, every single departure among them.
    const QString name = QStringLiteral("单").repeated(12);
    const QStringList readings = THzSpell::InitialsReadings(name).split(QLatin1Char(' '));
    QCOMPARE(readings.size(), THzSpell::MaxReadings);
    QCOMPARE(readings.first(), THzSpell::PinyinInitials(name));
    QCOMPARE(QSet<QString>(readings.cbegin(), readings.cend()).size(), readings.size());
    for (qsizetype place = 0; place < name.size(); ++place) {
        for (const QChar other : {QLatin1Char('c'), QLatin1Char('s')}) {
            QString departure = readings.first();
            // Changes one letter of the default reading to build each single departure in turn.
            departure[place] = other;
            QVERIFY2(readings.contains(departure), qPrintable(departure));
        }
    }
    // Every reading has one letter per character, with no blanks inside a reading.
    for (const QString &reading : readings)
        QCOMPARE(reading.size(), name.size());

    // A long name stays within the column: at most MaxReadings strings of its initials.
    const QString longName = QStringLiteral("长乐行单曾解").repeated(40);
    const QString longReadings = THzSpell::InitialsReadings(longName);
    QCOMPARE(longReadings.size(), THzSpell::MaxReadings * (longName.size() + 1) - 1);
}

// Sweeps leads 81–FE and trails 40–FE except 7F, which is 126 × 190 = 23940 codes. Each code is
// decoded, checked for agreement between the two functions, and counted per area when it is an
// ideograph that received a reading. GB2312 ideographs must give exactly one lower-case letter,
// and level-1 ideographs must give the letter from the tables.
void TestHzSpell::everyTwoByteCode()
{
    QMap<QString, int> counts;
    // Every area starts at zero, including "other", which must still be zero at the end.
    for (const auto &area : GeneratedCounts.keys())
        counts[area] = 0;

    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // 0x7F is outside the GBK trail range.
            if (trail == 0x7F)
                continue;
            const quint16 code = quint16(lead << 8 | trail);
            const QString text = DecodeGbk(Code(code));
            const QList<uint> ucs4 = text.toUcs4();
            const QString initials = THzSpell::PinyinInitials(text);
            // The first reading from InitialsReadings must match PinyinInitials for every code,
            // including codes that give nothing.
            QCOMPARE(THzSpell::InitialsReadings(text).section(QLatin1Char(' '), 0, 0), initials);
            const QString area = AreaOf(uchar(lead), uchar(trail));

            // A size other than 1 covers codes that decode to nothing or to several characters.
            // These are handled like non-ideographs.
            if (ucs4.size() != 1 || !IsIdeograph(ucs4.first())) {
                // Only the numeral, full-width and Greek rows read other characters.
                if (lead != 0xA2 && lead != 0xA3 && lead != 0xA6)
                    QVERIFY2(initials.isEmpty(), qPrintable(CodeName(code) + " " + initials));
                continue;
            }
            // Only ideographs that got a reading are counted, which is what the GeneratedCounts
            // figures record.
            if (!initials.isEmpty())
                ++counts[area];

            if (area.startsWith(QLatin1String("GB2312"))) {
                QVERIFY2(initials.size() == 1 && initials.at(0) >= QLatin1Char('a')
                             && initials.at(0) <= QLatin1Char('z'),
                         qPrintable(CodeName(code) + " " + text + " gives '" + initials + "'"));
            }
            if (area == QLatin1String("GB2312 level 1")) {
                // Because the ranges cover B0A1–D7F9 without gaps, every level-1 code sets this.
                // The exceptions loop below then overrides it.
                char expected = 0;
                for (const Level1Range &range : Level1Ranges) {
                    if (code >= range.first && code <= range.last)
                        expected = range.letter;
                }
                for (const Level1Exception &e : Level1Exceptions) {
                    if (e.code == code)
                        expected = e.reading[0];
                }
                QVERIFY2(initials == QString(QLatin1Char(expected)),
                         qPrintable(CodeName(code) + " " + text + " gives '" + initials + "'"));
            }
        }
    }

    // The per-area totals must match exactly. For example, level 1 must have 3755 codes with a
    // reading, and "other" must have none.
    for (auto it = GeneratedCounts.cbegin(); it != GeneratedCounts.cend(); ++it)
        QCOMPARE(counts.value(it.key()), it.value());
}

// Creates no application object, since these tests need no GUI or event loop.
QTEST_APPLESS_MAIN(TestHzSpell)
#include "TestHzSpell.moc"
