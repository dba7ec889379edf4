/*
 * A table view over a GridModel, seen through a GridColumnModel that picks and orders the fields.
 * The column list m_columns carries widths, kinds, footer-sum flags and ellipsis flags.
 * GridDelegate paints the cells, RowIndicator the current-row triangle, GridHeader the sort arrows
 * and GridFooter the footer row, each asking the grid for its data. The grid and the model keep
 * the same current row through modelRowChanged and currentChanged, with m_followingModel stopping
 * each from echoing the other. Title clicks only change the sort markers and emit
 * sortMarkingChanged; the sorting itself is left to whoever listens.
 */
#include "DataGrid.h"

#include "GridFindDialog.h"
#include "GridModel.h"
#include "GridPrinter.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// The row indicator: a triangle beside the current row.
class RowIndicator : public QHeaderView
{
public:
    explicit RowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        // 14 pixels is room for the 5-pixel-wide triangle drawn at the section's centre.
        setFixedWidth(14);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The cast relies on the header's parent being the table view, as the DataGrid constructor
        // sets it.
        const auto *view = static_cast<const QAbstractItemView *>(parentWidget());
        // Only the current row gets the triangle. DataGrid repaints this header whenever the
        // current row changes, so the mark follows it.
        if (view->currentIndex().row() == logicalIndex) {
            const QPoint c = rect.center();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(palette().color(QPalette::WindowText));
            painter->setPen(Qt::NoPen);
            // The points (cx-2, cy-4), (cx-2, cy+4) and (cx+3, cy) form a right-pointing triangle
            // 5 pixels wide and 8 high.
            painter->drawPolygon(QPolygon({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() - 2, c.y() + 4), QPoint(c.x() + 3, c.y())}));
        }
        painter->restore();
    }
};

// The width, in pixels, kept at the right of a cell for its ellipsis button.
constexpr int EllipsisWidth = 18;

// Cells: one line of text (memo text included), the row's text colour, ellipsis buttons.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The grid's own text replaces the default display, so each column's kind sets the
        // formatting.
        option->text = m_grid->cellText(index.row(), index.column());
        // A column of kind Auto is judged per value, so in a mixed column only the numeric cells
        // are right-aligned.
        if (m_grid->cellKind(index.column(), index.data()) == CellText::Kind::Number)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        QColor colour = m_grid->rowTextColor(index.row());
        // A record deleted elsewhere: struck through and grey until the list is read again.
        if (const GridModel *model = m_grid->gridModel(); model && model->isRowGone(index.row())) {
            colour = opt.palette.color(QPalette::Disabled, QPalette::Text);
            opt.font.setStrikeOut(true);
        }
        // Without a rule the colour is invalid and the palette stays as it is. The grey of a
        // deleted row overrides the rule.
        if (colour.isValid()) {
            opt.palette.setColor(QPalette::Text, colour);
            // HighlightedText is set as well, so selected rows keep the row's colour.
            opt.palette.setColor(QPalette::HighlightedText, colour);
        }
        const bool button = hasButton(index);
        // The text area loses 18 pixels, so the text is elided before it reaches the button.
        if (button)
            opt.rect.setRight(opt.rect.right() - EllipsisWidth);
        QStyledItemDelegate::paint(painter, opt, index);
        if (button) {
            QStyleOptionButton buttonOption;
            // The button uses the unnarrowed cell rectangle, so it fills the 18 pixels the text
            // gave up.
            buttonOption.rect = buttonRect(option.rect);
            buttonOption.text = QStringLiteral("…");
            buttonOption.state = QStyle::State_Enabled | QStyle::State_Raised;
            m_grid->style()->drawControl(QStyle::CE_PushButton, &buttonOption, painter, m_grid);
        }
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only a release inside the button emits ellipsisClicked, with the row and field;
        // returning true consumes the event. Clicks elsewhere in the cell get the default
        // handling.
        if (event->type() == QEvent::MouseButtonRelease && hasButton(index)) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (buttonRect(option.rect).contains(mouse->position().toPoint())) {
                emit m_grid->ellipsisClicked(index.row(), m_grid->columnField(index.column()));
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    static QRect buttonRect(const QRect &cell)
    {
        // For example, a cell whose right edge is at x 199 gets a button from x 182 to 199, 18
        // pixels wide.
        return QRect(cell.right() - EllipsisWidth + 1, cell.top(), EllipsisWidth, cell.height());
    }

private:
    bool hasButton(const QModelIndex &index) const
    {
        const auto columns = m_grid->columns();
        // Columns beyond the list never have a button.
        return index.column() < columns.size() && columns[index.column()].ellipsisButton;
    }

    DataGrid *m_grid;
};

} // namespace

