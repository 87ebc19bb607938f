#pragma once
// Questions and messages of the core and the commands as message boxes, and the keyboard state the
// tree's insertion rules look at.
#include "data/TreeObserver.h"

#include <QString>

class QWidget;

namespace ordexa {

enum class SaveAnswer { Save, Discard, Cancel };

// The three-way question before changed documents are closed: the window asks it of a prompter that
// can (the message boxes, scripted tests), and a plain Yes/No (Save/Discard) of any other.
class ISaveQuestion {
public:
    virtual ~ISaveQuestion() = default;
    virtual SaveAnswer askSaveDiscardCancel(const std::string& text) = 0;
};

class GuiPrompter : public IPrompter, public IKeyboardState, public ISaveQuestion {
public:
    explicit GuiPrompter(QWidget* parent) : parent_(parent) {}
    bool askYesNo(const std::string& text, PromptKind kind) override;
    void showMessage(const std::string& text, PromptKind kind) override;
    bool confirmOkCancel(const std::string& title, const std::string& text) override;
    bool askText(const std::string& caption, const std::string& prompt, std::string& value) override;
    SaveAnswer askSaveDiscardCancel(const std::string& text) override;
    bool ctrlHeld() const override;
    bool shiftHeld() const override;

private:
    QWidget* parent_;
};

// The program's message texts use CR (and CR LF) for line breaks; Qt wants LF.
QString messageText(const std::string& text);

} // namespace ordexa
