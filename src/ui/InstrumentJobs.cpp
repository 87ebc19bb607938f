/*
 * Runs queued jobs in order on one jthread. run() appends a job under the mutex and wakes the
 * worker, which pops one job and runs it outside the lock. The worker turns any exception into a
 * message and posts the outcome back to this object's thread. There finished() calls done and
 * lowers the pending count, and busyChanged fires when that count steps 0→1 or 1→0.
 */
#include "ui/InstrumentJobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <exception>

namespace ordexa {

InstrumentJobs::InstrumentJobs(QObject* parent) : QObject(parent) {
    thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

InstrumentJobs::~InstrumentJobs() {
    {
        std::lock_guard lock(mutex_);
        // Clearing the queue first leaves the worker only the job under way before the stop ends
        // its wait.
        queue_.clear();
    }
    thread_.request_stop();
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void InstrumentJobs::run(Job job, Done done) {
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(job), std::move(done));
    }
    if (pending_++ == 0)
        emit busyChanged(true);
    wake_.notify_all();
}

bool InstrumentJobs::busy() const {
    return pending_ > 0;
}

void InstrumentJobs::waitIdle() {
    while (pending_ > 0) {
        // Events must be served, since pending_ only drops in the queued finished() calls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void InstrumentJobs::finished(const Done& done, const QString& error) {
    if (done)
        done(error);
    // The count drops only after done, so busy() is still true inside done.
    if (--pending_ == 0)
        emit busyChanged(false);
}

void InstrumentJobs::loop(std::stop_token stop) {
    for (;;) {
        std::pair<Job, Done> next;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); }))
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        QString error;
        try {
            next.first();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            if (error.isEmpty())
                error = QStringLiteral("Unknown error");
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        // The outcome travels to the GUI thread; the context object drops it if this object is gone.
        QMetaObject::invokeMethod(
            this, [this, done = std::move(next.second), error] { finished(done, error); }, Qt::QueuedConnection);
    }
}

} // namespace ordexa
