#include "formats/FormatReaders.h"

#include "formats/PlainTextRegion.h"

namespace ordexa {

void registerFormatReaders(FileReaderTable& table) {
    // Keeps its place and matcher: last, taking what no other reader claims.
    table.add(
        {"plain text", 0, {}, [](const FileProbe& p, bool) { return loadPlainTextRegion(p.fileName); }});
}

} // namespace ordexa
