/*
 * Implements the writer and the bounded reader by copying each value's native bytes with memcpy,
 * and the static_assert makes native order the same as the little-endian stored order. Every read
 * goes through take. take checks the length against what is left, advances the position and
 * returns a pointer into the unowned data.
 */
#include "support/BinaryStream.h"

#include "support/Errors.h"

#include <bit>
#include <cstring>

namespace ordexa {

// On a big-endian host the build stops here instead of producing byte-swapped values.
static_assert(std::endian::native == std::endian::little, "the binary forms are little-endian");

namespace {

template <typename T> void put(std::string& buffer, T v) {
    char bytes[sizeof(T)];
    // memcpy copies the object's bytes, so no alignment or aliasing rule comes into play.
    std::memcpy(bytes, &v, sizeof(T));
    buffer.append(bytes, sizeof(T));
}

} // namespace

void BinaryWriter::writeUInt8(std::uint8_t v) { put(buffer_, v); }
void BinaryWriter::writeInt16(std::int16_t v) { put(buffer_, v); }
void BinaryWriter::writeUInt16(std::uint16_t v) { put(buffer_, v); }
void BinaryWriter::writeInt32(std::int32_t v) { put(buffer_, v); }
void BinaryWriter::writeUInt32(std::uint32_t v) { put(buffer_, v); }
void BinaryWriter::writeInt64(std::int64_t v) { put(buffer_, v); }
void BinaryWriter::writeDouble(double v) { put(buffer_, v); }
void BinaryWriter::writeFloat(float v) { put(buffer_, v); }
void BinaryWriter::writeBytes(std::string_view bytes) { buffer_.append(bytes); }

const char* BinaryReader::take(std::size_t count) {
    // Comparing with remaining() instead of adding count to pos_ cannot overflow, so even count =
    // SIZE_MAX throws.
    if (count > remaining())
        throw EStreamError("Unexpected end of data: " + std::to_string(count) + " bytes needed at offset " +
                           std::to_string(pos_) + ", " + std::to_string(remaining()) + " left");
    const char* p = data_.data() + pos_;
    // The position moves only after the check, so a failed read leaves the reader where it was.
    pos_ += count;
    return p;
}

namespace {
template <typename T> T get(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
} // namespace

std::uint8_t BinaryReader::readUInt8() { return get<std::uint8_t>(take(1)); }
std::int16_t BinaryReader::readInt16() { return get<std::int16_t>(take(2)); }
std::uint16_t BinaryReader::readUInt16() { return get<std::uint16_t>(take(2)); }
std::int32_t BinaryReader::readInt32() { return get<std::int32_t>(take(4)); }
std::uint32_t BinaryReader::readUInt32() { return get<std::uint32_t>(take(4)); }
std::int64_t BinaryReader::readInt64() { return get<std::int64_t>(take(8)); }
double BinaryReader::readDouble() { return get<double>(take(8)); }
float BinaryReader::readFloat() { return get<float>(take(4)); }

// The view points into the caller's data, not a copy, so it is valid only as long as that data.
std::string_view BinaryReader::readBytes(std::size_t count) { return std::string_view(take(count), count); }

// Uses take's bounds check and discards the pointer.
void BinaryReader::skip(std::size_t count) { take(count); }

void BinaryReader::seek(std::size_t position) {
    // A position equal to the size is allowed: it places the reader at the end, where atEnd is
    // true and any nonzero read throws.
    if (position > data_.size())
        throw EStreamError("Seek to offset " + std::to_string(position) + " past the end of the data (" +
                           std::to_string(data_.size()) + " bytes)");
    pos_ = position;
}

void BinaryReader::requireAvailable(std::int64_t count, std::size_t elementSize, std::string_view what) const {
    if (count < 0)
        throw EStreamError("Invalid " + std::string(what) + " count " + std::to_string(count) + " at offset " +
                           std::to_string(pos_));
    // Dividing remaining by elementSize avoids multiplying count, which could overflow. With 10
    // bytes left and 8-byte elements, a count of 2 fails because 2 > 1. An elementSize of 0 checks
    // only the sign.
    if (elementSize != 0 && std::uint64_t(count) > remaining() / elementSize)
        throw EStreamError("The " + std::string(what) + " count " + std::to_string(count) + " at offset " +
                           std::to_string(pos_) + " exceeds the data: only " + std::to_string(remaining()) +
                           " bytes are left");
}

} // namespace ordexa
