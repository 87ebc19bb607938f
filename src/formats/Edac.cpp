// EDAC simulation output ("--- scan PD"): a table with optional energy, polar and azimuth columns
// followed by one intensity column per order of diffraction. Each line becomes a one-point spectrum
// of the scan grid; every energy becomes a region.
#include "formats/Edac.h"

#include "data/DocumentFile.h"
#include "data/LoadOptions.h"
#include "data/TreeObserver.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace ordexa {

namespace {

constexpr std::string_view kEdacMagic = "--- scan PD";

// Runs of separators count as one break and never produce empty words, so "a  b" gives "a" and
// "b". The parser splits the header on '-' too, so the magic's dashes never appear among its
// words.
std::vector<std::string_view> splitAt(std::string_view line, std::string_view separators) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separators.find(line[i]) != std::string_view::npos)
            ++i;
        const std::size_t start = i;
        while (i < line.size() && separators.find(line[i]) == std::string_view::npos)
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Minimum, maximum and the mean increase from line to line of one axis column.
struct AxisScan {
    bool present = false;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    // Only increases are summed and counted. The drop back to the start of the next row is
    // ignored, so 0, 10, 20, 0, 10, 20 gives a step of 10.
    double increases = 0;
    long long increaseCount = 0;
    double previous = 0;
    bool first = true;

    void add(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
        if (!first && v > previous) {
            increases += v - previous;
            ++increaseCount;
        }
        previous = v;
        first = false;
    }
    // An axis without increases gets a step of 1. This includes an absent axis, which always reads
    // 0, so its minimum and maximum are 0 too.
    double step() const { return increaseCount ? increases / double(increaseCount) : 1.0; }
    int count(const char* name) const { return TXPD::axisCount(min, max, step(), name); }
    // The index is rounded half to even: with a minimum of 0 and a step of 10, 25 gives 2.5 and
    // then 2.
    int index(double v) const { return int(roundHalfEven((v - min) / step())); }
};

struct EdacHeader {
    bool energy = false, polar = false, azimuth = false;
    std::vector<std::string> labels;
    int axisColumns() const { return int(energy) + int(polar) + int(azimuth); }
};

// The header words must come in this order: "ev", "theta" and "phi", each optional, then pairs of
// "order" and a label. Parsing stops at the first word that does not fit.
EdacHeader parseHeader(std::string_view line) {
    EdacHeader h;
    const auto words = splitAt(line, " \t-");
    std::size_t i = 0;
    auto wordIs = [&](std::string_view w) { return i < words.size() && sameTextAscii(words[i], w); };
    if (wordIs("ev")) {
        h.energy = true;
        ++i;
    }
    if (wordIs("theta")) {
        h.polar = true;
        ++i;
    }
    if (wordIs("phi")) {
        h.azimuth = true;
        ++i;
    }
    while (wordIs("order") && i + 1 < words.size()) {
        h.labels.emplace_back(words[i + 1]);
        i += 2;
    }
    if (h.labels.empty())
        throw EOrdexaError("The EDAC file names no order of diffraction in its column header: \"" +
                           std::string(line) + "\"");
    return h;
}

// The order the user picks: its 1-based position among the labels.
int chooseOrder(const std::vector<std::string>& labels, IPrompter* prompter) {
    // Order 1 is used when there is only one label, when there is no prompter, when the dialog is
    // cancelled, and when the trimmed answer matches no label exactly.
    if (labels.size() < 2 || !prompter)
        return 1;
    std::string list;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i)
            list += ",  ";
        list += labels[i];
    }
    std::string answer = labels[0];
    if (!prompter->askText("Select order of diffraction from list", list, answer))
        return 1;
    answer = trim(answer);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == answer)
            return int(i) + 1;
    return 1;
}

// Reports progress at most every 100 ms.
class Throttled {
public:
    // last_ starts at the clock's epoch, so the first report always goes through.
    void report(double percent) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        if (isUserBreak(currentProgress().FitEvent(percent)))
            throw EUserBreak("User break, file not loaded!");
    }

private:
    std::chrono::steady_clock::time_point last_{};
};

double field(const std::vector<std::string_view>& fields, std::size_t index, int lineNumber) {
    // The message gives 1-based line and column numbers, so the user can find them in the file.
    if (index >= fields.size())
        throw EConvertError("EDAC line " + formatInt(lineNumber + 1) + " has " +
                            formatInt((long long)fields.size()) + " columns; column " +
                            formatInt((long long)index + 1) + " is missing");
    return StrToFloatEx(fields[index]);
}

} // namespace

void loadScanFromEdacFile(TXPD& scan, const std::filesystem::path& fileName) {
    StringList lines;
    LoadStringList(lines, fileName);
    loadScanFromEdacLines(scan, lines, fileName);
}

