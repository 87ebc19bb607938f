#include "ui/logic/OpenFileTypes.h"

namespace ordexa {

const std::vector<OpenFileType>& openFileTypes() {
    // Most types only narrow the dialog's list; three say what the chosen file is.
    static const std::vector<OpenFileType> types = {
        {"*.*", "*", ""},
        {"XPD", "*.xpd", ""},
        {"XPS Region", "*.xps", ""},
        {"Experiment", "*.exp", ""},
        {"Specs XY", "*.xy", ""},
        {"Specs XML", "*.xml", ""},
        {"Igor ITX", "*.itx", ""},
        {"Raw XY/CSV", "*", "plain text"},
        {"EDAC output", "*.pd", ""},
        {"EDAC Cluster file", "*.cls", "cluster"},
        {"Spectra/DAT125 file", "*", "Spectra/DAT125"},
        {"Japan SPE file", "*.spe", ""},
        {"ARE file", "*.are", ""},
        {"Omicron DAT file", "*.dat", ""},
    };
    return types;
}

std::string formatOfOpenFilter(int filterIndex) {
    const auto& types = openFileTypes();
    if (filterIndex < 1 || filterIndex > int(types.size()))
        return {};
    return types[std::size_t(filterIndex - 1)].format;
}

} // namespace ordexa
