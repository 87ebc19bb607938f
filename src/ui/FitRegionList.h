#pragma once
// The fit window over several regions: the bar whose scroll bar picks the region shown, Fit all
// (each region fitted in turn by the window's own run), and its menu: parameter waves exported over
// the regions, values or whole fits copied to other regions and fits deleted, each through the
// workspace. A region's place in the list (1-based) is the variable "index" (or "i") of its model's
// expressions while the list holds it.
#include <QObject>
#include <QString>

#include <string>
#include <utility>
#include <vector>

class QLabel;
class QScrollBar;
class QToolButton;
class QWidget;

namespace ordexa {

class FitView;
class IRegionViewHost;
class TXPSRegion;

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
    // Lets go of every region and hides the bar; a Fit all in progress ends with the next region.
    void release();
    void select(int index);
    void fitAll();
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
    double index_ = 0;
    bool fitAllRunning_ = false;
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
