/*
 * Writes one worksheet into a .xls cell-record stream, an .xlsx workbook or UTF-8 CSV, with the
 * writer chosen by SheetWriter::create. Every writer is driven in the same order: begin opens the
 * file, writeTitles fills row 0, each writeRow call appends one row, and finish completes and
 * closes the file. Each writer keeps its own row counter, which these calls advance. Every failure
 * goes through fail, which keeps only the first message and its Failure kind. maxRows tells the
 * caller how many rows, titles included, the chosen format can hold.
 */
#include "SheetWriter.h"

#include "BiffStream.h"
#include "FormulaGuard.h"
#include "GbkText.h"
#include "SheetText.h"

#include <QFile>
#include <xlsxwriter.h>

namespace {

// The .xls cell-record stream.
class XlsStreamWriter : public SheetWriter
{
public:
    // The stream writes through m_file, which is declared before m_stream and so is constructed
    // before it.
    XlsStreamWriter() : m_stream(&m_file) {}

    bool begin(const QString &path, const QVector<int> &) override
    {
        m_file.setFileName(path);
        // Truncate drops an older file at the path, so no bytes of it remain past the new end.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(m_file.errorString());
        // The stream's opening records go first, and checked turns a stream error into the file's
        // error message.
        m_stream.begin();
        return checked();
    }

    bool writeTitles(const QStringList &titles) override
    {
        // Kept only to name the column in the message about a text that cannot be stored.
        m_titles = titles;
        for (int column = 0; column < titles.size(); ++column) {
            if (!text(column, titles[column]))
                return false;
        }
        // Row 0 holds the titles, so the first record lands in row 1.
        ++m_row;
        return checked();
    }

    bool writeRow(const QVector<ExportCell> &cells) override
    {
        for (int column = 0; column < cells.size(); ++column) {
            const ExportCell &cell = cells[column];
            switch (cell.kind) {
            // A blank cell still gets a record of its own, unlike the .xlsx writer, which writes
            // nothing for it.
            case ExportCell::Kind::Blank: m_stream.blank(m_row, column); break;
            case ExportCell::Kind::Integer: m_stream.integer(m_row, column, cell.integer); break;
            case ExportCell::Kind::Number: m_stream.number(m_row, column, cell.number); break;
            case ExportCell::Kind::Text:
            // A date goes out as its displayed text, so the stream holds it as text, not as a
            // number.
            case ExportCell::Kind::DateTime:
                if (!text(column, cell.text))
                    return false;
                break;
            }
        }
        ++m_row;
        return checked();
    }

    bool finish() override
    {
        m_stream.end();
        // Writing the end records can still fail, so the stream is checked before the flush.
        if (!checked() || !m_file.flush())
            return fail(m_file.errorString());
        m_file.close();
        return true;
    }

private:
    // True while the stream has met no error; otherwise it records the file's error string and
    // returns false.
    bool checked() { return m_stream.ok() || fail(m_file.errorString()); }

    // The stream's texts are GBK: a character outside it would come back as '?'.
    bool text(int column, const QString &value)
    {
        if (m_stream.text(m_row, column, value))
            return true;
        // Because row 0 holds the titles, m_row is also the record's ordinal: row 3 is the third
        // record. value() gives an empty name for a column beyond the titles.
        const QString where = m_row == 0 ? QStringLiteral("标题") : QStringLiteral("第 %1 条记录的“%2”").arg(m_row).arg(m_titles.value(column));
        return fail(QStringLiteral("%1含有 .xls 文件不能保存的字符“%2”。").arg(where, GbkText::firstUnencodable(value)),
                    Failure::TextNotKept);
    }

    QFile m_file;
    BiffStreamWriter m_stream;
    QStringList m_titles;
    int m_row = 0;
};

// An Office Open XML workbook through libxlsxwriter, row by row in constant memory.
class XlsxWriter : public SheetWriter
{
public:
    ~XlsxWriter() override
    {
        // A workbook abandoned half-way is still closed; its file is thrown away.
        if (m_workbook)
            workbook_close(m_workbook);
    }

    bool begin(const QString &path, const QVector<int> &columnWidths) override
    {
        // The library takes the file name in the local 8-bit encoding, and these bytes stay in
        // m_path for the writer's whole life.
        m_path = QFile::encodeName(path);
        lxw_workbook_options options{};
        // In constant-memory mode a row is flushed once a later row begins, so rows must arrive in
        // increasing order, which m_row keeps.
        options.constant_memory = LXW_TRUE;
        // ZIP64 lets the package grow past the 4 GB limit of plain ZIP.
        options.use_zip64 = LXW_TRUE;
        m_workbook = workbook_new_opt(m_path.constData(), &options);
        if (!m_workbook)
            return fail(QStringLiteral("不能建立工作簿"));
        m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        m_bold = workbook_add_format(m_workbook);
        format_set_bold(m_bold);
        m_date = workbook_add_format(m_workbook);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(m_workbook);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        for (int column = 0; column < columnWidths.size(); ++column) {
            // Pixels to the width of characters of the default font.
            const double width = columnWidths[column] > 0 ? columnWidths[column] / 7.0 : 10;
            worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        }
        return true;
    }

    bool writeTitles(const QStringList &titles) override
    {
        for (int column = 0; column < titles.size(); ++column) {
            // Titles use the bold format, and the first library error stops the row at that
            // column.
            if (!checked(worksheet_write_string(m_sheet, m_row, lxw_col_t(column), utf8(titles[column]).constData(), m_bold)))
                return false;
        }
        ++m_row;
        return true;
    }

