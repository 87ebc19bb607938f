/*
 * Keeps the running penalty for heating results: a result of 1 takes one point off, while any
 * other result adds ten and throws once the total reaches 25.
 */
#include "acquisition/HeatingControl.h"

namespace ordexa {

void THeatPenalty::check(int result) {
    if (result == 1) {
        if (penalty_ > 0)
            --penalty_;
        return;
    }
    // For example, starting from 0, failures take the penalty to 10, then 20, and the third
    // failure reaches 30 and throws. A success in between lowers 20 to 19.
    penalty_ += 10;
    if (penalty_ < 25)
        return;
    throw EXantrexException(result == 11 ? "Bad mode of Xantrex Control" : "Xantrex Control command failed");
}

} // namespace ordexa
