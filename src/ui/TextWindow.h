#pragma once
// A resizable window showing read-only text with an OK button (the error report, the exported tree).
#include <QSize>
#include <QString>

class QWidget;

namespace ordexa {

enum class TextWindowFont { Proportional, Fixed };

// Shows `text` modally; lines are never wrapped.
void showTextWindow(QWidget* parent, const QString& title, const QString& text, QSize size = {560, 480},
                    TextWindowFont font = TextWindowFont::Proportional);

} // namespace ordexa
