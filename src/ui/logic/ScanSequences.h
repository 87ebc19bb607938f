#pragma once
// The file names of the scan region view's picture sequences.
#include <string>

namespace ordexa {

// Picture `i` of `count` (from 1): `path`, then i with leading zeros so that the names sort (two
// digits from 10 pictures, three from 100), then ".bmp".
std::string sequenceFileName(const std::string& path, int i, int count);

} // namespace ordexa
