#pragma once
// The monochromator panel: move the energy, PM or PG (with a history of values per axis), watch the
// status, stop a settling move, read the values, see the protocol log; and a console for raw commands
// with eight query rows that can also be sent cyclically. Commands run on the panel's helper thread;
// the panel follows the monochromator through its change event.
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/logic/HistoryList.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ordexa {

class InstrumentJobs;
class TMonochromator;

class MonochromatorPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactHeight = 66;
    static constexpr int consoleHeight = 330;

    MonochromatorPanel(TMonochromator& monochromator, QWidget* parent = nullptr);
    ~MonochromatorPanel() override;

    void setErrorReporter(std::function<void(const QString&)> reporter) { report_ = std::move(reporter); }
    bool busy() const;
    InstrumentJobs& jobs() const { return *jobs_; }
    bool consmode() const { return consmode_; }
    int reloadCnt() const { return reloadCnt_; }

    // The controls, as the user uses them.
    void go();
    void chooseAxis(int index);
    void stopWaiting();
    void readValues();
    void showLog();
    void toggleConsole();
    void consoleGo();
    void sendRow(int row); // 0 .. 7
    void sendAllRows();
    void startStopCycle();
    void clearConsole();
    // One tick of the cyclic queries (the timer calls it).
    void tick();

    // The client height the panel wants (66, or 330 with the console).
    int wantedHeight() const { return consmode_ ? consoleHeight : compactHeight; }

signals:
    void wantedHeightChanged(int height);

private:
    void changed();
    void changed(const QString& status);
    void report(const QString& error);
    void loadHistory();
    void saveHistory();
    void putCurrentValue();
    void send(const QString& command, std::function<void(const QString& reply, bool ok)> shown);
    QString historySection() const;

    TMonochromator& mono_;
    InstrumentJobs* jobs_;
    QWidget* top_;
    QComboBox* command_;
    QComboBox* value_;
    QLabel* status_;
    QLabel* nominal_;
    QLabel* axisPos_;
    QWidget* console_;
    QComboBox* consoleCommand_;
    QLineEdit* consoleAnswer_;
    QPlainTextEdit* memo_;
    QLineEdit* questions_[8];
    QLineEdit* answers_[8];
    QLineEdit* interval_;
    QPushButton* cycle_;
    QTimer* timer_;
    int reloadCnt_ = 0;
    bool consmode_ = false;
    int axis_ = 0;
    HistoryList valueHistory_;
    HistoryList commandHistory_;
    std::function<void(const QString&)> report_;
    std::shared_ptr<MonochromatorPanel*> alive_;
};

// Formats with a thousands separator "," and `decimals` decimals ("1,486.700").
QString formatThousands(double value, int decimals);

} // namespace ordexa
