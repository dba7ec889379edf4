/*
 * Edits one number as text: the validator filters keystrokes, parse() turns typed text into an int
 * or a double, and textOf() turns a stored value back into text. setValue() keeps the loaded value
 * and its text, so value() and isAcceptable() hand that value back untouched until the text
 * changes. Each textChanged runs showAcceptance(), which keeps the "marked" property, the red
 * background and the tooltip in step with isAcceptable().
 */
#include "NumberEdit.h"

#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QValidator>
#include <cmath>
#include <limits>

namespace {

const char *const MarkedProperty = "marked";

// Full-width forms from a Chinese input method become their ASCII counterparts.
QString halfWidth(QString text)
{
    // Maps the full-width block one to one onto printable ASCII by a fixed offset: '１' (U+FF11)
    // minus 0xFEE0 is '1' (U+0031).
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(u - 0xFEE0);
        else if (u == 0x3002)   // 。 typed for the decimal point
            c = QLatin1Char('.');
    }
    return text;
}

class NumberValidator : public QValidator
{
public:
    NumberValidator(bool integer, QObject *parent) : QValidator(parent), m_integer(integer) {}

    State validate(QString &input, int &) const override
    {
        // The input is rewritten in place, so full-width characters typed into the box are shown
        // in their ASCII forms.
        input = halfWidth(input);
        // An integer box takes a point and any number of digits too: what cannot be stored is
        // kept as typed and marked, never turned into another number by dropping a key.
        static const QRegularExpression numberLike(QStringLiteral("^\\s*[+-]?[0-9,]*(\\.[0-9]*)?\\s*$"));
        // A text that may still become a number is Intermediate, not Invalid: "12.5" in an integer
        // box matches here, fails parse() and is kept as typed, then marked.
        if (!numberLike.match(input).hasMatch())
            return Invalid;
        QVariant number;
        return NumberEdit::parse(input, m_integer, &number) ? Acceptable : Intermediate;
    }

private:
    bool m_integer;
};

} // namespace

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(m_integer, this));
    connect(this, &QLineEdit::textChanged, this, &NumberEdit::showAcceptance);
}

void NumberEdit::setInteger(bool integer)
{
    m_integer = integer;
    // A validator's mode is fixed when it is made, so a change of mode takes a new one; the text
    // is then checked again under the new rule.
    delete validator();
    setValidator(new NumberValidator(m_integer, this));
    showAcceptance();
}

bool NumberEdit::isMarked() const
{
    return property(MarkedProperty).toBool();
}

void NumberEdit::showAcceptance()
{
    const bool marked = !isAcceptable();
    // The palette and tooltip are touched only when the state flips; unmarking restores a default
    // QPalette.
    if (marked == isMarked())
        return;
    setProperty(MarkedProperty, marked);
    if (marked) {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, QColor(0xff, 0xd8, 0xd8));
        setPalette(colours);
    } else {
        setPalette(QPalette());
    }
    setToolTip(marked ? (m_integer ? QStringLiteral("必须是整数") : QStringLiteral("必须是数字")) : QString());
}

QString NumberEdit::textOf(const QVariant &number)
{
    if (number.isNull())
        return QString();
    switch (number.userType()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::Long:
        return QString::number(number.toLongLong());
    case QMetaType::Double: case QMetaType::Float: {
        const double value = number.toDouble();
        if (!std::isfinite(value))
            return QString::number(value);
        if (value == 0)
            return QStringLiteral("0");
        // The shortest text that reads back as the same number, written out in full.
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    default: {
        // A number stored as text (SQLite keeps what it was given) shows as it is.
        QVariant parsed;
        // The text is parsed as a decimal even for an integer column: a stored "1,200" shows as
        // "1200", and a text that is no number shows unchanged.
        return parse(number.toString(), false, &parsed) ? textOf(parsed) : number.toString();
    }
    }
}

bool NumberEdit::parse(const QString &text, bool integer, QVariant *number)
{
    QString plain = halfWidth(text).trimmed();
    plain.remove(QLatin1Char(','));
    if (plain.startsWith(QLatin1Char('+')))
        plain.remove(0, 1);
    if (plain.isEmpty() || plain == QLatin1String("-") || plain == QLatin1String(".") || plain == QLatin1String("-."))
        return false;
    bool ok = false;
    if (integer) {
        // QLocale::c() fails on a point or on anything beyond int, so "3.0" or "2147483648" is
        // refused rather than rounded.
        const int value = QLocale::c().toInt(plain, &ok);
        if (ok)
            *number = value;
        return ok;
    }
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$"));
    if (!decimal.match(plain).hasMatch())
        return false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    *number = value;
    return true;
}

void NumberEdit::setValue(const QVariant &value)
{
    // m_loadedText is set before setText(), whose textChanged runs showAcceptance(); the box then
    // counts as unchanged and is not marked for the value it was given.
    m_hasLoaded = true;
    m_loaded = value;
    m_loadedText = textOf(value);
    setText(m_loadedText);
}

QVariant NumberEdit::value() const
{
    // An untouched box returns m_loaded of whatever type it had, such as a stored text or a long
    // long beyond int, which isAcceptable() also passes.
    if (isUnchanged())
        return m_loaded;
    if (isEmpty())
        return QVariant();
    QVariant number;
    parse(text(), m_integer, &number);
    return number;
}

bool NumberEdit::isAcceptable() const
{
    if (isEmpty() || isUnchanged())
        return true;
    QVariant number;
    return parse(text(), m_integer, &number);
}
