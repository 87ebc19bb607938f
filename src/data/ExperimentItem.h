#pragma once
// TExperimentItem: the node of the experiment tree. Every item owns its children; a child knows its
// parent through a non-owning back link that insertion and removal keep in step with the child list.
//
// Every kind persists itself through four virtual operations: a text section (saveToStringList /
// loadFromStringList, helpers in ItemSections.h) and a binary block (saveToStream / loadFromStream).
// Implementation files by topic: ExperimentItem.cpp (structure, insertion, deletion, marks, colours,
// persistence of the plain item), ExperimentPaths.cpp (titles, paths, look-up, update/append).
#include "support/TextLines.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class BinaryReader;
class BinaryWriter;
class TExperimentItem;
class TExperimentFile;

using ExperimentItemPtr = std::unique_ptr<TExperimentItem>;
using ItemList = std::vector<ExperimentItemPtr>;

// Colours are stored as the program's documents store them: a signed 32-bit number with red in the
// lowest byte (so RGB FF8000 is 0x0080FF).
using TColor = std::int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
// RGB hex as written in tables (FF8000) to the stored form.
constexpr TColor rgbColor(std::uint32_t rgb) {
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Where an item goes relative to a target item.
enum TDstType { dtAuto = 0, dtChild = 1, dtBefore = 2, dtAfter = 3 };

// The kinds of the class tree. Code that must tell kinds apart asks kind(); className() is the
// name the tree listing and messages show.
enum class ItemKind { Item, Folder, File, Region, XPS, XPD, Chart, LEED, Cluster, DataExporter };

// Node status marks used by update/append.
inline constexpr int nodeStateAdded = 0;
inline constexpr int nodeStateReplaced = 1;
inline constexpr int nodeStateKept = 2;

class TExperimentItem {
    // First member on purpose: children are destroyed after the item's own fields, as they were
    // when the list was public.
    ItemList items_;

public:
    std::string Title;
    std::filesystem::path fileName;
    StringList Notes;
    bool NotesHTML = false;
    TColor nodeColor = clNone;
    std::set<int> nodeState;
    TColor color = clBlack;
    double TimeStart = 0;
    double TimeEnd = 0;
    int icon = 0;
    bool valid = true;

    TExperimentItem() = default;
    virtual ~TExperimentItem();
    TExperimentItem(const TExperimentItem&) = delete;
    TExperimentItem& operator=(const TExperimentItem&) = delete;

    virtual ItemKind kind() const { return ItemKind::Item; }
    virtual const char* className() const { return "TExperimentItem"; }

    // --- persistence -------------------------------------------------------------------------------

    // Appends the item's whole section (children included) to `s`. The plain item writes [Item].
    virtual void saveToStringList(StringList& s) const;
    // Reads the item's section that starts at `fromLine` and leaves `fromLine` on the first line
    // after it. Errors are exceptions (EOrdexaError and its kinds) with the reader's message.
    virtual void loadFromStringList(const StringList& s, int& fromLine);
    // The binary block. The plain item and folders write the item block alone; kinds with a
    // signature ("reg", "xps") write it first. The container writes the child's tag before it.
    virtual void saveToStream(BinaryWriter& w) const;
    virtual void loadFromStream(BinaryReader& r);
    // The item block with `children` written in place of the item's own: a lone item saved as the
    // one item of a new document stays where it is in the tree.
    void saveItemBlock(BinaryWriter& w, const std::vector<const TExperimentItem*>& children) const;
    // Whether `aItem` may become a child of this item.
    virtual bool acceptAsChild(const TExperimentItem& aItem) const;
    // True when the item carries measured data: a region with points, a scan holding its data.
    // Update/append and the insert rules ask it.
    virtual bool holdsData() const { return false; }

    // Hooks for parents that keep state about their children (a scan and its regions). Before a
    // child is deleted: false cancels. After a child has been removed.
    virtual bool beforeChildDelete(TExperimentItem& child, bool prompt);
    virtual void afterChildDelete() {}

    // Class factory for section headers: "[Folder]", "folder", "Region" ... ; nullptr for an unknown
    // or empty type. Regions and scans come from the factories their modules register.
    static ExperimentItemPtr CreateByType(std::string_view aType);

    // --- tree structure ----------------------------------------------------------------------------

    TExperimentItem* parent() const { return parent_; }
    // The children in order. Change them only through addChild / insertChild / detachChild / Delete,
    // which keep the back links in step.
    const ItemList& children() const { return items_; }
    std::size_t childCount() const { return items_.size(); }
    TExperimentItem* child(std::size_t index) const { return items_[index].get(); }
    // Whether `item` is an ancestor (parent, grandparent, ...).
    bool isParent(const TExperimentItem* item) const;
    // The nearest item, starting with this one, whose class is exactly TExperimentFile.
    TExperimentFile* parentExperiment();
    bool acceptAsChildren(const std::vector<const TExperimentItem*>& items) const;
    // The insertion mode for placing this item relative to `where` (keyboard state from the tree
    // hooks).
    TDstType howInsert(const TExperimentItem* where) const;
    // Places `item` relative to `where` and returns the new parent. When `where` is missing or has no
    // parent where one is needed, nothing happens, `item` keeps the item and the result is nullptr.
    static TExperimentItem* insertSelfInto(ExperimentItemPtr& item, TExperimentItem* where, TDstType how);

    // Appends a child (sets its back link) and returns it.
    TExperimentItem* addChild(ExperimentItemPtr child);
    // Inserts a child at `index` (0..childCount()).
    TExperimentItem* insertChild(std::size_t index, ExperimentItemPtr child);
    // Takes a child out of the children (back link cleared) and hands it over; nullptr if not a child.
    ExperimentItemPtr detachChild(const TExperimentItem* child);
    // Position in the parent's children, or -1.
    int indexInParent() const;

    // Removes the item from the tree, asking first with `prompt` (through the tree hooks). A
    // top-level item is taken out of `topLevel`. On true the item has been freed: do not touch it
    // afterwards. False when cancelled or when the item is in neither a parent nor `topLevel`.
    bool Delete(bool prompt, ItemList* topLevel = nullptr);

    // --- titles and paths --------------------------------------------------------------------------

    // Splits "12b - Au foil" into the ID "12b" and the caption "Au foil"; false (ID empty, caption
    // the whole title) when the title has no ID.
    bool parseTitle(std::string& ID, std::string& Caption) const;
    std::string getTitleID() const;
    std::string getTitleCaption() const;
    // The title, with "[n]" appended when siblings share it. Siblings of a top-level item are the
    // items of `topLevel`, when given.
    std::string getTitleArr(const ItemList* topLevel = nullptr) const;
    // "[A]\[B]\C[2]": bracketed ancestors up to (excluding) `relativeFrom`, or up to the top level.
    std::string path(const TExperimentItem* relativeFrom = nullptr, const ItemList* topLevel = nullptr) const;
    // The item below this one that one path component names ("T", or "T[3]" for the third titled T):
    // a child; kinds that keep items in a list of their own (a spectrum set's regions) find those too.
    virtual TExperimentItem* childByTitle(std::string_view title) const;

    // --- notes, marks, colours ---------------------------------------------------------------------

    // Inserts `note` as the first line of Notes and tells the tree hooks.
    void addNote(const std::string& note);
    void colorize(bool recursive, bool onlyDataItems, bool groupColor, int prm = 0);
    void setNodeState(int stateIndex, bool remove = false);
    void clearNodeStates();
    void setChildrenNodeState(int stateIndex, bool recursively, bool remove = false);
    // Marks the parent, or with `topMostParent` every ancestor up to the top.
    void setParentNodeState(int stateIndex, bool topMostParent, bool remove = false);

protected:
    // The item block of the binary form: title, notes, times, icon, valid, children with their tags.
    void saveItemBlock(BinaryWriter& w) const;
    void loadItemBlock(BinaryReader& r);
    // The 3-byte tag a container writes before this item's block.
    const char* binaryTag() const;

private:
    TExperimentItem* parent_ = nullptr;
};

// The colour table of colorize (stored form).
TColor colorizeColor(int index);

// The item `path` leads to, or nullptr. Without a parent the first component is looked up in
// `topLevel`.
TExperimentItem* pathToExpItem(std::string_view path, TExperimentItem* parent,
                               const ItemList* topLevel = nullptr);
// The child of `parent` (of `topLevel` when parent is missing) whose displayed title is `title`;
// "T[3]" selects the third child titled T.
TExperimentItem* findItemByTitle(std::string_view title, const TExperimentItem* parent,
                                 const ItemList* topLevel = nullptr);
// The same among `candidates`, in their order.
TExperimentItem* findItemByTitle(std::string_view title, const std::vector<TExperimentItem*>& candidates);

// The entries of the "Insert"/"New" menu by kind. The values are the menu's historical tags, and a
// log item's icon (Sputtering ... Notes (html)) is its tag; the scan entries share one tag.
enum class NewItemTag : int {
    Title = -1,
    ExperimentFile = 0,
    XPS = 1,
    Region = 2,
    Scan = 3,
    Folder = 4,
    Sputtering = 6,
    Annealing = 7,
    SputteringOfHotSample = 8,
    Exposure = 12,
    Deposition = 13,
    LEED = 14,
    Chart = 15,
    NotesHtml = 16,
};

// The item of a plain entry (file, folder, region, scan, chart, LEED, log items); nullptr for a kind
// not available in this build and for XPS, which the menu builds with its region.
ExperimentItemPtr createItemByTag(NewItemTag tag);

// Factories of kinds built by other modules: "region" (TXPSRegion), "xps" (TXPS), "xpd" (TXPD).
// A module registers its factory before documents are read; an empty function removes it.
using ItemFactory = ExperimentItemPtr (*)();
void registerItemFactory(std::string_view kindName, ItemFactory factory);
ItemFactory findItemFactory(std::string_view kindName);

} // namespace ordexa
