// The image browser (offscreen): the grid's layout and options, several selected scans in the main
// window showing one picture each (the picture each scan's own image view draws), the cells' keys and
// the single picture, and picture files with one missing.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Progress.h"
#include "ui/EditForm.h"
#include "ui/FocusImage.h"
#include "ui/ImageBrowser.h"
#include "ui/MainWindow.h"
#include "ui/ScanImageCanvas.h"
#include "ui/ScanImageView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/ImageBrowserLayout.h"

#include <gtest/gtest.h>

#include "data/HandMadeMaps.h"
#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "Screenshot.h"
#include "SettingsScope.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

// Builds a main window on a fresh test core and opens three scan files in it: 3-, 4- and 6-fold
// maps from foldScan(), each saved as text into the core's folder. The XPD items found in the
// window's model are kept in the model's order for the tests to select.
struct BrowserWindow {
    BrowserWindow() : core("image-browser") {
        qtApp();
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        QStringList files;
        for (int fold : {3, 4, 6}) {
            const fs::path file = core.folder() / (std::to_string(fold) + "-fold.xpd");
            foldScan(fold)->saveToFile(file, TSaveForm::text);
            files.append(QString::fromStdString(file.string()));
        }
        window->openFiles(files, 0, false);
        // Only XPD items are kept. Any other kind the model lists, such as the scans' regions, is
        // passed over, so scans holds exactly the opened scans.
        for (TExperimentItem* item : window->model().allItems())
            if (item->kind() == ItemKind::XPD)
                scans.push_back(static_cast<TXPD*>(item));
    }
    // The window's prompter pointer is cleared before the window is destroyed, so nothing in the
    // window's teardown can reach the prompter through it.
    ~BrowserWindow() {
        window->setPrompter(nullptr);
        window.reset();
    }
    // Widens the scan pointers to the base item type that setSelection takes.
    std::vector<TExperimentItem*> selection() const { return {scans.begin(), scans.end()}; }
    TestCore core;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
    std::vector<TXPD*> scans;
};

// QApplication::sendEvent delivers the key at once, so its effect can be checked as soon as press
// returns, without an event loop.
void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &event);
}

// Double-clicks the centre of the widget with the left button, giving both the local and the
// global position of the click.
void doubleClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A progress sink that records every percentage and caption it is given. It answers UserBreak once
// a report reaches breakAt, except at 100. With the default of 1000 it never breaks; with breakAt
// = 30, the reports 0 and 0 continue and 33.3 breaks.
class Progress : public IProgress {
public:
    std::vector<double> reports;
    std::vector<std::string> captions;
    double breakAt = 1000;
    ProgressAnswer FitEvent(double percent) override {
        reports.push_back(percent);
        // The `< 100` keeps the final report from counting as a break, whatever breakAt is.
        return percent >= breakAt && percent < 100 ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
    }
    void ProgressCaption(const std::string& text) override { captions.push_back(text); }
};

} // namespace

