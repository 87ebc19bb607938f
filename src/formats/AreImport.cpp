/*
 * Backs the ARE import. load reads a TExperiment; assign then selects every spectrum and runs
 * analyze, which groups spectra by experiment index and by energy window, and analyzeAR, which
 * looks for regular PolE and AzM grids and records why the sequence or angle conversions cannot be
 * made. The dialog reads row texts, group captions and the selection from this state;
 * deleteSelected runs both analyses again. convert checks the refusal first, then builds a folder
 * with one region per spectrum, a sequence scan, or an angle-resolved scan; the last two share
 * placeRegions and the group lengths.
 */
#include "formats/AreImport.h"

#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/ITXImport.h"
#include "support/DateTime.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ordexa {

namespace {

// Grid points of a found step lie this close (in steps) to every value.
constexpr double gridTolerance = 0.004;

// Six significant digits, for the grid labels and the row texts.
std::string g(double v) {
    return formatGeneral(v, 6);
}

std::string angleText(float v) {
    // A NaN angle (not given) shows as an empty cell.
    return std::isnan(v) ? std::string() : g(areDecimal(v));
}

// The program's round of a definition value that counts something; a value that is no count at all
// (NaN, beyond the integers) counts nothing.
int countOf(double v) {
    // NaN and infinities count as 0.
    if (!std::isfinite(v))
        return 0;
    // The clamp keeps the conversion to int in range. Halves round to even: 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::clamp(roundHalfEven(v), double(INT_MIN), double(INT_MAX)));
}

double round3(double v) {
    // Rounds to three decimals, halves to even: 284.9004 gives 284.9.
    return roundHalfEven(v * 1000) / 1000;
}

// The azimuth of a spectrum on the angle grid: a file that does not use the axis gives every
// spectrum the one position 0.
double azimuthOf(const TSpectrum& s) {
    const float az = s.angle[AzM];
    // Returned as the decimal the value was written as.
    return std::isnan(az) ? 0.0 : areDecimal(az);
}

double emissionOf(const TSpectrum& s) {
    return areDecimal(s.PolE);
}

// values arrives as a copy and is sorted and de-duplicated. A single distinct value counts as
// found, with step 0. Otherwise each k from 1 upward splits the range into k steps, and the first
// k at which every value lies within 0.004 of a step of a grid point wins, giving the largest step
// that fits. Example with 0, 10, 30: k = 1 (step 30) misses 10 by 10; k = 2 (step 15) misses it by
// 5; k = 3 gives step 10, and the label is "PolE = 0..30/10".
TAreAngleAxis findGrid(std::vector<double> values, const std::string& name) {
    TAreAngleAxis a;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.empty())
        return a;
    a.min = values.front();
    a.max = values.back();
    if (values.size() == 1) {
        a.found = true;
        a.label = name + " = " + g(a.min);
        return a;
    }
    // The search is bounded at ten times as many tries as there are distinct values, so a spread
    // that fits no grid ends with found false.
    const long long tries = 10LL * (long long)values.size();
    for (long long k = 1; k <= tries && !a.found; ++k) {
        const double step = (a.max - a.min) / double(k);
        a.found = std::all_of(values.begin(), values.end(), [&](double v) {
            const double j = roundHalfEven((v - a.min) / step);
            return std::fabs(v - (a.min + j * step)) <= gridTolerance * step;
        });
        if (a.found)
            a.step = step;
    }
    // When no step is found, the label doubles as the refusal text analyzeAR reports.
    a.label = a.found ? name + " = " + g(a.min) + ".." + g(a.max) + "/" + g(a.step) : name + " error, step not found!";
    return a;
}

// The spectrum's values over `length` points of its energy axis: a spectrum broken off early is
// NaN (no value) where it has none, so that every point of a scan region has the region's X.
std::unique_ptr<TWave> pointWave(const TSpectrum& s, int length) {
    // Every point gets its X from the region. Points past the recorded values get a NaN Y.
    auto w = std::make_unique<TWave>(length);
    for (int i = 0; i < length; ++i) {
        w->X[std::size_t(i)] = s.energy(i);
        w->Y[std::size_t(i)] = i < int(s.data.size()) ? double(s.data[std::size_t(i)]) : TWave::NaN;
    }
    w->setFullRange();
    return w;
}

} // namespace

std::optional<TAreConversion> areConversionByName(std::string_view name) {
    // The accepted names are "folder", "sequence" and "angles"; any other gives nullopt.
    if (name == "folder")
        return TAreConversion::folder;
    if (name == "sequence")
        return TAreConversion::sequence;
    if (name == "angles")
        return TAreConversion::angles;
    return std::nullopt;
}

