#pragma once
// The names a NeXus file of this program is built from, shared by its writer and its reader.
//
// The files follow the NXmpes application definition and the base classes it names (NXfit and its
// parts for the fit) as they stand in FAIRmat-NFDI/nexus_definitions at the commit named in
// definitionVersion (DESIGN.md says why that one).
#include <string_view>

namespace ordexa::nexus {

inline constexpr std::string_view definitionName = "NXmpes";
inline constexpr std::string_view definitionVersion =
    "FAIRmat-NFDI/nexus_definitions 332e5cea86c96a40a2065a789a8a294420c8ef46";

// The text form of the exported item: a group at the root (an NXnote) whose "data" field holds the
// text as bytes (UTF-8, CR LF) and whose attribute names the item's class. It is what this program reads back; the entries
// are for every other reader.
inline constexpr std::string_view itemGroup = "ordexa_item";
inline constexpr std::string_view itemClassAttribute = "ordexa_class";

// On a scan's entry: the scan's place among the scans of the text form (0 first). On each of its
// NXdata groups: the region the cube belongs to.
inline constexpr std::string_view scanIndexAttribute = "ordexa_scan";
inline constexpr std::string_view regionIndexAttribute = "ordexa_region";
// In a scan's NXdata: the number of points of each grid point's spectrum (0 where none was
// measured); the cube is padded with NaN beyond it.
inline constexpr std::string_view pointCountField = "point_count";

inline constexpr std::string_view energyUnits = "eV";

} // namespace ordexa::nexus
