#pragma once
// "acqdebug.log" in the settings folder: one entry per acquisition that ended with an error.
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace ordexa {

// The file of the log.
std::filesystem::path acqDebugLogFile();

// The frames of the calling thread's stack, innermost first, as "module (+offset) [address]".
std::vector<std::string> captureCallStack();

// The class name of an exception without its namespace ("EAnalyzerException"); "unknown" for no
// exception.
std::string exceptionClassName(const std::exception* e);

// Appends one entry, every line ending in CR LF: "[date time] Class: "message"", the stack frames,
// an empty line, "~~~~~~~~~~" and two empty lines. Failures to write are swallowed: the log must not
// replace the error it records.
void appendAcqDebugLog(const std::string& className, const std::string& message,
                       const std::vector<std::string>& stack);

} // namespace ordexa
