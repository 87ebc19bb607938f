// Scans in the main window (offscreen): opened files show in the tree with their regions, EDAC
// simulations without them, a selected scan shows the item view, the load options reach the scan
// reader, and Save As writes either form.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"
#include "ui/ItemView.h"
#include "ui/MainWindow.h"
#include "ui/RegionView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

using namespace ordexa;
using namespace ordexa::test;

namespace {

QString fixture(const char* name) {
    return QString::fromStdString(std::string(test::fixtures() + "/scans/") + name);
}

struct WindowFixture {
    WindowFixture() {
        qtApp();
        window = std::make_unique<MainWindow>(folders.workspace());
        window->setPrompter(&prompter);
    }
    ~WindowFixture() {
        window->setPrompter(nullptr);
        window.reset();
    }
    QAction* action(const QString& text) const {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // The scans of the tree, in tree order.
    std::vector<TXPD*> scans() const {
        std::vector<TXPD*> out;
        for (TExperimentItem* item : window->model().allItems())
            if (item->kind() == ItemKind::XPD)
                out.push_back(static_cast<TXPD*>(item));
        return out;
    }
    TestCore folders;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST(MainWindowScans, OpenedScansShowTheirRegionsAndTheirSetUp) {
    WindowFixture f;
    f.window->openFiles({fixture("time-seq.xpd"), fixture("edac-map.xpd")}, 0, false);
    EXPECT_TRUE(f.prompter.messages.empty()) << f.prompter.messages.front();
    const auto scans = f.scans();
    ASSERT_EQ(scans.size(), 2u);
    const ExperimentTreeModel& model = f.window->model();
    const QModelIndex series = model.indexFromItem(scans[0]);
    EXPECT_EQ(series.data().toString(), "Anneal series");
    ASSERT_EQ(model.rowCount(series), 2);
    EXPECT_EQ(model.index(1, 0, series).data().toString(), "C 1s");
    // An imported simulation keeps its energies to itself.
    EXPECT_EQ(model.rowCount(model.indexFromItem(scans[1])), 0);

    f.window->selectItem(scans[0]);
    f.window->updateViews();
    // A scan shows its set-up, with the notes and title of the item view below it.
    auto* scanView = qobject_cast<ScanView*>(f.window->currentView());
    ASSERT_NE(scanView, nullptr);
    EXPECT_EQ(&scanView->scan(), scans[0]);
    EXPECT_NE(scanView->findChild<ItemView*>(), nullptr);
    EXPECT_EQ(f.window->dispItem(), scans[0]);
    EXPECT_EQ(f.window->displayedScan(), scans[0]);
    f.window->selectItem(scans[0]->child(1));
    f.window->updateViews();
    // A region of a scan is shown as any region is.
    QElapsedTimer clock;
    clock.start();
    RegionView* regionView = nullptr;
    while (!regionView && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        regionView = qobject_cast<RegionView*>(f.window->currentView());
    }
    ASSERT_NE(regionView, nullptr);
    EXPECT_EQ(&regionView->region(), scans[0]->child(1));
    EXPECT_EQ(f.window->displayedScan(), nullptr);
}

TEST(MainWindowScans, LoadOptionsDecideWhichFormDataALoadedScanGets) {
    WindowFixture f;
    QAction* load = f.action("Load XPD form data");
    QAction* copy = f.action("Copy XPD form data from selected item");
    ASSERT_TRUE(load && copy);
    EXPECT_TRUE(load->isChecked());
    EXPECT_FALSE(copy->isChecked());

    load->setChecked(false);
    f.window->openFiles({fixture("map-acq.xpd")}, 0, false);
    ASSERT_EQ(f.scans().size(), 1u);
    TXPD* plain = f.scans()[0];
    EXPECT_EQ(plain->getFrmInt(frPeak), 0);  // a form value, not read
    EXPECT_EQ(plain->getFrmInt(frPrm1), 30); // a scan parameter, always read

    load->setChecked(true);
    plain->setFrmVar(frRMax, TFrmValue(77));
    f.window->selectItem(plain);
    f.window->updateViews();
    copy->setChecked(true);
    f.window->openFiles({fixture("cis.xpd")}, 0, false);
    ASSERT_EQ(f.scans().size(), 2u);
    TXPD* copied = f.scans()[1];
    EXPECT_EQ(copied->typ, rtCIS);
    EXPECT_EQ(copied->getFrmInt(frRMax), 77);
}

TEST(MainWindowScans, SaveWritesTheTextOrTheBinaryForm) {
    WindowFixture f;
    f.window->openFiles({fixture("mc-map.xpd")}, 0, false);
    ASSERT_EQ(f.scans().size(), 1u);
    TXPD* scan = f.scans()[0];
    const auto binary = f.folders.folder() / "map-bin.xpd";
    QString error;
    ASSERT_TRUE(f.window->saveItemTo(*scan, QString::fromStdString(binary.string()), TSaveForm::binary, &error))
        << error.toStdString();
    EXPECT_EQ(readFileBytes(binary).substr(0, 6), "BINXPD");
    EXPECT_EQ(scan->fileName, binary);
    const auto text = f.folders.folder() / "map.xpd";
    ASSERT_TRUE(f.window->saveItemTo(*scan, QString::fromStdString(text.string()), TSaveForm::text, &error));
    EXPECT_EQ(readFileBytes(text).substr(0, 7), "[XPD]\r\n");
    // An autosave leaves the scan's own file name alone.
    const auto autosave = f.folders.folder() / "AutoSave.xpd";
    ASSERT_TRUE(f.window->saveItemTo(*scan, QString::fromStdString(autosave.string()), TSaveForm::text, &error));
    EXPECT_EQ(scan->fileName, text);
}
