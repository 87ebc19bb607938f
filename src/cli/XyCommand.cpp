#include "cli/CliCommands.h"

#include "waves/Wave.h"
#include "support/Errors.h"
#include "support/NumberText.h"

namespace ordexa {

int runXyCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() != 1)
        throw EOrdexaError("usage: ordexa-cli xy FILE");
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
