/*
 * Reads the shown worksheet of an .xlsx package into SheetCells. readXlsx finds the workbook part
 * through the package relationships and reads its sheet list, active tab and date system. It then
 * reads the workbook's relationships to reach the sheet, the styles and the shared strings.
 * NumberFormats and SharedStrings must be filled before SheetReader starts, because each cell
 * looks up its style index and string index as it closes. SheetReader keeps the current row,
 * column and cell text between XML callbacks and checks the WorkbookLimits along the way; on any
 * refusal, the cells gathered so far are dropped.
 */
#include "OpcPackage.h"
#include "SheetText.h"
#include "WorkbookFormats.h"
#include "XmlPart.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <string>
#include <vector>

// .xlsx read in one pass over each part as it inflates: the workbook and its relationships,
// the number formats, the shared strings, then the cells of the shown sheet straight into
// SheetCells. Nothing of a part is held beyond what the cells keep.

namespace {

using namespace WorkbookFormats;

bool readSmallXml(const OpcPackage &package, const QString &name, const XmlHandlers &handlers, QString *error)
{
    // Every part other than the sheet and the shared strings is held to OtherPartBytes, and its
    // name also serves as the label passed along with it.
    return XmlPart::read(package, name, WorkbookLimits::OtherPartBytes, name, handlers, error);
}

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Where the relationships of a part are kept: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels",
// those of the package (source "") in "_rels/.rels".
QString relationshipsOf(const QString &part)
{
    // For the package source "", slash is -1, so the result is "_rels/" + "" + ".rels".
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A target as the package names it: absolute from the root, or relative to its source part.
QString resolve(const QString &source, const QString &target)
{
    // A leading '/' is dropped, so "/xl/styles.xml" names "xl/styles.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const int slash = source.lastIndexOf(QLatin1Char('/'));
    // cleanPath folds "..": the target "../media/a.png" from "xl/workbook.xml" gives
    // "media/a.png".
    return QDir::cleanPath(source.left(slash + 1) + target);
}

struct Relationship
{
    QString type;   // the last word of its type: "worksheet", "sharedStrings"
    QString target;
};

bool readRelationships(const OpcPackage &package, const QString &source, QHash<QString, Relationship> *relationships,
                       QString *error)
{
    const QString name = relationshipsOf(source);
    // A part without relationships is not an error; the map just stays empty.
    if (!package.contains(name))
        return true;
    XmlHandlers handlers;
    handlers.start = [&](std::string_view element, const XmlAttributes &attributes) {
        // External targets are not parts of the package, so they are skipped.
        if (element != "Relationship" || attributes.value("TargetMode") == "External")
            return true;
        const QString type = text(attributes.value("Type"));
        // Keyed by Id, and a later entry with the same Id replaces the earlier one.
        relationships->insert(text(attributes.value("Id")),
                              {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1), resolve(source, text(attributes.value("Target")))});
        return true;
    };
    return readSmallXml(package, name, handlers, error);
}

QString workbookPart(const OpcPackage &package, QString *error)
{
    QHash<QString, Relationship> root;
    if (!readRelationships(package, QString(), &root, error))
        return QString();
    // The root map has no set order, so when several officeDocument relationships have existing
    // targets, any of them may be the one chosen.
    for (const Relationship &relationship : std::as_const(root)) {
        if (relationship.type == QLatin1String("officeDocument") && package.contains(relationship.target))
            return relationship.target;
    }
    // An empty result comes only from a read error; otherwise a package without a usable
    // officeDocument falls back to the usual name.
    return QStringLiteral("xl/workbook.xml");
}

// The number format of each cell format (xf), parsed once.
class NumberFormats
{
public:
    bool read(const OpcPackage &package, const QString &part, QString *error)
    {
        QHash<int, QString> codes;
        // The names of the open elements, so an xf is taken only inside cellXfs and not inside
        // cellStyleXfs.
        std::vector<std::string> open;
        XmlHandlers handlers;
        handlers.start = [&](std::string_view name, const XmlAttributes &attributes) {
            if (name == "numFmt") {
                // Custom codes are collected as they arrive, and numFmts comes before cellXfs in
                // the part, so each xf finds its code. A missing numFmtId reads as 0.
                codes.insert(QByteArrayView(attributes.value("numFmtId")).toInt(), text(attributes.value("formatCode")));
            } else if (name == "xf" && !open.empty() && open.back() == "cellXfs") {
                const int id = QByteArrayView(attributes.value("numFmtId")).toInt();
                // Built-in formats have no code of their own in the file.
                m_formats.push_back(SheetText::parseFormatCode(codes.contains(id) ? codes.value(id) : SheetText::builtInFormatCode(id)));
            }
            open.emplace_back(name);
            return true;
        };
        handlers.end = [&](std::string_view) {
            // Every start pushes a name, so each end pops the name it closes.
            open.pop_back();
            return true;
        };
        return readSmallXml(package, part, handlers, error);
    }

