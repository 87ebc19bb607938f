/*
 * Implements the status texts under one shared_mutex. Each setter takes the lock exclusively and
 * each getter takes it shared. Every setter except setEnergyMsg and setState2Quiet raises
 * stateChanged_, which the GUI clears with takeChanged.
 */
#include "acquisition/AcqStatus.h"

#include <mutex>

namespace ordexa {

void TAcqStatus::setState(const std::string& text) {
    {
        std::unique_lock lock(lock_);
        texts_.statusMsg = text;
        stateChanged_ = true;
    }
    // The callback runs after the lock is released, so a slow callback does not block the readers.
    if (onStatusText)
        onStatusText(text);
}

void TAcqStatus::setState2(const std::string& text) {
    std::unique_lock lock(lock_);
    texts_.status2Msg = text;
    stateChanged_ = true;
}

void TAcqStatus::setErrState(const std::string& text) {
    std::unique_lock lock(lock_);
    texts_.errorMsg = text;
    stateChanged_ = true;
}

void TAcqStatus::setEnergyMsg(double energy) {
    std::unique_lock lock(lock_);
    texts_.energyMsg = energy;
}

void TAcqStatus::touch() {
    std::unique_lock lock(lock_);
    stateChanged_ = true;
}

void TAcqStatus::setState2Quiet(const std::string& text) {
    std::unique_lock lock(lock_);
    texts_.status2Msg = text;
}

// A single copy gives the GUI all the texts as they stood under one lock.
TAcqStatusTexts TAcqStatus::get() const {
    std::shared_lock lock(lock_);
    return texts_;
}

std::string TAcqStatus::statusMsg() const {
    std::shared_lock lock(lock_);
    return texts_.statusMsg;
}

std::string TAcqStatus::status2Msg() const {
    std::shared_lock lock(lock_);
    return texts_.status2Msg;
}

std::string TAcqStatus::errorMsg() const {
    std::shared_lock lock(lock_);
    return texts_.errorMsg;
}

bool TAcqStatus::takeChanged() {
    {
        std::shared_lock lock(lock_);
        if (!stateChanged_)
            return false;
    }
    std::unique_lock lock(lock_);
    const bool was = stateChanged_;
    stateChanged_ = false;
    return was;
}

bool TAcqStatus::changed() const {
    std::shared_lock lock(lock_);
    return stateChanged_;
}

} // namespace ordexa
