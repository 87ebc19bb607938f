// The tree commands in the window: cut and paste undone to the byte, the marks and questions of
// changed documents, Paste of a table through the import dialog, an "OK to all" batch of files,
// rename, conversion to a parameter-resolved scan, the selection during a drag, "Set to all items".
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/StringListFile.h"
#include "support/TextLines.h"
#include "formats/ITXImport.h"
#include "ui/MainWindow.h"
#include "ui/TreeActions.h"
#include "formats/FolderToPreConversion.h"
#include "ui/DetectorNLCorrectionForm.h"
#include "ui/FolderConversionForm.h"
#include "ui/ItemView.h"
#include "ui/MergeForm.h"
#include "ui/MultiSetForm.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"
#include "ModalScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest/QTest>

#include <cstdlib>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Converts a path through its narrow std::string form.
QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Doc { A { A.0, A.1, A.sub { A.sub.0 } }, B { B.0 } } saved as `file`.
std::filesystem::path writeTree(const std::filesystem::path& file, const std::string& title) {
    // Builds the document in memory and returns the path, so the call can be passed straight to
    // Window::open. Region A.i has the points x = 280..283 with y = 10k + i: A.0 holds 0, 10, 20,
    // 30 and A.1 holds 1, 11, 21, 31. B.0 holds the same values as A.0.
    TExperimentFile doc;
    doc.Title = title;
    for (const char* folderTitle : {"A", "B"}) {
        auto folder = std::make_unique<TExperimentFolder>();
        folder->Title = folderTitle;
        // A gets two regions and B one.
        for (int i = 0; i < (folderTitle[0] == 'A' ? 2 : 1); ++i) {
            auto r = std::make_unique<TXPSRegion>();
            r->Title = std::string(folderTitle) + "." + std::to_string(i);
            // Each region also has a note, so the byte comparisons after undo cover notes as well.
            r->Notes = {"note of " + r->Title};
            for (int k = 0; k < 4; ++k)
                r->DispData.add(280 + k, 10 * k + i);
            folder->addChild(std::move(r));
        }
        // The sub-folder is added after A's regions, so A's children sit at 0: A.0, 1: A.1 and 2:
        // A.sub. A.sub.0 has a single point, so A as a whole has no common energy range.
        if (folderTitle[0] == 'A') {
            auto sub = std::make_unique<TExperimentFolder>();
            sub->Title = "A.sub";
            auto r = std::make_unique<TXPSRegion>();
            r->Title = "A.sub.0";
            r->DispData.add(1, 2);
            sub->addChild(std::move(r));
            folder->addChild(std::move(sub));
        }
        doc.addChild(std::move(folder));
    }
    doc.saveToTxtFile(file);
    return file;
}

// The import dialog's part in a test: "OK" (or "OK to all") with every Y column, as a user who
// accepts the offered columns would; the window's own dialog is put back afterwards.
struct ScriptedImportDialog : IImportDialog {
    bool okToAll = false;
    int shown = 0;
    std::string lastFile;
    IImportDialog* previous = nullptr;
    // The dialog in place is saved before this one replaces it, and the destructor puts it back. A
    // second install would save this object as the previous dialog.
    void install() {
        previous = itxImport().dialog();
        itxImport().setDialog(this);
    }
    ~ScriptedImportDialog() override { itxImport().setDialog(previous); }
    // Accepts the offered columns as a user would, copying okToAll into the import before accept.
    // It returns true only when accept left a result item.
    bool execute(TITXImport& import) override {
        ++shown;
        lastFile = import.filename;
        import.selectAllY();
        import.add();
        import.okToAll = okToAll;
        import.accept();
        return import.resultExpItem != nullptr;
    }
    // Reads the system clipboard, so paste tests supply their data through
    // QApplication::clipboard.
    std::optional<std::string> clipboardText() override {
        return QApplication::clipboard()->text().toStdString();
    }
};

struct Window {
    // The test application exists before the main window is built.
    Window() {
        qtApp();
        window = std::make_unique<MainWindow>(core.workspace());
        // Questions and messages go to the scripted prompter. Tests read them back and set the
        // answers in advance.
        window->setPrompter(&prompter);
        window->show();
    }
    // A test may have reset the window itself. Otherwise the prompter is detached first, so
    // nothing during teardown is sent to it.
    ~Window() {
        if (window)
            window->setPrompter(nullptr);
        window.reset();
    }
    // Assumes that opening one file appends exactly one root, and returns that root.
    TExperimentItem* open(const std::filesystem::path& file) {
        window->openFiles({q(file)}, 0, false);
        return window->model().roots().back().get();
    }
    // The first item becomes the current one, so items must not be empty.
    void select(const std::vector<TExperimentItem*>& items) { window->setSelection(items, items.front()); }
    // Saves the document as text into the test folder and reads it back. Comparing two such
    // results checks that undo restores the file exactly, byte for byte.
    std::string savedBytes(TExperimentItem& doc, const std::string& name) {
        const std::filesystem::path file = core.folder() / name;
        QString error;
        EXPECT_TRUE(window->saveItemTo(doc, q(file), TSaveForm::text, &error)) << error.toStdString();
        return readFileBytes(file);
    }
    // Members are destroyed in reverse order: the window goes first and the core it works on goes
    // last.
    TestCore core{"tree-window"};
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(TreeWindow, CutAFolderWithASelectedChildPasteItElsewhereAndUndoBothToTheSameBytes) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    // The baseline is the document as loaded, before any edit.
    const std::string before = w.savedBytes(*doc, "before.exp");
    EXPECT_FALSE(w.window->isChanged(*doc));
    TExperimentItem* a = doc->child(0);
    TExperimentItem* b = doc->child(1);

