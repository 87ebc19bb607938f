#pragma once
// The instrument panels' helper thread. Moves, readings and console commands of an instrument can
// take seconds; they run here one after the other, so the window stays responsive and nothing
// processes window events while an instrument's command lock is held. Each job's outcome (its error
// message, empty on success) comes back on the GUI thread.
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ordexa {

class InstrumentJobs : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void()>;
    using Done = std::function<void(const QString& error)>;

    explicit InstrumentJobs(QObject* parent = nullptr);
    // Waits for the job under way (the queued ones are dropped).
    ~InstrumentJobs() override;

    // Queues `job`; `done` runs on the GUI thread afterwards, unless this object is gone by then.
    void run(Job job, Done done = {});
    // A job is queued or running.
    bool busy() const;
    // Waits (on the GUI thread, serving the finished jobs' outcomes) until no job is left; tests.
    void waitIdle();

signals:
    void busyChanged(bool busy);

private:
    void loop(std::stop_token stop);
    void finished(const Done& done, const QString& error);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::pair<Job, Done>> queue_;
    int pending_ = 0; // queued + running + outcome not yet delivered; GUI thread only
    std::jthread thread_;
};

} // namespace ordexa
