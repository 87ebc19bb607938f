/*
 * Builds the button's drop-down from its choice lines, or takes an external menu, and flattens
 * that menu into menuList_, linking each entry to entryChosen and the hover signal. Choosing an
 * entry records that a choice was made while the menu was open, then setItemIndex ticks the entry
 * and shows its image, caption and hint as the options ask. attachMenu follows the menu's opening
 * and closing to hide the tooltip while it is open and to report a cancel afterwards. Changing the
 * lines, images, options or menu rebuilds menuList_, so indices always count the current menu's
 * entries.
 */
#include "ui/VokButton.h"

#include "ui/logic/ChoiceLine.h"

#include <QMenu>
#include <QTimer>

namespace ordexa {

namespace {

// Depth-first: a sub-menu's entries take the place of its header, and separators are skipped, so
// only choosable entries get an index.
void collectEntries(const QMenu& menu, QVector<QAction*>& out) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu())
            collectEntries(*sub, out);
        else
            out.append(action);
    }
}

// Each "&" is dropped and the next character is kept as it is, so "Sa&ve" gives "Save", "&&" gives
// "&", and a trailing "&" vanishes.
QString withoutAmpersands(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size())
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// The status tip wins; the tool tip is used only when the status tip is empty.
QString entryHint(const QAction& entry) {
    return entry.statusTip().isEmpty() ? entry.toolTip() : entry.statusTip();
}

} // namespace

TVokButton::TVokButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    ownMenu_ = new QMenu(this);
    attachMenu(ownMenu_);
    connect(this, &QToolButton::clicked, this, [this] {
        if (!enabledClick_)
            return;
        // With kboPopupOnClick and the drop-down enabled, a click opens the menu instead of
        // emitting the click signals.
        if ((options_ & kboPopupOnClick) && enabledDropDown_) {
            openDropDown();
            return;
        }
        emit buttonClicked();
        emit changedOrClicked();
    });
}

TVokButton::~TVokButton() = default;

QMenu* TVokButton::dropDownMenu() const {
    return external_ ? external_.data() : ownMenu_;
}

void TVokButton::setItems(const QStringList& lines) {
    items_ = lines;
    lines_.clear();
    // lines_ pairs with menu entries by position, so extraCaption(i) belongs to entry i only while
    // the menu keeps the lines' order.
    for (const QString& line : lines)
        lines_.append(QString::fromStdString(parseChoiceLine(line.toStdString()).extra));
    if (!external_)
        rebuildOwnMenu();
    // Reapplying the same index refreshes what the button shows without firing change signals.
    setItemIndex(index_);
}

void TVokButton::setOptions(unsigned options) {
    options_ = options;
    rebuildMenuList();
}

void TVokButton::setImages(QVector<QIcon> images) {
    images_ = std::move(images);
    if (!external_)
        rebuildOwnMenu();
    setItemIndex(index_);
}

void TVokButton::rebuildOwnMenu() {
    ownMenu_->clear();
    for (const QString& text : items_) {
        const ChoiceLine line = parseChoiceLine(text.toStdString());
        QAction* action = ownMenu_->addAction(QString::fromStdString(line.caption));
        action->setStatusTip(QString::fromStdString(line.hint));
        action->setToolTip(QString::fromStdString(line.hint));
        // An image index outside images_ (such as -1) leaves the entry without an icon.
        if (line.imageIndex >= 0 && line.imageIndex < images_.size())
            action->setIcon(images_[line.imageIndex]);
    }
    rebuildMenuList();
}

void TVokButton::rebuildMenuList() {
    // Deleting the old holder drops every connection to the previous entries at once, so an entry
    // that survives the rebuild is not connected twice.
    delete entryLinks_;
    entryLinks_ = new QObject(this);
    menuList_.clear();
    if (QMenu* menu = dropDownMenu())
        collectEntries(*menu, menuList_);
    for (QAction* entry : menuList_) {
        // Entries are choices with a tick only on a button that ticks its choice; elsewhere they are
        // commands, which leave nothing ticked behind. An outside menu keeps its own ticks.
        if (options_ & kboAutoCheck)
            entry->setCheckable(true);
        else if (!external_)
            entry->setCheckable(false);
        connect(entry, &QAction::triggered, entryLinks_, [this, entry] { entryChosen(entry); });
        connect(entry, &QAction::hovered, entryLinks_, [this, entry] { emit dropDownSelected(entry); });
    }
}

