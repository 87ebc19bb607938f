#include "support/StreamStrings.h"

#include "support/Errors.h"
#include "support/NumberText.h"

#include <cstdint>
#include <limits>

namespace ordexa {

namespace {

// The longest prefix of at most `limit` bytes that does not end inside a UTF-8 sequence.
std::string_view cutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    const auto continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    // Step back over continuation bytes to the lead byte of the sequence the cut falls in (a UTF-8
    // sequence has at most three of them; anything longer is not UTF-8 and is cut where it is).
    std::size_t end = limit;
    while (end > 0 && limit - end < 3 && continuation(end))
        --end;
    if (continuation(end))
        end = limit;
    return text.substr(0, end);
}

std::string readCounted(BinaryReader& stream, long long count, std::string_view what) {
    if (count < 0)
        throw EStreamError("Invalid " + std::string(what) + " length " + formatInt(count) + " at byte " +
                           formatInt(static_cast<long long>(stream.position()) - 4));
    if (static_cast<unsigned long long>(count) > stream.remaining())
        throw EStreamError("The " + std::string(what) + " of " + formatInt(count) + " bytes at byte " +
                           formatInt(static_cast<long long>(stream.position())) +
                           " runs past the end of the data (" +
                           formatInt(static_cast<long long>(stream.remaining())) + " bytes left)");
    return std::string(stream.readBytes(static_cast<std::size_t>(count)));
}

} // namespace

void writeString(BinaryWriter& stream, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EStreamError("A text of " + formatInt(static_cast<long long>(text.size())) +
                           " bytes is too long for a stream");
    stream.writeInt32(static_cast<std::int32_t>(text.size()));
    stream.writeBytes(text);
}

std::string readString(BinaryReader& stream) {
    return readCounted(stream, stream.readInt32(), "string");
}

void writeShortString(BinaryWriter& stream, std::string_view text) {
    const std::string_view cut = cutAtCharacter(text, 255);
    stream.writeUInt8(static_cast<std::uint8_t>(cut.size()));
    stream.writeBytes(cut);
}

std::string readShortString(BinaryReader& stream) {
    const std::uint8_t length = stream.readUInt8();
    if (length > stream.remaining())
        throw EStreamError("The short string of " + formatInt(length) + " bytes at byte " +
                           formatInt(static_cast<long long>(stream.position())) +
                           " runs past the end of the data (" +
                           formatInt(static_cast<long long>(stream.remaining())) + " bytes left)");
    return std::string(stream.readBytes(length));
}

} // namespace ordexa