    // The folder and its sub-folder, both selected.
    w.select({a, a->child(2)});
    // Both the folder and A.sub (child 2) are selected.
    ASSERT_EQ(w.window->selectedItems().size(), 2u);
    // The tree gets the focus, so the cut acts on its selection as a user's shortcut would.
    w.window->tree()->setFocus();
    w.window->treeActions().cutSelected();
    // Only B is left in the document.
    ASSERT_EQ(doc->childCount(), 1u);
    // The sub-folder is on the clipboard once, inside its folder only.
    const std::string clip = QApplication::clipboard()->text().toStdString();
    // Counts occurrences of A.sub.0's title line. One means the selected sub-folder was not copied
    // a second time on its own.
    std::size_t sections = 0;
    for (std::size_t at = clip.find("Title=A.sub.0"); at != std::string::npos; at = clip.find("Title=A.sub.0", at + 1))
        ++sections;
    EXPECT_EQ(sections, 1u);
    EXPECT_TRUE(w.window->isChanged(*doc));
    EXPECT_TRUE(w.window->windowTitle().contains(QStringLiteral(" *"))) << w.window->windowTitle().toStdString();

    // Paste without "after" appends to the selected folder, so B holds B.0, then A.
    w.select({b});
    w.window->treeActions().paste(false);
    ASSERT_EQ(b->childCount(), 2u);
    EXPECT_EQ(b->child(1)->Title, "A");
    EXPECT_EQ(b->child(1)->childCount(), 3u);

    // Undo takes the steps back in reverse order: the paste first, then the cut.
    w.window->undo(); // the paste
    EXPECT_EQ(b->childCount(), 1u);
    w.window->undo(); // the cut
    ASSERT_EQ(doc->childCount(), 2u);
    // The very same folder object returns at index 0, not a copy of it.
    EXPECT_EQ(doc->child(0), a);
    EXPECT_FALSE(w.window->isChanged(*doc));
    EXPECT_EQ(w.savedBytes(*doc, "after.exp"), before);
}

TEST(TreeWindow, PasteAfterPutsRegionsRightBehindInReverseOrderAndDeleteAsksOnce) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    TExperimentItem* a = doc->child(0);
    // Copies A.0 and A.1, then pastes "after" B.0. Each item is placed right behind the target, so
    // B becomes B.0, A.1, A.0.
    w.select({a->child(0), a->child(1)});
    w.window->tree()->setFocus();
    w.window->treeActions().copySelected();
    w.select({doc->child(1)->child(0)});
    w.window->treeActions().paste(true);
    TExperimentItem* b = doc->child(1);
    ASSERT_EQ(b->childCount(), 3u);
    EXPECT_EQ(b->child(1)->Title, "A.1");
    EXPECT_EQ(b->child(2)->Title, "A.0");

    // A folder with its selected sub-folder and another folder: one question; the sub-folder goes
    // with its folder, not on its own.
    w.prompter.questions.clear();
    w.select({a, a->child(2), doc->child(1)});
    ASSERT_EQ(w.window->selectedItems().size(), 3u);
    w.window->deleteSelected();
    ASSERT_EQ(w.prompter.questions.size(), 1u);
    // rfind at position 0 checks that the question starts with this text.
    EXPECT_EQ(w.prompter.questions[0].rfind("Are you sure to delete all this items from memory?", 0), 0u);
    EXPECT_EQ(doc->childCount(), 0u);
    // One undo restores both folders, A.sub and its child included.
    w.window->undo();
    ASSERT_EQ(doc->childCount(), 2u);
    EXPECT_EQ(doc->child(0)->childCount(), 3u);
    EXPECT_EQ(doc->child(0)->child(2)->childCount(), 1u);
}

