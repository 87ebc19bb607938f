/*
 * Builds numbered names; e.g. path "a", i 7 gives "a007.bmp" with count 120 and "a07.bmp" with
 * count 12.
 */
#include "ui/logic/ScanSequences.h"

namespace ordexa {

std::string sequenceFileName(const std::string& path, int i, int count) {
    std::string zeros;
    if (i < 10 && count > 99)
        zeros = "00";
    else if ((i < 10 && count > 9) || (i < 100 && count > 99))
        zeros = "0";
    return path + zeros + std::to_string(i) + ".bmp";
}

} // namespace ordexa
