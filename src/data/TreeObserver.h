#pragma once
// What the experiment tree needs from the GUI: the keyboard state that picks an insertion mode,
// questions before deleting, and notifications so that views adapt to a changed tree instead of
// holding stale items. The main window installs its implementations; without them the tree works
// headless (no key held, every question answered Yes, nobody told).
#include "support/CurrentInstance.h"
#include "support/Progress.h"

namespace ordexa {

class TExperimentItem;

class IKeyboardState {
public:
    virtual ~IKeyboardState() = default;
    virtual bool ctrlHeld() const = 0;
    virtual bool shiftHeld() const = 0;
};

class ITreeObserver {
public:
    virtual ~ITreeObserver() = default;
    // `item` has been placed in the tree (as child of its parent() or at the top level).
    virtual void itemInserted(TExperimentItem& item) { (void)item; }
    // `item` is about to be removed and freed; views showing it or a descendant must let go.
    virtual void itemRemoving(TExperimentItem& item) { (void)item; }
    // `replacement` has taken the place of `old`, which is about to be freed.
    virtual void itemReplaced(TExperimentItem& old, TExperimentItem& replacement) {
        (void)old;
        (void)replacement;
    }
    // Node marks or colours changed: repaint.
    virtual void nodeStatesChanged() {}
    // The notes of `item` changed (the region view refreshes its notes when it shows the item).
    virtual void notesChanged(TExperimentItem& item) { (void)item; }
};

struct TreeHooks {
    IKeyboardState* keyboard = nullptr;
    IPrompter* prompter = nullptr;
    ITreeObserver* observer = nullptr;
};

// The hooks of the running program: the core context's (GUI thread only).
inline TreeHooks& treeHooks() {
    return CurrentInstance<TreeHooks>::get();
}
using TreeHooksScope = CurrentInstance<TreeHooks>::Scope;

} // namespace ordexa
