#pragma once
// The fit window's model editor: the coefficient grid (value, fix, limits, expression, and the
// standard error after a fit that estimates it) with its typed and double-clicked edits, and the tool
// bar's component buttons: Add (with its menu of line shapes, backgrounds and custom curves, and the
// editor of the custom curves' file), Del, Del all, the moves up and down, Fix/Release, and the
// Ctrl-drag that draws the selected component. Every edit of the model is one step of the
// document's undo, recorded by the view (beginChange/endChange).
#include <QObject>
#include <QString>

#include <vector>

class QHBoxLayout;
class QMenu;
class QTableWidget;
class QToolButton;
class QWidget;

namespace ordexa {

class FitView;
class IRegionViewHost;
class TFitLogic;

class FitModelEditor : public QObject {
    Q_OBJECT
public:
    // The grid is made as a child of `view`; the view lays it out.
    FitModelEditor(FitView& view, IRegionViewHost& host);

    QTableWidget* grid() const { return grid_; }
    QToolButton* addButton() const { return addButton_; }
    // Puts the component buttons into the tool bar; those to switch off while a fit runs go into
    // `fitDisabled`.
    void addButtons(QHBoxLayout& bar, std::vector<QWidget*>& fitDisabled);

    // A region was bound: Add offers a peak when its model has components, else a background.
    void regionBound(bool hasComponents);
    // The grid filled from the model again (`skipRow` keeps the cell being typed in).
    void load(int skipRow = 0);
    // Rows count from 1 (the grid's first row); 0 when none is selected.
    void selectRow(int row);
    int selectedRow() const;
    // The grid takes typed edits, or not while a fit runs.
    void setEditable(bool editable);

    void addComponent(int menuIndex);
    void addCustomComponent(const QString& name);
    void addIndependentParameter();
    void deleteSelectedComponent();
    void deleteAllComponents();
    void shiftSelected(int direction);
    void applyFix(int bits, bool value);
    // Ctrl-drag on the main chart in chart coordinates; the drag's end is one step of undo.
    void drawSelected(double x0, double y0, double x1, double y1);
    void finishDrawing();

private:
    TFitLogic& logic() const;
    void buildGrid();
    void paintRow(int row);
    void cellEdited(int row, int column);
    void cellDoubleClicked(int row, int column);
    void rebuildAddMenu();
    QMenu* fixMenu(int mode);
    void editCustomCurves();

    FitView& view_;
    IRegionViewHost& host_;
    QTableWidget* grid_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QMenu* addMenu_ = nullptr;
    bool loading_ = false;
    // The menu entries Add offers: the last peak and the last background chosen, and the one shown.
    int lastCurveIndex_ = 6;
    int lastBckIndex_ = 1;
    int chosenIndex_ = 6;
};

} // namespace ordexa
