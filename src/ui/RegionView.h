#pragma once
// The region view: the editor the main window shows for one selected spectrum region. On the left
// the item header (title, file, notes) and the collapsible panels with the region's settings and
// commands; on the right the chart (spectrum, fit curves, analyzer window marks, working range,
// snapshot pattern), the status strip and the optional point table.
//
// Every change goes through the region's document history: typed settings are recorded when the
// field is left (or another change begins), the data operations run as commands after their
// preview, so that Undo gives back the region exactly. While the region is measured the window
// disables the view and feeds it new counts through drawPeak / repaintChart.
//
// Implementation files by topic: RegionView.cpp (layout, filling the fields, what the chart asks
// for), RegionViewFields.cpp (typed settings, steps, axis, excitation, lens mode, cross section).
// Its parts, each a class of its own: RegionChart (the right side: chart, status strip, table of
// points) and RegionOperations (the commands of the buttons: data operations, new regions, export).
#include "data/RegionCommands.h"
#include "data/TreeCommands.h"
#include "ui/logic/RegionFields.h"
#include "waves/Wave.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableView;
class QTabWidget;

namespace ordexa {

class CollapsiblePanel;
class IRegionViewHost;
class ItemView;
class RegionChart;
class RegionFieldEdit;
class RegionOperations;
class TXPSRegion;
struct TRegionOpResult;

class RegionView : public QWidget {
    Q_OBJECT
public:
    RegionView(TXPSRegion& region, IRegionViewHost& host, QWidget* parent = nullptr);
    ~RegionView() override;

    TXPSRegion& region() const { return *region_; }

    // --- what the window calls ---------------------------------------------------------------------

    // Shows a region (the view's own at creation; again after a measurement ended).
    void assignRegion(TXPSRegion& region);
    // Fills every field from the region; `dontLoad` keeps its text (the field being typed in).
    void loadValues(std::optional<RegionField> dontLoad = std::nullopt);
    void repaintChart();
    // Draws `wave` as the spectrum curve (new counts during a measurement).
    void drawPeak(const TWave& wave);
    void viewRange();
    void showArea();
    void loadGrid();
    // Everything shown again after a change made elsewhere (undo, redo, another view).
    void reload();
    // Records the settings typed so far as one step of undo.
    void commitEdits();
    // Shows or hides the development panel.
    void setDebugMode(bool on);

    // The cross section and asymmetry of the core level at the excitation energy from the
    // database; one step.
    void loadCrossSection();

    // --- parts, for the window and for tests ---------------------------------------------------------

    RegionFieldEdit* fieldEdit(RegionField field) const;
    QComboBox* excitationList() const { return excitation_; }
    QComboBox* lensModeList() const { return lensMode_; }
    QRadioButton* bindingButton() const { return binding_; }
    QRadioButton* kineticButton() const { return kinetic_; }
    QCheckBox* convertOnSwitch() const { return convert_; }
    QTabWidget* modePages() const { return pages_; }
    RegionChart& spectrumChart() const { return *chart_; }
    RegionOperations& operations() const { return *operations_; }
    QCustomPlot* chart() const;
    QTableView* table() const;
    ItemView* header() const { return header_; }
    CollapsiblePanel* panel(int index) const;
    // A button of the panels by its caption ("FITTING", "Export ...", ...); null when there is none.
    QAbstractButton* button(const QString& caption) const;

    // --- for the view's parts ---------------------------------------------------------------------------

    // Shows why nothing is done while the region is measured; true then.
    bool refuseWhileMeasured();
    // The header, the fields and the table show the region's data again after a step.
    void afterDataChange();
    // A push button of the panels, found by button(caption).
    QPushButton* addButton(const QString& caption, const QString& hint, QWidget* parent);

signals:
    void itemChanged(TExperimentItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // RegionView.cpp
    void buildPanels(QWidget* parent);
    void buildXDataPanel(CollapsiblePanel* panel);
    void buildAnalyzerPanel(CollapsiblePanel* panel);
    void buildQuantPanel(CollapsiblePanel* panel);
    void buildDevelopmentPanel(CollapsiblePanel* panel);
    void connectChart();
    RegionFieldEdit* addField(RegionField field, const QString& caption, QWidget* parent, QGridLayout* grid,
                              int row, int column);
    void updateButtons();
    void titleChanged();
    // The header's edit of title, notes or colour, with the core level the title filled in.
    void recordHeaderEdit(const TItemTexts& textsBefore);
    // What the chart asks for: a picked value for the waiting field, a range border's drag, a
    // range from " Set range", a typed point.
    bool pickValue(double x);
    bool beginRangeDrag();
    void rangeDragFinished();
    void setRange(double x1, double x2, const QString& text);
    void editPoint(int row, int column, const QString& text);

    // RegionViewFields.cpp
    void fieldEdited(RegionFieldEdit* edit);
    void fieldStep(RegionFieldEdit* edit, bool up, bool shift, bool ctrl);
    void applyOutcome(RegionFieldEdit* edit, const FieldOutcome& outcome);
    // Records the typed-settings session (not the header's typing) as one step of undo.
    void commitSession();
    // Starts a step of undo named `label` that keeps `parts` of the region (TRegionPart).
    void beginEdit(const QString& label, unsigned parts = rpSettings | rpData);
    void axisChosen(bool binding);
    void excitationEdited(const QString& text);
    void lensModeChosen(const QString& text);
    void modePageChanged(int page);
    void convUsesWFToggled(bool on);
    void fillLensModes();
    void fillExcitation();

    TXPSRegion* region_;
    IRegionViewHost& host_;
    bool dontRepaint_ = false;
    bool dontUpdate_ = false;
    std::optional<TRegionState> rangeBefore_;
    RegionFieldEdit* bndEdit_ = nullptr;
    // The field whose text is being applied (its text is the user's, never refilled under them).
    std::optional<RegionField> typing_;

    // The typed-settings session: the state before its first change, and what it is called.
    std::optional<TRegionState> editBefore_;
    QString editLabel_;
    // The open session is the core level a new title filled in; it is recorded with the title.
    bool levelFromTitle_ = false;

    ItemView* header_ = nullptr;
    QSplitter* leftSplitter_ = nullptr;
    std::vector<CollapsiblePanel*> panels_;
    std::map<RegionField, RegionFieldEdit*> fields_;
    QLabel* dataStart_ = nullptr;
    QLabel* dataEnd_ = nullptr;
    QLabel* dataStep_ = nullptr;
    QRadioButton* binding_ = nullptr;
    QRadioButton* kinetic_ = nullptr;
    QComboBox* excitation_ = nullptr;
    QCheckBox* convert_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QComboBox* lensMode_ = nullptr;
    QCheckBox* convUsesWF_ = nullptr;
    QPushButton* gainButton_ = nullptr;
    QPushButton* mcdButton_ = nullptr;
    QPushButton* shirleyButton_ = nullptr;
    std::vector<QAbstractButton*> buttons_;

    RegionChart* chart_ = nullptr;
    RegionOperations* operations_ = nullptr;
};

} // namespace ordexa
