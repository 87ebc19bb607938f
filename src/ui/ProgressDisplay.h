#pragma once
// The progress display of long operations on the GUI thread (loading, saving, fitting): the bar
// under the tree with the percentage and a caption, redrawn at most every 50 ms. While a run lasts,
// the user's input is held off (so no command can start inside another), except Escape, which
// makes the next report answer a user break: the caller breaks off, and except the questions the operation
// itself asks on the way (a dialog it opens), which answer to the mouse and keyboard as always. The duration of the last run goes to
// the first status panel.
#include "support/Progress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace ordexa {

class ProgressDisplay : public QObject, public IProgress {
    Q_OBJECT
public:
    // `bar` is shown during a run; `status` receives "<ms> ms" at its end; `animation` (may be null)
    // shows a moving picture.
    ProgressDisplay(QProgressBar* bar, QLabel* status, QLabel* animation, QObject* parent = nullptr);
    ~ProgressDisplay() override;

    ProgressAnswer FitEvent(double percent) override;
    void ProgressCaption(const std::string& text) override;

    bool running() const { return running_; }
    // Ends a run that an error cut short (no-op when none runs).
    void finish();
    // The text of the bar: "12.5%", with " - caption" when the caption is not blank.
    static QString progressText(double percent, const QString& caption);

signals:
    void runFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void redraw(double percent);
    // Whether `watched` is the dialog the running operation opened, or inside it.
    bool belongsToQuestion(QObject* watched) const;

    QProgressBar* bar_;
    QLabel* status_;
    QLabel* animation_;
    QString caption_;
    // The modal dialog open when the run began (none, mostly).
    QPointer<QWidget> modalAtStart_;
    QElapsedTimer t0_;
    QElapsedTimer lastRedraw_;
    double percent_ = 0;
    int frame_ = 0;
    bool running_ = false;
    bool escape_ = false;
    bool inEvents_ = false;
};

} // namespace ordexa