    SheetText::NumberFormat format(qsizetype xf) const
    {
        // An index outside the table, negative or past its end, gets the General format.
        return xf >= 0 && size_t(xf) < m_formats.size() ? m_formats[size_t(xf)] : SheetText::NumberFormat{};
    }

private:
    std::vector<SheetText::NumberFormat> m_formats;
};

// The text of a cell or shared string as it arrives in pieces, counted in characters as
// QString counts them against the limit of one cell.
class CellText
{
public:
    void clear()
    {
        m_text.clear();
        m_characters = 0;
    }
    // False once the text is longer than a cell may be.
    bool append(std::string_view piece)
    {
        m_text += piece;
        // Counted in UTF-16 units as the text arrives, so an overlong cell is refused before it is
        // complete.
        m_characters += XmlPart::utf16Length(piece);
        // Exactly 32,767 units still passes, and the next unit fails.
        return m_characters <= WorkbookLimits::CellCharacters;
    }
    const std::string &text() const { return m_text; }
    qsizetype characters() const { return m_characters; }

private:
    std::string m_text;
    qsizetype m_characters = 0;
};

// The shared strings in one UTF-8 buffer; rich-text runs are joined, phonetic runs left out.
class SharedStrings
{
public:
    bool read(const OpcPackage &package, const QString &part, QString *error)
    {
        // Room for the texts at once: a large part's buffers grown step by step are copied
        // again and again. They take less than the part's markup around them.
        const qint64 bytes = std::min(package.partSize(part), WorkbookLimits::SharedStringBytes);
        // For a 48 MB part this reserves 24 MB of text and 2,097,152 starts.
        m_buffer.reserve(size_t(bytes / 2));
        m_starts.reserve(size_t(bytes / 24));
        // The depth of rPh elements: text inside a phonetic run is left out, even though it also
        // sits in t elements.
        int phonetic = 0;
        bool inText = false;
        CellText text;
        XmlHandlers handlers;
        handlers.start = [&](std::string_view name, const XmlAttributes &) {
            if (name == "si") {
                text.clear();
            } else if (name == "rPh") {
                ++phonetic;
            } else if (name == "t") {
                // A t counts only when it is outside every rPh.
                inText = phonetic == 0;
            }
            return true;
        };
        handlers.text = [&](std::string_view piece) {
            // Pieces outside a t, or within an rPh, are ignored; a piece that pushes the string
            // past the cell limit stops the read.
            if (!inText || text.append(piece))
                return true;
            if (error)
                *error = tooLongCellText();
            return false;
        };
        handlers.end = [&](std::string_view name) {
            if (name == "t") {
                inText = false;
            } else if (name == "rPh") {
                --phonetic;
            } else if (name == "si") {
                // The limit is checked before the string is stored, so at most SharedStrings
                // entries are kept.
                if (qint64(m_starts.size()) >= WorkbookLimits::SharedStrings) {
                    if (error)
                        *error = tooLargeText(QStringLiteral("共享字符串超过 %1 个").arg(WorkbookLimits::SharedStrings));
                    return false;
                }
                // Strings are stored back to back: each start marks where one string begins, and
                // the next start marks where it ends.
                m_starts.push_back(m_buffer.size());
                m_buffer += text.text();
            }
            return true;
        };
        return XmlPart::read(package, part, WorkbookLimits::SharedStringBytes, QStringLiteral("共享字符串"), handlers, error);
    }

