#pragma once
// The acquisition worker's hand-over to the GUI thread over the Qt event loop. A job from another
// thread is queued here and a wake-up is posted to the event loop; the worker waits until the GUI
// thread has run it (exceptions travel back to the worker). A job asked for on the GUI thread runs at
// once.
//
// The GUI thread never waits for the worker. Where it must see a worker end (the owner going away
// while a measurement runs), it runs the queued jobs itself with runPendingJobs() while it waits, so
// the worker can always finish its hand-over and end.
#include "acquisition/GuiThread.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class QWidget;

namespace ordexa {

class QtGuiThread : public QObject, public IGuiThread {
    Q_OBJECT
public:
    // `window` receives the title; it may be null (tests).
    explicit QtGuiThread(QWidget* window, QObject* parent = nullptr);
    // Jobs still queued are refused: their workers get an error instead of waiting forever.
    ~QtGuiThread() override;

    void runSync(const std::function<void()>& job) override;
    // "Ordexa " + the version with build number + `suffix`.
    void showMainCaption(const std::string& suffix) override;

    // On the GUI thread: runs every queued job now; the number run.
    int runPendingJobs();
    // On the GUI thread: waits up to `limit` for a job to be queued (returns at once when one is).
    void waitForJob(std::chrono::milliseconds limit);
    // From now on the title is left alone (the window is going away); jobs still run.
    void detachWindow();

    // The title for a suffix.
    static QString mainCaption(const std::string& suffix);
    // The window property (a string, " - name.exp") that names the selected document in the title.
    static constexpr const char* kDocumentCaptionProperty = "ordexaDocumentCaption";

private:
    struct Job;
    // Shared with the waiting workers, so that a worker woken by the destructor still has its lock.
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::shared_ptr<Job>> jobs;
        bool closing = false;
    };
    bool onGuiThread() const;
    void runJob(Job& job);

    QPointer<QWidget> window_;
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

} // namespace ordexa
