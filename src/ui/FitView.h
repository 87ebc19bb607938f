#pragma once
// The fit view: a floating tool window of the main window in which a spectrum's fit model is built
// with the mouse and fitted. On the left the coefficient grid (value, fix, limits, expression, and the
// standard error after a fit that estimates it), on the right the chart of data, fit, background and
// components above the residual chart, below them the status line, the "Evaluate:" field and the fit
// log. The fit runs on a worker thread on a copy of the model; every step comes back to the view.
//
// The rules live in TFitLogic (ui/logic/FitLogic.h) and the component factory in
// ui/logic/FitComponents.h. This class is the window: it binds a region (or a scan point) to the
// logic, runs the fit and shows its steps, keeps the status line, and records every change of a
// region's model as one step of the document's undo (beginChange/endChange, through the workspace).
// Its parts, each a class of its own: FitModelEditor (the grid and the component buttons), FitCharts
// (the charts and the Ctrl-drag), FitScanPoints (a scan's points), FitRegionList (several regions).
// They reach the window through the section "for the view's parts" below.
#include "data/RegionCommands.h"
#include "ui/logic/FitLogic.h"
#include "ui/logic/FitRunner.h"

#include <QElapsedTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QVBoxLayout;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
class QSpinBox;
class QTimer;
class QTableWidget;
class QToolButton;

namespace ordexa {

class FitCharts;
class FitModelEditor;
class FitRegionList;
class FitScanPoints;
class IRegionViewHost;
class TExperimentItem;
class TXPD;
class TXPSRegion;

class FitView : public QWidget {
    Q_OBJECT
public:
    explicit FitView(IRegionViewHost& host, QWidget* parent = nullptr);
    ~FitView() override;

    // One region: its display data with its model. A region being measured is refused (false).
    bool assignRegion(TXPSRegion& region);
    // Several regions fitted in turn; the scroll bar picks one.
    void assignRegions(std::vector<TXPSRegion*> regions);
    FitRegionList& regionList() const { return *regionList_; }
    // The point spectra of a scan: the spectrum at the scan's cursor with its region's model.
    void assignXPD(TXPD& scan);
    // The scan whose points are shown (null: none), and what the view does with them.
    TXPD* scan() const;
    FitScanPoints& scanPoints() const { return *scanPoints_; }
    // Lets go of every region (a fit in progress is stopped and its result dropped).
    void detach();
    TXPSRegion* region() const { return region_; }
    // Whether the view shows `item` or an item below it.
    bool holds(const TExperimentItem& item, const std::function<bool(const TExperimentItem*)>& below) const;
    bool fitting() const;
    // The document changed the model under the view (undo, redo): show it again.
    void reload();

    TFitLogic& logic() { return logic_; }

    // --- what the tool bar does (also for tests) ------------------------------------------------------

    FitModelEditor& editor() const { return *editor_; }
    void addComponent(int menuIndex);
    void applyFix(int bits, bool value);
    // Starts a fit (or stops the one running); `fitOnlyBits` > 0 releases only that set for the run.
    void startStopFit(int fitOnlyBits = 0);
    void stopFit();
    // Starts a run (no toggling); false when nothing was started.
    bool startFit(int fitOnlyBits = 0);
    // "quad", "simplex" or "lm".
    void setMethod(const QString& name);
    QString method() const;
    void undoModel();
    void redoModel();
    bool saveSettings(const QString& file);
    bool loadSettings(const QString& file, bool merge);
    // Waits (processing events) until no fit runs; false on time-out.
    bool waitForFit(int milliseconds);
    void selectRow(int row);
    int selectedRow() const;

    QTableWidget* grid() const;
    QCustomPlot* chart() const;
    QCustomPlot* residualChart() const;
    QToolButton* addButton() const;
    // The status strip's panels, left to right.
    enum StatusPanel : std::size_t {
        statusErr,       // "Err=" the sum of squared residuals
        statusErrPerN,   // "Err/N="
        statusDErr,      // "dErr=" the last step's change of it
        statusIteration, // "It#"
        statusArea,      // a component's area, an expression's status, the fit's area
        statusTotals,    // the areas of all components
        statusFitResult, // chi-squared of the last fit, or why it stopped
        statusPanelCount,
    };
    QString statusText(StatusPanel panel) const;
    QString logText() const;
    // The Evaluate field's result with all its digits (shown rounded), or its error message.
    QString evaluateResult() const;

