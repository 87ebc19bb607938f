#pragma once
// An instrument's protocol log in the read-only text window.
#include <QString>

class QWidget;

namespace ordexa {

class TInstrumentLog;

void showInstrumentLog(QWidget* parent, const QString& title, const TInstrumentLog& log);

} // namespace ordexa
