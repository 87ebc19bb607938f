/*
 * Maps an export format name or an output file's extension to a TExportRequest of writer and
 * layout, starting from a default request that "itx" and ".itx" return as it stands. Any other
 * name or extension throws EOrdexaError listing the accepted ones.
 */
#include "workspace/ExportForms.h"

#include "formats/DataExporter.h"
#include "support/Errors.h"
#include "support/TextUtils.h"

namespace ordexa {

TExportRequest exportRequestNamed(const std::string& name) {
    TExportRequest r;
    if (name == "itx")
        return r;
    if (name == "itx-pairs") {
        r.layout = 1;
        return r;
    }
    // "dat" followed by one digit below tableFormatCount picks the table writer with that digit as
    // its layout: "dat3" gives layout 3.
    if (name.size() == 4 && name.compare(0, 3, "dat") == 0 && name[3] >= '0' &&
        name[3] < char('0' + TDataExporter::tableFormatCount)) {
        r.writer = TExportWriter::table;
        r.layout = name[3] - '0';
        return r;
    }
    if (name == "nexus") {
        r.writer = TExportWriter::nexus;
        return r;
    }
    throw EOrdexaError("Unknown export format \"" + name + "\" (itx, itx-pairs, dat0 ... dat6, nexus)");
}

TExportRequest exportRequestFor(const std::filesystem::path& out) {
    // The extension is lowercased, so ".DAT" matches too; a path without an extension gives an
    // empty string and throws.
    const std::string ext = asciiLower(out.extension().string());
    TExportRequest r;
    if (ext == ".itx")
        return r;
    if (ext == ".dat") {
        r.writer = TExportWriter::table;
        r.layout = 1;
        return r;
    }
    if (ext == ".nxs") {
        r.writer = TExportWriter::nexus;
        return r;
    }
    throw EOrdexaError("Cannot tell the export format from \"" + out.filename().string() +
                       "\": use --format (or the extensions .itx, .dat, .nxs)");
}

} // namespace ordexa
