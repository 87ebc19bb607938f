#pragma once
// The readers of the foreign formats, registered with a file-reader table under their format names.
#include "data/FileDispatch.h"

namespace ordexa {

void registerFormatReaders(FileReaderTable& table);

} // namespace ordexa
