/*
 * Tests the file helpers: appending text to a log, reading a whole file by name or by a file URL,
 * matching names against wildcard masks, and collecting matching files from a folder tree. The
 * fixture holds a TempFolder and takes its path as dir_, and gtest builds a new fixture for every
 * test. write creates any missing parent folders before storing bytes, so one call per file lays
 * out a nested tree. slurp reads a file back byte for byte, so expected texts can pin exact line
 * ends.
 */
#include "support/Errors.h"
#include "support/FileUtils.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ordexa {
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public testing::Test {
protected:

    // The default content "x" gives a non-empty file when only its presence matters.
    fs::path write(const fs::path& relative, const std::string& bytes = "x") {
        const fs::path p = dir_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TempFolder temp_{"fileutils"};
    // Members are initialised in declaration order, so dir_ must follow temp_; declared first, it
    // would read the path of a folder not yet constructed.
    const fs::path dir_ = temp_.path();
};

TEST_F(FileUtilsTest, AppendCreatesAndAppendsWithCrLf) {
    const fs::path log = dir_ / "acqdebug.log";
    // A true flag adds CR LF after the text and false adds nothing. The empty third call therefore
    // adds only "\r\n", ending "no break" with a line break, and the non-ASCII bytes pass through
    // unchanged.
    appendToFile(log, "first \xC3\xA4", true);
    appendToFile(log, "no break", false);
    appendToFile(log, "", true);
    EXPECT_EQ(slurp(log), "first \xC3\xA4\r\nno break\r\n");
}

TEST_F(FileUtilsTest, AppendFailureIsReported) {
    // A missing parent folder is not created, and a folder cannot be opened as a file; both must
    // throw EFileError.
    EXPECT_THROW(appendToFile(dir_ / "missing-folder" / "a.log", "x", true), EFileError);
    EXPECT_THROW(appendToFile(dir_, "x", true), EFileError); // a folder
}

TEST_F(FileUtilsTest, ReadFileByNameAndUrl) {
    // The explicit length 5 keeps the embedded zero byte, where a plain C string would end.
    const fs::path p = write("data file.txt", std::string("a\0b\r\n", 5));
    std::string content;
    ASSERT_TRUE(ReadFile(p.string(), content));
    EXPECT_EQ(content, std::string("a\0b\r\n", 5));

    // The scheme matches in any case, with any number of slashes after the colon. For an absolute
    // path these three forms carry three, four and one slash, and each must still read all 5
    // bytes.
    for (const std::string& url : {"file://" + p.string(), "FILE:///" + p.string(), "File:" + p.string()}) {
        SCOPED_TRACE(url);
        content.clear();
        EXPECT_TRUE(ReadFile(url, content));
        EXPECT_EQ(content.size(), 5u);
    }
}

TEST_F(FileUtilsTest, ReadFileFailuresGiveMessages) {
    std::string content;
    const fs::path missing = dir_ / "none.txt";
    EXPECT_FALSE(ReadFile(missing.string(), content));
    // On failure the message replaces content. For a file URL it names the bare path, with the
    // scheme removed.
    EXPECT_EQ(content, "File \"" + missing.string() + "\" not found");

    EXPECT_FALSE(ReadFile("file://" + missing.string(), content));
    EXPECT_EQ(content, "File \"" + missing.string() + "\" not found");

    content.clear();
    // Only that some message is given is checked, not its wording.
    EXPECT_FALSE(ReadFile(dir_.string(), content)); // a folder cannot be read as a file
    EXPECT_FALSE(content.empty());
}

TEST(MatchesMask, Wildcards) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // Case matters and the whole name must match, so "a.xps.bak" fails. '*' matches any run, even
    // an empty one, and '?' exactly one character. "*.*" still matches a name with no dot, and an
    // empty mask matches anything.
    const Case cases[] = {{"a.xps", "*.xps", true},
                          {"a.XPS", "*.xps", false},
                          {"a.xps.bak", "*.xps", false},
                          {"README", "*.*", true},
                          {"README", "*", true},
                          {"x", "", true},
                          {"ab1.txt", "ab?.txt", true},
                          {"ab.txt", "ab?.txt", false},
                          {"abc", "a*b*c", true},
                          {"aXbYc", "a*b*c", true},
                          {"acb", "a*b*c", false},
                          {"abcc", "*c", true},
                          {"", "*", true},
                          {"", "?", false}};
    for (const Case& c : cases)
        EXPECT_EQ(matchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// Turns found paths into forward-slash paths relative to base, so expected lists stay short and
// portable.
std::vector<std::string> relativeNames(const std::vector<fs::path>& list, const fs::path& base) {
    std::vector<std::string> out;
    for (const fs::path& p : list)
        out.push_back(p.lexically_relative(base).generic_string());
    return out;
}

TEST_F(FileUtilsTest, FindFilesFolderFirstThenSubfolders) {
    write("b.xps");
    write("a.xps");
    write("c.txt");
    write("sub2/d.xps");
    write("sub1/e.xps");
    write("sub1/deeper/f.xps");
    write("sub1/deeper/g.txt");
    // The folder's name fits the mask, so reporting a folder as a match would raise the count.
    fs::create_directories(dir_ / "folder.xps"); // a folder never counts as a file

    // findFiles appends to the list and returns only how many it added: 2 here, while the size
    // grows from 1 to 3.
    std::vector<fs::path> list = {"already/there"};
    EXPECT_EQ(findFiles(list, "*.xps", dir_, false), 2);
    EXPECT_EQ(list.size(), 3u);
    // Files in one folder come sorted by name, so a.xps comes first though it was written after
    // b.xps.
    EXPECT_EQ(list[1], dir_ / "a.xps");
    EXPECT_EQ(list[2], dir_ / "b.xps");

    list.clear();
    // With recursion a folder's own files come before its subfolders. Subfolders go in name order,
    // each one's files before its deeper folders: sub1/e.xps, then sub1/deeper/f.xps, then
    // sub2/d.xps.
    EXPECT_EQ(findFiles(list, "*.xps", dir_, true), 5);
    EXPECT_EQ(relativeNames(list, dir_),
              (std::vector<std::string>{"a.xps", "b.xps", "sub1/e.xps", "sub1/deeper/f.xps", "sub2/d.xps"}));
}

TEST_F(FileUtilsTest, FindFilesSurvivesSymlinkLoops) {
    write("real/a.txt");
    // Two folder links form cycles, one back into real and one up to the root. The search must end
    // and report a.txt exactly once.
    fs::create_directory_symlink(dir_ / "real", dir_ / "real" / "loop");
    fs::create_directory_symlink(dir_, dir_ / "real" / "up");
    std::vector<fs::path> list;
    EXPECT_EQ(findFiles(list, "*", dir_, true), 1);
    EXPECT_EQ(relativeNames(list, dir_), (std::vector<std::string>{"real/a.txt"}));
}

TEST_F(FileUtilsTest, FindFilesInMissingFolderFindsNothing) {
    std::vector<fs::path> list;
    // A missing folder yields 0 and an untouched list rather than an error.
    EXPECT_EQ(findFiles(list, "*", dir_ / "nope", true), 0);
    EXPECT_TRUE(list.empty());
}

TEST(FindFiles, EmptyFolderMeansProgramFolder) {
    // Reads the running test binary's path from /proc, so this check relies on Linux.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(programFolder(), exe.parent_path());
    std::vector<fs::path> list;
    // An empty folder argument stands for the program folder, so searching for the executable's
    // own name finds just that file.
    EXPECT_EQ(findFiles(list, exe.filename().string(), "", false), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], exe);
}

} // namespace

} // namespace ordexa