const std::vector<std::string>& TAREImport::columnCaptions() {
    // The order of these captions matches the order of the cells in rowTexts.
    static const std::vector<std::string> captions = {"#exp", "#seq", "#reg",  "Tag",   "PolA",
                                                      "PolM", "AzM",  "PolE",  "Start", "End",
                                                      "Step", "Scans", "Dwell", "Pass",  "Time"};
    return captions;
}

void TAREImport::load(const std::filesystem::path& file) {
    TExperiment e;
    // When loadFromARE throws, assign is not reached and the import keeps its previous state.
    e.loadFromARE(file);
    assign(std::move(e), file);
}

void TAREImport::assign(TExperiment e, const std::filesystem::path& file) {
    experiment = std::move(e);
    fileName = file;
    // The selection is sized to the new spectra, and all of them start selected.
    selected_.assign(experiment.spectra.size(), true);
    analyze();
    analyzeAR();
}

// --- grid and groups ---------------------------------------------------------------------------------------

std::vector<std::string> TAREImport::rowTexts(int spectrum) const {
    const TSpectrum& s = experiment.spectra[std::size_t(spectrum)];
    const TRegRec& r = s.regRec;
    // A negative EPass shows as "CRR" with its absolute value, any other as "CAE"; neither shows
    // decimals.
    const std::string pass = r.EPass < 0 ? "CRR " + formatFixed(std::fabs(double(r.EPass)), 0)
                                         : "CAE " + formatFixed(double(r.EPass), 0);
    return {formatInt(s.expIndex),
            formatInt(s.seqIndex),
            formatInt(s.regIndex),
            s.regName,
            angleText(s.angle[PolA]),
            angleText(s.angle[PolM]),
            angleText(s.angle[AzM]),
            angleText(s.PolE),
            g(areDecimal(r.EStart)),
            g(areDecimal(r.EEnd)),
            g(areDecimal(r.EStep)),
            g(areDecimal(r.Scans)),
            g(areDecimal(r.Dwell)),
            pass,
            s.time != 0 ? formatDateTimeIso(s.time) : std::string()};
}

std::string TAREImport::counterText() const {
    return "Number of recorded spectra = " + formatInt(spectrumCount());
}

void TAREImport::analyze() {
    expGroups_.clear();
    regGroups_.clear();
    // regionOf_ maps each spectrum to the index of its region group, which is the region index
    // used in the angle scan.
    regionOf_.assign(experiment.spectra.size(), -1);
    std::vector<int> expIndexes;
    std::vector<const TRegRec*> windows;
    for (int k = 0; k < spectrumCount(); ++k) {
        const TSpectrum& s = experiment.spectra[std::size_t(k)];
        // Experiment groups keep the order in which each index first appears; the search is
        // linear.
        const std::size_t e = std::size_t(std::find(expIndexes.begin(), expIndexes.end(), s.expIndex) - expIndexes.begin());
        if (e == expIndexes.size()) {
            expIndexes.push_back(s.expIndex);
            expGroups_.push_back({});
        }
        expGroups_[e].members.push_back(k);
        std::size_t r = 0;
        // A region group is keyed on the exact float values of EStart, EEnd and EStep only:
        // spectra differing only in scans, dwell or pass energy share a group. windows points into
        // experiment.spectra, which analyze does not change.
        while (r < windows.size() && !(windows[r]->EStart == s.regRec.EStart && windows[r]->EEnd == s.regRec.EEnd &&
                                       windows[r]->EStep == s.regRec.EStep))
            ++r;
        if (r == windows.size()) {
            windows.push_back(&s.regRec);
            regGroups_.push_back({});
        }
        regGroups_[r].members.push_back(k);
        regionOf_[std::size_t(k)] = int(r);
    }
    for (std::size_t i = 0; i < expGroups_.size(); ++i) {
        const std::size_t count = expGroups_[i].members.size();
        // For example, "3 (2 spectra)".
        expGroups_[i].caption = formatInt(expIndexes[i]) + " (" + formatInt((long long)count) + " " +
                                (count == 1 ? "spectrum" : "spectra") + ")";
    }
    for (std::size_t r = 0; r < regGroups_.size(); ++r) {
        const std::vector<int>& m = regGroups_[r].members;
        // A group is named by its region name when all its spectra share one.
        std::string name = experiment.spectra[std::size_t(m.front())].regName;
        for (const int k : m)
            if (experiment.spectra[std::size_t(k)].regName != name)
                name.clear();
        const TRegRec& w = *windows[r];
        // For example, "C 1s [280..290/0.1] (12)", with an empty name when the spectra differ in
        // name.
        regGroups_[r].caption = name + " [" + formatGeneral(areDecimal(w.EStart), 3) + ".." +
                                formatGeneral(areDecimal(w.EEnd), 3) + "/" + formatGeneral(areDecimal(w.EStep), 3) +
                                "] (" + formatInt((long long)m.size()) + ")";
    }
}

