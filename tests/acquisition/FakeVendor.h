/*
 * FakeModule reaches the fake library's control functions by prefix plus name. It uses them to
 * reset the library, inject failures or settings, and read the call log, with a cursor for calls
 * made since a mark. DriverScope combines a settings scope with a redirected config folder, so the
 * driver's log file lands in the temporary folder where logLines parses it.
 */
#pragma once
// Test access to the fake vendor libraries of tests/peers: each fixture opens the module itself
// (the driver's later dlopen of the same path shares it), resets it and reads its call log.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeVendorLibraries.h"
#include "SettingsScope.h"
#include "support/AppFolders.h"
#include "support/TextLines.h"

namespace ordexa::test {

class FakeModule {
public:
    FakeModule(const std::string& path, const std::string& prefix) : prefix_(prefix) {
        // RTLD_NOW resolves every symbol at load, so a broken fake fails here rather than at first
        // use.
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            throw std::runtime_error(std::string("cannot load ") + path);
        // Resetting on construction gives each fixture an empty log and default behaviour.
        get<void (*)()>("reset")();
    }
    ~FakeModule() { ::dlclose(handle_); }
    FakeModule(const FakeModule&) = delete;
    FakeModule& operator=(const FakeModule&) = delete;

    void failAt(const char* name, int first, int times = 1) {
        get<void (*)(const char*, int, int)>("failAt")(name, first, times);
    }
    void configure(const char* key, const char* value) {
        get<void (*)(const char*, const char*)>("configure")(key, value);
    }
    std::vector<std::string> calls() {
        std::vector<std::string> lines = splitLines(get<const char* (*)()>("calls")());
        // A log ending in a line break would otherwise yield a trailing empty entry.
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
    // The calls made since the last clearCalls().
    std::vector<std::string> newCalls() {
        auto all = calls();
        // min keeps the start inside the log if it has become shorter than the mark; the tail is
        // then empty. With the mark at 4 and six calls, it returns the last two.
        std::vector<std::string> tail(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())),
                                      all.end());
        seen_ = all.size();
        return tail;
    }
    void clearCalls() { seen_ = calls().size(); }

private:
    template <class F> F get(const std::string& name) {
        // Every control symbol is the prefix followed by the name, e.g. fake_dld_reset.
        void* symbol = ::dlsym(handle_, (prefix_ + name).c_str());
        if (!symbol)
            throw std::runtime_error("fake library without " + prefix_ + name);
        return reinterpret_cast<F>(symbol);
    }

    void* handle_ = nullptr;
    std::string prefix_;
    std::size_t seen_ = 0;
};

// Settings and ConfigDir in a temporary folder (the driver's log goes there), both restored after.
class DriverScope {
public:
    // The previous folders are captured before the config folder is changed, so the destructor can
    // put them back.
    DriverScope() : settings_("phoibos"), previous_(appFolders()) {
        AppFolders folders = previous_;
        // The config folder is set with a trailing separator.
        folders.configDir = withTrailingSeparator(settings_.folder());
        setAppFolders(folders);
    }
    ~DriverScope() { setAppFolders(previous_); }

    std::filesystem::path log() const { return settings_.folder() / "phoibos.log"; }
    std::vector<std::string> logLines() const {
        if (!std::filesystem::exists(log()))
            return {};
        const std::string text = readFileBytes(log());
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Lines are split on CR LF only. Text after the last CR LF is dropped from the result, and
        // the check below reports it.
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "every log line ends in CR LF";
        return lines;
    }
    const std::filesystem::path& folder() const { return settings_.folder(); }

private:
    SettingsScope settings_;
    AppFolders previous_;
};

} // namespace ordexa::test
