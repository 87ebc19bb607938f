// The tree's clipboard, drag and Alt+Up/Down in the window and ordexa-cli copy, paste and move on the
// same document: the saved documents are the same bytes, and each change is one step the window
// takes back.
#include "data/CommandStack.h"
#include "support/TextLines.h"
#include "ui/MainWindow.h"
#include "ui/TreeActions.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "SavedText.h"
#include "ui/QtTestApp.h"

#include <functional>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

const fs::path kDocument = fs::path(test::fixtures()) / "documents" / "nested.exp";

// Wraps the argument in single quotes for the shell; each quote inside becomes '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The document's items as the window's tests pick them: by the titles on the way down.
TExperimentItem* child(TExperimentItem* parent, const std::string& title, int nth = 0) {
    // Looks only at direct children and compares titles exactly; nth drops only on a match, so nth
    // 1 returns the second child with that title, and nullptr comes back when fewer match.
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->Title == title && nth-- == 0)
            return parent->child(i);
    return nullptr;
}

} // namespace

TEST(SameTreeEditsInBothPrograms, CopyPasteDragAndMovesSaveTheSameDocument) {
    qtApp();
    TestCore core("same-tree-edits");
    ScriptedPrompter prompter;
    // The document's root title, which starts every item path given to the batch tool; the paths
    // below join titles with a backslash.
    const std::string doc = "[Sample 12b - Au foil]";

    struct Case {
        const char* name;
        // The window's action on the opened document.
        std::function<void(MainWindow&, TExperimentItem&)> inWindow;
        // ordexa-cli's, as shell text after the program's name; FILE and OUT are filled in.
        std::string cli;
    };
    // Copy-and-paste cases chain two commands in one shell line: copy's output is redirected into
    // the CLIP file, && runs paste only if copy succeeded, and CLI stands for the program's path
    // because cliStart supplies only the first one.
    const Case cases[] = {
        {"copy two items (picked in reverse) and paste them into the inner folder",
         [](MainWindow& w, TExperimentItem& d) {
             w.setSelection({child(&d, "Annealing"), child(&d, "Sputtering")}, child(&d, "Annealing"));
             w.treeActions().copySelected();
             TExperimentItem* inner = child(child(&d, "Folder"), "Inner [1] folder");
             w.setSelection({inner}, inner);
             // paste(false) pastes into the selected item; the next case's paste(true) pastes
             // after it, as the batch tool's --after does.
             w.treeActions().paste(false);
         },
         "copy FILE " + shellQuoted(doc + "\\Annealing") + " " + shellQuoted(doc + "\\Sputtering") +
             " > CLIP && CLI paste FILE " + shellQuoted(doc + "\\[Folder]\\Inner [1] folder") + " CLIP --out OUT"},
        {"paste after the second T",
         [](MainWindow& w, TExperimentItem& d) {
             w.setSelection({child(&d, "Sputtering")}, child(&d, "Sputtering"));
             w.treeActions().copySelected();
             // nth 1 picks the second child titled T, the item the batch tool's path names T[2].
             TExperimentItem* t = child(child(&d, "Folder"), "T", 1);
             w.setSelection({t}, t);
             w.treeActions().paste(true);
         },
         "copy FILE " + shellQuoted(doc + "\\Sputtering") + " > CLIP && CLI paste FILE " +
             shellQuoted(doc + "\\[Folder]\\T[2]") + " CLIP --after --out OUT"},
        {"drag Sputtering onto the folder",
         [](MainWindow& w, TExperimentItem& d) {
             // The last argument false moves the item; true in the next case drops a copy, as
             // --copy does.
             ASSERT_TRUE(w.treeActions().dropItem(child(&d, "Sputtering"), child(&d, "Folder"), false));
         },
         "move FILE " + shellQuoted(doc + "\\Sputtering") + " --to " + shellQuoted(doc + "\\Folder") +
             " --out OUT"},
        {"drag a copy of the chart onto the inner folder",
         [](MainWindow& w, TExperimentItem& d) {
             ASSERT_TRUE(w.treeActions().dropItem(child(&d, "Au 4f overview"), child(child(&d, "Folder"), "Inner [1] folder"), true));
         },
         "move FILE " + shellQuoted(doc + "\\Au 4f overview") + " --to " +
             shellQuoted(doc + "\\[Folder]\\Inner [1] folder") + " --copy --out OUT"},
        {"Alt+Down on Sputtering and the chart",
         [](MainWindow& w, TExperimentItem& d) {
             w.setSelection({child(&d, "Sputtering"), child(&d, "Au 4f overview")}, child(&d, "Sputtering"));
             // false moves the selected siblings down, as the batch tool's --down does.
             w.treeActions().moveSelectedSiblings(false);
         },
         "move FILE " + shellQuoted(doc + "\\Sputtering") + " " + shellQuoted(doc + "\\Au 4f overview") +
             " --down --out OUT"},
    };

    // The batch tool runs from the test folder, so the relative clip file names are written and
    // read there.
    const std::string cliStart = "cd " + shellQuoted(core.folder().string()) + " && XDG_CONFIG_HOME=" +
                                 shellQuoted(core.folder().string()) + " XDG_DATA_HOME=" +
                                 shellQuoted(core.folder().string()) + " " + test::cliProgram() + " ";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const fs::path byWindow = core.folder() / ("window" + std::to_string(n) + ".exp");
        const fs::path byCli = core.folder() / ("cli" + std::to_string(n) + ".exp");
        {
            MainWindow window(core.workspace());
            window.setPrompter(&prompter);
            window.openFiles({QString::fromStdString(kDocument.string())}, 0, false);
            ASSERT_EQ(window.model().roots().size(), 1u);
            TExperimentItem& document = *window.model().roots().front();
            const fs::path before = core.folder() / ("before" + std::to_string(n) + ".exp");
            const fs::path undone = core.folder() / ("undone" + std::to_string(n) + ".exp");
            // The document is saved before the action so that the save after undo can be compared
            // with it.
            ASSERT_TRUE(window.saveItemTo(document, QString::fromStdString(before.string())));
            const std::size_t steps = core.workspace().historyOf(document).count();
            c.inWindow(window, document);
            // Each action counts as one step, even a paste or move of two items.
            EXPECT_EQ(core.workspace().historyOf(document).count(), steps + 1);
            QString error;
            ASSERT_TRUE(window.saveItemTo(document, QString::fromStdString(byWindow.string()), TSaveForm::text, &error))
                << error.toStdString();
            // One undo takes it all back.
            window.undo();
            ASSERT_TRUE(window.saveItemTo(document, QString::fromStdString(undone.string())));
            EXPECT_EQ(versionMaskedFile(undone), versionMaskedFile(before));
            window.closeDocument(&document, false);
            window.setPrompter(nullptr);
        }
        std::string command = c.cli;
        // Every occurrence is replaced, since CLIP appears twice in the copy-and-paste cases; the
        // search resumes after the inserted text. The trailing space keeps "CLI " from matching
        // inside "CLIP", and "CLI " goes first.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"CLI ", test::cliProgram() + " "},
                                       {"FILE", shellQuoted(kDocument.string())},
                                       {"CLIP", "clip" + std::to_string(n) + ".txt"},
                                       {"OUT", shellQuoted(byCli.string())}})
            for (std::size_t at = command.find(from); at != std::string::npos; at = command.find(from, at + to.size()))
                command.replace(at, from.size(), to);
        const CliResult r = runCommandLine(cliStart + command + " 2>&1");
        ASSERT_EQ(r.status, 0) << command << "\n" << r.out;
        ASSERT_TRUE(fs::exists(byWindow));
        EXPECT_EQ(versionMaskedFile(byWindow), versionMaskedFile(byCli));
        // The tool's output must differ from the fixture, so a command that changed nothing cannot
        // pass.
        EXPECT_NE(versionMaskedFile(byCli), versionMaskedFile(kDocument));
    }
}