    size_t count() const { return m_starts.size(); }
    std::string_view text(size_t index) const
    {
        // The last string runs to the end of the buffer. index must be below count().
        const size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_buffer.size();
        return std::string_view(m_buffer).substr(m_starts[index], end - m_starts[index]);
    }

private:
    std::string m_buffer;
    std::vector<size_t> m_starts;
};

// "XFD1048576" -> column 16383 and row 1048575; false when it is no cell reference.
bool parseReference(std::string_view reference, qint64 *row, qint64 *column)
{
    qint64 c = 0;
    qint64 r = 0;
    size_t i = 0;
    const auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    for (; i < reference.size() && letter(reference[i]); ++i) {
        // & ~0x20 turns lower case into upper case, so a1 and A1 are the same; each letter counts
        // from 1 to 26.
        c = c * 26 + ((reference[i] & ~0x20) - 'A' + 1);
        // Past 16384 the loop stops while still on a letter, so no digits are read and the caller
        // refuses the column that is left over.
        if (c > WorkbookLimits::Columns)
            break;
    }
    for (; i < reference.size() && reference[i] >= '0' && reference[i] <= '9'; ++i) {
        r = r * 10 + (reference[i] - '0');
        // Rows work the same way: a number past 1048576 stops early and still leaves a row beyond
        // the limit for the caller to refuse.
        if (r > WorkbookLimits::Rows)
            break;
    }
    *column = c - 1;
    *row = r - 1;
    // A reference without letters is not a cell reference; one without digits gives row -1.
    return c > 0;
}

// The cells of one worksheet, turned into the texts the sheet displays as they arrive.
class SheetReader
{
public:
    SheetReader(SheetCells &cells, const SharedStrings &strings, const NumberFormats &formats, QDate origin)
        : m_cells(cells), m_strings(strings), m_formats(formats), m_origin(origin)
    {
    }

    bool read(const OpcPackage &package, const QString &part, QString *error)
    {
        m_error = error;
        XmlHandlers handlers;
        handlers.start = [this](std::string_view name, const XmlAttributes &attributes) { return start(name, attributes); };
        handlers.end = [this](std::string_view name) { return end(name); };
        handlers.text = [this](std::string_view text) { return characters(text); };
        return XmlPart::read(package, part, WorkbookLimits::SheetBytes, QStringLiteral("工作表"), handlers, error);
    }

private:
    enum class CellType { Number, Shared, Inline, Text, Boolean, Date };

    bool refuse(const QString &text)
    {
        if (m_error)
            *m_error = text;
        return false;
    }

    bool characters(std::string_view text)
    {
        // Text inside v goes to the value, and text inside t goes to the inline string, but only
        // outside rPh; all other text is ignored.
        CellText *into = m_inValue ? &m_value : m_inText && m_phonetic == 0 ? &m_inline : nullptr;
        if (!into || into->append(text))
            return true;
        return refuse(tooLongCellText());
    }

    static CellType cellType(std::string_view type)
    {
        if (type == "s")
            return CellType::Shared;
        if (type == "inlineStr")
            return CellType::Inline;
        if (type == "str" || type == "e")
            return CellType::Text;
        if (type == "b")
            return CellType::Boolean;
        if (type == "d")
            return CellType::Date;
        return CellType::Number;
    }