// The footer row under the cells, scrolled with them.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().button());
        painter.setFont(m_grid->footerFont());
        // The footer is a child of the grid, not of the viewport, so it shifts right by the row
        // indicator's width when that is shown.
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        for (int column = 0; column < m_grid->shownColumnCount(); ++column) {
            if (m_grid->isColumnHidden(column))
                continue;
            // columnViewportPosition already includes the horizontal scroll, so footer cells line
            // up with the cells above them.
            const QRect cell(offset + m_grid->columnViewportPosition(column), 1, m_grid->columnWidth(column), height() - 1);
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.setPen(palette().color(QPalette::WindowText));
            // The text is right-aligned with 3 pixels of padding on each side.
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, m_grid->shownFooterText(column));
        }
    }

private:
    DataGrid *m_grid;
};

// Titles with the sort markers: an arrow per marked column and, when several are marked,
// the marker's position.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        const auto markers = m_grid->sortMarkers();
        const QString field = m_grid->columnField(logicalIndex);
        for (int i = 0; i < markers.size(); ++i) {
            // Fields are matched regardless of letter case, as in clickTitle.
            if (markers[i].field.compare(field, Qt::CaseInsensitive) != 0)
                continue;
            painter->save();
            const int size = 7;
            // The arrow is centred 8 pixels in from the section's right edge.
            const QPoint centre(rect.right() - 8, rect.center().y());
            QPolygon arrow;
            // Descending is the arrow pointing up.
            if (markers[i].descending)
                arrow << QPoint(centre.x() - size / 2, centre.y() + 2) << QPoint(centre.x() + size / 2, centre.y() + 2)
                      << QPoint(centre.x(), centre.y() - 3);
            else
                arrow << QPoint(centre.x() - size / 2, centre.y() - 2) << QPoint(centre.x() + size / 2, centre.y() - 2)
                      << QPoint(centre.x(), centre.y() + 3);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(palette().color(QPalette::WindowText));
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(arrow);
            // With several markers, the marker's 1-based position is drawn at three quarters of
            // the font size, in a 10-pixel box just left of the arrow.
            if (markers.size() > 1) {
                QFont font = painter->font();
                font.setPointSizeF(font.pointSizeF() * 0.75);
                painter->setFont(font);
                painter->setPen(palette().color(QPalette::WindowText));
                painter->drawText(QRect(rect.right() - 24, rect.top(), 10, rect.height()), Qt::AlignCenter,
                                  QString::number(i + 1));
            }
            painter->restore();
        }
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_columnModel(new GridColumnModel(this)), m_header(new GridHeader(this)),
      m_footer(new GridFooter(this))
{
    setHorizontalHeader(m_header);
    setVerticalHeader(new RowIndicator(this));
    // Rows are the font height plus 6 pixels high; the footer height is derived from this too.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridDelegate(this));
    setWordWrap(false);
    setAlternatingRowColors(true);
    // The footer stays hidden until setFooterVisible shows it.
    m_footer->hide();
    // The view always shows m_columnModel; data models come in through setGridModel.
    QTableView::setModel(m_columnModel);

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        // A Ctrl-click adds to or cycles the markers; a plain click replaces them.
        clickTitle(column, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &DataGrid::sectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &DataGrid::sectionResized);
    // A reset loses the column widths and the current index, so applyLayout restores both.
    connect(m_columnModel, &QAbstractItemModel::modelReset, this, [this] {
        applyLayout();
        refreshFooter();
    });
    // Any change in the rows recalculates the footer sums.
    connect(m_columnModel, &QAbstractItemModel::rowsInserted, this, &DataGrid::refreshFooter);
    connect(m_columnModel, &QAbstractItemModel::rowsRemoved, this, &DataGrid::refreshFooter);
    connect(m_columnModel, &QAbstractItemModel::dataChanged, this, &DataGrid::refreshFooter);
}

DataGrid::~DataGrid() = default;

