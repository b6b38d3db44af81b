#pragma once
// A failed console or file operation: stops the run with "Runtime error
// <Code> at <Location>." (what()) and the code as exit status of moonkepler.
// An io::Error of category OutputFailed, or BadInput for a year that is not a
// number (InvalidNumberError).

#include <string>

#include "io/Error.h"

namespace io {

// Error code of a year that is not a number.
inline constexpr int InvalidNumberError = 106;

struct RuntimeError;

// "Runtime error <code> at <location>." without the line end.
std::string RuntimeErrorText(const RuntimeError& error);

struct RuntimeError : io::Error {
    RuntimeError(int code, std::string location);
    int Code;              // errno of the failed operation, or InvalidNumberError
    std::string Location;  // name of the operation that failed
};

}  // namespace io
