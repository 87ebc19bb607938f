/*
 * Shows a LEED experiment: its header, the path prefix, column count and file-name patterns, a
 * list of the files those resolve to, and an image browser of those files. Each control writes
 * straight into the experiment and names the edit with edited(); commitEdits compares a captured
 * TLeedSettings with committed_, the state last committed, and records one workspace action when
 * they differ. files_ holds the last resolved files, so list rows, browser indexes and the copy
 * actions use one numbering. loading_ keeps programmatic filling of the controls from counting as
 * an edit.
 */
#include "ui/FrameLeed.h"

#include "support/Config.h"
#include "ui/ImageBrowser.h"
#include "ui/ItemView.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ordexa {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString joinLines(const StringList& lines) {
    QStringList out;
    for (const std::string& l : lines)
        out << qs(l);
    return out.join(QLatin1Char('\n'));
}

// Blank and whitespace-only lines are dropped, so a pattern text differing only in blank lines
// splits to the same list.
StringList splitLines(const QString& text) {
    StringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out.push_back(l.toStdString());
    return out;
}

QString nameOf(const TLeedFile& file) {
    // Only the file-name part of the path: "/data/a.png" gives "a.png".
    return QFileInfo(qs(file.path)).fileName();
}

} // namespace

TFrameLeed::TFrameLeed(TExperimentLEED& leed, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), leed_(leed), host_(host), committed_(TLeedSettings::capture(leed)) {
    loading_ = true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split);

    auto* top = new QWidget(split);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    header_ = new ItemView(
        leed_,
        [this](const TItemTexts& before) {
            host_.runAction(leed_, [&] { return host_.workspace().commitItemEdit(leed_, before); });
        },
        top);
    header_->setMaximumHeight(200);
    connect(header_, &ItemView::itemChanged, this, &TFrameLeed::itemChanged);
    topLayout->addWidget(header_);

    auto* controls = new QHBoxLayout();
    controls->addWidget(new QLabel(QStringLiteral("Path prefix:"), top));
    prefix_ = new QLineEdit(qs(leed_.pathPrefix), top);
    controls->addWidget(prefix_, 1);
    // textEdited comes from typing only, not from setText in reload, so reloading writes nothing
    // back.
    connect(prefix_, &QLineEdit::textEdited, this, [this](const QString& text) {
        leed_.pathPrefix = text.toStdString();
        edited(QStringLiteral("Path prefix"));
        fillList();
    });
    // Typing only changes the experiment; the action is recorded when editing of the field
    // finishes.
    connect(prefix_, &QLineEdit::editingFinished, this, &TFrameLeed::commitEdits);
    controls->addWidget(new QLabel(QStringLiteral("Columns:"), top));
    columns_ = new QSpinBox(top);
    columns_->setRange(1, 20);
    // Stored column counts outside 1 to 20 are shown clamped.
    columns_->setValue(std::clamp(leed_.columns, 1, 20));
    controls->addWidget(columns_);
    connect(columns_, &QSpinBox::valueChanged, this, [this](int value) {
        // Guards the setValue calls in reload and the browser's options handler, which set the
        // spin box from the experiment itself.
        if (loading_)
            return;
        leed_.columns = value;
        browser_->setColumns(value);
        edited(QStringLiteral("Columns"));
    });
    connect(columns_, &QSpinBox::editingFinished, this, &TFrameLeed::commitEdits);

    load_ = new QToolButton(top);
    load_->setText(QStringLiteral("Load"));
    load_->setPopupMode(QToolButton::MenuButtonPopup);
    auto* loadMenu = new QMenu(load_);
    loadOnSelect_ = loadMenu->addAction(QStringLiteral("Load on select"));
    loadOnSelect_->setCheckable(true);
    // The "Load on select" choice is a stored default shared by every LEED view, not a setting of
    // this experiment.
    loadOnSelect_->setChecked(getDefault("LEEDFrame", "LoadOnSelect", false));
    connect(loadOnSelect_, &QAction::toggled, this, [](bool on) { setDefault("LEEDFrame", "LoadOnSelect", on); });
    load_->setMenu(loadMenu);
    connect(load_, &QToolButton::clicked, this, &TFrameLeed::load);
    controls->addWidget(load_);

    edit_ = new QToolButton(top);
    edit_->setText(QStringLiteral("Edit"));
    edit_->setCheckable(true);
    edit_->setPopupMode(QToolButton::MenuButtonPopup);
    editMenu_ = new QMenu(edit_);
    copySelected_ = editMenu_->addAction(QStringLiteral("Copy selected filename to clipboard"), this,
                                         &TFrameLeed::copySelectedFileName);
    copyAll_ = editMenu_->addAction(QStringLiteral("Copy all filenames to clipboard"), this,
                                    &TFrameLeed::copyAllFileNames);
    convertNames_ = editMenu_->addAction(QStringLiteral("Convert to found filenames"), this,
                                         [this] { convertToFoundFiles(false); });
    convertFull_ = editMenu_->addAction(QStringLiteral("Convert to found filenames with full path"), this,
                                        [this] { convertToFoundFiles(true); });
    // The actions' enabled states are worked out each time the menu opens.
    connect(editMenu_, &QMenu::aboutToShow, this, &TFrameLeed::updateEditMenu);
    edit_->setMenu(editMenu_);
    // Checking or unchecking "Edit" switches between the file list and the pattern editor.
    connect(edit_, &QToolButton::toggled, this, &TFrameLeed::setEditing);
    controls->addWidget(edit_);
    topLayout->addLayout(controls);

    listStack_ = new QStackedWidget(top);
    list_ = new QListWidget(listStack_);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) { showEntry(list_->row(entry)); });
    patterns_ = new QPlainTextEdit(listStack_);
    // The filter commits the patterns when the editor loses focus.
    patterns_->installEventFilter(this);
    connect(patterns_, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_)
            return;
        // Each keystroke updates the pattern list; the commit waits for the focus to leave or
        // editing to end.
        leed_.fileNames = splitLines(patterns_->toPlainText());
        edited(QStringLiteral("Patterns"));
    });
    listStack_->addWidget(list_);
    listStack_->addWidget(patterns_);
    topLayout->addWidget(listStack_, 1);
    missing_ = new QLabel(top);
    missing_->setWordWrap(true);
    missing_->setStyleSheet(QStringLiteral("QLabel { color: #B00000; }"));
    topLayout->addWidget(missing_);

    browser_ = new ImageBrowser(split);
    browser_->setColumns(std::clamp(leed_.columns, 1, 20));
    browser_->setImageRatio(leed_.aspect);
    browser_->setLabelColor(leed_.labelColor);
    // Options changed in the browser are copied back to the experiment and committed at once, as
    // they have no field of their own to finish editing.
    browser_->setOptionsChangeHandler([this] {
        leed_.columns = browser_->columns();
        leed_.aspect = browser_->imageRatio();
        leed_.labelColor = browser_->labelColor();
        // The spin box is set under loading_ so its own handler does not write and name the edit
        // again.
        loading_ = true;
        columns_->setValue(std::clamp(leed_.columns, 1, 20));
        loading_ = false;
        edited(QStringLiteral("Browser options"));
        commitEdits();
    });
    connect(browser_, &ImageBrowser::clicked, this, &TFrameLeed::browserClicked);
    split->addWidget(top);
    split->addWidget(browser_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    // The pictures are what the view is for: most of the height is theirs.
    split->setSizes({280, 720});

    // Still under loading_, so filling the patterns does not count as an edit.
    patterns_->setPlainText(joinLines(leed_.fileNames));
    fillList();
    loading_ = false;
    // With "Load on select" on, opening the view also loads the pictures.
    if (loadOnSelect_->isChecked())
        load();
}

