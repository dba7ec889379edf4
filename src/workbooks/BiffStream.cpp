/*
 * Writes and reads a bare stream of BIFF records, each a little-endian type word, a length word
 * and that many data bytes. The writer sends every record through record() and expects begin(),
 * then cells, then end(); a short write clears m_ok, which stays false while later records are
 * still written. Cell records start with a 6-byte header of row, column and format words. The
 * reader turns LABEL, NUMBER and RK cells into text for SheetCells, skips other records, and
 * succeeds only on reaching EOF.
 */
#include "BiffStream.h"

#include "SheetText.h"
#include "GbkText.h"
#include "SheetCells.h"
#include "WorkbookFormats.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace {

enum Record : quint16 {
    Bof = 0x0809,
    Codepage = 0x0042,
    Label = 0x0204,
    Number = 0x0203,
    Rk = 0x027E,
    Blank = 0x0201,
    Eof = 0x000A,
};
// Cells are written with the default format; blanks with the one the export has used since
// the first version.
constexpr quint16 BlankFormat = 0x0017;
// Windows code page 936, simplified Chinese (GBK).
constexpr quint16 GbkCodepage = 936;

void putWord(QByteArray &data, quint16 word)
{
    char bytes[2];
    qToLittleEndian(word, bytes);
    data.append(bytes, 2);
}

// Row and column are cast to 16-bit words, so only 0 to 65535 fit.
QByteArray cellHeader(int row, int column, quint16 format = 0)
{
    QByteArray data;
    putWord(data, quint16(row));
    putWord(data, quint16(column));
    putWord(data, format);
    return data;
}

quint16 word(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

double rkValue(quint32 rk)
{
    double value;
    // Bit 1 marks a 30-bit signed integer in the upper bits, recovered by an arithmetic shift: 22
    // gives 5, -10 gives -3. Otherwise the upper 30 bits are the top bits of a double whose low 34
    // bits are zero. Bit 0 divides the result by 100.
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

} // namespace

void BiffStreamWriter::record(quint16 type, const QByteArray &data)
{
    QByteArray bytes;
    bytes.reserve(4 + data.size());
    putWord(bytes, type);
    putWord(bytes, quint16(data.size()));
    bytes.append(data);
    if (m_device->write(bytes) != bytes.size())
        m_ok = false;
}

void BiffStreamWriter::begin()
{
    QByteArray data;
    for (quint16 word : {quint16(0), quint16(0x0010), quint16(0), quint16(0)})
        putWord(data, word);
    record(Bof, data);
    // The texts are GBK bytes, not BIFF8's UTF-16: without the code page, readers take them
    // for Latin-1 or refuse them.
    QByteArray codepage;
    putWord(codepage, GbkCodepage);
    record(Codepage, codepage);
}

bool BiffStreamWriter::text(int row, int column, const QString &text)
{
    // The record's length is a 16-bit word: a longer text is cut, never a character halved.
    constexpr int MaxBytes = 0xFFFF - 8;
    // MaxBytes leaves room for the 6-byte header and the 2-byte text length: 8 + 65527 is 65535,
    // the largest length word.
    bool complete = true;
    QByteArray gbk = GbkText::encode(text, &complete);
    if (gbk.size() > MaxBytes)
        gbk = GbkText::encode(GbkText::leftBytes(text, MaxBytes));
    QByteArray data = cellHeader(row, column);
    putWord(data, quint16(gbk.size()));
    data.append(gbk);
    record(Label, data);
    return complete;
}

void BiffStreamWriter::number(int row, int column, double value)
{
    QByteArray data = cellHeader(row, column);
    char bytes[8];
    qToLittleEndian(value, bytes);
    data.append(bytes, 8);
    record(Number, data);
}

void BiffStreamWriter::integer(int row, int column, qint64 value)
{
    if (value < MinRkInteger || value > MaxRkInteger) {
        number(row, column, double(value));
        return;
    }
    QByteArray data = cellHeader(row, column);
    char bytes[4];
    // Times 4 moves the integer above the two flag bits; 2 sets the integer flag and leaves the
    // divide-by-100 flag clear, so 100 is written as 402.
    qToLittleEndian(quint32(qint32(value) * 4 + 2), bytes);
    data.append(bytes, 4);
    record(Rk, data);
}

void BiffStreamWriter::blank(int row, int column)
{
    record(Blank, cellHeader(row, column, BlankFormat));
}

void BiffStreamWriter::end()
{
    record(Eof, QByteArray());
}

bool BiffStreamReader::looksLikeStream(std::string_view bytes)
{
    if (bytes.size() < 4)
        return false;
    // Besides the type, the length word that follows must be at most 16.
    const quint16 type = word(bytes.data());
    // Beginning-of-file records of BIFF2 to BIFF8 (0x0009, 0x0209, 0x0409, 0x0809).
    return (type & 0x00FF) == 0x09 && (type >> 8) <= 0x08 && ((type >> 8) % 2 == 0) && word(bytes.data() + 2) <= 16;
}

bool BiffStreamReader::read(std::string_view bytes, SheetCells &cells, QString *error)
{
    QStringDecoder gbk("GBK");
    size_t position = 0;
    bool ended = false;
    while (position + 4 <= bytes.size()) {
        const char *p = bytes.data() + position;
        const quint16 type = word(p);
        const quint16 length = word(p + 2);
        // A record running past the end stops the walk without EOF, so a cut file is reported as
        // incomplete.
        if (position + 4 + length > bytes.size())
            break;
        const char *data = p + 4;
        position += 4 + length;
        if (type == Eof) {
            ended = true;
            break;
        }
        // BOF, CODEPAGE, BLANK and any other record are skipped, as is a cell record too short for
        // its fields below.
        if (length < 6 || (type != Label && type != Number && type != Rk))
            continue;
        const int row = word(data);
        const int column = word(data + 2);
        if (type == Label && length >= 8) {
            // The text length is clamped to the bytes the record holds; the text is always decoded
            // as GBK, whatever code page the file names.
            const quint16 size = std::min<quint16>(word(data + 6), quint16(length - 8));
            cells.setText(row, column, QString(gbk.decode(QByteArrayView(data + 8, size))));
        } else if (type == Number && length >= 14) {
            cells.setText(row, column, SheetText::general(qFromLittleEndian<double>(data + 6)));
        } else if (type == Rk && length >= 10) {
            cells.setText(row, column, SheetText::general(rkValue(qFromLittleEndian<quint32>(data + 6))));
        }
    }
    if (!ended) {
        if (error)
            *error = WorkbookFormats::damagedText(QStringLiteral("文件不完整"));
        return false;
    }
    cells.finish();
    return true;
}
