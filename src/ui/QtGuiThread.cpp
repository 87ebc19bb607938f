#include "ui/QtGuiThread.h"

#include "data/Version.h"
#include "support/Errors.h"

#include <QThread>
#include <QWidget>

#include <exception>

namespace ordexa {

struct QtGuiThread::Job {
    const std::function<void()>* work = nullptr;
    std::exception_ptr error;
    bool done = false;
};

QtGuiThread::QtGuiThread(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

QtGuiThread::~QtGuiThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    for (const auto& job : queue_) {
        job->error = std::make_exception_ptr(EOrdexaError("The program is closing"));
        job->done = true;
    }
    queue_.clear();
    changed_.notify_all();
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_)
            throw EOrdexaError("The program is closing");
        queue_.push_back(entry);
        changed_.notify_all();
    }
    // The wake-up is dropped by Qt if this object is gone by then; the destructor has answered the
    // job in that case.
    QMetaObject::invokeMethod(
        this, [this] { runPendingJobs(); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return entry->done; });
    if (entry->error)
        std::rethrow_exception(entry->error);
}

void QtGuiThread::runJob(Job& job) {
    std::exception_ptr error;
    try {
        (*job.work)();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    job.error = error;
    job.done = true;
    changed_.notify_all();
}

int QtGuiThread::runPendingJobs() {
    int count = 0;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty())
                return count;
            job = queue_.front();
            queue_.pop_front();
        }
        runJob(*job);
        ++count;
    }
}

void QtGuiThread::waitForJob(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return !queue_.empty(); });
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
        runSync([this, &suffix] { showMainCaption(suffix); });
        return;
    }
    if (window_)
        window_->setWindowTitle(mainCaption(suffix));
}

} // namespace ordexa
