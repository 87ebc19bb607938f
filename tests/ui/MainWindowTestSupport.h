#pragma once
// What the main window's tests share: scripted answers to the window's questions, and the settings
// and side files (recent.ini) kept in a temporary folder.
#include "context/CoreContext.h"
#include "support/AppFolders.h"
#include "support/Progress.h"
#include "ui/GuiPrompter.h"
#include "workspace/NewItems.h"
#include "workspace/Workspace.h"

#include "TestHelpers.h"

#include <deque>
#include <optional>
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
class ScriptedPrompter : public IPrompter, public ISaveQuestion {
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
    // Text questions: answered from `texts` in order (an answer of nullopt cancels), then the offered
    // text is kept; each is recorded in textQuestions as "caption: prompt".
    std::deque<std::optional<std::string>> texts;
    std::vector<std::string> textQuestions;
    bool askText(const std::string& caption, const std::string& prompt, std::string& value) override {
        textQuestions.push_back(caption + ": " + prompt);
        if (texts.empty())
            return true;
        const std::optional<std::string> a = texts.front();
        texts.pop_front();
        if (!a)
            return false;
        value = *a;
        return true;
    }
    // The Save / Discard / Cancel question of changed documents: answers from the queue, then Discard.
    std::deque<SaveAnswer> saveAnswers;
    SaveAnswer askSaveDiscardCancel(const std::string& text) override {
        questions.push_back(text);
        if (saveAnswers.empty())
            return SaveAnswer::Discard;
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }

private:
    bool fallback_;
};

// The core context of a window test, as the program starts it: settings, side files (recent.ini)
// and the simulated analyzer, with ConfigDir and CommonDir in a temporary folder. Whatever analyzer a
// test connected is freed at the end, while the settings file still exists (an analyzer writes its
// channel count back when it goes).
class TestCore {
public:
    explicit TestCore(std::string_view tag = "ui") : folder_(tag), core_(foldersIn(folder_.path())) {}
    const std::filesystem::path& folder() const { return folder_.path(); }
    CoreContext& core() { return core_; }
    // The workspace the window of the test shows.
    TWorkspace& workspace() { return workspace_; }

private:
    static AppFolders foldersIn(const std::filesystem::path& folder) {
        AppFolders folders = appFolders();
        folders.configDir = withTrailingSeparator(folder);
        folders.commonDir = withTrailingSeparator(folder);
        folders.configResolved = folders.commonResolved = true;
        return folders;
    }

    TempFolder folder_;
    CoreContext core_;
    TWorkspace workspace_{core_};
};

} // namespace ordexa::test
