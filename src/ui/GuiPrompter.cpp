/*
 * Shows the core's questions and messages as modal Qt message boxes parented to the given widget,
 * and reports which modifier keys are held. Every text goes through messageText; iconOf and
 * captionOf turn a PromptKind into the box's icon and title.
 */
#include "ui/GuiPrompter.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace ordexa {

// CR LF is replaced before a lone CR so that it becomes one LF rather than two: "a\r\nb\rc"
// becomes "a\nb\nc".
QString messageText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

namespace {
QMessageBox::Icon iconOf(PromptKind kind) {
    switch (kind) {
    case PromptKind::Warning:
        return QMessageBox::Warning;
    case PromptKind::Confirmation:
        return QMessageBox::Question;
    case PromptKind::Information:
        return QMessageBox::Information;
    case PromptKind::Error:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the enum's named cases.
    return QMessageBox::NoIcon;
}

QString captionOf(PromptKind kind) {
    switch (kind) {
    case PromptKind::Warning:
        return QStringLiteral("Warning");
    case PromptKind::Confirmation:
        return QStringLiteral("Confirm");
    case PromptKind::Information:
        return QStringLiteral("Ordexa");
    case PromptKind::Error:
        return QStringLiteral("Error");
    }
    return QStringLiteral("Ordexa");
}
} // namespace

bool GuiPrompter::askYesNo(const std::string& text, PromptKind kind) {
    QMessageBox box(iconOf(kind), captionOf(kind), messageText(text), QMessageBox::Yes | QMessageBox::No,
                    parent_);
    // Every question here guards something that cannot be undone; Enter must not confirm it.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void GuiPrompter::showMessage(const std::string& text, PromptKind kind) {
    QMessageBox box(iconOf(kind), captionOf(kind), messageText(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool GuiPrompter::confirmOkCancel(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title), messageText(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parent_);
    // Unlike askYesNo, Enter accepts here.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool GuiPrompter::askText(const std::string& caption, const std::string& prompt, std::string& value) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_, QString::fromStdString(caption), messageText(prompt),
                              QLineEdit::Normal, QString::fromStdString(value), &ok);
    // On Cancel, `value` keeps what the caller put in.
    if (ok)
        value = answer.toStdString();
    return ok;
}

bool GuiPrompter::ctrlHeld() const {
    // queryKeyboardModifiers reads the keyboard state at the moment of the call, not the state of
    // the last event.
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

bool GuiPrompter::shiftHeld() const {
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

SaveAnswer GuiPrompter::askSaveDiscardCancel(const std::string& text) {
    const auto button = QMessageBox::warning(parent_, QStringLiteral("Ordexa"), messageText(text),
                                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                             QMessageBox::Save);
    // Any answer other than Save or Discard, closing the box included, counts as Cancel.
    return button == QMessageBox::Save ? SaveAnswer::Save
           : button == QMessageBox::Discard ? SaveAnswer::Discard
                                            : SaveAnswer::Cancel;
}

} // namespace ordexa
