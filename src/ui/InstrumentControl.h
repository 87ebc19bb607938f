#pragma once
// The main window's instrument controls: the "Manipulator panel" and "Monochromator panel" toggles
// with their tool windows, the lock of a panel while a measurement moves its instrument, the
// questions of manual manipulator moves, and the polar-angle subscription shown in the status bar.
#include <QObject>

#include <memory>

class QAction;
class QLabel;
class QWidget;

namespace ordexa {

class IPrompter;
class ManipulatorPanel;
class MonochromatorPanel;
class QtGuiThread;
class TExperimentItem;

class InstrumentControl : public QObject {
    Q_OBJECT
public:
    InstrumentControl(QWidget* window, IPrompter& prompter);
    ~InstrumentControl() override;

    QAction* manipulatorAction() const { return manipulatorAction_; }
    QAction* monochromatorAction() const { return monochromatorAction_; }
    // The open panels (null when closed).
    ManipulatorPanel* manipulatorPanel() const;
    MonochromatorPanel* monochromatorPanel() const;
    QWidget* manipulatorWindow() const { return manipulatorWindow_; }
    QWidget* monochromatorWindow() const { return monochromatorWindow_; }

    // The status-bar panel that shows the polar subscription ("ThreadID=..." + " XPol").
    void setPolarStatusLabel(QLabel* label);
    // Questions of manual moves go here (the main window's prompter).
    void setPrompter(IPrompter& prompter);
    // A measurement runs on `task` (null: none): panels of instruments it moves are locked.
    void acquisitionRuns(const TExperimentItem* task);

    void toggleManipulatorPanel(bool open);
    void toggleMonochromatorPanel(bool open);

signals:
    // A tool window of a panel was made and is about to show.
    void windowOpened(QWidget* window);

private:
    void showPolarStatus();

    QWidget* window_;
    std::unique_ptr<QtGuiThread> gui_;
    QAction* manipulatorAction_;
    QAction* monochromatorAction_;
    QWidget* manipulatorWindow_ = nullptr;
    QWidget* monochromatorWindow_ = nullptr;
    QLabel* polarLabel_ = nullptr;
    bool lockManipulator_ = false;
    bool lockMonochromator_ = false;
};

} // namespace ordexa
