// The tree commands in the window: cut and paste undone to the byte, the marks and questions of
// changed documents, Paste of a table through the import dialog, and an "OK to all" batch of files.
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/StringListFile.h"
#include "support/TextLines.h"
#include "formats/ITXImport.h"
#include "ui/MainWindow.h"
#include "ui/MergeForm.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <cstdlib>

using namespace ordexa;
using namespace ordexa::test;

namespace {

QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Doc { A { A.0, A.1, A.sub { A.sub.0 } }, B { B.0 } } saved as `file`.
std::filesystem::path writeTree(const std::filesystem::path& file, const std::string& title) {
    TExperimentFile doc;
    doc.Title = title;
    for (const char* folderTitle : {"A", "B"}) {
        auto folder = std::make_unique<TExperimentFolder>();
        folder->Title = folderTitle;
        for (int i = 0; i < (folderTitle[0] == 'A' ? 2 : 1); ++i) {
            auto r = std::make_unique<TXPSRegion>();
            r->Title = std::string(folderTitle) + "." + std::to_string(i);
            r->Notes = {"note of " + r->Title};
            for (int k = 0; k < 4; ++k)
                r->DispData.add(280 + k, 10 * k + i);
            folder->addChild(std::move(r));
        }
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
    void install() {
        previous = itxImport().dialog();
        itxImport().setDialog(this);
    }
    ~ScriptedImportDialog() override { itxImport().setDialog(previous); }
    bool execute(TITXImport& import) override {
        ++shown;
        lastFile = import.filename;
        import.selectAllY();
        import.add();
        import.okToAll = okToAll;
        import.accept();
        return import.resultExpItem != nullptr;
    }
    std::optional<std::string> clipboardText() override {
        return QApplication::clipboard()->text().toStdString();
    }
};

struct Window {
    Window() {
        qtApp();
        window = std::make_unique<MainWindow>();
        window->setPrompter(&prompter);
        window->show();
    }
    ~Window() {
        window->setPrompter(nullptr);
        window.reset();
    }
    TExperimentItem* open(const std::filesystem::path& file) {
        window->openFiles({q(file)}, 0, false);
        return window->model().roots().back().get();
    }
    void select(const std::vector<TExperimentItem*>& items) { window->setSelection(items, items.front()); }
    std::string savedBytes(TExperimentItem& doc, const std::string& name) {
        const std::filesystem::path file = core.folder() / name;
        QString error;
        EXPECT_TRUE(window->saveItemTo(doc, q(file), 1, &error)) << error.toStdString();
        return readFileBytes(file);
    }
    TestCore core{"tree-window"};
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(TreeWindow, CutAFolderWithASelectedChildPasteItElsewhereAndUndoBothToTheSameBytes) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    const std::string before = w.savedBytes(*doc, "before.exp");
    EXPECT_FALSE(w.window->isChanged(*doc));
    TExperimentItem* a = doc->child(0);
    TExperimentItem* b = doc->child(1);

    // The folder and its sub-folder, both selected.
    w.select({a, a->child(2)});
    ASSERT_EQ(w.window->selectedItems().size(), 2u);
    w.window->tree()->setFocus();
    w.window->cutSelected();
    ASSERT_EQ(doc->childCount(), 1u);
    // The sub-folder is on the clipboard once, inside its folder only.
    const std::string clip = QApplication::clipboard()->text().toStdString();
    std::size_t sections = 0;
    for (std::size_t at = clip.find("Title=A.sub.0"); at != std::string::npos; at = clip.find("Title=A.sub.0", at + 1))
        ++sections;
    EXPECT_EQ(sections, 1u);
    EXPECT_TRUE(w.window->isChanged(*doc));
    EXPECT_TRUE(w.window->windowTitle().contains(QStringLiteral(" *"))) << w.window->windowTitle().toStdString();

    w.select({b});
    w.window->paste(false);
    ASSERT_EQ(b->childCount(), 2u);
    EXPECT_EQ(b->child(1)->Title, "A");
    EXPECT_EQ(b->child(1)->childCount(), 3u);

    w.window->undo(); // the paste
    EXPECT_EQ(b->childCount(), 1u);
    w.window->undo(); // the cut
    ASSERT_EQ(doc->childCount(), 2u);
    EXPECT_EQ(doc->child(0), a);
    EXPECT_FALSE(w.window->isChanged(*doc));
    EXPECT_EQ(w.savedBytes(*doc, "after.exp"), before);
}

TEST(TreeWindow, PasteAfterPutsRegionsRightBehindInReverseOrderAndDeleteAsksOnce) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    TExperimentItem* a = doc->child(0);
    w.select({a->child(0), a->child(1)});
    w.window->tree()->setFocus();
    w.window->copySelected();
    w.select({doc->child(1)->child(0)});
    w.window->paste(true);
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
    EXPECT_EQ(w.prompter.questions[0].rfind("Are you sure to delete all this items from memory?", 0), 0u);
    EXPECT_EQ(doc->childCount(), 0u);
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
    w.window->enumerateFrom(*one, 1, 1);
    EXPECT_EQ(one->child(0)->Title, "1 - A");
    ASSERT_EQ(w.window->changedDocuments(), std::vector<TExperimentItem*>{one});

    w.prompter.questions.clear();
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

    QApplication::clipboard()->setText(QStringLiteral("just some words\r\n"));
    w.window->paste(false);
    EXPECT_EQ(doc->child(1)->childCount(), 1u);
    ASSERT_FALSE(w.prompter.messages.empty());
    EXPECT_EQ(w.prompter.messages.back(), "Nothing to paste");

    QApplication::clipboard()->setText(QStringLiteral("energy\tcounts\r\n1\t10\r\n2\t20\r\n3\t30\r\n"));
    ScriptedImportDialog dialog;
    dialog.install();
    w.window->paste(false);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.lastFile, "Pasted from clipboard");
    TExperimentItem* b = doc->child(1);
    ASSERT_EQ(b->childCount(), 2u);
    // The pasted region (or the folder the import made) holds the three points.
    TExperimentItem* pasted = b->child(1);
    if (pasted->kind() != ItemKind::Region && pasted->childCount() > 0)
        pasted = pasted->child(0);
    ASSERT_EQ(pasted->kind(), ItemKind::Region);
    EXPECT_EQ(static_cast<TXPSRegion*>(pasted)->DispData.N(), 3);
    w.window->undo();
    EXPECT_EQ(doc->child(1)->childCount(), 1u);
}

