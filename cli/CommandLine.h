#pragma once
// Pieces that the command lines of moonkepler-ephem and moonkepler-tle share.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Instant.h"

namespace cli {

// The reason a parser refuses its text: converts to a refused Result of any type.
struct Refused {
    std::string Reason;
};

// What a parser returns: the value read, or the one-line reason it was refused.
template <class T>
class Result {
public:
    Result(T value) : Value_(std::move(value)) {}
    Result(Refused refused) : Reason_(std::move(refused.Reason)) {}
    explicit operator bool() const { return Value_.has_value(); }
    const T& operator*() const { return *Value_; }
    const T* operator->() const { return &*Value_; }
    const std::string& Reason() const { return Reason_; }  // empty when a value was read

private:
    std::optional<T> Value_;
    std::string Reason_;
};

// What a tool's parser returns: Ok and the request its words make, or the
// one line that refuses them (a Refused converts to it).
template <class T>
struct ParsedCommandLine {
    ParsedCommandLine() = default;
    ParsedCommandLine(Refused refused) : Error(std::move(refused.Reason)) {}
    bool Ok = false;
    std::string Error;  // when not Ok: one line naming the bad argument
    T Request;
};

// One row of a tool's option table as the lexer sees it.
struct CommandOption {
    std::string_view Name;                  // with its dashes: "--from"
    bool TakesValue = false;                // "--name value" or "--name=value"
    bool Applies = true;                    // else "option NAME does not apply to CONTEXT"
    bool Repeatable = false;                // else "option NAME given twice"
    const char* ValueName = "a value";      // "option NAME needs VALUENAME" when the value is missing
};

// How a tool's command line differs from the other's.
struct CommandLineSyntax {
    std::string_view Context;           // the subcommand, for "does not apply to"
    bool ValueOnFlagIsUnknown = false;  // "--flag=x" is an unknown option, not "takes no value"
};

// The tool's meaning of one option with its value ("" for a flag), or of an
// operand: nothing when taken, else the one-line reason.
using OptionMeaning = std::function<std::optional<std::string>(const CommandOption& option, std::string_view value)>;
using OperandMeaning = std::function<std::optional<std::string>(std::string_view operand)>;

// Where a command line's words ended: at the last, or at --help (-h).
enum class CommandLineEnd { Words, Help };

// Splits argv[first] .. argv[argc - 1] into options and operands and hands
// each, in order, to its meaning; stops at the first refusal. An option is a
// word for which LooksLikeOption holds, until "--", which ends the options;
// its value is the rest after "=" or else the next word (whatever it looks
// like). "--help" and "-h" end the line at once. Refused: an option not in
// the table ("unknown option 'WORD'"), one that does not apply, a missing
// value, a value given to a flag, a repeated option. A null word reads as "".
Result<CommandLineEnd> LexCommandLine(int argc, const char* const argv[], int first,
                                      const std::vector<CommandOption>& options, const CommandLineSyntax& syntax,
                                      const OptionMeaning& optionMeaning, const OperandMeaning& operandMeaning);

// What a tool writes for a command line it refuses, with its line end: the
// one line of the reason and a pointer to the usage, so that the reason is
// the first and nearly the last thing on the screen:
// "PROGRAM: REASON\nTry 'PROGRAM --help'.\n".
std::string RefusedCommandLineText(std::string_view program, std::string_view reason);

// The argument between quotes, with control characters, quotes, backslashes
// and bytes above 126 written as \xNN: a message stays one line and can
// carry no terminal control sequence.
std::string QuotedArgument(std::string_view text);

// What "now" stands for in an instant argument: the start of the current
// hour (the first hour of a span), or the current second.
enum class NowMeans { StartOfHour, Second };

// An instant argument, UTC as a Julian Day: what core::ParseInstant takes,
// or YYYY-MM-DDThh (a whole hour, as a set's name gives its first hour), or
// "now" from the system clock (whose seconds since 1970 leave out leap
// seconds, as UTC days do). Refused with one line.
Result<long double> ParseInstantArgument(std::string_view text, NowMeans now);

// A leading "-" followed by a digit or "." starts a negative number, not an option.
bool LooksLikeOption(std::string_view arg);

// Whether two names stand for one file: the same name, or two regular
// files of the same device and inode (through links, "./x" and "x", hard
// links), or, where neither exists, the same folder (resolved) and the same
// last component. Reads no file's contents.
bool NameTheSameFile(const std::string& first, const std::string& second);

}  // namespace cli
