/*
 * Controls a TMonochromator. A top strip sets the energy, PM or PG and shows the status and
 * positions, and an optional console sends raw commands and eight preset queries, once or
 * cyclically. Work that talks to the instrument is handed to jobs_ together with a completion
 * callback that receives an error text. The instrument's onMoved event reaches the GUI thread
 * through a queued call that holds a weak pointer to alive_, so events arriving after destruction
 * do nothing. Per-axis value histories and a command history live in sections of defaults.ini.
 */
#include "ui/MonochromatorPanel.h"

#include "acquisition/Monochromator.h"
#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/NumberText.h"
#include "ui/InstrumentJobs.h"
#include "ui/InstrumentLogWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ordexa {

namespace {

// Indexed by axis_: 0 energy, 1 PM, 2 PG; section 0 is also the one valueHistory_ starts with.
const char* const kAxisSections[] = {"MonoHistory_E", "MonoHistory_PM", "MonoHistory_PG"};
// Preset texts for question rows q1–q8; the eighth is empty, and sendRow skips empty rows.
const char* const kPresetQuestions[] = {"GetEnergy", "GetCff", "GetPM", "GetPG", "GetState", "GetMC", "GetTime", ""};

QString number(double value, int digits) {
    return QString::fromStdString(formatGeneral(value, digits));
}

// A reply longer than its box shows its beginning, which says what the answer is.
void showReply(QLineEdit* box, const QString& reply) {
    box->setText(reply);
    box->setCursorPosition(0);
}

} // namespace

QString formatThousands(double value, int decimals) {
    if (!std::isfinite(value))
        return QString::fromStdString(formatGeneral(value));
    std::string text = formatFixed(std::abs(value), decimals);
    const std::size_t point = text.find('.');
    std::size_t integerEnd = point == std::string::npos ? text.size() : point;
    // Insertions run right to left, so each insertion only shifts text that has already been
    // grouped.
    for (std::size_t i = integerEnd; i > 3; i -= 3)
        text.insert(i - 3, ",");
    // A minus sign appears only if a nonzero digit survives rounding; -0.0004 with 3 decimals
    // shows "0.000".
    const bool negative = value < 0 && text.find_first_not_of("0.,") != std::string::npos;
    return QString::fromStdString((negative ? "-" : "") + text);
}

