#pragma once
// The manipulator panel: move azimuth and polar angle by edit or scroll bar, go home, see the last
// controller reply and the move log. Moves run on the panel's helper thread; the panel follows the
// manipulator through its change event, whoever moved it (a scan on the acquisition thread too).
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QScrollBar;

namespace ordexa {

class InstrumentJobs;
class TManipulator;

class ManipulatorPanel : public QWidget {
    Q_OBJECT
public:
    // `reportError` shows the errors of moves (a message box on the panel by default).
    ManipulatorPanel(TManipulator& manipulator, QWidget* parent = nullptr);
    ~ManipulatorPanel() override;

    void setErrorReporter(std::function<void(const QString&)> reporter) { report_ = std::move(reporter); }
    // Shows a position: edits in the general format, scroll bars rounded.
    void setPosition(double pol, double az);
    // A move is under way (the window must not close meanwhile).
    bool busy() const;
    InstrumentJobs& jobs() const { return *jobs_; }

    // The buttons, as the user presses them.
    void goAz();
    void goPol();
    void goHome();
    void showLog();

private:
    void go(bool azimuth);
    void moved();
    void scrolled(bool azimuth, int value);

    TManipulator& manipulator_;
    InstrumentJobs* jobs_;
    QLineEdit* editAz_;
    QLineEdit* editPol_;
    QPushButton* buttonAz_;
    QPushButton* buttonPol_;
    QScrollBar* scrollAz_;
    QScrollBar* scrollPol_;
    QLineEdit* log_;
    bool update_ = true;
    std::function<void(const QString&)> report_;
    // The change event may come from any thread; it reaches the panel only while this lives.
    std::shared_ptr<ManipulatorPanel*> alive_;
};

} // namespace ordexa
