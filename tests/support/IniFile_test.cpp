/*
 * Tests IniFile, a store of INI lines built from a path and optionally from given lines, and
 * IniLookup, a table built from a store whose find must answer as the store's own find does.
 * Section and key names match without case and with outer blanks trimmed. Only the first matching
 * section is searched, the first matching key wins, and values keep everything after the first
 * equals sign, trimmed. writeString edits the line list in place and updateFile stores it with CR
 * LF. Names or values that would add lines or headers are refused with ERangeError.
 */
#include "support/IniFile.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Errors.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
protected:
    // Only builds a path; a store given its lines does not need the file to exist.
    fs::path file(const char* name) const { return dir_ / name; }
    test::TempFolder temp_{"ini"};
    const fs::path dir_ = temp_.path();
};

// The lookup table answers every question exactly as the store's own search does.
TEST_F(IniFileTest, TheLookupTableGivesWhatFindGives) {
    // Covers a key before any header, comment lines, a repeated and respaced section, a header
    // without its closing bracket, an empty key name and a line without an equals sign.
    const IniFile ini(file("l.ini"),
                      {"orphan=before any section", "; comment=not a key", "[Quant]", "  Angle = 54.7  ",
                       "angle=60", "; Angle=1", "CrossPath=/x/", "[ quant ]",
                       "Extra=in a second Quant section", "[Open", "Key=missing bracket", "[Empty]",
                       "=no name", "NoEquals", "[quant]", "Angle=70"});
    const IniLookup lookup(ini);
    const std::pair<const char*, const char*> questions[] = {
        {"Quant", "Angle"},   {"QUANT", "angle"}, {" Quant ", " ANGLE "}, {"Quant", "CrossPath"},
        {"Quant", "Extra"},   {"Open", "Key"},    {"Empty", ""},          {"Empty", "NoEquals"},
        {"Missing", "Angle"}, {"", "orphan"},     {"Quant", "comment"},   {"; comment", "not a key"},
    };
    // Each pair is asked of both, including blank-padded, case-changed and missing names, so any
    // rule the table applies differently shows up as a named failure.
    for (const auto& [section, key] : questions)
        EXPECT_EQ(lookup.find(section, key), ini.find(section, key)) << section << " / " << key;
    EXPECT_EQ(lookup.find("quant", "angle"), "54.7");
    // Extra sits only in the second Quant section, which find never reaches.
    EXPECT_EQ(lookup.find("Quant", "Extra"), std::nullopt);
}

TEST_F(IniFileTest, MatchesSectionsAndKeysIgnoringCaseFirstMatchWins) {
    IniFile ini(file("a.ini"), {"; settings", "[monochromator]", "  pm_MIN = -5  ", "PM_min=7",
                                "[Monochromator]", "PM_min=9", "Energy_max=1000"});
    // The key is built at run time, so the match cannot depend on the literal's spelling.
    EXPECT_EQ(ini.find("Monochromator", std::string("PM") + "_Min"), "-5");
    EXPECT_EQ(ini.find("MONOCHROMATOR", "pm_min"), "-5");
    // Only the first matching section is searched, as the profile readers do.
    EXPECT_EQ(ini.find("Monochromator", "Energy_max"), std::nullopt);
    // readString returns the given default when the key is absent.
    EXPECT_EQ(ini.readString("Monochromator", "Missing", "dflt"), "dflt");
    EXPECT_FALSE(ini.valueExists("Other", "PM_min"));
    EXPECT_TRUE(ini.sectionExists("MonoChromator"));
}

TEST_F(IniFileTest, ValuesKeepEverythingAfterTheFirstEqualsSign) {
    IniFile ini(file("a.ini"), {"[S]", "Expr = a=b ; c ", "Empty=", "NoEquals", ";Key=comment"});
    // Only the outer blanks go, so the inner equals sign and semicolon stay in the value; a
    // semicolon starts a comment only at the start of a line.
    EXPECT_EQ(ini.find("S", "Expr"), "a=b ; c");
    EXPECT_EQ(ini.find("S", "Empty"), "");
    EXPECT_EQ(ini.find("S", "NoEquals"), std::nullopt);
    EXPECT_EQ(ini.find("S", ";Key"), std::nullopt);
}

