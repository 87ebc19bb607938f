#pragma once
// The report of an error that no command handled: a resizable text window "Ordexa Application
// Error" with the message, a request for a bug report, the version, the error's class and message,
// and the call stack where the error reached the application. The program goes on afterwards.
#include <QString>

#include <exception>

class QWidget;

namespace ordexa {

// The report's text.
QString errorReportText(const QString& message, const QString& className, const QString& callStack);
// The class name of a caught exception, demangled.
QString exceptionClassName(const std::exception& e);
// The call stack of the calling thread, one frame per line (module and routine where known).
QString currentCallStack();
// Shows the report modally.
void showErrorReport(const std::exception& e, QWidget* parent);
void showErrorReport(const QString& message, const QString& className, const QString& callStack,
                     QWidget* parent);

} // namespace ordexa
