// The region view on its own, with a host that keeps one history: typed fields and their colours,
// arrow keys, values picked on the chart, the data operations with their input boxes and preview,
// refusals, the detector correction, the table, the panels and the chart files.
#include "data/CommandStack.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/Progress.h"
#include "ui/ChartTools.h"
#include "ui/CollapsiblePanel.h"
#include "ui/DetectorNLCorrectionForm.h"
#include "ui/EditForm.h"
#include "ui/ItemView.h"
#include "ui/RegionFieldEdit.h"
#include "ui/RegionChart.h"
#include "ui/RegionOperations.h"
#include "ui/RegionView.h"
#include "ui/RegionViewHost.h"
#include "ui/VokButton.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "ui/QtTestApp.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <qcustomplot.h>

#include <cmath>
#include <fstream>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// The workspace of the test's core, with the history of the one document the view's region is in, a
// marked item, a lock, and the new regions kept here.
class FakeHost : public IRegionViewHost {
public:
    // Hands the view one history, the one the workspace keeps for the given document; the lock
    // test installed on the workspace and isLocked both answer from the same locked pointer.
    FakeHost(TWorkspace& workspace, const TExperimentItem& document)
        : workspace_(workspace), history(workspace.historyOf(document)) {
        workspace_.setLockTest([this](const TExperimentItem& item) { return &item == locked; });
    }
    // The lock test is removed here so the workspace is not left with a function that points at a
    // destroyed host.
    ~FakeHost() override { workspace_.setLockTest({}); }
    TWorkspace& workspace_;
    // Every command the view makes lands on this single stack, which is why the tests count it and
    // undo on it directly.
    TCommandStack& history;
    ScriptedPrompter prompter;
    // The region addMarkedRegion reads; null means that nothing is marked.
    TExperimentItem* marked = nullptr;
    // The item reported as being measured; null means that none is.
    const TExperimentItem* locked = nullptr;
    // Regions from split and duplicate are kept here instead of going into a tree.
    std::vector<std::unique_ptr<TXPSRegion>> appended;
    std::string appendedText;
    // -1 until appendRegions is called; after a call, the length of the title's suffix to be
    // selected for editing.
    int suffix = -1;
    bool debug = false;
    // Counts of the calls, so the tests can see that a button reached the host.
    int multiViews = 0;
    int fitViews = 0;

    IPrompter& viewPrompter() override { return prompter; }
    // Runs the action and turns an EOrdexaError into an error message on the prompter and a false
    // result; other exceptions pass through.
    bool runAction(TExperimentItem&, const std::function<bool()>& action) override {
        try {
            return action();
        } catch (const EOrdexaError& e) {
            prompter.showMessage(e.message(), PromptKind::Error);
            return false;
        }
    }
    TWorkspace& workspace() const override { return workspace_; }
    TCommandStack* historyOf(const TExperimentItem&) override { return &history; }
    // redo true steps forward and false steps back on the one history.
    void stepHistoryOf(const TExperimentItem&, bool redo) override { redo ? history.redo() : history.undo(); }
    bool isLocked(const TExperimentItem& item) const override { return &item == locked; }
    TExperimentItem* markedItem() const override { return marked; }
    // Every path is "[Doc]\\" and the title, which is where notes such as "Added 2 * [Doc]\\busy"
    // get their text.
    std::string itemPath(const TExperimentItem& item) const override { return "[Doc]\\" + item.Title; }
    void appendRegions(TXPSRegion&, std::vector<std::unique_ptr<TXPSRegion>> regions, const std::string& text,
                       int editTitleSuffix) override {
        // Ownership of each region moves into appended; the text and the suffix of the last call
        // are kept.
        for (auto& r : regions)
            appended.push_back(std::move(r));
        appendedText = text;
        suffix = editTitleSuffix;
    }
    void showMultiView() override { ++multiViews; }
    void openFitView(TXPSRegion&) override { ++fitViews; }
    bool debugMode() const override { return debug; }
    std::vector<std::string> statuses;
    // The texts are collected in order, so a test can check that a refusal went to the status bar
    // instead of a message box.
    void showStatus(const std::string& text) override { statuses.push_back(text); }
};