TEST_F(IniFileTest, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
    IniFile ini(file("a.ini"), {"; header comment", "", "[Ordexa]", "analyzer=Phoibos", "; note", "Other=1",
                                "", "[Tree]", "LastSelectByPath=x", ""});
    ini.writeString("ORDEXA", "Analyzer", "Simulation"); // the file's spelling of the key stays
    ini.writeString("Ordexa", "NewKey", "new");          // after the section's last non-blank line
    ini.writeString("Quant", "Angle", "45");             // a new section at the end
    // NewKey goes before the blank line that closes [Ordexa]. [Quant] follows the trailing blank
    // line with no second blank added.
    const StringList expected{"; header comment", "", "[Ordexa]", "analyzer=Simulation", "; note", "Other=1",
                              "NewKey=new",       "", "[Tree]",   "LastSelectByPath=x",  "",       "[Quant]",
                              "Angle=45"};
    EXPECT_EQ(ini.lines(), expected);
}

TEST_F(IniFileTest, MissingFileIsEmptyAndUpdateFileWritesCrLf) {
    const fs::path path = file("new.ini");
    IniFile ini(path);
    EXPECT_TRUE(ini.lines().empty());
    ini.writeString("A", "k", "v");
    ini.writeString("B", "k", "w");
    ini.updateFile();
    // A new section after existing lines gets a blank line first, hence "\r\n\r\n" before [B]. A
    // store re-read from disk must then find b/K regardless of case.
    EXPECT_EQ(readFileBytes(path), "[A]\r\nk=v\r\n\r\n[B]\r\nk=w\r\n");
    EXPECT_EQ(IniFile(path).find("b", "K"), "w");
}

TEST_F(IniFileTest, ReadsFilesWithAnyLineEndAndByteOrderMark) {
    const fs::path path = file("bom.ini");
    // Mixes a byte order mark with bare CR, bare LF and CR LF line ends. Each must split lines,
    // and the mark must not become part of "[A]".
    writeFileAtomic(path, "\xEF\xBB\xBF[A]\rx=1\ny=2\r\n[B]\nz=\xC3\xA9");
    IniFile ini(path);
    EXPECT_EQ(ini.find("A", "x"), "1");
    EXPECT_EQ(ini.find("A", "y"), "2");
    EXPECT_EQ(ini.find("B", "z"), "\xC3\xA9");
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsAnErrorNotAnEmptyStore) {
    fs::create_directory(file("dir.ini"));
    // A folder path exists but cannot be read, so it must throw rather than act like a missing
    // file, which gives an empty store.
    EXPECT_THROW(IniFile{file("dir.ini")}, EFileError);
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldForgeLines) {
    IniFile ini(file("a.ini"), {"[A]", "k=v"});
    // Each rejected write throws ERangeError and leaves the lines unchanged, as the last check
    // shows. Rejected are a line break in any part, a closing bracket in a section name, an equals
    // sign or opening bracket in a key, and an empty key.
    EXPECT_THROW(ini.writeString("A", "k", "v\r\n[Manipulator]\r\nType=x"), ERangeError);
    EXPECT_THROW(ini.writeString("A", "k\n", "v"), ERangeError);
    EXPECT_THROW(ini.writeString("A]x", "k", "v"), ERangeError);
    EXPECT_THROW(ini.writeString("A", "k=j", "v"), ERangeError);
    EXPECT_THROW(ini.writeString("A", "[k", "v"), ERangeError);
    EXPECT_THROW(ini.writeString("A", "", "v"), ERangeError);
    EXPECT_EQ(ini.lines(), (StringList{"[A]", "k=v"}));
}

TEST_F(IniFileTest, ListsSectionsKeysAndDeletes) {
    IniFile ini(file("a.ini"), {"[One]", "a=1", "B = 2", "a=3", "[two]", "c=4", "[ONE]", "d=5"});
    // Each section is listed once, spelled as its first header. readSection lists only the first
    // match's keys, repeats included.
    EXPECT_EQ(ini.readSections(), (StringList{"One", "two"}));
    EXPECT_EQ(ini.readSection("one"), (StringList{"a", "B", "a"}));
    const auto values = ini.readSectionValues("TWO");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], (std::pair<std::string, std::string>{"c", "4"}));

    // Both a=1 and a=3 go, so deleteKey removes every matching key line in the first matching
    // section.
    ini.deleteKey("one", "A");
    EXPECT_EQ(ini.readSection("One"), (StringList{"B"}));
    ini.eraseSection("Two");
    // eraseSection removes a header with its lines up to the next header. Erasing "one" then drops
    // only the first [One], so the later [ONE] is the one find reaches.
    EXPECT_EQ(ini.lines(), (StringList{"[One]", "B = 2", "[ONE]", "d=5"}));
    ini.eraseSection("one");
    EXPECT_EQ(ini.find("One", "d"), "5"); // the second [ONE] is now the first
}

} // namespace
} // namespace ordexa
