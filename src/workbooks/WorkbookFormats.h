#pragma once

#include "SheetCells.h"

#include <QByteArray>
#include <QString>
#include <string_view>

class OpcPackage;

// What a workbook may hold before it is refused as too large: a file of a few megabytes can
// inflate to gigabytes. The limits keep a read of any file within a few hundred megabytes
// of memory, and are far above a sheet of a few hundred thousand customers.
namespace WorkbookLimits
{
constexpr qint64 MB = 1024 * 1024;
constexpr int Rows = 1048576;
constexpr int Columns = 16384;
constexpr qint64 Cells = 4000000;
constexpr qint64 TextCharacters = 32000000;
constexpr qint64 CellCharacters = 32767;
constexpr qint64 SharedStrings = 4000000;
constexpr qint64 SheetBytes = 512 * MB;
constexpr qint64 SharedStringBytes = 128 * MB;
constexpr qint64 OtherPartBytes = 32 * MB;
constexpr qint64 WorkbookBytes = 1024 * MB;
// .ods goes through liborcus, which holds its parts whole.
constexpr qint64 OdsBytes = 128 * MB;
// The XML reader holds a text or a tag whole: between two '<' of a part at most this much.
constexpr qint64 MarkupGapBytes = MB;
// Past RatioFloor bytes, a part may inflate to at most Ratio times its compressed size.
constexpr qint64 Ratio = 500;
constexpr qint64 RatioFloor = 16 * MB;
}

// The readers behind WorkbookReader, one per format. Each fills cells and returns true, or
// returns false with a message for the operator.
namespace WorkbookFormats
{
bool readXlsx(const OpcPackage &package, SheetCells &cells, QString *error);
bool readOrcus(const OpcPackage &package, std::string_view bytes, SheetCells &cells, QString *error);
bool readFreexl(const QString &path, SheetCells &cells, QString *error);
bool readCsv(std::string_view bytes, SheetCells &cells, QString *error);
// Whether the package holds a workbook in Office Open XML.
bool isXlsx(const OpcPackage &package);

QString damagedText(const QString &detail);
QString encryptedText();
QString notAWorkbookText();
// A file beyond one of the limits; detail names the limit.
QString tooLargeText(const QString &detail);
// The same for the limits that the readers of all formats share.
QString tooManyRowsText();
QString tooManyColumnsText();
QString tooManyCellsText();
QString tooMuchTextText();
QString tooLongCellText();
}
