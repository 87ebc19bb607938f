#pragma once
// The readers behind the Import dialog: the curves of an Igor Text file, or the runs of numbers in
// the columns of a delimited table, each with the caption the file gives it. What they return is a
// plain list the import (ITXImport.h) classifies and pairs; nothing of it is written back.
#include "support/TextLines.h"
#include "waves/Wave.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

// One curve as the file holds it. Its X is the file's own (an Igor scale or an X wave), or the row
// index for a table's column.
struct TReadColumn {
    std::string caption;
    std::unique_ptr<TWave> wave;
};
using TReadColumns = std::vector<TReadColumn>;

// The one-dimensional waves of an Igor Text file, under their names; text waves are passed over.
// Errors name the line; a break raises EUserBreak.
TReadColumns readIgorTextColumns(const std::filesystem::path& fileName);
TReadColumns readIgorTextColumns(const StringList& lines, std::string_view fileName);

// Every run of two numbers or more down a column of a table is a curve, named by the cell above it
// (or by the column's letters and the run's number, "B2", when that cell is empty), ordered run by
// run and within a run column by column. `delims` empty: a tab, ";" or "," when the text holds one
// (in that order), else runs of blanks. Lines starting with `ignoreLineStartingWith` (when not
// empty) are dropped.
TReadColumns readTableColumns(const std::filesystem::path& fileName, const std::string& delims,
                              const std::string& ignoreLineStartingWith);
TReadColumns readTableColumns(const StringList& lines, const std::string& delims,
                              const std::string& ignoreLineStartingWith);

} // namespace ordexa
