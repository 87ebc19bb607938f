// The custom controls as widgets on the offscreen platform: the drop-down button's choices and
// events, the spin edit's keys, the image cell's keys and menu, and control values kept in settings.
#include "support/IniFile.h"
#include "ui/CollapsiblePanel.h"
#include "ui/ControlValues.h"
#include "ui/FocusImage.h"
#include "ui/MenuUtils.h"
#include "ui/TextWindow.h"
#include "ui/VokButton.h"
#include "ui/VokSpinEdit.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "ui/QtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

using namespace ordexa;

namespace {

// Every test calls this first, so the shared QApplication exists before any widget is built.
QApplication& app() {
    return test::qtApp();
}

// Builds n small solid icons so that an image index in an item string has an icon to point at; 40
// of them cover the index 36 used below.
QVector<QIcon> someIcons(int n) {
    QVector<QIcon> icons;
    for (int i = 0; i < n; ++i) {
        QPixmap pm(8, 8);
        pm.fill(QColor(i * 10, 0, 0));
        icons.append(QIcon(pm));
    }
    return icons;
}

} // namespace

TEST(VokButton, ChoosingAnEntryShowsItAndFiresOnlyOnAChange) {
    app();
    TVokButton button;
    button.setOptions(TVokButton::kboUpdateCaption | TVokButton::kboUpdateHint | TVokButton::kboAutoCheck |
                      TVokButton::kboUpdateImage);
    button.setImages(someIcons(40));
    // Fields are separated by semicolons: the first entry gives image 36, a caption and a hint,
    // while the second gives only a caption and a hint, so choosing it leaves the button without
    // an image.
    button.setItems({"36;Simulation;Simulation of analyzer", "Phoibos;SPECS Phoibos analyzer"});
    ASSERT_EQ(button.menuList().size(), 2);
    EXPECT_EQ(button.text(), "Simulation"); // index 0 from the start
    EXPECT_EQ(button.toolTip(), "Simulation of analyzer");
    EXPECT_FALSE(button.icon().isNull());

    // The spies start before setItemIndex(0), which shows that selecting the entry that is already
    // current emits nothing.
    QSignalSpy changed(&button, &TVokButton::changed);
    QSignalSpy either(&button, &TVokButton::changedOrClicked);
    QSignalSpy clicked(&button, &TVokButton::dropDownClicked);
    button.setItemIndex(0);
    EXPECT_EQ(changed.count(), 0);

    // Triggering the action acts like a choice in the open menu: dropDownClicked fires, then
    // changed and changedOrClicked each fire once because the index moves from 0 to 1.
    button.menuList()[1]->trigger(); // as chosen in the open menu
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.itemIndex(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(either.count(), 1);
    EXPECT_EQ(button.text(), "Phoibos");
    EXPECT_TRUE(button.icon().isNull()); // the entry has no image
    EXPECT_FALSE(button.menuList()[0]->isChecked());
    EXPECT_TRUE(button.menuList()[1]->isChecked());

    // Only two entries exist, so index 5 matches none: the caption and hint are cleared, every
    // check mark is removed, and no changed signal is emitted.
    button.setItemIndex(5);
    EXPECT_EQ(button.text(), "");
    EXPECT_EQ(button.toolTip(), "");
    EXPECT_EQ(changed.count(), 1); // no entry: no change event
    EXPECT_FALSE(button.menuList()[1]->isChecked());
}

// menuList flattens the outer menu and its sub-menu into Duplicate, Gaussian smooth and Offset,
// which makes three entries; the separator and the sub-menu entry itself are not counted.
TEST(VokButton, ExternalMenuWithSubMenusAndExtraCaptions) {
    app();
    QMenu menu;
    menu.addAction("&Duplicate");
    menu.addSeparator();
    QMenu* sub = menu.addMenu("Operations");
    sub->addAction("Gaussian &smooth ...");
    sub->addAction("Offset ...");
    TVokButton button;
    button.setOptions(TVokButton::kboExtraUpdateCaption);
    // The third field of "a;b;Dup" is the caption shown for entry 0. "x;y" has no third field, so
    // entry 1 shows its menu text with the ampersand.
    button.setItems({"a;b;Dup", "x;y"});
    button.setDropDownMenu(&menu);
    ASSERT_EQ(button.menuList().size(), 3);
    EXPECT_EQ(button.text(), "Dup");
    button.setItemIndex(1);
    EXPECT_EQ(button.text(), "Gaussian &smooth ..."); // line 1 has no extra caption
    // The ampersand mnemonic is ignored when captions are compared, but letter case is not. Index
    // 3 is past the three entries, so it gives nullptr.
    EXPECT_EQ(button.findItemByCaption("Gaussian smooth ..."), 1);
    EXPECT_EQ(button.findItemByCaption("gaussian smooth ..."), -1); // case counts
    EXPECT_EQ(button.findItemByCaption("Offset ..."), 2);
    EXPECT_EQ(button.getMenuItem(3), nullptr);
}

TEST(VokButton, ClickDownStateAndDisabledParts) {
    app();
    TVokButton button;
    QSignalSpy clicks(&button, &TVokButton::buttonClicked);
    QSignalSpy either(&button, &TVokButton::changedOrClicked);
    button.click();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(either.count(), 1);
    // Going from up to down counts as a click and emits buttonClicked; setDownWithoutEvent changes
    // the state without any signal.
    button.setDownState(true);
    EXPECT_TRUE(button.down());
    EXPECT_EQ(clicks.count(), 2);
    button.setDownState(true); // no change, no click
    EXPECT_EQ(clicks.count(), 2);
    button.setDownWithoutEvent(false);
    EXPECT_FALSE(button.down());
    EXPECT_EQ(clicks.count(), 2);
    // With clicking disabled, click() emits nothing more, so the count stays at 2.
    button.setEnabledClick(false);
    button.click();
    EXPECT_EQ(clicks.count(), 2);

    // The drop-down style uses MenuButtonPopup with a menu attached; turning the drop-down part
    // off detaches the menu.
    button.setStyle(TVokButton::kbsDropDown);
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_NE(button.menu(), nullptr);
    button.setEnabledDropDown(false);
    EXPECT_EQ(button.menu(), nullptr);
}

TEST(VokSpinEdit, ArrowKeysStepWithModifiersAndTypingIsFiltered) {
    app();
    TVokSpinEdit edit;
    EXPECT_EQ(edit.text(), "0");
    // With an increment of 0.5: Up adds 0.5; Ctrl+Up adds a tenth of it (0.5 becomes 0.55);
    // Shift+Down subtracts ten times it (0.55 becomes -4.45).
    edit.setIncrement(0.5);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "0.5");
    QTest::keyClick(&edit, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "0.55");
    QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), "-4.45"); // equal limits: none
    edit.setMinValue(0);
    edit.setMaxValue(10);
    // Up from -4.45 gives -3.95, which is below the new minimum, so 0 is written.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "0"); // stepping writes within the limits

    edit.clear();
    // Letters are dropped and the comma becomes a decimal point, so "1x2,5a" is shown as "12.5".
    QTest::keyClicks(&edit, "1x2,5a");
    EXPECT_EQ(edit.text(), "12.5");
    edit.setText("25");
    EXPECT_EQ(edit.value(), 25);
    edit.setText("abc");
    EXPECT_EQ(edit.value(), 0); // not a number: the minimum

    // When the editor is disabled, typed digits and Backspace are ignored; only read-only also
    // stops the arrow keys.
    edit.setEditorEnabled(false);
    edit.setText("3");
    QTest::keyClicks(&edit, "9");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "3");
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "3.5"); // the arrows still step
    edit.setReadOnly(true);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "3.5");
}

