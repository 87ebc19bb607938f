/*
 * Implements the tree commands on three helpers: placeOf finds where an item sits, takeOutOfTree
 * hands it over, and putIntoTree puts it at a place. Regions of a spectrum set live in the set's
 * own Regions list, and every other item lives in its parent's children or in the top-level list,
 * so each helper branches three ways. TRemoveItemsCommand keeps each removed item, its place and
 * any scan data it cleared. TMoveItemCommand records the place it left. TItemTexts carries the
 * before and after texts that TItemTextsCommand writes.
 */
#include "data/TreeCommands.h"

#include "data/TreeObserver.h"
#include "data/XPD.h"
#include "data/XPS.h"

#include <algorithm>

namespace ordexa {

namespace {

// A spectrum set keeps its regions in a list of its own.
TXPS* regionListOf(TExperimentItem* parent, const TExperimentItem& item) {
    // Only a region below a spectrum set takes the Regions-list path; any other pairing returns
    // null and goes through the generic child or top-level path.
    if (parent && parent->kind() == ItemKind::XPS && item.kind() == ItemKind::Region)
        return static_cast<TXPS*>(parent);
    return nullptr;
}

template <typename List>
auto findIn(List& list, const TExperimentItem& item) {
    // Matches by address of the owned object, so it finds the very item, not an equal one; end()
    // when absent.
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &item; });
}

// What a scan holding data keeps of its measurement; a region leaving clears it, undo puts it back.
struct ScanData {
    std::vector<TXPD::WaveList> calib;
    std::vector<std::vector<TXPD::WaveList>> waves;
    std::vector<std::vector<std::vector<float>>> image;
    std::vector<double> pizza;
    bool valid = false;
    int reg = 0;

    // Moves the data out of `scan`, leaving the same grid with nothing measured in it.
    void takeFrom(TXPD& scan) {
        calib = std::move(scan.CalibWaves);
        waves = std::move(scan.Waves);
        image = std::move(scan.ImgData);
        pizza = std::move(scan.PizzaPrms);
        valid = scan.valid;
        reg = scan.reg;
        // The moved-from vectors are reshaped with resize, which sets the sizes whatever the move
        // left in them, so every pol/az slot and calibration list exists again with default waves.
        scan.CalibWaves.resize(calib.size());
        for (std::size_t p = 0; p < calib.size(); ++p)
            scan.CalibWaves[p].resize(calib[p].size());
        scan.Waves.resize(waves.size());
        for (std::size_t p = 0; p < waves.size(); ++p) {
            scan.Waves[p].resize(waves[p].size());
            for (std::size_t a = 0; a < waves[p].size(); ++a)
                scan.Waves[p][a].resize(waves[p][a].size());
        }
        // The image and the parameters get no empty shape; they are simply emptied.
        scan.ImgData.clear();
        scan.PizzaPrms.clear();
    }
    // Moves everything back, so one ScanData can be put back only once.
    void putBack(TXPD& scan) {
        scan.CalibWaves = std::move(calib);
        scan.Waves = std::move(waves);
        scan.ImgData = std::move(image);
        scan.PizzaPrms = std::move(pizza);
        scan.valid = valid;
        scan.reg = reg;
    }
};

} // namespace

TTreePlace placeOf(const TExperimentItem& item, TExperimentItem* treeParent, ItemList& topLevel) {
    TTreePlace place;
    place.parent = treeParent;
    // Example: a region third in its set's Regions gives index 2; a plain child uses
    // indexInParent, but only if the item's own parent really is treeParent.
    if (TXPS* set = regionListOf(treeParent, item)) {
        const auto it = findIn(set->Regions, item);
        if (it != set->Regions.end()) {
            place.index = std::size_t(it - set->Regions.begin());
            return place;
        }
    } else if (treeParent) {
        const int index = item.indexInParent();
        if (index >= 0 && item.parent() == treeParent) {
            place.index = std::size_t(index);
            return place;
        }
    } else {
        place.topLevel = &topLevel;
        const auto it = findIn(topLevel, item);
        if (it != topLevel.end()) {
            place.index = std::size_t(it - topLevel.begin());
            return place;
        }
    }
    // Reached by every branch whose search failed, so a stale tree parent also throws here.
    throw ERangeError("\"" + item.Title + "\" is not in the tree");
}

