// ordexa-cli image: a scan's image in one projection as a PNG picture and as the numbers behind it.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPD.h"
#include "data/XPDImage.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "support/NumberText.h"
#include "workspace/ScanViews.h"


namespace ordexa {

namespace {

constexpr const char* kUsage = "usage: ordexa-cli image FILE PATH [--region R] [--projection 0..6] [--size W H] "
                               "[--palette N] [--out OUT.png] [--values OUT.txt]";

struct ImageArgs {
    std::string file, path;
    TScanImageRequest request;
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
            a.request.region = intArgument(args, ++i, "R");
        } else if (args[i] == "--projection") {
            a.request.projection = intArgument(args, ++i, "The projection");
        } else if (args[i] == "--size") {
            a.request.size = std::pair{intArgument(args, i + 1, "W"), intArgument(args, i + 2, "H")};
            i += 2;
        } else if (args[i] == "--palette") {
            a.request.palette = intArgument(args, ++i, "N");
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
    const TScanImage image = scanImage(*scan, a.request);
    if (!a.out.empty()) {
        double minimum, maximum;
        imageColorRange(*scan, image.params, minimum, maximum);
        writePng(drawImage(*scan, image.params.palette, image.params.gamma, minimum, maximum), a.out);
    }
    if (!a.values.empty())
        writeFileAtomic(a.values, valuesText(image.rows));
    const TDimInfo& x = image.axisX;
    const TDimInfo& y = image.axisY;
    out << "projection\t" << image.params.plot << '\t' << imagePlotCaption(*scan, image.params.plot) << '\n';
    out << "size\t" << image.rows[0].size() << '\t' << image.rows.size() << '\n';
    out << "values\t" << formatGeneral(image.lowest) << '\t' << formatGeneral(image.highest) << '\n';
    out << "x\t" << x.caption << '\t' << formatGeneral(x.start) << '\t' << formatGeneral(x.step) << '\n';
    out << "y\t" << y.caption << '\t' << formatGeneral(y.start) << '\t' << formatGeneral(y.step) << '\n';
    return 0;
}

} // namespace ordexa
