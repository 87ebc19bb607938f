// The LEED view in the window: a set whose patterns name files that are not there opens, lists and
// names them, and loads the rest; the list and the browser follow each other; "Edit" and its menu;
// what is typed for the set is one step of undo.
#include "data/CommandStack.h"
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "data/ExperimentLEED.h"
#include "ui/FocusImage.h"
#include "ui/ImageBrowser.h"
#include "ui/FrameLeed.h"
#include "ui/ItemView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>

using namespace ordexa;
using namespace ordexa::test;

namespace {

QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// A LEED pattern: a ring of six spots whose size grows with the energy.
void writeLeedPicture(const std::filesystem::path& file, int energy) {
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(QColor(10, 10, 30));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 255, 120));
    p.drawEllipse(QPoint(100, 75), 5, 5);
    for (int k = 0; k < 6; ++k) {
        const double a = k * 3.14159265 / 3;
        p.drawEllipse(QPointF(100 + 50 * std::cos(a), 75 + 50 * std::sin(a)), 2 + energy / 40.0, 2 + energy / 40.0);
    }
    p.end();
    ASSERT_TRUE(image.save(q(file), "PNG"));
}

struct LeedWindow {
    LeedWindow() {
        qtApp();
        const std::filesystem::path dir = core.folder() / "leed";
        std::filesystem::create_directories(dir);
        for (int e : {60, 80, 100})
            writeLeedPicture(dir / ("Pt111_" + std::to_string(e) + "eV.png"), e);
        // The set as a user wrote it: two pictures by name (one of them never saved), all of one
        // energy range by a wildcard, and a wildcard that matches nothing.
        TExperimentFile doc;
        doc.Title = "LEED day";
        auto leed = std::make_unique<TExperimentLEED>();
        leed->Title = "Pt(111) after anneal";
        leed->fileNames = {"leed/Pt111_60eV.png", "leed/Pt111_70eV.png", "leed/Pt111_*0eV.png", "leed/Au_*.png"};
        leed->columns = 2;
        leed->aspect = 4.0 / 3;
        doc.addChild(std::move(leed));
        file = core.folder() / "leed.exp";
        doc.saveToTxtFile(file);
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        window->resize(1100, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        window->openFiles({q(file)}, 0, false);
        document = window->model().roots().back().get();
        set = static_cast<TExperimentLEED*>(document->child(0));
        window->selectItem(set);
        window->updateViews();
        view = qobject_cast<TFrameLeed*>(window->currentView());
    }
    ~LeedWindow() {
        window->setPrompter(nullptr);
        window.reset();
    }
    TestCore core{"leed-window"};
    ScriptedPrompter prompter;
    std::filesystem::path file;
    std::unique_ptr<MainWindow> window;
    TExperimentItem* document = nullptr;
    TExperimentLEED* set = nullptr;
    TFrameLeed* view = nullptr;
};

// The focus leaving a field, told directly: which window is active in a long run is not the test's.
void leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

QStringList listTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(LeedView, ASetWithMissingFilesOpensListsThemAndLoadsTheRest) {
    LeedWindow w;
    ASSERT_NE(w.view, nullptr);
    EXPECT_EQ(w.view->header()->titleEdit()->text(), QStringLiteral("Pt(111) after anneal"));
    EXPECT_EQ(w.view->columnsEdit()->value(), 2);
    EXPECT_EQ(listTexts(w.view->fileList()),
              (QStringList{"Pt111_60eV.png", "Pt111_70eV.png (missing)", "Pt111_100eV.png", "Pt111_60eV.png",
                           "Pt111_80eV.png", "Au_*.png (missing)"}));
    ASSERT_TRUE(w.view->missingLabel()->isVisibleTo(w.view));
    const QString missing = w.view->missingLabel()->text();
    EXPECT_TRUE(missing.startsWith(QStringLiteral("Not found (2 of 6): "))) << missing.toStdString();
    EXPECT_TRUE(missing.contains(q(w.core.folder() / "leed" / "Pt111_70eV.png")));
    EXPECT_TRUE(missing.contains(q(w.core.folder() / "leed" / "Au_*.png")));

    // "Load on select" is off by default: nothing is loaded until "Load".
    EXPECT_FALSE(w.view->loadOnSelectAction()->isChecked());
    EXPECT_EQ(w.view->browser()->imageCount(), 0);
    w.view->load();
    ImageBrowser* b = w.view->browser();
    ASSERT_EQ(b->imageCount(), 6);
    EXPECT_EQ(b->columns(), 2);
    EXPECT_NEAR(b->imageRatio(), 4.0 / 3, 1e-12);
    EXPECT_FALSE(b->cell(0)->picture().isNull());
    EXPECT_TRUE(b->cell(1)->picture().isNull());
    EXPECT_EQ(b->label(1)->text(), QStringLiteral("Pt111_70eV.png"));
    EXPECT_TRUE(b->cell(5)->picture().isNull());
    EXPECT_EQ(b->fileNames()[1], q(w.core.folder() / "leed" / "Pt111_70eV.png"));
    // The set's yellow captions.
    EXPECT_EQ(b->labelColor(), rgbColor(0xFFFF00));
    shot(w.window.get(), "leed-view");

    // A click on a list entry shows its picture alone; a double click on it goes back, and the list
    // follows the browser.
    w.view->showEntry(4);
    EXPECT_EQ(b->singleIndex(), 4);
    shot(w.window.get(), "leed-single");
    QTest::mouseDClick(b->findChild<QWidget*>(QStringLiteral("ImageSingle")), Qt::LeftButton);
    EXPECT_FALSE(b->singleView());
    EXPECT_EQ(w.view->fileList()->selectedItems().size(), 0);
    QTest::mouseDClick(b->cell(2), Qt::LeftButton);
    EXPECT_EQ(w.view->fileList()->currentRow(), 2);

    // With "Load on select" the view loads as soon as it is shown.
    w.view->loadOnSelectAction()->setChecked(true);
    w.window->selectItem(w.document);
    w.window->updateViews();
    w.window->selectItem(w.set);
    w.window->updateViews();
    auto* again = qobject_cast<TFrameLeed*>(w.window->currentView());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->browser()->imageCount(), 6);
    again->loadOnSelectAction()->setChecked(false);
}

