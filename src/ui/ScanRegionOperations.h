#pragma once
// The scan region view's "Operations" menu: the questions and previews of the operations over every
// spectrum of the region (each then one step through the view's runOperation), the fit-coefficient
// file, and the two picture sequences (constant-energy images or charts with the ranges moved, and
// the chart along a line of the grid).
#include <QObject>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QToolButton;

namespace ordexa {

class IRegionViewHost;
class ScanImageView;
class ScanRegionChart;
class ScanRegionView;
class TWave;

class ScanRegionOperations : public QObject {
    Q_OBJECT
public:
    // The menu is put on `button`.
    ScanRegionOperations(ScanRegionView& view, ScanRegionChart& chart, IRegionViewHost& host, QToolButton& button);

    QMenu* menu() const { return menu_; }
    // The image view whose pictures the image sequence saves.
    void setImageView(ScanImageView* image) { image_ = image; }

    // "Save Constant Energy Map/Graph Images": `count` pictures of the image view (or of the chart
    // with `chartInstead`), the region's ranges moved by `step` point spacings between them (positive:
    // to the left) and given back afterwards. Returns the files written.
    std::vector<std::filesystem::path> saveImageSequence(const std::string& path, int step, int count,
                                                         bool chartInstead);
    // "Save Spectra Evolution Graph Images": the chart at every polar row (`overPolar`) of the
    // cursor's azimuth index, or at every azimuth index of its row. Returns the files written.
    std::vector<std::filesystem::path> saveChartSequence(const std::string& path, bool overPolar);

signals:
    // The ranges a sequence moved are back as they were: what follows them is shown again.
    void rangesRestored();

private:
    void asked(int which);
    // Asks a number as the operations do: the answer, `fallback` when it is none; nullopt for Cancel.
    // With `key` the offer comes from [XPSRegion] key and the answer is stored there.
    std::optional<double> askNumber(const std::string& caption, const std::string& prompt, const std::string& offer,
                                    double fallback, const char* key = nullptr);
    // Shows `result` before the shown spectrum; true for OK.
    bool preview(const TWave& result);
    void saveFitsAsked();
    void loadFitsAsked();
    void imageSequenceAsked();
    void chartSequenceAsked();

    ScanRegionView& view_;
    ScanRegionChart& chart_;
    IRegionViewHost& host_;
    QMenu* menu_ = nullptr;
    ScanImageView* image_ = nullptr;
};

} // namespace ordexa
