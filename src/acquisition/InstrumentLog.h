#pragma once
// An instrument's protocol log: each line goes to its file the moment it is added (CR LF), so nothing
// is lost when the program ends badly, and the last lines stay in memory for the panels. Both are
// bounded: the file starts afresh with the first line of a run and is moved to "<name>.1" when it
// grows past its limit; memory keeps the newest lines only. Safe to use from several threads.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "support/TextLines.h"

namespace ordexa {

class TInstrumentLog {
public:
    // No file: memory only, until setFile.
    explicit TInstrumentLog(std::size_t keptLines = 5000, std::uintmax_t maxFileBytes = 8u << 20);

    void setFile(const std::filesystem::path& file);
    std::filesystem::path file() const;

    // Appends a line (without line end). A file that cannot be written is given up for this run:
    // the log must not stop the instrument.
    void add(const std::string& line);

    bool empty() const;
    std::size_t count() const;
    std::string lastLine() const;
    StringList lines() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    std::size_t keptLines_;
    std::uintmax_t maxFileBytes_;
    std::filesystem::path file_;
    std::uintmax_t fileBytes_ = 0;
    bool started_ = false;
    bool failed_ = false;
};

} // namespace ordexa