    // --- for the view's parts --------------------------------------------------------------------------

    // The region and the spectrum fitted (its display data unless a scan point is given).
    void bind(TXPSRegion* region, TWave* source = nullptr);
    // Document undo: the model as it was before a change, and the change recorded after it.
    void beginChange();
    void endChange(const std::string& text);
    // A change begun that came to nothing: no step.
    void cancelChange();
    bool changePending() const { return changeBefore_.has_value(); }
    // The grid, the charts, the status and the buttons show the model again (`skipRow`: the grid's
    // row being typed in stays).
    void refreshAll(int skipRow = 0);
    // Another row of the grid is selected: its component is highlighted and its areas shown.
    void rowChosen();
    void setStatusText(StatusPanel panel, const QString& text);
    // The tool bar's and the parts' buttons follow whether a fit runs.
    void updateEnabled();
    void logLine(const QString& line);
    // The "Pos" box: a quick search of the positions before fitting.
    bool quickSearch() const;
    // A step of a run the view does not start itself (Fit all over regions): the labels, the grid and
    // the charts show it, as they show the steps of the view's own runs.
    void showStep(const std::vector<double>& coefs, double err, double derr, int iteration);
    // STOP was pressed since clearStop(): a loop over regions or points ends.
    const bool& stopRequested() const { return stopAll_; }
    void clearStop() { stopAll_ = false; }
    // The results of a run belong to the generation it started in; letting go of the region starts
    // a new one. runPending: a run started and its result has not arrived yet.
    unsigned generation() const { return generation_; }
    bool runPending() const { return fitPending_; }

signals:
    // The spectrum's fit changed: its views draw it again.
    void sourceChanged(TXPSRegion* region);
    void fitRunningChanged(bool running);
    // Scan mode: the user moved to another point of the scan here.
    void scanPointChosen(TXPD* scan, int polIndex, int azIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar(QVBoxLayout* layout);
    void buildStatus(QVBoxLayout* layout);

    void updateStatus();
    void showLabels(double err, double derr, int iteration);
    void updateEvaluate();

    void stepReady();
    void showLatestStep();
    void fitDone(const TFitRunner::Done& done, unsigned generation);

    // The charts show the model again (the smoothed residual waits for the end of a fit).
    void drawCharts();
    void highlightSelected();

    void exportGraph();

    IRegionViewHost& host_;
    TFitLogic logic_;
    TFitRunner runner_;
    TXPSRegion* region_ = nullptr;
    // Results of a run belong to the generation it started in; letting go of the region starts a new
    // one, so that a late result of a dropped run is ignored.
    unsigned generation_ = 0;
    std::atomic<unsigned> pendingGeneration_{0};
    bool fitPending_ = false;
    bool stopAll_ = false;
    std::vector<bool> restoreFix_;
    bool restoreFixPending_ = false;
    std::optional<TRegionFitState> changeBefore_;
    std::vector<std::optional<TSavedPointFit>> changeScanBefore_;
    TXPSRegion* changeRegion_ = nullptr;
    // During a fit the grid and charts are redrawn at most once per this many milliseconds.
    static constexpr int stepRedrawGapMs = 50;
    QTimer* stepTimer_ = nullptr;
    QElapsedTimer sinceRedraw_;

    QToolButton* fitButton_ = nullptr;
    QToolButton* undoButton_ = nullptr;
    QToolButton* redoButton_ = nullptr;
    QComboBox* methodBox_ = nullptr;
    QCheckBox* quickSearch_ = nullptr;
    QCheckBox* showBackgrounds_ = nullptr;
    QSpinBox* stopSpin_ = nullptr;
    QLabel* stopLabel_ = nullptr;
    QSpinBox* reduceSpin_ = nullptr;
    QLabel* reduceLabel_ = nullptr;
    std::vector<QWidget*> fitDisabled_;
    FitModelEditor* editor_ = nullptr;
    FitCharts* charts_ = nullptr;
    std::vector<QLabel*> status_;
    QLabel* readout_ = nullptr;
    QLineEdit* evaluate_ = nullptr;
    QLabel* evaluateResult_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    FitRegionList* regionList_ = nullptr;
    FitScanPoints* scanPoints_ = nullptr;
};

} // namespace ordexa
