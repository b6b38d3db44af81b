#pragma once
// Pieces that the command lines of moonkepler-ephem and moonkepler-tle share.

#include <string>
#include <string_view>

#include "core/Instant.h"

namespace app {

// The argument between quotes, with control characters, quotes, backslashes
// and bytes above 126 written as \xNN: a message stays one line and can
// carry no terminal control sequence.
std::string QuotedArgument(std::string_view text);

// [+|-] digits [. digits] or [+|-] . digits: no exponent, no NaN or infinity.
using core::IsDecimalDigit;
using core::IsPlainDecimal;

// A leading "-" followed by a digit or "." starts a negative number, not an option.
bool LooksLikeOption(std::string_view arg);

// Whether two names stand for one file: the same name, or two regular
// files of the same device and inode (through links, "./x" and "x", hard
// links), or, where neither exists, the same folder (resolved) and the same
// last component. Reads no file's contents.
bool NameTheSameFile(const std::string& first, const std::string& second);

}  // namespace app
