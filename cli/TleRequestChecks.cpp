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
std::optional<std::string> CheckOutputs(const std::string& tablePath, const std::string& plotPath,
                                        const std::vector<std::string>& inputs)
{
    // Either output may be left out, and an empty path means its option was not given, so the two
    // are compared only when both are set.
    if (!tablePath.empty() && !plotPath.empty() && NameTheSameFile(tablePath, plotPath)) {
        return "options --table and --plot name one file " + QuotedArgument(tablePath);
    }
    // The pairs hold references, so no path is copied. The table comes first, so when both outputs
    // clash with an input the message names --table.
    for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--table", tablePath},
                                       std::pair<const char*, const std::string&>{"--plot", plotPath}}) {
        if (path.empty()) continue;
        for (const std::string& input : inputs) {
            // An operand "-" is not compared as a path, so it never counts as a clash with an
            // output.
            if (input != "-" && NameTheSameFile(path, input)) {
                return std::string("option ") + option + " " + QuotedArgument(path) +
                       ": the file is one of the element-set inputs";
            }
        }
    }
    return std::nullopt;
}

// The options and operands together; the reason when they do not fit.
std::optional<std::string> CheckWholeRequest(TleRequest& request, const GivenOptions& given,
                                             const std::vector<std::string_view>& operands)
{
    // Tested ahead of the switch, so the rule holds for every subcommand.
    if (given.Dut1 && !request.IersPath.empty())
        return std::string("options --dut1 and --iers do not go together");
    switch (request.Subcommand) {
    case TleSubcommand::Propagate: {
        tle::PropagateRequest& propagate = request.Propagate;
        // One of the three is enough to demand the others: --from 0 --to 1440 without --step is
        // refused. With none of them HasWindow is left as it was.
        if (given.FromMinutes || given.ToMinutes || given.Step) {
            if (!(given.FromMinutes && given.ToMinutes && given.Step)) {
                return "options --from, --to and --step go together";
            }
            // The limits a window in a file keeps as well.
            const elements::PropagationWindow window{propagate.FromMinutes, propagate.ToMinutes,
                                                     propagate.StepMinutes};
            // The fault names a field of the window, which is turned back into the option the user
            // typed; a field that is neither Start nor Stop is reported as --step.
            if (const std::optional<elements::WindowFault> fault = elements::CheckWindow(window)) {
                const char* option = fault->Field == elements::WindowField::Start  ? "--from"
                                     : fault->Field == elements::WindowField::Stop ? "--to"
                                                                               : "--step";
                return std::string("option ") + option + ": " + fault->Reason;
            }
            // Reached only when CheckWindow found no fault.
            propagate.HasWindow = true;
        }
        if (operands.empty()) return "no element-set file given";
        for (const std::string_view operand : operands) propagate.Files.emplace_back(operand);
        return std::nullopt;
    }
    case TleSubcommand::Check: {
        tle::CheckRequest& check = request.Check;
        if (operands.empty()) return "no element-set file given";
        // Files must be filled before CheckOutputs is called below, since that list is what the
        // two outputs are compared with.
        for (const std::string_view operand : operands) check.Files.emplace_back(operand);
        // Equal instants pass here, unlike in fit, where --to has to be later than --from. With
        // only one bound given nothing is compared.
        if (check.HasFrom && check.HasTo && check.ToUtc < check.FromUtc) {
            return "option --to lies before --from";
        }
        // When both options are given without a site, the message names --frequency.
        if (!check.Site && (given.Frequency || given.MinElevation)) {
            return std::string("option ") + (given.Frequency ? "--frequency" : "--min-elevation") + " needs --site";
        }
        return CheckOutputs(check.TablePath, check.PlotPath, check.Files);
    }
    case TleSubcommand::Fit: {
        tle::FitRequest& fit = request.Fit;
        if (fit.DirectionOnly && fit.Doppler)
            return std::string("options --direction-only and --doppler do not go together");
        // From here on HasTo implies HasFrom, so the YEAR [MONTH] form below has neither.
        if (fit.HasTo && !fit.HasFrom) {
            return "option --to needs --from";
        }
        if (fit.HasFrom) {
            // The spans start at an instant: no year or month besides it, and
            // their length said outright.
            if (!operands.empty()) {
                return "give either YEAR [MONTH] or --from, not both";
            }
            if (!given.Span) {
                return "option --from needs --span (month, Nd or Nh)";
            }
            if (fit.HasTo && !(fit.ToUtc > fit.FromUtc)) {
                return "option --to must lie after --from";
            }
            // A fit reads no element-set operands in either form, so the list of inputs is empty
            // and only the two outputs are compared with each other.
            return CheckOutputs(fit.TablePath, fit.PlotPath, {});
        }
        if (operands.empty() || operands.size() > 2) {
            return operands.empty() ? "no year given" : "too many arguments: YEAR [MONTH]";
        }
        const std::optional<long> year = ReadInteger(operands[0], 1, 9999);
        if (!year) {
            return "bad year " + QuotedArgument(operands[0]) + ": a year from 1 to 9999";
        }
        // A missing month becomes 0, which the range 1 to 12 keeps a typed month from being:
        // "2024" gives Year 2024 and Month 0, while "2024 0" is refused.
        const std::optional<long> month = operands.size() == 2 ? ReadInteger(operands[1], 1, 12) : 0L;
        // This tests whether a value is present, not whether it is 0. The substituted 0 is
        // present, so a failure means a second operand exists and operands[1] may be read.
        if (!month) {
            return "bad month " + QuotedArgument(operands[1]) + ": a month from 1 to 12";
        }
        fit.Year = static_cast<int>(*year);
        fit.Month = static_cast<int>(*month);
        return CheckOutputs(fit.TablePath, fit.PlotPath, {});
    }
    case TleSubcommand::Serve:
        if (!operands.empty()) return std::string("serve takes no arguments, only options");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace cli
