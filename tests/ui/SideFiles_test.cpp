// The README's table of side files against the code: every file it lists is the one the code writes
// or reads, in the folder the table names, and every side file the code keeps is in the table.
#include "acquisition/AcqDebugLog.h"
#include "acquisition/Instruments.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Monochromator.h"
#include "acquisition/PhoibosAnalyzer.h"
#include "data/Startup.h"
#include "fitting/CurveCustom.h"
#include "formats/VGSettings.h"
#include "plugins/PluginFolders.h"
#include "support/Config.h"
#include "support/TextLines.h"
#include "ui/DetectorNLCorrectionForm.h"
#include "ui/MainWindow.h"
#include "workspace/Workspace.h"
#include "ui/logic/Autosave.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <map>
#include <set>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// One row of the side-file table: files holds the back-quoted names of the first cell in order,
// folder the second cell with its blanks trimmed.
struct TableRow {
    std::vector<std::string> files; // as written, "plugins/" for a folder
    std::string folder;             // "settings" or "data"
};

// The rows of the table under "| File | Folder |" in README.md.
std::vector<TableRow> readmeSideFiles() {
    // README.md is found two folders above the fixtures folder.
    const StringList lines = splitLines(readFileBytes(test::fixtures() + "/../../README.md"));
    std::vector<TableRow> rows;
    bool inTable = false;
    for (const std::string& line : lines) {
        // Lines before the header row are ignored; the header switches the table on and is itself
        // not a row.
        if (line.rfind("| File | Folder |", 0) == 0) {
            inTable = true;
            continue;
        }
        // The "|---" separator row under the header is skipped.
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        // The first line after the header that is empty or does not start with '|' ends the table,
        // so only the first such table is read.
        if (line.empty() || line[0] != '|')
            break;
        // "| `a`, `b` | settings | what |"
        const std::size_t second = line.find('|', 1);
        // A line with fewer than three bars gives npos here and is skipped rather than read as a
        // row.
        const std::size_t third = second == std::string::npos ? second : line.find('|', second + 1);
        if (third == std::string::npos)
            continue;
        TableRow row;
        const std::string names = line.substr(1, second - 1);
        // Each pair of back quotes yields one name. For " `a`, `b` " the loop finds 1 and 3 and
        // takes "a", resumes at 4, finds 6 and 8 and takes "b", then finds no more.
        for (std::size_t at = names.find('`'); at != std::string::npos; at = names.find('`', at)) {
            const std::size_t end = names.find('`', at + 1);
            row.files.push_back(names.substr(at + 1, end - at - 1));
            at = end + 1;
        }
        const std::string folder = line.substr(second + 1, third - second - 1);
        const std::size_t first = folder.find_first_not_of(' ');
        // A cell of blanks only becomes "", which the folder check in the test then rejects.
        row.folder = first == std::string::npos ? "" : folder.substr(first, folder.find_last_not_of(' ') - first + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

TEST(SideFiles, TheReadmeTableNamesWhereTheCodeKeepsEachFile) {
    qtApp();
    // Settings and data in folders of their own, so that the table's folder column is tested.
    TempFolder home("side-files");
    AppFolders folders = appFolders();
    folders.configDir = withTrailingSeparator(home / "config");
    folders.commonDir = withTrailingSeparator(home / "data");
    folders.configResolved = folders.commonResolved = true;
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "data");
    CoreContext core(folders);
    TWorkspace workspace(core);
    MainWindow window(workspace);
    // The logs of both devices are read through these pointers in the map below, so the test stops
    // here if either is missing.
    ASSERT_NE(manipulator(), nullptr);
    ASSERT_NE(monochromator(), nullptr);

    // Each side file by the function, member or object that reads or writes it.
    const std::map<std::string, std::filesystem::path> fromCode = {
        {"defaults.ini", settingsFile()},
        {"CustomCurves.ini", customCurvesFile()},
        {"recent.ini", window.recentFiles().file()},
        {"history.ini", detectorHistoryFile()},
        {"VG_2D_import.ini", TVGSettings::defaultsFile()},
        {"autosave.exp", autosaveFile()},
        {"acqdebug.log", acqDebugLogFile()},
        {"manipulator.log", manipulator()->log.file()},
        {"monochromator.log", monochromator()->log.file()},
        {"phoibos.log", phoibosLogFile()},
        {"debug.log", debugLogFile()},
        {"temp.log", tempLogFile()},
        {"temp.url", tempUrlFile()},
        {"plugins/", pluginFolders(appFolders()).back() / ""},
    };
    // Maps the folder names the table may use to the two temporary folders.
    const std::map<std::string, std::filesystem::path> folderOf = {
        {"settings", home / "config"}, {"data", home / "data"}};

    // An empty result means the header was not found, and nothing else would then be checked.
    const std::vector<TableRow> rows = readmeSideFiles();
    ASSERT_FALSE(rows.empty()) << "no side-file table in README.md";
    std::set<std::string> listed;
    for (const TableRow& row : rows) {
        // A folder name outside the two known ones stops the test.
        ASSERT_TRUE(folderOf.count(row.folder)) << "unknown folder \"" << row.folder << "\"";
        for (const std::string& name : row.files) {
            SCOPED_TRACE(name);
            listed.insert(name);
            const auto code = fromCode.find(name);
            ASSERT_TRUE(code != fromCode.end()) << "the README lists a side file the code does not keep";
            // Normalizing removes doubled separators and "." parts, so equal places compare equal
            // whatever form they were built in.
            const std::filesystem::path path = code->second.lexically_normal();
            const bool isFolder = name.back() == '/';
            const std::filesystem::path expected =
                (folderOf.at(row.folder) / name.substr(0, name.size() - (isFolder ? 1 : 0))).lexically_normal();
            // A folder entry ends in a separator, e.g. ".../data/plugins/", so its parent_path is
            // the folder itself, ".../data/plugins".
            EXPECT_EQ((isFolder ? path.parent_path() : path), expected);
        }
    }
    // The reverse direction: each file the code keeps must appear somewhere in the table.
    for (const auto& [name, path] : fromCode)
        EXPECT_TRUE(listed.count(name)) << name << " (" << path << ") is missing from the README's table";
}
