// The option lexer both command lines share, and the one error type with its
// categories: which words become options, values and operands, and which
// are refused with which line.

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "elements/ElementSetText.h"
#include "io/Error.h"
#include "io/RuntimeError.h"

namespace {

// What the lexer handed on, one entry a word ("--name=value" or "operand"),
// or "refused: reason", or "help".
std::vector<std::string> Lex(std::vector<const char*> words, bool valueOnFlagIsUnknown = false)
{
    // One option for each behaviour under test. The three booleans say, in order, whether the
    // option takes a value, whether it applies to this command and whether it may be given more
    // than once; the last text completes the line "needs ..." when the value is missing.
    const std::vector<cli::CommandOption> table = {
        {"--flag", false, true, false, "a value"},
        {"--value", true, true, false, "a number"},
        {"--many", true, true, true, "a value"},
        {"--elsewhere", false, false, false, "a value"},
    };
    cli::CommandLineSyntax syntax;
    syntax.Context = "check";
    syntax.ValueOnFlagIsUnknown = valueOnFlagIsUnknown;
    // The lexer is told to start at index 1, so a program name has to fill index 0 or the first
    // word under test would be skipped.
    words.insert(words.begin(), "tool");
    std::vector<std::string> seen;
    const cli::Result<cli::CommandLineEnd> lexed = cli::LexCommandLine(
        static_cast<int>(words.size()), words.data(), 1, table, syntax,
        [&](const cli::CommandOption& option, std::string_view value) -> std::optional<std::string> {
            // A returned text stops the lexing and becomes the reason as it stands; nullopt lets
            // it go on to the next word.
            if (value == "bad") return "option " + std::string(option.Name) + ": bad value";
            // A flag arrives with an empty value, so "--flag" is recorded as "--flag=".
            seen.push_back(std::string(option.Name) + "=" + std::string(value));
            return std::nullopt;
        },
        [&](std::string_view operand) -> std::optional<std::string> {
            if (operand == "stop") return std::string("operand refused");
            seen.emplace_back(operand);
            return std::nullopt;
        });
    // Appended after the words already handed on, so a case also shows how far the lexer came
    // before it refused.
    if (!lexed) seen.push_back("refused: " + lexed.Reason());
    if (lexed && *lexed == cli::CommandLineEnd::Help) seen.push_back("help");
    return seen;
}

using Words = std::vector<const char*>;
using Seen = std::vector<std::string>;

TEST(CommandLineLexer, SplitsOptionsValuesAndOperandsInOrder)
{
    // The first "=" splits name from value, so "--value=1=2" yields the value "1=2", and
    // "--value=" an empty value rather than a missing one. A null word counts as an empty operand.
    // Help ends the lexing at once: "--bogus" after "-h" is not refused.
    const struct {
        Words words;
        Seen seen;
    } cases[] = {
        {{"a", "--flag", "--value", "1", "b"}, {"a", "--flag=", "--value=1", "b"}},
        {{"--value=1=2"}, {"--value=1=2"}},
        {{"--value="}, {"--value="}},
        {{"--value", "--flag"}, {"--value=--flag"}},  // the next word is the value, whatever it looks like
        {{"-5", "-.5", "-"}, {"-5", "-.5", "-"}},      // numbers and "-" are operands
        {{"--", "--flag", "-h"}, {"--flag", "-h"}},     // "--" ends the options
        {{"a", nullptr, "b"}, {"a", "", "b"}},
        {{"--many", "x", "--many=y"}, {"--many=x", "--many=y"}},
        {{"a", "-h", "--bogus"}, {"a", "help"}},
        {{"--help"}, {"help"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lex(c.words), c.seen) << c.words.size();
}

TEST(CommandLineLexer, RefusesWithOneLineAtTheFirstFault)
{
    // The cases with two faults fix the order: "stop" is refused by its handler before "--bogus"
    // is looked at, so only the first fault is reported.
    const struct {
        Words words;
        Seen seen;
    } cases[] = {
        {{"--bogus=1"}, {"refused: unknown option '--bogus=1'"}},
        {{"--help=1"}, {"refused: unknown option '--help=1'"}},
        {{"--elsewhere"}, {"refused: option --elsewhere does not apply to check"}},
        {{"a", "--value"}, {"a", "refused: option --value needs a number"}},
        {{"--flag=1"}, {"refused: option --flag takes no value"}},
        {{"--value", "1", "--value", "2"}, {"--value=1", "refused: option --value given twice"}},
        {{"--value", "bad", "--bogus"}, {"refused: option --value: bad value"}},
        {{"stop", "--bogus"}, {"refused: operand refused"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lex(c.words), c.seen) << c.words[0];
    // With ValueOnFlagIsUnknown set, the same word is refused as an unknown option, quoted whole
    // with its value.
    EXPECT_EQ(Lex({"--flag=1"}, true), Seen{"refused: unknown option '--flag=1'"});
}

TEST(ErrorCategories, EachErrorKeepsItsTextAndNamesItsCategory)
{
    // The category follows from the code: 28 counts as failed output, InvalidNumberError as bad
    // input.
    const io::RuntimeError full(28, "WriteElementFile");
    EXPECT_STREQ(full.what(), "Runtime error 28 at WriteElementFile.");
    EXPECT_EQ(io::RuntimeErrorText(full), "Runtime error 28 at WriteElementFile.");
    EXPECT_EQ(full.Category(), io::ErrorCategory::OutputFailed);
    EXPECT_EQ(io::RuntimeError(io::InvalidNumberError, "ReadYear").Category(), io::ErrorCategory::BadInput);

    const elements::ElementSetError bad("a.tle", 3, "inclination", "not a number");
    EXPECT_STREQ(bad.what(), "a.tle:3: inclination: not a number");
    EXPECT_EQ(bad.Category(), io::ErrorCategory::BadInput);
    EXPECT_EQ(bad.Line(), 3);
}

}  // namespace
