#include "OpcPackage.h"
#include "SheetText.h"
#include "WorkbookFormats.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <functional>
#include <string>
#include <vector>

// .xlsx read in one pass over each part as it inflates: the workbook and its relationships,
// the number formats, the shared strings, then the cells of the shown sheet straight into
// SheetCells. Nothing of a part is held beyond what the cells keep.

namespace {

using namespace WorkbookFormats;

// Reads a part's XML as it inflates; handle sees each token and returns false (with error
// set) to refuse the part. Document type declarations are refused: they alone can define
// entities, which expand a few bytes into gigabytes or reach for other files. The reader
// holds a text or tag whole until it ends, so a part whose markup stops for long is refused
// before it is handed on.
bool readXml(const OpcPackage &package, const QString &name, qint64 limit, const QString &what,
             const std::function<bool(QXmlStreamReader &)> &handle, QString *error)
{
    QXmlStreamReader xml;
    bool refused = false;
    const auto drain = [&]() {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return true;
            if (xml.hasError()) {
                refused = true;
                if (error)
                    *error = damagedText(QStringLiteral("%1：%2").arg(name, xml.errorString()));
                return false;
            }
            if (token == QXmlStreamReader::DTD) {
                refused = true;
                if (error)
                    *error = tooLargeText(QStringLiteral("%1含有文档类型定义 (DTD)，不予读取").arg(what));
                return false;
            }
            if (token == QXmlStreamReader::EndDocument)
                return false;
            if (!handle(xml)) {
                refused = true;
                return false;
            }
        }
    };
    qint64 gap = 0;
    if (!package.read(name, limit, what, [&](QByteArrayView piece) {
            for (const char c : piece) {
                gap = c == '<' ? 0 : gap + 1;
                if (gap > WorkbookLimits::MarkupGapBytes) {
                    refused = true;
                    if (error)
                        *error = tooLargeText(QStringLiteral("%1中有一段文字或标记超过 %2 MB").arg(what).arg(WorkbookLimits::MarkupGapBytes / WorkbookLimits::MB));
                    return false;
                }
            }
            xml.addData(piece.toByteArray());
            return drain();
        }, error))
        return false;
    if (refused)
        return false;
    if (!xml.atEnd() || xml.hasError()) {
        if (error)
            *error = damagedText(QStringLiteral("%1 不完整").arg(name));
        return false;
    }
    return true;
}

bool readSmallXml(const OpcPackage &package, const QString &name, const std::function<void(QXmlStreamReader &)> &handle,
                  QString *error)
{
    return readXml(package, name, WorkbookLimits::OtherPartBytes, name, [&](QXmlStreamReader &xml) {
        handle(xml);
        return true;
    }, error);
}

// Where the relationships of a part are kept: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels",
// those of the package (source "") in "_rels/.rels".
QString relationshipsOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A target as the package names it: absolute from the root, or relative to its source part.
QString resolve(const QString &source, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    const int slash = source.lastIndexOf(QLatin1Char('/'));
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
    if (!package.contains(name))
        return true;
    return readSmallXml(package, name, [&](QXmlStreamReader &xml) {
        if (xml.tokenType() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
            return;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            return;
        const QString type = attributes.value(QLatin1String("Type")).toString();
        relationships->insert(attributes.value(QLatin1String("Id")).toString(),
                              {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                               resolve(source, attributes.value(QLatin1String("Target")).toString())});
    }, error);
}

QString workbookPart(const OpcPackage &package, QString *error)
{
    QHash<QString, Relationship> root;
    if (!readRelationships(package, QString(), &root, error))
        return QString();
    for (const Relationship &relationship : std::as_const(root)) {
        if (relationship.type == QLatin1String("officeDocument") && package.contains(relationship.target))
            return relationship.target;
    }
    return QStringLiteral("xl/workbook.xml");
}

// The number format of each cell format (xf), parsed once.
class NumberFormats
{
public:
    bool read(const OpcPackage &package, const QString &part, QString *error)
    {
        QHash<int, QString> codes;
        QStringList open;
        return readSmallXml(package, part, [&](QXmlStreamReader &xml) {
            if (xml.tokenType() == QXmlStreamReader::EndElement) {
                open.removeLast();
                return;
            }
            if (xml.tokenType() != QXmlStreamReader::StartElement)
                return;
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == QLatin1String("numFmt")) {
                codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(), attributes.value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("xf") && !open.isEmpty() && open.last() == QLatin1String("cellXfs")) {
                const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                // Built-in formats have no code of their own in the file.
                m_formats.push_back(SheetText::parseFormatCode(codes.contains(id) ? codes.value(id) : SheetText::builtInFormatCode(id)));
            }
            open.append(name.toString());
        }, error);
    }

    SheetText::NumberFormat format(qsizetype xf) const
    {
        return xf >= 0 && size_t(xf) < m_formats.size() ? m_formats[size_t(xf)] : SheetText::NumberFormat{};
    }

private:
    std::vector<SheetText::NumberFormat> m_formats;
};

