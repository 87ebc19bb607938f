#pragma once
// Export to NeXus (HDF5) files following the NXmpes application definition: one NXentry per measured
// region or scan of the item, with its instrument settings, the sample and the preparation steps
// that precede it in the tree, the displayed spectrum, the raw counts per channel and sweep, a
// scan's point spectra as one cube per region, and a region's fit. The item's own text form goes
// into the file too (a scan's point spectra left out of it: the cubes hold them), so that opening
// the file gives the item back as it was.
#include <filesystem>

namespace ordexa {

class TExperimentItem;

struct NexusExportOptions {
    // gzip level 4 on the large arrays (a scan's cubes, raw counts).
    bool compress = false;
};

// Writes the file atomically. EOrdexaError when the item holds nothing measured (no region with
// points, no scan) or the file cannot be written; nothing is left behind then.
void exportNexusFile(const TExperimentItem& item, const std::filesystem::path& fileName,
                     const NexusExportOptions& options = {});

} // namespace ordexa
