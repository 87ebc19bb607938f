#pragma once
// The file types of the open dialog. A type's position (counted from 1) is the filter index stored
// with each recent file and sent by a second start; the type names the format the file is read as,
// or none when the file is recognised by its content.
#include <string>
#include <vector>

namespace ordexa {

struct OpenFileType {
    const char* caption;
    const char* pattern;
    const char* format; // a reader name of the file-reader table, "" to recognise by content
};

const std::vector<OpenFileType>& openFileTypes();

// The format of the 1-based filter index; "" for an index that names no type.
std::string formatOfOpenFilter(int filterIndex);

} // namespace ordexa
