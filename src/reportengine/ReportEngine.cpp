/*
 * Turns a template and its data sets into a PreparedReport in two passes. compile resolves each
 * band's data set and each text's fields into compiled records, notes the title, header, footer
 * and summary bands, and links child and detail bands by their index in m_bands. prepare then
 * walks the master bands row by row. placeChain lays out each band (evaluating and wrapping texts
 * and growing the band) and appends its draw commands to the current page. startPage and
 * finishPage handle page breaks, reserving the footer's height, while m_y tracks the next free
 * vertical position in pixels.
 */
#include "ReportEngine.h"

#include "ReportFonts.h"

#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Converts template millimetres to 1/96-inch pixels: 10 mm × 96/25.4 ≈ 37.8 px.
constexpr double k = PreparedReport::PixelsPerMm;

QString dateTimeText(const QDateTime &value)
{
    // A value at exactly 00:00:00 prints only its date.
    return value.time() == QTime(0, 0) ? value.date().toString(QStringLiteral("yyyy-MM-dd"))
                                       : value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The longest beginning of text that fits width.
QString fittingPrefix(const QString &text, const QFontMetricsF &metrics, double width)
{
    // Binary search over prefix lengths, where low is the longest length known to fit. For six
    // characters of which four fit: middle 3 fits, giving low 3; middle 5 does not, giving high 4;
    // middle 4 fits, giving low 4. Rounding middle up keeps the loop from stalling when low and
    // high differ by one.
    int low = 0;
    int high = text.size();
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return text.left(low);
}

} // namespace

ReportEngine::ReportEngine(const ReportTemplate &report, const QList<ReportDataSource *> &dataSets)
    : m_report(report), m_dataSets(dataSets), m_printTime(QDateTime::currentDateTime())
{
}

ReportEngine::~ReportEngine() = default;

QString ReportEngine::formatValue(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.userType()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Double:
    case QMetaType::Float:
        // Two decimals, then trailing zeros and a bare point are removed: 3.50 gives "3.5" and
        // 2.00 gives "2".
        return QString::number(value.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    case QMetaType::QString: {
        // Dates that the database hands back as text.
        static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d[T ]\d\d:\d\d(:\d\d(\.\d+)?)?$)"));
        const QString text = value.toString();
        if (stamp.match(text).hasMatch()) {
            // The space form is rewritten with T before ISO parsing; a text that does not parse is
            // returned unchanged.
            const QDateTime time = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
            if (time.isValid())
                return dateTimeText(time);
        }
        return text;
    }
    default:
        return value.toString();
    }
}

// Records the message and returns false, so callers can fail in one return statement; compile
// stops at the first failure, so the first fault is the one kept.
bool ReportEngine::fail(const QString &text)
{
    m_error = text;
    return false;
}

// Names match without regard to case; when names repeat, the first data set in the list wins.
ReportDataSource *ReportEngine::findSource(const QString &name) const
{
    for (ReportDataSource *source : m_dataSets) {
        if (source->name().compare(name, Qt::CaseInsensitive) == 0)
            return source;
    }
    return nullptr;
}

bool ReportEngine::check()
{
    return compile();
}

// Non-text items need only their item pointer. Each field of a text is resolved here to a source
// and a column index once, so evaluate does no name lookups per row.
bool ReportEngine::compileItem(const ReportItem &item, CompiledItem *compiled)
{
    compiled->item = &item;
    if (item.kind != ReportItem::Kind::Text)
        return true;
    ParsedText parsed;
    QString expression;
    QString reason;
    if (!ParsedText::parse(item.text, &parsed, &expression, &reason))
        return fail(QStringLiteral("报表 %1 中的表达式 %2 有误: %3").arg(m_templateName, expression, reason));
    for (const TextPart &part : std::as_const(parsed.parts)) {
        CompiledPart compiledPart{part.kind, part.text};
        if (part.kind == TextPart::Kind::Field) {
            compiledPart.source = findSource(part.dataSet);
            if (!compiledPart.source)
                return fail(QStringLiteral("报表 %1 中的表达式 %2 有误: 没有数据集 \"%3\"")
                                .arg(m_templateName, part.text, part.dataSet));
            compiledPart.field = compiledPart.source->fieldIndex(part.field);
            if (compiledPart.field < 0)
                return fail(QStringLiteral("报表 %1 中的表达式 %2 有误: 数据集 \"%3\" 没有字段 \"%4\"")
                                .arg(m_templateName, part.text, compiledPart.source->name(), part.field));
        }
        compiled->parts.append(compiledPart);
    }
    // Static texts have no per-row content, and layoutBand lays them out only once.
    compiled->isStatic = parsed.isStatic();
    return true;
}