// alive_ holds a pointer to this panel; callbacks keep only weak copies, and the destructor's
// reset makes them expire.
MonochromatorPanel::MonochromatorPanel(TMonochromator& monochromator, QWidget* parent)
    : QWidget(parent), mono_(monochromator), jobs_(new InstrumentJobs(this)),
      valueHistory_(configFile("defaults.ini"), kAxisSections[0]),
      commandHistory_(configFile("defaults.ini"), "MonoHistory_CMD"),
      alive_(std::make_shared<MonochromatorPanel*>(this)) {
    setObjectName(QStringLiteral("FrameMonochromator"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    // --- the top strip ------------------------------------------------------------------------------
    top_ = new QWidget(this);
    top_->setObjectName(QStringLiteral("TopStrip"));
    top_->setAutoFillBackground(true);
    auto* strip = new QGridLayout(top_);
    strip->setContentsMargins(2, 2, 2, 2);
    strip->setVerticalSpacing(1);
    command_ = new QComboBox(top_);
    command_->setObjectName(QStringLiteral("CBcommand"));
    command_->addItems({QStringLiteral("Set Energy"), QStringLiteral("Set PM"), QStringLiteral("Set PG")});
    value_ = new QComboBox(top_);
    value_->setObjectName(QStringLiteral("EEnergy"));
    value_->setEditable(true);
    value_->setInsertPolicy(QComboBox::NoInsert);
    value_->setMinimumWidth(100);
    auto* goButton = new QPushButton(QStringLiteral("Go"), top_);
    goButton->setObjectName(QStringLiteral("ButtonGo"));
    auto* stop = new QPushButton(QStringLiteral("Stop waiting"), top_);
    stop->setObjectName(QStringLiteral("ButtonStop"));
    status_ = new QLabel(QStringLiteral("Unknown status"), top_);
    status_->setObjectName(QStringLiteral("LStatus"));
    status_->setMinimumWidth(160);
    auto* read = new QToolButton(top_);
    read->setObjectName(QStringLiteral("ButtonRead"));
    read->setText(QStringLiteral("?"));
    read->setToolTip(QStringLiteral("Ask monochromator for Energy,Cff,PM,PG"));
    auto* logButton = new QPushButton(QStringLiteral("Log"), top_);
    logButton->setObjectName(QStringLiteral("ButtonLog"));
    auto* cons = new QPushButton(QStringLiteral("Cons"), top_);
    cons->setObjectName(QStringLiteral("ButtonCons"));
    nominal_ = new QLabel(top_);
    nominal_->setObjectName(QStringLiteral("LNomEnergy"));
    axisPos_ = new QLabel(top_);
    axisPos_->setObjectName(QStringLiteral("LAxisPos"));
    for (QPushButton* b : {goButton, stop, logButton, cons})
        b->setAutoDefault(false);
    strip->addWidget(command_, 0, 0);
    strip->addWidget(value_, 0, 1);
    strip->addWidget(goButton, 0, 2);
    strip->addWidget(stop, 0, 3);
    strip->addWidget(read, 0, 4);
    strip->addWidget(logButton, 0, 5);
    strip->addWidget(cons, 0, 6);
    strip->addWidget(status_, 1, 0, 1, 2);
    strip->addWidget(nominal_, 1, 2, 1, 2);
    strip->addWidget(axisPos_, 1, 4, 1, 3);
    outer->addWidget(top_);

    // --- the console (hidden at start) ---------------------------------------------------------------
    console_ = new QWidget(this);
    console_->setObjectName(QStringLiteral("PCons"));
    auto* cgrid = new QGridLayout(console_);
    cgrid->setContentsMargins(2, 2, 2, 2);
    cgrid->setVerticalSpacing(1);
    consoleCommand_ = new QComboBox(console_);
    consoleCommand_->setObjectName(QStringLiteral("Edit1"));
    consoleCommand_->setEditable(true);
    consoleCommand_->setInsertPolicy(QComboBox::NoInsert);
    auto* consoleGoButton = new QPushButton(QStringLiteral("Go!"), console_);
    consoleGoButton->setObjectName(QStringLiteral("ButtonConsoleGo"));
    consoleAnswer_ = new QLineEdit(console_);
    consoleAnswer_->setObjectName(QStringLiteral("Edit2"));
    consoleAnswer_->setReadOnly(true);
    cgrid->addWidget(consoleCommand_, 0, 0, 1, 2);
    cgrid->addWidget(consoleGoButton, 0, 2);
    cgrid->addWidget(consoleAnswer_, 1, 0, 1, 3);
    // Return in a question field sends only that row; its answer box is read-only.
    for (int k = 0; k < 8; ++k) {
        questions_[k] = new QLineEdit(QString::fromLatin1(kPresetQuestions[k]), console_);
        questions_[k]->setObjectName(QStringLiteral("q%1").arg(k + 1));
        answers_[k] = new QLineEdit(console_);
        answers_[k]->setObjectName(QStringLiteral("a%1").arg(k + 1));
        answers_[k]->setReadOnly(true);
        cgrid->addWidget(questions_[k], 2 + k, 0);
        cgrid->addWidget(answers_[k], 2 + k, 1, 1, 2);
        connect(questions_[k], &QLineEdit::returnPressed, this, [this, k] { sendRow(k); });
    }
    auto* rowButtons = new QHBoxLayout;
    auto* allOnce = new QPushButton(QStringLiteral("Go"), console_);
    allOnce->setObjectName(QStringLiteral("ButtonRowsGo"));
    cycle_ = new QPushButton(QStringLiteral("Start"), console_);
    cycle_->setObjectName(QStringLiteral("ButtonCycle"));
    // The default is 250 ms; startStopCycle falls back to 1000 ms for text that is not a positive
    // integer.
    interval_ = new QLineEdit(QStringLiteral("250"), console_);
    interval_->setObjectName(QStringLiteral("EInterval"));
    interval_->setMaximumWidth(60);
    auto* clear = new QPushButton(QStringLiteral("Clear"), console_);
    clear->setObjectName(QStringLiteral("ButtonClear"));
    rowButtons->addWidget(allOnce);
    rowButtons->addWidget(cycle_);
    rowButtons->addWidget(interval_);
    rowButtons->addWidget(new QLabel(QStringLiteral("interval [ms]"), console_));
    rowButtons->addStretch();
    rowButtons->addWidget(clear);
    cgrid->addLayout(rowButtons, 10, 0, 1, 3);
    memo_ = new QPlainTextEdit(console_);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    cgrid->addWidget(memo_, 0, 3, 11, 1);
    cgrid->setColumnStretch(3, 1);
    console_->hide();
    outer->addWidget(console_, 1);

    timer_ = new QTimer(this);

    connect(goButton, &QPushButton::clicked, this, &MonochromatorPanel::go);
    connect(value_->lineEdit(), &QLineEdit::returnPressed, this, &MonochromatorPanel::go);
    // Changing the command changes the axis, and with it the value history and the shown value.
    connect(command_, &QComboBox::currentIndexChanged, this, &MonochromatorPanel::chooseAxis);
    connect(stop, &QPushButton::clicked, this, &MonochromatorPanel::stopWaiting);
    connect(read, &QToolButton::clicked, this, &MonochromatorPanel::readValues);
    connect(logButton, &QPushButton::clicked, this, &MonochromatorPanel::showLog);
    connect(cons, &QPushButton::clicked, this, &MonochromatorPanel::toggleConsole);
    connect(consoleGoButton, &QPushButton::clicked, this, &MonochromatorPanel::consoleGo);
    connect(consoleCommand_->lineEdit(), &QLineEdit::returnPressed, this, &MonochromatorPanel::consoleGo);
    connect(allOnce, &QPushButton::clicked, this, &MonochromatorPanel::sendAllRows);
    connect(cycle_, &QPushButton::clicked, this, &MonochromatorPanel::startStopCycle);
    connect(clear, &QPushButton::clicked, this, &MonochromatorPanel::clearConsole);
    connect(timer_, &QTimer::timeout, this, &MonochromatorPanel::tick);

    std::weak_ptr<MonochromatorPanel*> weak = alive_;
    // The status travels with the event: by the time the GUI thread shows it, the move may be on.
    mono_.onMoved.set([weak, m = &mono_] {
        QMetaObject::invokeMethod(
            qApp,
            [weak, status = QString::fromStdString(m->status())] {
                // After alive_.reset() in the destructor the lock fails, so a call already queued
                // is dropped.
                if (auto panel = weak.lock())
                    (*panel)->changed(status);
            },
            Qt::QueuedConnection);
    });
    // Energy, matching command_'s first entry and axis_'s starting value.
    mono_.lastAxis = TMonoAxis::axisE;
    loadHistory();
    commandHistory_.load();
    for (const std::string& entry : commandHistory_.entries())
        consoleCommand_->addItem(QString::fromStdString(entry));
    consoleCommand_->setEditText(QString());
    value_->setEditText(number(mono_.energy.load(), 6));
    // The status the log ended with: what follows the first ">" and a blank.
    const std::string last = mono_.log.lastLine();
    // With a last line such as "...> Moving", the text after ">" and one character is "Moving";
    // std::min keeps substr in range when ">" ends the line.
    if (const std::size_t gt = last.find('>'); gt != std::string::npos)
        status_->setText(QString::fromStdString(last.substr(std::min(last.size(), gt + 2))));
    // Fills the labels from the instrument's current status.
    changed();
    // The first read runs in the background; its exceptions are swallowed, so the panel opens even
    // when the instrument is silent.
    jobs_->run([m = &mono_] {
        try {
            m->reload(false);
        } catch (...) {
            // A monochromator that does not answer yet is no reason not to open its panel.
        }
    });
}

MonochromatorPanel::~MonochromatorPanel() {
    // The order matters: first no new onMoved events, then queued ones are dropped, then any move
    // is stopped.
    mono_.onMoved.clear();
    alive_.reset();
    mono_.stop(); // a settling move the helper thread waits for ends now
}

bool MonochromatorPanel::busy() const {
    return jobs_->busy();
}

// An empty text means success. Errors go to report_ when one is installed, otherwise to a message
// box.
void MonochromatorPanel::report(const QString& error) {
    if (error.isEmpty())
        return;
    if (report_)
        report_(error);
    else
        QMessageBox::critical(this, QStringLiteral("Error"), error);
}

void MonochromatorPanel::changed() {
    changed(QString::fromStdString(mono_.status()));
}

void MonochromatorPanel::changed(const QString& status) {
    // "Start" turns the strip yellow and "End" restores it; any other status updates the labels.
    // The digits shown are energy with 3 decimals, PM and PG with 0, and Cff with 2.
    if (status == QLatin1String("Start")) {
        QPalette p = top_->palette();
        p.setColor(QPalette::Window, Qt::yellow);
        top_->setPalette(p);
    } else if (status == QLatin1String("End")) {
        top_->setPalette(palette());
    } else {
        status_->setText(status);
        status_->setToolTip(status);
        nominal_->setText(QStringLiteral("Nominal energy = ") + formatThousands(mono_.energy.load(), 3) +
                          QStringLiteral(" eV"));
        axisPos_->setText(QStringLiteral("PM=") + formatThousands(mono_.pm.load(), 0) + QStringLiteral(" PG=") +
                          formatThousands(mono_.pg.load(), 0) + QStringLiteral(" Cff=") +
                          formatThousands(mono_.cff.load(), 2));
    }
}

QString MonochromatorPanel::historySection() const {
    // The clamp keeps the index inside kAxisSections even for an out-of-range axis_.
    return QString::fromLatin1(kAxisSections[std::clamp(axis_, 0, 2)]);
}

void MonochromatorPanel::loadHistory() {
    valueHistory_.setSection(historySection().toStdString());
    valueHistory_.load();
    // clear() also empties the edit text, so the typed text is saved first and put back
    // afterwards.
    const QString text = value_->currentText();
    value_->clear();
    for (const std::string& entry : valueHistory_.entries())
        value_->addItem(QString::fromStdString(entry));
    value_->setEditText(text);
}

void MonochromatorPanel::saveHistory() {
    try {
        valueHistory_.save();
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
}

void MonochromatorPanel::putCurrentValue() {
    switch (axis_) {
    case 1:
        value_->setEditText(number(mono_.pm.load(), 7));
        break;
    case 2:
        value_->setEditText(number(mono_.pg.load(), 7));
        break;
    default:
        value_->setEditText(number(mono_.energy.load(), 7));
        break;
    }
}

void MonochromatorPanel::chooseAxis(int index) {
    // The old axis's history is saved before axis_ changes; then the new section is loaded and the
    // current position is shown.
    saveHistory();
    axis_ = std::clamp(index, 0, 2);
    loadHistory();
    putCurrentValue();
}

void MonochromatorPanel::go() {
    const TMonoAxis axis = static_cast<TMonoAxis>(axis_);
    QString text = value_->currentText().trimmed();
    // A leading "*" means "set only": for example, "*400" with Set Energy stores 400 as the energy
    // and raises onMoved without moving anything.
    const bool setOnly = text.startsWith(QLatin1Char('*'));
    if (setOnly)
        text = text.mid(1).trimmed();
    double value = 0;
    // After a beep, a set-only entry shows "error"; otherwise the box reverts to the current
    // energy, whatever the axis.
    if (!tryParseDouble(text.toStdString(), value) || !std::isfinite(value)) {
        QApplication::beep();
        if (setOnly)
            value_->setEditText(QStringLiteral("error"));
        else
            value_->setEditText(number(mono_.energy.load(), 6));
        changed();
        return;
    }
    // The text as typed, "*" included, enters the history; save and reload make it appear in the
    // drop-down.
    valueHistory_.add(value_->currentText().trimmed().toStdString());
    saveHistory();
    loadHistory();
    if (setOnly) {
        static const char* const names[] = {"(E = ", "(PM = ", "(PG = "};
        status_->setText(QString::fromLatin1(names[axis_]) + text + QStringLiteral(")"));
        (axis == TMonoAxis::axisE ? mono_.energy : axis == TMonoAxis::axisPM ? mono_.pm : mono_.pg) = value;
        if (axis == TMonoAxis::axisE)
            nominal_->setText(QStringLiteral("Nominal energy = ") + number(value, 6) + QStringLiteral(" eV"));
        mono_.lastAxis = axis;
        mono_.onMoved.raise();
        return;
    }
    const bool simulating = mono_.simulation.load();
    // Outside simulation, the job first sends "GetTime", ignores its reply and waits 500 ms before
    // SetEnergy.
    if (!simulating)
        status_->setText(QStringLiteral("sending"));
    jobs_->run(
        [m = &mono_, axis, value, simulating] {
            if (!simulating) {
                int ignored = 0;
                m->sendCommand("GetTime", ignored);
                QThread::msleep(500);
            }
            m->SetEnergy(axis, value);
        },
        [this](const QString& error) {
            // Any error is reported, and the labels are refreshed either way.
            report(error);
            changed();
        });
}

void MonochromatorPanel::stopWaiting() {
    mono_.stop();
}

void MonochromatorPanel::readValues() {
    jobs_->run([m = &mono_] { m->reload(false); }, [this](const QString& error) { report(error); });
}

void MonochromatorPanel::showLog() {
    showInstrumentLog(this, QStringLiteral("Monochromator log"), mono_.log);
}

void MonochromatorPanel::toggleConsole() {
    consmode_ = !consmode_;
    console_->setVisible(consmode_);
    emit wantedHeightChanged(wantedHeight());
}

void MonochromatorPanel::send(const QString& command, std::function<void(const QString& reply, bool ok)> shown) {
    // The job writes reply and result through shared pointers, and the completion callback reads
    // them after the job has finished. A result of 1 means success; any other value, including -1
    // from an exception, is shown as "[err] (...)".
    auto reply = std::make_shared<std::string>();
    auto result = std::make_shared<int>(-1);
    jobs_->run(
        [m = &mono_, cmd = command.toStdString(), reply, result] {
            try {
                *reply = m->sendCommand(cmd, *result);
            } catch (const std::exception& e) {
                *result = -1;
                *reply = e.what();
            }
        },
        [this, command, reply, result, shown](const QString&) {
            // Both lines when the answer is there, so that queued commands keep their pairs.
            memo_->appendPlainText(QStringLiteral("-> ") + command);
            QString text = QString::fromStdString(*reply);
            if (*result != 1)
                text = QStringLiteral("[err] (") + text + QStringLiteral(")");
            memo_->appendPlainText(QStringLiteral("<- ") + text);
            if (shown)
                shown(text, *result == 1);
        });
}

void MonochromatorPanel::consoleGo() {
    const QString command = consoleCommand_->currentText().trimmed();
    // An empty command is neither stored nor sent.
    if (command.isEmpty())
        return;
    commandHistory_.add(command.toStdString());
    try {
        commandHistory_.save();
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
    // The list is rebuilt from the history, and the sent command stays in the edit field for
    // repeating.
    consoleCommand_->clear();
    for (const std::string& entry : commandHistory_.entries())
        consoleCommand_->addItem(QString::fromStdString(entry));
    consoleCommand_->setEditText(command);
    send(command, [this](const QString& reply, bool) { showReply(consoleAnswer_, reply); });
}

void MonochromatorPanel::sendRow(int row) {
    // Only rows 0–7 exist.
    if (row < 0 || row > 7)
        return;
    const QString question = questions_[row]->text().trimmed();
    if (question.isEmpty())
        return;
    send(question, [this, row](const QString& reply, bool ok) {
        // The reply goes to the row's answer box; showReply keeps its beginning in view.
        showReply(answers_[row], reply);
        // The cyclic queries stop at the first error.
        if (!ok && timer_->isActive()) {
            timer_->stop();
            cycle_->setText(QStringLiteral("Start"));
        }
    });
}

void MonochromatorPanel::sendAllRows() {
    // Each non-empty row becomes its own job, and each logs its command and reply pair when its
    // answer arrives.
    for (int k = 0; k < 8; ++k)
        sendRow(k);
}

void MonochromatorPanel::startStopCycle() {
    if (timer_->isActive()) {
        timer_->stop();
        cycle_->setText(QStringLiteral("Start"));
        return;
    }
    int interval = 0;
    // Text that is not a positive integer gives a 1000 ms interval.
    if (!tryParseInt(interval_->text().trimmed().toStdString(), interval) || interval <= 0)
        interval = 1000;
    timer_->start(interval);
    cycle_->setText(QStringLiteral("Stop"));
}

void MonochromatorPanel::tick() {
    // A slow instrument must not pile up queries: a tick while one is on its way is skipped.
    if (jobs_->busy())
        return;
    // The counter grows before the modulo, so the first tick sends row index 1 (q2); index 7 is
    // empty by default, so that tick sends nothing.
    ++reloadCnt_;
    sendRow(reloadCnt_ % 8);
}

void MonochromatorPanel::clearConsole() {
    // Only the replies are cleared; the questions and the command history stay.
    memo_->clear();
    consoleAnswer_->clear();
    for (QLineEdit* answer : answers_)
        answer->clear();
}

} // namespace ordexa