// Expects a place found by placeOf for this very item; the list iterators are used without a check
// against end.
ExperimentItemPtr takeOutOfTree(TExperimentItem& item, const TTreePlace& place) {
    // Views let go of the item before it leaves.
    if (ITreeObserver* observer = treeHooks().observer)
        observer->itemRemoving(item);
    if (TXPS* set = regionListOf(place.parent, item)) {
        const auto it = findIn(set->Regions, item);
        // The region is released from the list's own pointer type into an ExperimentItemPtr, and
        // the then empty slot is erased.
        ExperimentItemPtr out(it->release());
        set->Regions.erase(it);
        return out;
    }
    if (place.parent)
        return place.parent->detachChild(&item);
    const auto it = findIn(*place.topLevel, item);
    ExperimentItemPtr out = std::move(*it);
    place.topLevel->erase(it);
    return out;
}

TExperimentItem* putIntoTree(ExperimentItemPtr item, const TTreePlace& place) {
    TExperimentItem* raw = item.get();
    if (TXPS* set = regionListOf(place.parent, *raw)) {
        // The index is clamped, so size_t(-1), as TMoveItemCommand uses, appends.
        const std::size_t at = std::min(place.index, set->Regions.size());
        // The cast back to TXPSRegion is sound because regionListOf only chose this path for an
        // item of region kind.
        std::unique_ptr<TXPSRegion> region(static_cast<TXPSRegion*>(item.release()));
        set->Regions.insert(set->Regions.begin() + std::ptrdiff_t(at), std::move(region));
    } else if (place.parent) {
        place.parent->insertChild(std::min(place.index, place.parent->childCount()), std::move(item));
    } else {
        const std::size_t at = std::min(place.index, place.topLevel->size());
        place.topLevel->insert(place.topLevel->begin() + std::ptrdiff_t(at), std::move(item));
    }
    // The observer hears only after the item is in place, and the raw pointer is taken first
    // because `item` is moved away.
    if (ITreeObserver* observer = treeHooks().observer)
        observer->itemInserted(*raw);
    return raw;
}

// --- removal ---------------------------------------------------------------------------------------

struct TRemoveItemsCommand::Removed {
    TExperimentItem* item = nullptr;
    TTreePlace place;
    ExperimentItemPtr owned;
    // Null when the scan held no valid data, so undo knows whether to restore anything.
    std::unique_ptr<ScanData> scanData; // of the scan the item left, when that held data
};

TRemoveItemsCommand::TRemoveItemsCommand(std::vector<TExperimentItem*> items, TreeParentOf treeParent,
                                         ItemList& topLevel, std::string text)
    : items_(std::move(items)), treeParent_(std::move(treeParent)), topLevel_(topLevel), text_(std::move(text)) {
    // An empty command is refused at construction, so execute always has work.
    if (items_.empty())
        throw ERangeError("Nothing to remove");
}

TRemoveItemsCommand::~TRemoveItemsCommand() = default;

void TRemoveItemsCommand::execute() {
    // Every place is found before anything moves: a missing item changes nothing.
    for (TExperimentItem* item : items_)
        placeOf(*item, treeParent_(*item), topLevel_);
    removed_.clear();
    // Each place is looked up again right before its removal, because earlier removals shift
    // indices: removing siblings at 1 and 3 records 1, then 2.
    for (TExperimentItem* item : items_) {
        Removed r;
        r.item = item;
        r.place = placeOf(*item, treeParent_(*item), topLevel_);
        // The scan's data are taken before its child leaves and afterChildDelete runs, and `valid`
        // is cleared so the scan no longer counts as measured.
        if (r.place.parent && r.place.parent->kind() == ItemKind::XPD) {
            auto& scan = static_cast<TXPD&>(*r.place.parent);
            if (scan.valid) {
                r.scanData = std::make_unique<ScanData>();
                r.scanData->takeFrom(scan);
                scan.valid = false;
            }
        }
        r.owned = takeOutOfTree(*item, r.place);
        if (r.place.parent)
            r.place.parent->afterChildDelete();
        removed_.push_back(std::move(r));
    }
}

void TRemoveItemsCommand::undo() {
    // Reverse order rebuilds indices: with places 1 then 2 recorded, the second item goes back at
    // 2, then the first at 1 pushes it to 3, as before.
    for (auto it = removed_.rbegin(); it != removed_.rend(); ++it) {
        putIntoTree(std::move(it->owned), it->place);
        // The data go back after the region, into the same scan as the place's parent.
        if (it->scanData)
            it->scanData->putBack(static_cast<TXPD&>(*it->place.parent));
    }
    removed_.clear();
}