void TAREImport::analyzeAR() {
    std::vector<double> polValues, azValues;
    // Every spectrum counts here, whether selected or not.
    for (const TSpectrum& s : experiment.spectra) {
        polValues.push_back(emissionOf(s));
        azValues.push_back(azimuthOf(s));
    }
    polE_ = findGrid(polValues, "PolE");
    azM_ = findGrid(azValues, "AzM");

    sequenceRefusal_.clear();
    anglesRefusal_.clear();
    // Besides refusing both conversions, this return keeps regGroups_.front() below from running
    // on no groups.
    if (experiment.spectra.empty()) {
        sequenceRefusal_ = anglesRefusal_ = "the file holds no spectra";
        return;
    }
    const std::size_t n = regGroups_.front().members.size();
    // The sequence scan is a grid of n positions by the number of groups, so every group must hold
    // the same number of spectra.
    const bool equal = std::all_of(regGroups_.begin(), regGroups_.end(),
                                   [n](const TAreGroup& group) { return group.members.size() == n; });
    if (!equal) {
        std::string counts;
        for (const TAreGroup& group : regGroups_)
            counts += (counts.empty() ? "" : ", ") + formatInt((long long)group.members.size());
        sequenceRefusal_ = "its region groups hold different numbers of spectra (" + counts + ")";
    } else if (n <= 1) {
        sequenceRefusal_ = regGroups_.size() == 1 ? "it holds a single spectrum"
                                                  : "every region group holds a single spectrum";
    }
    // A grid that was not found gives its own error label as the reason. A step sum of 0 means
    // both grids are single values.
    if (!polE_.found || !azM_.found)
        anglesRefusal_ = !polE_.found ? polE_.label : azM_.label;
    else if (!(polE_.step + azM_.step > 0))
        anglesRefusal_ = "every spectrum has the same PolE and AzM";
}

std::string TAREImport::refusal(TAreConversion conversion) const {
    switch (conversion) {
    case TAreConversion::folder:
        // The folder conversion is never refused.
        return {};
    case TAreConversion::sequence:
        return sequenceRefusal_.empty() ? std::string() : "Import as Sequence is not possible: " + sequenceRefusal_;
    case TAreConversion::angles:
        return anglesRefusal_.empty() ? std::string()
                                      : "Import as angle resolved experiment is not possible: " + anglesRefusal_;
    }
    return {};
}

// --- selection ---------------------------------------------------------------------------------------------

void TAREImport::setSelected(int spectrum, bool on) {
    // An index outside the spectra is ignored.
    if (spectrum >= 0 && spectrum < spectrumCount())
        selected_[std::size_t(spectrum)] = on;
}

void TAREImport::selectAll() {
    selected_.assign(selected_.size(), true);
}

void TAREImport::selectNone() {
    selected_.assign(selected_.size(), false);
}

void TAREImport::toggleAll() {
    // Inverts every entry of the selection.
    selected_.flip();
}

void TAREImport::applyToGroup(const TAreGroup& group, TAreGroupAction action) {
    // "Only" first clears the whole selection and then selects the group. The other actions change
    // the group's members alone: deselect clears, toggle inverts, any other sets.
    if (action == TAreGroupAction::only)
        selectNone();
    for (const int k : group.members) {
        // A member index outside the spectra is skipped.
        if (k < 0 || k >= spectrumCount())
            continue;
        const bool was = selected_[std::size_t(k)];
        selected_[std::size_t(k)] =
            action == TAreGroupAction::deselect ? false : action == TAreGroupAction::toggle ? !was : true;
    }
}

std::vector<int> TAREImport::selection() const {
    std::vector<int> list;
    for (int k = 0; k < spectrumCount(); ++k)
        if (selected_[std::size_t(k)])
            list.push_back(k);
    return list;
}

std::string TAREImport::selectionText() const {
    return "Selected spectra: (" + formatInt((long long)selection().size()) + ")";
}

