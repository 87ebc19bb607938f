#pragma once
// Lines of text files: written with CR LF, read with CR, LF or CR LF; whole files read and written,
// every write atomic (a temporary file in the same folder renamed over the old one when complete).
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

using StringList = std::vector<std::string>;

// Splits at CR LF, LF or CR. A line break at the very end does not start another line; an empty
// text gives no lines.
StringList splitLines(std::string_view text);
// Every line followed by CR LF.
std::string joinLinesCRLF(const StringList& lines);

// Whole file as bytes; EFileError "Cannot open file "name". <reason>" when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);
// Whole file decoded (BOM / UTF-8 / Windows-1252) and split into lines.
StringList readTextFileLines(const std::filesystem::path& path);

// Writes bytes to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// On any failure the old file is left as it was, the temporary file is removed and EFileError is
// thrown. Safe against a kill at any moment: `path` is always the old or the new content.
void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);
// The same for a writer that opens the file itself (a library that takes a file name): `produce`
// writes the whole content to the temporary file it is given, which then replaces `path` as above.
// An exception from `produce` removes the temporary file and passes on.
void writeFileAtomicByName(const std::filesystem::path& path,
                           const std::function<void(const std::filesystem::path& temporary)>& produce);
// UTF-8 without BOM, CR LF after every line, atomically.
void writeTextFileLines(const std::filesystem::path& path, const StringList& lines);

// Test seam: when set, writeFileAtomic fails after writing this many bytes of the temporary file
// (as a full disk would). A negative value (the default) disables it.
void setAtomicWriteFailureAfterBytesForTesting(long long bytes);

} // namespace ordexa
