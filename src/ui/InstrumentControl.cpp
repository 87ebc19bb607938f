/*
 * Owns the two panel toggles and the tool windows they open. A toggle builds an InstrumentWindow
 * around a new panel and points the instrument's frame at that panel. The window's onClosed
 * handler clears that pointer again, unchecks the toggle and deletes the window later. Lock flags
 * set by acquisitionRuns disable open panels at once and are also applied to panels opened
 * afterwards. A manipulator that takes a prompter gets the given one together with the GUI-thread
 * helper. Subscriber changes of the polar notifier are queued to this object, which then refreshes
 * the status label.
 */
#include "ui/InstrumentControl.h"

#include "acquisition/Instruments.h"
#include "acquisition/MSBManipulator.h"
#include "acquisition/Monochromator.h"
#include "acquisition/PolarNotifier.h"
#include "support/Config.h"
#include "ui/InstrumentJobs.h"
#include "ui/ManipulatorPanel.h"
#include "ui/MonochromatorPanel.h"
#include "ui/QtGuiThread.h"
#include "ui/logic/InstrumentUse.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>
#include <unistd.h>

namespace ordexa {

namespace {

// A floating tool window around one panel. It keeps its place in [Window-<name>] and will not close
// while its panel is in the middle of something.
class InstrumentWindow : public QWidget {
public:
    // `slot` places a window that has no stored place: 0 top right of the main window, 1 below it.
    InstrumentWindow(QWidget* parent, const QString& caption, QWidget* panel, std::function<bool()> busy,
                     int slot)
        : QWidget(parent, Qt::Tool), panel_(panel), busy_(std::move(busy)),
          section_(QStringLiteral("Window-") + caption.section(QLatin1Char(':'), 0, 0).trimmed()) {
        setWindowTitle(caption);
        // Closing only hides the window; it is deleted later through deleteLater in the owner's
        // onClosed, never inside its own close event.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        panel->setParent(this);
        layout->addWidget(panel);
        adjustSize();
        // The section is the caption up to any ':', trimmed, so the captions "Manipulator MSB" and
        // "Manipulator" keep separate stored places.
        const std::string s = section_.toStdString();
        // Missing size keys fall back to the size adjustSize just gave; -10000 marks a corner that
        // was never stored.
        const int w = getDefault(s, "Width", width()), h = getDefault(s, "Height", height());
        const int left = getDefault(s, "Left", -10000), top = getDefault(s, "Top", -10000);
        // A stored size is kept to at least 50×30.
        resize(std::max(w, 50), std::max(h, 30));
        // With no stored corner the window goes near the main window's top right. For example, a
        // main frame whose right edge is 1600 and a 300-wide window give x 1276, and slot 1 sits
        // 190 below slot 0. Without a parent the window stays where Qt puts it.
        if ((left == -10000 || top == -10000) && parent) {
            const QRect main = parent->frameGeometry();
            move(main.right() - width() - 24, main.top() + 120 + slot * 190);
        } else if (left != -10000 && top != -10000) {
            // Fully onto the desktop, wherever it was left.
            QRect area = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect();
            QPoint at(left, top);
            if (area.isValid()) {
                // The upper bound is raised to the area's left or top when the window is larger
                // than the area, so std::clamp always gets lo ≤ hi. For example, an area of
                // 0..1919 and a width of 300 move a stored left of 1800 to 1619.
                at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
                at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
            }
            move(at);
        }
    }
    // Saves the current place and size in the section whenever the window is destroyed, whether
    // through deleteLater or the owner's destructor.
    ~InstrumentWindow() override {
        const std::string s = section_.toStdString();
        try {
            setDefault(s, "Top", y());
            setDefault(s, "Left", x());
            setDefault(s, "Width", width());
            setDefault(s, "Height", height());
        } catch (...) {
            // The place of a tool window is not worth an error at close.
        }
    }
    // Runs only after an accepted close; the owner uses it to forget and delete the window.
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override {
        // A busy panel keeps the window open; the toggle then stays checked because the owner's
        // window pointer is still set.
        if (busy_ && busy_()) {
            event->ignore();
            QApplication::beep();
            return;
        }
        event->accept();
        if (onClosed)
            onClosed();
    }

private:
    QWidget* panel_;
    std::function<bool()> busy_;
    QString section_;
};

// Makes a checkable action owned by `owner`, with the hint as both tooltip and status tip,
// findable by its object name.
QAction* makeToggle(QObject* owner, const QString& text, const QString& hint, const char* name) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setCheckable(true);
    return action;
}

} // namespace

