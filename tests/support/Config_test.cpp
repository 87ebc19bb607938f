/*
 * Tests the settings accessors that read and write one INI file of CRLF lines, each test in its
 * own folder given by SettingsScope. getDefault converts the stored text to the type of the
 * supplied default, falling back to that default when the key is absent, the text does not fit the
 * type or the file cannot be read, while setDefault writes the whole file atomically and refuses
 * values that would break its line structure. Sections and keys match without regard to case, and
 * hand edits and comment lines survive later writes. The store re-reads the file only when its
 * size, time or identity changes, reads from memory while a SettingsHold lives, and a
 * SettingsStoreScope makes another store current.
 */
#include "support/Config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "support/AppFolders.h"
#include "support/Errors.h"
#include "support/IniFile.h"
#include "support/TextLines.h"

#include "SettingsScope.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

// TearDown clears the write-failure hook so that a test stopping between setting and clearing it
// does not leave later writes failing.
class ConfigTest : public testing::Test {
protected:
    void TearDown() override { setAtomicWriteFailureAfterBytesForTesting(-1); }
    // Goes through the atomic writer, which the tests use for outside edits; editInPlace further
    // down rewrites the same file instead.
    void writeSettings(std::string_view text) { writeFileAtomic(path_, text); }

    test::SettingsScope settings_{"config"};
    const fs::path dir_ = settings_.folder();
    const fs::path path_ = settings_.file();
};

TEST_F(ConfigTest, AbsentKeysAndAMissingFileYieldTheDefaults) {
    EXPECT_EQ(getDefault("Ordexa", "Analyzer", "Simulation"), "Simulation");
    EXPECT_EQ(getDefault("Ordexa", "Analyzer", std::string("Sim")), "Sim");
    EXPECT_TRUE(getDefault("Ordexa", "LogMoveIntoNotes", true));
    EXPECT_EQ(getDefault("Ordexa", "LinearBackgroundAvgCount", 3), 3);
    EXPECT_EQ(getDefault("XPSRegion", "Step", -0.1), -0.1);
    EXPECT_EQ(getDefaultDouble("XPSRegion", "EExcit", 1253.6), 1253.6);
    EXPECT_EQ(getDefaultInteger("Analyzer", "LastChannelCount", 9), 9);
    EXPECT_FALSE(fs::exists(path_)); // reading never creates the file
}

