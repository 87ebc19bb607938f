/*
 * Tests the binary string encodings on BinaryWriter and BinaryReader. Long strings store a 4-byte
 * little-endian count before their bytes; short strings store one count byte, cutting text past
 * 255 bytes at a whole UTF-8 character. Both readers check the stored count against the bytes left
 * and throw EStreamError when it is negative, too large or cut off.
 */
#include "support/Errors.h"
#include "support/StreamStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace ordexa {

namespace {

TEST(StreamStrings, LongStringRoundTrip) {
    BinaryWriter w;
    writeString(w, "C 1s \xC3\xA4");
    writeString(w, "");
    writeString(w, std::string("a\0b", 3));
    const std::string bytes = w.take();
    // 4-byte little-endian count, then the bytes; nothing after a count of 0.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x07\x00\x00\x00", 4));
    // Three 4-byte counts plus the text bytes: 7 for the first string, since its last character
    // takes two bytes, none for "", and 3 for the string holding a zero byte.
    EXPECT_EQ(bytes.size(), 4u + 7u + 4u + 4u + 3u);
    BinaryReader r(bytes);
    EXPECT_EQ(readString(r), "C 1s \xC3\xA4");
    EXPECT_EQ(readString(r), "");
    EXPECT_EQ(readString(r), std::string("a\0b", 3));
    EXPECT_TRUE(r.atEnd());
}

TEST(StreamStrings, StoredLengthIsChecked) {
    struct Case {
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {std::string("\xFF\xFF\xFF\xFF", 4), "negative"},
        {std::string("\x00\x00\x00\x80", 4), "most negative"},
        {std::string("\xFF\xFF\xFF\x7F", 4) + "abc", "huge"},
        {std::string("\x05\x00\x00\x00", 4) + "abcd", "one byte short"},
        {std::string("\x05\x00", 2), "count cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BinaryReader r(c.bytes);
        EXPECT_THROW(readString(r), EStreamError);
    }
}

TEST(StreamStrings, ErrorMessageNamesTheLength) {
    // The count 0x10 claims 16 bytes while only 2 follow, and the message must name both numbers.
    const std::string bytes = std::string("\x10\x00\x00\x00", 4) + "ab";
    BinaryReader r(bytes);
    try {
        readString(r);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_NE(e.message().find("16"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("2 bytes left"), std::string::npos) << e.message();
    }
}

TEST(ShortStrings, RoundTripAndCut) {
    BinaryWriter w;
    writeShortString(w, "Pass");
    writeShortString(w, std::string(300, 'x'));
    writeShortString(w, "");
    const std::string bytes = w.take();
    // One count byte each: 4 bytes for "Pass", 255 for the 300 x's cut to fit, and none for "".
    ASSERT_EQ(bytes.size(), 1u + 4u + 1u + 255u + 1u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 255u);
    BinaryReader r(bytes);
    EXPECT_EQ(readShortString(r), "Pass");
    EXPECT_EQ(readShortString(r), std::string(255, 'x'));
    EXPECT_EQ(readShortString(r), "");
    EXPECT_TRUE(r.atEnd());
}

TEST(ShortStrings, CutKeepsWholeCharacters) {
    // 254 ASCII bytes and then a two-byte character: cutting at 255 would split it.
    const std::string text = std::string(254, 'a') + "\xC3\xA4" + "tail";
    BinaryWriter w;
    writeShortString(w, text);
    const std::string bytes = w.take();
    // The cut lands at 254, dropping the whole character and everything after it.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 254u);
    EXPECT_EQ(bytes.substr(1), std::string(254, 'a'));

    // A three-byte character ending exactly at 255 is kept.
    const std::string exact = std::string(252, 'a') + "\xE2\x82\xAC" + "z";
    BinaryWriter w2;
    writeShortString(w2, exact);
    // 252 + 3 is exactly 255, so the character fits and the count is 255.
    EXPECT_EQ(static_cast<unsigned char>(w2.data()[0]), 255u);
}

TEST(ShortStrings, StoredLengthIsChecked) {
    // The count byte 0x0A claims 10 bytes while only 3 follow.
    const std::string bytes = std::string("\x0A", 1) + "abc";
    BinaryReader r(bytes);
    EXPECT_THROW(readShortString(r), EStreamError);
    // An empty reader cannot supply even the count byte.
    BinaryReader empty(std::string_view{});
    EXPECT_THROW(readShortString(empty), EStreamError);
}

} // namespace

} // namespace ordexa
