#pragma once
// TVokButton: a flat tool button that carries its own list of choices (the analyzer choice of a
// Connect button, the operation menus of the views). The choices are choice lines (ChoiceLine.h);
// the button builds its drop-down menu from them, or takes an external menu instead. Choosing an
// entry makes it the button's ItemIndex and, by the options, puts its image, caption and hint on the
// button and a check mark on it.
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QVector>

class QAction;
class QMenu;

namespace ordexa {

class TVokButton : public QToolButton {
    Q_OBJECT
public:
    // Options, as bits.
    enum Option : unsigned {
        kboUpdateImage = 1,         // the button shows the chosen entry's image
        kboUpdateCaption = 2,       // ... its caption
        kboUpdateHint = 4,          // ... its hint
        kboPopupOnClick = 8,        // a click on the button opens the menu
        kboExtraUpdateCaption = 16, // ... the extra caption of the line (else the caption)
        kboAutoCheck = 32,          // the chosen entry is the only checked one
    };
    enum Style { kbsPlain, kbsDropDown };

    explicit TVokButton(QWidget* parent = nullptr);
    ~TVokButton() override;

    // The choice lines; rebuilds the own menu (unless an external menu is set) and keeps ItemIndex.
    void setItems(const QStringList& lines);
    const QStringList& items() const { return items_; }
    // Pictures by image index.
    void setImages(QVector<QIcon> images);
    // The entries are made checkable or not by kboAutoCheck.
    void setOptions(unsigned options);
    unsigned options() const { return options_; }
    void setStyle(Style style);

    int itemIndex() const { return index_; }
    // Chooses entry `index` of menuList() (-1 or out of range: none). Change events fire only when the
    // index differs from the current one.
    void setItemIndex(int index);

    // Uses `menu` (not owned) instead of the choice lines: its entries, sub-menus included, become the
    // menu list; the lines then only supply extra captions. Null goes back to the own menu.
    void setDropDownMenu(QMenu* menu);
    // Every entry of the drop-down, sub-menu entries included, in menu order (no separators, no
    // sub-menu headers).
    const QVector<QAction*>& menuList() const { return menuList_; }
    QAction* getMenuItem(int index) const;
    // The first entry whose caption equals `caption`, both without "&" and case-sensitively; -1.
    int findItemByCaption(const QString& caption) const;

    // The button's down state; setDown also clicks when the state changes.
    bool down() const { return isChecked(); }
    void setDownState(bool down);
    void setDownWithoutEvent(bool down);

    void setEnabledClick(bool on) { enabledClick_ = on; }
    bool enabledClick() const { return enabledClick_; }
    void setEnabledDropDown(bool on);
    bool enabledDropDown() const { return enabledDropDown_; }

    // The menu the button shows (the external or its own).
    QMenu* dropDownMenu() const;
    // Opens the drop-down under the button (as the arrow does).
    void openDropDown();

signals:
    void changed();
    void changedOrClicked();
    void buttonClicked();
    void dropDownClicked(QAction* entry);
    void dropDownSelected(QAction* entry);
    void dropDownCanceled();

private:
    void rebuildOwnMenu();
    void rebuildMenuList();
    void attachMenu(QMenu* menu);
    void entryChosen(QAction* entry);
    QString extraCaption(int index) const;

    QStringList items_;
    QStringList lines_; // extra captions per line
    QVector<QIcon> images_;
    QMenu* ownMenu_ = nullptr;
    QPointer<QMenu> external_;
    QVector<QAction*> menuList_;
    int index_ = 0;
    unsigned options_ = kboUpdateImage | kboAutoCheck;
    Style style_ = kbsPlain;
    bool enabledClick_ = true;
    bool enabledDropDown_ = true;
    bool menuOpen_ = false;
    bool chosenWhileOpen_ = false;
    QObject* entryLinks_ = nullptr; // owns the connections to the entries of the menu list
    QString savedHint_;
};

} // namespace ordexa
