#pragma once
// The plug-in browser ("Plugin setup"): the plug-ins of the plug-in folders as a tree of
// categories, functions and parameters, with the selected node's description beside it.
#include <QDialog>

#include <filesystem>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace ordexa {

class TOrdexaPlugin;

class TPluginForm : public QDialog {
    Q_OBJECT
public:
    // Lists the plug-ins of `folders` (the fixed plug-in folders unless a test gives others).
    explicit TPluginForm(QWidget* parent, std::vector<std::filesystem::path> folders);
    explicit TPluginForm(QWidget* parent = nullptr);
    ~TPluginForm() override;

    QTreeWidget* tree() const { return tree_; }
    QPlainTextEdit* text() const { return text_; }

    // Unloads every plug-in this dialog loaded and loads the plug-ins found again.
    void reload();

private:
    void showSelected();

    std::vector<std::filesystem::path> folders_;
    std::vector<std::unique_ptr<TOrdexaPlugin>> plugins_;
    QTreeWidget* tree_;
    QPlainTextEdit* text_;
};

} // namespace ordexa
