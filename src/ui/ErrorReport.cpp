/*
 * Builds and shows the report for an error that no command handled. The exception overload gathers
 * three parts: the what() text, the demangled class name from exceptionClassName and the stack
 * from currentCallStack. It passes them to the string overload, which restores the cursor and
 * shows errorReportText in a fixed-font text window. The stack is captured when the report is
 * called, so its frames are those of the handler that called it, not those of the throw.
 */
#include "ui/ErrorReport.h"

#include "support/Version.h"
#include "ui/TextWindow.h"

#include <QApplication>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ordexa {

// The parts in order are the message, a blank line, the request lines, a blank line, the version
// line, then "class: message", a blank line and the stack, all joined with newlines.
QString errorReportText(const QString& message, const QString& className, const QString& callStack) {
    QStringList lines;
    lines << message << QString()
          << QStringLiteral("Please send this report to the Ordexa issue tracker, together with the log "
                            "files of the settings folder.")
          << QStringLiteral("If this error can be reproduced, please write me how. It would be very")
          << QStringLiteral("helpful if you can send me sample of your data where this error occurs.")
          << QStringLiteral("Thanks a lot!") << QString()
          << QStringLiteral("Ordexa version ") + QString::fromStdString(getApplicationVersion({}, true))
          << className + QStringLiteral(": ") + message << QString() << callStack;
    return lines.join(QLatin1Char('\n'));
}

QString exceptionClassName(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so std::free is the deleter; if it fails (nonzero
    // status or null), the raw mangled name is shown.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    QString text = QString::fromLatin1(status == 0 && name ? name.get() : mangled);
    // Drops the program's own namespace prefix (8 characters), so only the class name remains.
    if (text.startsWith(QStringLiteral("ordexa::")))
        text.remove(0, 8);
    return text;
}

QString currentCallStack() {
    void* frames[64];
    const int n = backtrace(frames, 64);
    // backtrace_symbols returns one malloc'd block that holds both the array and its strings, so
    // it is freed once; if it fails, symbols is null and no frame lines are added.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    QStringList lines;
    lines << QStringLiteral("Call stack where the error reached the application:");
    // Frame 0 is this function.
    for (int i = 1; i < n && symbols; ++i) {
        QString line = QString::fromLocal8Bit(symbols.get()[i]);
        // "module(mangled+offset) [address]": show the routine demangled.
        const int open = line.indexOf(QLatin1Char('('));
        // Searching for '+' only after '(' ignores any plus in the module path; plus > open + 1
        // requires a non-empty name. For example, "lib.so(_Z3foov+0x12)" yields "_Z3foov", which
        // is shown as "foo()".
        const int plus = line.indexOf(QLatin1Char('+'), open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> name(
                abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
            // Only the text between '(' and '+' is replaced; the module, offset and address stay
            // as they were.
            if (status == 0 && name)
                line = line.left(open + 1) + QString::fromLatin1(name.get()) + line.mid(plus);
        }
        lines << QStringLiteral("  ") + line;
    }
    return lines.join(QLatin1Char('\n'));
}

void showErrorReport(const QString& message, const QString& className, const QString& callStack,
                     QWidget* parent) {
    // Undoes the latest override cursor, such as a busy cursor, so the modal report is shown with
    // the normal one.
    QApplication::restoreOverrideCursor();
    showTextWindow(parent, QStringLiteral("Ordexa Application Error"),
                   errorReportText(message, className, callStack), {720, 440}, TextWindowFont::Fixed);
}

void showErrorReport(const std::exception& e, QWidget* parent) {
    showErrorReport(QString::fromUtf8(e.what()), exceptionClassName(e), currentCallStack(), parent);
}

} // namespace ordexa