TEST(FocusImage, KeysCropAndContextMenu) {
    app();
    TFocusImage cell;
    cell.setFrameStyle(QFrame::NoFrame);
    cell.resize(200, 100);
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    cell.setPicture(picture);
    cell.setText("Scan 3");
    QSignalSpy shortcuts(&cell, &TFocusImage::shortCut);

    // Each keypad asterisk raises the zoom one step (25, then 50) and emits shortCut. The plain
    // asterisk is ignored and emits nothing, so the count stays at 2.
    QTest::keyClick(&cell, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(cell.zoom(), 25);
    QTest::keyClick(&cell, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(cell.zoom(), 50);
    QTest::keyClick(&cell, Qt::Key_Asterisk); // not from the pad: nothing
    EXPECT_EQ(cell.zoom(), 50);
    EXPECT_EQ(shortcuts.count(), 2);
    EXPECT_TRUE(TFocusImage::isMoveOrZoomKey(Qt::Key_Plus, Qt::KeypadModifier));
    EXPECT_FALSE(TFocusImage::isMoveOrZoomKey(Qt::Key_Plus, Qt::NoModifier));

    cell.setZoom(100);
    QTest::keyClick(&cell, Qt::Key_Right, Qt::ShiftModifier); // 100 px, the most it can pan
    EXPECT_EQ(cell.cellGeometry().dX(), 100);
    // C crops the picture to the 200x100 area the cell shows and leaves the zoom at 100.
    QTest::keyClick(&cell, Qt::Key_C);
    EXPECT_EQ(cell.picture().size(), QSize(200, 100));
    EXPECT_EQ(cell.zoom(), 100);

    QMenu own;
    own.addAction("Save picture ...");
    cell.setCellMenu(&own);
    // The caller owns the returned menu. Its five entries are the cell text, an entry at index 1
    // that is not checked, the zoom with one decimal place, a separator, and then the actions of
    // the cell menu.
    std::unique_ptr<QMenu> menu(cell.createContextMenu());
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "Scan 3");
    EXPECT_EQ(actions[2]->text(), "Zoom = 100.0 %");
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), "Save picture ...");
}

