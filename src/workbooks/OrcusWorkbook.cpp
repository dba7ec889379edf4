/*
 * Reads an OpenDocument spreadsheet with liborcus and turns its shown sheet into SheetCells.
 * Factory hands the parser its handlers: SharedStrings and NumberFormats gather the workbook-wide
 * strings and number formats, and each Sheet keeps its cells as RawCell records in arrival order.
 * Turning cells into text waits until the whole stream is read, because a cell's format or a range
 * format can come after its value. readOrcus checks the declared inflated size, detects the
 * format, parses, and then fills only the active sheet.
 */
#include "SheetText.h"
#include "OpcPackage.h"
#include "WorkbookFormats.h"

#include <orcus/format_detection.hpp>
#include <orcus/config.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/import_interface_view.hpp>

#include <QHash>
#include <memory>
#include <vector>

namespace ss = orcus::spreadsheet;

namespace {

// Shared strings kept in one buffer; rich-text segments are joined.
class SharedStrings : public ss::iface::import_shared_strings
{
public:
    // Only offsets are stored, so growing the buffer never invalidates an earlier string; the
    // returned index is the position in m_starts, the same index text() takes later.
    size_t append(std::string_view s) override
    {
        m_starts.push_back(m_buffer.size());
        m_buffer.append(s);
        m_ends.push_back(m_buffer.size());
        return m_starts.size() - 1;
    }
    // No deduplication: adding the same text twice gives two indexes.
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    // Segments pile up here until commit_segments joins them into one shared string.
    void append_segment(std::string_view s) override { m_segments.append(s); }
    size_t commit_segments() override
    {
        // The joined segments become an ordinary entry, and the scratch buffer is cleared so the
        // next rich-text string starts empty.
        const size_t index = append(m_segments);
        m_segments.clear();
        return index;
    }

    std::string_view text(size_t index) const
    {
        // An unknown index yields an empty view, which SheetCells then drops as an empty text.
        if (index >= m_starts.size())
            return {};
        // The view points into m_buffer, so it holds only until the next append; Sheet::fill reads
        // it after parsing ends.
        return std::string_view(m_buffer).substr(m_starts[index], m_ends[index] - m_starts[index]);
    }

private:
    std::string m_buffer;
    // m_starts and m_ends run in parallel, one pair per committed string.
    std::vector<size_t> m_starts;
    std::vector<size_t> m_ends;
    std::string m_segments;
};

// Of the styles only what the texts need: the number format of each cell format.
class NumberFormats : public ss::iface::import_styles
{
public:
    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    // Fonts, fills, borders and the like are discarded, but each commit still returns the next
    // running index, as the parser expects a distinct index per committed item.
    size_t commit_font() override { return m_fonts++; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    size_t commit_fill() override { return m_fills++; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return m_borders++; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return m_protections++; }

    void set_number_format_count(size_t) override {}
    // Once any format carries an identifier, format() looks up every cell format by identifier and
    // no longer by commit order.
    void set_number_format_identifier(size_t id) override
    {
        m_pendingId = id;
        m_identifiersGiven = true;
    }
    void set_number_format_code(std::string_view s) override { m_pendingCode = QString::fromUtf8(s.data(), qsizetype(s.size())); }
    size_t commit_number_format() override
    {
        // Only formats with an identifier go into the identifier map; a repeated identifier
        // overwrites the earlier code. Every format also goes into m_codeByIndex in commit order.
        if (m_pendingId != NoId)
            m_codeById.insert(m_pendingId, m_pendingCode);
        m_codeByIndex.push_back(m_pendingCode);
        // Resetting the pending values keeps one format's identifier or code from leaking into the
        // next.
        m_pendingId = NoId;
        m_pendingCode.clear();
        return m_codeByIndex.size() - 1;
    }

    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t index) override { m_pendingXfFormat = index; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    size_t commit_cell_xf() override
    {
        // Records the number format for this cell format's index; the reset makes a cell format
        // that never set one fall back to 0.
        m_cellXfFormats.push_back(m_pendingXfFormat);
        m_pendingXfFormat = 0;
        return m_cellXfFormats.size() - 1;
    }
    size_t commit_cell_style_xf() override
    {
        // Style formats and differential formats are not kept, but the pending number format is
        // still cleared so it cannot attach to the next cell format.
        m_pendingXfFormat = 0;
        return m_styleXfs++;
    }
    size_t commit_dxf() override
    {
        m_pendingXfFormat = 0;
        return m_dxfs++;
    }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return m_cellStyles++; }

