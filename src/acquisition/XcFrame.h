#pragma once
// One frame of the heating-control link, both directions: a type letter "A".."Z", a 16-bit request
// number (an answer carries its request's), and a payload. On the wire, big-endian:
//   offset 0  1 byte   type, 0x41 .. 0x5A
//          1  2 bytes  request number
//          3  2 bytes  payload length n
//          5  n bytes  payload
#include <cstdint>
#include <string>

namespace ordexa {

struct TRequest {
    char rt = 0;
    std::uint16_t rq = 0;
    std::string data;
    bool valid = false;

    bool operator==(const TRequest&) const = default;
};

inline constexpr std::size_t xcHeaderSize = 5;
inline constexpr std::size_t xcMaxPayload = 0xFFFF;

inline bool isFrameType(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}

// A request of the given type and number; invalid when the type is not a capital letter or the payload
// does not fit 16 bits.
TRequest makeRequest(char rt, std::uint16_t rq, std::string data);
// The wire bytes of a valid frame (empty for an invalid one).
std::string encodeFrame(const TRequest& frame);
// Decodes exactly one frame; `valid` is false unless `bytes` is a whole frame and nothing more.
TRequest decodeFrame(const std::string& bytes);
// The payload length in a header (at least 5 bytes).
std::size_t framePayloadLength(const std::string& bytes);

} // namespace ordexa
