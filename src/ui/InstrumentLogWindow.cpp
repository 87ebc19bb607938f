/*
 * Joins the log's lines, each ended by a newline, and shows them in a fixed-font 640×400 text
 * window.
 */
#include "ui/InstrumentLogWindow.h"

#include "acquisition/InstrumentLog.h"
#include "ui/TextWindow.h"

namespace ordexa {

void showInstrumentLog(QWidget* parent, const QString& title, const TInstrumentLog& log) {
    QString text;
    for (const std::string& line : log.lines())
        text += QString::fromStdString(line) + QLatin1Char('\n');
    showTextWindow(parent, title, text, {640, 400}, TextWindowFont::Fixed);
}

} // namespace ordexa