// All compiled state is rebuilt on every call, so check and prepare can both run it, repeatedly.
bool ReportEngine::compile()
{
    m_error.clear();
    m_bands.clear();
    m_columnHeaders.clear();
    m_masters.clear();
    // -1 marks an absent band. Only the first band of each of these types is used; later ones are
    // compiled but never placed.
    m_title = m_pageHeader = m_pageFooter = m_summary = -1;
    int lastMaster = -1;
    int previous = -1;
    for (const ReportBand &band : m_report.bands) {
        CompiledBand compiled;
        compiled.band = &band;
        // A data band without a data set name keeps a null source and prints once (see printRows).
        if (band.isDataBand() && !band.dataSet.isEmpty()) {
            compiled.source = findSource(band.dataSet);
            if (!compiled.source)
                return fail(QStringLiteral("报表 %1 中的带区 %2 有误: 没有数据集 \"%3\"")
                                .arg(m_templateName, band.name, band.dataSet));
        }
        compiled.items.resize(band.items.size());
        for (size_t i = 0; i < band.items.size(); ++i) {
            if (!compileItem(band.items[i], &compiled.items[i]))
                return false;
        }
        // Bands link to each other by index rather than pointer, because m_bands grows while they
        // are compiled.
        const int index = int(m_bands.size());
        m_bands.push_back(std::move(compiled));
        using Type = ReportBand::Type;
        switch (band.type) {
        case Type::ReportTitle: if (m_title < 0) m_title = index; break;
        case Type::PageHeader: if (m_pageHeader < 0) m_pageHeader = index; break;
        case Type::PageFooter: if (m_pageFooter < 0) m_pageFooter = index; break;
        case Type::ReportSummary: if (m_summary < 0) m_summary = index; break;
        case Type::ColumnHeader: m_columnHeaders.push_back(index); break;
        case Type::MasterData:
            m_masters.push_back(index);
            lastMaster = index;
            break;
        // A detail band belongs to the most recent master; before any master it is printed like a
        // master. For the order master A, detail B, detail C, master D, A gets details B and C.
        case Type::DetailData:
            if (lastMaster >= 0)
                m_bands[size_t(lastMaster)].details.push_back(index);
            else
                m_masters.push_back(index);
            break;
        // A child band attaches to the band just before it in list order, whatever that band's
        // type; a child that comes first in the list is never placed.
        case Type::Child:
            if (previous >= 0)
                m_bands[size_t(previous)].children.push_back(index);
            break;
        }
        // A child band's own child follows it; others follow the band they belong to.
        previous = index;
    }
    return true;
}

// Metrics are cached per font index and built on first use. unique_ptr keeps the returned
// references valid when the vector grows, and mutable lets const layout code fill the cache.
const QFontMetricsF &ReportEngine::metrics(int font) const
{
    if (size_t(font) >= m_metrics.size())
        m_metrics.resize(size_t(font) + 1);
    auto &slot = m_metrics[size_t(font)];
    if (!slot)
        slot = std::make_unique<QFontMetricsF>(m_out->font(font));
    return *slot;
}

// Field values come from each source's current row, so setRow must come before this. A Page part
// prints the page number current at layout time.
QString ReportEngine::evaluate(const CompiledItem &item) const
{
    QString text;
    for (const CompiledPart &part : item.parts) {
        switch (part.kind) {
        case TextPart::Kind::Literal: text += part.literal; break;
        case TextPart::Kind::Field: text += formatValue(part.source->value(part.field)); break;
        case TextPart::Kind::Date: text += m_printTime.date().toString(QStringLiteral("yyyy-MM-dd")); break;
        case TextPart::Kind::Time: text += m_printTime.time().toString(QStringLiteral("hh:mm:ss")); break;
        case TextPart::Kind::Page: text += QString::number(m_pageNumber); break;
        }
    }
    return text;
}