void loadScanFromEdacLines(TXPD& scan, const StringList& lines, const std::filesystem::path& fileName) {
    if (lines.empty() || lines[0].compare(0, kEdacMagic.size(), kEdacMagic) != 0)
        throw EOrdexaError("not an EDAC file: \"--- scan PD\" expected in its first line");
    if (lines.size() < 2)
        throw EOrdexaError("The EDAC file has no column header");
    const EdacHeader header = parseHeader(lines[1]);
    IPrompter* prompter = treeHooks().prompter;
    const int order = chooseOrder(header.labels, prompter);
    // The order's column follows the axis columns. With energy, polar and azimuth present and
    // order 2, this is 3 + 2 - 1 = 4, the fifth column.
    const std::size_t valueColumn = std::size_t(header.axisColumns() + order - 1);

    AxisScan energy, polar, azimuth;
    energy.present = header.energy;
    polar.present = header.polar;
    azimuth.present = header.azimuth;
    Throttled progress;
    const std::size_t total = lines.size();
    // Line i's axis values and its value; false for a blank line.
    auto readLine = [&](std::size_t i, double& e, double& p, double& a, double& value) {
        const auto fields = splitAt(lines[i], " \t");
        if (fields.empty())
            return false;
        std::size_t c = 0;
        e = energy.present ? field(fields, c++, int(i)) : 0;
        p = polar.present ? field(fields, c++, int(i)) : 0;
        a = azimuth.present ? field(fields, c++, int(i)) : 0;
        value = field(fields, valueColumn, int(i));
        return true;
    };
    long long dataLines = 0;
    for (std::size_t i = 2; i < total; ++i) {
        double e, p, a, value;
        if (!readLine(i, e, p, a, value))
            continue;
        energy.add(e);
        polar.add(p);
        azimuth.add(a);
        ++dataLines;
        progress.report(50.0 * double(i) / double(total));
    }
    if (dataLines == 0)
        throw EOrdexaError("The EDAC file has no data lines");

    scan.azStart = azimuth.min;
    scan.azEnd = azimuth.max;
    scan.azStep = azimuth.step();
    scan.polStart = polar.min;
    scan.polEnd = polar.max;
    scan.polStep = polar.step();
    // The grid is sized from the measured ranges before any point is placed; placing a point needs
    // its slot.
    const int energies = energy.count("energy");
    scan.sizeGrid(polar.count("polar"), azimuth.count("azimuth"), energies);

    // The colour range starts empty and takes in only the values that are placed in the grid.
    scan.PizzaMin = std::numeric_limits<double>::infinity();
    scan.PizzaMax = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 2; i < total; ++i) {
        double e, p, a, value;
        if (!readLine(i, e, p, a, value))
            continue;
        // Each value is mapped to its grid slot by rounding. A point whose slot falls outside the
        // grid is skipped rather than stored.
        const int ei = energy.index(e), pi = polar.index(p), ai = azimuth.index(a);
        if (pi < 0 || pi >= scan.getWaveCount() || ai < 0 || ai >= scan.getWaveCount(pi) || ei < 0 || ei >= energies)
            continue;
        // Each line becomes a one-point spectrum whose area is its value; the area is what
        // normalization divides along with Y.
        auto w = std::make_unique<TWave>(1);
        w->X[0] = e;
        w->Y[0] = value;
        w->area = value;
        w->Pol = p;
        w->Az = a;
        w->setFullRange();
        scan.Waves[std::size_t(pi)][std::size_t(ai)][std::size_t(ei)] = std::move(w);
        scan.PizzaMin = std::min(scan.PizzaMin, value);
        scan.PizzaMax = std::max(scan.PizzaMax, value);
        progress.report(50.0 + 50.0 * double(i) / double(total));
    }

    // One region per energy step, titled with the energy min + e × step. Without an energy column
    // there is only one region, titled "EDAC".
    for (int e = 0; e < energies; ++e) {
        auto region = std::make_unique<TXPSRegion>();
        region->Title = header.energy ? "EDAC " + formatGeneral(energy.min + e * energy.step()) + " eV"
                                      : std::string("EDAC");
        scan.addChild(std::move(region));
    }

    if (prompter && prompter->askYesNo("Normalize?", PromptKind::Confirmation)) {
        bool normalized = false;
        for (int e = 0; e < energies; ++e) {
            // A cone without any point has no mean: those energies keep their values.
            const double integral = scan.getAngleAreaIntegral(e, scan.polEnd);
            if (!std::isfinite(integral) || integral == 0)
                continue;
            for (auto& row : scan.Waves)
                for (auto& point : row)
                    if (TWave* w = point[std::size_t(e)].get()) {
                        for (double& y : w->Y)
                            y /= integral;
                        w->area /= integral;
                    }
            normalized = true;
        }
        if (normalized)
            scan.Notes.push_back("Normalized");
    }

    // The chosen label names the order in the title, but only when there was a choice; the notes
    // always get it.
    const std::string& label = header.labels[std::size_t(order - 1)];
    scan.setType(rtEdac);
    scan.Title = fileName.filename().string();
    if (header.labels.size() >= 2)
        scan.Title += " (order " + label + ")";
    scan.Notes.push_back("order " + label);
    scan.icon = 9;

    // The displayed scan's display settings are copied first. setFrmData then applies them, and
    // the plot, expansion and palette values are overridden afterwards.
    if (const TXPD* shown = currentLoadOptions().displayedScan())
        for (int i = 0; i < frmCount && i < int(shown->frmData.size()); ++i)
            scan.frmData[std::size_t(i)] = shown->frmData[std::size_t(i)];
    scan.setFrmData();
    scan.setFrmVar(frPlot, TFrmValue(1));
    scan.setFrmVar(frExpand, TFrmValue(5));
    scan.setFrmVar(frPal, TFrmValue(0));
}

FileFormat edacFormat() {
    return {
        .name = "EDAC",
        .matches = [](const FileProbe& p) { return headStartsWith(p, kEdacMagic); },
        .read = [](const FileProbe& p, bool) -> ExperimentItemPtr {
            auto scan = std::make_unique<TXPD>();
            loadScanFromEdacFile(*scan, p.fileName);
            return scan;
        },
        .openType = 9,
        .openCaption = "EDAC output",
        .patterns = "*.pd",
    };
}

} // namespace ordexa