void DataGrid::setGridModel(GridModel *model)
{
    // Every connection from the old model to this grid is dropped, so its signals stop moving the
    // grid's current row.
    if (GridModel *old = gridModel())
        disconnect(old, nullptr, this, nullptr);
    m_columnModel->setSourceModel(model);
    if (model) {
        connect(model, &GridModel::currentRowChanged, this, &DataGrid::modelRowChanged);
        connect(model, &GridModel::loadingFinished, this, &DataGrid::refreshFooter);
        // The grid takes the model's current row at once, without waiting for the next change.
        modelRowChanged(model->currentRow());
    }
}

GridModel *DataGrid::gridModel() const
{
    return m_columnModel->sourceModel();
}

bool DataGrid::loading() const
{
    // canFetchMore on the root index is true while rows remain to be read, which is what counts as
    // loading here.
    return m_columnModel->canFetchMore({});
}

void DataGrid::clearColumns()
{
    m_columns.clear();
    m_footerTexts.clear();
    m_footerCountColumns.clear();
    m_columnModel->setFields({});
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // The order of the list is the order in which the fields are shown.
    m_columns = columns;
    QStringList fields;
    for (const auto &c : std::as_const(m_columns))
        fields << c.field;
    m_columnModel->setFields(fields);
}

QList<GridColumn> DataGrid::columns() const
{
    // Without a column list, each shown column is described by its field and current width only.
    if (!m_columns.isEmpty())
        return m_columns;
    QList<GridColumn> all;
    for (int column = 0; column < m_columnModel->columnCount(); ++column)
        all << GridColumn{m_columnModel->field(column), columnWidth(column)};
    return all;
}

QString DataGrid::columnField(int column) const
{
    return m_columnModel->field(column);
}

QString DataGrid::columnTitle(int column) const
{
    return m_columnModel->headerData(column, Qt::Horizontal).toString();
}

int DataGrid::shownColumnCount() const
{
    return m_columnModel->columnCount();
}

CellText::Kind DataGrid::cellKind(int column, const QVariant &value) const
{
    // Columns beyond the list count as Auto.
    const CellText::Kind kind = column < m_columns.size() ? m_columns[column].kind : CellText::Kind::Auto;
    return kind == CellText::Kind::Auto ? CellText::kindOf(value) : kind;
}

QString DataGrid::cellText(int row, int column) const
{
    const QVariant value = m_columnModel->data(m_columnModel->index(row, column));
    return CellText::text(value, cellKind(column, value));
}

void DataGrid::applyLayout()
{
    for (int column = 0; column < m_columns.size(); ++column)
        setColumnWidth(column, m_columns[column].width > 0 ? m_columns[column].width : DefaultColumnWidth);
    if (GridModel *model = gridModel())
        modelRowChanged(model->currentRow());
}

void DataGrid::sectionMoved(int, int oldVisual, int newVisual)
{
    // Keep the header's visual order equal to the column order, so the operator's order
    // survives every reload of the data and is what gets saved.
    if (m_columns.isEmpty())
        m_columns = columns();
    // Signals are blocked so that undoing the header's move does not call sectionMoved again. For
    // example, dragging the third title to the front (old 2, new 0) puts the header back, moves
    // entry 2 of m_columns to 0 and rebuilds the fields, so the logical and visual indexes stay
    // equal.
    m_header->blockSignals(true);
    m_header->moveSection(newVisual, oldVisual);
    m_header->blockSignals(false);
    m_columns.move(oldVisual, newVisual);
    QStringList fields;
    for (const auto &c : std::as_const(m_columns))
        fields << c.field;
    m_columnModel->setFields(fields);
}

void DataGrid::sectionResized(int logical, int, int newSize)
{
    // Widths are kept in m_columns so that applyLayout restores them after a reload; resizes of
    // columns outside the list are not kept.
    if (logical < m_columns.size())
        m_columns[logical].width = newSize;
    m_footer->update();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    // updateGeometries reserves or frees the bottom margin the footer sits in.
    updateGeometries();
}

void DataGrid::setFooterText(int column, const QString &text)
{
    m_footerTexts.insert(column, text);
    m_footer->update();
}

void DataGrid::setFooterCount(int column)
{
    // A column is listed only once.
    if (!m_footerCountColumns.contains(column))
        m_footerCountColumns << column;
    m_footer->update();
}