// Each stored text read with defaults of the different types.
TEST_F(ConfigTest, ConvertsTheStoredTextToTheTypeOfTheDefault) {
    // Lines end in CRLF, and iNeg and s carry spaces around their values, so trimming is tested as
    // well.
    writeSettings("[T]\r\n"
                  "bT=T\r\nbt=t\r\nbTrue=TRUE\r\nbF=F\r\nbFalse=false\r\nbZero=0\r\nbTwo=2\r\nbYes=yes\r\n"
                  "iNum=42\r\niNeg= -7 \r\niReal=1.5\r\niText=abc\r\niEmpty=\r\niBig=4000000000\r\n"
                  "dDot=1.5\r\ndComma=1,5\r\ndExp=2.5E-5\r\ndInt=12\r\n"
                  "s=  some text  \r\n");
    struct BoolCase {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // T, t and TRUE read as true; F, false and 0 as false; 2 as true (a non-zero number); yes is
    // not understood, so the default comes back either way.
    for (const auto& c :
         {BoolCase{"bT", false, true}, BoolCase{"bt", false, true}, BoolCase{"bTrue", false, true},
          BoolCase{"bF", true, false}, BoolCase{"bFalse", true, false}, BoolCase{"bZero", true, false},
          BoolCase{"bTwo", false, true}, BoolCase{"bYes", false, false}, BoolCase{"bYes", true, true}})
        EXPECT_EQ(getDefault("T", c.key, c.defaultValue), c.expected) << c.key;

    struct IntCase {
        const char* key;
        int expected;
    };
    // " -7 " is trimmed, while 1.5, text, empty and 4000000000 (beyond a 32-bit int) all give the
    // default 99, though a long long default reads 4000000000.
    for (const auto& c : {IntCase{"iNum", 42}, IntCase{"iNeg", -7}, IntCase{"iReal", 99},
                          IntCase{"iText", 99}, IntCase{"iEmpty", 99}, IntCase{"iBig", 99}})
        EXPECT_EQ(getDefault("T", c.key, 99), c.expected) << c.key;
    EXPECT_EQ(getDefault("T", "iBig", 99LL), 4000000000LL);
    EXPECT_EQ(getDefaultInteger("T", "iNum", 0), 42);
    // A real number does not pass as an integer here either: "1.5" gives the default 5.
    EXPECT_EQ(getDefaultInteger("T", "dDot", 5), 5);

    struct RealCase {
        const char* key;
        double expected;
    };
    // A comma is not read as a decimal mark, so "1,5" gives the default, while "12" and an
    // exponent form are read as doubles.
    for (const auto& c : {RealCase{"dDot", 1.5}, RealCase{"dComma", -3.0}, RealCase{"dExp", 2.5e-5},
                          RealCase{"dInt", 12.0}, RealCase{"s", -3.0}})
        EXPECT_EQ(getDefault("T", c.key, -3.0), c.expected) << c.key;
    EXPECT_EQ(getDefaultDouble("T", "dComma", 7.25), 7.25);

    // Text comes back with outer spaces trimmed, and an empty value that is present is returned
    // instead of the default.
    EXPECT_EQ(getDefault("T", "s", ""), "some text");
    EXPECT_EQ(getDefault("T", "iEmpty", "dflt"), ""); // present but empty is a value for text
}

// A value must fit the default's type: 70000 overflows a short and -1 is not unsigned, so both
// give the default, while 300 reads into short and unsigned, and 70000 into long.
TEST_F(ConfigTest, SmallIntegerDefaultsCountAsThirtyTwoBitIntegers) {
    writeSettings("[T]\r\nsmall=300\r\nneg=-1\r\nbig=70000\r\n");
    EXPECT_EQ(getDefault("T", "small", short{5}), short{300});
    EXPECT_EQ(getDefault("T", "big", short{5}), short{5}); // does not fit a short
    EXPECT_EQ(getDefault("T", "neg", 5u), 5u);
    EXPECT_EQ(getDefault("T", "small", 5u), 300u);
    EXPECT_EQ(getDefault("T", "big", 5L), 70000L);
}

TEST_F(ConfigTest, SectionsAndKeysMatchIgnoringCase) {
    writeSettings("[monochromator]\r\npm_min=-12.5\r\n");
    EXPECT_EQ(getDefault("Monochromator", std::string("PM") + "_Min", -1000.0), -12.5);
    setDefault("MONOCHROMATOR", "PM_MIN", 3.0);
    EXPECT_EQ(readTextFileLines(path_), (StringList{"[monochromator]", "pm_min=3"}));
}

// Written forms: bools as true and false, 1 << 40 in full, 1e-5 as 1E-5, one third with 15
// significant digits, NaN as NAN, and a blank line between sections; text with brackets and
// backslashes is stored unchanged.
TEST_F(ConfigTest, WritesTheProgramsTextFormsAndReadsThemBack) {
    setDefault("Ordexa", "ConvertToBinding", true);
    setDefault("Ordexa", "LogMoveIntoNotes", false);
    setDefault("Ordexa", "lastExportFilter", 4);
    setDefault("Ordexa", "Big", 1LL << 40);
    setDefault("XPSRegion", "Step", -0.1);
    setDefault("XPSRegion", "Tiny", 1e-5);
    setDefault("XPSRegion", "Third", 1.0 / 3.0);
    setDefault("XPSRegion", "Missing", std::nan(""));
    setDefault("Tree", "LastSelectByPath", "[Sample]\\[Folder]\\C 1s[2]");
    setDefault("Tree", "Unsigned", 7u);

    const StringList expected{"[Ordexa]",
                              "ConvertToBinding=true",
                              "LogMoveIntoNotes=false",
                              "lastExportFilter=4",
                              "Big=1099511627776",
                              "",
                              "[XPSRegion]",
                              "Step=-0.1",
                              "Tiny=1E-5",
                              "Third=0.333333333333333",
                              "Missing=NAN",
                              "",
                              "[Tree]",
                              "LastSelectByPath=[Sample]\\[Folder]\\C 1s[2]",
                              "Unsigned=7"};
    EXPECT_EQ(readTextFileLines(path_), expected);
    // The first 10 bytes are "[Ordexa]" (8) plus CR LF (2), proving the line ends on disk.
    EXPECT_EQ(readFileBytes(path_).substr(0, 10), "[Ordexa]\r\n");

    EXPECT_TRUE(getDefault("Ordexa", "ConvertToBinding", false));
    EXPECT_FALSE(getDefault("Ordexa", "LogMoveIntoNotes", true));
    EXPECT_EQ(getDefault("Ordexa", "lastExportFilter", 1), 4);
    EXPECT_EQ(getDefault("Ordexa", "Big", 0LL), 1LL << 40);
    EXPECT_EQ(getDefault("XPSRegion", "Step", 0.0), -0.1);
    EXPECT_EQ(getDefaultDouble("XPSRegion", "Tiny", 0.0), 1e-5);
    EXPECT_TRUE(std::isnan(getDefault("XPSRegion", "Missing", 0.0)));
    EXPECT_EQ(getDefault("Tree", "LastSelectByPath", ""), "[Sample]\\[Folder]\\C 1s[2]");
}

// The hand-edited comment and the spaces around '=' are read correctly and kept when a new key is
// added, and once the file is removed the default comes back.
TEST_F(ConfigTest, HandEditsBetweenCallsAreSeen) {
    setDefault("Quant", "Angle", 45.0);
    EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 45.0);
    writeSettings("; edited by hand\r\n[Quant]\r\nAngle = 54.7\r\n");
    EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 54.7);
    setDefault("Quant", "CrossPath", "/data/cross/");
    EXPECT_EQ(readTextFileLines(path_),
              (StringList{"; edited by hand", "[Quant]", "Angle = 54.7", "CrossPath=/data/cross/"}));
    fs::remove(path_);
    EXPECT_EQ(getDefault("Quant", "Angle", 45.0), 45.0);
}

