/*
 * Chooses a reader for a workbook file from its first bytes and hands the whole content to it. The
 * file is mapped into memory, or read whole where mapping fails. The resulting view stays valid
 * only while the local QFile is open, and that covers every reader call. A compound document is
 * refused when it holds an encrypted package and otherwise goes to freexl. A ZIP archive goes to
 * the .xlsx reader or to liborcus, and the bare cell-record stream goes to its own reader. Only
 * files named .csv or .txt are read as CSV. The message texts shared by all readers are also
 * defined here.
 */
#include "WorkbookReader.h"

#include "BiffStream.h"
#include "OpcPackage.h"
#include "WorkbookFormats.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool startsWith(std::string_view bytes, std::string_view magic)
{
    // substr clips to the bytes that are there, so a file shorter than the signature never
    // matches.
    return bytes.substr(0, magic.size()) == magic;
}

// An Office file encrypted with a password is a compound document holding an
// "EncryptedPackage" stream instead of the workbook.
bool isEncryptedPackage(std::string_view bytes)
{
    // The stream name in UTF-16LE, as the compound document stores it: 16 characters in 32 bytes,
    // with the explicit size keeping the zero bytes.
    static const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    // Searches the whole file rather than just its directory, so these bytes count wherever they
    // occur.
    return QByteArrayView(bytes.data(), qsizetype(bytes.size())).indexOf(name) >= 0;
}

} // namespace

namespace WorkbookFormats
{
QString damagedText(const QString &detail)
{
    QString text = QStringLiteral("文件已损坏或不完整，不能读取。");
    if (!detail.isEmpty())
        text += QStringLiteral("\n(%1)").arg(detail);
    return text;
}

QString encryptedText()
{
    return QStringLiteral("文件设有密码保护，不能读取。\n请在电子表格程序中取消密码、另存后再导入。");
}

QString tooLargeText(const QString &detail)
{
    return QStringLiteral("文件过大或已损坏：%1").arg(detail);
}

QString tooManyRowsText()
{
    return tooLargeText(QStringLiteral("工作表超过 %1 行").arg(WorkbookLimits::Rows));
}

QString tooManyColumnsText()
{
    return tooLargeText(QStringLiteral("工作表超过 %1 列").arg(WorkbookLimits::Columns));
}

QString tooManyCellsText()
{
    return tooLargeText(QStringLiteral("工作表超过 %1 个单元格").arg(WorkbookLimits::Cells));
}

QString tooMuchTextText()
{
    return tooLargeText(QStringLiteral("工作表的文字超过 %1 万字").arg(WorkbookLimits::TextCharacters / 10000));
}

QString tooLongCellText()
{
    return tooLargeText(QStringLiteral("单元格的文字超过 %1 字").arg(WorkbookLimits::CellCharacters));
}

QString notAWorkbookText()
{
    return QStringLiteral("文件不是工作簿，不能读取。\n可以读取的文件：Excel 工作簿 (.xls、.xlsx)、"
                          "OpenDocument 电子表格 (.ods) 和 CSV 文本 (.csv)。");
}
} // namespace WorkbookFormats

bool WorkbookReader::read(const QString &path, SheetCells &cells, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("不能打开文件：%1").arg(file.errorString());
        return false;
    }
    std::string_view bytes;
    QByteArray content;
    // An empty file leaves bytes empty: no signature matches, and only a .csv or .txt name gets
    // any further.
    if (file.size() > 0) {
        if (const uchar *mapped = file.map(0, file.size()))
            bytes = std::string_view(reinterpret_cast<const char *>(mapped), size_t(file.size()));
        else {
            content = file.readAll();
            bytes = std::string_view(content.constData(), size_t(content.size()));
        }
    }
    // .xls files and encrypted Office files share this compound-document signature, so encryption
    // is checked first.
    if (startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (isEncryptedPackage(bytes)) {
            if (error)
                *error = WorkbookFormats::encryptedText();
            return false;
        }
        return WorkbookFormats::readFreexl(path, cells, error);
    }
    // The ZIP local-header signature; this container holds both .xlsx and .ods.
    if (startsWith(bytes, "PK\x03\x04")) {
        const OpcPackage package(bytes);
        if (!package.isValid()) {
            if (error)
                *error = package.error();
            return false;
        }
        if (WorkbookFormats::isXlsx(package))
            return WorkbookFormats::readXlsx(package, cells, error);
        return WorkbookFormats::readOrcus(package, bytes, cells, error);
    }
    if (BiffStreamReader::looksLikeStream(bytes))
        return BiffStreamReader::read(bytes, cells, error);
    // Only here does the file name count, because CSV has no signature to test.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return WorkbookFormats::readCsv(bytes, cells, error);
    if (error)
        *error = WorkbookFormats::notAWorkbookText();
    return false;
}
