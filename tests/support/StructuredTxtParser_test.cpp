/*
 * Tests TStructuredTxtParser, which splits lines, given directly or read from a file, into
 * sections at header lines framed by a delimiter pair. Lines before the first header form a first
 * section with an empty name. The parser keeps a current section index that construction sets to
 * the first section, seekToNextSection advances and setSectionIndex sets; -1 means none.
 * Out-of-range lines and names come back empty. readKey and tryReadKey search a named section for
 * key=value lines, and the trim, quote and match-order settings change what they return.
 */
#include "support/Errors.h"
#include "support/StructuredTxtParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ordexa {
namespace fs = std::filesystem;

namespace {

TEST(StructuredTxtParser, SectionsAndLeadingLines) {
    // An empty delimiter argument still splits at bracket headers, and true drops blank lines. A
    // lone "[" is no header, so "x", "[" and "y" all stay in the " Data " section.
    const TStructuredTxtParser p(StringList{"preamble", "", "[Info]", "a=1", "  ", "[ Data ]", "x", "[", "y"},
                                 "", true);
    ASSERT_EQ(p.sectionCount(), 3);
    EXPECT_EQ(p.sectionNames(), (StringList{"", "Info", " Data "}));
    // Construction makes the first section, here the preamble, current.
    EXPECT_EQ(p.sectionIndex(), 0);
    EXPECT_EQ(p.sectionName(), "");
    EXPECT_EQ(p.sectionStrings(), (StringList{"preamble"}));
    EXPECT_TRUE(p.sectionExists("info"));
    // Section names match without case but keep their blanks, so " DATA " finds index 2 and "Data"
    // finds none.
    EXPECT_EQ(p.indexOfSection(" DATA "), 2);
    EXPECT_EQ(p.indexOfSection("Data"), -1);
}

TEST(StructuredTxtParser, LineWithOnlyLeftDelimiterIsNoHeader) {
    TStructuredTxtParser p(StringList{"[S]", "[", "x]", "[]", "z"});
    ASSERT_EQ(p.sectionCount(), 2);
    // "x]" lacks the left delimiter, so it stays data as well.
    EXPECT_EQ(p.sectionStrings(), (StringList{"[", "x]"}));
    ASSERT_TRUE(p.seekToNextSection());
    EXPECT_EQ(p.sectionName(), ""); // "[]" is a section with an empty name
    EXPECT_EQ(p.sectionStrings(), (StringList{"z"}));
    EXPECT_FALSE(p.hasNextSection());
    EXPECT_FALSE(p.seekToNextSection());
    // Seeking past the last section returns false and leaves no current section.
    EXPECT_EQ(p.sectionIndex(), -1);
}

TEST(StructuredTxtParser, WhiteLinesKeptOrDropped) {
    const StringList lines = {"[A]", "a", "", "b"};
    // By default the blank line counts, giving 3; with true it is dropped, giving 2.
    EXPECT_EQ(TStructuredTxtParser(lines, "", false).sectionLineCount(), 3);
    EXPECT_EQ(TStructuredTxtParser(lines, "", true).sectionLineCount(), 2);
    // Blank lines alone before the first header make no section when they are dropped.
    EXPECT_EQ(TStructuredTxtParser(StringList{"", "[A]"}, "", true).sectionCount(), 1);
    EXPECT_EQ(TStructuredTxtParser(StringList{"", "[A]"}, "", false).sectionCount(), 2);
}

TEST(StructuredTxtParser, NoHeaderNoSections) {
    TStructuredTxtParser p(StringList{"a=1", "b=2"});
    EXPECT_EQ(p.sectionCount(), 0);
    EXPECT_EQ(p.sectionIndex(), -1);
    EXPECT_EQ(p.sectionLineCount(), 0);
    // With no sections, line and readKey fall back to empty text and the given default.
    EXPECT_EQ(p.line(0), "");
    EXPECT_EQ(p.readKey("", "a", "none"), "none");
}

TEST(StructuredTxtParser, Delimiters) {
    // A one-character delimiter serves as both ends: "#Head#" names Head, "##" names an empty
    // section, and a lone "#" stays data.
    TStructuredTxtParser one(StringList{"#Head#", "x", "#", "##"}, "#");
    ASSERT_EQ(one.sectionCount(), 2);
    EXPECT_EQ(one.sectionNames(), (StringList{"Head", ""}));
    EXPECT_EQ(one.sectionStrings(), (StringList{"x", "#"}));

    // Only the first two characters count, so "<>ignored" means '<' and '>', and "[B]" stays data.
    TStructuredTxtParser two(StringList{"<A>", "1", "[B]"}, "<>ignored");
    ASSERT_EQ(two.sectionCount(), 1);
    EXPECT_EQ(two.sectionStrings(), (StringList{"1", "[B]"}));
}

TEST(StructuredTxtParser, SectionIndexOutsideIsNone) {
    TStructuredTxtParser p(StringList{"[A]", "1", "[B]", "2"});
    p.setSectionIndex(1);
    EXPECT_EQ(p.sectionName(), "B");
    // line indexes within the current section; indexes past its end or below zero give empty text.
    EXPECT_EQ(p.line(0), "2");
    EXPECT_EQ(p.line(1), "");
    EXPECT_EQ(p.line(-1), "");
    // Any invalid index, too large or negative, leaves -1 and an empty name and line list.
    for (int bad : {2, -1, -7}) {
        p.setSectionIndex(bad);
        EXPECT_EQ(p.sectionIndex(), -1);
        EXPECT_EQ(p.sectionName(), "");
        EXPECT_TRUE(p.sectionStrings().empty());
    }
}

TEST(StructuredTxtParser, ReadKeyTrimmedLastWins) {
    TStructuredTxtParser p(StringList{"[Main]", " Ep = 20 ", "ep=30", "Name = \"C 1s\"", "Quote=\"a\"\"b\"",
                                      "noequals", "empty=", "[Other]", "Ep=99"});
    std::string v;
    // With trimming on, both names match regardless of case, and the last matching key wins:
    // "ep=30" beats " Ep = 20 ".
    ASSERT_TRUE(p.tryReadKey("MAIN", "EP", v));
    EXPECT_EQ(v, "30");
    // Quotes stay in the value until dequoting is turned on.
    EXPECT_EQ(p.readKey("main", "Name"), "\"C 1s\"");
    EXPECT_EQ(p.readKey("main", "empty", "def"), "");
    EXPECT_EQ(p.readKey("main", "missing", "def"), "def");
    EXPECT_EQ(p.readKey("nosuch", "Ep", "def"), "def");
    // A line without an equals sign is not a key.
    EXPECT_FALSE(p.tryReadKey("Main", "noequals", v));

    p.setAutoDequote(true);
    EXPECT_EQ(p.readKey("main", "Name"), "C 1s");
    // Inside a quoted value a doubled quote becomes one.
    EXPECT_EQ(p.readKey("main", "Quote"), "a\"b");
    p.setQuoteChar('\'');
    // With the quote character set to an apostrophe, double quotes are no longer stripped.
    EXPECT_EQ(p.readKey("main", "Name"), "\"C 1s\"");
}

TEST(StructuredTxtParser, ReadKeyExactWithoutTrimSpaces) {
    TStructuredTxtParser p(StringList{"[S]", "Key= first ", "Key=second", " Key=third", "key=fourth"});
    p.setTrimSpaces(false);
    EXPECT_FALSE(p.trimSpaces());
    EXPECT_EQ(p.readKey("s", "Key"), " first "); // first exact match, untrimmed
    // Only the line with the leading blank matches " Key", and its value comes back as written.
    EXPECT_EQ(p.readKey("s", " Key"), "third");
    // Without trimming, names must match exactly in case as well.
    EXPECT_EQ(p.readKey("s", "KEY", "none"), "none");
}

class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        // The process id and a counter make each name distinct across processes and across files
        // made in one test.
        path_ = fs::temp_directory_path() / ("ordexa-structured-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter_++) + ".txt");
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    // The file is removed when the TempFile goes out of scope.
    ~TempFile() { fs::remove(path_); }
    const fs::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

TEST(StructuredTxtParser, ReadsFilesWithBomAndAnyLineEnds) {
    // A byte order mark and a mix of CR LF, LF and bare CR line ends must still give a "Region"
    // header with no mark in its name.
    TempFile file("\xEF\xBB\xBF[Region]\r\nName=O 1s\nPass=\xC3\xA4\r[Data]\r\n1 2\r\n");
    TStructuredTxtParser p(file.path(), "[]", true);
    EXPECT_EQ(p.fileName(), file.path());
    ASSERT_EQ(p.sectionCount(), 2);
    EXPECT_EQ(p.sectionName(), "Region");
    EXPECT_EQ(p.readKey("region", "name"), "O 1s");
    EXPECT_EQ(p.readKey("region", "pass"), "\xC3\xA4");
    p.seekToNextSection();
    EXPECT_EQ(p.sectionStrings(), (StringList{"1 2"}));
}

TEST(StructuredTxtParser, Windows1252FileIsDecoded) {
    TempFile file("[S]\r\nunit=\xB5m\r\n"); // micro sign in Windows-1252
    TStructuredTxtParser p(file.path());
    // The lone 0xB5 byte is not valid UTF-8; the expected value is its Windows-1252 character
    // re-encoded as UTF-8.
    EXPECT_EQ(p.readKey("S", "unit"), "\xC2\xB5m");
}

TEST(StructuredTxtParser, MissingFileIsAnError) {
    // A missing file throws EFileError rather than giving an empty parser.
    EXPECT_THROW(TStructuredTxtParser(fs::temp_directory_path() / "ordexa-no-such-file-8b1f.txt"),
                 EFileError);
}

} // namespace

} // namespace ordexa
