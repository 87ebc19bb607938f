#pragma once
// The parts of an NXmpes entry that the NeXus writer puts together: NexusEntry.cpp (head, instrument,
// sample with its preparation steps, a region's spectrum and raw counts), NexusFit.cpp (a region's
// fit), NexusScan.cpp (a scan's cubes).
#include "formats/Hdf5.h"

#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TExperimentItem;
class TXPSRegion;
class TXPD;

namespace nexus {

// NX_DATE_TIME: ISO 8601 with the local time zone's offset ("2024-03-05T14:22:05+01:00"); the
// program's date-time 0 (never set) gives "".
std::string isoDateTime(double dateTime);

// A name HDF5 and NeXus readers take as a field name: letters, digits and "_" (others become "_").
std::string fieldName(std::string_view name);

// "C1s" as NXmpes writes core levels: "C 1s"; "" for an empty level.
std::string transitionName(std::string_view level);

// definition with its version, title, start and end time, method, and the core levels probed.
void writeEntryHead(hid_t entry, const std::string& title, double timeStart, double timeEnd,
                    std::string_view method, const std::vector<std::string>& transitions);
// NXmpes's name of the method a region was measured with.
std::string regionMethod(const TXPSRegion& region);

// The instrument as the region's settings describe it: source and beam with the excitation energy
// (or, for a photon-energy scan, `excitation` holds the energy of every step), the electron
// analyser with its lens mode, pass energy and scan mode, and the detector. Returns the detector
// group, where the raw counts go.
hdf5::Group writeInstrument(hid_t entry, const std::string& entryPath, const TXPSRegion& region,
                            const std::vector<double>& excitation = {});
// The raw counts per sweep, step and channel under the detector, where the region has them.
void writeRawData(hid_t detector, const TXPSRegion& region, const hdf5::Storage& storage);

// The sample: the top-level item's title as its name, and every log item that precedes `measured`
// in the tree (depth first from `treeRoot`) as a step of its history.
void writeSample(hid_t entry, const TExperimentItem& treeRoot, const TExperimentItem& measured);

// The displayed spectrum over its energy axis.
void writeRegionData(hid_t entry, const TXPSRegion& region);

// The region's fit model with its coefficients, their standard errors and chi2 (NexusFit.cpp);
// nothing for a region without components.
void writeFitGroup(hid_t entry, const TXPSRegion& region);

// A scan's entry: the head, the instrument of its first region, the sample, and one NXdata group per
// region holding the point spectra as a cube over the scan's two axes (NexusScan.cpp).
void writeScanEntry(hid_t entry, const std::string& entryPath, const TXPD& scan, int scanIndex,
                    const TExperimentItem& treeRoot, const hdf5::Storage& storage);

} // namespace nexus
} // namespace ordexa
