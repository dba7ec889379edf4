/*
 * Prints a DataGrid's shown columns, in their on-screen order, as ruled cells under a bold title
 * row that repeats on each page. An optional bold row of the grid's footer texts follows the data,
 * and a page number sits at the bottom of each page. columnWidthsMm works out column widths in
 * millimetres, either scaled from the grid's pixel widths or fitted to the text of the titles and
 * first rows. print converts those widths to printer pixels and lays rows out top to bottom,
 * starting a new page before the page-number line would be reached. preview shows the result in a
 * dialog that calls print on each repaint.
 */
#include "GridPrinter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {
constexpr double MmPerInch = 25.4;
constexpr double CellPaddingMm = 1.0;
// Content-fitted widths look at the first rows only: enough to judge, cheap on long lists.
constexpr int FitSampleRows = 500;

// Printer dots per millimetre; at 1200 dpi this is 1200 / 25.4, about 47.2.
double pixelsPerMm(const QPrinter &printer)
{
    return printer.resolution() / MmPerInch;
}

QFont printFont()
{
    QFont font;
    font.setPointSizeF(9);
    return font;
}
} // namespace

GridPrinter::GridPrinter(const DataGrid *grid, const QString &title, DataGrid::PrintFit fit)
    : m_grid(grid), m_title(title), m_fit(fit)
{
}