    bool start(std::string_view name, const XmlAttributes &attributes)
    {
        if (name == "row") {
            const std::string_view r = attributes.value("r");
            // r is 1-based, and a row without r follows the previous one, so a first row without
            // r, with m_row still at -1, becomes row 0.
            m_row = r.empty() ? m_row + 1 : QByteArrayView(r).toLongLong() - 1;
            // Cells without r then start at column 0 of the row.
            m_column = -1;
            if (m_row >= WorkbookLimits::Rows)
                return refuse(tooManyRowsText());
        } else if (name == "c") {
            qint64 row = m_row;
            qint64 column = m_column + 1;
            const std::string_view reference = attributes.value("r");
            // When the reference has no letters, only the column falls back to following the
            // previous cell; the row taken from its digits stays.
            if (!reference.empty() && !parseReference(reference, &row, &column))
                column = m_column + 1;
            if (row < 0)
                row = std::max<qint64>(m_row, 0);
            if (row >= WorkbookLimits::Rows)
                return refuse(tooManyRowsText());
            if (column >= WorkbookLimits::Columns)
                return refuse(tooManyColumnsText());
            // Every c element counts, empty ones included.
            if (++m_cellCount > WorkbookLimits::Cells)
                return refuse(tooManyCellsText());
            m_row = row;
            m_column = column;
            m_type = cellType(attributes.value("t"));
            // A missing s reads as 0, the first cell format.
            m_xf = QByteArrayView(attributes.value("s")).toLongLong();
            // Both texts are cleared for each cell, so nothing of the previous cell carries over.
            m_value.clear();
            m_inline.clear();
        } else if (name == "v") {
            m_inValue = true;
        } else if (name == "t") {
            m_inText = true;
        } else if (name == "rPh") {
            ++m_phonetic;
        }
        return true;
    }

    bool end(std::string_view name)
    {
        if (name == "v")
            m_inValue = false;
        else if (name == "t")
            m_inText = false;
        else if (name == "rPh")
            --m_phonetic;
        else if (name == "c")
            return cell();
        return true;
    }

