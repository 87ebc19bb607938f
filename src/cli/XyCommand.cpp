#include "cli/CliCommands.h"

#include "formats/FormatRegistry.h"
#include "waves/Wave.h"
#include "support/Errors.h"
#include "support/NumberText.h"

namespace ordexa {

int runXyCommand(TWorkspace&, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    if (args.size() != 1)
        throw EOrdexaError("usage: ordexa-cli xy FILE");
    // The plain-text reader takes any numbers it finds: a region file would come out as index
    // against counts, which looks like a result.
    const FileFormat& format = formatRegistry().recognised(probeFile(args[0]));
    if (format.name != "plain text")
        throw EOrdexaError("\"" + args[0] + "\" is a " + format.name +
                           " file, not a table of numbers (ordexa-cli wave prints a region's points)");
    TWave wave;
    wave.loadFromPlainTextFile(args[0]);
    // Built whole first, so that a failure prints nothing half-way.
    std::string text;
    text.reserve(std::size_t(wave.N()) * 24);
    for (int i = 0; i < wave.N(); ++i) {
        text += formatGeneral(wave.X[i]);
        text += '\t';
        text += formatGeneral(wave.Y[i]);
        text += '\n';
    }
    out << text;
    return 0;
}

} // namespace ordexa
