/*
 * Moves a manipulator in azimuth and polar angle from a grid of two rows, each an edit, a "Go"
 * button and a scroll bar whose range comes from the configuration, with defaults of -100…100 and
 * -60…90. Moves are handed to jobs_ and run there; their errors return to the panel, which shows
 * them and then rereads the position. The manipulator's onMoved event may fire from any thread, so
 * it is posted to the application's event loop and reaches the panel only through a weak pointer,
 * which goes stale once the destructor resets alive_. update_ is switched off whenever the panel
 * sets a scroll bar itself, so that showing a position never starts a move.
 */
#include "ui/ManipulatorPanel.h"

#include "acquisition/Manipulator.h"
#include "support/Config.h"
#include "support/NumberText.h"
#include "ui/InstrumentJobs.h"
#include "ui/InstrumentLogWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

namespace ordexa {

namespace {

int truncated(double value) {
    // The value is clamped to ±1e9 first, so that the cast to int cannot overflow; -100.7 becomes
    // -100 and 89.9 becomes 89.
    return static_cast<int>(std::trunc(std::clamp(value, -1e9, 1e9)));
}

} // namespace

ManipulatorPanel::ManipulatorPanel(TManipulator& manipulator, QWidget* parent)
    : QWidget(parent), manipulator_(manipulator), jobs_(new InstrumentJobs(this)),
      alive_(std::make_shared<ManipulatorPanel*>(this)) {
    setObjectName(QStringLiteral("FrameManipulator"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    auto row = [&](int r, const QString& caption, QLineEdit*& edit, QPushButton*& button, QScrollBar*& bar,
                   const char* editName, const char* buttonName, const char* barName, double low, double high) {
        auto* label = new QLabel(caption, this);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaximumWidth(90);
        // The buddy makes the caption's "&" letter focus the edit.
        label->setBuddy(edit);
        button = new QPushButton(QStringLiteral("Go"), this);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setMaximumWidth(40);
        bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(QString::fromLatin1(barName));
        bar->setRange(truncated(low), truncated(high));
        bar->setMinimumWidth(160);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(button, r, 2);
        grid->addWidget(bar, r, 3);
    };
    // The ranges of the serial manipulator, as the scroll bars have always had them.
    row(0, QStringLiteral("&Azimut:"), editAz_, buttonAz_, scrollAz_, "EditAz", "ButtonAz", "ScrollBarAz",
        getDefault("Manipulator", "Az_Min", -100.0), getDefault("Manipulator", "Az_Max", 100.0));
    row(1, QStringLiteral("&Polar:"), editPol_, buttonPol_, scrollPol_, "EditPol", "ButtonPol", "ScrollBarPol",
        getDefault("Manipulator", "Pol_Min", -60.0), getDefault("Manipulator", "Pol_Max", 90.0));

    auto* buttons = new QHBoxLayout;
    auto* home = new QPushButton(QStringLiteral("!! HOME !!"), this);
    home->setObjectName(QStringLiteral("ButtonHome"));
    auto* showLogButton = new QPushButton(QStringLiteral("Show log ..."), this);
    showLogButton->setObjectName(QStringLiteral("ButtonLog"));
    buttons->addWidget(home);
    buttons->addWidget(showLogButton);
    grid->addLayout(buttons, 2, 0, 1, 4);
    log_ = new QLineEdit(this);
    log_->setObjectName(QStringLiteral("ELog"));
    log_->setReadOnly(true);
    grid->addWidget(log_, 3, 0, 1, 4);

    connect(buttonAz_, &QPushButton::clicked, this, &ManipulatorPanel::goAz);
    connect(buttonPol_, &QPushButton::clicked, this, &ManipulatorPanel::goPol);
    connect(editAz_, &QLineEdit::returnPressed, this, &ManipulatorPanel::goAz);
    connect(editPol_, &QLineEdit::returnPressed, this, &ManipulatorPanel::goPol);
    connect(home, &QPushButton::clicked, this, &ManipulatorPanel::goHome);
    connect(showLogButton, &QPushButton::clicked, this, &ManipulatorPanel::showLog);
    connect(scrollAz_, &QScrollBar::valueChanged, this, [this](int v) { scrolled(true, v); });
    connect(scrollPol_, &QScrollBar::valueChanged, this, [this](int v) { scrolled(false, v); });
    // The scroll bars are disabled while a move runs, so that dragging them cannot queue further
    // moves.
    connect(jobs_, &InstrumentJobs::busyChanged, this, [this](bool running) {
        scrollAz_->setEnabled(!running);
        scrollPol_->setEnabled(!running);
    });

    std::weak_ptr<ManipulatorPanel*> weak = alive_;
    // The callback holds only the weak pointer and posts the update to the GUI thread, so it never
    // touches widgets from the thread that moved the manipulator.
    manipulator_.onMoved.set([weak] {
        QMetaObject::invokeMethod(
            qApp,
            [weak] {
                if (auto panel = weak.lock())
                    (*panel)->moved();
            },
            Qt::QueuedConnection);
    });
    setPosition(manipulator_.PolPos.load(), manipulator_.AzPos.load());
}

ManipulatorPanel::~ManipulatorPanel() {
    // The callback is cleared and alive_ released, so that updates still queued find the weak
    // pointer expired and do nothing.
    manipulator_.onMoved.clear();
    alive_.reset();
}

bool ManipulatorPanel::busy() const {
    return jobs_->busy();
}

void ManipulatorPanel::setPosition(double pol, double az) {
    // With update_ off, the scroll bars' valueChanged reaches scrolled, which returns without
    // starting a move.
    update_ = false;
    editAz_->setText(QString::fromStdString(formatGeneral(az)));
    editPol_->setText(QString::fromStdString(formatGeneral(pol)));
    // The bars take the rounded position, so 12.6 shows as 13, while the edits keep the
    // general-format text.
    scrollAz_->setValue(static_cast<int>(roundToInt64(std::clamp(az, -1e9, 1e9))));
    scrollPol_->setValue(static_cast<int>(roundToInt64(std::clamp(pol, -1e9, 1e9))));
    update_ = true;
}

void ManipulatorPanel::moved() {
    setPosition(manipulator_.PolPos.load(), manipulator_.AzPos.load());
    log_->setText(QString::fromStdString(manipulator_.log.lastLine()));
}

void ManipulatorPanel::scrolled(bool azimuth, int value) {
    if (!update_)
        return;
    (azimuth ? editAz_ : editPol_)->setText(QString::number(value));
    go(azimuth);
}

void ManipulatorPanel::goAz() {
    go(true);
}

void ManipulatorPanel::goPol() {
    // The polar "Go" waits for the motor program's answer to the move before.
    if (manipulator_.waitingForMotors())
        return;
    go(false);
}

void ManipulatorPanel::go(bool azimuth) {
    QLineEdit* edit = azimuth ? editAz_ : editPol_;
    QScrollBar* bar = azimuth ? scrollAz_ : scrollPol_;
    double value = 0;
    // Text that does not parse or is not finite gives a beep and resets the edit to the bar's
    // value, so the edit shows a position again.
    if (!tryParseDouble(edit->text().trimmed().toStdString(), value) || !std::isfinite(value)) {
        QApplication::beep();
        edit->setText(QString::number(bar->value()));
        return;
    }
    update_ = false;
    // The bar follows the typed value without calling scrolled, which would start the same move a
    // second time.
    bar->setValue(static_cast<int>(roundToInt64(std::clamp(value, -1e9, 1e9))));
    update_ = true;
    edit->selectAll();
    // The job captures a plain pointer and the value by copy, not the edit text.
    TManipulator* m = &manipulator_;
    jobs_->run([m, azimuth, value] { azimuth ? m->MoveAz(value) : m->MovePol(value); },
               [this](const QString& error) {
                   // An empty error means the move succeeded; the position then arrives through
                   // onMoved.
                   if (error.isEmpty())
                       return;
                   if (report_)
                       report_(error);
                   else
                       QMessageBox::critical(this, QStringLiteral("Error"), error);
                   // After an error the edits and bars are reread from the manipulator, so they
                   // show where it actually stands.
                   moved();
               });
}

void ManipulatorPanel::goHome() {
    editAz_->setText(QStringLiteral("0"));
    editPol_->setText(QStringLiteral("0"));
    // Both moves go through go directly, so the polar move skips the wait check that goPol makes.
    go(true);
    go(false);
}

void ManipulatorPanel::showLog() {
    showInstrumentLog(this, QStringLiteral("Manipulator log"), manipulator_.log);
}

} // namespace ordexa
