#pragma once
// A failed console or file operation: stops the run with "Runtime error
// <Code> at <Location>." and the code as exit status.

#include <string>

namespace app {

// Error code of a year that is not a number.
inline constexpr int InvalidNumberError = 106;

struct RuntimeError {
    int Code;              // errno of the failed operation, or InvalidNumberError
    std::string Location;  // name of the operation that failed
};

// "Runtime error <code> at <location>." without the line end.
std::string RuntimeErrorText(const RuntimeError& error);

}  // namespace app
