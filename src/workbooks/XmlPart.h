#pragma once

#include <QString>
#include <functional>
#include <string_view>

class OpcPackage;

// The attributes of an element as the parser hands them over: name, value, name, value, null.
class XmlAttributes
{
public:
    explicit XmlAttributes(const char **pairs) : m_pairs(pairs) {}
    // The value of the first attribute of this local name ("r:id" is "id"); empty when none.
    std::string_view value(std::string_view localName) const;

private:
    const char **m_pairs;
};

// What the reader of a part is told, in the order of the document. Each returns false to
// refuse the part, its error set by the handler. Names are local: "x:c" is "c", as the
// elements of a workbook are told apart by their local names alone.
struct XmlHandlers
{
    std::function<bool(std::string_view name, const XmlAttributes &attributes)> start;
    std::function<bool(std::string_view name)> end;
    std::function<bool(std::string_view text)> text;
};

namespace XmlPart
{
// Reads a part's XML (UTF-8 to the handlers) as it inflates, and no further than the end of
// its root element. Document type declarations are refused: they alone can define entities,
// which expand a few bytes into gigabytes or reach for other files. The parser holds a text
// or tag whole until it ends, so a part whose markup stops for long is refused before it is
// handed on. what names the part in the messages.
bool read(const OpcPackage &package, const QString &name, qint64 limit, const QString &what, const XmlHandlers &handlers,
          QString *error);

// The characters of UTF-8 text as QString counts them (UTF-16 units).
qsizetype utf16Length(std::string_view text);
}