// Each case gives a cell index, the grid width, the column count and the width-to-height ratio.
// The cell pitch is width / columns with integer division, and the height is round(pitch / ratio).
// The rectangle's last two fields are one less than that pitch and height; for example 400 / 4 =
// 100 and round(100 / 1.33) = 75 give 99 × 74. Cell i sits in row i / columns and column i %
// columns.
TEST(ImageBrowserLayout, CellsDivideTheGridWidthAndKeepTheirRatio) {
    struct Case {
        int index, width, columns;
        double ratio;
        BrowserCellRect cell;
    } cases[] = {
        {0, 400, 4, 1.33, {0, 0, 99, 74}},     // w = 100, h = round(75.19) = 75
        {5, 400, 4, 1.33, {100, 75, 99, 74}},  // second row, second column
        {3, 401, 4, 1.33, {300, 0, 99, 74}},   // the rest of the width stays empty
        {2, 300, 1, 2.0, {0, 300, 299, 149}},  // one column
        {1, 300, 0, -1.0, {0, 300, 299, 299}}, // no columns count as one, a bad ratio as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserCellRect(c.index, c.width, c.columns, c.ratio), c.cell) << c.index << " " << c.width;
    // Five cells in 4 columns take 2 rows of 75 pixels, which gives 150. No cells give a height of
    // 0.
    EXPECT_EQ(browserGridHeight(5, 400, 4, 1.33), 150);
    EXPECT_EQ(browserGridHeight(0, 400, 4, 1.33), 0);
}

// Colour names are matched without regard to case or surrounding spaces. A value may also be "$"
// followed by hex digits, or a decimal number. Red sits in the lowest byte: clRed reads as
// 0x0000FF. A name that is not known, an empty text, and a hex value wider than 32 bits all give
// no colour.
TEST(ImageBrowserLayout, OptionsAndColourNamesAsTheSettingsKeepThem) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> color;
    } cases[] = {{"clLime", 0x00FF00}, {"CLRED", 0x0000FF}, {" clWhite ", 0xFFFFFF}, {"$00FF0000", 0xFF0000},
                 {"255", 0xFF},        {"lime", std::nullopt}, {"", std::nullopt}, {"$1FFFFFFFF", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(colorFromName(c.name), c.color) << c.name;
    // Round trip: a colour that has a name is written as that name, and any other colour as "$"
    // with eight hex digits.
    for (std::int32_t color : {0x00FF00, 0x123456, 0})
        EXPECT_EQ(colorFromName(colorToName(color)), color);
    EXPECT_EQ(colorToName(0x00FF00), "clLime");
    EXPECT_EQ(colorToName(0x123456), "$00123456");

    SettingsScope settings("browser-options");
    // With nothing stored, the defaults are 4 columns, ratio 1.33 and a lime label colour.
    const BrowserOptions defaults = BrowserOptions::fromSettings();
    EXPECT_EQ(defaults.columns, 4);
    EXPECT_DOUBLE_EQ(defaults.ratio, 1.33);
    EXPECT_EQ(defaults.labelColor, 0x00FF00);
    // Saving stores the label colour under its name, so 0x0000FF is written as "clRed".
    BrowserOptions{3, 1.5, 0x0000FF}.saveToSettings();
    EXPECT_EQ(getDefault("ImageBrowser", "LabelColor", std::string()), "clRed");
    const BrowserOptions read = BrowserOptions::fromSettings();
    EXPECT_EQ(read.columns, 3);
    EXPECT_DOUBLE_EQ(read.ratio, 1.5);
    EXPECT_EQ(read.labelColor, 0x0000FF);
    // What does not read keeps its default.
    setDefault("ImageBrowser", "Columns", "0");
    setDefault("ImageBrowser", "Ratio", "x");
    setDefault("ImageBrowser", "LabelColor", "green-ish");
    // A column count of 0 reads as 1, not as the default 4. A ratio or colour that cannot be read
    // keeps its default.
    const BrowserOptions bad = BrowserOptions::fromSettings();
    EXPECT_EQ(bad.columns, 1);
    EXPECT_DOUBLE_EQ(bad.ratio, 1.33);
    EXPECT_EQ(bad.labelColor, 0x00FF00);
}

TEST(ImageBrowser, SeveralSelectedScansShowThePicturesOfTheirImageViews) {
    BrowserWindow w;
    ASSERT_EQ(w.scans.size(), 3u);
    // Each scan's own image view, as the single selection shows it.
    std::vector<QImage> drawn;
    // Each scan is selected on its own, and its image view is made to compute its picture at once.
    // The picture is converted to RGB32 so that the comparisons below check pixels only, not the
    // image format.
    for (TXPD* scan : w.scans) {
        w.window->selectItem(scan);
        w.window->updateViews();
        auto* view = qobject_cast<ScanView*>(w.window->currentView());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->imageView(), nullptr);
        view->imageView()->computeNow();
        drawn.push_back(view->imageView()->canvas()->image().convertToFormat(QImage::Format_RGB32));
        ASSERT_FALSE(drawn.back().isNull());
    }

    // Three selected scans, with the second one focused, turn the current view into the image
    // browser. No single item is displayed then.
    w.window->setSelection(w.selection(), w.scans[1]);
    w.window->updateViews();
    auto* browser = qobject_cast<ImageBrowser*>(w.window->currentView());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(w.window->dispItem(), nullptr);
    ASSERT_EQ(browser->imageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each cell is captioned with its scan's title, and the label above it repeats the cell's
        // text.
        EXPECT_EQ(browser->cell(i)->text().toStdString(), w.scans[std::size_t(i)]->Title);
        EXPECT_EQ(browser->label(i)->text(), browser->cell(i)->text());
        EXPECT_EQ(browser->cell(i)->picture().convertToFormat(QImage::Format_RGB32), drawn[std::size_t(i)]);
    }
    // The three pictures differ: each cell shows its own scan.
    EXPECT_NE(drawn[0], drawn[1]);
    EXPECT_NE(drawn[1], drawn[2]);
    // Resizing and showing the window serve only the screenshot.
    w.window->resize(1100, 700);
    w.window->show();
    shot(w.window.get(), "image-browser-three-scans");

    // A region among the scans leaves the selection: the focused scans' kind decides.
    std::vector<TExperimentItem*> mixed = w.selection();
    // The first scan's child region is added to the selection. The selection drops it and stays at
    // the three scans, so the browser still shows three pictures.
    mixed.push_back(w.scans[0]->child(0));
    w.window->setSelection(mixed, w.scans[0]);
    w.window->updateViews();
    browser = qobject_cast<ImageBrowser*>(w.window->currentView());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->imageCount(), 3);
    EXPECT_EQ(w.window->selectedItems().size(), 3u);
    w.window->hide();
}

