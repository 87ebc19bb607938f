#pragma once
// The main window's "Load options" that loaders of scans read. The core asks this interface; the
// main window implements it from its menu ticks, tests script it, and headless use gets the
// defaults the window starts with (form data loaded, not copied).
namespace ordexa {

class TXPD;

class ILoadOptions {
public:
    virtual ~ILoadOptions() = default;
    // "Load XPD form data": the form parameters stored in a scan's text block are taken.
    virtual bool loadXPDFormData() const = 0;
    // "Copy XPD form data from selected item": a loaded scan takes the form parameters of the scan
    // displayed in the main window.
    virtual bool copyXPDFormData() const = 0;
    // The scan displayed in the main window, or nullptr.
    virtual const TXPD* displayedScan() const = 0;
};

class DefaultLoadOptions : public ILoadOptions {
public:
    bool loadXPDFormData() const override { return true; }
    bool copyXPDFormData() const override { return false; }
    const TXPD* displayedScan() const override { return nullptr; }
};

// The options of the innermost LoadOptionsScope, or the defaults. GUI thread only.
const ILoadOptions& currentLoadOptions();

class LoadOptionsScope {
public:
    explicit LoadOptionsScope(const ILoadOptions& options);
    ~LoadOptionsScope();
    LoadOptionsScope(const LoadOptionsScope&) = delete;
    LoadOptionsScope& operator=(const LoadOptionsScope&) = delete;

private:
    const ILoadOptions* previous_;
};

} // namespace ordexa
