// The undo history: order of undo and redo, texts, the saved state, locked items, refusals that
// change nothing, commands dropped when their items leave the tree, the per-document histories.
#include "data/CommandStack.h"
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordexa {
namespace {

// Appends its letter to a log on execute and removes it on undo, so the log is the document.
class LogCommand : public TCommand {
public:
    LogCommand(std::string& log, char letter, const TExperimentItem* item = nullptr, bool failExecute = false)
        : log_(log), letter_(letter), item_(item), fail_(failExecute) {}
    std::string text() const override { return std::string("add ") + letter_; }
    void execute() override {
        if (fail_)
            throw EOrdexaError("cannot");
        log_ += letter_;
    }
    void undo() override {
        if (log_.empty() || log_.back() != letter_)
            throw std::logic_error("undo out of order");
        log_.pop_back();
    }
    std::vector<const TExperimentItem*> items() const override { return {item_}; }

private:
    std::string& log_;
    char letter_;
    const TExperimentItem* item_;
    bool fail_;
};

std::unique_ptr<TCommand> cmd(std::string& log, char c, const TExperimentItem* item = nullptr) {
    return std::make_unique<LogCommand>(log, c, item);
}

TEST(CommandStack, UndoRedoWalkTheHistoryAndANewCommandDropsTheRedoPart) {
    std::string log;
    TCommandStack stack;
    int changes = 0;
    stack.onChanged = [&] { ++changes; };
    EXPECT_FALSE(stack.canUndo());
    EXPECT_EQ(stack.undoText(), "");
    stack.undo(); // nothing to undo: nothing happens
    stack.redo();

    stack.execute(cmd(log, 'a'));
    stack.execute(cmd(log, 'b'));
    stack.execute(cmd(log, 'c'));
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(stack.undoText(), "add c");
    stack.undo();
    stack.undo();
    EXPECT_EQ(log, "a");
    EXPECT_EQ(stack.redoText(), "add b");
    EXPECT_EQ(stack.undoText(), "add a");
    stack.redo();
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(stack.count(), 3u);
    EXPECT_EQ(stack.index(), 2u);

    stack.execute(cmd(log, 'd'));
    EXPECT_EQ(log, "abd");
    EXPECT_FALSE(stack.canRedo());
    EXPECT_EQ(stack.count(), 3u);
    for (int i = 0; i < 3; ++i)
        stack.undo();
    EXPECT_EQ(log, "");
    EXPECT_FALSE(stack.canUndo());
    EXPECT_EQ(changes, 3 + 2 + 1 + 1 + 3);
}

TEST(CommandStack, CleanStateFollowsSavesUndoAndLostStates) {
    std::string log;
    TCommandStack stack;
    EXPECT_TRUE(stack.isClean());
    stack.execute(cmd(log, 'a'));
    EXPECT_FALSE(stack.isClean());
    stack.setClean();
    EXPECT_TRUE(stack.isClean());
    stack.execute(cmd(log, 'b'));
    EXPECT_FALSE(stack.isClean());
    stack.undo();
    EXPECT_TRUE(stack.isClean()); // back at the saved state
    stack.undo();
    EXPECT_FALSE(stack.isClean());
    stack.redo();
    EXPECT_TRUE(stack.isClean());

    // Saved after b; undo b and run c: the saved state (with b) can never come back.
    stack.redo();
    stack.setClean();
    stack.undo();
    stack.execute(cmd(log, 'c'));
    EXPECT_FALSE(stack.isClean());
    stack.undo();
    EXPECT_FALSE(stack.isClean());
}

TEST(CommandStack, TheLimitDropsTheOldestAndWithThemAnUnreachableSavedState) {
    std::string log;
    TCommandStack stack(2);
    stack.execute(cmd(log, 'a'));
    stack.execute(cmd(log, 'b'));
    stack.setClean();
    stack.execute(cmd(log, 'c'));
    EXPECT_EQ(stack.count(), 2u);
    EXPECT_EQ(stack.undoText(), "add c");
    stack.undo();
    EXPECT_TRUE(stack.isClean());
    stack.undo();
    EXPECT_FALSE(stack.canUndo());
    EXPECT_EQ(log, "a"); // a can no longer be undone

    TCommandStack small(1);
    small.setClean();
    small.execute(cmd(log, 'd'));
    small.execute(cmd(log, 'e'));
    small.undo();
    EXPECT_FALSE(small.isClean()); // the state before d is gone from the history
}

TEST(CommandStack, AFailingCommandAndALockedItemChangeNothing) {
    std::string log;
    TExperimentFolder measured;
    measured.Title = "Busy";
    TCommandStack stack;
    stack.execute(cmd(log, 'a', &measured));
    stack.execute(cmd(log, 'b'));
    stack.undo();

    EXPECT_THROW(stack.execute(std::make_unique<LogCommand>(log, 'z', nullptr, true)), EOrdexaError);
    EXPECT_EQ(stack.count(), 2u);
    EXPECT_TRUE(stack.canRedo());

    ItemLock lock = ItemLock::measured;
    stack.lockOf = [&](const TExperimentItem& item) { return &item == &measured ? lock : ItemLock::none; };
    try {
        stack.execute(cmd(log, 'c', &measured));
        FAIL() << "a locked item must refuse";
    } catch (const ECommandRefused& e) {
        EXPECT_EQ(e.message(), "\"Busy\" is being measured. Stop the acquisition first.");
    }
    // A running fit holds it: the refusal says so, not that it is measured.
    lock = ItemLock::fitted;
    try {
        stack.undo();
        FAIL() << "a locked item must refuse";
    } catch (const ECommandRefused& e) {
        EXPECT_EQ(e.message(), "\"Busy\" is being fitted. Stop the fit first.");
    }
    EXPECT_EQ(log, "a");
    EXPECT_EQ(stack.index(), 1u);
    EXPECT_TRUE(stack.canRedo()); // b is still there to redo
    stack.redo();                 // b touches nothing locked
    EXPECT_EQ(log, "ab");
    stack.lockOf = nullptr;
    stack.undo();
    stack.undo();
    EXPECT_EQ(log, "");
}

// A command that tries to use its own history while it runs.
class ReentrantCommand : public TCommand {
public:
    explicit ReentrantCommand(TCommandStack& stack) : stack_(stack) {}
    std::string text() const override { return "re"; }
    void execute() override { stack_.execute(std::make_unique<ReentrantCommand>(stack_)); }
    void undo() override {}
    std::vector<const TExperimentItem*> items() const override { return {}; }

private:
    TCommandStack& stack_;
};

TEST(CommandStack, ACommandCannotRecordIntoItsOwnHistory) {
    TCommandStack stack;
    EXPECT_THROW(stack.execute(std::make_unique<ReentrantCommand>(stack)), ERangeError);
    EXPECT_EQ(stack.count(), 0u);
    EXPECT_FALSE(stack.running());
}

TEST(CommandStack, DiscardDropsTheCommandsOfRemovedItemsAndKeepsTheRestInOrder) {
    std::string log;
    TExperimentFolder a, b;
    TCommandStack stack;
    stack.setClean();
    stack.execute(cmd(log, 'p', &a));
    stack.execute(cmd(log, 'q', &b));
    stack.execute(cmd(log, 'r', &a));
    stack.execute(cmd(log, 's', &b));
    stack.undo(); // s can be redone
    EXPECT_EQ(stack.discardCommands([&](const TExperimentItem& i) { return &i == &b; }), 2u);
    EXPECT_EQ(stack.count(), 2u);
    EXPECT_EQ(stack.index(), 2u);
    EXPECT_FALSE(stack.canRedo());
    EXPECT_FALSE(stack.isClean());
    EXPECT_EQ(stack.undoText(), "add r");
    EXPECT_EQ(stack.discardCommands([](const TExperimentItem&) { return false; }), 0u);
}

TEST(CommandStack, ADiscardThatTouchesNothingLeavesTheHistoryWholeAndClean) {
    // Every removal outside a command asks every history, most of which hold nothing of it.
    std::string log;
    TExperimentFolder a, elsewhere;
    TCommandStack stack;
    int changes = 0;
    stack.execute(cmd(log, 'p', &a));
    stack.execute(cmd(log, 'q', &a));
    stack.setClean();
    stack.onChanged = [&] { ++changes; };
    EXPECT_EQ(stack.discardCommands([&](const TExperimentItem& i) { return &i == &elsewhere; }), 0u);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(stack.isClean());
    ASSERT_EQ(stack.count(), 2u);
    EXPECT_EQ(stack.command(0).text(), "add p");
    EXPECT_EQ(stack.undoText(), "add q");
    stack.undo();
    stack.undo();
    EXPECT_EQ(log, "");
    stack.redo();
    EXPECT_EQ(log, "p");
    // A later removal still finds the commands to drop.
    EXPECT_EQ(stack.discardCommands([&](const TExperimentItem& i) { return &i == &a; }), 2u);
    EXPECT_EQ(stack.count(), 0u);
}

TEST(DocumentCommands, OneHistoryPerDocumentWithTheSharedLockAndCallback) {
    std::string log;
    TExperimentFolder doc1, doc2, busy;
    TDocumentCommands histories;
    std::vector<TCommandStack*> changed;
    histories.onChanged = [&](TCommandStack& s) { changed.push_back(&s); };
    TCommandStack& s1 = histories.stackFor(doc1);
    EXPECT_EQ(&histories.stackFor(doc1), &s1);
    EXPECT_EQ(histories.find(doc2), nullptr);
    histories.setLockTest(
        [&](const TExperimentItem& i) { return &i == &busy ? ItemLock::measured : ItemLock::none; });
    TCommandStack& s2 = histories.stackFor(doc2);
    s1.execute(cmd(log, 'a'));
    s2.execute(cmd(log, 'b', &doc2));
    EXPECT_THROW(s2.execute(cmd(log, 'c', &busy)), ECommandRefused);
    EXPECT_THROW(s1.execute(cmd(log, 'c', &busy)), ECommandRefused); // set before the lock test came
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0], &s1);
    EXPECT_EQ(changed[1], &s2);
    EXPECT_FALSE(histories.running());

    EXPECT_EQ(histories.discardCommands([&](const TExperimentItem& i) { return &i == &doc2; }), 1u);
    histories.remove(doc1);
    EXPECT_EQ(histories.find(doc1), nullptr);
    EXPECT_NE(histories.find(doc2), nullptr);
}

} // namespace
} // namespace ordexa
