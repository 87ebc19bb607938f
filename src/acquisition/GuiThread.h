#pragma once
// The acquisition worker hands three small jobs to the GUI thread and waits for them: the main window
// title, the rebuild of a region's display wave, and the copy of a display wave for the scan views.
// The GUI implements IGuiThread with its event loop; headless callers (the command-line tool, tests)
// use TDirectGuiThread, which runs the jobs at once on the calling thread.
#include <functional>
#include <mutex>
#include <string>

namespace ordexa {

class IGuiThread {
public:
    virtual ~IGuiThread() = default;
    // Runs `job` on the GUI thread and returns when it has finished. An exception thrown by the job
    // reaches the caller. The caller must hold no lock the GUI thread may need.
    virtual void runSync(const std::function<void()>& job) = 0;
    // On the GUI thread: the main window title becomes the program's title prefix followed by
    // `suffix` (empty when no acquisition runs).
    virtual void showMainCaption(const std::string& suffix) = 0;
};

// Runs every job on the calling thread; the title goes to `onCaption` when it is set.
class TDirectGuiThread : public IGuiThread {
public:
    std::function<void(const std::string& suffix)> onCaption;

    void runSync(const std::function<void()>& job) override { job(); }
    void showMainCaption(const std::string& suffix) override;
    // The last title suffix shown.
    std::string caption() const;

private:
    mutable std::mutex mutex_;
    std::string caption_;
};

} // namespace ordexa