    bool cell()
    {
        // Both values fit in int, because start refuses rows and columns beyond the limits.
        const int row = int(m_row);
        const int column = int(m_column);
        const QByteArrayView value(m_value.text());
        switch (m_type) {
        case CellType::Shared: {
            bool ok = false;
            const qulonglong index = value.trimmed().toULongLong(&ok);
            // An index that is not a number, or that lies past the table, leaves the cell unset.
            if (ok && index < m_strings.count()) {
                const std::string_view text = m_strings.text(size_t(index));
                // The charge comes before the store, so a text past the sheet's limit is never
                // placed in a cell.
                if (!charge(qint64(text.size())))
                    return false;
                m_cells.setUtf8Text(row, column, text);
            }
            return true;
        }
        case CellType::Inline:
        case CellType::Text: {
            // Inline strings gather in m_inline from t elements, while formula strings and errors
            // gather in m_value from v.
            const CellText &text = m_type == CellType::Inline ? m_inline : m_value;
            if (!charge(text.characters()))
                return false;
            m_cells.setUtf8Text(row, column, text.text());
            return true;
        }
        default: break;
        }
        QString text;
        if (m_type == CellType::Boolean) {
            if (!value.isEmpty())
                text = value.trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (m_type == CellType::Date) {
            // A d cell holds an ISO 8601 moment, and its milliseconds become the fraction of the
            // second.
            const QDateTime at = QDateTime::fromString(QString::fromUtf8(value.trimmed()), Qt::ISODateWithMs);
            if (at.isValid())
                text = SheetText::dateTime(at.date().year(), at.date().month(), at.date().day(), at.time().hour(),
                                           at.time().minute(), at.time().second() + at.time().msec() / 1000.0);
        } else {
            bool ok = false;
            // Cells of type n, of any unknown type or with no type at all are numbers; a value
            // that does not parse gives an empty text.
            const double number = value.toDouble(&ok);
            if (ok)
                text = SheetText::number(number, m_formats.format(m_xf), m_origin);
        }
        if (!charge(text.size()))
            return false;
        m_cells.setText(row, column, text);
        return true;
    }

    // The texts the cells keep, counted against their limit.
    bool charge(qint64 characters)
    {
        // A running total over every cell of the sheet, not a count per cell.
        m_characters += characters;
        if (m_characters > WorkbookLimits::TextCharacters)
            return refuse(tooMuchTextText());
        return true;
    }

    SheetCells &m_cells;
    const SharedStrings &m_strings;
    const NumberFormats &m_formats;
    const QDate m_origin;
    QString *m_error = nullptr;

    // Starts before the first row, so that a row without r becomes row 0.
    qint64 m_row = -1;
    qint64 m_column = -1;
    qint64 m_cellCount = 0;
    qint64 m_characters = 0;
    CellType m_type = CellType::Number;
    qint64 m_xf = 0;
    CellText m_value;
    CellText m_inline;
    bool m_inValue = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

// What the workbook part says: its sheets in order, the one it shows, its date system.
struct WorkbookPart
{
    QStringList sheetIds;
    // Stays 0 when the workbook has no view or the view names no active tab.
    int activeTab = 0;
    QDate origin = SheetText::excelOrigin();

    bool read(const OpcPackage &package, const QString &part, QString *error)
    {
        XmlHandlers handlers;
        handlers.start = [this](std::string_view name, const XmlAttributes &attributes) {
            if (name == "sheet") {
                // Kept in the workbook's sheet order; each id is the key of one of the workbook
                // part's relationships.
                sheetIds << text(attributes.value("id"));
            } else if (name == "workbookView") {
                activeTab = QByteArrayView(attributes.value("activeTab")).toInt();
            } else if (name == "workbookPr") {
                const std::string_view date1904 = attributes.value("date1904");
                // Either spelling of XML true moves day 0 of serial numbers to 1904-01-01.
                if (date1904 == "1" || date1904 == "true")
                    origin = QDate(1904, 1, 1);
            }
            return true;
        };
        return readSmallXml(package, part, handlers, error);
    }
};

} // namespace

namespace WorkbookFormats
{

bool isXlsx(const OpcPackage &package)
{
    // Either part is enough; a package with neither goes to liborcus.
    return package.contains(QStringLiteral("xl/workbook.xml")) || package.contains(QStringLiteral("[Content_Types].xml"));
}

bool readXlsx(const OpcPackage &package, SheetCells &cells, QString *error)
{
    const QString workbookName = workbookPart(package, error);
    if (workbookName.isEmpty())
        return false;
    WorkbookPart workbook;
    QHash<QString, Relationship> relationships;
    if (!workbook.read(package, workbookName, error) || !readRelationships(package, workbookName, &relationships, error))
        return false;
    if (workbook.sheetIds.isEmpty()) {
        if (error)
            *error = damagedText(QStringLiteral("没有工作表"));
        return false;
    }
    // An active tab outside the list falls back to the first sheet: with three sheets, activeTab 5
    // reads sheet 0.
    const int chosen = workbook.activeTab > 0 && workbook.activeTab < workbook.sheetIds.size() ? workbook.activeTab : 0;
    const Relationship sheet = relationships.value(workbook.sheetIds[chosen]);
    if (sheet.target.isEmpty() || !package.contains(sheet.target)) {
        if (error)
            *error = damagedText(QStringLiteral("没有工作表"));
        return false;
    }

    NumberFormats formats;
    SharedStrings strings;
    // Styles and shared strings are both read before any cell. Without them the tables stay empty,
    // so every cell gets General and no shared index resolves.
    for (const Relationship &relationship : std::as_const(relationships)) {
        if (relationship.type == QLatin1String("styles") && package.contains(relationship.target)
            && !formats.read(package, relationship.target, error))
            return false;
        if (relationship.type == QLatin1String("sharedStrings") && package.contains(relationship.target)
            && !strings.read(package, relationship.target, error))
            return false;
    }
    // The same for the cells: a cell takes a few dozen bytes of markup, its text is shorter.
    const qint64 sheetBytes = std::min(package.partSize(sheet.target), WorkbookLimits::SheetBytes);
    // For a 24 MB sheet this reserves 1,048,576 cells and 6,291,456 characters, each capped by its
    // limit.
    cells.reserve(int(std::min(sheetBytes / 24, WorkbookLimits::Cells)), std::min(sheetBytes / 4, WorkbookLimits::TextCharacters));
    SheetReader reader(cells, strings, formats, workbook.origin);
    if (!reader.read(package, sheet.target, error)) {
        // A refused sheet leaves cells empty rather than half-filled.
        cells = SheetCells();
        return false;
    }
    // Reached only once the whole sheet has been read.
    cells.finish();
    return true;
}

} // namespace WorkbookFormats
