#pragma once
// Answers the modal dialogs a command opens, one after the other, from a script: each step acts on
// the next modal dialog that appears (after the one before it has gone). The steps run inside the
// dialogs' own event loops, as a user's clicks would.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace ordexa::test {

using ModalStep = std::function<void(QWidget*)>;

class ModalScript {
public:
    explicit ModalScript(std::deque<ModalStep> steps) : steps_(std::move(steps)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        started_ = std::chrono::steady_clock::now();
    }
    // Steps still waiting for their dialog (0 when every dialog came as expected).
    std::size_t pending() const { return steps_.size(); }

private:
    void poll() {
        if (steps_.empty() || std::chrono::steady_clock::now() - started_ > std::chrono::seconds(20)) {
            timer_.stop();
            return;
        }
        if (handled_)
            return; // the last dialog is still there
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        handled_ = modal;
        ModalStep step = std::move(steps_.front());
        steps_.pop_front();
        step(modal);
    }

    std::deque<ModalStep> steps_;
    QPointer<QWidget> handled_;
    QTimer timer_;
    std::chrono::steady_clock::time_point started_;
};

// Types `text` into an input box and presses OK.
inline ModalStep answer(const QString& text) {
    return [text](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected an input box, got " << w->metaObject()->className();
        d->setTextValue(text);
        d->accept();
    };
}

// Presses the button of a dialog's button box (OK, Cancel, ...).
inline ModalStep press(QDialogButtonBox::StandardButton which) {
    return [which](QWidget* w) {
        auto* box = w->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr) << "no button box in " << w->windowTitle().toStdString();
        ASSERT_NE(box->button(which), nullptr);
        box->button(which)->click();
    };
}

// Checks the dialog, then presses OK.
inline ModalStep inspectThenOk(std::function<void(QWidget*)> check) {
    return [check](QWidget* w) {
        check(w);
        press(QDialogButtonBox::Ok)(w);
    };
}

// Chooses `file` in a file dialog.
inline ModalStep chooseFile(const QString& file, const QString& nameFilter = {}) {
    return [file, nameFilter](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected a file dialog";
        if (!nameFilter.isEmpty())
            d->selectNameFilter(nameFilter);
        d->selectFile(file);
        QMetaObject::invokeMethod(d, "accept");
    };
}

} // namespace ordexa::test