// The file is read once and again only when its size, modification time or identity changed; the
// store's own writes go through without a second read.
TEST_F(ConfigTest, TheFileIsReadOnceAndAgainOnlyWhenItChanges) {
    writeSettings("[Quant]\r\nAngle=45\r\n");
    SettingsStore& store = settingsStore();
    const auto readsBefore = store.fileReads();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 45.0);
    // A hundred reads of an unchanged file cost a single file read.
    EXPECT_EQ(store.fileReads(), readsBefore + 1);

    // Written through: the file holds the value at once, and the store needs no new read.
    setDefault("Quant", "CrossPath", "/x/");
    EXPECT_EQ(IniFile(path_).find("Quant", "CrossPath"), "/x/");
    EXPECT_EQ(getDefault("Quant", "CrossPath", ""), "/x/");
    // The write updated the store itself, so reading the new key needs no second file read.
    EXPECT_EQ(store.fileReads(), readsBefore + 1);

    // Edited in place (same file, other size), then to the same size with only the time changed.
    const auto editInPlace = [&](const std::string& text) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    };
    // The size changes here (45 to 54.7), so the store must re-read.
    editInPlace("[Quant]\r\nAngle=54.7\r\n");
    EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 54.7);
    const auto time = fs::last_write_time(path_);
    editInPlace("[Quant]\r\nAngle=60.1\r\n");
    // "54.7" and "60.1" are the same length, so only the time tells the writes apart; it is pushed
    // 2 s ahead so that both writes cannot share a timestamp.
    fs::last_write_time(path_, time + std::chrono::seconds(2));
    EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 60.1);
    // One read at the start plus one for each of the two edits gives three.
    EXPECT_EQ(store.fileReads(), readsBefore + 3);
}

TEST_F(ConfigTest, WithinAHoldReadsComeFromMemoryAndWritesStillGoThrough) {
    writeSettings("[Quant]\r\nAngle=45\r\n");
    {
        SettingsHold hold;
        writeSettings("[Quant]\r\nAngle=50\r\n"); // another program's change during the hold
        // Inside the hold the outside change to 50 is not seen; the end of a nested hold does not
        // end the outer one.
        EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 45.0);
        { SettingsHold nested; }
        EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 45.0);
        // A write looks at the file first, so the change is not lost under it.
        setDefault("Quant", "CrossPath", "/x/");
        // The write merged into the file as it now is, so the outside Angle=50 survives next to
        // the new key.
        EXPECT_EQ(readTextFileLines(path_), (StringList{"[Quant]", "Angle=50", "CrossPath=/x/"}));
        EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 50.0);
        writeSettings("[Quant]\r\nAngle=55\r\n");
    }
    // After the hold ends, the next read sees the latest outside edit, 55.
    EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 55.0);
}

// Writing a value equal to the stored one, whether as the same int or as the text "9" with other
// letter case, must not rewrite the file: its inode and time stay the same; only 10 changes it.
TEST_F(ConfigTest, WritingTheStoredValueAgainLeavesTheFileAlone) {
    setDefault("Analyzer", "LastChannelCount", 9);
    const auto before = fs::last_write_time(path_);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    const ino_t inode = info.st_ino;
    setDefault("Analyzer", "LastChannelCount", 9);
    setDefault("analyzer", "lastchannelcount", "9");
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_ino, inode);
    EXPECT_EQ(fs::last_write_time(path_), before);
    setDefault("Analyzer", "LastChannelCount", 10);
    EXPECT_EQ(readTextFileLines(path_), (StringList{"[Analyzer]", "LastChannelCount=10"}));
}

