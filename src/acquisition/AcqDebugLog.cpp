/*
 * Builds and appends entries of the acquisition error log. acqDebugLogFile places the log in the
 * settings folder, captureCallStack records the calling thread's frames with backtrace, and
 * exceptionClassName turns the exception's demangled type into a short class name. A caller
 * gathers the stack and class name, then hands them with the message to appendAcqDebugLog, which
 * writes one timestamped block.
 */
#include "acquisition/AcqDebugLog.h"

#include "support/AppFolders.h"
#include "support/DateTime.h"
#include "support/FileUtils.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ordexa {

std::filesystem::path acqDebugLogFile() {
    return configFile("acqdebug.log");
}

std::vector<std::string> captureCallStack() {
    void* frames[64];
    // At most 64 frames are taken; deeper stacks keep only their innermost 64.
    const int n = ::backtrace(frames, 64);
    std::vector<std::string> result;
    if (n <= 0)
        return result;
    // backtrace_symbols returns a single malloc'd block that free releases. If it returns null,
    // each frame is recorded as "?", so the number of frames is kept.
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, n), &std::free);
    // Frame 0 is this function.
    for (int i = 1; i < n; ++i)
        result.emplace_back(symbols ? symbols.get()[i] : "?");
    return result;
}

std::string exceptionClassName(const std::exception* e) {
    if (!e)
        return "unknown";
    const char* mangled = typeid(*e).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc. Only status 0 with a non-null result is
    // used; otherwise the mangled name stands.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Only the part after the last "::" is kept, so "ordexa::EAcquisitionError" gives
    // "EAcquisitionError".
    const std::size_t colons = name.rfind("::");
    if (colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

void appendAcqDebugLog(const std::string& className, const std::string& message,
                       const std::vector<std::string>& stack) {
    std::string text =
        "[" + formatDateTimeIso(nowDateTime()) + "] " + className + ": \"" + message + "\"\r\n";
    for (const std::string& frame : stack)
        text += frame + "\r\n";
    text += "\r\n~~~~~~~~~~\r\n\r\n";
    try {
        appendToFile(acqDebugLogFile(), text, false);
    } catch (...) {
    }
}

} // namespace ordexa
