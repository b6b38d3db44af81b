// The checks of a whole moonkepler-tle request: options that go together, operands, outputs against inputs.
#include "cli/TleArguments.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "sgp4/ElementSet.h"

namespace cli {

// The outputs are two files, and neither is an input: an output written
// over an element-set file would replace the user's sets.
std::optional<std::string> CheckOutputs(const TleRequest& request)
{
    if (!request.TablePath.empty() && !request.PlotPath.empty() &&
        NameTheSameFile(request.TablePath, request.PlotPath)) {
        return "options --table and --plot name one file " + QuotedArgument(request.TablePath);
    }
    for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--table", request.TablePath},
                                       std::pair<const char*, const std::string&>{"--plot", request.PlotPath}}) {
        if (path.empty()) continue;
        for (const std::string& input : request.Files) {
            if (input != "-" && NameTheSameFile(path, input)) {
                return std::string("option ") + option + " " + QuotedArgument(path) +
                       ": the file is one of the element-set inputs";
            }
        }
    }
    return std::nullopt;
}

// The options and operands together; the reason when they do not fit.
std::optional<std::string> CheckRequest(TleRequest& request, bool hasFromMinutes, bool hasToMinutes, bool hasStep,
                                        const std::vector<std::string_view>& operands)
{
    if (request.Dut1Seconds && !request.IersPath.empty())
        return std::string("options --dut1 and --iers do not go together");
    switch (request.Subcommand) {
    case TleSubcommand::Propagate:
        if (hasFromMinutes || hasToMinutes || hasStep) {
            if (!(hasFromMinutes && hasToMinutes && hasStep)) {
                return "options --from, --to and --step go together";
            }
            // The limits a window in a file keeps as well.
            const elements::PropagationWindow window{request.FromMinutes, request.ToMinutes, request.StepMinutes};
            if (const std::optional<elements::WindowFault> fault = elements::CheckWindow(window)) {
                const char* option = fault->Field == elements::WindowField::Start  ? "--from"
                                     : fault->Field == elements::WindowField::Stop ? "--to"
                                                                               : "--step";
                return std::string("option ") + option + ": " + fault->Reason;
            }
            request.HasMinuteWindow = true;
        }
        [[fallthrough]];
    case TleSubcommand::Check:
        if (operands.empty()) {
            return "no element-set file given";
        }
        for (const std::string_view operand : operands) request.Files.emplace_back(operand);
        if (request.Subcommand == TleSubcommand::Check) {
            if (request.HasFrom && request.HasTo && request.ToUtc < request.FromUtc) {
                return "option --to lies before --from";
            }
            if (!request.Site && (request.FrequencyMHz || request.MinElevationDeg)) {
                return std::string("option ") + (request.FrequencyMHz ? "--frequency" : "--min-elevation") +
                       " needs --site";
            }
            if (std::optional<std::string> error = CheckOutputs(request)) return error;
        }
        return std::nullopt;
    case TleSubcommand::Fit: {
        if (request.HasTo && !request.HasFrom) {
            return "option --to needs --from";
        }
        if (request.HasFrom) {
            // The spans start at an instant: no year or month besides it, and
            // their length said outright.
            if (!operands.empty()) {
                return "give either YEAR [MONTH] or --from, not both";
            }
            if (!request.HasSpan) {
                return "option --from needs --span (month, Nd or Nh)";
            }
            if (request.HasTo && !(request.ToUtc > request.FromUtc)) {
                return "option --to must lie after --from";
            }
            return CheckOutputs(request);
        }
        if (operands.empty() || operands.size() > 2) {
            return operands.empty() ? "no year given" : "too many arguments: YEAR [MONTH]";
        }
        const std::optional<long> year = ReadInteger(operands[0], 1, 9999);
        if (!year) {
            return "bad year " + QuotedArgument(operands[0]) + ": a year from 1 to 9999";
        }
        const std::optional<long> month = operands.size() == 2 ? ReadInteger(operands[1], 1, 12) : 0L;
        if (!month) {
            return "bad month " + QuotedArgument(operands[1]) + ": a month from 1 to 12";
        }
        request.Year = static_cast<int>(*year);
        request.Month = static_cast<int>(*month);
        if (request.DirectionOnly && request.Doppler)
            return std::string("options --direction-only and --doppler do not go together");
        return CheckOutputs(request);
    }
    case TleSubcommand::Serve:
        if (!operands.empty()) return std::string("serve takes no arguments, only options");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace cli
