/*
 * Presents a wave's points as a flat three-column table of index, X and Y, taking the row count,
 * cell texts and index header from PointTable. Edits are not written into the wave here; they go
 * to the edit callback, and views see new content only after setWave() or refresh() resets the
 * model.
 */
#include "ui/PointTableModel.h"

#include "ui/logic/PointTable.h"
#include "waves/Wave.h"

namespace ordexa {

PointTableModel::PointTableModel(const TWave* wave, std::function<void(int, int, const QString&)> edit,
                                 QObject* parent)
    : QAbstractTableModel(parent), wave_(wave), edit_(std::move(edit)) {}

void PointTableModel::setWave(const TWave* wave) {
    beginResetModel();
    wave_ = wave;
    endResetModel();
}

void PointTableModel::refresh() {
    beginResetModel();
    endResetModel();
}

int PointTableModel::rowCount(const QModelIndex& parent) const {
    // No wave means no rows, and the table has no child levels.
    return parent.isValid() || !wave_ ? 0 : PointTable::rowCount(*wave_);
}

int PointTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant PointTableModel::data(const QModelIndex& index, int role) const {
    if (!wave_ || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(PointTable::cellText(*wave_, index.row(), index.column()));
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PointTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !wave_)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QString::fromStdString(PointTable::indexHeader(*wave_));
    case 1:
        return QStringLiteral("X");
    default:
        return QStringLiteral("Y");
    }
}

Qt::ItemFlags PointTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (wave_ && wave_->N() > 0 && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool PointTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !edit_)
        return false;
    // Reports success as soon as the callback has the row, column and text; no dataChanged is
    // emitted here.
    edit_(index.row(), index.column(), value.toString());
    return true;
}

} // namespace ordexa
