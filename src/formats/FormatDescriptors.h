#pragma once
// The descriptor of every file format, one function each, defined in the format's own file. The
// registry lists them (FormatTable.cpp); nothing else needs them.
#include "formats/FileFormat.h"

namespace ordexa {

// Native documents (ExperimentFormats.cpp, RegionFormats.cpp, ScanFormats.cpp).
FileFormat experimentFormat();
FileFormat binaryExperimentFormat();
FileFormat regionFormat();
FileFormat binaryXPSSetFormat();
FileFormat scanFormat();
FileFormat binaryScanFormat();

// Files of other programs, each in the file of its name.
FileFormat specsXMLFormat();
FileFormat edacFormat();
FileFormat specsXYFormat();
FileFormat igorTextFormat();
FileFormat igorBinaryWaveFormat();
FileFormat clusterFormat();
FileFormat spectraDataFormat();
FileFormat spectraLabBookFormat();
FileFormat speFormat();
FileFormat spring8TextFormat();
FileFormat areFormat();
FileFormat omicronDatFormat();
FileFormat eclipseFormat();
FileFormat nexusFormat();
FileFormat plainTextFormat();

} // namespace ordexa