// Walks the header in visual order so moved columns print where the operator put them, collecting
// logical indexes and skipping hidden columns.
QList<int> GridPrinter::shownColumns() const
{
    QList<int> columns;
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!m_grid->isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

QString GridPrinter::cellText(int row, int column) const
{
    return m_grid->cellText(row, column);
}

QList<double> GridPrinter::columnWidthsMm(const QPrinter &printer) const
{
    const double pageWidth = printer.pageLayout().paintRect(QPageLayout::Millimeter).width();
    const QList<int> columns = shownColumns();
    QList<double> widths;
    if (m_fit == DataGrid::PrintFit::PageWidth) {
        for (int column : columns)
            widths << m_grid->columnWidth(column);
    } else {
        const QFontMetricsF metrics(printFont(), &printer);
        const double perMm = pixelsPerMm(printer);
        // Only the first FitSampleRows rows are measured; a 10,000-row grid sizes its columns from
        // rows 0 to 499.
        const int rows = qMin(m_grid->model()->rowCount(), FitSampleRows);
        for (int column : columns) {
            double width = metrics.horizontalAdvance(m_grid->columnTitle(column));
            for (int row = 0; row < rows; ++row)
                width = qMax(width, metrics.horizontalAdvance(cellText(row, column)));
            // The widest text in printer pixels becomes millimetres and gets padding on both
            // sides: 236 pixels at 47.2 per mm gives 5 mm, plus 2 mm, for 7 mm.
            widths << width / perMm + 2 * CellPaddingMm;
        }
    }
    double total = 0;
    for (double w : std::as_const(widths))
        total += w;
    // Scaled to the page: always for the page-width fit, when too wide for fitted columns.
    if (total > 0 && (m_fit == DataGrid::PrintFit::PageWidth || total > pageWidth)) {
        // Each column keeps its share of the total: widths 60, 120 and 120 on a 180 mm page become
        // 36, 72 and 72 mm.
        for (double &w : widths)
            w *= pageWidth / total;
    }
    return widths;
}

int GridPrinter::print(QPrinter *printer) const
{
    QPainter painter;
    // Returns 0 pages when painting on the printer cannot start.
    if (!painter.begin(printer))
        return 0;
    const double perMm = pixelsPerMm(*printer);
    // The printable rectangle in printer pixels, moved to origin 0,0 so that drawing coordinates
    // start at the printable area's corner.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution()).translated(
        -printer->pageLayout().paintRectPixels(printer->resolution()).topLeft());
    const QList<int> columns = shownColumns();
    const QList<double> widthsMm = columnWidthsMm(*printer);
    QFont font = printFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, printer);
    const double padding = CellPaddingMm * perMm;
    const double lineHeight = metrics.height() + 2 * padding;
    // Only fitted columns wrap their text; page-width columns keep each text on one line.
    const bool wrap = m_fit == DataGrid::PrintFit::FittedColumns;

    int pages = 1;
    double y = 0;
    const auto drawFooter = [&] {
        painter.drawText(QRectF(0, page.bottom() - lineHeight, page.width(), lineHeight), Qt::AlignCenter,
                         QStringLiteral("第 %1 页").arg(pages));
    };
    const auto drawRow = [&](const QStringList &texts, bool bold) {
        QFont rowFont = font;
        rowFont.setBold(bold);
        painter.setFont(rowFont);
        double height = lineHeight;
        if (wrap) {
            for (int i = 0; i < texts.size(); ++i) {
                // Each cell's wrapped text is measured at the cell's inner width with an
                // effectively unlimited height, and the row takes the tallest cell's height.
                const QRectF bounds = painter.boundingRect(QRectF(0, 0, widthsMm[i] * perMm - 2 * padding, 1e6),
                                                           Qt::TextWordWrap, texts[i]);
                height = qMax(height, bounds.height() + 2 * padding);
            }
        }
        double x = 0;
        for (int i = 0; i < texts.size(); ++i) {
            const QRectF cell(x, y, widthsMm[i] * perMm, height);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(padding, padding, -padding, -padding),
                             Qt::AlignVCenter | Qt::AlignLeft | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine), texts[i]);
            x += cell.width();
        }
        // y advances by the row's own height, which with wrapping can exceed lineHeight.
        y += height;
    };
    QStringList titles;
    for (int column : columns)
        titles << m_grid->columnTitle(column);
    const auto startPage = [&] {
        y = 0;
        // The document title appears only above the first page's title row, at 1.8 times the
        // height of a 14-point bold line.
        if (pages == 1 && !m_title.isEmpty()) {
            QFont titleFont = font;
            titleFont.setPointSizeF(14);
            titleFont.setBold(true);
            painter.setFont(titleFont);
            const double titleHeight = QFontMetricsF(titleFont, printer).height() * 1.8;
            painter.drawText(QRectF(0, 0, page.width(), titleHeight), Qt::AlignCenter, m_title);
            y = titleHeight;
        }
        drawRow(titles, true);
        // drawRow left the bold font set, and drawFooter paints with whatever font is current.
        painter.setFont(font);
    };

    const auto drawOnPage = [&](const QStringList &texts, bool bold) {
        // A new page starts when one more plain line would reach the last lineHeight, which is
        // kept for the page number. With a 3000-pixel page and 100-pixel lines, a row starting at
        // y 2850 goes to the next page.
        if (y + lineHeight > page.height() - lineHeight) {
            drawFooter();
            // The finished page is numbered before the printer moves on, and pages is raised only
            // afterwards so the number matches that page.
            printer->newPage();
            ++pages;
            startPage();
        }
        drawRow(texts, bold);
    };

    startPage();
    // Prints the rows the model holds now, as given by its rowCount.
    const int rows = m_grid->model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        QStringList texts;
        for (int column : columns)
            texts << cellText(row, column);
        drawOnPage(texts, false);
    }
    // The sums and counts under the rows, as the grid shows them.
    if (m_grid->isFooterVisible()) {
        QStringList texts;
        for (int column : columns)
            texts << m_grid->footerText(column);
        drawOnPage(texts, true);
    }
    // The last page is numbered too, and pages is the count returned to the caller.
    drawFooter();
    painter.end();
    return pages;
}

void GridPrinter::preview() const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The dialog is parented to the grid, which takes a non-const pointer.
    QPrintPreviewDialog dialog(&printer, const_cast<DataGrid *>(m_grid));
    dialog.setObjectName(QStringLiteral("GridPrintPreview"));
    dialog.setWindowTitle(m_title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + m_title);
    // The preview repaints by calling print again, so the whole layout is redone each time, for
    // example after a page setup change.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { print(p); });
    dialog.exec();
}
