#pragma once
// TFrameLeed: the view of a LEED set. Below the item's header: "Path prefix:", "Columns:", "Load"
// (its menu: "Load on select") and "Edit" (its menu: the copies and conversions of file names), the
// list of the files the patterns find (files a pattern names that are not there are listed as
// missing) or, while "Edit" is down, the patterns themselves, and the browser of the pictures.
//
// What is typed or chosen for the set (prefix, columns, patterns, the browser's options) becomes one
// step of the document's undo when its control is left.
#include "data/LeedCommand.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace ordexa {

class IRegionViewHost;
class ItemView;
class ImageBrowser;

class TFrameLeed : public QWidget {
    Q_OBJECT
public:
    TFrameLeed(TExperimentLEED& leed, IRegionViewHost& host, QWidget* parent = nullptr);

    TExperimentLEED& item() const { return leed_; }
    ItemView* header() const { return header_; }
    ImageBrowser* browser() const { return browser_; }
    QLineEdit* pathPrefixEdit() const { return prefix_; }
    QSpinBox* columnsEdit() const { return columns_; }
    QListWidget* fileList() const { return list_; }
    QPlainTextEdit* patternEditor() const { return patterns_; }
    QToolButton* editButton() const { return edit_; }
    QAction* loadOnSelectAction() const { return loadOnSelect_; }
    // The line under the list that names the files not found.
    QLabel* missingLabel() const { return missing_; }
    QMenu* editMenu() const { return editMenu_; }

    // "Load": the files the patterns name into the browser, found or not; the list is shown.
    void load();
    void setEditing(bool on);
    bool editing() const;
    void copySelectedFileName();
    void copyAllFileNames();
    // "Convert to found filenames" (without folder, or with the full path).
    void convertToFoundFiles(bool fullPath);
    // Shows the picture of list entry `row` alone.
    void showEntry(int row);
    // Hands what was typed or chosen since the last step to the document's undo.
    void commitEdits();
    // Shows the set again (its settings were changed elsewhere: undo).
    void reload();

signals:
    void itemChanged(TExperimentItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void browserClicked();
    void updateEditMenu();
    void edited(const QString& what);

    TExperimentLEED& leed_;
    IRegionViewHost& host_;
    ItemView* header_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QToolButton* load_ = nullptr;
    QAction* loadOnSelect_ = nullptr;
    QToolButton* edit_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QAction* copySelected_ = nullptr;
    QAction* copyAll_ = nullptr;
    QAction* convertNames_ = nullptr;
    QAction* convertFull_ = nullptr;
    QStackedWidget* listStack_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* patterns_ = nullptr;
    QLabel* missing_ = nullptr;
    ImageBrowser* browser_ = nullptr;
    // The files of the list, in its order (found or not).
    std::vector<TLeedFile> files_;
    TLeedSettings committed_;
    QString editText_;
    bool loading_ = false;
};

} // namespace ordexa
