/*
 * Maps the columns a grid shows onto the columns of a GridModel. With a field list, each shown
 * column is looked up by field name in the source; without one, shown column n is source column n.
 * Rows pass through unchanged, so the source's row signals are relayed as the matching begin and
 * end calls. Data, edits and flags all go through sourceIndex. Both setSourceModel and setFields
 * reset the whole model, so attached views rebuild their columns after either.
 */
#include "GridColumnModel.h"

#include "GridModel.h"

#include "GridModel.h"

GridColumnModel::GridColumnModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridColumnModel::setSourceModel(GridModel *source)
{
    // The reset brackets the swap, so views never mix the old source's counts with the new source.
    beginResetModel();
    // Drops every connection from the previous source, so its signals no longer reach this model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &GridColumnModel::beginResetModel);
        connect(source, &QAbstractItemModel::modelReset, this, &GridColumnModel::endResetModel);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
        connect(source, &QAbstractItemModel::rowsInserted, this, &GridColumnModel::endInsertRows);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
        connect(source, &QAbstractItemModel::rowsRemoved, this, &GridColumnModel::endRemoveRows);
        // A change in any source column is widened to every shown column of the changed rows,
        // because a field can sit at any shown position; source rows 3 to 5 become shown cells
        // (3,0) to (5,columnCount()-1).
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    // With no columns there is no valid index to report, so nothing is emitted.
                    if (columnCount() > 0)
                        emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
                });
        // Any source header change refreshes every shown title, since titles come from
        // displayLabel by field.
        connect(source, &QAbstractItemModel::headerDataChanged, this, [this] {
            if (columnCount() > 0)
                emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        });
    }
    endResetModel();
}

void GridColumnModel::setFields(const QStringList &fields)
{
    beginResetModel();
    m_fields = fields;
    endResetModel();
}

QString GridColumnModel::field(int column) const
{
    if (!m_fields.isEmpty())
        return m_fields.value(column);
    return m_source ? m_source->fieldName(column) : QString();
}

int GridColumnModel::sourceColumn(int column) const
{
    if (!m_source)
        return -1;
    // Without a field list a shown column maps to the same source column, or to -1 past the
    // source's last column.
    if (m_fields.isEmpty())
        return column < m_source->columnCount() ? column : -1;
    // Looked up by name on each call, so a field listed twice maps both shown columns to the same
    // source column.
    return m_source->fieldIndex(m_fields.value(column));
}

QModelIndex GridColumnModel::sourceIndex(const QModelIndex &index) const
{
    const int column = index.isValid() ? sourceColumn(index.column()) : -1;
    // A negative column, or an invalid index, yields an invalid source index, which data, setData
    // and flags treat as an empty cell.
    return column < 0 ? QModelIndex() : m_source->index(index.row(), column);
}

int GridColumnModel::rowCount(const QModelIndex &parent) const
{
    // Rows are never remapped: the count is the source's with or without a field list.
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int GridColumnModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return m_fields.isEmpty() ? m_source->columnCount() : m_fields.size();
}

QVariant GridColumnModel::data(const QModelIndex &index, int role) const
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() ? m_source->data(source, role) : QVariant();
}

bool GridColumnModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() && m_source->setData(source, value, role);
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = sourceIndex(index);
    // Cells without a source column stay enabled and selectable, so whole rows can still be
    // selected, but they are not editable.
    return source.isValid() ? m_source->flags(source) : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_source)
        return QVariant();
    return m_source->displayLabel(field(section));
}

bool GridColumnModel::canFetchMore(const QModelIndex &parent) const
{
    // Incremental loading is delegated to the source, so the view's fetch on scrolling reaches the
    // source model.
    return !parent.isValid() && m_source && m_source->canFetchMore({});
}

void GridColumnModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && m_source)
        m_source->fetchMore({});
}