std::string TAREImport::seriesTitle(const TSpectrum& s) {
    // For example, "C1s_1_2_3": the name, then the experiment, sequence and region indexes.
    return s.regName + "_" + formatInt(s.expIndex) + "_" + formatInt(s.seqIndex) + "_" + formatInt(s.regIndex);
}

std::string TAREImport::chartTitle() const {
    const std::vector<int> list = selection();
    if (list.empty())
        return {};
    const TSpectrum& s = experiment.spectra[std::size_t(list.front())];
    // The title comes from the first selected spectrum: its name in bold and its time, if set, in
    // parentheses.
    return "<B>" + s.regName + "</B> (" + (s.time != 0 ? formatDateTimeIso(s.time) : std::string()) + ")";
}

std::string TAREImport::chartSubtitle() const {
    const std::vector<int> list = selection();
    return list.empty() ? std::string() : experiment.spectra[std::size_t(list.front())].note;
}

void TAREImport::deleteSelected() {
    std::vector<TSpectrum> kept;
    // Spectra are moved out in their original order. Indexes change, so the selection is cleared
    // and both analyses run again.
    for (int k = 0; k < spectrumCount(); ++k)
        if (!selected_[std::size_t(k)])
            kept.push_back(std::move(experiment.spectra[std::size_t(k)]));
    experiment.spectra = std::move(kept);
    selected_.assign(experiment.spectra.size(), false);
    analyze();
    analyzeAR();
}

// --- conversions -------------------------------------------------------------------------------------------

std::unique_ptr<TWave> TAREImport::makeWave(const TSpectrum& spectrum) {
    // The wave covers the recorded values only.
    return pointWave(spectrum, int(spectrum.data.size()));
}

std::unique_ptr<TXPSRegion> TAREImport::makeXPSRegion(const TSpectrum& spectrum) {
    auto region = std::make_unique<TXPSRegion>();
    const TRegRec& r = spectrum.regRec;
    region->DispData = *makeWave(spectrum);
    // Energies and pass energy are rounded to three decimals. Dwell is scaled by 1000 and rounded,
    // so 0.05 gives 50.
    region->EStart = round3(areDecimal(r.EStart));
    region->EEnd = round3(areDecimal(r.EEnd));
    region->EStep = round3(areDecimal(r.EStep));
    region->EPass = round3(areDecimal(r.EPass));
    region->Sweeps = countOf(areDecimal(r.Scans));
    region->Dwell = countOf(double(r.Dwell) * 1000);
    region->Title = spectrum.regName;
    region->EExcit = 0;
    region->AxisBind = false;
    // TimeStart is set only when the spectrum has a time.
    if (spectrum.time != 0)
        region->TimeStart = spectrum.time;
    region->Notes.clear();
    // The notes get the spectrum's indexes, angles, time and note as key=value lines, without the
    // header, region or values.
    spectrum.saveToStringList(region->Notes,
                              TSpectrum::partIndexes | TSpectrum::partAngles | TSpectrum::partTime | TSpectrum::partNote);
    return region;
}

ExperimentItemPtr TAREImport::convert(TAreConversion conversion) const {
    // A refused conversion throws its reason before anything is built.
    if (const std::string why = refusal(conversion); !why.empty())
        throw EOrdexaError(why);
    switch (conversion) {
    case TAreConversion::folder:
        return importAsFolder();
    case TAreConversion::sequence:
        return importAsSequence();
    case TAreConversion::angles:
        return importAsAngles();
    }
    return nullptr;
}

ExperimentItemPtr TAREImport::importAsFolder() const {
    auto folder = std::make_unique<TExperimentFolder>();
    folder->Title = fileName.filename().string();
    folder->Notes = {fileName.string()};
    for (const TSpectrum& s : experiment.spectra)
        folder->addChild(makeXPSRegion(s));
    folder->colorize(true, true, false, 0);
    return folder;
}

std::unique_ptr<TXPD> TAREImport::newScan() const {
    auto scan = std::make_unique<TXPD>();
    scan->Title = fileName.filename().string();
    scan->Notes = {fileName.string()};
    return scan;
}

