/*
 * Shows each plug-in library found in the folders as a tree: the file, then its categories,
 * functions and parameters, each item carrying its description under kTextRole. reload() rebuilds
 * the tree and the list of loaded plug-ins together, and showSelected() copies the current item's
 * text into the read-only pane.
 */
#include "ui/PluginForm.h"

#include "plugins/OrdexaPlugin.h"
#include "plugins/PluginDescription.h"
#include "plugins/PluginFolders.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// The role under which each tree item keeps the text shown in the right pane.
constexpr int kTextRole = Qt::UserRole;

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const std::string& caption, const std::string& text) {
    auto* node = new QTreeWidgetItem(parent, {QString::fromStdString(caption)});
    // The description shows with the program's CR LF line breaks as plain line breaks.
    node->setData(0, kTextRole, QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return node;
}

} // namespace

TPluginForm::TPluginForm(QWidget* parent) : TPluginForm(parent, pluginFolders()) {}

TPluginForm::TPluginForm(QWidget* parent, std::vector<std::filesystem::path> folders)
    : QDialog(parent), folders_(std::move(folders)), tree_(new QTreeWidget), text_(new QPlainTextEdit) {
    setWindowTitle(QStringLiteral("Plugin setup"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    text_->setReadOnly(true);
    auto* splitter = new QSplitter;
    splitter->addWidget(tree_);
    splitter->addWidget(text_);
    // Gives extra width to the description pane rather than the tree.
    splitter->setStretchFactor(1, 1);

    auto* reloadButton = new QPushButton(QStringLiteral("Reload"));
    auto* closeButton = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reloadButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(640, 400);

    connect(reloadButton, &QPushButton::clicked, this, &TPluginForm::reload);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TPluginForm::showSelected);
    reload();
}

TPluginForm::~TPluginForm() = default;

void TPluginForm::reload() {
    // Clears the tree, the text and the loaded plug-ins before scanning again, so a reload never
    // duplicates entries.
    tree_->clear();
    text_->clear();
    plugins_.clear();
    for (const auto& file : findPluginFiles(folders_)) {
        // The file's root item is made before loading, so a library that fails still appears in
        // the tree.
        auto* root = new QTreeWidgetItem(tree_, {QString::fromStdString(file.filename().string())});
        try {
            auto plugin = std::make_unique<TOrdexaPlugin>(file);
            const TPluginInfo& info = plugin->info();
            root->setData(0, kTextRole, QString::fromStdString(pluginNodeText(info)).replace("\r\n", "\n"));
            for (const TFuncTypeInfo& type : info.types) {
                QTreeWidgetItem* category = addNode(root, type.ID, categoryNodeText(type));
                for (const TFuncInfo& func : type.funcs) {
                    QTreeWidgetItem* function = addNode(category, func.name, functionNodeText(func));
                    for (const TPrmsInfo& prm : func.prms)
                        addNode(function, prm.name, parameterNodeText(prm));
                }
            }
            // The plug-in stays loaded, owned by plugins_, until the next reload or the dialog's
            // destruction; it is added only after its whole subtree was built.
            plugins_.push_back(std::move(plugin));
        } catch (const EOrdexaPluginException& e) {
            // A library that does not load is listed with the reason instead of its description.
            root->setData(0, kTextRole, QString::fromStdString(file.string() + "\n" + e.what()));
        }
    }
    // Expands files and categories, so functions are visible and their parameters stay folded.
    tree_->expandToDepth(1);
}

void TPluginForm::showSelected() {
    const QTreeWidgetItem* node = tree_->currentItem();
    // After a clear there is no current item, and the pane is emptied.
    text_->setPlainText(node ? node->data(0, kTextRole).toString() : QString());
}

} // namespace ordexa