void DataGrid::clearFooterTexts()
{
    m_footerTexts.clear();
    m_footerCountColumns.clear();
    m_footer->update();
}

QString DataGrid::footerText(int column) const
{
    // The row count comes first, then a fixed text, then the sum. While rows are still being read
    // the count is left blank rather than showing a partial number.
    if (m_footerCountColumns.contains(column))
        return loading() ? QString() : QString::number(m_columnModel->rowCount());
    if (m_footerTexts.contains(column))
        return m_footerTexts.value(column);
    if (column < m_columns.size() && m_columns[column].footerSum)
        return m_footerSums.value(m_columns[column].field.toLower());
    return QString();
}

QFont DataGrid::footerFont() const
{
    QFont font = m_footer->font();
    font.setBold(true);
    return font;
}

QString DataGrid::shownFooterText(int column) const
{
    // Right-aligned text wider than its cell would be cut on the left, leaving the tail of a
    // number that reads as another number; elided as the cells are, it shows that it is cut.
    return QFontMetrics(footerFont()).elidedText(footerText(column), textElideMode(), columnWidth(column) - 6);
}

QVariant DataGrid::footerValue(int column) const
{
    // Unlike the painted footer, this reads every row first and returns the raw value: a row
    // count, a sum, or an invalid QVariant for fixed texts and plain columns.
    GridModel *model = gridModel();
    if (model)
        model->fetchAll();
    if (m_footerCountColumns.contains(column))
        return m_columnModel->rowCount();
    if (m_footerTexts.contains(column) || column >= m_columns.size() || !m_columns[column].footerSum)
        return QVariant();
    return model ? model->sum(m_columns[column].field) : QVariant();
}

void DataGrid::refreshFooter()
{
    // Cleared first, so during loading the sum columns show nothing rather than stale sums.
    m_footerSums.clear();
    // The sums of a list still being read come when it is in (loadingFinished).
    GridModel *model = loading() ? nullptr : gridModel();
    for (const auto &column : std::as_const(m_columns)) {
        // A field listed twice is summed only once.
        if (column.footerSum && model && !m_footerSums.contains(column.field.toLower()))
            m_footerSums.insert(column.field.toLower(), CellText::text(model->sum(column.field), CellText::Kind::Number));
    }
    m_footer->update();
}

void DataGrid::clickTitle(int column, bool additive)
{
    const QString field = columnField(column);
    // Columns without a field ignore clicks.
    if (field.isEmpty())
        return;
    const auto position = std::find_if(m_sortMarkers.begin(), m_sortMarkers.end(), [&](const SortMarker &m) {
        return m.field.compare(field, Qt::CaseInsensitive) == 0;
    });
    if (additive && m_multiSort) {
        if (position == m_sortMarkers.end())
            m_sortMarkers << SortMarker{field, false};
        else if (!position->descending)
            position->descending = true;
        else
            m_sortMarkers.erase(position);
    } else {
        // A plain click turns the one ascending marker on that same field descending; every other
        // case starts one ascending marker. For example, three clicks on A give A ascending, then
        // descending, then ascending again. A Ctrl-click with multi-sort cycles a field through
        // ascending, descending and removed; without multi-sort it acts as a plain click.
        const bool descending = m_sortMarkers.size() == 1 && position != m_sortMarkers.end() && !position->descending;
        m_sortMarkers = {SortMarker{field, descending}};
    }
    // Only the arrows are repainted; the rows are not reordered here.
    m_header->viewport()->update();
    emit sortMarkingChanged();
}

void DataGrid::clearSortMarkers()
{
    // Nothing is emitted when there is nothing to clear.
    if (m_sortMarkers.isEmpty())
        return;
    m_sortMarkers.clear();
    m_header->viewport()->update();
    emit sortMarkingChanged();
}

QList<int> DataGrid::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // Ranges can overlap, so rows already listed are skipped; the result is sorted
            // ascending.
            if (!rows.contains(row))
                rows << row;
        }
    }
    // With nothing selected, the current row alone counts.
    if (rows.isEmpty() && currentIndex().isValid())
        rows << currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QVariantList DataGrid::selectedValues(const QString &field) const
{
    QVariantList values;
    if (GridModel *model = gridModel()) {
        for (int row : selectedRowNumbers())
            values << model->value(row, field);
    }
    return values;
}