// One region per region group, from its first spectrum, over the longest spectrum of the group.
void TAREImport::placeRegions(TXPD& scan, std::vector<int>& pointCounts) const {
    // Regions are added in region-group order, so a region's position matches regionOf_ and the
    // third index of Waves. The first spectrum's values are replaced by a wave over the group's
    // longest length, so every spectrum in the group has the same X points.
    pointCounts.clear();
    for (const TAreGroup& group : regGroups_) {
        int length = 0;
        for (const int k : group.members)
            length = std::max(length, int(experiment.spectra[std::size_t(k)].data.size()));
        const TSpectrum& first = experiment.spectra[std::size_t(group.members.front())];
        std::unique_ptr<TXPSRegion> region = makeXPSRegion(first);
        region->DispData = *pointWave(first, length);
        scan.addChild(std::move(region));
        pointCounts.push_back(length);
    }
}

ExperimentItemPtr TAREImport::importAsSequence() const {
    std::unique_ptr<TXPD> scan = newScan();
    scan->setType(rtTS);
    std::vector<int> lengths;
    placeRegions(*scan, lengths);
    // Every group holds n spectra; refusal ensured this before the build started. The i-th
    // spectrum of each group goes to position i, and Az numbers the positions 1..n.
    const int n = int(regGroups_.front().members.size());
    scan->polB = n;
    scan->SeqN = n;
    scan->azStart = 1;
    scan->azStep = 1;
    scan->azEnd = n;
    scan->setFrmData();
    scan->sizeGrid(1, n, int(regGroups_.size()));
    for (std::size_t j = 0; j < regGroups_.size(); ++j)
        for (int i = 0; i < n; ++i) {
            const TSpectrum& s = experiment.spectra[std::size_t(regGroups_[j].members[std::size_t(i)])];
            std::unique_ptr<TWave> w = pointWave(s, lengths[j]);
            w->Az = i + 1;
            scan->Waves[0][std::size_t(i)][j] = std::move(w);
        }
    scan->valid = true;
    return scan;
}

ExperimentItemPtr TAREImport::importAsAngles() const {
    std::unique_ptr<TXPD> scan = newScan();
    scan->setType(rtAcq);
    std::vector<int> lengths;
    placeRegions(*scan, lengths);
    scan->azStart = azM_.min;
    scan->azEnd = azM_.max;
    // A single value on an axis gives step 0, which is replaced by 1.
    scan->azStep = azM_.step != 0 ? azM_.step : 1;
    scan->polStart = polE_.min;
    scan->polEnd = polE_.max;
    scan->polStep = polE_.step != 0 ? polE_.step : 1;
    scan->setFrmData();
    scan->CreateDataSpace();
    for (int k = 0; k < spectrumCount(); ++k) {
        const TSpectrum& s = experiment.spectra[std::size_t(k)];
        const double az = azimuthOf(s);
        const double pol = emissionOf(s);
        int a = 0, p = 0;
        // A spectrum whose angles do not map onto the grid is skipped, and the indexes are checked
        // against the sizes of Waves as well.
        if (!scan->angleToIndex(az, pol, a, p) || p >= int(scan->Waves.size()) ||
            a >= int(scan->Waves[std::size_t(p)].size()))
            continue;
        // The spectrum's region group picks the region, in the order placeRegions used.
        const std::size_t r = std::size_t(regionOf_[std::size_t(k)]);
        auto& slot = scan->Waves[std::size_t(p)][std::size_t(a)][r];
        // Two spectra of one region at one point: the first stays.
        if (slot)
            continue;
        slot = pointWave(s, lengths[r]);
        slot->Az = az;
        slot->Pol = pol;
    }
    scan->valid = true;
    return scan;
}

// --- opening -----------------------------------------------------------------------------------------------

ExperimentItemPtr readAreFile(const std::filesystem::path& fileName) {
    // A file that fails to load throws before any dialog opens. Without a dialog the preset
    // conversion of the hooks is used; a cancelled dialog throws EImportCancelled.
    TAREImport import;
    import.load(fileName);
    const TAreImportHooks& hooks = areImportHooks();
    if (!hooks.dialog)
        return import.convert(hooks.conversion);
    const std::optional<TAreConversion> chosen = hooks.dialog->execute(import);
    if (!chosen)
        throw EImportCancelled();
    return import.convert(*chosen);
}

bool isAreFileName(const std::filesystem::path& fileName) {
    // The extension is compared in lower case, so ".ARE" matches too.
    return asciiLower(fileName.extension().string()) == ".are";
}

void convertAreFile(const std::filesystem::path& in, const std::filesystem::path& out) {
    // Reads one file and writes it back in this writer's format. A file that fails to read throws
    // before anything is written.
    TExperiment experiment;
    experiment.loadFromARE(in);
    experiment.saveToARE(out);
}

} // namespace ordexa