// A C 1s-like spectrum: two peaks on a sloping background, 0.1 eV steps, binding energy.
void fillSpectrum(TXPSRegion& r, int points = 101) {
    // With the default 101 points the window runs from 290 down to 290 - 0.1 * 100 = 280, on a
    // binding-energy axis.
    r.Title = "C 1s";
    r.EStart = 290;
    r.EEnd = 290 - 0.1 * (points - 1);
    r.EStep = -0.1;
    r.AxisBind = true;
    for (int i = 0; i < points; ++i) {
        const double x = 290 - 0.1 * i;
        r.DispData.add(x, 100 + 2 * i + 1000 * std::exp(-std::pow((x - 285) / 0.6, 2)) +
                              400 * std::exp(-std::pow((x - 286.5) / 0.7, 2)));
    }
    // The working range is set to cover all the data, so range-based operations start from the
    // whole spectrum.
    r.DispData.setFullRange();
}

// The members are built in the order written and destroyed in reverse, so the view goes before the
// host and the region it refers to, and the host before the core's workspace.
struct ViewFixture {
    TestCore folders{"regionview"};
    TXPSRegion region;
    FakeHost host{folders.workspace(), region};
    std::unique_ptr<RegionView> view;
    explicit ViewFixture(int points = 101) {
        // The application must exist before the first widget is made.
        qtApp();
        fillSpectrum(region, points);
        view = std::make_unique<RegionView>(region, host);
        view->resize(1100, 760);
        view->show();
    }
    RegionFieldEdit& field(RegionField f) { return *view->fieldEdit(f); }
    // Same as typing by hand: focus, select all, then one key at a time, so every partial text
    // passes through the field's rule.
    void type(RegionField f, const QString& text) {
        RegionFieldEdit& e = field(f);
        e.setFocus();
        e.selectAll();
        QTest::keyClicks(&e, text);
    }
};

// A field whose text was refused is in the Bad state; the tests call it yellow.
bool yellow(const RegionFieldEdit& e) {
    return e.state() == RegionFieldEdit::State::Bad;
}

} // namespace

TEST(RegionView, TypedFieldsStoreAtOnceAndAreOneStepOfUndoEach) {
    ViewFixture f;
    // The value is stored as soon as it is typed, with no Enter and no leaving the field.
    f.type(RegionField::Start, "600");
    EXPECT_EQ(f.region.EStart, 600);
    f.type(RegionField::End, "500");
    EXPECT_EQ(f.region.EEnd, 500);
    // New borders leave the step alone, and the step field is filled again from the region.
    EXPECT_EQ(f.region.EStep, -0.1);
    EXPECT_FALSE(yellow(f.field(RegionField::End)));
    EXPECT_EQ(f.field(RegionField::Step).text(), "-0.1"); // refilled

    const double udet = f.region.UDet;
    // Typed one key at a time: "4", "40" and "400" are taken, while "4001" is over the detector's
    // limit and refused.
    f.type(RegionField::DetectorVoltage, "4001");
    EXPECT_TRUE(yellow(f.field(RegionField::DetectorVoltage)));
    EXPECT_EQ(f.region.UDet, 400); // "400" was the last text taken; "4001" was not
    // Backspace leaves "400", which is already stored, so the field turns good and the value stays
    // the same.
    QTest::keyClick(&f.field(RegionField::DetectorVoltage), Qt::Key_Backspace);
    EXPECT_FALSE(yellow(f.field(RegionField::DetectorVoltage)));
    EXPECT_EQ(f.region.UDet, 400);
    EXPECT_NE(udet, 400);

    // A fraction is read as its value, 0.25.
    f.type(RegionField::AreaCoef, "1/4");
    EXPECT_EQ(f.region.AreaMult, 0.25);
    f.view->commitEdits();
    // Start, End, detector voltage and area coefficient: four fields, four steps.
    ASSERT_EQ(f.host.history.count(), 4u);
    EXPECT_EQ(f.host.history.undoText(), "Edit Area coef.");
    // The first two undos take back the area coefficient and the detector voltage, newest first;
    // the next two take back the borders.
    f.host.history.undo();
    f.host.history.undo();
    EXPECT_EQ(f.region.AreaMult, 1);
    EXPECT_EQ(f.region.UDet, udet);
    f.host.history.undo();
    f.host.history.undo();
    EXPECT_EQ(f.region.EStart, 290);
    EXPECT_EQ(f.region.EEnd, 280);
}

