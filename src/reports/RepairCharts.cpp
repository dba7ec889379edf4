/*
 * Charts the repair orders of the current search as bars of order counts per group, with a fee
 * line when the operator may read amounts. Changing the criteria or the grouping marks the figures
 * stale. refresh() reads them only while the page is visible, so showEvent catches up on anything
 * marked while it was hidden. refresh() stores the groups in m_shown, and drawGroups() rebuilds
 * every series and axis from that list. Saving grabs the chart view as a PNG; printing renders it
 * scaled onto one landscape page through a preview dialog.
 */
#include "RepairCharts.h"

#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "PriceColumns.h"
#include "TFrm_Data.h"
#include "WaitCursor.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {
// More bars than this and their names no longer fit below them.
constexpr int LargestGroupsShown = 15;

QString chartTitle()
{
    return QStringLiteral("维修信息统计图");
}

QString countTitle()
{
    return QStringLiteral("维修单数");
}

QString feeTitle()
{
    return QStringLiteral("服务费用");
}
} // namespace

RepairCharts::RepairCharts(TFrm_Data &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_dimensions(new QComboBox(this)), m_view(new QChartView(this)),
      m_save(new QPushButton(QStringLiteral("保存图片"), this)), m_print(new QPushButton(QStringLiteral("打印图表"), this)),
      m_total(new QLabel(this))
{
    setObjectName(QStringLiteral("RepairCharts"));
    m_dimensions->setObjectName(QStringLiteral("Combo_chart"));
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_save->setObjectName(QStringLiteral("Btn_SaveChart"));
    m_print->setObjectName(QStringLiteral("Btn_PrintChart"));
    m_total->setObjectName(QStringLiteral("Label_Total"));
    for (QPushButton *button : {m_save, m_print})
        button->setAutoDefault(false);
    // Each item's data holds the enum value as an int; dimension() and setDimension() depend on
    // this to map between an index and a Dimension.
    for (RepairStatistics::Dimension dimension : RepairStatistics::dimensions())
        m_dimensions->addItem(RepairStatistics::title(dimension), int(dimension));

    auto *label = new QLabel(QStringLiteral("统计方式"), this);
    label->setBuddy(m_dimensions);
    auto *bar = new QHBoxLayout;
    bar->addWidget(label);
    bar->addWidget(m_dimensions);
    bar->addWidget(m_save);
    bar->addWidget(m_print);
    bar->addStretch();
    bar->addWidget(m_total);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->setTitle(chartTitle());

    // A new grouping always needs new figures, so it is marked stale first; while the page is
    // hidden, refresh() returns and the read waits for showEvent.
    connect(m_dimensions, &QComboBox::currentIndexChanged, this, [this] {
        m_stale = true;
        refresh();
    });
    connect(m_save, &QPushButton::clicked, this, &RepairCharts::Btn_SaveChartClick);
    connect(m_print, &QPushButton::clicked, this, &RepairCharts::Btn_PrintChartClick);
}

RepairStatistics::Dimension RepairCharts::dimension() const
{
    return RepairStatistics::Dimension(m_dimensions->currentData().toInt());
}

void RepairCharts::setDimension(RepairStatistics::Dimension dimension)
{
    // findData gives -1 for a dimension not listed, which leaves no current item; currentData() is
    // then invalid and dimension() reads it as 0, the first enumerator.
    m_dimensions->setCurrentIndex(m_dimensions->findData(int(dimension)));
}

void RepairCharts::setCriteria(const SearchCriteria &criteria)
{
    m_criteria = criteria;
    m_stale = true;
    refresh();
}

void RepairCharts::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void RepairCharts::refresh()
{
    // Returns when nothing changed since the last read, when no search was set yet, or when the
    // page is hidden; in the hidden case m_stale stays true, so the next showEvent reads.
    if (!m_stale || !m_criteria || !isVisible())
        return;
    QList<RepairStatistics::Group> groups;
    QSqlError refusal;
    bool read;
    {
        // The wait cursor covers only the query, so it is gone before any error message appears.
        WaitCursor wait;
        read = RepairStatistics(m_data.connection()).groups(dimension(), *m_criteria, &groups, &refusal);
    }
    // Cleared even when the read failed, so a refused query is not repeated on every show; the
    // next criteria or grouping change tries again.
    m_stale = false;
    if (!read) {
        m_data.reportError(QStringLiteral("统计图没有完成。"), refusal, chartTitle(), QMessageBox::Warning);
        // A failed read draws an empty chart rather than leaving figures of earlier criteria on
        // screen.
        groups.clear();
    }
    // Months keep their whole calendar run; other groupings keep the 15 largest plus one summed
    // group, so 40 brands become 16 bars.
    m_shown = dimension() == RepairStatistics::Dimension::Month ? groups
                                                                : RepairStatistics::keepLargest(groups, LargestGroupsShown);
    drawGroups();
}

void RepairCharts::drawGroups()
{
    QChart *chart = m_view->chart();
    chart->removeAllSeries();
    // Removed axes come back to us: the chart no longer owns them.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(chartTitle() + QStringLiteral(" - ") + m_dimensions->currentText());

    auto *counts = new QBarSet(countTitle());
    auto *fees = new QLineSeries;
    fees->setName(feeTitle());
    QStringList labels;
    qint64 mostOrders = 0;
    double mostFees = 0;
    qint64 orders = 0;
    double feeTotal = 0;
    // Bar i and fee point x = i line up, because the category axis places the i-th label at index
    // i.
    for (int i = 0; i < m_shown.size(); ++i) {
        const RepairStatistics::Group &group = m_shown[i];
        labels << group.label;
        *counts << double(group.orders);
        fees->append(i, group.fees);
        mostOrders = qMax(mostOrders, group.orders);
        mostFees = qMax(mostFees, group.fees);
        orders += group.orders;
        feeTotal += group.fees;
    }
    auto *bars = new QBarSeries;
    bars->append(counts);
    // Value labels stay on up to 16 bars, which covers every grouping after keepLargest; only a
    // long run of months hides them.
    bars->setLabelsVisible(m_shown.size() <= LargestGroupsShown + 1);
    chart->addSeries(bars);
    // An operator who may not read amounts sees the counts only.
    const bool feesShown = PriceColumns::shown();
    if (feesShown)
        chart->addSeries(fees);
    else
        delete fees;

    auto *groupsAxis = new QBarCategoryAxis;
    // An empty result still gets one placeholder category, so the bottom axis is never empty.
    groupsAxis->append(labels.isEmpty() ? QStringList{QStringLiteral("没有维修单")} : labels);
    if (labels.size() > LargestGroupsShown + 1)
        groupsAxis->setLabelsAngle(-90);
    chart->addAxis(groupsAxis, Qt::AlignBottom);
    bars->attachAxis(groupsAxis);

    auto *countAxis = new QValueAxis;
    countAxis->setTitleText(countTitle());
    countAxis->setLabelFormat(QStringLiteral("%d"));
    // The range is at least 0..1, so an empty or all-zero result still gets a usable axis;
    // applyNiceNumbers then rounds the top up.
    countAxis->setRange(0, qMax<qint64>(mostOrders, 1));
    countAxis->applyNiceNumbers();
    chart->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(countAxis);

    chart->legend()->setAlignment(Qt::AlignTop);
    // Without fee permission the fee line is already deleted, so no fee axis is built and the
    // total leaves out fees as well.
    if (!feesShown) {
        m_total->setText(QStringLiteral("共 %1 单").arg(orders));
        return;
    }
    fees->attachAxis(groupsAxis);
    auto *feeAxis = new QValueAxis;
    feeAxis->setTitleText(feeTitle());
    feeAxis->setLabelFormat(QStringLiteral("%.0f"));
    feeAxis->setRange(0, qMax(mostFees, 1.0));
    feeAxis->applyNiceNumbers();
    chart->addAxis(feeAxis, Qt::AlignRight);
    fees->attachAxis(feeAxis);
    m_total->setText(QStringLiteral("共 %1 单，服务费用合计 %2").arg(orders).arg(QLocale::system().toString(feeTotal, 'f', 2)));
}

bool RepairCharts::savePicture(const QString &fileName) const
{
    return m_view->grab().save(fileName, "PNG");
}

void RepairCharts::print(QPrinter *printer) const
{
    QPainter painter(printer);
    // The page rectangle is in printer pixels, so scale maps screen pixels to them; a 800×600 view
    // on a 3000×2000 page gives min(3.75, 3.33) = 3.33, a 2667-pixel width centred with about 166
    // pixels on each side, and the top edge kept.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QSizeF size = m_view->size();
    // The chart keeps the shape it has on screen, scaled to fill the page's width or height.
    const double scale = qMin(page.width() / size.width(), page.height() / size.height());
    painter.translate((page.width() - size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    m_view->render(&painter, QRectF(QPointF(0, 0), size), m_view->rect());
}

void RepairCharts::Btn_SaveChartClick()
{
    // The folder of the last picture is offered again during the run.
    static QString folder = FileDialogs::defaultDirectory();
    const FileDialogs::Answer answer =
        FileDialogs::save(this, QStringLiteral("保存图片"), folder,
                          QStringLiteral("维修统计图-") + m_dimensions->currentText(), {QStringLiteral("PNG 图片 (*.png)")});
    if (answer.fileName.isEmpty())
        return;
    QString fileName = answer.fileName;
    // The folder is remembered even if the file then fails to save.
    folder = QFileInfo(fileName).absolutePath();
    // The case-insensitive check keeps a name already ending in ".PNG" as it is.
    if (!fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".png");
    if (!savePicture(fileName))
        MessageBoxes::box(QStringLiteral("图片没有保存: %1").arg(fileName), chartTitle(), QMessageBox::Warning);
}

void RepairCharts::Btn_PrintChartClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("ChartPrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + chartTitle());
    // The preview asks for a repaint whenever it renders again, for instance after a page setup
    // change, so print() runs once per request.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { print(p); });
    dialog.exec();
}