TEST(LeedView, EditingTheSetIsAStepOfUndoAndTheEditMenuFollowsTheMode) {
    LeedWindow w;
    ASSERT_NE(w.view, nullptr);
    TCommandStack& history = w.window->histories().stackFor(*w.document);
    const StringList patterns = w.set->fileNames;

    // The patterns typed while "Edit" is down.
    w.view->setEditing(true);
    ASSERT_TRUE(w.view->patternEditor()->isVisibleTo(w.view));
    QMenu* menu = w.view->editMenu();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    w.view->patternEditor()->setPlainText(QStringLiteral("leed/Pt111_100eV.png\nleed/Pt111_60eV.png"));
    EXPECT_EQ(w.set->fileNames, (StringList{"leed/Pt111_100eV.png", "leed/Pt111_60eV.png"}));
    EXPECT_EQ(history.count(), 0u);
    w.view->setEditing(false); // leaves the editor: one step
    EXPECT_EQ(history.count(), 1u);
    EXPECT_EQ(listTexts(w.view->fileList()), (QStringList{"Pt111_100eV.png", "Pt111_60eV.png"}));

    // Up: the copies and conversions work on the list.
    emit menu->aboutToShow();
    w.view->fileList()->setCurrentRow(1);
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    w.view->copySelectedFileName();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pt111_60eV.png"));
    w.view->copyAllFileNames();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pt111_100eV.png\nPt111_60eV.png"));
    w.view->convertToFoundFiles(true);
    EXPECT_EQ(w.set->fileNames, (StringList{(w.core.folder() / "leed" / "Pt111_100eV.png").string(),
                                            (w.core.folder() / "leed" / "Pt111_60eV.png").string()}));
    EXPECT_EQ(history.count(), 2u);
    // Full paths find the same files.
    EXPECT_EQ(listTexts(w.view->fileList()), (QStringList{"Pt111_100eV.png", "Pt111_60eV.png"}));

    // The prefix and the columns, each a step when its field is left.
    QTest::keyClicks(w.view->pathPrefixEdit(), QStringLiteral("x"));
    EXPECT_EQ(w.set->pathPrefix, "x");
    EXPECT_EQ(w.view->fileList()->count(), 2); // found no more: listed as missing
    leave(w.view->pathPrefixEdit());
    EXPECT_EQ(history.count(), 3u);
    w.view->columnsEdit()->setValue(5);
    EXPECT_EQ(w.view->browser()->columns(), 5);
    leave(w.view->columnsEdit());
    EXPECT_EQ(history.count(), 4u);
    EXPECT_EQ(w.set->columns, 5);

    // Undone one by one, the view follows; four undos give the set as it was read.
    w.window->undo();
    EXPECT_EQ(w.set->columns, 2);
    EXPECT_EQ(w.view->columnsEdit()->value(), 2);
    w.window->undo();
    EXPECT_TRUE(w.set->pathPrefix.empty());
    EXPECT_TRUE(w.view->pathPrefixEdit()->text().isEmpty());
    w.window->undo();
    w.window->undo();
    EXPECT_EQ(w.set->fileNames, patterns);
    EXPECT_EQ(w.view->fileList()->count(), 6);
    EXPECT_FALSE(w.window->isChanged(*w.document));
}