// Tree parents are asked at call time, so after execute a removed item may report none.
std::vector<const TExperimentItem*> TRemoveItemsCommand::items() const {
    std::vector<const TExperimentItem*> out(items_.begin(), items_.end());
    for (const TExperimentItem* item : items_)
        if (const TExperimentItem* p = treeParent_(*item))
            out.push_back(p);
    return out;
}

// --- move ------------------------------------------------------------------------------------------

TMoveItemCommand::TMoveItemCommand(TExperimentItem& item, TExperimentItem* parent, const TExperimentItem* before,
                                   TreeParentOf treeParent, ItemList& topLevel, std::string text)
    : item_(item), parent_(parent), before_(before), treeParent_(std::move(treeParent)), topLevel_(topLevel),
      text_(std::move(text)) {}

void TMoveItemCommand::execute() {
    // Recorded before any check, so undo returns the item to exactly this place; a failing lookup
    // throws with nothing changed.
    from_ = placeOf(item_, treeParent_(item_), topLevel_);
    // Refuses a move into the item itself or into one of its descendants, before anything is taken
    // out.
    if (parent_ && (parent_ == &item_ || parent_->isParent(&item_)))
        throw ERangeError("An item cannot go into itself");
    ExperimentItemPtr owned = takeOutOfTree(item_, from_);
    TTreePlace to;
    to.parent = parent_;
    to.topLevel = parent_ ? nullptr : &topLevel_;
    to.index = std::size_t(-1);
    if (before_) {
        try {
            // Looked up after removal: moving A before C in A,B,C gives index 1 in B,C, so the
            // result is B,A,C.
            to.index = placeOf(*before_, parent_, topLevel_).index;
        } catch (const ERangeError&) {
            // A missing `before` undoes the take-out and rethrows, leaving the tree as it was.
            putIntoTree(std::move(owned), from_);
            throw;
        }
    }
    putIntoTree(std::move(owned), to);
}

void TMoveItemCommand::undo() {
    // The current place is looked up anew, since the index the item received is not stored.
    const TTreePlace now = placeOf(item_, treeParent_(item_), topLevel_);
    putIntoTree(takeOutOfTree(item_, now), from_);
}

std::vector<const TExperimentItem*> TMoveItemCommand::items() const {
    std::vector<const TExperimentItem*> out{&item_};
    if (parent_)
        out.push_back(parent_);
    if (const TExperimentItem* p = treeParent_(item_))
        out.push_back(p);
    return out;
}

// --- texts -----------------------------------------------------------------------------------------

TItemTexts TItemTexts::capture(const TExperimentItem& item) {
    return TItemTexts{item.Title, item.Notes, item.color, item.NotesHTML};
}

void TItemTexts::applyTo(TExperimentItem& item) const {
    item.Title = title;
    item.color = color;
    item.NotesHTML = notesHTML;
    // Title, colour and the HTML flag are always written, but notes only when they differ, so the
    // observer hears only of real note changes.
    if (item.Notes != notes) {
        item.Notes = notes;
        if (ITreeObserver* observer = treeHooks().observer)
            observer->notesChanged(item);
    }
}

TItemTextsCommand::TItemTextsCommand(TExperimentItem& item, std::string text, TItemTexts before, TItemTexts after)
    : item_(item), text_(std::move(text)), before_(std::move(before)), after_(std::move(after)) {}

std::vector<TExperimentItem*> topMostItems(const std::vector<TExperimentItem*>& items,
                                           const TreeParentOf& treeParent) {
    std::vector<TExperimentItem*> out;
    for (TExperimentItem* item : items) {
        bool inside = false;
        // Walks every ancestor: selecting folder F and its child c keeps only F, and a deeper
        // descendant is dropped too.
        for (const TExperimentItem* p = treeParent(*item); p && !inside; p = treeParent(*p))
            inside = std::find(items.begin(), items.end(), p) != items.end();
        // The same item twice goes once.
        if (!inside && std::find(out.begin(), out.end(), item) == out.end())
            out.push_back(item);
    }
    return out;
}

} // namespace ordexa
