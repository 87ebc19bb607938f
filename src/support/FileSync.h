#pragma once
// The atomic writes of TextLines.h with a choice of how far they go before the rename.
#include "support/TextLines.h"

namespace ordexa {

// ToDisk flushes the new content to the disk first, so that the file survives a power failure too
// (what writeFileAtomic and writeTextFileLines always do); ProcessOnly leaves that to the system,
// which is enough to survive the program's crash or kill and costs no wait for the disk (the writes
// after every point of a measurement, which a flushed write at intervals and at the end backs up).
enum class FileSync { ToDisk, ProcessOnly };

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, FileSync sync);
void writeTextFileLines(const std::filesystem::path& path, const StringList& lines, FileSync sync);

} // namespace ordexa
