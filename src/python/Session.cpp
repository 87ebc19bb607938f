/*
 * Keeps one session per process behind session(), made lazily by workspace() and used by handleOf,
 * closeDocument and endSession through its document list. Each open document has one shared
 * handle. Closing a document, or ending the session, first detaches the document's numpy views and
 * then nulls the handle's item, so any TItemRef that still holds the handle gets "The document is
 * closed" from get().
 */
#include "python/Session.h"

#include "context/CoreContext.h"
#include "support/Errors.h"
#include "workspace/Workspace.h"

#include <algorithm>

namespace ordexa::python {

namespace {

struct Session {
    // core is declared before workspace, which is built from it, so the workspace is destroyed
    // before the core.
    CoreContext core{CoreRole::Batch};
    TWorkspace workspace{core};
    std::vector<std::shared_ptr<TDocumentHandle>> documents;
};

std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> s;
    return s;
}

} // namespace

void TDocumentHandle::detachViews(bool keepCopies) {
    for (const std::weak_ptr<TViewKeeper>& weak : views) {
        const std::shared_ptr<TViewKeeper> keeper = weak.lock();
        // A view whose array Python has already released, or one detached earlier, is skipped.
        if (!keeper || !keeper->source)
            continue;
        // Moving a vector hands over its buffer: the array's pointer stays valid, owned by the keeper.
        keeper->kept = std::move(*keeper->source);
        if (keepCopies)
            *keeper->source = keeper->kept;
        else
            keeper->source->clear();
        keeper->source = nullptr;
    }
    views.clear();
}

TExperimentItem& TItemRef::get() const {
    if (!document || !document->item || !item)
        throw EOrdexaError("The document is closed");
    return *item;
}

TWorkspace& workspace() {
    std::unique_ptr<Session>& s = session();
    if (!s)
        s = std::make_unique<Session>();
    return s->workspace;
}

std::shared_ptr<TDocumentHandle> handleOf(TExperimentItem& document) {
    // Makes sure the session exists before session() is dereferenced below.
    workspace();
    auto& documents = session()->documents;
    for (const auto& handle : documents)
        if (handle->item == &document)
            return handle;
    auto handle = std::make_shared<TDocumentHandle>();
    handle->item = &document;
    documents.push_back(handle);
    return handle;
}

void closeDocument(const std::shared_ptr<TDocumentHandle>& document) {
    if (!document->item)
        return;
    Session& s = *session();
    // A locked document stays (and keeps its views) when the workspace refuses to close it.
    TExperimentItem& item = *document->item;
    document->detachViews(true);
    s.workspace.closeDocument(item);
    document->item = nullptr;
    std::erase(s.documents, document);
}

void endSession() {
    std::unique_ptr<Session>& s = session();
    if (!s)
        return;
    for (const auto& handle : s->documents) {
        handle->detachViews(false);
        handle->item = nullptr;
    }
    s->documents.clear();
    // Moving the session out leaves session() null, so a later workspace() call starts a fresh
    // session; the old one is destroyed when this function returns, after core.finish().
    std::unique_ptr<Session> ending = std::move(s);
    ending->core.finish();
}

} // namespace ordexa::python
