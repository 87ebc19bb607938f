// Encodings, line handling, atomic writes, the bounded binary reader and date-times.
#include "support/BinaryStream.h"
#include "support/DateTime.h"
#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/TextLineCursor.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace ordexa {
namespace fs = std::filesystem;

namespace {

using test::TempFolder;

std::string slurp(const fs::path& p) { return readFileBytes(p); }

} // namespace

TEST(Encoding, DetectsByBomThenUtf8ThenWindows1252) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::string decoded;
    } cases[] = {
        {"plain", TextEncoding::Utf8, "plain"},
        {"\xEF\xBB\xBF" "C 1s \xC3\xA9", TextEncoding::Utf8Bom, "C 1s \xC3\xA9"},
        {"caf\xE9 \x80 \x93", TextEncoding::Windows1252, "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C"},
        {std::string("\xFF\xFE" "A\0\xE9\0", 6), TextEncoding::Utf16LE, "A\xC3\xA9"},
        {std::string("\xFE\xFF\0A\xD8\x3D\xDE\x00", 8), TextEncoding::Utf16BE, "A\xF0\x9F\x98\x80"},
        {"\xC0\xAF", TextEncoding::Windows1252, "\xC3\x80\xC2\xAF"},  // overlong UTF-8 is not UTF-8
        {"\xED\xA0\x80", TextEncoding::Windows1252, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate
        {"trunc\xC3", TextEncoding::Windows1252, "trunc\xC3\x83"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detectEncoding(c.bytes), c.encoding) << c.bytes;
        EXPECT_EQ(decodeText(c.bytes), c.decoded) << c.bytes;
    }
}

TEST(Encoding, Windows1252RoundTrip) {
    std::string utf8 = "\xE2\x82\xAC \xC3\xA9 \xC5\xA0 x \xE4\xB8\xAD";
    std::string cp = utf8ToWindows1252(utf8);
    EXPECT_EQ(cp, "\x80 \xE9 \x8A x ?");
    EXPECT_EQ(windows1252ToUtf8("\x80 \xE9 \x8A x "), "\xE2\x82\xAC \xC3\xA9 \xC5\xA0 x ");
}

