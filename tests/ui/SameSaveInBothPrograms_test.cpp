// A lone region saved from the window's Save As and by ordexa-cli convert: every file the region may go
// to (text and binary region file, text and binary document), the same bytes from both, and the binary
// forms' loss asked (window) or refused (batch tool) with the same sentence.
#include "data/XPSRegion.h"
#include "support/TextLines.h"
#include "ui/DocumentActions.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/FileForms.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "SavedText.h"
#include "ui/QtTestApp.h"

#include <QFileDialog>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

const fs::path kRegion = fs::path(test::fixtures()) / "regions" / "c1s.xps";

} // namespace

TEST(SameSaveInBothPrograms, ALoneRegionGoesToEveryFileWithTheSameBytes) {
    qtApp();
    TestCore core("same-save");
    ScriptedPrompter prompter;
    MainWindow window(core.workspace());
    window.setPrompter(&prompter);
    window.openFiles({QString::fromStdString(kRegion.string())}, 0, false);
    ASSERT_EQ(window.model().roots().size(), 1u);
    // The window puts the region into an experiment made for it; Save As writes the region alone.
    TExperimentItem& region = *window.model().roots().front()->child(0);
    ASSERT_EQ(region.kind(), ItemKind::Region);

    const std::vector<TSaveChoice> choices = saveChoicesFor(region);
    ASSERT_EQ(choices.size(), 4u);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const TSaveChoice& c = choices[i];
        SCOPED_TRACE(c.caption);
        const fs::path byWindow = core.folder() / ("window" + std::to_string(i) + "." + c.extension);
        const fs::path byCli = core.folder() / ("cli" + std::to_string(i) + "." + c.extension);
        const bool binary = c.form == TSaveForm::binary;

        prompter.questions.clear();
        prompter.answers = {true};
        {
            ModalScript script({[&](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                ASSERT_NE(d, nullptr);
                d->selectNameFilter(QString::fromStdString(c.caption));
                d->selectFile(QString::fromStdString(byWindow.string()));
                QMetaObject::invokeMethod(d, "accept");
            }});
            EXPECT_TRUE(window.documentActions().saveAs(&region));
            EXPECT_EQ(script.pending(), 0u);
        }
        const std::string cli = "XDG_CONFIG_HOME='" + core.folder().string() + "' XDG_DATA_HOME='" +
                                core.folder().string() + "' " + test::cliProgram() + " convert '" + kRegion.string() + "' '" + byCli.string() + "'" +
                                (binary ? " --binary" : "");
        const CliResult refused = runCommandLine(cli + " 2>&1");
        if (binary) {
            // The colours are lost: the window asked, the batch tool refused, in the same words.
            ASSERT_EQ(prompter.questions.size(), 1u);
            const std::string sentence = prompter.questions[0].substr(0, prompter.questions[0].find('\r'));
            EXPECT_EQ(refused.status, 1);
            EXPECT_NE(refused.out.find(sentence), std::string::npos) << refused.out << "\n" << sentence;
            ASSERT_EQ(runCommandLine(cli + " --lossy").status, 0);
        } else {
            EXPECT_TRUE(prompter.questions.empty());
            ASSERT_EQ(refused.status, 0) << refused.out;
        }
        ASSERT_TRUE(fs::exists(byWindow));
        EXPECT_EQ(versionMaskedFile(byWindow), versionMaskedFile(byCli));
    }
    // Nothing of this changed the tree: the region is still in its experiment.
    EXPECT_EQ(region.parent(), window.model().roots().front().get());
    window.setPrompter(nullptr);
}
