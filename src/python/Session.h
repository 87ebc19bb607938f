#pragma once
// What the module keeps for the interpreter's run: one core context and one workspace, made on first
// use and taken down at exit, as ordexa-cli makes them for its run. Python objects name items through
// handles that know whether their document is still open, and numpy arrays that view a wave's memory
// are told before anything the module does may change or free it.
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class CoreContext;
class TExperimentItem;
class TWave;
class TWorkspace;

namespace python {

// The memory behind numpy arrays that view a wave's X or Y. While the wave lives the array reads the
// wave's own buffer; before the wave may change or go away the buffer moves here (the wave keeps a
// copy), so that an array never reads freed memory. It then shows the values of the moment it was
// detached.
struct TViewKeeper {
    std::vector<double>* source = nullptr;
    std::vector<double> kept;
};

// An open document of the module's workspace. `item` is null once it is closed.
struct TDocumentHandle {
    TExperimentItem* item = nullptr;
    std::vector<std::weak_ptr<TViewKeeper>> views;

    // Moves the buffers of every live view into its keeper; with `keepCopies` the waves get copies of
    // their values back (a change follows), without (the document goes away) they are left empty.
    void detachViews(bool keepCopies);
};

// An item as Python holds it: the document it belongs to and the item.
struct TItemRef {
    std::shared_ptr<TDocumentHandle> document;
    TExperimentItem* item = nullptr;

    // The item; ordexa.Error "The document is closed" once it is.
    TExperimentItem& get() const;
};

TWorkspace& workspace();
// The handle of an open document (one per document, made on first use).
std::shared_ptr<TDocumentHandle> handleOf(TExperimentItem& document);
// Closes the document and drops it from the workspace.
void closeDocument(const std::shared_ptr<TDocumentHandle>& document);
// Takes the workspace and the core context down (the instruments write back their settings). Runs
// at the interpreter's exit.
void endSession();

} // namespace python
} // namespace ordexa