void DataGrid::setRowTextColor(std::function<QColor(int)> rule)
{
    m_rowTextColor = std::move(rule);
    viewport()->update();
}

QColor DataGrid::rowTextColor(int row) const
{
    return m_rowTextColor ? m_rowTextColor(row) : QColor();
}

bool DataGrid::find(const QString &text, int column, bool forward, bool matchCase, bool wholeField)
{
    // Reading every row first lets the search reach rows not yet loaded.
    if (GridModel *model = gridModel())
        model->fetchAll();
    const int rows = m_columnModel->rowCount();
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto matches = [&](int row, int c) {
        const QString cell = cellText(row, c);
        return wholeField ? cell.compare(text, sensitivity) == 0 : cell.contains(text, sensitivity);
    };
    // Without a current cell, a forward search starts at row 0 and a backward one at the last row.
    // With one, the search starts on the next or previous row, so repeated finds move on.
    const int start = currentIndex().isValid() ? currentIndex().row() : (forward ? -1 : rows);
    for (int row = start + (forward ? 1 : -1); row >= 0 && row < rows; row += forward ? 1 : -1) {
        for (int c = 0; c < m_columnModel->columnCount(); ++c) {
            // A negative column searches every visible column, and hidden columns are never
            // matched. Matching uses the shown text, so numbers match as they are formatted; the
            // first matching column of a row wins.
            if ((column < 0 || c == column) && !isColumnHidden(c) && matches(row, c)) {
                // Making the cell current also moves the model's current row, through
                // currentChanged.
                setCurrentIndex(m_columnModel->index(row, c));
                return true;
            }
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    GridFindDialog dialog(this);
    dialog.exec();
}

void DataGrid::printPreview(const QString &title, PrintFit fit)
{
    // The whole list is printed, also when it is still being read.
    if (GridModel *model = gridModel())
        model->fetchAll();
    GridPrinter printer(this, title, fit);
    printer.preview();
}

void DataGrid::modelRowChanged(int row)
{
    // The flag is set while the grid itself is moving the model's row; a row already current needs
    // nothing.
    if (m_followingModel || row == currentIndex().row())
        return;
    m_followingModel = true;
    if (row < 0)
        selectionModel()->clearCurrentIndex();
    else
        selectionModel()->setCurrentIndex(m_columnModel->index(row, qMax(0, currentIndex().column())),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_followingModel = false;
    // The row indicator is repainted so the triangle moves.
    verticalHeader()->viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    // The indicator is repainted on every move, but the model hears only of row changes.
    if (m_followingModel || current.row() == previous.row())
        return;
    if (GridModel *model = gridModel()) {
        m_followingModel = true;
        // The model may answer with currentRowChanged; the flag makes modelRowChanged ignore that
        // echo.
        model->setCurrentRow(current.row());
        m_followingModel = false;
    }
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // A plain Delete only emits the signal and never reaches the view; Delete with modifiers goes
    // on to the view.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deleteKeyPressed();
        return;
    }
    // The platform's Find shortcut opens the search dialog.
    if (event->matches(QKeySequence::Find)) {
        showFindDialog();
        return;
    }
    // The end of the list is the end of all its rows, also of those still being read.
    if (event->key() == Qt::Key_End) {
        if (GridModel *model = gridModel())
            model->fetchAll();
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit rowDoubleClicked(index.row());
    // Editable grids also open the cell editor.
    QTableView::mouseDoubleClickEvent(event);
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The footer is one row height plus 2 pixels high, or 0 when it is hidden.
    const int footerHeight = m_footerVisible ? verticalHeader()->defaultSectionSize() + 2 : 0;
    const QMargins margins = viewportMargins();
    // The margins are set only when they differ from the current ones.
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    if (m_footerVisible) {
        const QRect area = viewport()->geometry();
        // The footer sits just below the viewport, in the reserved margin, and spans from the
        // frame edge to the viewport's right edge.
        m_footer->setGeometry(frameWidth(), area.bottom() + 1, area.right() + 1 - frameWidth(), footerHeight);
        m_footer->update();
    }
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the footer cells; vertical scrolling leaves them as they
    // are.
    if (dx != 0)
        m_footer->update();
}