TEST(TreeWindow, ClosingNamesExactlyTheChangedDocuments) {
    Window w;
    TExperimentItem* one = w.open(writeTree(w.core.folder() / "one.exp", "One"));
    w.open(writeTree(w.core.folder() / "two.exp", "Two"));
    // Nothing changed: no question.
    EXPECT_TRUE(w.window->changedDocuments().empty());
    w.select({one->child(1)});
    // Enumerating from 1 in steps of 1 retitles One's children with a number prefix, which changes
    // only One.
    w.window->treeActions().enumerateFrom(*one, 1, 1);
    EXPECT_EQ(one->child(0)->Title, "1 - A");
    ASSERT_EQ(w.window->changedDocuments(), std::vector<TExperimentItem*>{one});

    w.prompter.questions.clear();
    // The answers are used in order. Cancel makes the first close fail and Discard lets the second
    // succeed, and only One is named in the question.
    w.prompter.saveAnswers = {SaveAnswer::Cancel, SaveAnswer::Discard};
    EXPECT_FALSE(w.window->close());
    ASSERT_EQ(w.prompter.questions.size(), 1u);
    EXPECT_NE(w.prompter.questions[0].find("[One]"), std::string::npos);
    EXPECT_EQ(w.prompter.questions[0].find("[Two]"), std::string::npos);
    EXPECT_TRUE(w.window->close());
}

TEST(TreeWindow, PasteOfATableGoesThroughTheImportDialogAndPlainWordsPasteNothing) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    w.select({doc->child(1)});
    w.window->tree()->setFocus();

    // A single line of words is no table: nothing is added and the user is told.
    QApplication::clipboard()->setText(QStringLiteral("just some words\r\n"));
    w.window->treeActions().paste(false);
    EXPECT_EQ(doc->child(1)->childCount(), 1u);
    ASSERT_FALSE(w.prompter.messages.empty());
    EXPECT_EQ(w.prompter.messages.back(), "Nothing to paste");

    // A tab-separated table with a header line and three data rows.
    QApplication::clipboard()->setText(QStringLiteral("energy\tcounts\r\n1\t10\r\n2\t20\r\n3\t30\r\n"));
    // The scripted dialog is installed only for the table paste. Its destructor at the end of the
    // test puts the window's own dialog back.
    ScriptedImportDialog dialog;
    dialog.install();
    w.window->treeActions().paste(false);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.lastFile, "Pasted from clipboard");
    TExperimentItem* b = doc->child(1);
    ASSERT_EQ(b->childCount(), 2u);
    // The pasted region (or the folder the import made) holds the three points.
    TExperimentItem* pasted = b->child(1);
    // The import may make a folder instead of a region; its first child is then the region
    // checked.
    if (pasted->kind() != ItemKind::Region && pasted->childCount() > 0)
        pasted = pasted->child(0);
    ASSERT_EQ(pasted->kind(), ItemKind::Region);
    // Three points: the header line is not counted as one.
    EXPECT_EQ(static_cast<TXPSRegion*>(pasted)->DispData.N(), 3);
    w.window->undo();
    EXPECT_EQ(doc->child(1)->childCount(), 1u);
}

TEST(TreeWindow, ThreeTablesOpenedTogetherAreOneOkToAllBatch) {
    Window w;
    QStringList files;
    // Three files, t0.dat to t2.dat, each with the header x, y, z and four rows.
    for (int k = 0; k < 3; ++k) {
        const std::filesystem::path file = w.core.folder() / ("t" + std::to_string(k) + ".dat");
        StringList lines{"x\ty\tz"};
        for (int i = 0; i < 4; ++i)
            lines.push_back(std::to_string(i) + "\t" + std::to_string(10 * i + k) + "\t" + std::to_string(i * i));
        SaveStringList_UTF8(lines, file);
        files << q(file);
    }
    ScriptedImportDialog dialog;
    dialog.okToAll = true;
    dialog.install();
    // All three are opened in one call, which makes them one batch for "OK to all".
    w.window->openFiles(files, 0, false);
    // The first file asks; "OK to all" answers for the other two.
    EXPECT_EQ(dialog.shown, 1);
    // Each file became a folder of its own with the same columns as regions.
    std::vector<std::size_t> counts;
    // Picks the folders titled like the files: "t0.dat" is six characters and starts with "t".
    for (TExperimentItem* item : w.window->model().allItems())
        if (item->kind() == ItemKind::Folder && item->Title.size() == 6 && item->Title.rfind("t", 0) == 0)
            counts.push_back(item->childCount());
    ASSERT_EQ(counts.size(), 3u);
    // selectAllY in the scripted dialog takes x as well, so all three columns become regions.
    EXPECT_EQ(counts[0], 3u); // every column offered as Y

    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
}

