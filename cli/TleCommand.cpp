#include "cli/TleCommand.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "elements/SetRecord.h"
#include "cli/EphemCommand.h"
#include "io/Error.h"
#include "io/RuntimeError.h"
#include "fitting/Spans.h"
#include "cli/Subcommands.h"
#include "io/TextSink.h"
#include "core/Version.h"
#include "cli/SiteArguments.h"

namespace app {

namespace {

constexpr const char* Version = "moonkepler-tle " MOONKEPLER_VERSION;

// A plain decimal number of at most 40 characters (no exponent, NaN or infinity).
std::optional<long double> ReadReal(std::string_view text)
{
    if (!IsPlainDecimal(text) || text.size() > 40) return std::nullopt;
    const std::string copy(text);
    const long double value = std::strtold(copy.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Decimal digits only, within [low, high].
std::optional<long> ReadInteger(std::string_view text, long low, long high)
{
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (!IsDecimalDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// An instant as ParseInstant takes it, or YYYY-MM-DDThh (a whole hour), or
// "now": the start of the current hour, UTC (from the system clock, whose
// seconds since 1970 leave out leap seconds as UTC days do).
Result<astro::JulianDay> ParseTleInstant(std::string_view text)
{
    core::ParsedInstant result;
    if (text == "now") {
        const std::time_t seconds = std::time(nullptr);
        if (seconds == static_cast<std::time_t>(-1)) return Refused{"the system clock gives no time"};
        const long long hours = static_cast<long long>(seconds) / 3600 - (seconds % 3600 < 0 ? 1 : 0);
        return 2440587.5L + static_cast<long double>(hours) / 24.0L;
    }
    const std::size_t t = text.find('T');
    // The hour alone, as a set's name gives its first hour.
    const bool hourOnly = t != std::string_view::npos && t + 3 == text.size();
    const core::ParsedInstant instant =
        core::ParseInstant(hourOnly ? std::string(text) + ":00" : std::string(text));
    if (instant) return *instant.JulianDay;
    if (instant.Reason.rfind("not a Julian Day", 0) == 0)
        return Refused{"not a Julian Day, a calendar instant YYYY-MM-DD[Thh[:mm[:ss]]] or now"};
    return Refused{instant.Reason};
}

// ADDRESS:PORT, an IPv6 address in brackets; the address is passed to the
// resolver as it is (at most 253 characters, no blanks or controls).
bool ReadListenAddress(std::string_view text, std::string& host, int& port)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view address = text.substr(0, colon);
    const std::optional<long> number = ReadInteger(text.substr(colon + 1), 0, 65535);
    if (!number) return false;
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string_view::npos) {
        return false;
    }
    if (address.empty() || address.size() > 253) return false;
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    host = std::string(address);
    port = static_cast<int>(*number);
    return true;
}

TleParseResult Failure(std::string error)
{
    TleParseResult result;
    result.Error = std::move(error);
    return result;
}

// The options each subcommand takes, and whether they carry a value.
struct OptionRule {
    const char* Name;
    bool HasValue;
    bool Propagate, Check, Fit;
    bool Serve = false;
};
constexpr OptionRule OptionRules[] = {
    {"--ignore-checksums", false, true, true, false},
    {"--from", true, true, true, true},
    {"--to", true, true, true, true},
    {"--step", true, true, true, false},
    {"--table", true, false, true, true},
    {"--plot", true, false, true, true},
    {"--site", true, false, true, true},
    {"--frequency", true, false, true, false},
    {"--min-elevation", true, false, true, false},
    {"--span", true, false, false, true, true},
    {"--format", true, false, false, true},
    {"--number", true, false, false, true, true},
    {"--least-squares", false, false, false, true},
    {"--threads", true, false, true, true},
    {"--moon", true, false, true, true, true},
    {"--direction-only", false, false, false, true},
    {"--doppler", false, false, false, true},
    {"--listen", true, false, false, false, true},
    {"--cache-dir", true, false, false, false, true},
};

bool Applies(const OptionRule& rule, TleSubcommand subcommand)
{
    return (subcommand == TleSubcommand::Propagate && rule.Propagate) ||
           (subcommand == TleSubcommand::Check && rule.Check) || (subcommand == TleSubcommand::Fit && rule.Fit) ||
           (subcommand == TleSubcommand::Serve && rule.Serve);
}

const char* SubcommandName(TleSubcommand subcommand)
{
    switch (subcommand) {
    case TleSubcommand::Propagate: return "propagate";
    case TleSubcommand::Check: return "check";
    case TleSubcommand::Fit: return "fit";
    case TleSubcommand::Serve: return "serve";
    default: return "";
    }
}

// One option with its value; the reason when it does not parse.
std::optional<std::string> ApplyOption(const std::string& name, std::string_view value, TleRequest& request,
                                       bool& hasFromMinutes, bool& hasToMinutes, bool& hasStep)
{
    const std::string what = "option " + name + " " + QuotedArgument(value);
    const bool propagate = request.Subcommand == TleSubcommand::Propagate;
    if (name == "--ignore-checksums") {
        request.IgnoreChecksums = true;
    } else if (name == "--from" || name == "--to") {
        const bool from = name == "--from";
        if (propagate) {
            const std::optional<long double> minutes = ReadReal(value);
            if (!minutes) return what + ": not a plain decimal number of minutes from epoch";
            (from ? request.FromMinutes : request.ToMinutes) = *minutes;
            (from ? hasFromMinutes : hasToMinutes) = true;
        } else {
            const Result<astro::JulianDay> jd = ParseTleInstant(value);
            if (!jd) return what + ": " + jd.Reason();
            if (request.Subcommand == TleSubcommand::Fit && !fitting::HourOfJulianDay(static_cast<double>(*jd)))
                return what + ": the spans of a fit begin and end on a whole hour UTC within the years 1 to 9999";
            (from ? request.FromUtc : request.ToUtc) = *jd;
            (from ? request.HasFrom : request.HasTo) = true;
        }
    } else if (name == "--step") {
        const std::optional<long double> minutes = ReadReal(value);
        if (!minutes) return what + ": not a plain decimal number of minutes";
        if (!(*minutes > 0.0L) || *minutes > static_cast<long double>(sgp4::MaximumWindowMinutes))
            return what + ": the step must be above 0 and at most 1e9 minutes";
        (propagate ? request.StepMinutes : request.CheckStepMinutes) = *minutes;
        hasStep = true;
    } else if (name == "--table" || name == "--plot") {
        if (value.empty()) return "option " + name + " needs a file name";
        (name == "--table" ? request.TablePath : request.PlotPath) = std::string(value);
    } else if (name == "--site") {
        const Result<tracking::Station> station = ParseSite(value);
        if (!station) return "option --site: " + station.Reason();
        request.Site = *station;
    } else if (name == "--frequency" || name == "--min-elevation") {
        const Result<double> number = name == "--frequency" ? ParseFrequency(value) : ParseMinElevation(value);
        if (!number) return number.Reason();
        (name == "--frequency" ? request.FrequencyMHz : request.MinElevationDeg) = *number;
    } else if (name == "--span" && request.Subcommand == TleSubcommand::Serve) {
        // As fit takes it, but for calendar months: the feed's spans follow
        // each other at a fixed length.
        int hours = 0;
        try {
            hours = fitting::ParseSpanLength(std::string(value));
        } catch (const std::invalid_argument&) {
        }
        if (hours == 0) return what + ": the span is a number of days (N or Nd, 1 to 31) or hours (Nh, 1 to 744)";
        request.ServeSpanHours = hours;
    } else if (name == "--listen") {
        if (!ReadListenAddress(value, request.ListenHost, request.ListenPort))
            return what + ": the address is ADDRESS:PORT (127.0.0.1:8080, [::1]:0), port 0 to 65535";
    } else if (name == "--cache-dir") {
        if (value.empty()) return std::string("option --cache-dir needs a folder name");
        request.CacheDir = std::string(value);
    } else if (name == "--span") {
        try {
            request.SpanHours = fitting::ParseSpanLength(std::string(value));
            request.HasSpan = true;
        } catch (const std::invalid_argument&) {
            return what + ": the span is 'month', days from 1 to 31 (N or Nd) or hours from 1 to 744 (Nh)";
        }
    } else if (name == "--format") {
        if (value == "tle") {
            request.Format = sgp4::TextFormat::TwoLine;
        } else if (value == "amsat") {
            request.Format = sgp4::TextFormat::Amsat;
        } else if (value == "omm") {
            request.Format = sgp4::TextFormat::Omm;
        } else if (value == "json") {
            request.Format = sgp4::TextFormat::OmmJson;
        } else if (value == "csv") {
            request.Format = sgp4::TextFormat::OmmCsv;
        } else if (value == "kvn") {
            request.Format = sgp4::TextFormat::OmmKvn;
        } else {
            return what + ": the format is tle, amsat, omm, json, csv or kvn";
        }
    } else if (name == "--least-squares") {
        request.LeastSquaresOnly = true;
    } else if (name == "--threads") {
        const std::optional<long> threads = ReadInteger(value, 1, 1024);
        if (!threads) return what + ": the number of threads is 1 to 1024";
        request.Threads = static_cast<int>(*threads);
    } else if (name == "--moon") {
        const std::optional<tracking::MoonTheory> moon = tracking::ParseMoonTheory(value);
        if (!moon) return what + ": the Moon is series or elp";
        request.Moon = *moon;
    } else if (name == "--direction-only") {
        request.DirectionOnly = true;
    } else if (name == "--doppler") {
        request.Doppler = true;
    } else if (name == "--number") {
        const std::optional<long> number = ReadInteger(value, 0, 99999);
        if (!number) return what + ": the catalogue number is 0 to 99999";
        request.CatalogNumber = *number;
    }
    return std::nullopt;
}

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
    switch (request.Subcommand) {
    case TleSubcommand::Propagate:
        if (hasFromMinutes || hasToMinutes || hasStep) {
            if (!(hasFromMinutes && hasToMinutes && hasStep)) {
                return "options --from, --to and --step go together";
            }
            // The limits a window in a file keeps as well.
            const sgp4::PropagationWindow window{static_cast<double>(request.FromMinutes),
                                                 static_cast<double>(request.ToMinutes),
                                                 static_cast<double>(request.StepMinutes)};
            if (const std::optional<sgp4::WindowFault> fault = sgp4::CheckWindow(window)) {
                const char* option = fault->Field == sgp4::WindowField::Start  ? "--from"
                                     : fault->Field == sgp4::WindowField::Stop ? "--to"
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

// The last line of a run that cannot go on; when even that fails, the exit
// status still says it.
void WriteLastWords(TextSink& errors, const char* line, const char* detail = nullptr) noexcept
{
    try {
        if (detail == nullptr) {
            errors.Write(line);
        } else {
            errors.Write(std::string(line) + detail + "\n");
        }
    } catch (...) {
    }
}

}  // namespace

TleParseResult ParseTleArguments(int argc, const char* const argv[])
{
    TleParseResult result;
    TleRequest& request = result.Request;
    if (argc < 2 || argv[1] == nullptr) return Failure("no subcommand given (propagate, check, fit or serve)");
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        request.Subcommand = TleSubcommand::Help;
        result.Ok = true;
        return result;
    }
    if (first == "--version") {
        request.Subcommand = TleSubcommand::Version;
        result.Ok = true;
        return result;
    }
    if (first == "propagate") {
        request.Subcommand = TleSubcommand::Propagate;
    } else if (first == "check") {
        request.Subcommand = TleSubcommand::Check;
    } else if (first == "fit") {
        request.Subcommand = TleSubcommand::Fit;
    } else if (first == "serve") {
        request.Subcommand = TleSubcommand::Serve;
    } else {
        return Failure("unknown subcommand " + QuotedArgument(first) + " (propagate, check, fit or serve)");
    }

    bool hasFromMinutes = false, hasToMinutes = false, hasStep = false;
    std::vector<std::string_view> operands;
    std::vector<CommandOption> options;
    for (const OptionRule& rule : OptionRules) {
        CommandOption option;
        option.Name = rule.Name;
        option.TakesValue = rule.HasValue;
        option.Applies = Applies(rule, request.Subcommand);
        options.push_back(option);
    }
    CommandLineSyntax syntax;
    syntax.Context = SubcommandName(request.Subcommand);
    const Result<CommandLineEnd> lexed = LexCommandLine(
        argc, argv, 2, options, syntax,
        [&](const CommandOption& option, std::string_view value) {
            return ApplyOption(std::string(option.Name), value, request, hasFromMinutes, hasToMinutes, hasStep);
        },
        [&](std::string_view operand) -> std::optional<std::string> {
            operands.push_back(operand);
            return std::nullopt;
        });
    if (!lexed) return Failure(lexed.Reason());
    if (*lexed == CommandLineEnd::Help) {
        request.Subcommand = TleSubcommand::Help;
        result.Ok = true;
        return result;
    }
    if (std::optional<std::string> error = CheckRequest(request, hasFromMinutes, hasToMinutes, hasStep, operands))
        return Failure(std::move(*error));
    result.Ok = true;
    return result;
}

std::string TleUsage()
{
    return "usage: moonkepler-tle propagate [--from MIN --to MIN --step MIN] [--ignore-checksums] FILE...\n"
           "       moonkepler-tle check [--from INSTANT] [--to INSTANT] [--step MIN] [--table FILE.csv]\n"
           "                            [--plot FILE.svg] [--moon series|elp] [--threads N]\n"
           "                            [--site LAT,LON[,HEIGHT_M] [--frequency MHZ]\n"
           "                             [--min-elevation DEG]] [--ignore-checksums] FILE...\n"
           "       moonkepler-tle fit [--span month|N|Nd|Nh] [--format tle|amsat|omm|json|csv|kvn]\n"
           "                          [--number N] [--least-squares] [--threads N]\n"
           "                          [--table FILE.csv] [--plot FILE.svg] [--moon series|elp]\n"
           "                          [--direction-only | --doppler] [--site LAT,LON[,HEIGHT_M]]\n"
           "                          YEAR [MONTH] | --from INSTANT [--to INSTANT]\n"
           "       moonkepler-tle serve [--listen ADDRESS:PORT] [--span N|Nd|Nh] [--number N] [--cache-dir DIR]\n"
           "                            [--moon series|elp]\n"
           "       moonkepler-tle --help | --version\n"
           "Element sets for SGP4/SDP4 trackers. FILE holds two- or three-line sets, AMSAT\n"
           "sets, an OMM XML document or a moonkepler element file (yyyy.mon).\n"
           "  propagate  TEME position (km) and velocity (km/s) of every set, by minutes\n"
           "             from epoch: the window a verification-file set carries, else\n"
           "             0 to 1440 by 120\n"
           "  check      the error of every set against the Moon (--moon), by default\n"
           "             hourly over the window the set names (its month, or its span),\n"
           "             else seven days from its epoch; INSTANT is UTC, a Julian Day,\n"
           "             1992-04-12[T06[:30[:15]]] or now (the start of the current hour)\n"
           "  fit        least-squares Moon sets for the months of YEAR (or of MONTH), or\n"
           "             with --span for consecutive spans of N days (N or Nd, 1 to 31) or\n"
           "             N hours (Nh, 1 to 744); with --from, spans from that whole hour\n"
           "             until --to (the last one cut there), else one span; --span month\n"
           "             from --from needs 0h of a month's first day\n"
           "  serve      HTTP for trackers (default 127.0.0.1:8080; port 0: a free one):\n"
           "             /moon.tle, .2le, .amsat, .xml, .json, .csv, .kvn and\n"
           "             /gp.php?CATNR=N&FORMAT=F give the set whose span (--span 1d by\n"
           "             default, 7d, ...) holds now and the next one; ?at=INSTANT for\n"
           "             another instant; --cache-dir DIR keeps the fitted sets there\n"
           "  --ignore-checksums  a checksum that does not tally is a warning, not an error\n"
           "  --table FILE.csv    every sample: set,utc,error_deg,ra_error_deg,\n"
           "                      dec_error_deg,distance_error_km,range_rate_error_m_s,\n"
           "                      or with --site the station's columns after distance;\n"
           "                      last the truth, moon\n"
           "  --plot FILE.svg     a picture of the error of every set against time\n"
           "  --site LAT,LON[,HEIGHT_M]\n"
           "                      check: also the errors as this station sees them, over\n"
           "                      the samples with the Moon at or above --min-elevation\n"
           "                      DEG (-5..90, default 0): direction, range, range rate\n"
           "                      and with --frequency MHZ (0 < MHZ <= 300000) the echo's\n"
           "                      Doppler; geodetic latitude -90..90, east longitude\n"
           "                      -360..360 (deg), height -500..10000 m on WGS-84\n"
           "  --number N          catalogue number of fitted sets (default 99999)\n"
           "  --least-squares     plain least squares, without the reweighting that lowers\n"
           "                      each set's largest error\n"
           "  --threads N         fit (and sum the Moon's theory) on N threads (default:\n"
           "                      every core)\n"
           "  --moon series|elp   the Moon the sets are fitted to and measured against:\n"
           "                      elp, ELP 2000-82B (default), or series, the lunar\n"
           "                      series of moonkepler's reports\n"
           "  --direction-only    fit on the Moon's direction alone, the sets of before\n"
           "                      (their distance comes out up to 2% short)\n"
           "  --doppler           fit on the direction and the range rate of the sets'\n"
           "                      velocity output, for moonbounce Doppler (daily sets)\n"
           "                      By default spans of a day are fitted on the direction\n"
           "                      and the range, longer spans on the direction alone.\n"
           "  --site LAT,LON[,HEIGHT_M]\n"
           "                      fit the Moon as this station sees it (geodetic deg,\n"
           "                      east longitude, m above WGS-84) while it is above\n"
           "                      the horizon there; with --doppler its range rate too\n"
           "Exit status: 0 done, 1 output not written, 2 bad argument or input,\n"
           "3 a set stopped with a propagator error, 4 out of memory or an internal error,\n"
           "5 serve cannot listen.\n";
}

namespace {

// The exit status of each category of io::Error.
int ExitStatusOf(io::ErrorCategory category)
{
    switch (category) {
    case io::ErrorCategory::BadInput: return tle::ExitBadInput;
    case io::ErrorCategory::OutputFailed: return tle::ExitOutputFailed;
    case io::ErrorCategory::PropagationFailed: return tle::ExitPropagationFailed;
    }
    return tle::ExitNoResources;
}

// A console or file operation that failed: its line, when even that can be
// written, and status 1.
int ReportFailedOperation(TextSink& errors, const RuntimeError& error) noexcept
{
    try {
        errors.Write("moonkepler-tle: cannot " + error.Location + ": " + std::strerror(error.Code) + "\n");
    } catch (...) {
    }
    return ExitStatusOf(error.Category());
}

// The whole command on its two sinks, with the one handler of moonkepler-tle:
// every error ends here in its documented exit status and one line, and
// none escapes to std::terminate.
int RunTleCommandOn(int argc, const char* const argv[], TextSink& output, TextSink& errors)
{
    try {
        const TleParseResult parsed = ParseTleArguments(argc, argv);
        if (!parsed.Ok) {
            try {
                errors.Write("moonkepler-tle: " + parsed.Error + "\n" + TleUsage());
            } catch (const RuntimeError&) {
                // Nowhere left to report it; the status still says it.
            }
            return tle::ExitBadInput;
        }
        const TleRequest& request = parsed.Request;
        switch (request.Subcommand) {
        case TleSubcommand::Help:
            output.Write(TleUsage());
            return tle::ExitOk;
        case TleSubcommand::Version:
            output.Write(std::string(Version) + "\n");
            return tle::ExitOk;
        case TleSubcommand::Propagate: {
            tle::PropagateOptions options;
            options.Files = request.Files;
            options.IgnoreChecksums = request.IgnoreChecksums;
            options.HasWindow = request.HasMinuteWindow;
            options.FromMinutes = static_cast<double>(request.FromMinutes);
            options.ToMinutes = static_cast<double>(request.ToMinutes);
            options.StepMinutes = static_cast<double>(request.StepMinutes);
            return tle::RunPropagate(options, output, errors);
        }
        case TleSubcommand::Check: {
            tle::CheckOptions options;
            options.Files = request.Files;
            options.IgnoreChecksums = request.IgnoreChecksums;
            options.HasFrom = request.HasFrom;
            options.HasTo = request.HasTo;
            options.FromUtc = static_cast<double>(request.FromUtc);
            options.ToUtc = static_cast<double>(request.ToUtc);
            options.StepMinutes = static_cast<double>(request.CheckStepMinutes);
            options.Moon = request.Moon;
            options.Threads = static_cast<unsigned>(request.Threads);
            options.TablePath = request.TablePath;
            options.PlotPath = request.PlotPath;
            options.Site = request.Site;
            options.FrequencyMHz = request.FrequencyMHz.value_or(0.0);
            options.MinElevationDeg = request.MinElevationDeg.value_or(0.0);
            return tle::RunCheck(options, output, errors);
        }
        case TleSubcommand::Fit: {
            tle::FitOptions options;
            options.Year = request.Year;
            options.Month = request.Month;
            options.SpanHours = request.SpanHours;
            options.HasFrom = request.HasFrom;
            options.HasTo = request.HasTo;
            options.FromUtc = static_cast<double>(request.FromUtc);
            options.ToUtc = static_cast<double>(request.ToUtc);
            options.Format = request.Format;
            options.CatalogNumber = request.CatalogNumber;
            options.LeastSquaresOnly = request.LeastSquaresOnly;
            options.Threads = static_cast<unsigned>(request.Threads);
            options.Moon = request.Moon;
            options.DirectionOnly = request.DirectionOnly;
            options.Doppler = request.Doppler;
            options.Site = request.Site;
            options.TablePath = request.TablePath;
            options.PlotPath = request.PlotPath;
            return tle::RunFit(options, output, errors);
        }
        case TleSubcommand::Serve: {
            tle::ServeOptions options;
            options.Host = request.ListenHost;
            options.Port = request.ListenPort;
            options.SpanHours = request.ServeSpanHours;
            options.CatalogNumber = request.CatalogNumber;
            options.Moon = request.Moon;
            options.CacheFolder = request.CacheDir;
            options.ParseInstant = [](std::string_view text, double& utcJulianDay, std::string& reason) {
                const Result<astro::JulianDay> instant = ParseTleInstant(text);
                if (!instant) {
                    reason = instant.Reason();
                    return false;
                }
                utcJulianDay = static_cast<double>(*instant);
                return true;
            };
            return tle::RunServe(options, errors);
        }
        default:
            return tle::ExitBadInput;
        }
    } catch (const RuntimeError& error) {
        return ReportFailedOperation(errors, error);
    } catch (const io::Error& error) {
        // A fault found in the work, before it wrote anything: its line.
        try {
            errors.Write(std::string("moonkepler-tle: ") + error.what() + "\n");
            return ExitStatusOf(error.Category());
        } catch (const RuntimeError& failed) {
            return ReportFailedOperation(errors, failed);
        } catch (...) {
            WriteLastWords(errors, "moonkepler-tle: out of memory\n");
            return tle::ExitNoResources;
        }
    } catch (const std::bad_alloc&) {
        // One line without allocating: the message is a literal.
        WriteLastWords(errors, "moonkepler-tle: out of memory\n");
        return tle::ExitNoResources;
    } catch (const std::exception& error) {
        WriteLastWords(errors, "moonkepler-tle: internal error: ", error.what());
        return tle::ExitNoResources;
    } catch (...) {
        WriteLastWords(errors, "moonkepler-tle: internal error\n");
        return tle::ExitNoResources;
    }
}

}  // namespace

int RunTleCommand(int argc, const char* const argv[], int outputFd, int errorFd)
{
    try {
        FileSink output(outputFd, "write standard output");
        FileSink errors(errorFd, "write standard error");
        return RunTleCommandOn(argc, argv, output, errors);
    } catch (...) {
        // Not even the sinks could be made (out of memory): the status says it.
        return tle::ExitNoResources;
    }
}

}  // namespace app