TEST(TreeWindow, ThreeTablesOpenedTogetherAreOneOkToAllBatch) {
    Window w;
    QStringList files;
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
    w.window->openFiles(files, 0, false);
    // The first file asks; "OK to all" answers for the other two.
    EXPECT_EQ(dialog.shown, 1);
    // Each file became a folder of its own with the same columns as regions.
    std::vector<std::size_t> counts;
    for (TExperimentItem* item : w.window->model().allItems())
        if (item->kind() == ItemKind::Folder && item->Title.size() == 6 && item->Title.rfind("t", 0) == 0)
            counts.push_back(item->childCount());
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0], 3u); // every column offered as Y

    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
}

TEST(TreeWindow, TheMergeDialogMarksBothScansAndMergesAsOneUndoStep) {
    Window w;
    const std::filesystem::path fixture = std::filesystem::path(ORDEXA_FIXTURES) / "scans" / "map-acq.xpd";
    std::filesystem::copy_file(fixture, w.core.folder() / "dst.xpd");
    std::filesystem::copy_file(fixture, w.core.folder() / "src.xpd");
    w.window->openFiles({q(w.core.folder() / "dst.xpd"), q(w.core.folder() / "src.xpd")}, 0, false);
    std::vector<TExperimentItem*> scans;
    for (TExperimentItem* item : w.window->model().allItems())
        if (item->kind() == ItemKind::XPD)
            scans.push_back(item);
    ASSERT_EQ(scans.size(), 2u);
    auto& dst = static_cast<TXPD&>(*scans[0]);
    TExperimentItem* src = scans[1];
    const std::string title = dst.Title;
    StringList before;
    dst.saveToStringList(before);
    ASSERT_NE(dst.getWaveByIndex(0, 0, 0), nullptr);
    const double y0 = dst.getWaveByIndex(0, 0, 0)->Y[0];
    {
        TMergeForm form(dst, w.window->model(),
                        [&](std::unique_ptr<TCommand> c) { return w.window->runCommand(dst, std::move(c)); },
                        w.window.get());
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(dst.Title, title + " [DST]");
        EXPECT_TRUE(dst.nodeState.count(1));
        EXPECT_FALSE(form.processButton()->isEnabled());
        form.choose(src);
        EXPECT_EQ(form.message()->text(), QStringLiteral("Process all regions of destination and selected"));
        EXPECT_TRUE(src->nodeState.count(3));
        form.takeRangeFrom(src);
        EXPECT_EQ(form.field(4)->text(), QStringLiteral("4"));
        form.field(1)->setText(QStringLiteral("x"));
        EXPECT_FALSE(form.processButton()->isEnabled());
        form.field(1)->setText(QStringLiteral("1"));
        form.field(0)->setText(QStringLiteral("1"));
        ASSERT_TRUE(form.processButton()->isEnabled());
        if (const char* shot = std::getenv("ORDEXA_MERGE_SHOT"))
            form.grab().save(QString::fromLocal8Bit(shot));
        form.process();
    }
    // The marks are gone with the dialog; the merge is one step of undo.
    EXPECT_EQ(dst.Title, title);
    EXPECT_FALSE(dst.nodeState.count(1));
    EXPECT_FALSE(src->nodeState.count(3));
    EXPECT_DOUBLE_EQ(dst.getWaveByIndex(0, 0, 0)->Y[0], 2 * y0) << (w.prompter.messages.empty() ? std::string("no message") : w.prompter.messages.back());
    w.window->selectItem(&dst);
    w.window->undo();
    StringList back;
    dst.saveToStringList(back);
    EXPECT_EQ(back, before);
    EXPECT_DOUBLE_EQ(dst.getWaveByIndex(0, 0, 0)->Y[0], y0);
}

