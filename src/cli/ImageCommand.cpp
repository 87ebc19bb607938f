// ordexa-cli image: a scan's image in one projection as a PNG picture and as the numbers behind it.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPD.h"
#include "data/XPDImage.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "support/NumberText.h"

#include <optional>

namespace ordexa {

namespace {

constexpr const char* kUsage = "usage: ordexa-cli image FILE PATH [--region R] [--projection 0..6] [--size W H] "
                               "[--palette N] [--out OUT.png] [--values OUT.txt]";

struct ImageArgs {
    std::string file, path;
    int region = 0;
    std::optional<int> projection, palette;
    int width = 0, height = 0;
    std::string out, values;
};

int intArgument(const std::vector<std::string>& args, std::size_t i, const char* what) {
    int v = 0;
    if (i >= args.size() || !tryParseInt(args[i], v))
        throw EOrdexaError(std::string(what) + " must be a whole number\n" + kUsage);
    return v;
}

std::string textArgument(const std::vector<std::string>& args, std::size_t i) {
    if (i >= args.size() || args[i].empty())
        throw EOrdexaError(kUsage);
    return args[i];
}

ImageArgs parseArgs(const std::vector<std::string>& args) {
    ImageArgs a;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--region") {
            a.region = intArgument(args, ++i, "R");
        } else if (args[i] == "--projection") {
            a.projection = intArgument(args, ++i, "The projection");
            if (*a.projection < 0 || *a.projection >= imagePlotCount)
                throw EOrdexaError("The projection must be 0 to 6\n" + std::string(kUsage));
        } else if (args[i] == "--size") {
            a.width = intArgument(args, i + 1, "W");
            a.height = intArgument(args, i + 2, "H");
            i += 2;
            if (a.width < 1 || a.height < 1)
                throw EOrdexaError("The size must be at least 1 x 1\n" + std::string(kUsage));
        } else if (args[i] == "--palette") {
            a.palette = intArgument(args, ++i, "N");
        } else if (args[i] == "--out") {
            a.out = textArgument(args, ++i);
        } else if (args[i] == "--values") {
            a.values = textArgument(args, ++i);
        } else if (args[i].rfind("--", 0) == 0) {
            throw EOrdexaError("Unknown option " + args[i] + "\n" + kUsage);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2)
        throw EOrdexaError(kUsage);
    a.file = positional[0];
    a.path = positional[1];
    return a;
}

// One line per image row, row 0 (the bottom of the picture) first.
std::string valuesText(const std::vector<std::vector<float>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c)
                text += '\t';
            // Nine digits give every single-precision value back exactly.
            appendGeneral(text, double(row[c]), 9);
        }
        text += '\n';
    }
    return text;
}

} // namespace

int runImageCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    const ImageArgs a = parseArgs(args);
    TExperimentItem& item = openItem(workspace, a.file, a.path);
    auto* scan = dynamic_cast<TXPD*>(&item);
    if (!scan)
        throw EOrdexaError("\"" + item.Title + "\" is not a scan");
    if (a.region < 0 || a.region >= scan->regionCount())
        throw EOrdexaError("The scan \"" + scan->Title + "\" has no region " + formatInt(a.region) + " (it has " +
                           formatInt(scan->regionCount()) + ")");
    scan->reg = a.region;
    if (a.projection)
        scan->setFrmVar(frPlot, TFrmValue(*a.projection));
    if (a.palette)
        scan->setFrmVar(frPal, TFrmValue(*a.palette));
    scan->applyPointValueSettings();
    // The energy maps are cut at the cursor.
    applyFormCursor(*scan);

    TDimInfo axisX, axisY;
    computeImage(*scan, nullptr, a.width, a.height, &axisX, &axisY);
    const TImageParams params = TImageParams::fromItem(*scan);
    const auto& rows = scan->ImgData[std::size_t(scan->reg)];
    const double* prms = scan->PizzaPrms.data() + std::size_t(scan->reg) * 8;
    if (!a.out.empty()) {
        double minimum, maximum;
        imageColorRange(*scan, params, minimum, maximum);
        writePng(drawImage(*scan, params.palette, params.gamma, minimum, maximum), a.out);
    }
    if (!a.values.empty())
        writeFileAtomic(a.values, valuesText(rows));
    out << "projection\t" << params.plot << '\t' << imagePlotCaption(*scan, params.plot) << '\n';
    out << "size\t" << rows[0].size() << '\t' << rows.size() << '\n';
    out << "values\t" << formatGeneral(prms[0]) << '\t' << formatGeneral(prms[1]) << '\n';
    out << "x\t" << axisX.caption << '\t' << formatGeneral(axisX.start) << '\t' << formatGeneral(axisX.step) << '\n';
    out << "y\t" << axisY.caption << '\t' << formatGeneral(axisY.start) << '\t' << formatGeneral(axisY.step) << '\n';
    return 0;
}

} // namespace ordexa
