#pragma once
// The fit window over several regions: the bar whose scroll bar picks the region shown, Fit all
// (the workspace's fitRegions on a thread of its own, each region shown while it is fitted), and its
// menu: parameter waves exported over the regions, values or whole fits copied to other regions and
// fits deleted, each through the workspace. A region's place in the list (1-based) is the variable
// "index" (or "i") of its model's expressions while the list holds it.
#include "support/LatestValue.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;
class QWidget;

namespace ordexa {

class FitView;
class IRegionViewHost;
class QtGuiThread;
class TXPSRegion;
struct TRegionsFitReport;

class FitRegionList : public QObject {
    Q_OBJECT
public:
    // The bar is made as a child of `view`, hidden; the view lays it out.
    FitRegionList(FitView& view, IRegionViewHost& host);
    ~FitRegionList() override;

    QWidget* bar() const { return bar_; }
    const std::vector<TXPSRegion*>& regions() const { return regions_; }
    // True while Fit all goes through the regions.
    bool fittingAll() const { return fitAllRunning_; }

    // The regions (those being measured left out), the first shown.
    void assign(std::vector<TXPSRegion*> regions);
    // Lets go of every region and hides the bar; a Fit all in progress is stopped and waited for (the
    // region being fitted keeps the values it reached).
    void release();
    void select(int index);
    // Fits every region in turn with the view's method and settings; the window goes on meanwhile.
    void fitAll();
    // Ends Fit all after the step in progress.
    void stop() { stop_ = true; }
    // One coefficient value per region (X = its 1-based place, 0 when the expression fails there).
    std::vector<std::pair<double, double>> parameterValues(const std::string& expression);
    // Copy coefficient properties (value, fixed, min, max, expression) or whole fits of the region
    // shown to the chosen regions (in the list's order).
    void copyPrms(const std::vector<bool>& prms, const std::vector<bool>& props,
                  const std::vector<bool>& regs);
    void copyFits(const std::vector<bool>& regs);
    // The bar follows the view's buttons: off while a fit runs or no region is shown.
    void setButtonsEnabled(bool enabled);

signals:
    // A region's model changed.
    void sourceChanged(TXPSRegion* region);

private:
    // A step of Fit all's run in progress, waiting for the window to draw it.
    struct Step {
        std::size_t region = 0;
        std::vector<double> coefs;
        double err = 0, derr = 0;
        int iteration = 0;
    };
    void publishStep(Step step);
    void showLatestStep();
    void regionStarting(std::size_t index);
    void regionDone(std::size_t index, TXPSRegion& region, bool fitted, const std::string& problem,
                    const std::string& result);
    void fitAllFinished(unsigned run, const TRegionsFitReport& report, const std::string& failure);
    // Stops Fit all and waits for its thread, doing the work it hands over meanwhile.
    void finishRun();
    void releaseVariables();
    void showLabel();
    void showMenu();
    void exportExpressions(const QString& preset);
    void copyValuesToRegions();
    void copyFitsToRegions();
    void deleteFits();
    // The regions ticked in `regs` (in the order of regions_), without the one shown.
    std::vector<TXPSRegion*> chosenRegions(const std::vector<bool>& regs) const;

    FitView& view_;
    IRegionViewHost& host_;
    std::vector<TXPSRegion*> regions_;
    bool fitAllRunning_ = false;
    // Fit all's thread and the GUI thread's side of its hand-over; the number of the run, so that the
    // end of a run waited for by release() is not taken for the end of a later one.
    QtGuiThread* owner_ = nullptr;
    std::jthread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> workerDone_{false};
    unsigned run_ = 0;
    // While release() waits for the thread: the hand-over still stores the values, the view is left alone.
    bool releasing_ = false;
    // The region whose run is in progress (steps of any other are late and dropped).
    std::optional<std::size_t> fitting_;
    // The same as the thread knows it, set before each run.
    std::atomic<std::size_t> stepRegion_{0};
    TLatestValue<Step> latestStep_;
    QTimer* stepTimer_ = nullptr;
    bool selecting_ = false;
    // The last custom expressions exported, offered again.
    QString customExpressions_;
    QWidget* bar_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QToolButton* fitAllButton_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QLabel* label_ = nullptr;
};

} // namespace ordexa
