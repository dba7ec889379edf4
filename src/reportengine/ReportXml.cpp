/*
 * Reads and writes report templates as XML. Reader walks the document once with a
 * QXmlStreamReader, filling a ReportTemplate and parking every element or attribute it does not
 * know in the extra fields, which Writer emits after the known ones. Attributes hands out an
 * element's attributes one by one so that what is left is exactly the unknown ones. Errors are
 * raised on the stream reader, which stops further reading, and read replaces the caller's
 * template only when the whole document parsed.
 */
#include "ReportXml.h"

#include <QBuffer>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The root element's name, checked on reading and written first.
const QString ReportElement = QStringLiteral("report");

// Templates are a few levels deep; the limit keeps a hostile file from exhausting the stack
// of the recursive reader (and of writing and freeing what it read).
constexpr int MaxDepth = 64;

struct FrameName
{
    int side;
    const char *name;
};
// Frame flag names in the order both reader and writer use; FrameAll is written as all four names.
constexpr FrameName frameNames[] = {
    {FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"}, {FrameBottom, "bottom"}};

// Rounds to four decimals before formatting: 12.34567 gives 12.3457 and 20.0 gives 20.
QString number(double value)
{
    // Millimetres to a tenth of a micron, without trailing zeros.
    return QString::number(qRound64(value * 10000) / 10000.0, 'g', 12);
}

void writeNode(QXmlStreamWriter &xml, const XmlNode &node)
{
    // A nameless node is a text run; anything else is written back with its attributes and
    // children in the order they were read.
    if (node.name.isEmpty()) {
        xml.writeCharacters(node.text);
        return;
    }
    xml.writeStartElement(node.name);
    xml.writeAttributes(node.attributes);
    for (const XmlNode &child : node.children)
        writeNode(xml, child);
    xml.writeEndElement();
}

// Attributes of an element, taken one by one; what is left over is kept.
class Attributes
{
public:
    explicit Attributes(const QXmlStreamAttributes &attributes) : m_rest(attributes) {}

    // Removes the first attribute with this qualified name and returns its value, so each name is
    // taken once. An absent attribute gives fallback, by default a null string, which lets callers
    // tell absence from an empty value.
    QString text(const QString &name, const QString &fallback = QString())
    {
        for (int i = 0; i < m_rest.size(); ++i) {
            if (m_rest[i].qualifiedName() == name) {
                const QString value = m_rest[i].value().toString();
                m_rest.remove(i);
                return value;
            }
        }
        return fallback;
    }
    double number(const QString &name, double fallback, bool *bad)
    {
        const QString value = text(name);
        if (value.isNull())
            return fallback;
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok) {
            *bad = true;
            m_badName = name;
        }
        return ok ? result : fallback;
    }
    bool flag(const QString &name, bool fallback)
    {
        const QString value = text(name);
        // Only true and 1 count as true; any other present value, such as yes, gives false.
        return value.isNull() ? fallback : (value == QLatin1String("true") || value == QLatin1String("1"));
    }
    // What text, number and flag have not taken: the attributes this version does not read.
    QXmlStreamAttributes rest() const { return m_rest; }
    QString badName() const { return m_badName; }

private:
    QXmlStreamAttributes m_rest;
    QString m_badName;
};

class Reader
{
public:
    explicit Reader(QIODevice &device) : m_xml(&device) {}

    // The root must be a report element; anything else, or input ending before any element, raises
    // an error unless the reader already holds one.
    bool read(ReportTemplate *report, QString *error)
    {
        if (!readProlog() || m_xml.name() != ReportElement) {
            if (!m_xml.hasError())
                m_xml.raiseError(QStringLiteral("不是报表模板"));
        } else {
            readReport(report);
        }
        // Every later step raises its error on m_xml, so this one check covers the prolog, the
        // structure and bad values, and the position is where reading stopped.
        if (m_xml.hasError()) {
            if (error)
                *error = QStringLiteral("第 %1 行第 %2 列: %3")
                             .arg(m_xml.lineNumber())
                             .arg(m_xml.columnNumber())
                             .arg(m_xml.errorString());
            return false;
        }
        return true;
    }

private:
    // Once raiseError is called, readNext returns Invalid and readNextStartElement returns false,
    // which ends every reading loop.
    void fail(const QString &what) { m_xml.raiseError(what); }

    // Up to the root element. A document type definition is refused: its entities could
    // expand a small file into a huge one, and templates never need them.
    bool readProlog()
    {
        // Stops at the first start element, which read then checks is a report.
        while (m_xml.readNext() != QXmlStreamReader::Invalid) {
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isDTD()) {
                fail(QStringLiteral("模板中不允许文档类型定义 (DTD)"));
                return false;
            }
        }
        return false;
    }

    // Reads the element the reader stands on, depth levels below the root, with everything
    // inside it, as it is.
    XmlNode readNode(int depth)
    {
        XmlNode node;
        // Name and attributes are taken before the depth check, so a node cut off there still
        // carries them.
        node.name = m_xml.qualifiedName().toString();
        node.attributes = m_xml.attributes();
        if (depth > MaxDepth) {
            fail(QStringLiteral("元素嵌套超过 %1 层").arg(MaxDepth));
            return node;
        }
        // Loops until this element's own end, because nested start elements are read recursively
        // and consume their end elements.
        while (m_xml.readNext() != QXmlStreamReader::Invalid) {
            if (m_xml.isEndElement())
                break;
            if (m_xml.isStartElement()) {
                node.children.push_back(readNode(depth + 1));
            } else if (m_xml.isCharacters() && !m_xml.isWhitespace()) {
                XmlNode text;
                text.text = m_xml.text().toString();
                node.children.push_back(text);
            }
        }
        return node;
    }

    // Wraps Attributes::number, raising an error that names the attribute when its value is not a
    // number; the fallback is returned either way.
    double measure(Attributes &attributes, const QString &name, double fallback)
    {
        bool bad = false;
        const double value = attributes.number(name, fallback, &bad);
        if (bad)
            fail(QStringLiteral("属性 %1 不是数字").arg(name));
        return value;
    }

    void readReport(ReportTemplate *report)
    {
        Attributes attributes(m_xml.attributes());
        // int() truncates, so a version of 2.7 reads as 2.
        report->version = int(measure(attributes, QStringLiteral("version"), ReportXml::FormatVersion));
        report->title = attributes.text(QStringLiteral("title"));
        report->extraAttributes = attributes.rest();
        // readNextStartElement returns false at the report's end element, which ends the loop.
        while (!m_xml.hasError() && m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page"))
                readPage(&report->page);
            else if (m_xml.name() == QLatin1String("band"))
                report->bands.push_back(readBand());
            else
                report->extraChildren.push_back(readNode(1));
        }
    }

    void readPage(ReportPage *page)
    {
        Attributes attributes(m_xml.attributes());
        // Width and height come first so that orientation, read after them, can turn the page: 210
        // by 297 with landscape becomes 297 by 210, and a missing orientation leaves the page as
        // sized.
        page->width = measure(attributes, QStringLiteral("width"), page->width);
        page->height = measure(attributes, QStringLiteral("height"), page->height);
        page->leftMargin = measure(attributes, QStringLiteral("left"), page->leftMargin);
        page->topMargin = measure(attributes, QStringLiteral("top"), page->topMargin);
        page->rightMargin = measure(attributes, QStringLiteral("right"), page->rightMargin);
        page->bottomMargin = measure(attributes, QStringLiteral("bottom"), page->bottomMargin);
        const QString orientation = attributes.text(QStringLiteral("orientation"));
        if (!orientation.isEmpty())
            page->setLandscape(orientation == QLatin1String("landscape"));
        page->extraAttributes = attributes.rest();
        // Checked after orientation, whose swap cannot change whether either side is positive.
        if (page->width <= 0 || page->height <= 0)
            fail(QStringLiteral("纸张大小无效"));
        // Moves the reader to the page's end element so the report loop continues with the next
        // sibling.
        m_xml.skipCurrentElement();
    }

    ReportBand readBand()
    {
        ReportBand band;
        Attributes attributes(m_xml.attributes());
        const QString type = attributes.text(QStringLiteral("type"));
        // On an unknown type the error is raised and the band keeps the default MasterData type.
        if (!ReportTemplate::bandTypeFromName(type, &band.type))
            fail(QStringLiteral("未知的带区类型 \"%1\"").arg(type));
        band.name = attributes.text(QStringLiteral("name"));
        band.height = measure(attributes, QStringLiteral("height"), band.height);
        band.dataSet = attributes.text(QStringLiteral("dataset"));
        band.extraAttributes = attributes.rest();
        // Every child element of a band is read as an item, known or not.
        while (!m_xml.hasError() && m_xml.readNextStartElement())
            band.items.push_back(readItem());
        return band;
    }

    ReportItem readItem()
    {
        ReportItem item;
        const auto name = m_xml.name();
        if (name == QLatin1String("text"))
            item.kind = ReportItem::Kind::Text;
        else if (name == QLatin1String("line"))
            item.kind = ReportItem::Kind::Line;
        else if (name == QLatin1String("rect"))
            item.kind = ReportItem::Kind::Rect;
        else if (name == QLatin1String("picture"))
            item.kind = ReportItem::Kind::Picture;
        else {
            // An unknown element is kept whole and none of its attributes are interpreted.
            item.kind = ReportItem::Kind::Unknown;
            item.unknown = readNode(2);
            return item;
        }
        Attributes attributes(m_xml.attributes());
        item.name = attributes.text(QStringLiteral("name"));
        // Missing position or size attributes default to 0.
        const double left = measure(attributes, QStringLiteral("left"), 0);
        const double top = measure(attributes, QStringLiteral("top"), 0);
        const double width = measure(attributes, QStringLiteral("width"), 0);
        const double height = measure(attributes, QStringLiteral("height"), 0);
        item.geometry = QRectF(left, top, width, height);
        item.fontFamily = attributes.text(QStringLiteral("font"), item.fontFamily);
        // The size is truncated to an int: 10.9 gives 10.
        item.fontSize = int(measure(attributes, QStringLiteral("size"), item.fontSize));
        item.bold = attributes.flag(QStringLiteral("bold"), false);
        item.wordWrap = attributes.flag(QStringLiteral("wrap"), true);
        item.lineWidth = measure(attributes, QStringLiteral("lineWidth"), item.lineWidth);
        const QString align = attributes.text(QStringLiteral("align"));
        // Unknown or missing alignment and fit values fall back to Left, Top and Clip.
        item.hAlign = align == QLatin1String("center") ? ReportItem::HAlign::Center
                    : align == QLatin1String("right")  ? ReportItem::HAlign::Right
                                                       : ReportItem::HAlign::Left;
        const QString valign = attributes.text(QStringLiteral("valign"));
        item.vAlign = valign == QLatin1String("center") ? ReportItem::VAlign::Center
                    : valign == QLatin1String("bottom") ? ReportItem::VAlign::Bottom
                                                        : ReportItem::VAlign::Top;
        const QString fit = attributes.text(QStringLiteral("fit"));
        item.fit = fit == QLatin1String("grow")   ? ReportItem::Fit::Grow
                 : fit == QLatin1String("shrink") ? ReportItem::Fit::Shrink
                                                  : ReportItem::Fit::Clip;
        const QString frame = attributes.text(QStringLiteral("frame"));
        // A space-separated list: left bottom gives 1 | 8 = 9, all gives 15, unknown words are
        // ignored and repeated ones change nothing.
        for (const QString &side : frame.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (side == QLatin1String("all"))
                item.frame = FrameAll;
            for (const auto &entry : frameNames) {
                if (side == QLatin1String(entry.name))
                    item.frame |= entry.side;
            }
        }
        // Taken after every known attribute has been read, so only unknown ones remain.
        item.extraAttributes = attributes.rest();
        QStringList runs;
        // Child elements are consumed whole by readNode, so the first end element met here is the
        // item's own.
        while (m_xml.readNext() != QXmlStreamReader::Invalid && !m_xml.isEndElement()) {
            if (m_xml.isStartElement())
                item.extraChildren.push_back(readNode(3));
            else if (m_xml.isCharacters())
                runs << m_xml.text().toString();
        }
        // Blanks are the text's own, unless they only lay out elements of a newer version.
        if (!item.extraChildren.empty())
            runs.removeIf([](const QString &run) { return run.trimmed().isEmpty(); });
        // For a picture the joined content is decoded from base64; for lines and rects it is
        // dropped.
        const QString content = runs.join(QString());
        if (item.kind == ReportItem::Kind::Text)
            item.text = content;
        else if (item.kind == ReportItem::Kind::Picture)
            item.picture = QByteArray::fromBase64(content.toLatin1());
        // Lines, rects and pictures keep the default size unless the file gives one, since only
        // texts write a size.
        if (item.fontSize <= 0)
            fail(QStringLiteral("字号无效"));
        return item;
    }

    QXmlStreamReader m_xml;
};