// The shared strings in one UTF-8 buffer; rich-text runs are joined, phonetic runs left out.
class SharedStrings
{
public:
    bool read(const OpcPackage &package, const QString &part, QString *error)
    {
        int phonetic = 0;
        bool inText = false;
        QString text;
        return readXml(package, part, WorkbookLimits::SharedStringBytes, QStringLiteral("共享字符串"), [&](QXmlStreamReader &xml) {
            switch (xml.tokenType()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == QLatin1String("si"))
                    text.clear();
                else if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t"))
                    inText = phonetic == 0;
                break;
            case QXmlStreamReader::Characters:
                if (inText)
                    text += xml.text();
                if (text.size() > WorkbookLimits::CellCharacters) {
                    if (error)
                        *error = tooLongCellText();
                    return false;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == QLatin1String("t")) {
                    inText = false;
                } else if (xml.name() == QLatin1String("rPh")) {
                    --phonetic;
                } else if (xml.name() == QLatin1String("si")) {
                    if (qint64(m_starts.size()) >= WorkbookLimits::SharedStrings) {
                        if (error)
                            *error = tooLargeText(QStringLiteral("共享字符串超过 %1 个").arg(WorkbookLimits::SharedStrings));
                        return false;
                    }
                    m_starts.push_back(m_buffer.size());
                    m_buffer += text.toStdString();
                }
                break;
            default: break;
            }
            return true;
        }, error);
    }

    size_t count() const { return m_starts.size(); }
    std::string_view text(size_t index) const
    {
        const size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_buffer.size();
        return std::string_view(m_buffer).substr(m_starts[index], end - m_starts[index]);
    }

private:
    std::string m_buffer;
    std::vector<size_t> m_starts;
};

// "XFD1048576" -> column 16383 and row 1048575; false when it is no cell reference.
bool parseReference(QStringView reference, qint64 *row, qint64 *column)
{
    qint64 c = 0;
    qint64 r = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        c = c * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        if (c > WorkbookLimits::Columns)
            break;
    }
    for (; i < reference.size() && reference[i].isDigit(); ++i) {
        r = r * 10 + reference[i].digitValue();
        if (r > WorkbookLimits::Rows)
            break;
    }
    *column = c - 1;
    *row = r - 1;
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
        return readXml(package, part, WorkbookLimits::SheetBytes, QStringLiteral("工作表"),
                       [this](QXmlStreamReader &xml) { return token(xml); }, error);
    }