void TFrameLeed::edited(const QString& what) {
    editText_ = what;
}

void TFrameLeed::commitEdits() {
    // The header's pending text edits are committed first, as their own action.
    header_->commitEdits();
    const TLeedSettings before = committed_;
    if (TLeedSettings::capture(leed_) != before) {
        // The caption is the last edit's name, e.g. "Edit Columns"; with no name yet it is "Edit
        // LEED".
        const std::string text = "Edit " + (editText_.isEmpty() ? std::string("LEED") : editText_.toStdString());
        host_.runAction(leed_, [&] { return host_.workspace().commitLeedEdit(leed_, before, text); });
    }
    // Captured even when nothing differed, so the next commit compares against the current state.
    committed_ = TLeedSettings::capture(leed_);
}

void TFrameLeed::reload() {
    header_->reload();
    loading_ = true;
    // Setting the prefix only when it differs keeps the cursor of a field already in step.
    if (prefix_->text() != qs(leed_.pathPrefix))
        prefix_->setText(qs(leed_.pathPrefix));
    columns_->setValue(std::clamp(leed_.columns, 1, 20));
    // Compared as split lists, so patterns the experiment already holds are not retyped and the
    // editor keeps its blank lines and cursor.
    if (splitLines(patterns_->toPlainText()) != leed_.fileNames)
        patterns_->setPlainText(joinLines(leed_.fileNames));
    loading_ = false;
    browser_->setColumns(std::clamp(leed_.columns, 1, 20));
    browser_->setImageRatio(leed_.aspect);
    browser_->setLabelColor(leed_.labelColor);
    // The reloaded state is the new baseline, so it is not committed as an edit.
    committed_ = TLeedSettings::capture(leed_);
    fillList();
}

