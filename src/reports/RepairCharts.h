#pragma once

#include "RepairStatistics.h"
#include "SearchCriteria.h"

#include <QWidget>
#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class TFrm_Data;

// The chart page of the repair analysis: the orders of the current search per month, brand,
// fault cause or engineer, as bars of their number with a line of their fees. The figures are
// read when the page is shown, so a search on the list alone never waits for them.
class RepairCharts : public QWidget
{
    Q_OBJECT
public:
    explicit RepairCharts(TFrm_Data &data, QWidget *parent = nullptr);

    // The orders to chart from now on; read again at once when the page is in view.
    void setCriteria(const SearchCriteria &criteria);
    RepairStatistics::Dimension dimension() const;
    void setDimension(RepairStatistics::Dimension dimension);
    // The groups the chart shows, as read for the current criteria and grouping.
    QList<RepairStatistics::Group> shownGroups() const { return m_shown; }

    // The chart as a picture of its size on screen; false when the file cannot be written.
    bool savePicture(const QString &fileName) const;
    // The chart on one page, as large as the page allows.
    void print(QPrinter *printer) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void drawGroups();
    void Btn_SaveChartClick();
    void Btn_PrintChartClick();

    TFrm_Data &m_data;
    QComboBox *m_dimensions;
    QChartView *m_view;
    QPushButton *m_save;
    QPushButton *m_print;
    QLabel *m_total;
    std::optional<SearchCriteria> m_criteria;
    bool m_stale = true;
    QList<RepairStatistics::Group> m_shown;
};
