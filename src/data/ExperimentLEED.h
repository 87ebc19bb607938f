#pragma once
// TExperimentLEED: a set of LEED image files given by file-name patterns.
#include "data/ExperimentItem.h"

#include <filesystem>
#include <vector>

namespace ordexa {

// One file a pattern of a LEED set names: an existing file, or (not found) the file a pattern without
// wildcards names that is not there, or a wildcard pattern that matches nothing.
struct TLeedFile {
    std::string path;
    bool found = false;
};

class TExperimentLEED : public TExperimentItem {
public:
    StringList fileNames; // file-name patterns
    std::string pathPrefix;
    int columns = 3;
    double aspect = 1;
    TColor labelColor = rgbColor(0xFFFF00);

    TExperimentLEED();

    ItemKind kind() const override { return ItemKind::LEED; }
    const char* className() const override { return "TExperimentLEED"; }
    void saveToStringList(StringList& s) const override;
    void loadFromStringList(const StringList& s, int& fromLine) override;

    // The existing image files, one per line: for each pattern, pathPrefix + pattern; a pattern with
    // a folder part ("\" or "/") but no drive (":\") and not absolute ("/...") is taken relative to
    // the folder of the parent experiment's file (a leading "\" is dropped). "*" and "?" match within
    // the file name.
    StringList calcFiles() const;
    // The same in pattern order with what the patterns name and is not there.
    std::vector<TLeedFile> resolveFiles() const;
};

} // namespace ordexa
