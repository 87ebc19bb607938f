// ARE experiment files ("[ARE]" first), read through their import (AreImport.h): its dialog in the
// window, the conversion of its hooks without one.
#include "formats/AreImport.h"
#include "formats/FormatDescriptors.h"

namespace ordexa {

FileFormat areFormat() {
    return {
        .name = "ARE",
        .matches = [](const FileProbe& p) { return headStartsWithNoCase(p, "[are]"); },
        .read = [](const FileProbe& p, bool) { return readAreFile(p.fileName); },
        .openType = 13,
        .openCaption = "ARE file",
        .patterns = "*.are",
    };
}

} // namespace ordexa