    // The format of a cell format (xf) index, parsed once.
    SheetText::NumberFormat format(size_t xf)
    {
        // Parsed results are cached per cell-format index, including indexes with no known format.
        if (auto it = m_parsed.constFind(xf); it != m_parsed.cend())
            return *it;
        QString code;
        // An out-of-range index leaves the code empty, which parses to the default NumberFormat.
        // Example with identifiers: xf 3 maps to number 164; with code 164 in m_codeById that code
        // is used, otherwise builtInFormatCode(164), which is empty for an id it does not list.
        if (xf < m_cellXfFormats.size()) {
            const size_t number = m_cellXfFormats[xf];
            // .xlsx names formats by identifier (built-in ones have none of their own code);
            // other formats by the order in which they were committed.
            if (m_identifiersGiven)
                code = m_codeById.contains(number) ? m_codeById.value(number) : SheetText::builtInFormatCode(int(number));
            else if (number < m_codeByIndex.size())
                code = m_codeByIndex[number];
        }
        const SheetText::NumberFormat format = SheetText::parseFormatCode(code);
        m_parsed.insert(xf, format);
        return format;
    }

private:
    // Marks a number format committed without an identifier.
    static constexpr size_t NoId = size_t(-1);
    size_t m_fonts = 0, m_fills = 0, m_borders = 0, m_protections = 0, m_styleXfs = 0, m_dxfs = 0, m_cellStyles = 0;
    size_t m_pendingId = NoId;
    QString m_pendingCode;
    bool m_identifiersGiven = false;
    QHash<size_t, QString> m_codeById;
    std::vector<QString> m_codeByIndex;
    size_t m_pendingXfFormat = 0;
    std::vector<size_t> m_cellXfFormats;
    QHash<size_t, SheetText::NumberFormat> m_parsed;
};

// One cell as the file gives it; turned into text once the styles are known.
struct RawCell
{
    enum Kind : quint8 { Number, String, Text, Bool };
    ss::row_t row;
    ss::col_t column;
    Kind kind;
    // 0 means no format of its own; rangeFormat then looks for a formatted range.
    size_t xf = 0;
    // Indexes stored as double stay exact up to 2^53.
    double number = 0;   // Number, Bool; the string index for String; the text index for Text
};

class Sheet;

class SheetView : public ss::iface::import_sheet_view
{
public:
    // Writes through to the owning Sheet's m_active, which is declared before m_view and so is
    // constructed first.
    explicit SheetView(bool &active) : m_active(active) {}
    void set_sheet_active() override { m_active = true; }
    void set_split_pane(double, double, const ss::address_t &, ss::sheet_pane_t) override {}
    void set_frozen_pane(ss::col_t, ss::row_t, const ss::address_t &, ss::sheet_pane_t) override {}
    void set_selected_range(ss::sheet_pane_t, ss::range_t) override {}

private:
    bool &m_active;
};

// The cached result of a formula stands for the cell.
class FormulaResult : public ss::iface::import_formula
{
public:
    explicit FormulaResult(Sheet &sheet) : m_sheet(sheet) {}
    // The position is remembered until a result arrives; results go through the sheet's own
    // setters, so a cached number is formatted like a plain value.
    void set_position(ss::row_t row, ss::col_t column) override
    {
        m_row = row;
        m_column = column;
    }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override;
    void set_result_value(double value) override;
    void set_result_bool(bool value) override;
    void set_result_empty() override {}
    void commit() override {}

private:
    Sheet &m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_column = 0;
};

class ArrayFormulaResult : public ss::iface::import_array_formula
{
public:
    explicit ArrayFormulaResult(Sheet &sheet) : m_sheet(sheet) {}
    void set_range(const ss::range_t &) override {}
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_result_string(ss::row_t row, ss::col_t column, std::string_view value) override;
    void set_result_value(ss::row_t row, ss::col_t column, double value) override;
    void set_result_bool(ss::row_t row, ss::col_t column, bool value) override;
    void set_result_empty(ss::row_t, ss::col_t) override {}
    void commit() override {}

private:
    Sheet &m_sheet;
};

class Sheet : public ss::iface::import_sheet
{
public:
    Sheet() : m_view(m_active), m_formula(*this), m_arrayFormula(*this) {}