TEST(TreeWindow, TheMergeDialogMarksBothScansAndMergesAsOneUndoStep) {
    Window w;
    // The same fixture is copied twice, so the destination and the source start identical.
    const std::filesystem::path fixture = std::filesystem::path(test::fixtures()) / "scans" / "map-acq.xpd";
    std::filesystem::copy_file(fixture, w.core.folder() / "dst.xpd");
    std::filesystem::copy_file(fixture, w.core.folder() / "src.xpd");
    w.window->openFiles({q(w.core.folder() / "dst.xpd"), q(w.core.folder() / "src.xpd")}, 0, false);
    std::vector<TExperimentItem*> scans;
    for (TExperimentItem* item : w.window->model().allItems())
        if (item->kind() == ItemKind::XPD)
            scans.push_back(item);
    ASSERT_EQ(scans.size(), 2u);
    // The first scan in the model's order is used as the destination.
    auto& dst = static_cast<TXPD&>(*scans[0]);
    TExperimentItem* src = scans[1];
    const std::string title = dst.Title;
    StringList before;
    dst.saveToStringList(before);
    ASSERT_NE(dst.getWaveByIndex(0, 0, 0), nullptr);
    // The first point of the first wave, kept to check the merged and the undone values.
    const double y0 = dst.getWaveByIndex(0, 0, 0)->Y[0];
    {
        // The merge is carried out by the workspace, and the callback reports success.
        TMergeForm form(dst, w.window->model(),
                        [&](const TXPD& source, const TScanMerge& merge) {
                            w.core.workspace().mergeScans(dst, source, merge);
                            return true;
                        },
                        w.window.get());
        form.show();
        // Events are processed so showing the form has taken effect before the marks are checked.
        QApplication::processEvents();
        // While the form is open the destination carries " [DST]" in its title and node state 1.
        EXPECT_EQ(dst.Title, title + " [DST]");
        EXPECT_TRUE(dst.nodeState.count(1));
        // Process stays disabled until a source is chosen.
        EXPECT_FALSE(form.processButton()->isEnabled());
        form.choose(src);
        EXPECT_EQ(form.message()->text(), QStringLiteral("Process all regions of destination and selected"));
        // Choosing the source marks it with node state 3 and sets the message.
        EXPECT_TRUE(src->nodeState.count(3));
        form.takeRangeFrom(src);
        EXPECT_EQ(form.field(4)->text(), QStringLiteral("4"));
        // A non-numeric field disables Process; valid numbers in fields 0 and 1 enable it again.
        form.field(1)->setText(QStringLiteral("x"));
        EXPECT_FALSE(form.processButton()->isEnabled());
        form.field(1)->setText(QStringLiteral("1"));
        form.field(0)->setText(QStringLiteral("1"));
        ASSERT_TRUE(form.processButton()->isEnabled());
        // A screenshot is saved only when the variable names a file.
        if (const char* shot = std::getenv("ORDEXA_MERGE_SHOT"))
            form.grab().save(QString::fromLocal8Bit(shot));
        // The form is destroyed at the closing brace, which takes the marks away.
        form.process();
    }
    // The marks are gone with the dialog; the merge is one step of undo.
    EXPECT_EQ(dst.Title, title);
    EXPECT_FALSE(dst.nodeState.count(1));
    EXPECT_FALSE(src->nodeState.count(3));
    // Merging an identical scan doubles the first point. On failure the last message is printed.
    EXPECT_DOUBLE_EQ(dst.getWaveByIndex(0, 0, 0)->Y[0], 2 * y0) << (w.prompter.messages.empty() ? std::string("no message") : w.prompter.messages.back());
    // Undo follows the document of the selected item, so the destination is selected first.
    w.window->selectItem(&dst);
    w.window->undo();
    StringList back;
    dst.saveToStringList(back);
    // One undo restores the whole saved text of the scan.
    EXPECT_EQ(back, before);
    EXPECT_DOUBLE_EQ(dst.getWaveByIndex(0, 0, 0)->Y[0], y0);
}

TEST(TreeWindow, NewItemsAndChangeItemToAreTakenBack) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    w.select({doc->child(0)});
    // With A selected, the new folder goes into A, bringing it from 3 to 4 children.
    TExperimentItem* folder = w.window->treeActions().insertNew(entry("Folder"));
    ASSERT_NE(folder, nullptr);
    w.window->tree()->setFocus();
    ASSERT_EQ(doc->child(0)->childCount(), 4u);
    w.window->undo();
    EXPECT_EQ(doc->child(0)->childCount(), 3u);

    // A plain item with notes becomes a folder with its title and notes, in its place.
    w.select({doc});
    // With the document selected, the new plain item goes into the document.
    TExperimentItem* plain = w.window->treeActions().insertNew(entry("Sputtering"));
    ASSERT_NE(plain, nullptr);
    w.window->tree()->setFocus();
    plain->Title = "Sputter 10 min";
    plain->Notes = {"Ar+ 1 keV"};
    const std::size_t at = std::size_t(plain->indexInParent());
    w.select({plain});
    // The second argument turns the selected item into a folder at the same index, keeping its
    // title and notes.
    TExperimentItem* changed = w.window->treeActions().insertNew(entry("Folder"), true);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->kind(), ItemKind::Folder);
    EXPECT_EQ(changed->Title, "Sputter 10 min");
    EXPECT_EQ(changed->Notes, StringList{"Ar+ 1 keV"});
    EXPECT_EQ(doc->child(at), changed);
    // Undo puts back the original item object at the same index, and nothing is added.
    w.window->undo();
    EXPECT_EQ(doc->child(at), plain);
    EXPECT_EQ(doc->childCount(), at + 1);
}

