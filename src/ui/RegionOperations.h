#pragma once
// The region view's Processing panel and the commands of the view's buttons that change or copy its
// data: the data operations with their input
// boxes and preview (each one step of the document, applied by the workspace as ordexa-cli process
// applies it), new regions by duplicate and split, export, the channel gains, the cross-section
// tables, the MCD & Sweeps dialog and the Shirley tests. What was typed in the view is recorded
// before each of them (RegionView::commitEdits).
#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace ordexa {

class CollapsiblePanel;
class IRegionViewHost;
class RegionView;
class TVokButton;
class TXPSRegion;
struct TRegionOpResult;

class RegionOperations : public QObject {
    Q_OBJECT
public:
    RegionOperations(RegionView& view, IRegionViewHost& host);

    // Fills the Processing panel: " Duplicate && Split", " Operations", the data operations, Export,
    // MultiView and FITTING.
    void buildPanel(CollapsiblePanel& panel);
    TVokButton* duplicateButton() const { return duplicateButton_; }
    TVokButton* operationsButton() const { return operationsButton_; }

    void subtractBackground();
    void formulaCorrection();
    void calibrationCorrection();
    void gaussSmooth();
    void addMarkedRegion();
    void multiply();
    void offset();
    void xShift();
    void xEquidistant();
    void duplicateFull();
    void duplicateRange();
    void split();
    void exportData();
    void exportGainCalibration();
    void showCrossTables();
    // The MCD & Sweeps information dialog; its channel and sweep choice is one step of undo.
    void showSweepData();
    // The Shirley test dialog on the working range in kinetic energy (the development panel).
    void showShirleyTests();

private:
    TXPSRegion& region() const;
    // Asks for a value in an input box, again as long as the text is not taken; nothing when
    // cancelled. With a key, the text is remembered under [XPSRegion] key.
    std::optional<double> askValue(const QString& caption, const QString& prompt, const char* key,
                                   const QString& fallback, bool coefficient);
    // Shows the result with the references and applies it when confirmed.
    bool previewAndApply(TRegionOpResult result);
    bool applyResult(TRegionOpResult result);
    std::string regionPath() const;

    RegionView& view_;
    IRegionViewHost& host_;
    TVokButton* duplicateButton_ = nullptr;
    TVokButton* operationsButton_ = nullptr;
};

} // namespace ordexa
