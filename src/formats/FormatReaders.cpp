#include "formats/FormatReaders.h"

#include "formats/AreImport.h"
#include "formats/ForeignReaders.h"
#include "formats/ITXImport.h"

namespace ordexa {

namespace {

// A reader that fills a new document.
template <void (*fill)(TExperimentFolder&, const std::filesystem::path&)>
ExperimentItemPtr intoDocument(const FileProbe& p, bool) {
    auto file = std::make_unique<TExperimentFile>();
    fill(*file, p.fileName);
    return file;
}

} // namespace

void registerFormatReaders(FileReaderTable& table) {
    // Igor Text and tables go through the import: its dialog in the window, its defaults without one.
    table.add({"Igor text", 0, {}, [](const FileProbe& p, bool) { return itxImport().run(p.fileName, "itx"); }});
    table.add({"SPECS XY", 0, {}, intoDocument<loadFromSpecsXYFile>});
    table.add({"Eclipse", 0, {}, [](const FileProbe& p, bool) -> ExperimentItemPtr { return loadFromEclipseFile(p.fileName); }});
    table.add({"TXT", 0, {}, [](const FileProbe& p, bool) { return loadFromJapanTXTFile(p.fileName); }});
    table.add({"Omicron DAT", 0, {}, [](const FileProbe& p, bool) { return loadFromOmicronDat(p.fileName); }});
    table.add({"Spectra/DAT125", 0, {}, [](const FileProbe& p, bool) -> ExperimentItemPtr {
                   auto folder = std::make_unique<TExperimentFolder>();
                   loadFromSpectraFile(*folder, p.fileName);
                   return folder;
               }});
    table.add({"Spectra lab book", 0, {}, intoDocument<loadFromSpectraLBKFile>});
    table.add({"SPE", 0, {}, intoDocument<loadFromJapanSPEFile>});
    table.add({"SPECS XML", 0, {}, intoDocument<loadFromXMLFile>});
    // ARE experiments go through their import: its dialog in the window, its conversion without one.
    table.add({"ARE", 0, {}, [](const FileProbe& p, bool) { return readAreFile(p.fileName); }});
    table.add({"Igor binary wave", 0, {}, [](const FileProbe& p, bool) { return loadRegionFromIBW(p.fileName); }});
    // Keeps its place and matcher: last, taking what no other reader claims.
    table.add({"plain text", 0, {}, [](const FileProbe& p, bool) { return itxImport().run(p.fileName, "txt"); }});
}

} // namespace ordexa