TEST(TreeWindow, RenamingInTheTreeIsOneStepOfUndoAndMarksTheDocument) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    TExperimentItem* region = doc->child(0)->child(1);
    w.select({region});
    w.window->tree()->setFocus();
    // The index is taken before the rename and is used for both the rename and the undo checks.
    const QModelIndex index = w.window->model().indexFromItem(region);

    // F2 opens the title editor; Enter accepts what was typed.
    QTest::keyClick(w.window->tree(), Qt::Key_F2);
    // The line edit that F2 opened inside the tree.
    auto* editor = w.window->tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Au 4f renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(region->Title, "Au 4f renamed");
    EXPECT_EQ(w.window->model().data(index).toString(), QStringLiteral("Au 4f renamed"));
    EXPECT_TRUE(w.window->isChanged(*doc));
    EXPECT_TRUE(w.window->windowTitle().contains(QStringLiteral(" *"))) << w.window->windowTitle().toStdString();

    // An edit left without a change is no step: one undo takes the rename back.
    EXPECT_TRUE(w.window->model().setData(index, QStringLiteral("Au 4f renamed")));
    w.window->undo();
    EXPECT_EQ(region->Title, "A.1");
    EXPECT_EQ(w.window->model().data(index).toString(), QStringLiteral("A.1"));
    // Undo back to the loaded state clears the document's change mark, and redo sets it again.
    EXPECT_FALSE(w.window->isChanged(*doc));
    w.window->redo();
    EXPECT_EQ(region->Title, "Au 4f renamed");
    EXPECT_TRUE(w.window->isChanged(*doc));

    // A document renamed is a step of its own history.
    EXPECT_TRUE(w.window->model().setData(w.window->model().indexFromItem(doc), QStringLiteral("Renamed doc")));
    EXPECT_EQ(doc->Title, "Renamed doc");
    // The document is selected so undo uses its history.
    w.select({doc});
    w.window->undo();
    EXPECT_EQ(doc->Title, "Doc");
}

// The title editor of a newly inserted scan is still open when the window goes: the title typed is
// kept, and the window's teardown shows nothing (it used to build a scan view in a half-destroyed
// window and crash).
TEST(TreeWindow, AWindowDestroyedWhileANewScansTitleIsTypedKeepsTheTitle) {
    Window w;
    // With nothing selected, a new document is created, and the scan is then inserted into it.
    TExperimentItem* doc = w.window->treeActions().insertNew(entry("Experiment File"));
    ASSERT_NE(doc, nullptr);
    TExperimentItem* scan = w.window->treeActions().insertNew(entry("XPD angle diffraction"));
    ASSERT_NE(scan, nullptr);
    // The index widget at the scan's row is its open title editor; the test fails if there is
    // none.
    auto* editor = qobject_cast<QLineEdit*>(w.window->tree()->indexWidget(w.window->model().indexFromItem(scan)));
    ASSERT_NE(editor, nullptr) << "the new scan's title is not being edited";
    editor->setText(QStringLiteral("Cu 2p map"));
    // The editor has the focus, as while the user types: losing it commits.
    QApplication::setActiveWindow(w.window.get());
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());
    // The prompter is detached and the window reset here, so Window's destructor finds no window.
    w.window->setPrompter(nullptr);
    w.window.reset();
    // The document outlives the window in the workspace: one document, with the title typed.
    ASSERT_EQ(w.core.workspace().documents().size(), 1u);
    EXPECT_EQ(w.core.workspace().documents().front().get(), doc);
    EXPECT_EQ(scan->Title, "Cu 2p map");
}