// Lines come back with x at 0 and baselines measured from the top of the block; layoutText aligns
// them afterwards. total receives the summed line height; cut is only ever set true, never
// cleared.
std::vector<ReportEngine::Line> ReportEngine::wrapLines(const QString &text, const ReportItem &item, int font, double width,
                                                        double limit, bool oneLineBoxes, double *total, bool *cut) const
{
    std::vector<Line> lines;
    *total = 0;
    const QFontMetricsF &fm = metrics(font);
    const bool multiLine = text.contains(QLatin1Char('\n'));
    // A box one line high shows as much of the text as fits rather than wrapping it away.
    const bool oneLine = oneLineBoxes && limit < 2 * fm.height();
    // Only single-line text that needs no wrap (wrapping is off, the box is one line high, or the
    // text already fits) takes this path.
    if (!multiLine && (!item.wordWrap || oneLine || fm.horizontalAdvance(text) <= width)) {
        // One line: the usual case, measured without a text layout.
        QString shown = text;
        double shownWidth = fm.horizontalAdvance(text);
        if (shownWidth > width) {
            shown = fittingPrefix(text, fm, width);
            shownWidth = fm.horizontalAdvance(shown);
            *cut = true;
        }
        // The line's baseline is one ascent below the block top.
        lines.push_back({0, float(fm.ascent()), float(shownWidth), float(fm.height()), shown});
        *total = fm.height();
        return lines;
    }
    QString source = text;
    source.remove(QLatin1Char('\r'));
    // \r is dropped so CRLF breaks once. \n becomes a Unicode line separator, which QTextLayout
    // treats as a forced break inside one paragraph.
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(source, m_out->font(font));
    QTextOption option;
    option.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    // The layout is used only once, so its cache would be wasted.
    layout.setCacheEnabled(false);
    layout.beginLayout();
    // The first line is always kept, even when it is taller than the limit, so a non-empty text
    // never comes back with no lines.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Lines that would stand below the limit are left out: text never runs into the next box.
        if (!lines.empty() && *total + line.height() > limit + 0.01) {
            *cut = true;
            break;
        }
        // A line that ends at a forced break includes the separator, which is stripped so it is
        // neither drawn nor measured.
        QString part = source.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        double partWidth = line.naturalTextWidth();
        // Under NoWrap, or with a word too long for the box, a line can be wider than the box, so
        // it is cut to what fits.
        if (partWidth > width) {
            part = fittingPrefix(part, fm, width);
            partWidth = fm.horizontalAdvance(part);
            *cut = true;
        }
        lines.push_back({0, float(*total + line.ascent()), float(partWidth), float(line.height()), part});
        *total += line.height();
    }
    layout.endLayout();
    return lines;
}

// Empty text gives a block with the font set, no lines and height 0.
ReportEngine::TextBlock ReportEngine::layoutText(const QString &text, const ReportItem &item, int font) const
{
    TextBlock block;
    block.font = font;
    if (text.isEmpty())
        return block;
    // For a 50 × 8 mm item: 189.0 × 30.2 px, which the gaps reduce to 185.0 × 28.2 px.
    const QRectF inner = QRectF(0, 0, item.geometry.width() * k, item.geometry.height() * k).adjusted(GapX, GapY, -GapX, -GapY);
    constexpr double unlimited = 1e12;
    bool cut = false;
    switch (item.fit) {
    // Clip passes the inner height as the limit and allows one-line boxes to show a cut line.
    case ReportItem::Fit::Clip:
        block.lines = wrapLines(text, item, font, inner.width(), inner.height(), true, &block.height, &cut);
        break;
    // Grow lays out the whole text; layoutBand later stretches the box to fit it.
    case ReportItem::Fit::Grow:
        block.lines = wrapLines(text, item, font, inner.width(), unlimited, false, &block.height, &cut);
        break;
    case ReportItem::Fit::Shrink:
        // The largest size, one pixel at a time, at which the whole text fits the box.
        for (int size = item.fontSize; size >= 1; --size) {
            // The item's own size reuses its registered font, and smaller sizes are added to the
            // report's pool. If no size fits, the size-1 layout is kept; a fontSize below 1 runs
            // no pass and leaves no lines.
            block.font = size == item.fontSize ? font : m_out->fontIndex(ReportFonts::font(item.fontFamily, size, item.bold));
            cut = false;
            block.lines = wrapLines(text, item, block.font, inner.width(), unlimited, false, &block.height, &cut);
            if (!cut && block.height <= inner.height() + 0.01)
                break;
        }
        break;
    }
    // x is measured from the item's left edge; centring a 85 px line in a 185 px inner width gives
    // 2 + 50 = 52.
    for (Line &line : block.lines) {
        double left = inner.left();
        if (item.hAlign == ReportItem::HAlign::Center)
            left += (inner.width() - line.width) / 2;
        else if (item.hAlign == ReportItem::HAlign::Right)
            left += inner.width() - line.width;
        line.x = float(left);
    }
    return block;
}

