#include "formats/FormatReaders.h"

#include "formats/ITXImport.h"

namespace ordexa {

void registerFormatReaders(FileReaderTable& table) {
    // Igor Text and tables go through the import: its dialog in the window, its defaults without one.
    table.add({"Igor text", 0, {}, [](const FileProbe& p, bool) { return itxImport().run(p.fileName, "itx"); }});
    // Keeps its place and matcher: last, taking what no other reader claims.
    table.add({"plain text", 0, {}, [](const FileProbe& p, bool) { return itxImport().run(p.fileName, "txt"); }});
}

} // namespace ordexa
