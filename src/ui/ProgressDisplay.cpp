#include "ui/ProgressDisplay.h"

#include "support/NumberText.h"
#include "ui/ExperimentTreeDelegate.h"
#include "ui/TreeIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

namespace ordexa {

ProgressDisplay::ProgressDisplay(QProgressBar* bar, QLabel* status, QLabel* animation, QObject* parent)
    : QObject(parent), bar_(bar), status_(status), animation_(animation) {
    bar_->setRange(0, 1000);
    bar_->setTextVisible(true);
    bar_->hide();
    if (animation_)
        animation_->hide();
}

ProgressDisplay::~ProgressDisplay() {
    if (running_)
        qApp->removeEventFilter(this);
}

QString ProgressDisplay::progressText(double percent, const QString& caption) {
    QString text = QString::fromStdString(formatFixed(percent, 1)) + QStringLiteral("%");
    if (!caption.trimmed().isEmpty())
        text += QStringLiteral(" - ") + caption;
    return text;
}

void ProgressDisplay::start() {
    if (!running_)
        qApp->installEventFilter(this);
    running_ = true;
    escape_ = false;
    modalAtStart_ = QApplication::activeModalWidget();
    t0_.start();
    lastRedraw_.invalidate();
    frame_ = 0;
    bar_->show();
    if (animation_)
        animation_->show();
}

void ProgressDisplay::finish() {
    if (!running_)
        return;
    running_ = false;
    escape_ = false;
    qApp->removeEventFilter(this);
    caption_.clear();
    bar_->hide();
    if (animation_)
        animation_->hide();
    status_->setText(QString::fromStdString(formatInt(t0_.elapsed())) + QStringLiteral(" ms"));
    emit runFinished();
}

ProgressAnswer ProgressDisplay::FitEvent(double percent) {
    if (percent >= 100) {
        const bool broke = escape_;
        finish();
        return broke ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
    }
    // A loop that reports 0 for its first step continues the run: an Escape pressed before it
    // still counts.
    if (!running_)
        start();
    percent_ = percent;
    if (!lastRedraw_.isValid() || lastRedraw_.elapsed() > 49) {
        redraw(percent);
        lastRedraw_.start();
        // Only here do events get through: paints, timers, and the keys the filter looks at.
        if (!inEvents_) {
            inEvents_ = true;
            QApplication::processEvents();
            inEvents_ = false;
        }
    }
    return escape_ ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
}

void ProgressDisplay::ProgressCaption(const std::string& text) {
    caption_ = QString::fromStdString(text);
    if (running_)
        bar_->setFormat(progressText(percent_, caption_));
}

void ProgressDisplay::redraw(double percent) {
    const double f = std::clamp(percent / 100, 0.0, 1.0);
    bar_->setValue(int(f * 1000));
    QPalette pal = bar_->palette();
    pal.setColor(QPalette::Highlight, mixColors(f, Qt::yellow, QColor(0x00, 0x80, 0x00)));
    pal.setColor(QPalette::Base, mixColors(f, pal.color(QPalette::Button), Qt::yellow));
    bar_->setPalette(pal);
    bar_->setFormat(progressText(percent, caption_));
    if (animation_) {
        animation_->setPixmap(treeIcon(frame_ % treeIconCount));
        ++frame_;
    }
}

bool ProgressDisplay::belongsToQuestion(QObject* watched) const {
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog that was open before the run is where the run was started from: it waits too.
    if (!modal || modal == modalAtStart_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) {
        // The platform hands mouse and keys to the window first, then to the widget under them.
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window)
            return false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) {
                widget = top;
                break;
            }
    }
    // The dialog's own pop-ups (a combo box's list, an edit's menu) hang below it.
    for (; widget; widget = widget->parentWidget())
        if (widget == modal)
            return true;
    return false;
}

bool ProgressDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (!running_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // A question the operation asks while it runs takes every key, Escape included.
        if (belongsToQuestion(watched))
            return QObject::eventFilter(watched, event);
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            escape_ = true;
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return !belongsToQuestion(watched);
    case QEvent::Close:
        // Closing a window in the middle of a load would free what the load is filling; a question
        // closes as its answer.
        if (belongsToQuestion(watched))
            return QObject::eventFilter(watched, event);
        event->ignore();
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace ordexa
