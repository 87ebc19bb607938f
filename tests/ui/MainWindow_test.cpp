// The main window's documents, progress and closing on the offscreen platform: saving never loses
// the previous file, documents opened twice are not saved, failed loads are reported, Escape breaks
// off a long load while other input waits, dropped folders open without messages, and closing is
// refused while the analyzer is connected.
#include "support/Config.h"
#include "data/ExperimentFolder.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"
#include "ui/FileTypeRegistration.h"
#include "ui/ItemView.h"
#include "ui/DocumentActions.h"
#include "ui/MainWindow.h"
#include "ui/TreeActions.h"
#include "ui/ProgressDisplay.h"
#include "ui/logic/DesktopIntegration.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "ui/QtTestApp.h"

#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include <fstream>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Builds and saves a document titled `title` with `regions` regions named R0, R1 and so on, each
// holding two points; for regions = 2 that is R0 with (100, 0) and (101, 1) and R1 with (100, 1)
// and (101, 2). It returns the path so a call can sit inside openFiles.
std::filesystem::path writeDocument(const std::filesystem::path& file, const std::string& title,
                                    int regions) {
    TExperimentFile doc;
    doc.Title = title;
    for (int i = 0; i < regions; ++i) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = "R" + std::to_string(i);
        r->DispData.add(100, i);
        r->DispData.add(101, i + 1);
        doc.addChild(std::move(r));
    }
    doc.saveToTxtFile(file);
    return file;
}

// Matches substrings, not whole texts, because the window's messages carry more text than a test
// pins down. An empty list gives false.
bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