InstrumentControl::InstrumentControl(QWidget* window, IPrompter& prompter)
    : QObject(window), window_(window), gui_(std::make_unique<QtGuiThread>(nullptr)) {
    manipulatorAction_ = makeToggle(this, QStringLiteral("Manipulator panel"),
                                    QStringLiteral("Sample manipulator control panel"), "manipulatorPanelAction");
    monochromatorAction_ = makeToggle(this, QStringLiteral("Monochromator panel"),
                                      QStringLiteral("Monochromator control panel"), "monochromatorPanelAction");
    if (window) {
        manipulatorAction_->setIcon(window->style()->standardIcon(QStyle::SP_ArrowUp));
        monochromatorAction_->setIcon(window->style()->standardIcon(QStyle::SP_DriveNetIcon));
    }
    connect(manipulatorAction_, &QAction::triggered, this, &InstrumentControl::toggleManipulatorPanel);
    connect(monochromatorAction_, &QAction::triggered, this, &InstrumentControl::toggleMonochromatorPanel);
    // Each toggle is enabled only when its instrument exists at construction time.
    manipulatorAction_->setEnabled(manipulator() != nullptr);
    monochromatorAction_->setEnabled(monochromator() != nullptr);
    setPrompter(prompter);

    if (TPolarNotifier* notifier = polarNotifier()) {
        // The queued invoke runs the status update and the resend on this object's thread,
        // whichever thread raises the notice. With this object as context, the call is dropped if
        // the object is gone.
        notifier->onSubscriberChanged.set([this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    showPolarStatus();
                    // A new subscriber learns the current polar angle at once.
                    if (TManipulator* m = manipulator())
                        m->sendMsg();
                },
                Qt::QueuedConnection);
        });
    }
}

// The notifier callback and the manipulator's prompter are cleared first, since they refer to this
// object and to gui_, which go with it. Deleting the windows saves their places.
InstrumentControl::~InstrumentControl() {
    if (TPolarNotifier* notifier = polarNotifier())
        notifier->onSubscriberChanged.clear();
    if (auto* m = dynamic_cast<TMSBManipulator*>(manipulator()))
        m->setPrompter(nullptr, nullptr);
    delete manipulatorWindow_;
    delete monochromatorWindow_;
}

ManipulatorPanel* InstrumentControl::manipulatorPanel() const {
    return manipulatorWindow_ ? manipulatorWindow_->findChild<ManipulatorPanel*>() : nullptr;
}

MonochromatorPanel* InstrumentControl::monochromatorPanel() const {
    return monochromatorWindow_ ? monochromatorWindow_->findChild<MonochromatorPanel*>() : nullptr;
}

// Only a TMSBManipulator takes a prompter; any other manipulator, or none, is left alone.
void InstrumentControl::setPrompter(IPrompter& prompter) {
    if (auto* m = dynamic_cast<TMSBManipulator*>(manipulator()))
        m->setPrompter(&prompter, gui_.get());
}

void InstrumentControl::setPolarStatusLabel(QLabel* label) {
    polarLabel_ = label;
    showPolarStatus();
}

void InstrumentControl::showPolarStatus() {
    if (!polarLabel_)
        return;
    const TPolarNotifier* notifier = polarNotifier();
    // gettid gives the calling thread's id; " XPol" is appended when the notifier has a nonzero
    // subscriber.
    QString text = QStringLiteral("ThreadID=") + QString::number(static_cast<long long>(::gettid()));
    if (notifier && notifier->subscriber() != 0)
        text += QStringLiteral(" XPol");
    polarLabel_->setText(text);
}

