#pragma once
// Strings framed inside binary streams.
#include "support/BinaryStream.h"

#include <string>
#include <string_view>

namespace ordexa {

// A 32-bit signed byte count, then the UTF-8 bytes (nothing after a count of 0).
void writeString(BinaryWriter& stream, std::string_view text);
// EStreamError when the stored count is negative or more than the bytes left.
std::string readString(BinaryReader& stream);

// One byte holding the length, then the bytes. A text longer than 255 bytes is cut to at most 255
// bytes, at a character boundary so that the stored text stays valid UTF-8.
void writeShortString(BinaryWriter& stream, std::string_view text);
// EStreamError when the stored length is more than the bytes left.
std::string readShortString(BinaryReader& stream);

} // namespace ordexa