TEST(TreeWindow, NewItemsAndChangeItemToAreTakenBack) {
    Window w;
    TExperimentItem* doc = w.open(writeTree(w.core.folder() / "tree.exp", "Doc"));
    w.select({doc->child(0)});
    TExperimentItem* folder = w.window->insertNew(entry("Folder"));
    ASSERT_NE(folder, nullptr);
    w.window->tree()->setFocus();
    ASSERT_EQ(doc->child(0)->childCount(), 4u);
    w.window->undo();
    EXPECT_EQ(doc->child(0)->childCount(), 3u);

    // A plain item with notes becomes a folder with its title and notes, in its place.
    w.select({doc});
    TExperimentItem* plain = w.window->insertNew(entry("Sputtering"));
    ASSERT_NE(plain, nullptr);
    w.window->tree()->setFocus();
    plain->Title = "Sputter 10 min";
    plain->Notes = {"Ar+ 1 keV"};
    const std::size_t at = std::size_t(plain->indexInParent());
    w.select({plain});
    TExperimentItem* changed = w.window->insertNew(entry("Folder"), true);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->kind(), ItemKind::Folder);
    EXPECT_EQ(changed->Title, "Sputter 10 min");
    EXPECT_EQ(changed->Notes, StringList{"Ar+ 1 keV"});
    EXPECT_EQ(doc->child(at), changed);
    w.window->undo();
    EXPECT_EQ(doc->child(at), plain);
    EXPECT_EQ(doc->childCount(), at + 1);
}
