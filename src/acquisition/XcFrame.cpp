/*
 * Builds, encodes and decodes one link frame, with all multi-byte header fields in big-endian
 * order and validity carried in the frame's own flag rather than by exceptions.
 */
#include "acquisition/XcFrame.h"

namespace ordexa {

TRequest makeRequest(char rt, std::uint16_t rq, std::string data) {
    TRequest r;
    r.rt = rt;
    r.rq = rq;
    // A payload of 65536 bytes or a type such as 's' makes the frame invalid, and encodeFrame then
    // yields nothing.
    r.valid = isFrameType(static_cast<unsigned char>(rt)) && data.size() <= xcMaxPayload;
    r.data = std::move(data);
    return r;
}

std::string encodeFrame(const TRequest& frame) {
    if (!frame.valid)
        return {};
    std::string bytes;
    bytes.reserve(xcHeaderSize + frame.data.size());
    bytes += frame.rt;
    // Big-endian order: request number 0x1234 becomes the bytes 0x12, 0x34.
    bytes += static_cast<char>(frame.rq >> 8);
    bytes += static_cast<char>(frame.rq & 0xFF);
    bytes += static_cast<char>(frame.data.size() >> 8);
    bytes += static_cast<char>(frame.data.size() & 0xFF);
    bytes += frame.data;
    return bytes;
}

// Indexes bytes 3 and 4 unchecked, so callers must hold at least a whole header.
std::size_t framePayloadLength(const std::string& bytes) {
    return (static_cast<std::size_t>(static_cast<unsigned char>(bytes[3])) << 8) |
           static_cast<unsigned char>(bytes[4]);
}

TRequest decodeFrame(const std::string& bytes) {
    TRequest r;
    if (bytes.size() < xcHeaderSize || !isFrameType(static_cast<unsigned char>(bytes[0])))
        return r;
    const std::size_t n = framePayloadLength(bytes);
    // The size must match exactly: a short frame or one with trailing bytes decodes as invalid.
    if (bytes.size() != n + xcHeaderSize)
        return r;
    r.rt = bytes[0];
    r.rq = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[1]) << 8) | static_cast<unsigned char>(bytes[2]));
    r.data = bytes.substr(xcHeaderSize);
    r.valid = true;
    return r;
}

} // namespace ordexa