    ss::iface::import_sheet_view *get_sheet_view() override { return &m_view; }
    ss::iface::import_formula *get_formula() override { return &m_formula; }
    ss::iface::import_array_formula *get_array_formula() override { return &m_arrayFormula; }

    // Stored as literal text; no number or date is parsed out of it.
    void set_auto(ss::row_t row, ss::col_t column, std::string_view s) override { addText(row, column, s); }
    void set_string(ss::row_t row, ss::col_t column, ss::string_id_t index) override
    {
        // The shared-string index rides in the number field and is resolved in fill().
        m_cells.push_back({row, column, RawCell::String, formatAt(row, column), double(index)});
    }
    void set_value(ss::row_t row, ss::col_t column, double value) override
    {
        m_cells.push_back({row, column, RawCell::Number, formatAt(row, column), value});
    }
    void set_bool(ss::row_t row, ss::col_t column, bool value) override
    {
        // Booleans show TRUE or FALSE whatever their format, so no format is looked up.
        m_cells.push_back({row, column, RawCell::Bool, 0, value ? 1.0 : 0.0});
    }
    void set_date_time(ss::row_t row, ss::col_t column, int year, int month, int day, int hour, int minute,
                       double second) override
    {
        // Date parts become text at once, so any cell format given for this cell is not applied.
        addText(row, column, SheetText::dateTime(year, month, day, hour, minute, second).toStdString());
    }
    // Formats may come before or after the value of their cell.
    void set_format(ss::row_t row, ss::col_t column, size_t xf) override
    {
        // A format for the cell just added attaches to it; otherwise it waits for the next value
        // at that exact position. Only one format waits at a time, so a second one replaces the
        // first.
        if (!m_cells.empty() && m_cells.back().row == row && m_cells.back().column == column)
            m_cells.back().xf = xf;
        else
            m_pendingFormat = {row, column, xf};
    }
    void set_format(ss::row_t rowStart, ss::col_t columnStart, ss::row_t rowEnd, ss::col_t columnEnd, size_t xf) override
    {
        // Ranges are only recorded; later ones take precedence because rangeFormat searches from
        // the end.
        m_ranges.push_back({rowStart, columnStart, rowEnd, columnEnd, xf});
    }
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    // 1048576 rows by 16384 columns; both fit the 20 bits per part of the SheetCells key.
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    void addText(ss::row_t row, ss::col_t column, std::string_view text)
    {
        // Keeps a copy of the text, and the cell refers to it by its index in m_texts.
        m_texts.emplace_back(text);
        m_cells.push_back({row, column, RawCell::Text, 0, double(m_texts.size() - 1)});
    }

    bool isActive() const { return m_active; }

    void fill(SheetCells &cells, const SharedStrings &strings, NumberFormats &formats, QDate origin) const
    {
        // Reserves eight characters per cell as an estimate; the buffer still grows past it if
        // needed.
        cells.reserve(int(m_cells.size()), qsizetype(m_cells.size()) * 8);
        // Cells go out in arrival order; SheetCells::finish sorts them, and of two texts at one
        // position the later wins, as when a formula result and a value share a cell.
        for (const RawCell &cell : m_cells) {
            const int row = int(cell.row);
            const int column = int(cell.column);
            switch (cell.kind) {
            case RawCell::Number:
                // formats is non-const because format() fills its parse cache.
                cells.setText(row, column, SheetText::number(cell.number, formats.format(rangeFormat(cell)), origin));
                break;
            case RawCell::String: cells.setUtf8Text(row, column, strings.text(size_t(cell.number))); break;
            case RawCell::Text: cells.setUtf8Text(row, column, m_texts[size_t(cell.number)]); break;
            case RawCell::Bool: cells.setText(row, column, cell.number != 0 ? u"TRUE" : u"FALSE"); break;
            }
        }
        cells.finish();
    }

private:
    struct Pending { ss::row_t row = -1; ss::col_t column = -1; size_t xf = 0; };
    struct Range { ss::row_t rowStart; ss::col_t columnStart; ss::row_t rowEnd; ss::col_t columnEnd; size_t xf; };