TEST(RegionView, ArrowKeysAndPickingFromTheChart) {
    ViewFixture f;
    RegionFieldEdit& dwell = f.field(RegionField::Dwell);
    dwell.setFocus();
    const double before = f.region.Dwell;
    // Shift on the dwell field steps by 100.
    QTest::keyClick(&dwell, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.region.Dwell, before + 100);
    RegionFieldEdit& start = f.field(RegionField::Start);
    start.setFocus();
    // Ctrl on a border steps by 0.01 eV, so 290 goes to 290.01.
    QTest::keyClick(&start, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.region.EStart, 290.01);
    RegionFieldEdit& udet = f.field(RegionField::DetectorVoltage);
    f.type(RegionField::DetectorVoltage, "4000");
    // 4000 + 1 is over the limit, so the field turns Bad and the stored voltage stays 4000.
    QTest::keyClick(&udet, Qt::Key_Up); // past the limit: refused like a typed value
    EXPECT_TRUE(yellow(udet));
    EXPECT_EQ(f.region.UDet, 4000);

    // Double click: the field waits; a click on the chart writes the X there (0.1 eV).
    RegionFieldEdit& end = f.field(RegionField::End);
    end.setFocus();
    // A double click makes the field wait for a value picked on the chart.
    QTest::mouseDClick(&end, Qt::LeftButton);
    EXPECT_EQ(end.state(), RegionFieldEdit::State::Waiting);
    QCustomPlot* chart = f.view->chart();
    // The replot lays out the axes, so the pixel positions worked out next fall where the chart
    // will take them.
    chart->replot();
    const int px = int(chart->xAxis->coordToPixel(284.33));
    const int py = int(chart->yAxis->coordToPixel(500));
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(px, py));
    // 284.33 is rounded to a tenth, giving 284.3, and the field turns good again.
    EXPECT_NEAR(f.region.EEnd, 284.3, 1e-9);
    EXPECT_EQ(end.state(), RegionFieldEdit::State::Good);
}

TEST(RegionView, SmoothingWithPreviewIsUndoneBitForBit) {
    ViewFixture f;
    const TWave original = f.region.DispData;
    const StringList notes = f.region.Notes;
    std::vector<int> previewCurves;
    // The input box gets a width of 0.5 eV; the preview dialog, titled "Preview", is checked and
    // accepted.
    ModalScript script({answer("0.5"), inspectThenOk([&](QWidget* w) {
                            EXPECT_EQ(w->windowTitle(), "Preview");
                            auto* chart = w->findChild<QCustomPlot*>();
                            ASSERT_NE(chart, nullptr);
                            previewCurves.push_back(chart->graphCount());
                        })});
    f.view->operations().gaussSmooth();
    EXPECT_EQ(script.pending(), 0u);
    // Two curves in the preview: the original beside the smoothed one.
    ASSERT_EQ(previewCurves, std::vector<int>{2}); // the original beside the result
    EXPECT_FALSE(sameWave(f.region.DispData, original));
    EXPECT_EQ(f.region.Notes.front(), "Gauss-smoothed by 0.5 eV");
    // The notes shown in the view's header are updated along with the region.
    EXPECT_EQ(f.view->header()->notesSource()->toPlainText().split('\n').front(), "Gauss-smoothed by 0.5 eV");
    // The width is remembered as the next default.
    EXPECT_EQ(getDefault("XPSRegion", "LastGaussWidth", ""), "0.5");

    f.host.history.undo();
    EXPECT_TRUE(sameWave(f.region.DispData, original));
    EXPECT_EQ(f.region.Notes, notes);
}

