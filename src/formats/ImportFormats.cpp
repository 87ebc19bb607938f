// Igor Text files and tables of numbers: the two formats read through the import (ITXImport.h), with
// its dialog in the window and its defaults without one.
#include "formats/FormatDescriptors.h"
#include "formats/ITXImport.h"

namespace ordexa {

FileFormat igorTextFormat() {
    return {
        .name = "Igor text",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "IGOR"); },
        .read = [](const FileProbe& p, bool) { return itxImport().run(p.fileName, "itx"); },
        .openType = 7,
        .openCaption = "Igor ITX",
        .patterns = "*.itx",
    };
}

FileFormat plainTextFormat() {
    return {
        .name = "plain text",
        // Whatever nothing else claims is a table of numbers; asked for by name, it is one whatever
        // it holds.
        .matches = [](const FileProbe&) { return true; },
        .read = [](const FileProbe& p, bool) { return itxImport().run(p.fileName, "txt"); },
        .whenNamed = WhenNamed::ReadsAtOnce,
        .openType = 8,
        .openCaption = "Raw XY/CSV",
        .patterns = "*",
        .openTypeNamesFormat = true,
    };
}

} // namespace ordexa
