// ordexa-cli process: one data operation of the region view on a region of a document, applied by the
// workspace as the view applies it (a step of the document's history), printing the note line it
// adds; --out saves the document. A value that is not a number is refused, never read as 1.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/DetectorNLCorrection.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "workspace/Workspace.h"

#include <filesystem>
#include <optional>

namespace ordexa {

namespace {

constexpr const char* kUsage =
    "usage: ordexa-cli process FILE PATH OPERATION [VALUE...] [--out OUT]; operations: smooth WIDTH, "
    "multiply C, offset C, xshift C, equidistant STEP [XVALUE], subtract-background, "
    "correct-formula A B, correct-calibration FILE";

double number(const std::vector<std::string>& values, std::size_t i, bool coefficient) {
    if (i >= values.size())
        throw EOrdexaError(std::string("a value is missing; ") + kUsage);
    const std::optional<double> v = coefficient ? parseCoefficient(values[i]) : parseNumber(values[i]);
    if (!v)
        throw EOrdexaError("\"" + values[i] + "\" is not a number");
    return *v;
}

// The operation's result on the region's display data.
TRegionOpResult operate(TXPSRegion& region, const std::string& op, const std::vector<std::string>& values) {
    const TWave& data = region.DispData;
    if (op == "smooth")
        return opGaussSmooth(data, number(values, 0, false));
    if (op == "multiply")
        return opMultiply(data, number(values, 0, true));
    if (op == "offset")
        return opOffset(data, number(values, 0, false));
    if (op == "xshift")
        return opXShift(data, number(values, 0, false));
    if (op == "equidistant") {
        const double step = number(values, 0, false);
        const double someX = values.size() > 1 ? number(values, 1, false) : region.EStart;
        std::optional<TRegionOpResult> r = opEquidistant(data, step, someX);
        if (!r)
            throw EOrdexaError("No equidistant grid of at least 2 points fits these data");
        return std::move(*r);
    }
    if (op == "subtract-background")
        return subtractFitBackground(region);
    if (op == "correct-formula")
        return opFormulaCorrection(data, number(values, 0, false), number(values, 1, false));
    if (op == "correct-calibration") {
        if (values.empty())
            throw EOrdexaError(std::string("a calibration file is missing; ") + kUsage);
        TDetectorNLCorrection correction;
        const std::string problem = correction.checkFile(std::filesystem::absolute(values[0]).string());
        if (!problem.empty())
            throw EOrdexaError(problem);
        return opCalibrationCorrection(data, correction.correctionWave, correction.correctionFile);
    }
    throw EOrdexaError("unknown operation \"" + op + "\"; " + kUsage);
}

} // namespace

int runProcessCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    std::vector<std::string> positional;
    std::string target;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size())
                throw EOrdexaError(std::string("--out needs a value; ") + kUsage);
            target = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() < 3)
        throw EOrdexaError(kUsage);
    TXPSRegion& region = openRegion(workspace, positional[0], positional[1]);
    if (region.DispData.N() == 0)
        throw EOrdexaError("The region \"" + region.Title + "\" has no data");
    TRegionOpResult result =
        operate(region, positional[2], std::vector<std::string>(positional.begin() + 3, positional.end()));

    const std::string note = workspace.process(region, std::move(result));
    if (!target.empty())
        workspace.save(workspace.documentOf(region), std::filesystem::absolute(target), TSaveForm::text);
    out << note << "\n";
    return 0;
}

} // namespace ordexa