TEST(RegionView, ATextThatIsNoNumberIsAskedAgainAndCancelChangesNothing) {
    struct Case {
        // A pointer to a member operation, together with the title its input box must have.
        void (RegionOperations::*op)();
        const char* title;
    };
    const Case cases[] = {{&RegionOperations::offset, "Add constant to region data"},
                          {&RegionOperations::xShift, "Shift X-axis by"},
                          {&RegionOperations::multiply, "Multiply region data"}};
    for (const Case& c : cases) {
        // Each case gets a new fixture, so its messages and history start empty.
        ViewFixture f;
        const TWave original = f.region.DispData;
        std::vector<QString> titles;
        auto record = [&](QWidget* w) { titles.push_back(w->windowTitle()); };
        ModalScript script({[&](QWidget* w) {
                                record(w);
                                // The first box is answered with "abc", which is no number.
                                answer("abc")(w);
                            },
                            [&](QWidget* w) {
                                record(w);
                                auto* d = qobject_cast<QInputDialog*>(w);
                                ASSERT_NE(d, nullptr);
                                // The second box shows "abc" again, so it can be corrected;
                                // rejecting it must leave everything as it was.
                                EXPECT_EQ(d->textValue(), "abc"); // the text is kept to be mended
                                d->reject();
                            }});
        (f.view->operations().*c.op)();
        EXPECT_EQ(script.pending(), 0u) << c.title;
        ASSERT_EQ(titles.size(), 2u);
        EXPECT_EQ(titles[0], c.title);
        ASSERT_EQ(f.host.prompter.messages.size(), 1u);
        EXPECT_EQ(f.host.prompter.messages[0], "\"abc\" is not a number. Please type it again.");
        EXPECT_TRUE(sameWave(f.region.DispData, original)) << c.title;
        EXPECT_EQ(f.host.history.count(), 0u);
    }
}

TEST(RegionView, MultiplyByReciprocalAndShiftMoveTheRange) {
    ViewFixture f;
    const double y0 = f.region.DispData.Y[0];
    // Each operation meets an input box and then a preview: multiply by 1/4 and accept, shift by
    // -0.5 and accept, add 1 and cancel.
    ModalScript script({answer("1/4"), press(QDialogButtonBox::Ok), answer("-0.5"),
                        press(QDialogButtonBox::Ok), answer("1"), press(QDialogButtonBox::Cancel)});
    f.view->operations().multiply();
    EXPECT_DOUBLE_EQ(f.region.DispData.Y[0], y0 / 4);
    EXPECT_EQ(f.region.Notes.front(), "Multiplied by 0.25");
    f.view->operations().xShift();
    // 290 shifted by -0.5 gives 289.5, and the range's border 280 goes to 279.5 with it.
    EXPECT_DOUBLE_EQ(f.region.DispData.X[0], 289.5);
    EXPECT_DOUBLE_EQ(f.region.DispData.x1, 279.5);
    // The window the data were measured over goes along: its marks stay at the ends of the data.
    EXPECT_DOUBLE_EQ(f.region.EStart, 289.5);
    EXPECT_EQ(f.field(RegionField::Start).text(), "289.5");
    // Two marks on the chart show the window's borders.
    ASSERT_EQ(f.view->spectrumChart().boundsSeries()->dataCount(), 2);
    const double mark1 = f.view->spectrumChart().boundsSeries()->data()->at(0)->key;
    const double mark2 = f.view->spectrumChart().boundsSeries()->data()->at(1)->key;
    EXPECT_DOUBLE_EQ(std::min(mark1, mark2), 279.5);
    EXPECT_DOUBLE_EQ(std::max(mark1, mark2), 289.5);
    f.view->operations().offset(); // cancelled in the preview
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(f.region.Notes.front(), "X-Shifted by -0.5");
    // Two steps only: the cancelled addition left no step behind.
    EXPECT_EQ(f.host.history.count(), 2u);
}

TEST(RegionView, AddMarkedRegionChecksTheMarkedRegion) {
    ViewFixture f;
    // With nothing marked there is one message and no dialog.
    f.view->operations().addMarkedRegion();
    ASSERT_EQ(f.host.prompter.messages.size(), 1u); // nothing marked

    TXPSRegion empty;
    empty.Title = "empty";
    f.host.marked = &empty;
    f.view->operations().addMarkedRegion();
    ASSERT_EQ(f.host.prompter.messages.size(), 2u);
    // A marked region with no points is refused, by name.
    EXPECT_EQ(f.host.prompter.messages[1], "The marked region \"empty\" holds no data.");

    TXPSRegion busy;
    busy.Title = "busy";
    busy.DispData.add(285, 1);
    busy.DispData.add(286, 1);
    f.host.marked = &busy;
    // A marked region that is being measured is refused as well.
    f.host.locked = &busy;
    f.view->operations().addMarkedRegion();
    ASSERT_EQ(f.host.prompter.messages.size(), 3u);
    EXPECT_EQ(f.host.prompter.messages[2],
              "The marked region \"busy\" is being measured. Stop the acquisition first.");

    f.host.locked = nullptr;
    const double y0 = f.region.DispData.Y[0];
    // Factor 2 and OK on the preview; the first point gains 2, twice the marked region's value of
    // 1.
    ModalScript script({answer("2"), press(QDialogButtonBox::Ok)});
    f.view->operations().addMarkedRegion();
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_DOUBLE_EQ(f.region.DispData.Y[0], y0 + 2);
    EXPECT_EQ(f.region.Notes.front(), "Added 2 * [Doc]\\busy");
}

