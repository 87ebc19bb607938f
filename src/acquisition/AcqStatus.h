#pragma once
// The status texts of the acquisition worker: written by the worker, read by the GUI when it is told
// that they changed. Many readers or one writer at a time.
#include <atomic>
#include <functional>
#include <shared_mutex>
#include <string>

namespace ordexa {

struct TAcqStatusTexts {
    std::string errorMsg = "OK";
    std::string statusMsg;
    std::string status2Msg;
    double energyMsg = 0;
};

class TAcqStatus {
public:
    // Called on the writing thread after every main status text, with that text; for headless
    // callers that print the texts as they come. It must be thread-safe and must not call back.
    std::function<void(const std::string& status)> onStatusText;

    void setState(const std::string& text);
    void setState2(const std::string& text);
    void setErrState(const std::string& text);
    // The energy alone; the change flag is left as it is.
    void setEnergyMsg(double energy);
    // Raises the change flag alone, so that the GUI looks again (the end of the run).
    void touch();
    // The secondary line without raising the change flag.
    void setState2Quiet(const std::string& text);

    TAcqStatusTexts get() const;
    std::string statusMsg() const;
    std::string status2Msg() const;
    std::string errorMsg() const;

    // Whether the texts changed since the last call; clears the flag.
    bool takeChanged();
    bool changed() const;

private:
    mutable std::shared_mutex lock_;
    TAcqStatusTexts texts_;
    bool stateChanged_ = true;
};

} // namespace ordexa