TEST(TextLines, SplitsAtEveryLineBreakKind) {
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (StringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n"), (StringList{"a"}));
    EXPECT_EQ(splitLines("a\n\nb\r\n\r\n"), (StringList{"a", "", "b", ""}));
    EXPECT_EQ(splitLines("\r\r\n"), (StringList{"", ""}));
    EXPECT_EQ(splitLines("a\rb\r\nc\n"), (StringList{"a", "b", "c"}));
    EXPECT_EQ(splitLines("\r"), (StringList{""}));
    EXPECT_EQ(splitLines("a\r"), (StringList{"a"}));
    EXPECT_EQ(splitLines("\n"), (StringList{""}));
    EXPECT_EQ(splitLines("a\n\rb"), (StringList{"a", "", "b"}));
    EXPECT_EQ(splitLines("x\r\r"), (StringList{"x", ""}));
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(joinLinesCRLF({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(TextLines, CursorSplitsAsSplitLines) {
    // The cursor looks for line breaks eight bytes at a time: texts with breaks at every place in and
    // across those words, bytes above 0x7F and lines longer than a word must split as splitLines does.
    std::vector<std::string> texts = {"", "a\r\nb\nc\rd", "a\r\n", "a\n\nb\r\n\r\n", "\r\r\n", "a\rb\r\nc\n", "\r",
                                      "a\r", "\n", "a\n\rb", "x\r\r", "0123456789abcdef\r\n\xC3\xA9\x80\xFF\n"};
    std::mt19937 random(2024);
    // Besides CR and LF, bytes that differ from them only in the high bit.
    const char others[] = {'a', '7', '\x8D', '\x8A', '\xFF', '['};
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 64, ' ');
        const unsigned oneBreakIn = 2u << (random() % 5); // lines of about 2 to 64 bytes
        for (char& c : text)
            c = random() % oneBreakIn == 0 ? (random() % 2 ? '\r' : '\n') : others[random() % sizeof others];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const StringList expected = splitLines(text);
        StringList lines;
        TextLineCursor cursor(text);
        for (; !cursor.atEnd(); cursor.next()) {
            ASSERT_EQ(cursor.number(), int(lines.size())) << testing::PrintToString(text);
            lines.emplace_back(cursor.current());
        }
        EXPECT_EQ(lines, expected) << testing::PrintToString(text);
        cursor.next(); // at the end it stays there
        EXPECT_TRUE(cursor.atEnd());
        EXPECT_EQ(cursor.current(), "");
    }
}

TEST(TextLines, WritesUtf8WithCrLfAndReadsBack) {
    TempFolder dir;
    fs::path file = dir.path() / "lines.txt";
    writeTextFileLines(file, {"[Ordexa]", "Note=\xC3\xA9t\xC3\xA9"});
    EXPECT_EQ(slurp(file), "[Ordexa]\r\nNote=\xC3\xA9t\xC3\xA9\r\n");
    EXPECT_EQ(readTextFileLines(file), (StringList{"[Ordexa]", "Note=\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TextLines, ManyLongAndShortLinesAreWrittenInOrderEachWithCrLf) {
    // Long lines are written from where they stand, short ones through a buffer, in batches: sizes
    // around every threshold, more short bytes than the buffer holds and more pieces than a batch.
    TempFolder dir;
    fs::path file = dir.path() / "doc.exp";
    StringList lines;
    std::string expected;
    std::mt19937 random(5);
    for (int i = 0; i < 4000; ++i) {
        const std::size_t sizes[] = {0, 1, 511, 512, 513, 3000, std::size_t(random() % 200)};
        std::string line(sizes[std::size_t(i) % std::size(sizes)], char('a' + i % 26));
        if (!line.empty())
            line.back() = char('0' + i % 10);
        expected += line + "\r\n";
        lines.push_back(std::move(line));
    }
    writeTextFileLines(file, lines);
    EXPECT_EQ(slurp(file), expected);
    // The same bytes when a simulated full disk is armed beyond them (the byte-counting path).
    setAtomicWriteFailureAfterBytesForTesting((long long)expected.size() + 1);
    writeTextFileLines(file, lines);
    setAtomicWriteFailureAfterBytesForTesting(-1);
    EXPECT_EQ(slurp(file), expected);
}

TEST(TextLines, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempFolder dir;
    fs::path file = dir.path() / "doc.exp";
    writeFileAtomic(file, "old content\r\n");
    setAtomicWriteFailureAfterBytesForTesting(5);
    EXPECT_THROW(writeFileAtomic(file, "new content that is longer\r\n"), EFileError);
    setAtomicWriteFailureAfterBytesForTesting(-1);
    EXPECT_EQ(slurp(file), "old content\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    writeFileAtomic(file, "new");
    EXPECT_EQ(slurp(file), "new");
}

TEST(TextLines, UnwritableTargetIsReported) {
    TempFolder dir;
    // A folder where the file should be: the rename cannot replace it (this holds for root too).
    fs::create_directory(dir.path() / "taken");
    EXPECT_THROW(writeFileAtomic(dir.path() / "taken", "x"), EFileError);
    EXPECT_THROW(writeFileAtomic(dir.path() / "missing" / "x.txt", "x"), EFileError);
    EXPECT_THROW(readFileBytes(dir.path() / "nothing.txt"), EFileError);
}

TEST(TextLines, ReadsWholeFilesWhateverSizeTheyDeclare) {
    TempFolder dir;
    // Bytes of every value, over several reads of the reader's buffer and not a multiple of it.
    std::string big(3 * 65536 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    struct Case {
        std::string name;
        std::string bytes;
    } cases[] = {{"empty.bin", ""}, {"one.txt", "x"}, {"big.bin", big}};
    for (const Case& c : cases) {
        std::ofstream(dir.path() / c.name, std::ios::binary) << c.bytes;
        const std::string read = readFileBytes(dir.path() / c.name);
        EXPECT_EQ(read.size(), c.bytes.size()) << c.name;
        EXPECT_TRUE(read == c.bytes) << c.name;
    }
    // A file whose size says 0 but which has text: read to its end all the same.
    ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
    EXPECT_NE(readFileBytes("/proc/self/status").find("VmRSS:"), std::string::npos);
}

TEST(BinaryStream, RoundTripsLittleEndianFields) {
    BinaryWriter w;
    w.writeUInt8(0xAB);
    w.writeInt16(-2);
    w.writeInt32(0x01020304);
    w.writeInt64(-5);
    w.writeDouble(1.5);
    w.writeFloat(0.25f);
    w.writeBytes("wave");
    const std::string& d = w.data();
    ASSERT_EQ(d.size(), 1u + 2 + 4 + 8 + 8 + 4 + 4);
    EXPECT_EQ(d.substr(3, 4), std::string("\x04\x03\x02\x01", 4));

    BinaryReader r(d);
    EXPECT_EQ(r.readUInt8(), 0xAB);
    EXPECT_EQ(r.readInt16(), -2);
    EXPECT_EQ(r.readInt32(), 0x01020304);
    EXPECT_EQ(r.readInt64(), -5);
    EXPECT_EQ(r.readDouble(), 1.5);
    EXPECT_EQ(r.readFloat(), 0.25f);
    EXPECT_EQ(r.readBytes(4), "wave");
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.readUInt8(), EStreamError);
}

TEST(BinaryStream, RefusesCountsBeyondTheData) {
    std::string data(16, '\0');
    BinaryReader r(data);
    EXPECT_NO_THROW(r.requireAvailable(2, 8, "point"));
    EXPECT_THROW(r.requireAvailable(3, 8, "point"), EStreamError);
    EXPECT_THROW(r.requireAvailable(-1, 8, "point"), EStreamError);
    EXPECT_THROW(r.requireAvailable(0x7FFFFFFFFFFFFFFFLL, 8, "point"), EStreamError);
    EXPECT_THROW(r.readBytes(17), EStreamError);
    EXPECT_EQ(r.position(), 0u); // a refused read consumes nothing
    EXPECT_THROW(r.seek(17), EStreamError);
}

TEST(DateTime, CountsDaysFrom18991230) {
    struct Case {
        DateTimeParts parts;
        double value;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0},
        {{1900, 1, 1, 0, 0, 0, 0}, 2},
        {{2000, 1, 1, 12, 0, 0, 0}, 36526.5},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {{2026, 12, 12, 18, 0, 0, 0}, 46368.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(encodeDateTime(c.parts), c.value);
        DateTimeParts back = decodeDateTime(c.value);
        EXPECT_EQ(back.year, c.parts.year);
        EXPECT_EQ(back.month, c.parts.month);
        EXPECT_EQ(back.day, c.parts.day);
        EXPECT_EQ(back.hour, c.parts.hour);
    }
    EXPECT_EQ(formatDateTimeIso(36526.5), "2000-01-01 12:00:00");
    double now = nowDateTime();
    EXPECT_GT(now, 46000);
    EXPECT_LT(now, 60000);
}

} // namespace ordexa
