// The plug-in browser: the plug-ins of its folders as nodes, the description of the selected node,
// a library that does not load shown with its reason, and Reload.
#include "plugins/OrdexaPlugin.h"
#include "plugins/PluginDescription.h"
#include "ui/PluginForm.h"

#include <gtest/gtest.h>

#include "FakeVendorLibraries.h"
#include "TestHelpers.h"
#include "ui/QtTestApp.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

using namespace ordexa;

namespace {

// Searches only the direct children of parent for an exact column-0 caption and returns the first
// match, or nullptr; deeper nodes are reached by chaining calls.
QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& caption) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == caption)
            return parent->child(i);
    return nullptr;
}

} // namespace

TEST(PluginForm, ListsCategoriesFunctionsAndParametersWithTheirTexts) {
    test::qtApp();
    test::TempFolder folder("plugin-form");
    const std::string fakes = ORDEXA_FAKE_PLUGIN_DIR;
    // The three libraries are copied into a folder of their own, so the tree holds exactly these
    // and a library can later be deleted to test Reload.
    std::filesystem::copy_file(fakes + "/fake_plugin.so", folder / "fake_plugin.so");
    std::filesystem::copy_file(fakes + "/fake_plugin_null_info.so", folder / "fake_plugin_null_info.so");
    std::filesystem::copy_file(ORDEXA_WAVES_2D_PLUGIN, folder / "waves_2D.so");

    TPluginForm form(nullptr, {folder.path()});
    QTreeWidget* tree = form.tree();
    // One top-level node per library file, captioned with the file name.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "fake_plugin.so");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "fake_plugin_null_info.so");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "waves_2D.so");

    // Selecting a node fills the text box: for a library its name and description, for a function
    // its text, for a parameter its description, type, flags and default, and for a category just
    // its caption.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(form.text()->toPlainText(), "fake\nFake plug-in\n");
    QTreeWidgetItem* operation = child(tree->topLevelItem(0), "Operation");
    ASSERT_NE(operation, nullptr);
    QTreeWidgetItem* echo = child(operation, "Echo");
    ASSERT_NE(echo, nullptr);
    tree->setCurrentItem(echo);
    EXPECT_EQ(form.text()->toPlainText(), "Doubles a number");
    tree->setCurrentItem(child(echo, "value"));
    EXPECT_EQ(form.text()->toPlainText(),
              "The number to double\nType:  Integer\nFlags: 0x01 (IN)\nDefault Value = 7");
    tree->setCurrentItem(operation);
    EXPECT_EQ(form.text()->toPlainText(), "Operation");

    tree->setCurrentItem(tree->topLevelItem(1));
    // A library with an empty info structure is still listed, and its text gives the error instead
    // of a description.
    EXPECT_NE(form.text()->toPlainText().indexOf("Plugin error - empty PluginInfo structure"), -1);

    QTreeWidgetItem* smooth = child(child(tree->topLevelItem(2), "Operation"), "Smooth2D");
    ASSERT_NE(smooth, nullptr);
    // Smooth2D of the real waves_2D library lists five parameter nodes.
    EXPECT_EQ(smooth->childCount(), 5);

    // Reload finds what the folder holds now.
    std::filesystem::remove(folder / "fake_plugin_null_info.so");
    // The Reload button is found by its caption and clicked, since the form has no accessor for
    // it.
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->text() == "Reload")
            b->click();
    // After Reload the deleted library is gone, and the text box is empty because the old
    // selection went with the old nodes.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "waves_2D.so");
    EXPECT_EQ(form.text()->toPlainText(), "");
}