TEST(ControlValues, ControlsTurnIntoTextAndBackThroughSettings) {
    app();
    test::TempFolder folder("ctrl");
    QCheckBox check;
    QComboBox list;
    list.addItems({"a", "b", "c"});
    QComboBox editable;
    editable.setEditable(true);
    QStackedWidget pages;
    pages.addWidget(new QWidget);
    pages.addWidget(new QWidget);
    CollapsiblePanel panel("Panel");
    TVokSpinEdit spin;

    check.setChecked(true);
    list.setCurrentIndex(2);
    editable.setEditText("free text");
    pages.setCurrentIndex(1);
    panel.setExpanded(false);
    spin.setValue(2.5);
    // Each kind of control turns into text in its own way: a check box gives True or False, a
    // plain combo box gives its index plus one (2 gives "3"), an editable combo box gives its
    // text, a stacked widget gives its zero-based page, a panel gives its expanded state, and a
    // spin edit gives its text.
    EXPECT_EQ(CtrlToStr(&check), "True");
    EXPECT_EQ(CtrlToStr(&list), "3");
    EXPECT_EQ(CtrlToStr(&editable), "free text");
    EXPECT_EQ(CtrlToStr(&pages), "1");
    EXPECT_EQ(CtrlToStr(&panel), "False");
    EXPECT_EQ(CtrlToStr(&spin), "2.5");

    // Each SaveCtrl stores the control's text under section "V" and the given key. The controls
    // are then reset, so LoadCtrl has to bring the saved states back.
    IniFile ini(folder / "view.ini");
    SaveCtrl(ini, "V", "check", &check);
    SaveCtrl(ini, "V", "list", &list);
    SaveCtrl(ini, "V", "panel", &panel);
    SaveCtrl(ini, "V", "spin", &spin);
    check.setChecked(false);
    list.setCurrentIndex(0);
    panel.setExpanded(true);
    spin.setValue(0);
    LoadCtrl(ini, "V", "check", &check);
    LoadCtrl(ini, "V", "list", &list);
    LoadCtrl(ini, "V", "panel", &panel);
    LoadCtrl(ini, "V", "spin", &spin);
    LoadCtrl(ini, "V", "absent", &editable); // the missing-value mark applies nothing
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_FALSE(panel.isExpanded());
    EXPECT_EQ(spin.text(), "2.5");
    EXPECT_EQ(editable.currentText(), "free text");

    const struct {
        const char* text;
        Qt::CheckState state;
    } checks[] = {{"yes", Qt::Checked},     {"1", Qt::Checked},
                  {"t", Qt::Checked},       {"Grayed", Qt::PartiallyChecked},
                  {"False", Qt::Unchecked}, {"", Qt::Unchecked}};
    for (const auto& c : checks) {
        StrToCtrl(c.text, &check);
        EXPECT_EQ(check.checkState(), c.state) << c.text;
    }
}

TEST(MenuUtils, CopiesActAsTheOriginals) {
    app();
    QMenu popup;
    int smoothed = 0;
    // createMenuItem returns the new action with the hint as its status tip; a null callback is
    // also accepted, as shown below for Offset.
    QAction* smooth = createMenuItem(popup, "Gaussian smooth ...", "Smooth Y data", [&] { ++smoothed; });
    EXPECT_EQ(smooth->statusTip(), "Smooth Y data");
    QMenu nested("More");
    createMenuItem(nested, "Offset ...", "Offset Y data", nullptr);
    popup.addMenu(&nested);

    QMenu context;
    // The new sub-menu in context holds the same action objects as popup, not copies, and keeps
    // the nested menu as a sub-menu.
    QMenu* sub = PopupMenuToSubMenu(popup, context, " Operations");
    ASSERT_EQ(sub->actions().size(), 2);
    EXPECT_EQ(sub->actions()[0], smooth); // the same entry
    ASSERT_NE(sub->actions()[1]->menu(), nullptr);
    EXPECT_EQ(sub->actions()[1]->menu()->actions()[0]->text(), "Offset ...");

    // The duplicate is a separate action, yet triggering it runs the original callback, so the
    // counter rises to 1.
    QAction* copy = DuplicateMenuItem(*smooth, context);
    EXPECT_NE(copy, smooth);
    EXPECT_EQ(copy->text(), smooth->text());
    copy->trigger();
    EXPECT_EQ(smoothed, 1);
}

TEST(TextWindow, StringListReturnsTheButtonPressed) {
    app();
    // A zero-delay timer runs once showStringList has started its modal loop. It clicks Yes in the
    // first visible top-level window that has a button box, and the clicked button becomes the
    // return value.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = w->findChild<QDialogButtonBox*>(); box && w->isVisible()) {
                box->button(QDialogButtonBox::Yes)->click();
                return;
            }
    });
    EXPECT_EQ(showStringList(nullptr, "Files", {"a.xps", "b.xps"}, "Delete these?",
                             QDialogButtonBox::Yes | QDialogButtonBox::No),
              QDialogButtonBox::Yes);
}