// y and h come from layoutBand's shifted top and bottom rather than the template, so grown and
// stretched boxes draw at their new size.
void ReportEngine::drawItem(CompiledItem &compiled, double left, double top)
{
    const ReportItem &item = *compiled.item;
    const double x = left + item.geometry.left() * k;
    const double y = top + compiled.top;
    const double w = item.geometry.width() * k;
    const double h = compiled.bottom - compiled.top;
    auto &commands = m_page->commands;
    const auto frame = [&](int sides) {
        if (sides == 0)
            return;
        DrawCommand command;
        command.type = DrawCommand::Type::Frame;
        command.sides = quint8(sides);
        command.style = quint16(m_out->lineWidthIndex(item.lineWidth));
        command.x = float(x);
        command.y = float(y);
        command.w = float(w);
        command.h = float(h);
        commands.push_back(command);
    };
    switch (item.kind) {
    case ReportItem::Kind::Unknown:
        return;
    case ReportItem::Kind::Line: {
        DrawCommand command;
        command.type = DrawCommand::Type::Line;
        command.style = quint16(m_out->lineWidthIndex(item.lineWidth));
        command.x = float(x);
        command.y = float(y);
        // w and h hold the absolute end point, the box's bottom-right corner; a horizontal line
        // has zero height.
        command.w = float(x + w);
        command.h = float(y + h);
        commands.push_back(command);
        return;
    }
    case ReportItem::Kind::Rect:
        frame(FrameAll);
        return;
    case ReportItem::Kind::Picture:
        // -1 means not yet decoded and -2 means decoding failed, so a bad picture is not retried.
        // The item's address is the pool key, so every row shares one stored image.
        if (compiled.image < 0) {
            const QImage image = QImage::fromData(compiled.item->picture);
            compiled.image = image.isNull() ? -2 : m_out->imageIndex(image, qint64(compiled.item));
        }
        if (compiled.image >= 0) {
            DrawCommand command;
            command.type = DrawCommand::Type::Picture;
            command.style = quint16(compiled.image);
            command.x = float(x);
            command.y = float(y);
            command.w = float(w);
            command.h = float(h);
            commands.push_back(command);
        }
        // The frame is drawn after the picture, so it lies on top.
        frame(item.frame);
        return;
    case ReportItem::Kind::Text:
        break;
    }
    // The frame goes first, so the text is drawn over it.
    frame(item.frame);
    // Placed in the box as it stands, which may have been stretched.
    const double innerHeight = h - 2 * GapY;
    double textTop = y + GapY;
    // Vertical alignment applies only when the text is shorter than the box; overflowing text
    // starts at the top.
    if (compiled.block.height < innerHeight) {
        if (item.vAlign == ReportItem::VAlign::Center)
            textTop += (innerHeight - compiled.block.height) / 2;
        else if (item.vAlign == ReportItem::VAlign::Bottom)
            textTop += innerHeight - compiled.block.height;
    }
    for (const Line &line : compiled.block.lines) {
        DrawCommand command;
        command.type = DrawCommand::Type::Text;
        command.style = quint16(compiled.block.font);
        command.x = float(x + line.x);
        command.y = float(textTop + line.baseline);
        command.w = line.width;
        command.h = line.height;
        command.text = line.text;
        commands.push_back(command);
    }
}