TEST(TreeWindow, AFolderConvertedToAPrmResolvedScanLandsBesideItAndIsTakenBack) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    TExperimentItem* a = doc->child(0);
    const std::string before = w.savedBytes(*doc, "before.exp");
    w.select({a});

    // Folder A holds three spectra (A.sub.0 among them, one point only): no common range.
    ModalScript refuse({[](QWidget* dialog) {
        auto* form = qobject_cast<FolderConversionForm*>(dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Folder to Parameter(s)-Resolved Experiment Conversion"));
        EXPECT_FALSE(form->okButton()->isEnabled());
        EXPECT_TRUE(form->hints()->text().contains(QStringLiteral("Error: Common energy range do not exist !!!")));
        form->reject();
    }});
    w.window->treeActions().convertToPrmResolved();
    EXPECT_EQ(refuse.pending(), 0u);
    // After the refusal the document still has only its two folders.
    EXPECT_EQ(doc->childCount(), 2u);

    // Its two regions over 280-283: one inner loop of two polar angles.
    w.select({a->child(0), a->child(1)});
    ModalScript accept({[](QWidget* dialog) {
        auto* form = qobject_cast<FolderConversionForm*>(dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->okButton()->isEnabled()) << form->hints()->text().toStdString();
        form->loop(0).type->setCurrentIndex(atPolar);
        EXPECT_EQ(form->loop(0).title->text(), QStringLiteral("Polar"));
        // A step of 0 or a non-number disables OK. A step of 15 over the two spectra gives the
        // angles 0 and 15, so the end field shows 15.
        form->loop(0).step->setText(QStringLiteral("0"));
        EXPECT_FALSE(form->okButton()->isEnabled());
        form->loop(0).step->setText(QStringLiteral("x"));
        EXPECT_FALSE(form->okButton()->isEnabled());
        form->loop(0).step->setText(QStringLiteral("15"));
        EXPECT_EQ(form->loop(0).end->text(), QStringLiteral("15"));
        ASSERT_TRUE(form->okButton()->isEnabled());
        if (const char* shot = std::getenv("ORDEXA_CONVERT_SHOT"))
            form->grab().save(QString::fromLocal8Bit(shot));
        form->okButton()->click();
    }});
    w.window->treeActions().convertToPrmResolved();
    EXPECT_EQ(accept.pending(), 0u);
    // The scan goes into the focused region's parent, titled as the focused region.
    ASSERT_EQ(a->childCount(), 4u);
    // The new scan is appended as A's fourth child.
    TExperimentItem* made = a->child(3);
    ASSERT_EQ(made->kind(), ItemKind::XPD);
    auto* scan = static_cast<TXPD*>(made);
    EXPECT_EQ(scan->Title, "A.0");
    EXPECT_TRUE(scan->valid);
    EXPECT_EQ(scan->AzTitle, "Polar");
    ASSERT_NE(scan->getWaveByIndex(1, 0, 0), nullptr);
    EXPECT_DOUBLE_EQ(scan->getWaveByIndex(1, 0, 0)->Y[3], 31); // A.1: 10 * 3 + 1
    // The second wave sits one step of 15 along the loop.
    EXPECT_DOUBLE_EQ(scan->getWaveByIndex(1, 0, 0)->Az, 15);
    EXPECT_EQ(w.window->focusedItem(), made);
    EXPECT_TRUE(w.window->isChanged(*doc));

    // Undo removes the scan and restores the saved bytes. Redo brings back the same object, not a
    // new one.
    w.window->undo();
    EXPECT_EQ(a->childCount(), 3u);
    EXPECT_FALSE(w.window->isChanged(*doc));
    EXPECT_EQ(w.savedBytes(*doc, "after.exp"), before);
    // A is selected so redo acts on its document.
    w.select({a});
    w.window->redo();
    ASSERT_EQ(a->childCount(), 4u);
    EXPECT_EQ(a->child(3), made);
}

namespace {

// Whether the tree paints the selection colour (of the application's palette) in the row of `item`.
bool rowShowsSelection(MainWindow& window, TExperimentItem* item) {
    // Grabs the viewport and looks in the item's row for any pixel exactly equal to the active or
    // inactive highlight colour.
    QTreeView* tree = window.tree();
    QApplication::processEvents();
    const QImage shot = tree->viewport()->grab().toImage();
    const QRect row = tree->visualRect(window.model().indexFromItem(item));
    const QPalette app = QApplication::palette(tree);
    const QColor highlights[] = {app.color(QPalette::Active, QPalette::Highlight),
                                 app.color(QPalette::Inactive, QPalette::Highlight)};
    // The row is clipped to the image, so a row partly scrolled out of view is still checked.
    for (int y = std::max(0, row.top()); y <= std::min(shot.height() - 1, row.bottom()); ++y)
        for (int x = 0; x < shot.width(); ++x)
            for (const QColor& h : highlights)
                if (shot.pixelColor(x, y) == h)
                    return true;
    return false;
}

} // namespace