void InstrumentControl::toggleManipulatorPanel(bool open) {
    TManipulator* m = manipulator();
    // Unchecking the toggle, or having no manipulator, closes the window. close() runs closeEvent
    // at once, and an accepted close nulls manipulatorWindow_ in onClosed before the next line
    // reads it.
    if (!open || !m) {
        if (manipulatorWindow_)
            manipulatorWindow_->close();
        // A window that refused to close keeps its toggle down.
        manipulatorAction_->setChecked(manipulatorWindow_ != nullptr);
        return;
    }
    // A second open request while the window exists does nothing.
    if (manipulatorWindow_)
        return;
    auto* panel = new ManipulatorPanel(*m);
    const QString caption = QStringLiteral("Manipulator") + (m->manualAxis() ? QStringLiteral(" MSB") : QString());
    auto* w = new InstrumentWindow(window_, caption, panel, [panel] { return panel->busy(); }, 0);
    w->setObjectName(QStringLiteral("ManipulatorWindow"));
    // The instrument's frame is cleared so it no longer points at the panel being deleted.
    w->onClosed = [this, w] {
        manipulatorWindow_ = nullptr;
        if (TManipulator* current = manipulator())
            current->frame = nullptr;
        manipulatorAction_->setChecked(false);
        w->deleteLater();
    };
    manipulatorWindow_ = w;
    // From here until the window closes, the instrument refers to this panel.
    m->frame = panel;
    // A lock set by a running measurement also applies to a panel opened during it.
    panel->setEnabled(!lockManipulator_);
    // A manual-axis manipulator reads its position on the panel's job thread, off the GUI thread.
    if (m->manualAxis())
        panel->jobs().run([m] { m->readPosition(); });
    // Listeners get the window before it is shown.
    emit windowOpened(w);
    w->show();
    manipulatorAction_->setChecked(true);
}

void InstrumentControl::toggleMonochromatorPanel(bool open) {
    TMonochromator* mono = monochromator();
    if (!open || !mono) {
        if (monochromatorWindow_)
            monochromatorWindow_->close();
        monochromatorAction_->setChecked(monochromatorWindow_ != nullptr);
        return;
    }
    if (monochromatorWindow_)
        return;
    auto* panel = new MonochromatorPanel(*mono);
    auto* w = new InstrumentWindow(window_, QStringLiteral("Monochromator"), panel, [panel] { return panel->busy(); }, 1);
    w->setObjectName(QStringLiteral("MonochromatorWindow"));
    // The window starts at the panel's compact height and then follows each height the panel asks
    // for.
    w->resize(w->width(), MonochromatorPanel::compactHeight);
    connect(panel, &MonochromatorPanel::wantedHeightChanged, w, [w](int height) { w->resize(w->width(), height); });
    w->onClosed = [this, w] {
        monochromatorWindow_ = nullptr;
        if (TMonochromator* current = monochromator())
            current->frame = nullptr;
        monochromatorAction_->setChecked(false);
        w->deleteLater();
    };
    monochromatorWindow_ = w;
    mono->frame = panel;
    panel->setEnabled(!lockMonochromator_);
    emit windowOpened(w);
    w->show();
    monochromatorAction_->setChecked(true);
}

void InstrumentControl::acquisitionRuns(const TExperimentItem* task) {
    // A null task uses a default-constructed InstrumentUse. The flags are kept so that panels
    // opened later start locked too.
    const InstrumentUse use = task ? instrumentsMovedBy(*task) : InstrumentUse{};
    lockManipulator_ = use.manipulator;
    lockMonochromator_ = use.monochromator;
    if (ManipulatorPanel* p = manipulatorPanel())
        p->setEnabled(!lockManipulator_);
    if (MonochromatorPanel* p = monochromatorPanel())
        p->setEnabled(!lockMonochromator_);
}

} // namespace ordexa