void TVokButton::attachMenu(QMenu* menu) {
    // Attaching the same menu again (setStyle, setEnabledDropDown) would otherwise double its open
    // and close handlers.
    disconnect(menu, nullptr, this, nullptr);
    connect(menu, &QMenu::aboutToShow, this, [this] {
        menuOpen_ = true;
        chosenWhileOpen_ = false;
        savedHint_ = toolTip();
        setToolTip(QString()); // no hint over the open menu
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        menuOpen_ = false;
        setToolTip(savedHint_);
        // The chosen entry fires after the menu has closed.
        QTimer::singleShot(0, this, [this] {
            if (!chosenWhileOpen_)
                emit dropDownCanceled();
        });
    });
    // Only the drop-down style with the drop-down enabled gets the arrow; otherwise no menu is set
    // on the button and openDropDown is the only way to show it.
    const bool arrow = style_ == kbsDropDown && enabledDropDown_;
    setMenu(arrow ? menu : nullptr);
    setPopupMode(arrow ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TVokButton::setStyle(Style style) {
    style_ = style;
    attachMenu(dropDownMenu());
}

void TVokButton::setEnabledDropDown(bool on) {
    enabledDropDown_ = on;
    attachMenu(dropDownMenu());
}

void TVokButton::setDropDownMenu(QMenu* menu) {
    if (external_)
        disconnect(external_, nullptr, this, nullptr);
    external_ = menu;
    attachMenu(dropDownMenu());
    if (external_)
        rebuildMenuList();
    else
        rebuildOwnMenu();
    setItemIndex(index_);
}

void TVokButton::openDropDown() {
    if (!enabledDropDown_)
        return;
    if (QMenu* menu = dropDownMenu())
        menu->exec(mapToGlobal(QPoint(0, height())));
}

QAction* TVokButton::getMenuItem(int index) const {
    return index >= 0 && index < menuList_.size() ? menuList_[index] : nullptr;
}

int TVokButton::findItemByCaption(const QString& caption) const {
    const QString wanted = withoutAmpersands(caption);
    for (int i = 0; i < menuList_.size(); ++i)
        if (withoutAmpersands(menuList_[i]->text()) == wanted)
            return i;
    return -1;
}

QString TVokButton::extraCaption(int index) const {
    return index >= 0 && index < lines_.size() ? lines_[index] : QString();
}

void TVokButton::setItemIndex(int index) {
    const int old = index_;
    index_ = index;
    QAction* entry = getMenuItem(index);
    // Clearing every tick first keeps at most one entry ticked, and none when the index is out of
    // range.
    if (options_ & kboAutoCheck)
        for (QAction* a : menuList_)
            a->setChecked(false);
    auto setHint = [this](const QString& hint) {
        if (menuOpen_)
            savedHint_ = hint; // shown again when the menu closes
        else
            setToolTip(hint);
    };
    if (entry) {
        if (options_ & kboAutoCheck)
            entry->setChecked(true);
        if (options_ & kboUpdateImage)
            setIcon(entry->icon());
        // An empty extra caption falls back to the entry's own text.
        if (options_ & kboExtraUpdateCaption) {
            const QString extra = extraCaption(index);
            setText(extra.isEmpty() ? entry->text() : extra);
        } else if (options_ & kboUpdateCaption) {
            setText(entry->text());
        }
        if (options_ & kboUpdateHint)
            setHint(entryHint(*entry));
        if (index != old) {
            emit changed();
            emit changedOrClicked();
        }
        return;
    }
    // With no entry, the shown parts are cleared but no change signal fires, even when the index
    // moved, say from 2 to -1.
    if (options_ & kboUpdateImage)
        setIcon(QIcon());
    if (options_ & (kboUpdateCaption | kboExtraUpdateCaption))
        setText(QString());
    if (options_ & kboUpdateHint)
        setHint(QString());
}

void TVokButton::entryChosen(QAction* entry) {
    chosenWhileOpen_ = true;
    emit dropDownClicked(entry);
    // An entry not in menuList_ gives -1, which clears the shown parts.
    setItemIndex(int(menuList_.indexOf(entry)));
}

void TVokButton::setDownState(bool down) {
    setCheckable(true);
    if (down == isChecked())
        return;
    // click() toggles the check and runs the click handler, so buttonClicked fires unless clicks
    // are disabled or the click opens the menu.
    click(); // toggles and fires the click
}

void TVokButton::setDownWithoutEvent(bool down) {
    setCheckable(true);
    // The blocker suppresses this button's signals, so setting the state emits no clicked or
    // toggled.
    const QSignalBlocker block(this);
    setChecked(down);
}

} // namespace ordexa
