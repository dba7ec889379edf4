/*
 * Holds the pages of a prepared report together with pools of fonts, line widths and images. Draw
 * commands refer to these pools by index, so each distinct style is stored only once. fontIndex
 * also caches each font's ascent at the same index, and find uses it to turn a text command's
 * baseline into the top of its hit rectangle. clear empties the pages and every pool together,
 * because stored indices only make sense against the pools they were taken from.
 */
#include "PreparedReport.h"

#include <QFontMetricsF>

PreparedPage &PreparedReport::addPage(const QSizeF &sizeMm)
{
    // The returned reference stays valid only until the next addPage, since push_back may
    // reallocate the vector of pages.
    m_pages.push_back(PreparedPage{sizeMm, {}});
    return m_pages.back();
}

void PreparedReport::clear()
{
    m_pages.clear();
    m_fonts.clear();
    m_ascents.clear();
    m_lineWidths.clear();
    m_images.clear();
    m_imageKeys.clear();
}

int PreparedReport::fontIndex(const QFont &font)
{
    const int index = m_fonts.indexOf(font);
    if (index >= 0)
        return index;
    m_fonts << font;
    // The ascent is stored at the font's own index, so m_ascents[style] of a text command always
    // belongs to its font.
    m_ascents << QFontMetricsF(font).ascent();
    return m_fonts.size() - 1;
}

int PreparedReport::lineWidthIndex(double width)
{
    const int index = m_lineWidths.indexOf(width);
    if (index >= 0)
        return index;
    m_lineWidths << width;
    return m_lineWidths.size() - 1;
}

int PreparedReport::imageIndex(const QImage &image, qint64 key)
{
    // Images are matched by key alone, not by content: a second image with a known key gets the
    // first one's index.
    const int index = m_imageKeys.indexOf(key);
    if (index >= 0)
        return index;
    m_images << image;
    m_imageKeys << key;
    return m_images.size() - 1;
}

QStringList PreparedReport::pageTexts(int page) const
{
    QStringList texts;
    for (const DrawCommand &command : m_pages[size_t(page)].commands) {
        if (command.type == DrawCommand::Type::Text)
            texts << command.text;
    }
    return texts;
}

QVector<PreparedReport::Hit> PreparedReport::find(const QString &text) const
{
    QVector<Hit> hits;
    if (text.isEmpty())
        return hits;
    for (int page = 0; page < pageCount(); ++page) {
        for (const DrawCommand &command : m_pages[size_t(page)].commands) {
            if (command.type == DrawCommand::Type::Text && command.text.contains(text, Qt::CaseInsensitive)) {
                // command.y is the baseline, so subtracting the font's ascent gives the top; for
                // example, baseline 40 with ascent 12 gives a rectangle starting at 28.
                const double top = command.y - m_ascents[command.style];
                hits.append({page, QRectF(command.x, top, command.w, command.h)});
            }
        }
    }
    return hits;
}
