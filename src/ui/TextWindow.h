#pragma once
// A resizable window showing read-only text with an OK button (the error report, the exported tree),
// and the list dialog that shows lines under a message with buttons to choose from.
#include <QDialogButtonBox>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace ordexa {

enum class TextWindowFont { Proportional, Fixed };

// Shows `text` modally; lines are never wrapped.
void showTextWindow(QWidget* parent, const QString& title, const QString& text, QSize size = {560, 480},
                    TextWindowFont font = TextWindowFont::Proportional);

// Shows `lines` in a resizable dialog titled `title`, in a text box under `message`, with `buttons`;
// returns the button the dialog was closed with (Escape and the window's close box: Cancel when
// offered, else NoButton).
QDialogButtonBox::StandardButton
showStringList(QWidget* parent, const QString& title, const QStringList& lines, const QString& message,
               QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok);

// Waits `ms` milliseconds while the window goes on handling events.
void sleepAndProcessMessages(int ms);

} // namespace ordexa
