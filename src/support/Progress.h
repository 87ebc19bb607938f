#pragma once
// Progress and questions of long operations on the GUI thread. The core calls these interfaces;
// the main window implements them, tests script them, and the null forms serve headless use.
#include "support/Errors.h"

#include <optional>
#include <string>

namespace ordexa {

// What a progress report answers: go on, or stop because the user broke off (Escape in the main
// window, STOP in the fit window, a Python callable that returned True).
enum class ProgressAnswer { Continue, UserBreak };

class IProgress {
public:
    virtual ~IProgress() = default;
    // Reports `percent` (0..100) done.
    virtual ProgressAnswer FitEvent(double percent) = 0;
    virtual void ProgressCaption(const std::string& text) = 0;
};

inline bool isUserBreak(ProgressAnswer answer) {
    return answer == ProgressAnswer::UserBreak;
}

// The user broke off a long operation ("User break, file not loaded!"). Loaders that add context to
// errors keep this class, so callers can tell a break from a failure.
class EUserBreak : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class NullProgress : public IProgress {
public:
    ProgressAnswer FitEvent(double) override { return ProgressAnswer::Continue; }
    void ProgressCaption(const std::string&) override {}
};

// The progress callback long operations report to: the one of the innermost ProgressScope of the
// calling thread, or a null one. Other threads never see a scope the GUI thread installed.
IProgress& currentProgress();

class ProgressScope {
public:
    explicit ProgressScope(IProgress& progress);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    IProgress* previous_;
};

// A ProgressScope when a callback is given, nothing otherwise: a call that takes an optional
// progress callback reports to it, or else to the caller's current one.
class OptionalProgressScope {
public:
    explicit OptionalProgressScope(IProgress* progress) {
        if (progress)
            scope_.emplace(*progress);
    }

private:
    std::optional<ProgressScope> scope_;
};

enum class PromptKind { Warning, Confirmation, Information, Error };

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const std::string& text, PromptKind kind) = 0;
    virtual void showMessage(const std::string& text, PromptKind kind) = 0;
    // A titled OK/Cancel box: true for OK. Forms without titles ask a Yes/No confirmation.
    virtual bool confirmOkCancel(const std::string& title, const std::string& text) {
        return askYesNo(title + "\r\n\r\n" + text, PromptKind::Confirmation);
    }
    // Asks for a line of text under `caption` with `prompt`: `value` is offered and receives the
    // answer; false when the user cancels. A prompter that cannot ask keeps the offered text.
    virtual bool askText(const std::string& caption, const std::string& prompt, std::string& value) {
        (void)caption;
        (void)prompt;
        (void)value;
        return true;
    }
};

// Answers every question with a fixed answer (Yes by default) and drops messages.
class NullPrompter : public IPrompter {
public:
    explicit NullPrompter(bool answer = true) : answer_(answer) {}
    bool askYesNo(const std::string&, PromptKind) override { return answer_; }
    void showMessage(const std::string&, PromptKind) override {}

private:
    bool answer_;
};

} // namespace ordexa