TEST(TreeWindow, ADraggedNodeIsTheOnlySelectedOneAndTheSelectionIsNotPaintedWhileItTravels) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    TExperimentItem* a = doc->child(0);
    // Expanding makes A's children visible rows; a collapsed row has no visual rect to test.
    w.window->tree()->expandAll();
    w.select({a->child(0), a->child(1)});
    EXPECT_TRUE(rowShowsSelection(*w.window, a->child(1)));
    const QPalette before = w.window->tree()->palette();
    // Hiding the selection must stop it being painted, and showing it again must restore the
    // original palette exactly.
    w.window->treeActions().hideTreeSelection(true);
    EXPECT_FALSE(rowShowsSelection(*w.window, a->child(1)));
    EXPECT_FALSE(rowShowsSelection(*w.window, a->child(0)));
    w.window->treeActions().hideTreeSelection(false);
    EXPECT_TRUE(rowShowsSelection(*w.window, a->child(1)));
    EXPECT_EQ(w.window->tree()->palette(), before);

    // A drag started with the mouse on A.1: it alone is selected; the drag ends (this platform
    // drops nothing) with the selection painted again.
    QWidget* viewport = w.window->tree()->viewport();
    const QPoint start = w.window->tree()->visualRect(w.window->model().indexFromItem(a->child(1))).center();
    // A press on A.1's centre followed by a move of three drag distances with the left button held
    // starts a drag.
    QMouseEvent press(QEvent::MouseButtonPress, start, viewport->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    const QPoint far = start + QPoint(0, 3 * QApplication::startDragDistance());
    QMouseEvent move(QEvent::MouseMove, far, viewport->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // Once the drag starts, A.1 alone is selected and painted again, and the tree is unchanged.
    EXPECT_EQ(w.window->selectedItems(), std::vector<TExperimentItem*>{a->child(1)});
    EXPECT_FALSE(w.window->treeActions().treeSelectionHidden());
    EXPECT_TRUE(rowShowsSelection(*w.window, a->child(1)));
    EXPECT_EQ(a->childCount(), 3u);
}

TEST(TreeWindow, SetToAllItemsWithTheDetectorCorrectionIsOneStepOfUndo) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    TExperimentItem* a = doc->child(0);
    auto* r0 = static_cast<TXPSRegion*>(a->child(0));
    auto* r1 = static_cast<TXPSRegion*>(a->child(1));
    const std::string before = w.savedBytes(*doc, "before.exp");
    // Factor 1 at no counts rising to 2 at 40 counts per second: y / (1 + y / 40).
    const std::filesystem::path calibration = w.core.folder() / "detector.txt";
    // The calibration file has a header line, then the rate-factor pairs (0, 1) and (40, 2).
    SaveStringList_UTF8({"rate factor", "0 1", "40 2"}, calibration);

    w.select({r0, r1});
    // The first dialog sets the title "Same" and ticks the detector correction; that opens the
    // second dialog, which takes the calibration file.
    ModalScript script({[](QWidget* dialog) {
                            auto* form = qobject_cast<TMultiSetForm*>(dialog);
                            ASSERT_NE(form, nullptr);
                            form->field(QStringLiteral("Title"))->setText(QStringLiteral("Same"));
                            form->box(QStringLiteral("Title"))->setChecked(true);
                            form->box(QStringLiteral("Detector non-linearity correction"))->setChecked(true);
                            press(QDialogButtonBox::Ok)(dialog);
                        },
                        [&calibration](QWidget* dialog) {
                            auto* form = qobject_cast<DetectorNLCorrectionForm*>(dialog);
                            ASSERT_NE(form, nullptr);
                            form->fileBox()->setEditText(q(calibration));
                            // fileChanged is called directly after setting the text, so the form
                            // loads the file before OK is checked.
                            form->fileChanged(q(calibration));
                            ASSERT_TRUE(form->okButton()->isEnabled()) << form->errorLabel()->text().toStdString();
                            form->okButton()->click();
                        }});
    EXPECT_TRUE(w.window->treeActions().setToAllItems());
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(r0->Title, "Same");
    EXPECT_EQ(r1->Title, "Same");
    // A.1 held 1, 11, 21, 31.
    ASSERT_EQ(r1->DispData.N(), 4);
    // For y = 1 the result is 1 / 1.025 ≈ 0.9756; for y = 31 it is 31 / 1.775 ≈ 17.465.
    EXPECT_DOUBLE_EQ(r1->DispData.Y[0], 1 / (1 + 1 / 40.0));
    EXPECT_DOUBLE_EQ(r1->DispData.Y[3], 31 / (1 + 31 / 40.0));
    // A.0 starts at 0, and 0 stays 0 under the correction.
    EXPECT_DOUBLE_EQ(r0->DispData.Y[0], 0);
    EXPECT_NE(std::find(r1->Notes.begin(), r1->Notes.end(),
                        "Detector non-linearity corrected by calibration file \"detector.txt\""),
              r1->Notes.end())
        << joinLinesCRLF(r1->Notes);

    // One undo takes back both the title and the corrected data, down to the saved bytes.
    w.window->undo();
    EXPECT_EQ(r1->Title, "A.1");
    EXPECT_DOUBLE_EQ(r1->DispData.Y[3], 31);
    EXPECT_FALSE(w.window->isChanged(*doc));
    EXPECT_EQ(w.savedBytes(*doc, "after.exp"), before);

    // Only a folder selected: no region to correct, said so; nothing changed.
    w.select({a});
    w.prompter.messages.clear();
    ModalScript folderOnly({[](QWidget* dialog) {
        auto* form = qobject_cast<TMultiSetForm*>(dialog);
        ASSERT_NE(form, nullptr);
        form->box(QStringLiteral("Detector non-linearity correction"))->setChecked(true);
        press(QDialogButtonBox::Ok)(dialog);
    }});
    EXPECT_FALSE(w.window->treeActions().setToAllItems());
    ASSERT_FALSE(w.prompter.messages.empty());
    EXPECT_EQ(w.prompter.messages.back(), "No regions selected - no detector correction performed.");
    EXPECT_FALSE(w.window->isChanged(*doc));
}

