#pragma once
// The program's failures: every failure is an exception with a message a user can read.
// EAbort is the silent abort raised by a user's Cancel; the error display ignores it.

#include <stdexcept>
#include <string>

namespace tavrolin {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Utf8Message) : std::runtime_error(Utf8Message) {}
    std::string Message() const { return what(); }
};

class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// The system's text for an errno value, as strerror gives it in the C locale's wording.
std::string SystemErrorText(int ErrorNumber);

}  // namespace tavrolin
