// NeXus (HDF5) files, recognised by the HDF5 signature: the program's own exports give back their
// items, files of other programs open as one region per NXdata with an energy axis (NexusReader.h).
// Written only through Export, never as a Save form.
#include "formats/FormatDescriptors.h"
#include "formats/NexusReader.h"

namespace ordexa {

FileFormat nexusFormat() {
    return {
        .name = "NeXus",
        .matches = [](const FileProbe& p) { return isHdf5Head(p.head); },
        .read = [](const FileProbe& p, bool) { return loadNexusFile(p.fileName); },
        // Named, a file is read as NeXus or refused as one; a text file is not taken for a table.
        .whenNamed = WhenNamed::ReadsAtOnce,
        .openType = 15,
        .openCaption = "NeXus",
        .patterns = "*.nxs *.nx5 *.h5",
    };
}

} // namespace ordexa