TEST(ImageBrowser, CellKeysSingleViewAndZoomTogether) {
    qtApp();
    SettingsScope settings("browser-keys");
    ImageBrowser browser;
    browser.resize(420, 300);
    std::vector<QImage> pictures;
    for (int i = 0; i < 3; ++i) {
        QImage p(80 + 20 * i, 60, QImage::Format_RGB32);
        p.fill(QColor(60 * i, 100, 200 - 50 * i));
        pictures.push_back(p);
    }
    browser.setPictures(pictures, {"a", "b", "c"});
    browser.show();
    browser.activateWindow();
    QApplication::setActiveWindow(&browser);
    QCoreApplication::processEvents();
    // The expected rectangles use the grid's client width and the default layout (4 columns, ratio
    // 1.33), since the settings scope starts empty.
    const int client = browser.gridClientWidth();
    ASSERT_GT(client, 0);
    for (int i = 0; i < 3; ++i) {
        const BrowserCellRect r = browserCellRect(i, client, 4, 1.33);
        EXPECT_EQ(browser.cell(i)->geometry(), QRect(r.x, r.y, r.width, r.height)) << i;
        // Each picture fits its cell whole.
        EXPECT_DOUBLE_EQ(browser.cell(i)->zoom(), browser.cell(i)->cellGeometry().minZoom()) << i;
    }
    // The label colour from the settings' default.
    EXPECT_EQ(browser.label(0)->palette().color(QPalette::WindowText), QColor(0, 255, 0));

    int clicks = 0;
    // clicked is counted once for Enter on a cell, once for the double click on the single
    // picture, and once for the double click on cell 2: 3 in all.
    QObject::connect(&browser, &ImageBrowser::clicked, [&] { ++clicks; });
    // Space and Backspace go round the cells.
    press(browser.cell(2), Qt::Key_Space);
    // Space on the last cell wraps round to the first one, and Backspace on the first cell wraps
    // round to the last.
    EXPECT_EQ(QApplication::focusWidget(), browser.cell(0));
    press(browser.cell(0), Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), browser.cell(2));

    // A zoom key on one cell zooms every cell, unless they go separately.
    const double before1 = browser.cell(1)->zoom();
    // The keypad plus on cell 0 zooms cells 1 and 2 as well, lifting cell 2 above its fit-whole
    // zoom.
    press(browser.cell(0), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_GT(browser.cell(1)->zoom(), before1);
    EXPECT_GT(browser.cell(2)->zoom(), browser.cell(2)->cellGeometry().minZoom());
    // With zooming together turned off, the same key leaves the other cells' zoom as it was.
    browser.setZoomTogether(false);
    const double kept = browser.cell(1)->zoom();
    press(browser.cell(0), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(browser.cell(1)->zoom(), kept);

    // Enter shows a cell alone, a double click on the single picture goes back; both tell the owner.
    press(browser.cell(1), Qt::Key_Return);
    // Enter on cell 1 shows cell 1 alone, and the single picture is that cell's original image.
    EXPECT_TRUE(browser.singleView());
    EXPECT_EQ(browser.singleIndex(), 1);
    EXPECT_EQ(browser.singlePicture(), pictures[1]);
    QWidget* single = browser.findChild<QWidget*>(QStringLiteral("ImageSingle"));
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isVisible());
    // A double click on the single picture returns to the grid, and a double click on a grid cell
    // opens that cell alone.
    doubleClick(single);
    EXPECT_FALSE(browser.singleView());
    doubleClick(browser.cell(2));
    EXPECT_EQ(browser.singleIndex(), 2);
    EXPECT_EQ(clicks, 3);
    // An index with no cell leaves the single index unchanged.
    browser.setSingleView(7); // no such cell
    EXPECT_EQ(browser.singleIndex(), 2);
    browser.setSingleView(-1);

    // Options: columns and ratio lay the cells out again.
    browser.setColumns(2);
    browser.setImageRatio(2);
    // After the column and ratio change, the cells are laid out again using the same layout
    // function with 2 columns and ratio 2.
    const BrowserCellRect r = browserCellRect(2, client, 2, 2);
    EXPECT_EQ(browser.cell(2)->geometry(), QRect(r.x, r.y, r.width, r.height));
    browser.setLabelColor(0x0000FF);
    // The label colour 0x0000FF is shown as pure red, because red is the lowest byte.
    EXPECT_EQ(browser.label(2)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(ImageBrowser, PictureFilesLoadWithTheMissingOnesKeptByName) {
    qtApp();
    SettingsScope settings("browser-files");
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const fs::path jpg = settings.folder() / "leed_100eV.jpg";
    const fs::path png = settings.folder() / "leed_120eV.png";
    ASSERT_TRUE(blue.save(QString::fromStdString(jpg.string()), "JPG"));
    ASSERT_TRUE(blue.save(QString::fromStdString(png.string()), "PNG"));
    // The missing file sits between the two saved files, so the test shows that it keeps its place
    // in the list.
    const QString missing = QString::fromStdString((settings.folder() / "leed_140eV.jpg").string());
    const QStringList names{QString::fromStdString(jpg.string()), missing, QString::fromStdString(png.string())};

    ImageBrowser browser;
    Progress progress;
    // Every name gets a cell, in the given order. The missing file gets a null picture but still
    // has its file name as its caption.
    browser.loadFromFiles(names, &progress);
    ASSERT_EQ(browser.imageCount(), 3);
    EXPECT_EQ(browser.fileNames(), names);
    EXPECT_EQ(browser.cell(0)->text(), "leed_100eV.jpg");
    EXPECT_EQ(browser.label(1)->text(), "leed_140eV.jpg");
    EXPECT_EQ(browser.cell(0)->picture().size(), QSize(40, 30));
    EXPECT_TRUE(browser.cell(1)->picture().isNull());
    EXPECT_EQ(browser.cell(2)->picture().size(), QSize(40, 30));
    // Five reports for three files: an opening 0, then one report as each file starts (0, 100/3,
    // 200/3), and 100 at the end. There is one caption per file, in order.
    EXPECT_EQ(progress.reports, (std::vector<double>{0, 0, 100.0 / 3, 200.0 / 3, 100}));
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"leed_100eV.jpg", "leed_140eV.jpg", "leed_120eV.png"}));

    // The single picture of a file names it for the clipboard entry.
    browser.setSingleView(0);
    EXPECT_EQ(browser.singlePicture().size(), QSize(40, 30));

    // Escape at the second file: what was loaded stays.
    Progress breaking;
    // The break comes at the report of 100/3, which is the second file's turn. Only the first
    // picture stays, and the single view opened above is closed.
    breaking.breakAt = 30;
    browser.loadFromFiles(names, &breaking);
    EXPECT_EQ(browser.imageCount(), 1);
    EXPECT_FALSE(browser.singleView());
}