TEST(RegionView, NothingChangesTheDataOfAMeasuredRegion) {
    ViewFixture f;
    // The view's own region is now locked, so every change below must be refused.
    f.host.locked = &f.region;
    const TWave original = f.region.DispData;
    f.view->operations().gaussSmooth();
    f.view->operations().subtractBackground();
    f.view->spectrumChart().setFullRange();
    f.type(RegionField::Pass, "50");
    // The typed pass energy is not stored; the region keeps its 20.
    EXPECT_EQ(f.region.EPass, 20);
    EXPECT_TRUE(sameWave(f.region.DispData, original));
    EXPECT_EQ(f.host.history.count(), 0u);
    // At least one message for each refused attempt; the first names the region.
    EXPECT_GE(f.host.prompter.messages.size(), 3u);
    EXPECT_EQ(f.host.prompter.messages[0], "\"C 1s\" is being measured. Stop the acquisition first.");
}

TEST(RegionView, SubtractBackgroundNeedsAModelAndTheFormulaUsesTheParameterDialog) {
    ViewFixture f;
    const TWave original = f.region.DispData;
    // No model: nothing changes, no dialog; the status bar says why, and the menu entry (a
    // command, not a choice) is not left ticked.
    QAction* entry = f.view->operations().operationsButton()->getMenuItem(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Subtract background ...");
    entry->trigger();
    EXPECT_TRUE(sameWave(f.region.DispData, original));
    EXPECT_EQ(f.host.history.count(), 0u);
    EXPECT_TRUE(f.host.prompter.messages.empty());
    ASSERT_EQ(f.host.statuses.size(), 1u);
    // The reason goes to the status bar, not to a message box.
    EXPECT_EQ(f.host.statuses[0], "The region \"C 1s\" has no fit model to take the background from");
    EXPECT_FALSE(entry->isChecked());
    // None of the duplicate menu's entries can be ticked.
    for (QAction* a : f.view->operations().duplicateButton()->menuList())
        EXPECT_FALSE(a->isCheckable()) << a->text().toStdString();

    // The stored default shows up as A in the form; B is typed as 2 before OK, and the preview
    // that follows is accepted.
    setDefault("Spring8", "IntCorrA", 1000.0);
    ModalScript script({[](QWidget* w) {
                            auto* form = qobject_cast<EditFormDialog*>(w);
                            ASSERT_NE(form, nullptr);
                            EXPECT_EQ(form->windowTitle(), "Correction function f(y) = A*y^B");
                            EXPECT_EQ(qobject_cast<QLineEdit*>(form->editor(0))->text(), "1000");
                            qobject_cast<QLineEdit*>(form->editor(1))->setText("2");
                            form->okButton()->click();
                        },
                        press(QDialogButtonBox::Ok)});
    f.view->operations().formulaCorrection();
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(f.region.Notes.front(), "Intensity was corrected: y = y / (y/1000.000000)^(1/2.000000) ");
    // With A = 1000 and B = 2 each y becomes y / sqrt(y / 1000).
    EXPECT_DOUBLE_EQ(f.region.DispData.Y[0], original.Y[0] / std::sqrt(original.Y[0] / 1000));
    // The B that was used is stored as the next default.
    EXPECT_EQ(getDefault("Spring8", "IntCorrB", 0.0), 2);
}

TEST(RegionView, CalibrationCorrectionThroughItsDialog) {
    ViewFixture f;
    const auto calib = f.folders.folder() / "dld.txt";
    {
        std::ofstream out(calib);
        // Two calibration points, 0 to 1 and 10000 to 2; the expected result divides each y by 1 +
        // y / 10000.
        out << "0 1\n10000 2\n";
    }
    const double y0 = f.region.DispData.Y[0];
    ModalScript script({[&](QWidget* w) {
        auto* form = qobject_cast<DetectorNLCorrectionForm*>(w);
        ASSERT_NE(form, nullptr);
        // With no file chosen the form says so and keeps OK off.
        EXPECT_EQ(form->errorLabel()->text(), "No file selected.");
        EXPECT_FALSE(form->okButton()->isEnabled());
        form->fileBox()->setEditText(QString::fromStdString((f.folders.folder() / "none.txt").string()));
        EXPECT_EQ(form->errorLabel()->text(), "File not found.");
        form->fileBox()->setEditText(QString::fromStdString(calib.string()));
        EXPECT_TRUE(form->okButton()->isEnabled());
        // With a valid file OK turns on and the result chart shows two curves: before and after.
        EXPECT_EQ(form->resultChart()->graphCount(), 2); // before and after
        form->okButton()->click();
    }});
    f.view->operations().calibrationCorrection();
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_DOUBLE_EQ(f.region.DispData.Y[0], y0 / (1 + y0 / 10000));
    EXPECT_EQ(f.region.Notes.front(), "Detector non-linearity corrected by calibration file \"dld.txt\"");
}

TEST(RegionView, SplitRefusesTheEndsAndDuplicatesGoToTheHost) {
    ViewFixture f;
    ModalScript script({[](QWidget* w) {
                            auto* d = qobject_cast<QInputDialog*>(w);
                            ASSERT_NE(d, nullptr);
                            // The box names the open range 280..290 and offers its middle, 285.
                            EXPECT_EQ(d->labelText(), "Type X-value in range of (280, 290)");
                            EXPECT_EQ(d->textValue(), "285.000000"); // nothing stored yet: the middle
                            // 290 is an end of the data, so it is refused with a message and the
                            // box is asked again.
                            d->setTextValue("290");
                            d->accept();
                        },
                        answer("284.95")});
    f.view->operations().split();
    EXPECT_EQ(script.pending(), 0u);
    ASSERT_EQ(f.host.prompter.messages.size(), 1u); // 290 is an end
    ASSERT_EQ(f.host.appended.size(), 2u);
    EXPECT_EQ(f.host.appendedText, "Split");
    // 284.95 lies between the points 284.9 and 285, so the lower part ends at 284.9 and the upper
    // starts at 285.
    EXPECT_EQ(f.host.appended[0]->Title, "C 1s (280 - 284.9)");
    EXPECT_EQ(f.host.appended[1]->Title, "C 1s (285 - 290)");

    f.host.appended.clear();
    // The range 284..286 is copied, and the copy is named with it.
    f.region.DispData.x1 = 284;
    f.region.DispData.x2 = 286;
    f.view->operations().duplicateRange();
    ASSERT_EQ(f.host.appended.size(), 1u);
    EXPECT_EQ(f.host.appended[0]->Title, "C 1s (284 - 286)");
    // The suffix " (284 - 286)" is 12 characters, the part of the title to be selected for typing
    // over.
    EXPECT_EQ(f.host.suffix, int(std::string(" (284 - 286)").size()));
    f.view->operations().duplicateFull();
    // A full copy is called "(copy)", and its note names the source by the host's path.
    EXPECT_EQ(f.host.appended[1]->Title, "C 1s (copy)");
    EXPECT_EQ(f.host.appended[1]->Notes.front(), "Duplicated from [Doc]\\C 1s");
}

TEST(RegionView, PointTableEditsAreCommandsAndCopyGivesTabsAndCrLf) {
    // Three points, at 290, 289.9 and 289.8.
    ViewFixture f(3);
    f.view->spectrumChart().viewTableButton()->click();
    EXPECT_TRUE(f.view->table()->isVisible());
    EXPECT_TRUE(getDefault("XPSRegion", "ViewTable", false));
    QAbstractItemModel* model = f.view->table()->model();
    // The header of the index column shows the number of points.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "#3");
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), "289.9000");
    // The edit arrives through posted events, which processEvents delivers, and becomes one
    // history step named after the point and the column.
    model->setData(model->index(1, 2), "12.5");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.region.DispData.Y[1], 12.5);
    EXPECT_EQ(f.host.history.undoText(), "Point 1 Y");
    // A text that is no number is refused: Y stays 12.5 and no step is added.
    model->setData(model->index(1, 2), "nonsense");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.region.DispData.Y[1], 12.5);
    EXPECT_EQ(f.host.history.count(), 1u);

    f.view->table()->selectAll();
    QTest::keyClick(f.view->table(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // Select all takes in the index column, so each row starts with the point's number; 3 rows
    // give 2 line breaks, with none after the last row.
    EXPECT_TRUE(copied.startsWith("0\t290.0000\t"));
    EXPECT_EQ(copied.count("\r\n"), 2);
}

TEST(RegionView, PanelsRememberTheirStateAndTheDevelopmentPanelFollowsDebugMode) {
    qtApp();
    TestCore folders("panels");
    TXPSRegion region;
    FakeHost host(folders.workspace(), region);
    fillSpectrum(region);
    {
        RegionView view(region, host);
        // Without debug mode the fifth panel is hidden.
        EXPECT_FALSE(view.panel(4)->isVisibleTo(&view));
        view.panel(1)->setExpanded(false);
        view.setDebugMode(true);
        EXPECT_TRUE(view.panel(4)->isVisibleTo(&view));
    }
    // Collapsing the second panel was saved to the settings, so the next view opens it collapsed.
    EXPECT_FALSE(getDefault("XPSRegion", "PanelAnalyzer.Expanded", true));
    // The host now reports debug mode, so a new view shows the fifth panel from the start.
    host.debug = true;
    RegionView again(region, host);
    EXPECT_FALSE(again.panel(1)->isExpanded());
    EXPECT_TRUE(again.panel(0)->isExpanded());
    EXPECT_TRUE(again.panel(4)->isVisibleTo(&again));
    // FITTING hands the region to the window's fit view.
    ASSERT_TRUE(again.button("FITTING")->isEnabled());
    // FITTING hands the region to the host; one call is counted.
    again.button("FITTING")->click();
    EXPECT_EQ(host.fitViews, 1);

    // However narrow the window, the panels are never cut at the side: the column keeps room for
    // the widest of them expanded, the collapsed one included.
    again.resize(700, 700);
    again.show();
    again.panel(1)->setExpanded(true);
    // Posted layout requests are handled first, so the widths checked below are the laid-out ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // The panels sit in a widget whose parent is the visible area of the panel column.
    const QWidget* viewport = again.panel(0)->parentWidget()->parentWidget();
    for (int i = 0; i < 5; ++i) {
        const QWidget* body = again.panel(i)->body();
        // Every body is at least as wide as it asks to be, and its right edge stays inside the
        // visible area.
        EXPECT_GE(body->width(), body->minimumSizeHint().width()) << i;
        EXPECT_LE(body->mapTo(viewport, QPoint(body->width(), 0)).x(), viewport->width()) << i;
    }
}

TEST(RegionView, ARegionOfAScanShowsTheCurrentPointAndTakesTheScanAlongOnASwitch) {
    qtApp();
    TestCore folders("scanregion");
    TXPD scan;
    // The host is made for the scan, whose history then takes the region's commands.
    FakeHost host(folders.workspace(), scan);
    auto owned = std::make_unique<TXPSRegion>();
    fillSpectrum(*owned, 5);
    owned->EExcit = 1486.6;
    auto& region = static_cast<TXPSRegion&>(*scan.addChild(std::move(owned)));
    // A grid with two points along its second index; each gets a copy of the region's wave, with
    // every Y set to 7 or 8.
    scan.sizeGrid(1, 2, 1);
    for (int a = 0; a < 2; ++a) {
        scan.Waves[0][a][0] = std::make_unique<TWave>(region.DispData);
        scan.Waves[0][a][0]->Y.assign(5, 7.0 + a);
    }
    // The current point is the second, whose Y values are all 8.
    scan.az = 1;
    {
        RegionView view(region, host);
        // Making the view puts the current point's wave into the region.
        EXPECT_EQ(region.DispData.Y, std::vector<double>(5, 8.0));
        EXPECT_EQ(view.spectrumChart().spectrumSeries()->data()->size(), 5);
        view.convertOnSwitch()->setChecked(true);
        view.kineticButton()->click();
        // The conversion reaches the scan's waves too: 1486.6 - 290 for the first X.
        EXPECT_NEAR(scan.Waves[0][0][0]->X.front(), 1486.6 - 290, 1e-9);
        EXPECT_EQ(host.history.count(), 1u);
        host.history.undo();
        // One undo takes back both the scan's waves and the region's data.
        EXPECT_EQ(scan.Waves[0][0][0]->X.front(), 290);
        EXPECT_EQ(region.DispData.X.front(), 290);
    }

    // While the worker owns the region its data are the worker's: the view does not replace them.
    scan.az = 0;
    host.locked = &region;
    RegionView measured(region, host);
    EXPECT_EQ(region.DispData.Y, std::vector<double>(5, 8.0));
}

TEST(RegionView, AxisSwitchConvertsWhenAskedAndIsOneStepOfUndo) {
    ViewFixture f;
    f.region.EExcit = 1486.6;
    // Without the monochromator the typed excitation of 1486.6 eV is used for the conversion.
    f.region.UseMono = false;
    f.view->convertOnSwitch()->setChecked(true);
    f.view->kineticButton()->click();
    EXPECT_FALSE(f.region.AxisBind);
    // Binding energy 290 becomes kinetic energy 1486.6 - 290.
    EXPECT_NEAR(f.region.DispData.X.front(), 1486.6 - 290, 1e-9);
    EXPECT_EQ(f.host.history.count(), 1u);
    f.host.history.undo();
    EXPECT_TRUE(f.region.AxisBind);
    EXPECT_EQ(f.region.DispData.X.front(), 290);

    f.view->convertOnSwitch()->setChecked(false);
    f.view->kineticButton()->click();
    EXPECT_FALSE(f.region.AxisBind);
    // With the conversion off only the axis changes; the X values stay.
    EXPECT_EQ(f.region.DispData.X.front(), 290); // the label only

    QComboBox* excitation = f.view->excitationList();
    excitation->setFocus();
    excitation->lineEdit()->selectAll();
    QTest::keyClicks(excitation->lineEdit(), "eV");
    // "eV" is not an excitation: the editor turns red and the stored value stays.
    EXPECT_EQ(excitation->lineEdit()->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(f.region.EExcit, 1486.6);
    excitation->lineEdit()->selectAll();
    QTest::keyClicks(excitation->lineEdit(), "Mono");
    EXPECT_TRUE(f.region.UseMono);
    // "Mono" switches the region to the monochromator, and the typed excitation goes to 0.
    EXPECT_EQ(f.region.EExcit, 0);
}

TEST(RegionView, LongSpectraAreThinnedAndTheChartWritesItsFiles) {
    ViewFixture f(2500);
    // 2500 points are drawn with a stride of 2, giving 1250.
    EXPECT_EQ(f.view->spectrumChart().spectrumSeries()->dataCount(), 1250);
    for (const char* name : {"chart.png", "chart.svg", "chart.pdf"}) {
        const auto file = f.folders.folder() / name;
        EXPECT_TRUE(f.view->spectrumChart().saveChart(QString::fromStdString(file.string()))) << name;
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        // Every format is written, and each file is larger than 500 bytes.
        EXPECT_GT(std::filesystem::file_size(file), 500u) << name;
    }
    EXPECT_TRUE(f.host.prompter.messages.empty());
}

TEST(RegionView, DoubleClickAndHomeShowAllTheDataAsEveryChartDoes) {
    ViewFixture f;
    QCustomPlot* chart = f.view->chart();
    const QCPRange all = chart->xAxis->range();
    const QCPRange allY = chart->yAxis->range();
    chart->xAxis->setRange(284, 285);
    chart->yAxis->setRange(500, 600);
    // A double click brings back the full ranges that the chart showed at the start.
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, chart->rect().center());
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, all.lower);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, all.upper);
    EXPECT_DOUBLE_EQ(chart->yAxis->range().upper, allY.upper);

    // A click that picks no value gives the chart the keys; Home then shows all.
    chart->xAxis->setRange(284, 285);
    // A click that picks no value gives the chart the keyboard focus, so Home goes to the chart.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->rect().center());
    ASSERT_EQ(f.view->focusWidget(), chart);
    QTest::keyClick(f.view->focusWidget(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, all.lower);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, all.upper);

    // The right-click menu is the one of every chart.
    auto* tools = chart->findChild<ChartTools*>();
    ASSERT_NE(tools, nullptr);
    QMenu menu;
    // The menu is filled the way a right click fills it; the separators are left out of the
    // comparison.
    tools->fillMenu(menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Zoom to all", "Copy", "Save image (PNG, SVG, PDF) ...", "Copy data"}));
}