// openFiles and saveItemTo take QStrings, so paths are passed through their std::string form.
QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Members are built in order (settings folder, prompter, window) and freed in reverse, so the
// window never outlives the prompter or the temporary settings.
struct WindowFixture {
    // qtApp() runs before the MainWindow, the first widget of the test, is built.
    WindowFixture() {
        qtApp();
        window = std::make_unique<MainWindow>(folders.workspace());
        window->setPrompter(&prompter);
    }
    // The write-failure hook is switched off with -1 here too, so a test that stops at a failed
    // ASSERT cannot leave it on for the tests after it. The prompter is detached and the window
    // freed while the settings folder still exists.
    ~WindowFixture() {
        setAtomicWriteFailureAfterBytesForTesting(-1);
        window->setPrompter(nullptr);
        window.reset();
    }
    TestCore folders;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(MainWindow, AFailedSaveKeepsThePreviousFileAndSaysSo) {
    WindowFixture f;
    const auto file = writeDocument(f.folders.folder() / "doc.exp", "Original", 2);
    const std::string before = readFileBytes(file);
    f.window->openFiles({q(file)}, 0, false);
    ASSERT_EQ(f.window->model().roots().size(), 1u);
    TExperimentItem* doc = f.window->model().roots()[0].get();
    EXPECT_EQ(doc->fileName, file);
    doc->Title = "Changed";

    // From here on, writes break off after 20 bytes. The byte-for-byte comparison shows the old
    // file survives the failed save.
    setAtomicWriteFailureAfterBytesForTesting(20);
    f.window->documentActions().saveAll();
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_TRUE(contains(f.prompter.messages, "Error while saving [Changed]: \"" + file.string() + "\"\r"));
    EXPECT_TRUE(contains(f.prompter.messages, "Some files were not saved!"));

    // Save As to a new name that fails: no file, and the document keeps its own name.
    QString error;
    const auto other = f.folders.folder() / "other.exp";
    // A failed Save As to a new name must return false, fill `error`, leave no file there and not
    // move the document to the new name.
    EXPECT_FALSE(f.window->saveItemTo(*doc, q(other), TSaveForm::text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(doc->fileName, file);
    EXPECT_FALSE(f.window->progress().running());

    // With the hook off, the same document saves without any message and its text holds the new
    // title.
    setAtomicWriteFailureAfterBytesForTesting(-1);
    f.prompter.messages.clear();
    f.window->documentActions().saveAll();
    EXPECT_TRUE(f.prompter.messages.empty());
    EXPECT_NE(readFileBytes(file).find("Title=Changed"), std::string::npos);
    // A saved document is the newest recent file.
    EXPECT_EQ(f.window->recentFiles().entries().front().path, file.string());
}

TEST(MainWindow, ABinaryScanThatWouldDropFitsIsOnlyWrittenOnAYes) {
    WindowFixture f;
    f.window->openFiles({q(std::filesystem::path(test::fixtures()) / "scans" / "map-acq.xpd")}, 0, false);
    TExperimentItem* scan = nullptr;
    for (TExperimentItem* item : f.window->model().allItems())
        if (item->kind() == ItemKind::XPD)
            scan = item;
    ASSERT_NE(scan, nullptr);
    const auto target = f.folders.folder() / "b.xpd";
    // The first question is answered No. The Yes stays queued for the second save further down.
    f.prompter.answers = {false, true};
    // `error` starts non-empty, so the test can see that declining clears it instead of leaving it
    // untouched.
    QString error = QStringLiteral("unset");
    EXPECT_FALSE(f.window->saveItemTo(*scan, q(target), TSaveForm::binary, &error));
    EXPECT_TRUE(error.isEmpty()); // declined: nothing went wrong
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_EQ(f.prompter.questions.size(), 1u);
    // rfind(..., 0) == 0 checks that the question begins with this text.
    EXPECT_EQ(f.prompter.questions[0].rfind("The binary scan form would drop the fits of 3 points of [Au(111) map]", 0),
              0u)
        << f.prompter.questions[0];
    EXPECT_TRUE(f.window->saveItemTo(*scan, q(target), TSaveForm::binary, &error));
    EXPECT_EQ(readFileBytes(target).substr(0, 6), "BINXPD");
}

TEST(MainWindow, AFileOpenedIntoTheSelectedDocumentSaysWhereItWent) {
    WindowFixture f;
    f.window->openFiles({q(writeDocument(f.folders.folder() / "doc.exp", "Doc", 1))}, 0, false);
    TExperimentItem* doc = f.window->model().roots()[0].get();
    // Selecting a child of the document makes the next opened file go into that document instead
    // of becoming a new root, so the document then has 2 children.
    f.window->selectItem(doc->child(0));
    f.window->openFiles({q(std::filesystem::path(test::fixtures()) / "regions" / "c1s.xps")}, 0, false);
    EXPECT_EQ(doc->childCount(), 2u);
    EXPECT_EQ(f.window->statusText(), QStringLiteral("c1s.xps was opened as [Doc]\\C 1s"));
}

TEST(MainWindow, MenuEntriesThatNeedADocumentWaitForOne) {
    WindowFixture f;
    // Actions are found by their exact text, mnemonic ampersands included. An absent one is a test
    // failure.
    auto entry = [&](const QString& text) -> QAction* {
        for (QAction* a : f.window->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    };
    // An empty clipboard keeps Paste disabled until the tab-separated table is put there further
    // down.
    QApplication::clipboard()->clear();
    const QStringList needSelection = {"Save &As...", "Cu&t", "&Copy", "Copy path(s)"};
    for (const QString& text : needSelection)
        EXPECT_FALSE(entry(text)->isEnabled()) << text.toStdString();
    EXPECT_FALSE(entry(QStringLiteral("&Export all fit data ..."))->isEnabled());
    EXPECT_FALSE(entry(QStringLiteral("&Paste (into)"))->isEnabled()); // nothing to paste
    EXPECT_NE(entry(QStringLiteral("Pr&int to PDF ...")), nullptr);

    f.window->openFiles({q(writeDocument(f.folders.folder() / "doc.exp", "Doc", 1))}, 0, false);
    f.window->selectItem(f.window->model().roots()[0].get());
    // Lets the window's queued updates run, so the action states reflect the new selection before
    // they are checked.
    QApplication::processEvents();
    for (const QString& text : needSelection)
        EXPECT_TRUE(entry(text)->isEnabled()) << text.toStdString();
    EXPECT_TRUE(entry(QStringLiteral("&Export all fit data ..."))->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4"));
    QApplication::processEvents();
    EXPECT_TRUE(entry(QStringLiteral("&Paste (into)"))->isEnabled());

    // Print to PDF writes the view shown as a page of a PDF file.
    f.window->show();
    f.window->updateViews();
    const auto pdf = f.folders.folder() / "view.pdf";
    // The script answers the file dialog with `pdf`. A pending count of 0 means the dialog did
    // open and was answered.
    ModalScript script({chooseFile(q(pdf))});
    entry(QStringLiteral("Pr&int to PDF ..."))->trigger();
    EXPECT_EQ(script.pending(), 0u);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(readFileBytes(pdf).substr(0, 4), "%PDF");
    // No temporary .part file may be left next to the finished PDF.
    EXPECT_FALSE(std::filesystem::exists(f.folders.folder() / "view.pdf.part"));
}

TEST(MainWindow, SaveAllRefusesDocumentsOpenedTwice) {
    WindowFixture f;
    const auto file = writeDocument(f.folders.folder() / "twice.exp", "Twice", 1);
    // The same file is given twice, so two roots share one file name.
    f.window->openFiles({q(file), q(file)}, 0, false);
    ASSERT_EQ(f.window->model().roots().size(), 2u);
    const auto modified = std::filesystem::last_write_time(file);
    // The unchanged modification time and the empty question list show that saveAll refuses before
    // asking or writing anything.
    f.window->documentActions().saveAll();
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages[0],
              "Cann't save!\rSome experiment files are opened more than once\r([Twice]: \"" + file.string() +
                  "\")");
    EXPECT_TRUE(f.prompter.questions.empty());
    EXPECT_EQ(std::filesystem::last_write_time(file), modified);
}

TEST(MainWindow, AFileThatCannotBeLoadedIsReportedAndLeavesTheRecentList) {
    WindowFixture f;
    const auto good = writeDocument(f.folders.folder() / "good.exp", "Good", 1);
    const auto bad = f.folders.folder() / "bad.exp";
    // A folder that claims one item but is followed by an unknown section, so loading it fails.
    std::ofstream(bad) << "[Folder]\r\nTitle=x\r\nItemCount=1\r\n[Nonsense]\r\n";
    // The broken file is put on the recent list first, so its removal after the failed load can be
    // seen.
    f.window->recentFiles().add(bad.string(), 1);
    // The broken file comes first, so the test also proves that loading goes on with the next
    // file.
    f.window->openFiles({q(bad), q(good)}, 0, false);
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(
        f.prompter.messages[0].rfind("Error during loading " + bad.string() + "\r\nError loading folder", 0),
        0u)
        << f.prompter.messages[0];
    ASSERT_EQ(f.window->model().roots().size(), 1u); // the next file still loads
    for (const RecentFile& r : f.window->recentFiles().entries())
        EXPECT_NE(r.path, bad.string());

    // Dropped files are recognised by content and errors stay silent; a folder is walked.
    f.prompter.messages.clear();
    std::filesystem::create_directories(f.folders.folder() / "drop" / "sub");
    writeDocument(f.folders.folder() / "drop" / "sub" / "one.exp", "Dropped", 1);
    std::filesystem::copy_file(bad, f.folders.folder() / "drop" / "broken.exp");
    // A dropped folder is walked into its subfolders: sub/one.exp opens as the second root, and
    // broken.exp fails without any message.
    f.window->documentActions().dropPaths({f.folders.folder() / "drop"});
    EXPECT_TRUE(f.prompter.messages.empty());
    ASSERT_EQ(f.window->model().roots().size(), 2u);
    EXPECT_EQ(f.window->model().roots()[1]->Title, "Dropped");
}

TEST(MainWindow, EscapeBreaksOffALongLoadAndOtherInputWaits) {
    WindowFixture f;
    // 3000 regions make the load long enough for input to be handled while it runs.
    const auto file = writeDocument(f.folders.folder() / "long.exp", "Long", 3000);
    f.window->show();
    QLineEdit other;
    other.show();
    // Keys pressed while the load runs: a letter for another widget (dropped), then Escape.
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    QCoreApplication::postEvent(f.window.get(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    f.window->openFiles({q(file)}, 0, false);

    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages[0].rfind("Error during loading " + file.string() + "\r\n", 0), 0u);
    EXPECT_NE(f.prompter.messages[0].find("User break, file not loaded!"), std::string::npos);
    EXPECT_TRUE(f.window->model().roots().empty());
    EXPECT_FALSE(f.window->progress().running());
    EXPECT_TRUE(other.text().isEmpty());
    // A break is no reason to forget the file; the next load runs to the end.
    f.window->openFiles({q(file)}, 0, false);
    ASSERT_EQ(f.window->model().roots().size(), 1u);
    EXPECT_EQ(f.window->model().roots()[0]->childCount(), 3000u);
    // The percentage is shown with one decimal, and a blank caption leaves the percentage alone.
    EXPECT_EQ(ProgressDisplay::progressText(12.25, "Loading file"), "12.2% - Loading file");
    EXPECT_EQ(ProgressDisplay::progressText(50, "  "), "50.0%");
}

TEST(MainWindow, ClosingIsRefusedWhileTheAnalyzerIsConnectedAndAsksWhenDocumentsAreOpen) {
    WindowFixture f;
    f.window->show();
    // The simulated analyzer connects without hardware, which is what makes closing refused here.
    f.window->acquisition().connectAnalyzer("Simulation");
    ASSERT_TRUE(f.window->acquisition().analyzerConnected());
    EXPECT_FALSE(f.window->close()); // even with an empty tree
    EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"Can't close while analyzer connected."});
    // Disconnecting first lets the later close calls get as far as asking about documents.
    f.window->acquisition().disconnectAnalyzer();

    f.window->openFiles({q(writeDocument(f.folders.folder() / "open.exp", "Open", 1))}, 0, false);
    // A changed document is named in the question; Cancel keeps the window.
    TExperimentItem* doc = f.window->model().roots().front().get();
    // Renumbering changes the document, so closing now asks the Save / Discard / Cancel question
    // and names it there.
    f.window->treeActions().enumerateFrom(*doc, 1, 1);
    // Only one answer is queued: the first close gets Cancel and stays open; the second gets the
    // prompter's default, Discard, and closes.
    f.prompter.saveAnswers = {SaveAnswer::Cancel};
    EXPECT_FALSE(f.window->close());
    ASSERT_EQ(f.prompter.questions.size(), 1u);
    EXPECT_NE(f.prompter.questions[0].find("[Open]"), std::string::npos) << f.prompter.questions[0];
    EXPECT_TRUE(f.window->close());
    // Closing stores the window's size under Window-Main. The default of -10000 can only come back
    // if nothing was written.
    EXPECT_NE(getDefault("Window-Main", "Width", -10000), -10000);
}

TEST(Packaging, TheInstalledFilesAreTheOnesTheProgramRegisters) {
    const std::filesystem::path packaging =
        std::filesystem::path(test::fixtures()) / ".." / ".." / "packaging";
    EXPECT_EQ(readFileBytes(packaging / "ordexa.desktop"), desktopEntryText("ordexa"));
    EXPECT_EQ(readFileBytes(packaging / "ordexa-mime.xml"), mimeInfoText());
    EXPECT_EQ(readFileBytes(packaging / "ordexa.svg"), programIconSvg());
    // A program path with a space is quoted in the Exec line.
    EXPECT_NE(desktopEntryText("/opt/my apps/ordexa").find("Exec=\"/opt/my apps/ordexa\" %F"),
              std::string::npos);
}

TEST(MainWindow, UpdateAppendBringsADocumentUpToDateAndMarksWhatChanged) {
    WindowFixture f;
    const auto file = f.folders.folder() / "lab.exp";
    {
        // The first version on disk: Day 1 holds an empty region C 1s.
        TExperimentFile doc;
        doc.Title = "Lab";
        auto folder = std::make_unique<TExperimentFolder>();
        folder->Title = "Day 1";
        auto empty = std::make_unique<TXPSRegion>();
        empty->Title = "C 1s";
        folder->addChild(std::move(empty));
        doc.addChild(std::move(folder));
        doc.saveToTxtFile(file);
    }
    f.window->openFiles({q(file)}, 0, false);
    TExperimentItem* doc = f.window->model().roots()[0].get();
    TExperimentItem* day = doc->child(0);
    // Day 1 is expanded, so the test can check that the update keeps it open.
    f.window->tree()->expand(f.window->model().indexFromItem(day));
    {
        // The newer copy: the region measured, and one more item.
        TExperimentFile newer;
        newer.Title = "Lab";
        auto folder = std::make_unique<TExperimentFolder>();
        folder->Title = "Day 1";
        auto measured = std::make_unique<TXPSRegion>();
        measured->Title = "C 1s";
        measured->DispData.add(285, 10);
        measured->DispData.add(284, 12);
        folder->addChild(std::move(measured));
        auto log = std::make_unique<TExperimentItem>();
        log->Title = "Annealing";
        folder->addChild(std::move(log));
        newer.addChild(std::move(folder));
        newer.saveToTxtFile(file);
    }
    // The merge must replace the region in place (marked Replaced), append the new item (marked
    // Added) and also mark the folder above as Replaced.
    f.window->documentActions().updateAppendFrom(doc, {q(file)}, 0);
    EXPECT_TRUE(f.prompter.messages.empty());
    ASSERT_EQ(day->childCount(), 2u);
    EXPECT_TRUE(day->child(0)->holdsData());
    EXPECT_EQ(day->child(0)->nodeState, std::set<int>{nodeStateReplaced});
    EXPECT_EQ(day->child(1)->nodeState, std::set<int>{nodeStateAdded});
    EXPECT_TRUE(day->nodeState.count(nodeStateReplaced));
    // The views see the new rows, and the folder is still open.
    const QModelIndex dayIndex = f.window->model().indexFromItem(day);
    EXPECT_EQ(f.window->model().rowCount(dayIndex), 2);
    // The model's first row under Day 1 must map to the replaced item, so views do not keep a
    // stale pointer.
    EXPECT_EQ(f.window->model().itemFromIndex(f.window->model().index(0, 0, dayIndex)), day->child(0));
    EXPECT_TRUE(f.window->tree()->isExpanded(dayIndex));

    // The next update starts by clearing the marks.
    f.window->documentActions().updateAppendFrom(doc, {}, 0);
    EXPECT_TRUE(day->child(0)->nodeState.empty());
}

TEST(MainWindow, TheItemViewRenamesAtOnceAndLetsGoOfADeletedItem) {
    WindowFixture f;
    f.window->openFiles({q(writeDocument(f.folders.folder() / "view.exp", "View", 2))}, 0, false);
    TExperimentItem* doc = f.window->model().roots()[0].get();
    f.window->selectItem(doc);
    f.window->updateViews();
    auto* view = qobject_cast<ItemView*>(f.window->currentView());
    ASSERT_NE(view, nullptr);
    // Each keystroke renames at once: the item's title and the tree's label both read "View 2"
    // without any confirming step.
    QTest::keyClicks(view->titleEdit(), " 2");
    EXPECT_EQ(doc->Title, "View 2");
    EXPECT_EQ(f.window->model().indexFromItem(doc).data().toString(), "View 2");
    // The notes text is split at line breaks into one list entry per line.
    view->notesSource()->setPlainText("first\nsecond");
    EXPECT_EQ(doc->Notes, (StringList{"first", "second"}));

    // Closing the document takes the view with it.
    ASSERT_TRUE(f.window->closeDocument(doc, false));
    EXPECT_EQ(f.window->currentView(), nullptr);
    EXPECT_EQ(f.window->dispItem(), nullptr);
}

TEST(Packaging, RegisteringWritesTheUsersDesktopFilesOrSaysItCannot) {
    TempFolder home("datahome");
    QString error;
    // The Exec line is unquoted here because this path has no space.
    ASSERT_TRUE(registerFileTypes(q(home.path()), "/opt/ordexa/bin/ordexa", &error)) << error.toStdString();
    EXPECT_NE(readFileBytes(home / "applications" / "ordexa.desktop").find("Exec=/opt/ordexa/bin/ordexa %F"),
              std::string::npos);
    EXPECT_EQ(readFileBytes(home / "mime" / "packages" / "ordexa.xml"), mimeInfoText());
    EXPECT_TRUE(std::filesystem::exists(home / "icons" / "hicolor" / "scalable" / "apps" / "ordexa.svg"));

    // A data folder that cannot exist: a file stands where a folder should be.
    std::ofstream(home / "blocked") << "x";
    EXPECT_FALSE(registerFileTypes(q(home / "blocked" / "share"), "/opt/ordexa/bin/ordexa", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A region of a spectrum set has no parent link; the set and the folders above it are still known to
// hold it while it is measured on its own, so none of them can be deleted or closed under the worker.
TEST(MainWindow, TheItemsAboveARegionOfASetMeasuredAloneCannotBeDeleted) {
    WindowFixture f;
    f.window->show();
    auto doc = std::make_unique<TExperimentFile>();
    doc->Title = "Doc";
    auto folder = std::make_unique<TExperimentFolder>();
    folder->Title = "Folder";
    auto set = std::make_unique<TXPS>();
    set->Title = "Set";
    // The region goes into the set's Regions list, not under addChild, so the region has no parent
    // link to the set.
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Long";
    // A scan from 300 to 280 eV in steps of -0.05 (400 steps), with dwell 5 and 50 sweeps, so the
    // run is still going while the deletes are tried.
    region->EStart = 300;
    region->EEnd = 280;
    region->EStep = -0.05;
    region->Dwell = 5;
    region->Sweeps = 50;
    TXPSRegion* measured = region.get();
    set->Regions.push_back(std::move(region));
    TXPS* setPtr = set.get();
    folder->addChild(std::move(set));
    TExperimentItem* folderPtr = doc->addChild(std::move(folder));
    // The document is added to the model directly, without any file behind it.
    TExperimentItem* docPtr = f.window->model().addRoot(std::move(doc));

    AcquisitionControl& acq = f.window->acquisition();
    acq.connectAnalyzer("Simulation");
    f.window->selectItem(measured);
    acq.start();
    // Waits up to 5 s for the worker to start before anything is deleted.
    QTRY_VERIFY_WITH_TIMEOUT(acq.acqState() >= AcqState::Running, 5000);
    // Deleting the set or the folder above the measured region must both be refused.
    for (TExperimentItem* above : {static_cast<TExperimentItem*>(setPtr), folderPtr}) {
        f.window->selectItem(above);
        f.window->deleteSelected();
        EXPECT_TRUE(f.window->model().contains(above)) << above->Title;
    }
    EXPECT_FALSE(f.window->closeDocument(docPtr, false));
    // Three messages in all: one for each refused delete and one for the refused close.
    EXPECT_EQ(f.prompter.messages.size(), 3u);
    EXPECT_EQ(setPtr->Regions.size(), 1u);
    acq.stop();
    // The worker must reach Idle (given up to 30 s) before the analyzer is disconnected.
    QTRY_COMPARE_WITH_TIMEOUT(acq.acqState(), AcqState::Idle, 30000);
    acq.disconnectAnalyzer();
}