private:
    bool refuse(const QString &text)
    {
        if (m_error)
            *m_error = text;
        return false;
    }

    bool token(QXmlStreamReader &xml)
    {
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: return start(xml);
        case QXmlStreamReader::Characters:
            if (m_inValue)
                m_value += xml.text();
            else if (m_inText && m_phonetic == 0)
                m_inline += xml.text();
            if (m_value.size() > WorkbookLimits::CellCharacters || m_inline.size() > WorkbookLimits::CellCharacters)
                return refuse(tooLongCellText());
            return true;
        case QXmlStreamReader::EndElement: return end(xml.name());
        default: return true;
        }
    }

    bool start(QXmlStreamReader &xml)
    {
        const QStringView name = xml.name();
        if (name == QLatin1String("row")) {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            m_row = r.isEmpty() ? m_row + 1 : r.toLongLong() - 1;
            m_column = -1;
            if (m_row >= WorkbookLimits::Rows)
                return refuse(tooManyRowsText());
        } else if (name == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            qint64 row = m_row;
            qint64 column = m_column + 1;
            const QStringView reference = attributes.value(QLatin1String("r"));
            if (!reference.isEmpty() && !parseReference(reference, &row, &column))
                column = m_column + 1;
            if (row < 0)
                row = std::max<qint64>(m_row, 0);
            if (row >= WorkbookLimits::Rows)
                return refuse(tooManyRowsText());
            if (column >= WorkbookLimits::Columns)
                return refuse(tooManyColumnsText());
            if (++m_cellCount > WorkbookLimits::Cells)
                return refuse(tooManyCellsText());
            m_row = row;
            m_column = column;
            m_type = attributes.value(QLatin1String("t")).toString();
            m_xf = attributes.value(QLatin1String("s")).toLongLong();
            m_value.clear();
            m_inline.clear();
        } else if (name == QLatin1String("v")) {
            m_inValue = true;
        } else if (name == QLatin1String("t")) {
            m_inText = true;
        } else if (name == QLatin1String("rPh")) {
            ++m_phonetic;
        }
        return true;
    }

    bool end(QStringView name)
    {
        if (name == QLatin1String("v"))
            m_inValue = false;
        else if (name == QLatin1String("t"))
            m_inText = false;
        else if (name == QLatin1String("rPh"))
            --m_phonetic;
        else if (name == QLatin1String("c"))
            return cell();
        return true;
    }

    bool cell()
    {
        const int row = int(m_row);
        const int column = int(m_column);
        qint64 length = 0;
        if (m_type == QLatin1String("s")) {
            bool ok = false;
            const qulonglong index = m_value.trimmed().toULongLong(&ok);
            if (ok && index < m_strings.count()) {
                const std::string_view text = m_strings.text(size_t(index));
                length = qint64(text.size());
                if (!charge(length))
                    return false;
                m_cells.setUtf8Text(row, column, text);
            }
            return true;
        }
        QString text;
        if (m_type == QLatin1String("inlineStr")) {
            text = m_inline;
        } else if (m_type == QLatin1String("str") || m_type == QLatin1String("e")) {
            text = m_value;
        } else if (m_type == QLatin1String("b")) {
            if (!m_value.isEmpty())
                text = m_value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (m_type == QLatin1String("d")) {
            const QDateTime at = QDateTime::fromString(m_value.trimmed(), Qt::ISODateWithMs);
            if (at.isValid())
                text = SheetText::dateTime(at.date().year(), at.date().month(), at.date().day(), at.time().hour(),
                                           at.time().minute(), at.time().second() + at.time().msec() / 1000.0);
        } else {
            bool ok = false;
            const double number = m_value.trimmed().toDouble(&ok);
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

    qint64 m_row = -1;
    qint64 m_column = -1;
    qint64 m_cellCount = 0;
    qint64 m_characters = 0;
    QString m_type;
    qint64 m_xf = 0;
    QString m_value;
    QString m_inline;
    bool m_inValue = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

// What the workbook part says: its sheets in order, the one it shows, its date system.
struct WorkbookPart
{
    QStringList sheetIds;
    int activeTab = 0;
    QDate origin = SheetText::excelOrigin();

    bool read(const OpcPackage &package, const QString &part, QString *error)
    {
        return readSmallXml(package, part, [this](QXmlStreamReader &xml) {
            if (xml.tokenType() != QXmlStreamReader::StartElement)
                return;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (xml.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute &attribute : attributes) {
                    if (attribute.name() == QLatin1String("id"))
                        sheetIds << attribute.value().toString();
                }
            } else if (xml.name() == QLatin1String("workbookView")) {
                activeTab = attributes.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView date1904 = attributes.value(QLatin1String("date1904"));
                if (date1904 == QLatin1String("1") || date1904 == QLatin1String("true"))
                    origin = QDate(1904, 1, 1);
            }
        }, error);
    }
};

} // namespace

namespace WorkbookFormats
{

bool isXlsx(const OpcPackage &package)
{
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
    const int chosen = workbook.activeTab > 0 && workbook.activeTab < workbook.sheetIds.size() ? workbook.activeTab : 0;
    const Relationship sheet = relationships.value(workbook.sheetIds[chosen]);
    if (sheet.target.isEmpty() || !package.contains(sheet.target)) {
        if (error)
            *error = damagedText(QStringLiteral("没有工作表"));
        return false;
    }

    NumberFormats formats;
    SharedStrings strings;
    for (const Relationship &relationship : std::as_const(relationships)) {
        if (relationship.type == QLatin1String("styles") && package.contains(relationship.target)
            && !formats.read(package, relationship.target, error))
            return false;
        if (relationship.type == QLatin1String("sharedStrings") && package.contains(relationship.target)
            && !strings.read(package, relationship.target, error))
            return false;
    }
    SheetReader reader(cells, strings, formats, workbook.origin);
    if (!reader.read(package, sheet.target, error)) {
        cells = SheetCells();
        return false;
    }
    cells.finish();
    return true;
}

} // namespace WorkbookFormats
