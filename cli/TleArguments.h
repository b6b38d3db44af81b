#pragma once
// The pieces of moonkepler-tle's command line that its parser shares: the
// table of options (cli/TleOptions.cpp) with each value's meaning, and the
// checks of a whole request (cli/TleRequestChecks.cpp). For cli/ only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/Calendar.h"
#include "cli/CommandLine.h"
#include "cli/TleCommand.h"

namespace cli {

// An instant as core::ParseInstant takes it, or YYYY-MM-DDThh (a whole
// hour), or "now": the start of the current hour, UTC.
Result<astro::JulianDay> ParseTleInstant(std::string_view text);

// Decimal digits only, within [low, high].
std::optional<long> ReadInteger(std::string_view text, long low, long high);

// Which options a command line gave, where a record cannot tell it from a
// default: the whole-request checks need them.
struct GivenOptions {
    bool FromMinutes = false, ToMinutes = false, Step = false;  // propagate's window
    bool Span = false;                                          // fit --span
    bool Frequency = false, MinElevation = false;               // check, without --site
    bool Dut1 = false;
};

// One option's value read into the request: the reason when it does not
// parse. Each reader writes the records of every subcommand that takes it.
using OptionReader = std::optional<std::string> (*)(std::string_view value, TleRequest& request,
                                                    GivenOptions& given);

// The options each subcommand takes, whether they carry a value, and the
// reader of each.
struct OptionRule {
    const char* Name;
    bool HasValue;
    bool Propagate, Check, Fit, Serve;
    OptionReader Read;
};
// Its length here and in the table agree, or the table does not compile.
extern const OptionRule OptionRules[21];

bool Applies(const OptionRule& rule, TleSubcommand subcommand);

const char* SubcommandName(TleSubcommand subcommand);

// The outputs are two files, and neither is an input.
std::optional<std::string> CheckOutputs(const std::string& tablePath, const std::string& plotPath,
                                        const std::vector<std::string>& inputs);

// The options and operands together; the reason when they do not fit.
std::optional<std::string> CheckWholeRequest(TleRequest& request, const GivenOptions& given,
                                             const std::vector<std::string_view>& operands);

}  // namespace cli