TEST(TreeWindow, WhatIsTypedInTheItemViewIsAStepOfUndoAndTheCloseQuestionKnowsIt) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    TExperimentItem* b = doc->child(1);
    // Selects the item, refreshes the views, and returns the current view as an ItemView, or null
    // if it is another kind.
    auto show = [&w](TExperimentItem* item) {
        w.select({item});
        w.window->updateViews();
        return qobject_cast<ItemView*>(w.window->currentView());
    };
    ItemView* view = show(b);
    ASSERT_NE(view, nullptr);
    // The typed notes reach the item at once; the undo step is recorded only when the item is
    // left.
    view->notesSource()->setPlainText(QStringLiteral("sputtered\ntwice"));
    EXPECT_EQ(b->Notes, (StringList{"sputtered", "twice"}));
    // Leaving the item records the typing: the document shows as changed.
    show(doc->child(0));
    EXPECT_TRUE(w.window->isChanged(*doc));

    view = show(b);
    ASSERT_NE(view, nullptr);
    // Typing appends to the existing title "B".
    QTest::keyClicks(view->titleEdit(), QStringLiteral(" renamed"));
    EXPECT_EQ(b->Title, "B renamed");
    // Undo first records the title typed so far, then takes it back; the view follows.
    w.window->undo();
    EXPECT_EQ(b->Title, "B");
    EXPECT_EQ(view->titleEdit()->text(), QStringLiteral("B"));
    EXPECT_EQ(b->Notes, (StringList{"sputtered", "twice"}));
    w.window->undo();
    EXPECT_TRUE(b->Notes.empty());
    EXPECT_FALSE(w.window->isChanged(*doc));

    // Notes typed just before closing are asked about.
    view->notesSource()->setPlainText(QStringLiteral("late"));
    w.prompter.questions.clear();
    w.prompter.saveAnswers = {SaveAnswer::Cancel, SaveAnswer::Discard};
    EXPECT_FALSE(w.window->close());
    ASSERT_EQ(w.prompter.questions.size(), 1u);
    EXPECT_NE(w.prompter.questions[0].find("[Doc]"), std::string::npos);
    EXPECT_TRUE(w.window->close());
}

TEST(TreeWindow, SetToAllItemsAndDeleteOverTwoDocumentsAreAStepInEach) {
    Window w;
    TExperimentItem* one = w.open(writeTree(w.core.folder() / "one.exp", "One"));
    TExperimentItem* two = w.open(writeTree(w.core.folder() / "two.exp", "Two"));
    auto* r1 = static_cast<TXPSRegion*>(one->child(0)->child(0));
    auto* r2 = static_cast<TXPSRegion*>(two->child(1)->child(0));
    // The old value is kept to check the undo.
    const double cross = r1->Cross;
    MultiSetValues values;
    values.cross = "2.5";
    // One call changes a region in each of the two documents.
    ASSERT_TRUE(w.window->treeActions().applySetToAll(values, {r1, r2}));
    EXPECT_DOUBLE_EQ(r1->Cross, 2.5);
    EXPECT_DOUBLE_EQ(r2->Cross, 2.5);
    // Both documents are changed, and each one's undo takes back its own part only.
    EXPECT_EQ(w.window->changedDocuments(), (std::vector<TExperimentItem*>{one, two}));
    // r2 is selected so the undo goes to Two's history.
    w.select({r2});
    w.window->undo();
    EXPECT_DOUBLE_EQ(r2->Cross, cross);
    EXPECT_DOUBLE_EQ(r1->Cross, 2.5);
    EXPECT_EQ(w.window->changedDocuments(), std::vector<TExperimentItem*>{one});

    // A region of each deleted at once: both documents changed, each undoes its own.
    w.window->undo(); // nothing left in Two's history
    // Selecting r1 lets the next undo take back One's part, which leaves nothing changed.
    w.select({r1});
    w.window->undo();
    ASSERT_TRUE(w.window->changedDocuments().empty());
    w.select({r1, r2});
    ASSERT_EQ(w.window->selectedItems().size(), 2u);
    // A.0 leaves One's folder A (3 to 2) and B.0 leaves Two's folder B (1 to 0).
    w.window->deleteSelected();
    EXPECT_EQ(one->child(0)->childCount(), 2u);
    EXPECT_EQ(two->child(1)->childCount(), 0u);
    EXPECT_EQ(w.window->changedDocuments(), (std::vector<TExperimentItem*>{one, two}));
    // With Two's folder selected, only r2 comes back, and One stays changed.
    w.select({two->child(1)});
    w.window->undo();
    ASSERT_EQ(two->child(1)->childCount(), 1u);
    EXPECT_EQ(two->child(1)->child(0), r2);
    EXPECT_EQ(one->child(0)->childCount(), 2u);
    EXPECT_EQ(w.window->changedDocuments(), std::vector<TExperimentItem*>{one});
}