    size_t formatAt(ss::row_t row, ss::col_t column)
    {
        // The waiting format is consumed only by a value at its exact position, then cleared to
        // row -1 so nothing matches it again.
        if (m_pendingFormat.row == row && m_pendingFormat.column == column) {
            const size_t xf = m_pendingFormat.xf;
            m_pendingFormat = {};
            return xf;
        }
        return 0;
    }

    // A cell without a format of its own takes that of a formatted range around it.
    size_t rangeFormat(const RawCell &cell) const
    {
        // A cell's own format wins over any range.
        if (cell.xf != 0)
            return cell.xf;
        // Searching backwards lets the last declared range that covers the cell decide; the cost
        // is one pass over the ranges per unformatted number cell.
        for (auto it = m_ranges.crbegin(); it != m_ranges.crend(); ++it) {
            if (cell.row >= it->rowStart && cell.row <= it->rowEnd && cell.column >= it->columnStart && cell.column <= it->columnEnd)
                return it->xf;
        }
        return 0;
    }

    bool m_active = false;
    SheetView m_view;
    FormulaResult m_formula;
    ArrayFormulaResult m_arrayFormula;
    std::vector<RawCell> m_cells;
    std::vector<std::string> m_texts;
    std::vector<Range> m_ranges;
    Pending m_pendingFormat;
};

void FormulaResult::set_result_string(std::string_view value) { m_sheet.addText(m_row, m_column, value); }
void FormulaResult::set_result_value(double value) { m_sheet.set_value(m_row, m_column, value); }
void FormulaResult::set_result_bool(bool value) { m_sheet.set_bool(m_row, m_column, value); }
void ArrayFormulaResult::set_result_string(ss::row_t row, ss::col_t column, std::string_view value) { m_sheet.addText(row, column, value); }
void ArrayFormulaResult::set_result_value(ss::row_t row, ss::col_t column, double value) { m_sheet.set_value(row, column, value); }
void ArrayFormulaResult::set_result_bool(ss::row_t row, ss::col_t column, bool value) { m_sheet.set_bool(row, column, value); }

// Cell addresses in A1 notation, as the sheets of .xlsx name their ranges.
class ReferenceResolver : public ss::iface::import_reference_resolver
{
public:
    ss::src_address_t resolve_address(std::string_view address) override
    {
        // Everything up to the first '!' is dropped; the sheet index of the result is always 0.
        std::string_view text = address.substr(address.find('!') == std::string_view::npos ? 0 : address.find('!') + 1);
        ss::src_address_t result{0, 0, 0};
        int column = 0;
        int row = 0;
        // Letters build the column in base 26 and digits the row, wherever they stand; other
        // characters such as '$' are skipped. Example "$B$3": column 2, row 3, giving row 2,
        // column 1 from 0.
        for (char c : text) {
            if (c >= 'A' && c <= 'Z')
                column = column * 26 + (c - 'A' + 1);
            else if (c >= 'a' && c <= 'z')
                column = column * 26 + (c - 'a' + 1);
            else if (c >= '0' && c <= '9')
                row = row * 10 + (c - '0');
        }
        // Text with no letters or no digits gives -1 for that part.
        result.row = row - 1;
        result.column = column - 1;
        return result;
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        const size_t colon = range.find(':');
        const ss::src_address_t first = resolve_address(range.substr(0, colon));
        // A single address without a colon is a range of one cell.
        return {first, colon == std::string_view::npos ? first : resolve_address(range.substr(colon + 1))};
    }
};

class Settings : public ss::iface::import_global_settings
{
public:
    // The file's date replaces the default origin that serial numbers count from.
    void set_origin_date(int year, int month, int day) override { origin = QDate(year, month, day); }
    void set_default_formula_grammar(ss::formula_grammar_t grammar) override { m_grammar = grammar; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return m_grammar; }
    void set_character_set(orcus::character_set_t) override {}

