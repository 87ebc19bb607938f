// The registry's table: every file format of the program, in the order their content tests run. A
// new format is its own file defining its descriptor, declared in FormatDescriptors.h, and one line
// here.
#include "formats/FormatDescriptors.h"
#include "formats/FormatRegistry.h"

namespace ordexa {

std::vector<FileFormat> standardFileFormats() {
    return {
        binaryExperimentFormat(), // "BINEXP"
        binaryScanFormat(),       // "BINXPD"
        scanFormat(),             // "[XPD]"
        regionFormat(),           // "[region]", any case
        experimentFormat(),       // "[folder]", any case
        specsXMLFormat(),         // "<?xml", "<xml"
        edacFormat(),             // "--- scan PD"
        binaryXPSSetFormat(),     // "BINXPS"
        specsXYFormat(),          // "# Group:", "# Created by:"
        igorTextFormat(),         // "IGOR"
        igorBinaryWaveFormat(),   // extension ".ibw"
        clusterFormat(),          // extension ".cls"
        spectraDataFormat(),      // eight numbers on the second line
        spectraLabBookFormat(),   // "  Labbook="
        speFormat(),              // "SOFH"
        spring8TextFormat(),      // "[info]", any case
        areFormat(),              // "[are]", any case
        omicronDatFormat(),       // "[head]", any case
        eclipseFormat(),          // "eclipse standard data transfer format v2.0" as the first line
        nexusFormat(),            // the HDF5 signature
        plainTextFormat(),        // last: what no other format claims
    };
}

} // namespace ordexa
