#pragma once
// The reader of EDAC cluster files (Cluster.cpp, which also holds the format's descriptor).
#include "support/TextLines.h"

#include <filesystem>

namespace ordexa {

class TClusterItem;

// Title = the file's name; the first line is skipped; each further line gives an ignored token, the
// atom type (integer) and x, y, z, separated by blanks or tabs. Reading stops at the first line that
// does not fit; the atoms before it remain. EFileError when the file cannot be read.
void loadClusterFromFile(TClusterItem& cluster, const std::filesystem::path& fileName);
// The same on lines already read.
void loadClusterFromLines(TClusterItem& cluster, const StringList& lines);

} // namespace ordexa