class Writer
{
public:
    explicit Writer(QIODevice &device) : m_xml(&device)
    {
        // Auto formatting puts line breaks and indents between elements; inside a text item with
        // extra children those become whitespace-only runs, which readItem drops.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write(const ReportTemplate &report)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(ReportElement);
        // A newer template keeps its version: what it holds is still there.
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(qMax(report.version, ReportXml::FormatVersion)));
        if (!report.title.isEmpty())
            m_xml.writeAttribute(QStringLiteral("title"), report.title);
        m_xml.writeAttributes(report.extraAttributes);
        // Written in this order: page, bands, then unknown root children, so unknown children
        // follow all bands.
        writePage(report.page);
        for (const ReportBand &band : report.bands)
            writeBand(band);
        for (const XmlNode &node : report.extraChildren)
            writeNode(m_xml, node);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void writePage(const ReportPage &page)
    {
        m_xml.writeStartElement(QStringLiteral("page"));
        m_xml.writeAttribute(QStringLiteral("width"), number(page.width));
        m_xml.writeAttribute(QStringLiteral("height"), number(page.height));
        // Orientation follows from width and height, so reading it back after them never changes
        // the page.
        m_xml.writeAttribute(QStringLiteral("orientation"),
                             page.isLandscape() ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        m_xml.writeAttribute(QStringLiteral("left"), number(page.leftMargin));
        m_xml.writeAttribute(QStringLiteral("top"), number(page.topMargin));
        m_xml.writeAttribute(QStringLiteral("right"), number(page.rightMargin));
        m_xml.writeAttribute(QStringLiteral("bottom"), number(page.bottomMargin));
        m_xml.writeAttributes(page.extraAttributes);
        m_xml.writeEndElement();
    }

    void writeBand(const ReportBand &band)
    {
        m_xml.writeStartElement(QStringLiteral("band"));
        m_xml.writeAttribute(QStringLiteral("type"), ReportTemplate::bandTypeName(band.type));
        if (!band.name.isEmpty())
            m_xml.writeAttribute(QStringLiteral("name"), band.name);
        // Height is always written, so a reread band never falls back to the default 20.
        m_xml.writeAttribute(QStringLiteral("height"), number(band.height));
        if (!band.dataSet.isEmpty())
            m_xml.writeAttribute(QStringLiteral("dataset"), band.dataSet);
        m_xml.writeAttributes(band.extraAttributes);
        for (const ReportItem &item : band.items)
            writeItem(item);
        for (const XmlNode &node : band.extraChildren)
            writeNode(m_xml, node);
        m_xml.writeEndElement();
    }

    void writeItem(const ReportItem &item)
    {
        switch (item.kind) {
        // Written back exactly as read, with no known attribute or content added.
        case ReportItem::Kind::Unknown:
            writeNode(m_xml, item.unknown);
            return;
        case ReportItem::Kind::Text: m_xml.writeStartElement(QStringLiteral("text")); break;
        case ReportItem::Kind::Line: m_xml.writeStartElement(QStringLiteral("line")); break;
        case ReportItem::Kind::Rect: m_xml.writeStartElement(QStringLiteral("rect")); break;
        case ReportItem::Kind::Picture: m_xml.writeStartElement(QStringLiteral("picture")); break;
        }
        if (!item.name.isEmpty())
            m_xml.writeAttribute(QStringLiteral("name"), item.name);
        m_xml.writeAttribute(QStringLiteral("left"), number(item.geometry.left()));
        m_xml.writeAttribute(QStringLiteral("top"), number(item.geometry.top()));
        m_xml.writeAttribute(QStringLiteral("width"), number(item.geometry.width()));
        m_xml.writeAttribute(QStringLiteral("height"), number(item.geometry.height()));
        // Only texts write font attributes, and each is left out at its default so the reader's
        // fallback restores it.
        if (item.kind == ReportItem::Kind::Text) {
            m_xml.writeAttribute(QStringLiteral("font"), item.fontFamily);
            m_xml.writeAttribute(QStringLiteral("size"), QString::number(item.fontSize));
            if (item.bold)
                m_xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
            if (item.hAlign != ReportItem::HAlign::Left)
                m_xml.writeAttribute(QStringLiteral("align"),
                                     item.hAlign == ReportItem::HAlign::Center ? QStringLiteral("center") : QStringLiteral("right"));
            if (item.vAlign != ReportItem::VAlign::Top)
                m_xml.writeAttribute(QStringLiteral("valign"),
                                     item.vAlign == ReportItem::VAlign::Center ? QStringLiteral("center") : QStringLiteral("bottom"));
            if (!item.wordWrap)
                m_xml.writeAttribute(QStringLiteral("wrap"), QStringLiteral("false"));
            if (item.fit != ReportItem::Fit::Clip)
                m_xml.writeAttribute(QStringLiteral("fit"),
                                     item.fit == ReportItem::Fit::Grow ? QStringLiteral("grow") : QStringLiteral("shrink"));
        }
        // Frames are written only for texts and pictures.
        if (item.frame != 0 && (item.kind == ReportItem::Kind::Text || item.kind == ReportItem::Kind::Picture)) {
            QStringList sides;
            for (const auto &entry : frameNames) {
                if (item.frame & entry.side)
                    sides << QString::fromLatin1(entry.name);
            }
            m_xml.writeAttribute(QStringLiteral("frame"), sides.join(QLatin1Char(' ')));
        }
        // Left out at the default 1, which readItem uses when the attribute is missing.
        if (item.lineWidth != 1)
            m_xml.writeAttribute(QStringLiteral("lineWidth"), number(item.lineWidth));
        // Attributes must be written before any characters or child element, so the unknown ones
        // go here.
        m_xml.writeAttributes(item.extraAttributes);
        // Empty text and empty pictures write no content, leaving an empty element.
        if (item.kind == ReportItem::Kind::Text && !item.text.isEmpty())
            m_xml.writeCharacters(item.text);
        else if (item.kind == ReportItem::Kind::Picture && !item.picture.isEmpty())
            m_xml.writeCharacters(QString::fromLatin1(item.picture.toBase64()));
        for (const XmlNode &node : item.extraChildren)
            writeNode(m_xml, node);
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

} // namespace

namespace ReportXml {

bool read(QIODevice &device, ReportTemplate *report, QString *error)
{
    // Reads into a fresh template and moves it out only on success, so *report is unchanged after
    // an error.
    ReportTemplate result;
    if (!Reader(device).read(&result, error))
        return false;
    *report = std::move(result);
    return true;
}

bool read(const QByteArray &xml, ReportTemplate *report, QString *error)
{
    // Reads the bytes through a QBuffer so both overloads share one reader.
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, report, error);
}

QByteArray write(const ReportTemplate &report)
{
    // The whole document is built in memory before anything is written to a file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Writer(buffer).write(report);
    return buffer.data();
}

bool writeFile(const QString &path, const ReportTemplate &report, QString *error)
{
    // QSaveFile writes to a temporary file and replaces path only when commit succeeds, so a
    // failed save leaves the old template in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(write(report));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportXml
