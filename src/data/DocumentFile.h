#pragma once
// Text documents on disk: the version key that tells this program's UTF-8 documents from older ones
// in the Windows code page, reading a document's lines, and writing them.
#include "support/TextLines.h"

#include <filesystem>
#include <string>

namespace ordexa {

// The value of the "Ordexaversion" key near the top of a text file (in the first section: reading
// stops once a second header line has been read), trimmed; `defaultValue` when there is none or the
// file cannot be read. A byte-order mark is honoured.
std::string findVersion(const std::filesystem::path& fileName, const std::string& defaultValue = "");
// The same on bytes already read.
std::string findVersionInText(const std::string& bytes, const std::string& defaultValue = "");

// Reads a text file into `list`, decoded to UTF-8. A byte-order mark decides; a file with the
// version key is UTF-8 (Windows-1252 when its bytes are not valid UTF-8, as a document edited in an
// old editor); a file without it is UTF-8 when valid, else Windows-1252. EFileError when unreadable.
void LoadStringList(StringList& list, const std::filesystem::path& fileName);

// Removes the lines that are empty after trimming.
void removeBlankLines(StringList& lines);

// Writes a document's lines: UTF-8 without byte-order mark, CR LF, atomically (a failed write leaves
// the previous file as it was).
void saveDocumentLines(const std::filesystem::path& fileName, const StringList& lines);

} // namespace ordexa