void TFrameLeed::fillList() {
    // Resolves the prefix and patterns again each time; files_ is what every row index in this
    // view refers to.
    files_ = leed_.resolveFiles();
    list_->clear();
    QStringList missing;
    for (const TLeedFile& file : files_) {
        auto* entry = new QListWidgetItem(nameOf(file), list_);
        if (!file.found) {
            entry->setText(nameOf(file) + QStringLiteral(" (missing)"));
            entry->setForeground(QColor(0xB0, 0x00, 0x00));
            entry->setToolTip(qs(file.path));
            missing << qs(file.path);
        }
    }
    // Example: 2 of 5 files missing gives "Not found (2 of 5): " and their two paths joined with
    // ", "; with none missing the label is hidden.
    missing_->setText(missing.isEmpty() ? QString()
                                        : QStringLiteral("Not found (%1 of %2): ").arg(missing.size()).arg(files_.size()) +
                                              missing.join(QStringLiteral(", ")));
    missing_->setVisible(!missing.isEmpty());
}

void TFrameLeed::load() {
    fillList();
    QStringList paths;
    for (const TLeedFile& file : files_)
        paths << qs(file.path);
    // The browser gets every resolved path, found or not, in list order.
    browser_->loadFromFiles(paths);
    // Leaving the pattern editor commits it and shows the list.
    setEditing(false);
    // With -1, no row is singled out.
    browser_->setSingleView(-1);
}

bool TFrameLeed::editing() const {
    return edit_->isChecked();
}

void TFrameLeed::setEditing(bool on) {
    // setChecked emits toggled, which calls this again with the button in step, so the work below
    // runs once.
    if (edit_->isChecked() != on) {
        // The toggle comes back here.
        edit_->setChecked(on);
        return;
    }
    if (on) {
        loading_ = true;
        // The editor starts from the experiment's patterns, not from whatever it last held.
        patterns_->setPlainText(joinLines(leed_.fileNames));
        loading_ = false;
        listStack_->setCurrentWidget(patterns_);
    } else {
        commitEdits();
        fillList();
        listStack_->setCurrentWidget(list_);
    }
    updateEditMenu();
}

void TFrameLeed::updateEditMenu() {
    const bool up = !editing();
    // Copying one name needs the list shown and a current row that is selected.
    copySelected_->setEnabled(up && list_->currentRow() >= 0 && list_->currentItem() && list_->currentItem()->isSelected());
    copyAll_->setEnabled(up);
    // Converting works from the list, so it is offered only outside the pattern editor.
    convertNames_->setEnabled(up);
    convertFull_->setEnabled(up);
}

void TFrameLeed::copySelectedFileName() {
    const int row = list_->currentRow();
    // A row outside files_, including -1 for none, copies nothing.
    if (row < 0 || row >= int(files_.size()))
        return;
    QApplication::clipboard()->setText(nameOf(files_[std::size_t(row)]));
}

void TFrameLeed::copyAllFileNames() {
    QStringList names;
    for (const TLeedFile& file : files_)
        names << nameOf(file);
    QApplication::clipboard()->setText(names.join(QLatin1Char('\n')));
}

void TFrameLeed::convertToFoundFiles(bool fullPath) {
    // Example: three patterns of which two resolve to existing files leave a pattern list of those
    // two names, or of their full paths.
    StringList names;
    for (const TLeedFile& file : leed_.resolveFiles())
        if (file.found)
            names.push_back(fullPath ? file.path : nameOf(file).toStdString());
    leed_.fileNames = std::move(names);
    edited(fullPath ? QStringLiteral("Convert to found filenames with full path")
                    : QStringLiteral("Convert to found filenames"));
    // Committed before the editor is refilled, so the action holds only the conversion.
    commitEdits();
    loading_ = true;
    patterns_->setPlainText(joinLines(leed_.fileNames));
    loading_ = false;
    fillList();
}

void TFrameLeed::showEntry(int row) {
    if (row < 0 || row >= int(files_.size()))
        return;
    QStringList paths;
    for (const TLeedFile& file : files_)
        paths << qs(file.path);
    // The browser shows what the list shows.
    if (browser_->fileNames() != paths)
        browser_->loadFromFiles(paths);
    browser_->setSingleView(row);
}

void TFrameLeed::browserClicked() {
    // Leaving the pattern editor commits it before the list takes the focus.
    if (editing())
        setEditing(false);
    const int row = browser_->singleIndex();
    // The list follows the picture singled out in the browser; when none is, or its index has no
    // row, the list is left with no selection.
    if (row >= 0 && row < list_->count()) {
        list_->setCurrentRow(row);
    } else {
        list_->clearSelection();
        list_->setCurrentRow(-1);
    }
    list_->setFocus();
}

bool TFrameLeed::eventFilter(QObject* watched, QEvent* event) {
    if (watched == patterns_ && event->type() == QEvent::FocusOut)
        commitEdits();
    return QWidget::eventFilter(watched, event);
}

} // namespace ordexa