    QDate origin = SheetText::excelOrigin();

private:
    ss::formula_grammar_t m_grammar = ss::formula_grammar_t::unknown;
};

class Factory : public ss::iface::import_factory
{
public:
    ss::iface::import_global_settings *get_global_settings() override { return &m_settings; }
    ss::iface::import_shared_strings *get_shared_strings() override { return &m_strings; }
    ss::iface::import_styles *get_styles() override { return &m_formats; }
    ss::iface::import_reference_resolver *get_reference_resolver(ss::formula_ref_context_t) override { return &m_resolver; }
    ss::iface::import_sheet *append_sheet(ss::sheet_t, std::string_view name) override
    {
        // Sheets live behind unique_ptr so the pointers handed to the parser stay valid as the
        // vector grows; m_names runs parallel, in append order.
        m_sheets.push_back(std::make_unique<Sheet>());
        m_names.emplace_back(name);
        return m_sheets.back().get();
    }
    ss::iface::import_sheet *get_sheet(std::string_view name) override
    {
        // Linear search; of sheets with the same name the first is returned.
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_names[i] == name)
                return m_sheets[i].get();
        }
        return nullptr;
    }
    ss::iface::import_sheet *get_sheet(ss::sheet_t index) override
    {
        // Negative or too-large indexes give nullptr.
        return index >= 0 && size_t(index) < m_sheets.size() ? m_sheets[size_t(index)].get() : nullptr;
    }
    void finalize() override {}

    size_t sheetCount() const { return m_sheets.size(); }
    // The sheet the file marks as shown, or the first.
    size_t activeSheet() const
    {
        // The first sheet flagged active wins; with none flagged, 0 is returned, so the caller
        // must first make sure a sheet exists.
        for (size_t i = 0; i < m_sheets.size(); ++i) {
            if (m_sheets[i]->isActive())
                return i;
        }
        return 0;
    }
    // index must be below sheetCount().
    void fill(size_t index, SheetCells &cells) { m_sheets[index]->fill(cells, m_strings, m_formats, m_settings.origin); }

private:
    Settings m_settings;
    SharedStrings m_strings;
    NumberFormats m_formats;
    ReferenceResolver m_resolver;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    std::vector<std::string> m_names;
};

} // namespace

namespace WorkbookFormats
{

// True with cells filled and finished; false with a message in error when error is not null,
// leaving cells untouched.
bool readOrcus(const OpcPackage &package, std::string_view bytes, SheetCells &cells, QString *error)
{
    // liborcus inflates each part whole, to the size the archive gives for it.
    if (package.declaredSize() > WorkbookLimits::OdsBytes) {
        if (error)
            *error = tooLargeText(QStringLiteral("工作簿解压后超过 %1 MB").arg(WorkbookLimits::OdsBytes / WorkbookLimits::MB));
        return false;
    }
    Factory factory;
    try {
        // A zip archive that is no workbook, or a workbook cut short.
        if (orcus::detect(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()) != orcus::format_t::ods) {
            if (error)
                *error = damagedText(QString());
            return false;
        }
        orcus::orcus_ods filter(&factory);
        orcus::config config(orcus::format_t::ods);
        // With the structure check off, a workbook cut short is read as far as it goes rather than
        // refused.
        config.structure_check = false;
        filter.set_config(config);
        // Parse failures arrive as exceptions and are reported with their message.
        filter.read_stream(bytes);
    } catch (const std::exception &e) {
        if (error)
            *error = damagedText(QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (factory.sheetCount() == 0) {
        if (error)
            *error = damagedText(QStringLiteral("没有工作表"));
        return false;
    }
    // Only the active sheet, or the first, is turned into text.
    factory.fill(factory.activeSheet(), cells);
    return true;
}

} // namespace WorkbookFormats
