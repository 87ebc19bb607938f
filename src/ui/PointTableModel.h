#pragma once
// The point table of the region view as a Qt model over the region's display data (never a copy):
// index, X and Y per point, "#" + N heading the index column. An edit hands the new text to the view,
// which changes the data through its history and resets the model.
#include <QAbstractTableModel>

#include <functional>

namespace ordexa {

class TWave;

class PointTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `wave` must outlive the model; `edit` gets (row, column, text) of an edited cell.
    PointTableModel(const TWave* wave, std::function<void(int, int, const QString&)> edit,
                    QObject* parent = nullptr);

    void setWave(const TWave* wave);
    // The data changed: the table shows it again.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    const TWave* wave_;
    std::function<void(int, int, const QString&)> edit_;
};

} // namespace ordexa
