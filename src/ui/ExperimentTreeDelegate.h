#pragma once
// How a node of the experiment tree is painted: the highlighting of what is being measured, the
// node a fit window works on, the marked node, bold titles, log items in their own colour, the
// colour square or node sign, and the update/append marks. It reads only fields of the items,
// never their data.
#include <QStyledItemDelegate>

#include <functional>

namespace ordexa {

class TExperimentItem;

struct TreePaintState {
    const TExperimentItem* markedItem = nullptr;
    const TExperimentItem* fitItem = nullptr;
    bool showItemColors = false;
    bool blendNonData = false;
    // 2 for the item being measured, 1 for the rest of the measured task, 0 otherwise.
    std::function<int(const TExperimentItem&)> measureState;
    // Documents changed since they were saved carry a mark after their title.
    std::function<bool(const TExperimentItem&)> changed;
};

// Each of red, green and blue as f * a + (1 - f) * b, f clamped to 0..1, truncated.
QColor mixColors(double f, const QColor& a, const QColor& b);

class ExperimentTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ExperimentTreeDelegate(const TreePaintState& state, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const TreePaintState& state_;
};

} // namespace ordexa
