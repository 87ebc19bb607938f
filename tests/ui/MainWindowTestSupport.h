#pragma once
// What the main window's tests share: scripted answers to the window's questions, and the settings
// and side files (recent.ini) kept in a temporary folder.
#include "acquisition/AnalSimulator.h"
#include "acquisition/Analyzer.h"
#include "support/AppFolders.h"
#include "support/Progress.h"
#include "ui/logic/NewItems.h"

#include "SettingsScope.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordexa::test {

// The New menu's entry with this caption.
inline const NewMenuEntry& entry(const std::string& caption) {
    for (const NewMenuEntry& e : newMenuEntries())
        if (e.caption == caption)
            return e;
    throw std::runtime_error("no entry " + caption);
}

// Answers questions from a queue (then with `fallback`) and records every text it was shown.
class ScriptedPrompter : public IPrompter {
public:
    explicit ScriptedPrompter(bool fallback = true) : fallback_(fallback) {}
    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> messages;

    bool askYesNo(const std::string& text, PromptKind) override {
        questions.push_back(text);
        if (answers.empty())
            return fallback_;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void showMessage(const std::string& text, PromptKind) override { messages.push_back(text); }

private:
    bool fallback_;
};

// Settings file and ConfigDir/CommonDir in a temporary folder for the lifetime of the object.
class UiFolderScope {
public:
    explicit UiFolderScope(std::string_view tag = "ui") : settings_(tag), previous_(appFolders()) {
        AppFolders folders = previous_;
        folders.configDir = withTrailingSeparator(settings_.folder());
        folders.commonDir = withTrailingSeparator(settings_.folder());
        setAppFolders(folders);
    }
    ~UiFolderScope() { setAppFolders(previous_); }
    const std::filesystem::path& folder() const { return settings_.folder(); }

private:
    SettingsScope settings_;
    AppFolders previous_;
};

// The program's analyzer for the lifetime of the object: a simulator at first, and whatever a test
// connected is freed at the end, while the test's settings file still exists (an analyzer writes its
// channel count back when it goes).
class AnalyzerScope {
public:
    AnalyzerScope() { setAnalyzer(std::make_unique<TAnalSimulator>()); }
    ~AnalyzerScope() { setAnalyzer(nullptr); }
};

} // namespace ordexa::test
