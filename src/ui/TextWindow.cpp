/*
 * Shows read-only text in modal dialogs and waits while events keep flowing. showTextWindow and
 * showStringList each build a QDialog on the stack. Each dialog holds a QVBoxLayout with a
 * read-only, non-wrapping QPlainTextEdit, and each call blocks in exec() until the dialog closes.
 * showStringList also returns the standard button that ended it. sleepAndProcessMessages runs a
 * local event loop until a single-shot timer quits it.
 */
#include "ui/TextWindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace ordexa {

void showTextWindow(QWidget* parent, const QString& title, const QString& text, QSize size,
                    TextWindowFont font) {
    // The dialog lives on the stack. The layout, editor and buttons are created as its children,
    // so they are destroyed with it when the function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setSizeGripEnabled(true);
    dialog.resize(size);
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QPlainTextEdit(&dialog);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (font == TextWindowFont::Fixed)
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setPlainText(text);
    // Stretch factor 1 gives the text box all extra height when the window is resized, while the
    // buttons keep their own height.
    layout->addWidget(edit, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

QDialogButtonBox::StandardButton showStringList(QWidget* parent, const QString& title,
                                                const QStringList& lines, const QString& message,
                                                QDialogButtonBox::StandardButtons buttons) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setSizeGripEnabled(true);
    dialog.resize(480, 360);
    auto* layout = new QVBoxLayout(&dialog);
    if (!message.isEmpty()) {
        auto* label = new QLabel(message, &dialog);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* edit = new QPlainTextEdit(&dialog);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(edit, 1);
    auto* box = new QDialogButtonBox(buttons, &dialog);
    // Escape and the close box reject the dialog without emitting clicked, so chosen keeps this
    // default. For Ok|Cancel it is Cancel; for Ok alone it is NoButton.
    QDialogButtonBox::StandardButton chosen =
        buttons.testFlag(QDialogButtonBox::Cancel) ? QDialogButtonBox::Cancel : QDialogButtonBox::NoButton;
    // The lambda captures chosen and dialog by reference. exec() below blocks until the dialog
    // ends, and the connection belongs to box, a child of dialog, so both locals exist for every
    // call.
    QObject::connect(box, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* b) {
        chosen = box->standardButton(b);
        // Every button, Cancel included, ends the dialog with Accepted. The result code of exec()
        // is not read; chosen carries the answer.
        dialog.done(QDialog::Accepted);
    });
    layout->addWidget(box);
    dialog.exec();
    return chosen;
}

void sleepAndProcessMessages(int ms) {
    QEventLoop loop;
    // The loop is the timer's receiver, so quit runs after ms milliseconds. Until then the loop
    // dispatches all pending events, so other handlers can run before this returns.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace ordexa
