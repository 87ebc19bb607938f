/*
 * Keeps an instrument's log lines in a bounded in-memory queue and appends each line to its file,
 * all under one mutex. The file starts afresh with the first line after setFile, and is moved to
 * "<name>.1" when the next line would pass the size limit. A write failure stops file output until
 * setFile is called again.
 */
#include "acquisition/InstrumentLog.h"

#include <system_error>

#include "support/FileUtils.h"

namespace ordexa {

TInstrumentLog::TInstrumentLog(std::size_t keptLines, std::uintmax_t maxFileBytes)
    : keptLines_(keptLines ? keptLines : 1), maxFileBytes_(maxFileBytes) {}

void TInstrumentLog::setFile(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    file_ = file;
    started_ = false;
    failed_ = false;
    fileBytes_ = 0;
}

std::filesystem::path TInstrumentLog::file() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void TInstrumentLog::add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    while (lines_.size() > keptLines_)
        lines_.pop_front();
    if (file_.empty() || failed_)
        return;
    std::error_code ec;
    // Each line counts 2 extra bytes for its CR LF. For example, with a limit of 100 and 90 bytes
    // written, a 9-character line needs 101 and starts a new file.
    if (!started_ || fileBytes_ + line.size() + 2 > maxFileBytes_) {
        // A run's log replaces the previous run's; a full one is kept once as "<name>.1".
        if (started_) {
            std::filesystem::path old = file_;
            old += ".1";
            std::filesystem::rename(file_, old, ec);
        }
        // Errors are ignored through ec. A missing file is normal before the first line, and when
        // the rename failed the remove still clears the old file.
        std::filesystem::remove(file_, ec);
        started_ = true;
        fileBytes_ = 0;
    }
    try {
        appendToFile(file_, line, true);
        fileBytes_ += line.size() + 2;
    } catch (...) {
        // After a failure the file is left alone until setFile clears failed_. Lines still reach
        // memory.
        failed_ = true;
    }
}

bool TInstrumentLog::empty() const {
    std::lock_guard lock(mutex_);
    return lines_.empty();
}

std::size_t TInstrumentLog::count() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::string TInstrumentLog::lastLine() const {
    std::lock_guard lock(mutex_);
    return lines_.empty() ? std::string() : lines_.back();
}

StringList TInstrumentLog::lines() const {
    std::lock_guard lock(mutex_);
    return StringList(lines_.begin(), lines_.end());
}

} // namespace ordexa
