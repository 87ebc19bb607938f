#pragma once
// Little-endian binary reading and writing, field by field. The reader is bounded: every count and
// length is checked against what is left before anything is allocated or read.
#include <cstdint>
#include <string>
#include <string_view>

namespace ordexa {

class BinaryWriter {
public:
    void writeUInt8(std::uint8_t v);
    void writeInt16(std::int16_t v);
    void writeUInt16(std::uint16_t v);
    void writeInt32(std::int32_t v);
    void writeUInt32(std::uint32_t v);
    void writeInt64(std::int64_t v);
    void writeDouble(double v);
    void writeFloat(float v);
    void writeBytes(std::string_view bytes);

    const std::string& data() const { return buffer_; }
    std::string take() { return std::move(buffer_); }
    std::size_t size() const { return buffer_.size(); }

private:
    std::string buffer_;
};

class BinaryReader {
public:
    // The reader does not own the bytes; they must outlive it.
    explicit BinaryReader(std::string_view data) : data_(data) {}
    // A temporary string would be gone before the first read.
    explicit BinaryReader(std::string&&) = delete;

    std::uint8_t readUInt8();
    std::int16_t readInt16();
    std::uint16_t readUInt16();
    std::int32_t readInt32();
    std::uint32_t readUInt32();
    std::int64_t readInt64();
    double readDouble();
    float readFloat();
    // Exactly `count` bytes, or EStreamError.
    std::string_view readBytes(std::size_t count);
    void skip(std::size_t count);

    // Throws EStreamError naming `what` unless `count` elements of `elementSize` bytes are left.
    // Call it with a count read from the data before sizing anything by it.
    void requireAvailable(std::int64_t count, std::size_t elementSize, std::string_view what) const;

    std::size_t position() const { return pos_; }
    void seek(std::size_t position);
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    std::size_t size() const { return data_.size(); }

private:
    const char* take(std::size_t count);
    std::string_view data_;
    std::size_t pos_ = 0;
};

} // namespace ordexa