// Items are drawn in template order, offset by the page's left margin.
void ReportEngine::drawBand(CompiledBand &band, double top)
{
    const double left = m_report.page.leftMargin * k;
    for (CompiledItem &item : band.items)
        drawItem(item, left, top);
}

// Positions are recomputed from the template geometry on every call, so growth from one row never
// carries over to the next.
double ReportEngine::layoutBand(CompiledBand &band)
{
    // Texts that grew push what stands below them down and stretch what stands beside them
    // down to their new bottom, so the rows of a form stay rows. shiftAt(y): how far a point
    // at y moves, the most any grown text ending at or above it grew.
    std::vector<std::pair<double, double>> grown;   // original bottom, growth
    const auto shiftAt = [&grown](double y) {
        double shift = 0;
        for (const auto &[bottom, growth] : grown) {
            if (bottom <= y + 0.01)
                shift = qMax(shift, growth);
        }
        return shift;
    };
    std::vector<CompiledItem *> byTop;
    for (CompiledItem &compiled : band.items) {
        const ReportItem &item = *compiled.item;
        compiled.top = item.geometry.top() * k;
        compiled.bottom = item.geometry.bottom() * k;
        byTop.push_back(&compiled);
        if (item.kind != ReportItem::Kind::Text)
            continue;
        // The font is registered once per item and reused for later rows.
        if (compiled.font < 0)
            compiled.font = m_out->fontIndex(ReportFonts::font(item.fontFamily, item.fontSize, item.bold));
        // Dynamic texts are evaluated and laid out for every row; static ones only on their first
        // layout.
        if (!compiled.isStatic || !compiled.staticLaidOut) {
            compiled.block = layoutText(evaluate(compiled), item, compiled.font);
            compiled.staticLaidOut = compiled.isStatic;
        }
    }
    // Sorting by top lets a grown text's own shift include texts above it that grew earlier; items
    // with equal tops keep template order.
    std::stable_sort(byTop.begin(), byTop.end(), [](const CompiledItem *a, const CompiledItem *b) { return a->top < b->top; });
    std::vector<double> grownBottoms(byTop.size(), 0);
    for (size_t i = 0; i < byTop.size(); ++i) {
        CompiledItem &compiled = *byTop[i];
        if (compiled.item->kind != ReportItem::Kind::Text || compiled.item->fit != ReportItem::Fit::Grow)
            continue;
        const double needed = compiled.block.height + 2 * GapY;
        if (needed <= compiled.bottom - compiled.top)
            continue;
        // For a text from 10 to 30 that needs 50: its grown bottom is 60 and its growth 30. An
        // item whose top is 30 moves to 60, an item beside it that ends at 30 stretches to 60, and
        // a band 40 high becomes 70.
        grownBottoms[i] = compiled.top + shiftAt(compiled.top) + needed;
        grown.emplace_back(compiled.bottom, grownBottoms[i] - compiled.bottom);
    }
    for (size_t i = 0; i < byTop.size(); ++i) {
        CompiledItem &compiled = *byTop[i];
        const double top = compiled.top;
        const double bottom = compiled.bottom;
        // A grown text's bottom ends at the larger of its own grown bottom and the shift caused by
        // others.
        compiled.top = top + shiftAt(top);
        compiled.bottom = qMax(bottom + shiftAt(bottom), grownBottoms[i]);
    }
    // The band's bottom moves like any point at that height.
    const double height = band.band->height * k;
    band.height = height + shiftAt(height);
    return band.height;
}

// Lays out a band and all its children with the current row's values and returns their total
// height. It is used to test fit and to reserve footer space.
double ReportEngine::layoutChain(int index)
{
    double height = layoutBand(m_bands[size_t(index)]);
    for (int child : m_bands[size_t(index)].children)
        height += layoutChain(child);
    return height;
}

