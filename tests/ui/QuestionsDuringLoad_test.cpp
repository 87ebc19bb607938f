// The questions a file asks while it loads (the EDAC simulation's order of diffraction and
// "Normalize?") are answered with the keyboard and the mouse, as a user at the window would: the
// events go through the application as the platform's would, past the progress display that holds
// other input off during the load.
#include "data/XPD.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDisplay.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Plays the user: each step acts on the next question by sending input events only. A question
// that is still open a few seconds after its step did not take the input; it is closed from the
// code (so that the test ends) and counted.
class User {
public:
    using Step = std::function<void(QWidget*)>;
    explicit User(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    int answered() const { return answered_; }
    int stuck() const { return stuck_; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            current_ = nullptr;
            return;
        }
        if (modal != current_) {
            current_ = modal;
            since_ = std::chrono::steady_clock::now();
            if (next_ < steps_.size()) {
                ++answered_;
                steps_[next_++](modal);
            }
            return;
        }
        if (std::chrono::steady_clock::now() - since_ > std::chrono::seconds(3)) {
            ++stuck_;
            current_ = nullptr;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QWidget* current_ = nullptr;
    std::chrono::steady_clock::time_point since_;
    int answered_ = 0;
    int stuck_ = 0;
};

// Types the order into the input box and presses Enter.
User::Step typeOrder(const QString& order) {
    return [order](QWidget* w) {
        auto* box = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(box, nullptr) << "expected the order's input box, got " << w->metaObject()->className();
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, order);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

// Clicks a message box's button with the mouse, through the box's window as the platform does.
User::Step clickButton(QMessageBox::StandardButton which) {
    return [which](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr) << "expected a message box, got " << w->metaObject()->className();
        QAbstractButton* button = box->button(which);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(box->windowHandle(), nullptr);
        const QPoint at = button->mapTo(box, button->rect().center());
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    };
}

// Presses a key on a message box (Escape: No, as its close button would).
User::Step pressKey(Qt::Key key) {
    return [key](QWidget* w) { QTest::keyClick(w, key); };
}

QString fixture(const char* name) {
    return QString::fromStdString((std::filesystem::path(test::fixtures()) / "scans" / name).string());
}

struct Case {
    const char* name;
    std::vector<User::Step> steps;
    bool normalized;
    bool handedOver; // the file reaches the running window from a second start
};

} // namespace

TEST(QuestionsDuringLoad, TheEdacQuestionsAnswerToTheKeyboardAndTheMouse) {
    qtApp();
    const std::vector<Case> cases = {
        {"order by keys, Yes by mouse", {typeOrder("2"), clickButton(QMessageBox::Yes)}, true, false},
        {"order by keys, No by mouse", {typeOrder("2"), clickButton(QMessageBox::No)}, false, false},
        {"handed over, Escape on the question", {typeOrder("2"), pressKey(Qt::Key_Escape)}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCore core;
        MainWindow window(core.workspace());
        window.setPrompter(nullptr); // the real message boxes
        window.show();
        User user(c.steps);
        if (c.handedOver) {
            window.openRequested(fixture("cu-angles.pd"), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!window.model().roots().empty() || user.stuck() > 0, 15000);
        } else {
            window.openFiles({fixture("cu-angles.pd")}, 0, false);
        }
        EXPECT_EQ(user.stuck(), 0) << "a question ignored the user's input";
        EXPECT_EQ(user.answered(), 2);
        EXPECT_FALSE(window.progress().running());
        ASSERT_EQ(window.model().roots().size(), 1u);
        std::vector<TExperimentItem*> scans;
        for (TExperimentItem* item : window.model().allItems())
            if (item->kind() == ItemKind::XPD)
                scans.push_back(item);
        ASSERT_EQ(scans.size(), 1u);
        auto* scan = static_cast<TXPD*>(scans.front());
        // Order 2 is the second value column (10, 11, 12, ... in the file).
        const TWave* first = scan->getWaveByIndex(0, 0, 0);
        ASSERT_NE(first, nullptr);
        if (c.normalized)
            EXPECT_NE(first->Y[0], 10.0);
        else
            EXPECT_EQ(first->Y[0], 10.0);
    }
}
