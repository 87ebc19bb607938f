#pragma once
// The exception base of the program. Every failure the user may see is an exception carrying a
// readable message; loaders add where it happened and throw again.
#include <exception>
#include <string>
#include <string_view>

namespace ordexa {

class EOrdexaError : public std::exception {
public:
    explicit EOrdexaError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

    // Puts "where" in front of the message, separated by a line break, so that the outermost
    // context reads first: "Line 12 of a.exp" / "'x' is not a valid floating point value".
    void addContext(std::string_view where);

private:
    std::string message_;
};

// A text that is not the number it should be. The message names the text.
class EConvertError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// A binary block or stream that is shorter than it claims, or claims an absurd size.
class EStreamError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// A file that cannot be opened, read, written or replaced.
class EFileError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// An index or argument outside what an operation accepts: a programming error, not bad data.
class ERangeError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

} // namespace ordexa
