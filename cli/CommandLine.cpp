/*
 * Splits a tool's argument list into options and operands, reads instants, words refusals and
 * compares file names. LexCommandLine walks the words once and passes each to the tool's
 * callbacks, which hold what it means; the first refusal ends the walk, so callbacks may already
 * have taken earlier words by then. Refusals travel back as one-line reasons in a Result, and text
 * the user typed passes through QuotedArgument before it enters the lexer's own messages.
 */
#include "cli/CommandLine.h"

#include "core/Units.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <set>

namespace cli {

std::string RefusedCommandLineText(std::string_view program, std::string_view reason)
{
    return std::string(program) + ": " + std::string(reason) + "\nTry '" + std::string(program) + " --help'.\n";
}

std::string QuotedArgument(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string quoted = "'";
    for (const char c : text) {
        // Plain char may be signed; as a negative number a byte above 127 would give a wrong index
        // into Hex. A line feed, 0x0a, becomes \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '\'' || c == '\\') {
            quoted += "\\x";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 0x0f];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

Result<long double> ParseInstantArgument(std::string_view text, NowMeans now)
{
    if (text == "now") {
        const std::time_t seconds = std::time(nullptr);
        if (seconds == static_cast<std::time_t>(-1)) return Refused{"the system clock gives no time"};
        if (now == NowMeans::Second) return static_cast<long double>(core::UnixEpochJulianDay) + static_cast<long double>(seconds) / 86400.0L;
        // Integer division rounds toward zero, so a time before 1970 within an hour needs one
        // less: -1 s gives 0 - 1 = -1, the hour that contains it, while -3600 s divides evenly and
        // stays -1.
        const long long hours = static_cast<long long>(seconds) / 3600 - (seconds % 3600 < 0 ? 1 : 0);
        return static_cast<long double>(core::UnixEpochJulianDay) + static_cast<long double>(hours) / 24.0L;
    }
    const std::size_t t = text.find('T');
    // True when exactly two characters follow the T, as in 2025-03-04T07, which is parsed as
    // 2025-03-04T07:00. Whether they are digits is left to core::ParseInstant.
    const bool hourOnly = t != std::string_view::npos && t + 3 == text.size();
    const core::ParsedInstant instant =
        core::ParseInstant(hourOnly ? std::string(text) + ":00" : std::string(text));
    if (instant) return *instant.JulianDay;
    // The parser's own reason cannot mention the forms added here, so it is replaced. The match is
    // on its opening words; any other wording passes through unchanged.
    if (instant.Reason.rfind("not a Julian Day", 0) == 0)
        return Refused{"not a Julian Day, a calendar instant YYYY-MM-DD[Thh[:mm[:ss]]] or now"};
    return Refused{instant.Reason};
}

bool LooksLikeOption(std::string_view arg)
{
    // A lone "-" is too short to be an option and so counts as an operand.
    return arg.size() >= 2 && arg[0] == '-' && !core::IsDecimalDigit(arg[1]) && arg[1] != '.';
}

Result<CommandLineEnd> LexCommandLine(int argc, const char* const argv[], int first,
                                      const std::vector<CommandOption>& options, const CommandLineSyntax& syntax,
                                      const OptionMeaning& optionMeaning, const OperandMeaning& operandMeaning)
{
    bool optionsEnded = false;
    // A name enters only after its value has been found, so a repeated option that also lacks its
    // value is refused for the missing value.
    std::set<std::string_view> given;
    for (int i = first; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        // Once "--" has been seen, even --help or a second "--" goes to operandMeaning.
        if (optionsEnded || !LooksLikeOption(arg)) {
            if (std::optional<std::string> reason = operandMeaning(arg)) return Refused{std::move(*reason)};
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Reached only if no earlier word was refused; words after it are not looked at.
        if (arg == "--help" || arg == "-h") return CommandLineEnd::Help;
        const std::size_t equals = arg.find('=');
        // Without "=", equals is npos and the name is the whole word.
        const std::string_view name = arg.substr(0, equals);
        const CommandOption* option = nullptr;
        for (const CommandOption& o : options) {
            if (name == o.Name) option = &o;
        }
        if (option == nullptr || (!option->TakesValue && equals != std::string_view::npos && syntax.ValueOnFlagIsUnknown))
            return Refused{"unknown option " + QuotedArgument(arg)};
        // The name matches a table entry by now, so it can stand in messages unquoted.
        const std::string named = "option " + std::string(name);
        if (!option->Applies) return Refused{named + " does not apply to " + std::string(syntax.Context)};
        std::string_view value;
        if (option->TakesValue) {
            if (equals != std::string_view::npos) {
                // "--name=" counts as a value that is empty, not as a missing one.
                value = arg.substr(equals + 1);
            } else if (i + 1 < argc && argv[i + 1] != nullptr) {
                // Advancing i keeps the loop from reading the value again as a word of its own.
                value = argv[++i];
            } else {
                return Refused{named + " needs " + option->ValueName};
            }
        } else if (equals != std::string_view::npos) {
            return Refused{named + " takes no value"};
        }
        // A repeated option is refused: which of the two was meant is unknown.
        if (!given.insert(option->Name).second && !option->Repeatable) return Refused{named + " given twice"};
        if (std::optional<std::string> reason = optionMeaning(*option, value)) return Refused{std::move(*reason)};
    }
    return CommandLineEnd::Words;
}

namespace {

// The folder of a name resolved (links, "..") and its last component; the
// name itself when the folder does not resolve.
std::string ResolvedName(const std::string& name)
{
    // Only the folder is resolved, since realpath fails for a file that does not exist yet. "x"
    // gets the folder "." and "/x" gets "/".
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) return name;
    std::string text = resolved;
    // Given a null buffer, realpath allocates the result, which is the caller's to free once
    // copied.
    std::free(resolved);
    // The root already ends in a slash; "/x" must not turn into "//x".
    return text + (text == "/" ? "" : "/") + last;
}

}  // namespace

bool NameTheSameFile(const std::string& first, const std::string& second)
{
    // Comes before the test for devices, so /dev/stdout named twice does count as one file.
    if (first == second) return true;
    struct stat a {}, b {};
    // stat follows links, so a link and its target report the same device and inode. A name that
    // stat fails on is treated as not existing.
    const bool hasFirst = ::stat(first.c_str(), &a) == 0, hasSecond = ::stat(second.c_str(), &b) == 0;
    // Devices and pipes (/dev/stdout and /dev/stderr on one terminal) are
    // told apart by name only: writing them replaces nothing.
    if (hasFirst && hasSecond && (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode))) return false;
    if (hasFirst && hasSecond) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (hasFirst != hasSecond) return false;
    // With neither file present there is no inode to compare, so the resolved names decide: "x"
    // and "./x" both become the current folder plus "/x".
    return ResolvedName(first) == ResolvedName(second);
}

}  // namespace cli