    bool writeRow(const QVector<ExportCell> &cells) override
    {
        for (int column = 0; column < cells.size(); ++column) {
            const ExportCell &cell = cells[column];
            const auto c = lxw_col_t(column);
            // Stays LXW_NO_ERROR for cells that write nothing, so checked lets them pass.
            lxw_error result = LXW_NO_ERROR;
            switch (cell.kind) {
            case ExportCell::Kind::Blank:
                // Nothing is written, so the cell does not exist in the sheet.
                break;
            case ExportCell::Kind::Integer:
            case ExportCell::Kind::Number:
                // Integer cells are written from number, which ofInteger fills with the same value
                // as a double.
                result = worksheet_write_number(m_sheet, m_row, c, cell.number, nullptr);
                break;
            case ExportCell::Kind::DateTime: {
                const QDate d = cell.dateTime.date();
                const QTime t = cell.dateTime.time();
                // Only whole seconds: the moment's milliseconds are dropped.
                lxw_datetime moment{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
                // A moment at exactly midnight is shown as a date alone; any other time shows
                // hours, minutes and seconds too.
                result = worksheet_write_datetime(m_sheet, m_row, c, &moment, t == QTime(0, 0) ? m_date : m_dateTime);
                break;
            }
            case ExportCell::Kind::Text:
                // An empty text writes no cell, which leaves it blank just as the Blank case does.
                if (!cell.text.isEmpty())
                    result = worksheet_write_string(m_sheet, m_row, c, utf8(cell.text).constData(), nullptr);
                break;
            }
            if (!checked(result))
                return false;
        }
        ++m_row;
        return true;
    }

    bool finish() override
    {
        const lxw_error result = workbook_close(m_workbook);
        // Cleared so that the destructor does not close the workbook a second time.
        m_workbook = nullptr;
        return checked(result);
    }

private:
    // A cell holds at most 32,767 characters.
    static QByteArray utf8(const QString &text)
    {
        constexpr int MaxCharacters = 32767;
        // The text is cut at 32,767 QString units before it is converted, so its UTF-8 bytes may
        // outnumber that count.
        return (text.size() > MaxCharacters ? text.left(MaxCharacters) : text).toUtf8();
    }

    bool checked(lxw_error result)
    {
        return result == LXW_NO_ERROR || fail(QString::fromUtf8(lxw_strerror(result)));
    }

    QByteArray m_path;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    lxw_row_t m_row = 0;
};

// Comma-separated text in UTF-8 with a byte-order mark, so that spreadsheets read Chinese.
class CsvWriter : public SheetWriter
{
public:
    bool begin(const QString &path, const QVector<int> &) override
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(m_file.errorString());
        // The UTF-8 byte-order mark becomes the file's first three bytes.
        return write("\xEF\xBB\xBF");
    }

    bool writeTitles(const QStringList &titles) override
    {
        // Titles go through writeRow as text cells, so they are quoted and guarded like any other
        // text.
        QVector<ExportCell> cells;
        for (const QString &title : titles)
            cells << ExportCell::ofText(title);
        return writeRow(cells);
    }

    bool writeRow(const QVector<ExportCell> &cells) override
    {
        QByteArray line;
        for (int column = 0; column < cells.size(); ++column) {
            // Every column after the first starts with a comma, so a blank cell leaves an empty
            // field between two commas.
            if (column > 0)
                line += ',';
            const ExportCell &cell = cells[column];
            switch (cell.kind) {
            case ExportCell::Kind::Blank: break;
            // Integers are printed exactly, without passing through double.
            case ExportCell::Kind::Integer: line += QByteArray::number(cell.integer); break;
            // general uses neither exponent form nor thousands separators, so the field reads back
            // as the same number.
            case ExportCell::Kind::Number: line += SheetText::general(cell.number).toUtf8(); break;
            case ExportCell::Kind::Text:
            // The guard runs before quoting, so anything it adds is quoted along with the text.
            case ExportCell::Kind::DateTime: line += quoted(FormulaGuard::guarded(cell.text)); break;
            }
        }
        // Every row ends with CR LF, the last one included.
        line += "\r\n";
        return write(line);
    }

    bool finish() override
    {
        if (!m_file.flush())
            return fail(m_file.errorString());
        m_file.close();
        return true;
    }

    static QByteArray quoted(const QString &text)
    {
        QByteArray bytes = text.toUtf8();
        // Quoted when the text holds a comma, a quote or a line break, or starts or ends with a
        // space that a reader could trim; for example, the text space a"b becomes " a""b", with
        // each inner quote doubled.
        if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')
            || (!bytes.isEmpty() && (bytes.front() == ' ' || bytes.back() == ' '))) {
            bytes.replace("\"", "\"\"");
            bytes = '"' + bytes + '"';
        }
        return bytes;
    }

private:
    bool write(const QByteArray &bytes)
    {
        // A short write counts as a failure, just as an error does.
        return m_file.write(bytes) == bytes.size() || fail(m_file.errorString());
    }

    QFile m_file;
};

} // namespace

std::unique_ptr<SheetWriter> SheetWriter::create(Format format)
{
    switch (format) {
    case Format::XlsStream: return std::make_unique<XlsStreamWriter>();
    case Format::Xlsx: return std::make_unique<XlsxWriter>();
    case Format::Csv: return std::make_unique<CsvWriter>();
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

int SheetWriter::maxRows(Format format)
{
    switch (format) {
    case Format::XlsStream: return BiffStreamWriter::MaxRows;
    // The row limit of an .xlsx worksheet.
    case Format::Xlsx: return 1048576;
    // CSV has no row limit of its own.
    case Format::Csv: return std::numeric_limits<int>::max();
    }
    return 0;
}
