// The scan views' actions in the window and ordexa-cli scan-process and scan-setup on the same map: the
// saved documents are the same bytes, and each action is one step the window takes back.
#include "data/CommandStack.h"
#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"
#include "support/TextLines.h"
#include "ui/MainWindow.h"
#include "ui/ScanRegionView.h"
#include "ui/ScanSetupView.h"
#include "ui/ScanView.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ScanWindowSupport.h"
#include "ui/QtTestApp.h"

#include <functional>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

// The map both programs start from: the window opens it, the batch tool reads it by path, and each
// case's last check shows the tool's output differs from it, so the action changed something.
const fs::path kMap = fs::path(test::fixtures()) / "scans" / "map-acq.xpd";

// A file's bytes without the line naming this build's version.
std::string withoutVersion(const fs::path& file) {
    // Builds the text line by line, keeping each line that does not begin with "Ordexaversion="
    // (rfind at 0 is a prefix test) and ending each kept line with a single "\n", so two files
    // that differ only in that line compare equal.
    std::string text;
    for (const std::string& line : splitLines(readFileBytes(file)))
        if (line.rfind("Ordexaversion=", 0) != 0)
            text += line + "\n";
    return text;
}

// Aims the operation at the scan's current region and point (reg, pol, az); value2 stays 0 for
// operations taking one value. For example, gaussSmooth with 0.5 gives value 0.5 and value2 0.
TScanSpectraOperation operation(const TXPD& scan, TScanSpectraOp op, double value, double value2 = 0) {
    TScanSpectraOperation o;
    o.op = op;
    o.region = scan.reg;
    o.pol = scan.pol;
    o.az = scan.az;
    o.value = value;
    o.value2 = value2;
    return o;
}

} // namespace

TEST(SameScanEditsInBothPrograms, TheScanViewsAndTheBatchToolSaveTheSameScan) {
    qtApp();
    TestCore core("same-scan-edits");
    ScriptedPrompter prompter;

    struct Case {
        const char* name;
        // Returns whether the view carried the action out; on false the case fails and prints the
        // prompter's last message.
        std::function<bool(ScanView&, TXPD&)> inWindow;
        // ordexa-cli's arguments after the program's name; FILE and OUT are filled in.
        std::string cli;
    };
    const Case cases[] = {
        {"smooth the region's spectra",
         [](ScanView& v, TXPD& s) {
             return v.regionView()->runOperation(operation(s, TScanSpectraOp::gaussSmooth, 0.5));
         },
         "scan-process FILE '' smooth 0.5 --out OUT"},
        {"a range at one point",
         [](ScanView& v, TXPD& s) {
             // pol and az are set so the range goes to point (1, 2), the point the batch tool gets
             // as --point 1 2.
             TScanSpectraOperation o = operation(s, TScanSpectraOp::setRange, 88.6, 89.8);
             o.pol = 1;
             o.az = 2;
             return v.regionView()->runOperation(o);
         },
         "scan-process FILE '' set-range 88.6 89.8 --point 1 2 --out OUT"},
        {"offset the region's spectra to zero",
         [](ScanView& v, TXPD& s) {
             return v.regionView()->runOperation(operation(s, TScanSpectraOp::offsetToZero, 0));
         },
         "scan-process FILE '' offset-to-zero --out OUT"},
        {"the polar axis's caption",
         [](ScanView& v, TXPD&) { return v.regionView()->renameAxis(true, "Theta"); },
         "scan-setup FILE '' --polar-title Theta --out OUT"},
        {"Clear",
         [](ScanView& v, TXPD&) {
             // clear() returns nothing, so the case reports success itself.
             v.setupView()->clear();
             return true;
         },
         "scan-setup FILE '' --clear --out OUT"},
    };
    // Both XDG folders point into the test's folder, so the batch tool's settings and data come
    // from there and not from the user's.
    const std::string cliStart = "XDG_CONFIG_HOME='" + core.folder().string() + "' XDG_DATA_HOME='" +
                                 core.folder().string() + "' " + test::cliProgram() + " ";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const fs::path byWindow = core.folder() / ("window" + std::to_string(n) + ".xpd");
        const fs::path byCli = core.folder() / ("cli" + std::to_string(n) + ".xpd");
        {
            // A new window for each case, so one case's edits do not carry into the next; it is
            // destroyed at the end of this block.
            MainWindow window(core.workspace());
            window.setPrompter(&prompter);
            window.resize(1400, 900);
            TXPD* scan = nullptr;
            ScanView* view = showScanOf(window, kMap, scan);
            ASSERT_NE(view, nullptr);
            // The window opens the scan into a document of its own; the scan is what both save.
            TExperimentItem& document = *window.model().roots().front();
            // Opening the views changed nothing that would become a step of its own.
            view->commitEdits();
            // The scan is saved before the action and again after undo; the two must match apart
            // from the version line, which shows that undo restores the scan.
            const fs::path before = core.folder() / ("before" + std::to_string(n) + ".xpd");
            const fs::path undone = core.folder() / ("undone" + std::to_string(n) + ".xpd");
            ASSERT_TRUE(window.saveItemTo(*scan, QString::fromStdString(before.string())));
            // The history count before the action, so the check after it can require exactly one
            // new step.
            const std::size_t steps = core.workspace().historyOf(document).count();
            ASSERT_TRUE(c.inWindow(*view, *scan))
                << (prompter.messages.empty() ? "" : prompter.messages.back());
            EXPECT_EQ(core.workspace().historyOf(document).count(), steps + 1);
            QString error;
            // Saved as text, the form the batch tool writes here since its commands carry no
            // --binary.
            ASSERT_TRUE(
                window.saveItemTo(*scan, QString::fromStdString(byWindow.string()), TSaveForm::text, &error))
                << error.toStdString();
            window.undo();
            ASSERT_TRUE(window.saveItemTo(*scan, QString::fromStdString(undone.string())));
            EXPECT_EQ(withoutVersion(undone), withoutVersion(before));
            window.closeDocument(&document, false);
            window.setPrompter(nullptr);
        }
        std::string command = c.cli;
        // FILE and OUT are each replaced once with a quoted path; each case's command names each
        // of them exactly once.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"FILE", "'" + kMap.string() + "'"},
                                       {"OUT", "'" + byCli.string() + "'"}})
            command.replace(command.find(from), from.size(), to);
        // stderr is merged into stdout, so a failing command's message shows in the assertion's
        // output.
        const CliResult r = runCommandLine(cliStart + command + " 2>&1");
        ASSERT_EQ(r.status, 0) << command << "\n" << r.out;
        EXPECT_EQ(withoutVersion(byWindow), withoutVersion(byCli));
        EXPECT_NE(withoutVersion(byCli), withoutVersion(kMap));
    }
}
