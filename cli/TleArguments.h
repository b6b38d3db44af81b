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

// The options each subcommand takes, and whether they carry a value.
struct OptionRule {
    const char* Name;
    bool HasValue;
    bool Propagate, Check, Fit;
    bool Serve = false;
};
// Its length here and in the table agree, or the table does not compile.
extern const OptionRule OptionRules[21];

bool Applies(const OptionRule& rule, TleSubcommand subcommand);

const char* SubcommandName(TleSubcommand subcommand);

// One option with its value; the reason when it does not parse.
std::optional<std::string> ApplyOption(const std::string& name, std::string_view value, TleRequest& request,
                                       bool& hasFromMinutes, bool& hasToMinutes, bool& hasStep);

// The outputs are two files, and neither is an input.
std::optional<std::string> CheckOutputs(const TleRequest& request);

// The options and operands together; the reason when they do not fit.
std::optional<std::string> CheckRequest(TleRequest& request, bool hasFromMinutes, bool hasToMinutes, bool hasStep,
                                        const std::vector<std::string_view>& operands);

}  // namespace cli
