// moonkepler-tle's options: which subcommands take each, and what each value means.
#include "cli/TleArguments.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "sgp4/ElementSet.h"
#include "fitting/Spans.h"
#include "cli/SiteArguments.h"

namespace app {

namespace {

// A plain decimal number of at most 40 characters (no exponent, NaN or infinity).
std::optional<long double> ReadReal(std::string_view text)
{
    if (!IsPlainDecimal(text) || text.size() > 40) return std::nullopt;
    const std::string copy(text);
    const long double value = std::strtold(copy.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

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

Result<astro::JulianDay> ParseTleInstant(std::string_view text)
{
    return ParseInstantArgument(text, NowMeans::StartOfHour);
}

namespace {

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

}  // namespace

// The options each subcommand takes, and whether they carry a value.
extern const OptionRule OptionRules[] = {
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
            (from ? request.FromMinutes : request.ToMinutes) = static_cast<double>(*minutes);
            (from ? hasFromMinutes : hasToMinutes) = true;
        } else {
            const Result<astro::JulianDay> jd = ParseTleInstant(value);
            if (!jd) return what + ": " + jd.Reason();
            if (request.Subcommand == TleSubcommand::Fit && !fitting::HourOfJulianDay(static_cast<double>(*jd)))
                return what + ": the spans of a fit begin and end on a whole hour UTC within the years 1 to 9999";
            (from ? request.FromUtc : request.ToUtc) = static_cast<double>(*jd);
            (from ? request.HasFrom : request.HasTo) = true;
        }
    } else if (name == "--step") {
        const std::optional<long double> minutes = ReadReal(value);
        if (!minutes) return what + ": not a plain decimal number of minutes";
        if (!(*minutes > 0.0L) || *minutes > static_cast<long double>(sgp4::MaximumWindowMinutes))
            return what + ": the step must be above 0 and at most 1e9 minutes";
        (propagate ? request.StepMinutes : request.CheckStepMinutes) = static_cast<double>(*minutes);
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
        // As fit takes it, within the feed's windows: 1 to 72 hours from the
        // whole hour of a request.
        int hours = 0;
        try {
            hours = fitting::ParseSpanLength(std::string(value));
        } catch (const std::invalid_argument&) {
        }
        if (hours < 1 || hours > 72)
            return what + ": the window is a number of hours (Nh, 1 to 72) or days (N or Nd, 1 to 3)";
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

}  // namespace app
