/*
 * Runs jobs from other threads on the GUI thread. A worker calling runSync queues a Job in the
 * shared Queue, posts a wake-up to the event loop and sleeps on the condition variable until
 * runJob marks the job done, then rethrows any error it caught. The GUI thread empties the queue
 * in runPendingJobs, from the posted call or from its own waits using waitForJob. The destructor
 * marks the queue closing and fails every job still queued, so no worker waits forever.
 */
#include "ui/QtGuiThread.h"

#include "support/Version.h"
#include "support/Errors.h"

#include <QThread>
#include <QWidget>

#include <exception>

namespace ordexa {

struct QtGuiThread::Job {
    // Points at the caller's function; it stays valid because runSync does not return before the
    // job is done.
    const std::function<void()>* work = nullptr;
    std::exception_ptr error;
    bool done = false;
};

QtGuiThread::QtGuiThread(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

QtGuiThread::~QtGuiThread() {
    // Takes the lock, so no worker can queue or post between the closing mark and the clearing.
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->closing = true;
    for (const auto& job : queue_->jobs) {
        job->error = std::make_exception_ptr(EOrdexaError("The program is closing"));
        job->done = true;
    }
    queue_->jobs.clear();
    queue_->changed.notify_all();
}

bool QtGuiThread::onGuiThread() const {
    return QThread::currentThread() == thread();
}

void QtGuiThread::runSync(const std::function<void()>& job) {
    if (onGuiThread()) {
        job();
        return;
    }
    auto entry = std::make_shared<Job>();
    entry->work = &job;
    // A copy of the shared pointer keeps the mutex and condition variable alive even if this
    // object is destroyed while the worker waits.
    const std::shared_ptr<Queue> queue = queue_;
    std::unique_lock<std::mutex> lock(queue->mutex);
    if (queue->closing)
        throw EOrdexaError("The program is closing");
    queue->jobs.push_back(entry);
    queue->changed.notify_all();
    // Posted under the lock: the destructor, which takes it first, cannot have run yet.
    QMetaObject::invokeMethod(
        this, [this] { runPendingJobs(); }, Qt::QueuedConnection);
    queue->changed.wait(lock, [&] { return entry->done; });
    if (entry->error)
        std::rethrow_exception(entry->error);
}

void QtGuiThread::runJob(Job& job) {
    std::exception_ptr error;
    // The job runs without the lock, so other workers can queue jobs meanwhile.
    try {
        (*job.work)();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(queue_->mutex);
    job.error = error;
    job.done = true;
    queue_->changed.notify_all();
}

int QtGuiThread::runPendingJobs() {
    int count = 0;
    // Takes one job at a time under the lock and runs it outside; jobs queued meanwhile are picked
    // up in the same call.
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(queue_->mutex);
            if (queue_->jobs.empty())
                return count;
            job = queue_->jobs.front();
            queue_->jobs.pop_front();
        }
        runJob(*job);
        ++count;
    }
}

void QtGuiThread::waitForJob(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(queue_->mutex);
    queue_->changed.wait_for(lock, limit, [this] { return !queue_->jobs.empty(); });
}

void QtGuiThread::detachWindow() {
    window_ = nullptr;
}

QString QtGuiThread::mainCaption(const std::string& suffix) {
    return QStringLiteral("Ordexa ") + QString::fromStdString(getApplicationVersion({}, true)) +
           QString::fromStdString(suffix);
}

void QtGuiThread::showMainCaption(const std::string& suffix) {
    if (!onGuiThread()) {
        // `suffix` is captured by reference; runSync returns only after the job ran, so it stays
        // valid.
        runSync([this, &suffix] { showMainCaption(suffix); });
        return;
    }
    // The document part the window keeps in its title stays in front of the worker's suffix.
    if (window_)
        window_->setWindowTitle(mainCaption(window_->property(kDocumentCaptionProperty).toString().toStdString() +
                                            suffix));
}

} // namespace ordexa