TEST(ImageBrowser, OptionsGoToTheSettingsUnlessTheOwnerTakesThem) {
    qtApp();
    SettingsScope settings("browser-options-dialog");
    ImageBrowser browser;
    browser.resize(420, 300);
    browser.setPictures({QImage(20, 20, QImage::Format_RGB32), QImage(20, 20, QImage::Format_RGB32)}, {"a", "b"});
    // Returns a script step for the options dialog. It checks the dialog's title, types the ratio
    // into the first editor and the columns into the second, and confirms with OK.
    auto typeIn = [](const QString& ratio, const QString& columns) {
        return [ratio, columns](QWidget* w) {
            auto* form = qobject_cast<EditFormDialog*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), "Set browser options");
            qobject_cast<QLineEdit*>(form->editor(0))->setText(ratio);
            qobject_cast<QLineEdit*>(form->editor(1))->setText(columns);
            form->okButton()->click();
        };
    };
    {
        ModalScript script({typeIn("2", "1")});
        browser.editOptions();
        // A pending count of 0 shows that the scripted step ran while editOptions held its dialog
        // open.
        EXPECT_EQ(script.pending(), 0u);
    }
    EXPECT_EQ(browser.columns(), 1);
    EXPECT_DOUBLE_EQ(browser.imageRatio(), 2);
    // With no options handler set, the browser writes the new options to the settings. The label
    // colour is written too, by name, and keeps its lime default.
    EXPECT_EQ(getDefault("ImageBrowser", "Columns", 0), 1);
    EXPECT_DOUBLE_EQ(getDefault("ImageBrowser", "Ratio", 0.0), 2);
    EXPECT_EQ(getDefault("ImageBrowser", "LabelColor", std::string()), "clLime");
    // The new options lay the cells out again at once: 1 column with ratio 2.
    const BrowserCellRect second = browserCellRect(1, browser.gridClientWidth(), 1, 2);
    EXPECT_EQ(browser.cell(1)->geometry(), QRect(second.x, second.y, second.width, second.height));

    // An owner that keeps the options itself (the LEED view) gets them; the settings stay.
    int handled = 0;
    browser.setOptionsChangeHandler([&] { ++handled; });
    {
        ModalScript script({typeIn("1.5", "3")});
        browser.editOptions();
        EXPECT_EQ(script.pending(), 0u);
    }
    // With a handler set, the handler is called once and the browser takes the new options. The
    // stored settings keep their earlier values.
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(browser.columns(), 3);
    EXPECT_EQ(getDefault("ImageBrowser", "Columns", 0), 1);
}
