#pragma once
// "Convert to prm-resolved experiment": spectra already in the experiment tree (plain waves, regions,
// folders of them) are brought onto one common energy axis and laid out on a grid of one or two
// parameters (polar and azimuth angle, photon energy, time, or anything else), which makes them one
// scan item. The inner loop runs fastest: input k goes to inner index k mod inner length and outer
// index k div inner length.
//
// The steps: collect the inputs (addFrom...), analyzeInput (the common range), set the axes (the
// dialog), validate (the hints text), makeResult.
#include "waves/Wave.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class TExperimentItem;
class TXPD;
class TXPSRegion;

enum TAxisType { atNone, atArbitrary, atEnergy, atPolar, atAzimuthal, atPhoton, atSequence };
inline constexpr int axisTypeCount = 7;

// The captions of the axis types, in the order of TAxisType ("<None>", "Arbitrary parameter", ...).
const std::vector<std::string>& axisTypeCaptions();
// The title an axis of that type starts with.
std::string defaultAxisTitle(TAxisType typ);

struct TAxisInfo {
    TAxisType typ = atNone;
    std::string title;
    int len = 1;
    double start = 0;
    double step = 1;

    // start + (len - 1) * step.
    double end() const { return start + (len - 1) * step; }
    // An axis of type <None> counts as one point.
    int count() const { return typ == atNone ? 1 : len; }
};

class TFolderToPreConversion {
public:
    TFolderToPreConversion();
    ~TFolderToPreConversion();
    TFolderToPreConversion(const TFolderToPreConversion&) = delete;
    TFolderToPreConversion& operator=(const TFolderToPreConversion&) = delete;

    // Owned copies of the input spectra, in input order.
    std::vector<TWave> inWaves;
    // A copy of the first input region: the result's region (settings, fit model) when there is one.
    std::unique_ptr<TXPSRegion> region;
    double enStart = 0, enStep = 1, enEnd = 0;
    bool enAllSame = false;
    bool enCommonRangeFound = false;
    TAxisInfo axis1; // inner loop
    TAxisInfo axis2; // outer loop

    // The children of an item as the tree shows them (a spectrum set's regions included).
    using ChildrenOf = std::function<std::vector<TExperimentItem*>(TExperimentItem*)>;

    void addFromWave(const TWave& wave);
    // A region gives its children when it has any, else its display data; any other item gives its
    // children, recursively.
    void addFromObject(TExperimentItem& item, const ChildrenOf& children);
    void addFromItems(const std::vector<TExperimentItem*>& items, const ChildrenOf& children);

    // The common energy range of the inputs and whether they share one X axis.
    void analyzeInput();
    // The hints text, line by line; false when no result can be made from these settings.
    bool validate(std::string& hints) const;
    // The scan item (null with the reason in `hints` when the settings are not valid).
    std::unique_ptr<TXPD> makeResult(std::string& hints) const;

    // The points of the common axis.
    int energyCount() const;
};

} // namespace ordexa
