/*
 * Gathers the texts of one sheet into one buffer plus a compact entry per cell, then indexes them.
 * Cells are set in any order; finish() sorts the entries by row-major key, drops earlier
 * duplicates and builds a start index per row, so a lookup is a binary search within one row. The
 * order of calls is setText or setUtf8Text as often as needed, then finish() once, then reads.
 */
#include "SheetCells.h"

#include <QStringDecoder>
#include <algorithm>

void SheetCells::setText(int row, int column, QStringView text)
{
    // Empty texts and negative positions are dropped without notice.
    if (text.isEmpty() || row < 0 || column < 0)
        return;
    m_entries.append({keyOf(row, column), quint32(m_buffer.size()), quint32(text.size())});
    m_buffer.append(text);
}

void SheetCells::setUtf8Text(int row, int column, std::string_view text)
{
    if (text.empty() || row < 0 || column < 0)
        return;
    // UTF-16 takes no more units than UTF-8 takes bytes.
    const qsizetype start = m_buffer.size();
    // Sizes the buffer to the byte count as an upper bound, decodes in place, then shrinks to the
    // units written; "é" takes two bytes and one unit.
    m_buffer.resize(start + qsizetype(text.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar *const first = m_buffer.data() + start;
    const qsizetype length = decoder.appendToBuffer(first, QByteArrayView(text.data(), qsizetype(text.size()))) - first;
    m_buffer.resize(start + length);
    m_entries.append({keyOf(row, column), quint32(start), quint32(length)});
}

void SheetCells::reserve(int cells, qsizetype characters)
{
    m_entries.reserve(cells);
    m_buffer.reserve(characters);
}

void SheetCells::finish()
{
    const auto byKey = [](const Entry &a, const Entry &b) { return a.key < b.key; };
    // Sorting is skipped for input already in order; stable sorting keeps equal keys in arrival
    // order, which the pass below relies on to let the later text win.
    if (!std::is_sorted(m_entries.cbegin(), m_entries.cend(), byKey))
        std::stable_sort(m_entries.begin(), m_entries.end(), byKey);
    // Of a cell set twice the later text wins.
    int kept = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        // The characters of replaced duplicates stay in m_buffer; only their entries go.
        if (kept > 0 && m_entries[kept - 1].key == m_entries[i].key)
            m_entries[kept - 1] = m_entries[i];
        else
            m_entries[kept++] = m_entries[i];
    }
    m_entries.resize(kept);
    m_entries.squeeze();

    // After sorting, the last entry holds the highest row.
    m_rowCount = m_entries.isEmpty() ? 0 : int(m_entries.last().key >> 20) + 1;
    m_columnCount = 0;
    // Every slot starts at entries.size(), which also serves as the end of the last row.
    m_rowStart = QVector<int>(m_rowCount + 1, m_entries.size());
    // Walking backwards leaves each row's slot at its lowest entry index.
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        const int row = int(m_entries[i].key >> 20);
        m_rowStart[row] = i;
        m_columnCount = std::max(m_columnCount, int(m_entries[i].key & 0xFFFFF) + 1);
    }
    // Rows without cells start where the next row starts.
    for (int row = m_rowCount - 1; row >= 0; --row) {
        // Example: rows 0 and 2 with entries 0–1 and 2–3 give [0, 4, 2, 4]; row 1 then takes 2 and
        // becomes an empty span.
        if (m_rowStart[row] > m_rowStart[row + 1])
            m_rowStart[row] = m_rowStart[row + 1];
    }
}

const SheetCells::Entry *SheetCells::find(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0)
        return nullptr;
    const auto first = m_entries.cbegin() + m_rowStart[row];
    const auto last = m_entries.cbegin() + m_rowStart[row + 1];
    const qint64 key = keyOf(row, column);
    // Entries within a row are sorted by key, so lower_bound finds the column.
    const auto it = std::lower_bound(first, last, key, [](const Entry &e, qint64 k) { return e.key < k; });
    return it != last && it->key == key ? &*it : nullptr;
}

QStringView SheetCells::view(int row, int column) const
{
    const Entry *entry = find(row, column);
    return entry ? QStringView(m_buffer).sliced(entry->start, entry->length) : QStringView();
}

bool SheetCells::isRowEmpty(int row) const
{
    return row < 0 || row >= m_rowCount || m_rowStart[row] == m_rowStart[row + 1];
}

QStringList SheetCells::row(int row) const
{
    QStringList texts;
    // Every row gets columnCount texts, with empty strings for missing cells and for rows out of
    // range.
    texts.reserve(m_columnCount);
    for (int column = 0; column < m_columnCount; ++column)
        texts << text(row, column);
    return texts;
}
