/*
 * Reads the first worksheet of an .xls file through freexl into SheetCells as text. The file is
 * opened by path and refused with a message when encrypted, not a workbook, too large for freexl
 * or otherwise unreadable. The sheet's dimensions are checked against WorkbookLimits before any
 * cell is read. Every cell within those dimensions is converted and set, empty ones included,
 * while the running count of characters is held to its limit.
 */
#include "SheetText.h"
#include "WorkbookFormats.h"

#include <freexl.h>

#include <QFile>

namespace {

class FreexlHandle
{
public:
    // Closes the freexl handle on every return of readFreexl(), early ones included.
    ~FreexlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

namespace WorkbookFormats
{

bool readFreexl(const QString &path, SheetCells &cells, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    FreexlHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    unsigned int password = 0;
    // The encryption check comes before the open result is examined, so an encrypted file gets its
    // own message whenever freexl left a handle.
    if (xls.handle && freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        return fail(encryptedText());
    if (opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND)
        return fail(notAWorkbookText());
    // freexl holds every cell of a sheet's claimed dimensions and refuses beyond 256 MB of them.
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return fail(tooManyCellsText());
    if (opened != FREEXL_OK)
        return fail(damagedText(QStringLiteral("freexl %1").arg(opened)));

    // The file does not say which sheet was active: the first one is read.
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
        return fail(damagedText(QStringLiteral("没有工作表")));
    if (rows > unsigned(WorkbookLimits::Rows))
        return fail(tooManyRowsText());
    if (columns > WorkbookLimits::Columns)
        return fail(tooManyColumnsText());
    // The product is taken in 64 bits so it cannot wrap.
    if (qint64(rows) * columns > WorkbookLimits::Cells)
        return fail(tooManyCellsText());
    qint64 characters = 0;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.handle, row, column, &cell) != FREEXL_OK)
                return fail(damagedText(QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(column + 1)));
            QString text;
            switch (cell.type) {
            // Dates and times arrive from freexl as text and are kept as that text; any other cell
            // type, an empty cell included, becomes an empty string.
            case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = SheetText::general(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: text = utf8(cell.value.text_value); break;
            default: break;
            }
            characters += text.size();
            if (characters > WorkbookLimits::TextCharacters)
                return fail(tooMuchTextText());
            cells.setText(int(row), column, text);
        }
    }
    cells.finish();
    return true;
}

} // namespace WorkbookFormats
