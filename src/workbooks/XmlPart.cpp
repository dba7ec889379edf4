/*
 * Streams one part of an OPC package through expat as it is inflated and turns the parse into
 * calls of the caller's XmlHandlers, with names cut to their local part. A Reading object is
 * expat's user data. The callbacks started, ended, characters and doctype keep its depth and
 * flags, and stop the parser either as a refusal or, once the depth is back to zero, as the normal
 * end of the root element. read counts the bytes since the last '<' in each inflated piece, feeds
 * the piece to expat, and then tells success, refusal and an incomplete part apart by those flags.
 */
#include "XmlPart.h"

#include "OpcPackage.h"
#include "WorkbookFormats.h"

#include <cstring>
#include <expat.h>
#include <memory>
#include <type_traits>

namespace {

// Keeps what follows the last colon: "x:c" gives "c", "a:b:c" gives "c", and a name without a
// colon is returned whole.
std::string_view localName(const char *name)
{
    const std::string_view whole(name);
    const size_t colon = whole.rfind(':');
    return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

// One part being parsed: expat calls back with this as its user data.
struct Reading
{
    XML_Parser parser;
    const XmlHandlers &handlers;
    QString what;
    QString *error;
    int depth = 0;
    bool stopped = false;    // refused, or the root element has ended
    bool refused = false;

    void stop(bool refusal)
    {
        stopped = true;
        refused = refusal;
        // XML_FALSE makes the stop final. expat then returns XML_STATUS_ERROR from the XML_Parse
        // call that is running, which read tells apart from real damage by stopped.
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL started(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto *reading = static_cast<Reading *>(data);
    // A stopped parser may still hand on what it had begun.
    if (reading->stopped)
        return;
    // Counts the open elements. ended brings it back down, and its return to zero marks the end of
    // the root.
    ++reading->depth;
    if (reading->handlers.start && !reading->handlers.start(localName(name), XmlAttributes(attributes)))
        reading->stop(true);
}

void XMLCALL ended(void *data, const XML_Char *name)
{
    auto *reading = static_cast<Reading *>(data);
    if (reading->stopped)
        return;
    if (reading->handlers.end && !reading->handlers.end(localName(name))) {
        reading->stop(true);
        return;
    }
    // What follows the root element is not read.
    if (--reading->depth == 0)
        reading->stop(false);
}

void XMLCALL characters(void *data, const XML_Char *text, int length)
{
    auto *reading = static_cast<Reading *>(data);
    if (!reading->stopped && !reading->handlers.text(std::string_view(text, size_t(length))))
        reading->stop(true);
}

void XMLCALL doctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    auto *reading = static_cast<Reading *>(data);
    if (reading->stopped)
        return;
    if (reading->error)
        *reading->error = WorkbookFormats::tooLargeText(QStringLiteral("%1含有文档类型定义 (DTD)，不予读取").arg(reading->what));
    reading->stop(true);
}

} // namespace

std::string_view XmlAttributes::value(std::string_view name) const
{
    // Steps over name/value pairs up to the null name. A null array yields the empty view, as a
    // missing attribute does.
    for (const char **pair = m_pairs; pair && *pair; pair += 2) {
        if (localName(pair[0]) == name)
            return pair[1];
    }
    return {};
}

namespace XmlPart
{

bool read(const OpcPackage &package, const QString &name, qint64 limit, const QString &what, const XmlHandlers &handlers,
          QString *error)
{
    // The encoding as the part declares it; UTF-8 to the handlers.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                                                 &XML_ParserFree);
    if (!parser) {
        if (error)
            *error = WorkbookFormats::tooLargeText(what);
        return false;
    }
    Reading reading{parser.get(), handlers, what, error};
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), started, ended);
    if (handlers.text)
        XML_SetCharacterDataHandler(parser.get(), characters);
    XML_SetStartDoctypeDeclHandler(parser.get(), doctype);

    // Carried from piece to piece: a piece that ends with "ab" after its last '<' leaves 2, and
    // the bytes of the next piece before its first '<' are added to it.
    qint64 gap = 0;   // bytes since the last '<'
    const bool read = package.read(name, limit, what, [&](QByteArrayView piece) {
        for (const char *at = piece.data(), *end = at + piece.size(); at < end;) {
            const char *open = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
            gap += (open ? open : end) - at;
            if (gap > WorkbookLimits::MarkupGapBytes) {
                reading.refused = true;
                if (error)
                    *error = WorkbookFormats::tooLargeText(QStringLiteral("%1中有一段文字或标记超过 %2 MB")
                                                               .arg(what)
                                                               .arg(WorkbookLimits::MarkupGapBytes / WorkbookLimits::MB));
                return false;
            }
            if (!open)
                break;
            gap = 0;
            at = open + 1;
        }
        // isFinal stays false while pieces arrive. An error reported after stop() is the stop
        // itself, not damage, hence the test of stopped.
        if (XML_Parse(reading.parser, piece.data(), int(piece.size()), XML_FALSE) == XML_STATUS_ERROR && !reading.stopped) {
            reading.refused = true;
            if (error)
                *error = WorkbookFormats::damagedText(
                    QStringLiteral("%1：%2").arg(name, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(reading.parser)))));
            return false;
        }
        // False once the parser has stopped, whether for a refusal or for the end of the root.
        return !reading.stopped;
    }, error);
    if (!read || reading.refused)
        return false;
    // Only a parser still running gets the final call. Its status is not read: a part still
    // unstopped after it lacks a finished root and is reported as incomplete below.
    if (!reading.stopped)
        XML_Parse(reading.parser, nullptr, 0, XML_TRUE);
    if (reading.refused)
        return false;
    // A part without a root element, or cut short inside it, never ends its root.
    if (!reading.stopped) {
        if (error)
            *error = WorkbookFormats::damagedText(QStringLiteral("%1 不完整").arg(name));
        return false;
    }
    return true;
}

qsizetype utf16Length(std::string_view text)
{
    // Example: "a€😀" is 1 + 3 + 4 bytes and counts 1 + 1 + 2 = 4 units, the four-byte character as
    // a surrogate pair.
    qsizetype units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte starts a character; one of four bytes takes two units.
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

} // namespace XmlPart
