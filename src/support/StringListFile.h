#pragma once
// Plain lists of lines kept in files: UTF-8 without byte-order mark, CR LF after each line.
#include <filesystem>

#include "support/TextLines.h"

namespace ordexa {

// Writes every line (atomically: temporary file + rename). EFileError on failure.
void SaveStringList_UTF8(const StringList& lines, const std::filesystem::path& fileName);
// Appends the file's lines to `lines` (CR, LF or CR LF; a byte-order mark is dropped). EFileError
// when the file cannot be read; `lines` is then unchanged.
void LoadStringList_UTF8(StringList& lines, const std::filesystem::path& fileName);

} // namespace ordexa