void ReportEngine::placeChain(int index)
{
    CompiledBand &band = m_bands[size_t(index)];
    // Summary and child bands break pages like data bands; title, header and footer bands never
    // trigger a break.
    const bool isData = band.band->isDataBand() || band.band->type == ReportBand::Type::Child
                     || band.band->type == ReportBand::Type::ReportSummary;
    // A band that does not fit goes to the next page with its child bands, unless it already
    // stands at the top of one.
    bool laidOut = false;
    // The first data band on a page is placed even if too tall, so it cannot push itself onto new
    // pages forever.
    if (isData && m_pageHasRows) {
        laidOut = true;
        // The whole chain must fit, so a band never stands on one page with its children on the
        // next.
        if (m_y + layoutChain(index) > m_bottom + 0.01) {
            finishPage();
            // The old page gets its footer before the new page starts.
            startPage();
            // Laid out again on its new page, whose number it may print.
            laidOut = false;
        }
    }
    if (!laidOut)
        layoutBand(band);
    drawBand(band, m_y);
    m_y += band.height;
    if (isData)
        m_pageHasRows = true;
    for (int child : band.children)
        placeChain(child);
}

void ReportEngine::startPage()
{
    // Cancellation is only flagged here; the current page still completes, and printRows and
    // prepare act on the flag.
    if (m_progress && !m_progress(m_rowsDone, m_rowsTotal))
        m_cancelled = true;
    const ReportPage &layout = m_report.page;
    // The page size stays in millimetres, while positions on the page are in pixels.
    m_page = &m_out->addPage(QSizeF(layout.width, layout.height));
    ++m_pageNumber;
    m_y = layout.topMargin * k;
    m_bottom = (layout.height - layout.bottomMargin) * k;
    // The footer is laid out after the page number is incremented, so its reserved height matches
    // the number it will print.
    if (m_pageFooter >= 0)
        m_bottom -= layoutChain(m_pageFooter);
    m_pageHasRows = false;
    // The title appears only on page 1; the page header and column headers repeat on every page,
    // after the title.
    if (m_pageNumber == 1 && m_title >= 0)
        placeChain(m_title);
    if (m_pageHeader >= 0)
        placeChain(m_pageHeader);
    for (int header : m_columnHeaders)
        placeChain(header);
}

void ReportEngine::finishPage()
{
    if (m_pageFooter < 0)
        return;
    // The footer stands at the reserved bottom, not just below the last row. Its child bands count
    // as data in placeChain, so the limit is lifted to keep them from breaking the page.
    m_y = m_bottom;
    const double bottom = m_bottom;
    m_bottom = 1e12;   // the footer itself always fits
    placeChain(m_pageFooter);
    m_bottom = bottom;
}

// A band without a source prints once. Each detail's rowCount() is read again after every master
// row's setRow, and all of the detail's rows print.
void ReportEngine::printRows(int index, bool master)
{
    const CompiledBand &band = m_bands[size_t(index)];
    const int rows = band.source ? band.source->rowCount() : 1;
    for (int row = 0; row < rows && !m_cancelled; ++row) {
        if (band.source)
            band.source->setRow(row);
        placeChain(index);
        for (int detail : band.details)
            printRows(detail, false);
        // Only master rows are counted, matching how m_rowsTotal is summed.
        if (master)
            ++m_rowsDone;
    }
}

bool ReportEngine::prepare(PreparedReport *prepared)
{
    // The output is cleared first, so a failed compile leaves it empty.
    prepared->clear();
    if (!compile())
        return false;
    // An empty template succeeds with no pages.
    if (m_report.isEmpty())
        return true;
    m_out = prepared;
    m_metrics.clear();
    m_pageNumber = 0;
    m_cancelled = false;
    m_rowsDone = 0;
    m_rowsTotal = 0;
    // The total is summed before printing: each master's rowCount(), or 1 for a master without a
    // source.
    for (int master : m_masters)
        m_rowsTotal += m_bands[size_t(master)].source ? m_bands[size_t(master)].source->rowCount() : 1;
    startPage();
    for (int master : m_masters)
        printRows(master, true);
    // The summary follows all rows, and finishPage then adds the last page's footer.
    if (m_summary >= 0)
        placeChain(m_summary);
    finishPage();
    // Both pointers lead into prepared, which belongs to the caller.
    m_out = nullptr;
    m_page = nullptr;
    // A cancelled run discards all pages; m_error stays empty because compile cleared it.
    if (m_cancelled) {
        prepared->clear();
        return false;
    }
    return true;
}