// A second store works on its own file while its scope lives; afterwards the default store is
// current again, and the other store holds the written 31 as the text "31".
TEST_F(ConfigTest, EachStoreKeepsItsOwnFileAndAScopeMakesOneCurrent) {
    const fs::path other = dir_ / "other.ini";
    writeFileAtomic(other, "[Quant]\r\nAngle=30\r\n");
    writeSettings("[Quant]\r\nAngle=45\r\n");
    SettingsStore store(other);
    {
        SettingsStoreScope scope(store);
        EXPECT_EQ(settingsFile(), other);
        EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 30.0);
        setDefault("Quant", "Angle", 31.0);
    }
    EXPECT_EQ(getDefault("Quant", "Angle", 0.0), 45.0);
    EXPECT_EQ(store.find("quant", "angle"), "31");
}

TEST_F(ConfigTest, AnUnreadableSettingsFileYieldsDefaultsAndRefusesWrites) {
    // A folder with the settings name makes the file both unreadable and impossible to replace.
    fs::create_directory(path_); // the name is taken by a folder: cannot be read or replaced
    EXPECT_EQ(getDefault("Quant", "Angle", 45.0), 45.0);
    try {
        setDefault("Quant", "Angle", 50.0);
        FAIL() << "the failed write was not reported";
    } catch (const EFileError& e) {
        // The error must name both the file path and the "[Quant] Angle" entry that failed.
        EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("[Quant] Angle"), std::string::npos) << e.what();
    }
}

TEST_F(ConfigTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
    // A parent that is a file: nothing can be created below it (also when running as root).
    const fs::path blocker = dir_ / "blocker";
    writeFileAtomic(blocker, "x");
    setSettingsFile(blocker / "defaults.ini");
    EXPECT_THROW(setDefault("Ordexa", "Analyzer", "Phoibos"), EFileError);

    // A disk that fills up half-way: the old content stays whole.
    setSettingsFile(path_);
    setDefault("Ordexa", "Analyzer", "Simulation");
    const std::string before = readFileBytes(path_);
    // The hook makes the atomic write fail after 5 bytes, standing for a disk that fills half-way.
    setAtomicWriteFailureAfterBytesForTesting(5);
    EXPECT_THROW(setDefault("Ordexa", "Analyzer", "Phoibos"), EFileError);
    setAtomicWriteFailureAfterBytesForTesting(-1);
    EXPECT_EQ(readFileBytes(path_), before);
    EXPECT_EQ(getDefault("Ordexa", "Analyzer", ""), "Simulation");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_))
        ++entries;
    // Exactly two entries remain, showing that the failed write left no temporary file behind.
    EXPECT_EQ(entries, 2); // blocker and defaults.ini
}

TEST_F(ConfigTest, AValueWithALineBreakIsRefused) {
    setDefault("Tree", "LastSelectByPath", "a");
    // A CR LF in a value could start a new section in the file, so the write is refused and the
    // old line stays.
    EXPECT_THROW(setDefault("Tree", "LastSelectByPath", "a\r\n[Manipulator]\r\nType=serial"), ERangeError);
    EXPECT_EQ(readTextFileLines(path_), (StringList{"[Tree]", "LastSelectByPath=a"}));
}

// One thread rewrites a 400- and a 900-byte payload 150 times while another reads through the
// accessors and the raw file; no read may see a value other than the two payloads or a file
// missing Pol_Min.
TEST_F(ConfigTest, ConcurrentReadsNeverSeeAHalfWrittenFile) {
    setDefault("Manipulator", "Pol_Min", -60.0);
    const std::string longA(400, 'a');
    const std::string longB(900, 'b');
    setDefault("Ordexa", "Payload", longA);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<int> reads{0};

    std::thread writer([&] {
        for (int i = 0; i < 150; ++i)
            setDefault("Ordexa", "Payload", (i % 2) ? longA : longB);
        done = true;
    });
    std::thread reader([&] {
        while (!done) {
            if (getDefault("Manipulator", "Pol_Min", 0.0) != -60.0)
                ++bad;
            const std::string payload = getDefault("Ordexa", "Payload", "");
            if (payload != longA && payload != longB)
                ++bad;
            // Read the file behind the accessors' back too: the rename makes every state whole.
            try {
                IniFile raw(path_);
                if (raw.find("Manipulator", "Pol_Min") != "-60")
                    ++bad;
            } catch (const EFileError&) {
                ++bad;
            }
            ++reads;
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(reads, 0);
    // The last loop pass has i = 149, an odd number, so the final payload is longA.
    EXPECT_EQ(getDefault("Ordexa", "Payload", ""), longA);
}

TEST_F(ConfigTest, BeforeStartUpTheSettingsFileIsTheExecutablesNameBesideIt) {
    setSettingsFile({});
    // With an empty settings path, the settings file is the executable's name with an .ini
    // extension in the executable's folder.
    EXPECT_EQ(settingsFile(), ExeDir() / (executablePath().stem().string() + ".ini"));
}

} // namespace
} // namespace ordexa
