#pragma once
// What the document commands of ordexa-cli share: opening a file through the open dispatcher,
// finding a region by item path, and saving in the native form an extension chooses.
#include "data/ExperimentItem.h"

#include <filesystem>
#include <string>

namespace ordexa {

class TWave;
class TXPSRegion;

// The file given on the command line, read by the open dispatcher.
ExperimentItemPtr loadDocument(const std::string& file);

// The item at `path`, resolved from the top level where the loaded root is the one item (so a path
// starts with the root's title: "[My sample]\[Folder]\C 1s[2]"); an empty path means the root itself.
// The regions of a spectrum set are reached like children.
TExperimentItem& itemAt(ExperimentItemPtr& root, const std::string& path);
// The same, which must be a region.
TXPSRegion& regionAt(ExperimentItemPtr& root, const std::string& path);

// A wave as "X<TAB>Y" lines in the general format.
std::string waveText(const TWave& wave);

// Saves the item in the native form chosen by the extension: ".exp" a document (a lone item becomes
// the one item of a new document), ".xps" a region, ".xpd" a scan; with `binary` the binary forms
// (BINEXP, BINXPS, BINXPD). `root` keeps the item. Written atomically: a failure leaves no file.
void saveNative(ExperimentItemPtr& root, const std::filesystem::path& target, bool binary);

// Throws, naming what would be lost and which form keeps it, when saving `item` in the binary form
// that `target`'s extension chooses would drop data.
void refuseLossyBinary(const TExperimentItem& item, const std::filesystem::path& target);

} // namespace ordexa
