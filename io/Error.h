#pragma once
// The one error type of the tools: a category that says what failed, and a
// one-line message (what()). It is thrown where the fault is found; each
// program's one handler maps the category to its documented exit status.

#include <stdexcept>
#include <string>

namespace io {

enum class ErrorCategory {
    BadInput,           // a command line, a typed year or an element-set file that is not as documented
    OutputFailed,       // a console, file or descriptor operation that failed (errno)
    PropagationFailed,  // a set stopped with a propagator error, or a span could not be fitted
};

class Error : public std::runtime_error {
public:
    Error(ErrorCategory category, const std::string& message) : std::runtime_error(message), Category_(category) {}
    ErrorCategory Category() const { return Category_; }

private:
    ErrorCategory Category_;
};

}  // namespace io
