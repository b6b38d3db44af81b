// moonkepler-tle's options: which subcommands take each, and what each value means.
#include "cli/TleArguments.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "cli/CommandLine.h"
#include "sgp4/ElementSet.h"
#include "fitting/Spans.h"
#include "cli/SiteArguments.h"
#include "tracking/EarthRotation.h"

namespace cli {

namespace {

// A plain decimal number of at most 40 characters (no exponent, NaN or infinity).
std::optional<long double> ReadReal(std::string_view text)
{
    // The form is tested before the conversion because strtold alone would also take exponents,
    // hexadecimal, "inf" and "nan", and would stop quietly at trailing text.
    if (!core::IsPlainDecimal(text) || text.size() > 40) return std::nullopt;
    // A string_view need not end in a null character, which strtold needs, so the text is copied
    // first.
    const std::string copy(text);
    const long double value = std::strtold(copy.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// Decimal digits only, within [low, high].
std::optional<long> ReadInteger(std::string_view text, long low, long high)
{
    // Nine digits stay below 1,000,000,000, so the sum cannot overflow even a 32-bit long. Leading
    // zeros count towards the length: "0000000080" is refused although its value is small. A sign
    // fails the digit test below, so negative numbers are not read.
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (!core::IsDecimalDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

Result<astro::JulianDay> ParseTleInstant(std::string_view text)
{
    // The choice of StartOfHour agrees with ReadInstant below, which lets a fit's spans begin and
    // end on whole hours only.
    return ParseInstantArgument(text, NowMeans::StartOfHour);
}

namespace {

// ADDRESS:PORT, an IPv6 address in brackets; the address is passed to the
// resolver as it is (at most 253 characters, no blanks or controls).
bool ReadListenAddress(std::string_view text, std::string& host, int& port)
{
    // The last colon is the one before the port, so the colons of an IPv6 address stay in the
    // address part: "[::1]:0" splits into "[::1]" and "0".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view address = text.substr(0, colon);
    const std::optional<long> number = ReadInteger(text.substr(colon + 1), 0, 65535);
    if (!number) return false;
    // "[::1]" becomes "::1". The length test comes first because front and back need a character
    // to look at, and "[" alone must not match both ends. "[]" leaves an empty address, which is
    // refused below.
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string_view::npos) {
        // Without brackets the split is ambiguous: "::1:8080" could be port 8080 on ::1 or an
        // address with no port at all.
        return false;
    }
    if (address.empty() || address.size() > 253) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // count as controls.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    // The outputs are written after the last test, so a refused value leaves the host and port as
    // they were.
    host = std::string(address);
    port = static_cast<int>(*number);
    return true;
}

// The readers of the options' values.
using Reason = std::optional<std::string>;

// The common start of the messages about a bad value; callers append a colon and the reason.
std::string What(const char* name, std::string_view value) { return std::string("option ") + name + " " + QuotedArgument(value); }

// An instant for check and fit (UTC Julian Day); a fit's spans begin and end on whole hours.
Reason ReadInstant(const char* name, std::string_view value, const TleRequest& request, double& utc, bool& has)
{
    // On failure utc and has keep their old values; on success both are set, so that a given
    // instant can be told from a default one.
    const Result<astro::JulianDay> jd = ParseTleInstant(value);
    if (!jd) return What(name, value) + ": " + jd.Reason();
    // The subcommand must already stand in the request when the option values are read. This test,
    // ReadFromOrTo and the reader of --span choose by it. A check may begin or end within an hour;
    // a fit may not.
    if (request.Subcommand == TleSubcommand::Fit && !fitting::HourOfJulianDay(static_cast<double>(*jd)))
        return What(name, value) + ": the spans of a fit begin and end on a whole hour UTC within the years 1 to 9999";
    utc = static_cast<double>(*jd);
    has = true;
    return std::nullopt;
}

// --from and --to: minutes from epoch for propagate, instants for check and fit.
Reason ReadFromOrTo(const char* name, std::string_view value, TleRequest& request, GivenOptions& given)
{
    // The comparison goes through string_view to compare the characters; two const char pointers
    // would be compared as addresses.
    const bool from = std::string_view(name) == "--from";
    switch (request.Subcommand) {
    case TleSubcommand::Propagate: {
        // Propagate counts from the epoch of a set, so its ends are plain numbers, not dates. They
        // set the given flags, whereas the instants of the other subcommands set flags in their
        // own records.
        const std::optional<long double> minutes = ReadReal(value);
        if (!minutes) return What(name, value) + ": not a plain decimal number of minutes from epoch";
        (from ? request.Propagate.FromMinutes : request.Propagate.ToMinutes) = static_cast<double>(*minutes);
        (from ? given.FromMinutes : given.ToMinutes) = true;
        return std::nullopt;
    }
    case TleSubcommand::Check:
        return from ? ReadInstant(name, value, request, request.Check.FromUtc, request.Check.HasFrom)
                    : ReadInstant(name, value, request, request.Check.ToUtc, request.Check.HasTo);
    // Stands for fit. The option table gives --from and --to to propagate, check and fit, so this
    // relies on the options having been matched to the subcommand first; otherwise the value would
    // land in the fit's record.
    default:
        return from ? ReadInstant(name, value, request, request.Fit.FromUtc, request.Fit.HasFrom)
                    : ReadInstant(name, value, request, request.Fit.ToUtc, request.Fit.HasTo);
    }
}

// A file name that is not empty.
Reason ReadPath(const char* name, std::string_view value, std::string& path)
{
    // Nothing but an empty name is refused here; whether the file exists or can be opened is not
    // tested at this point.
    if (value.empty()) return std::string("option ") + name + " needs a file name";
    path = std::string(value);
    return std::nullopt;
}

// The keywords of --format, matched exactly, so "TLE" is refused. The message of that option
// spells out the same list and has to change with it.
const std::pair<std::string_view, elements::TextFormat> Formats[] = {
    {"tle", elements::TextFormat::TwoLine}, {"amsat", elements::TextFormat::Amsat},
    {"omm", elements::TextFormat::Omm},     {"json", elements::TextFormat::OmmJson},
    {"csv", elements::TextFormat::OmmCsv},  {"kvn", elements::TextFormat::OmmKvn},
};

}  // namespace

// The options each subcommand takes (propagate, check, fit, serve), whether
// they carry a value, and what each value means.
extern const OptionRule OptionRules[] = {
    {"--ignore-checksums", false, true, true, false, false,
     [](std::string_view, TleRequest& request, GivenOptions&) -> Reason {
         // Both records are written without asking which subcommand runs. Other shared options
         // below do the same, so a subcommand added to such an option's row also needs its record
         // written in the reader.
         request.Propagate.IgnoreChecksums = request.Check.IgnoreChecksums = true;
         return std::nullopt;
     }},
    {"--from", true, true, true, true, false,
     [](std::string_view value, TleRequest& request, GivenOptions& given) {
         return ReadFromOrTo("--from", value, request, given);
     }},
    {"--to", true, true, true, true, false,
     [](std::string_view value, TleRequest& request, GivenOptions& given) {
         return ReadFromOrTo("--to", value, request, given);
     }},
    {"--step", true, true, true, false, false,
     [](std::string_view value, TleRequest& request, GivenOptions& given) -> Reason {
         const std::optional<long double> minutes = ReadReal(value);
         if (!minutes) return What("--step", value) + ": not a plain decimal number of minutes";
         // Zero is refused with the negative numbers, since a step of 0 would not advance through
         // the window. The bound comes from MaximumWindowMinutes but the message writes it out as
         // 1e9, so the two must be changed together.
         if (!(*minutes > 0.0L) || *minutes > static_cast<long double>(elements::MaximumWindowMinutes))
             return What("--step", value) + ": the step must be above 0 and at most 1e9 minutes";
         request.Propagate.StepMinutes = request.Check.StepMinutes = static_cast<double>(*minutes);
         // The flag records that the step was given, which the value alone could not show if it
         // equals the default.
         given.Step = true;
         return std::nullopt;
     }},
    {"--table", true, false, true, true, false,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         // The check's record is filled first and then copied to the fit's, so an empty name
         // returns before either is changed.
         if (Reason error = ReadPath("--table", value, request.Check.TablePath)) return error;
         request.Fit.TablePath = request.Check.TablePath;
         return std::nullopt;
     }},
    {"--plot", true, false, true, true, false,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         if (Reason error = ReadPath("--plot", value, request.Check.PlotPath)) return error;
         request.Fit.PlotPath = request.Check.PlotPath;
         return std::nullopt;
     }},
    {"--site", true, false, true, true, false,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         const Result<tracking::Station> station = ParseSite(value);
         // The parser's reason does not stand alone here: the option's name is put before it, but
         // not the value as What would do.
         if (!station) return "option --site: " + station.Reason();
         request.Check.Site = request.Fit.Site = *station;
         return std::nullopt;
     }},
    {"--frequency", true, false, true, false, false,
     [](std::string_view value, TleRequest& request, GivenOptions& given) -> Reason {
         const Result<double> frequency = ParseFrequency(value);
         // The reason is passed on unchanged, so the wording of ParseFrequency is the whole
         // message; --min-elevation does the same with its parser.
         if (!frequency) return frequency.Reason();
         request.Check.FrequencyMHz = *frequency;
         given.Frequency = true;
         return std::nullopt;
     }},
    {"--min-elevation", true, false, true, false, false,
     [](std::string_view value, TleRequest& request, GivenOptions& given) -> Reason {
         const Result<double> elevation = ParseMinElevation(value);
         if (!elevation) return elevation.Reason();
         request.Check.MinElevationDeg = *elevation;
         given.MinElevation = true;
         return std::nullopt;
     }},
    {"--span", true, false, false, true, true,
     [](std::string_view value, TleRequest& request, GivenOptions& given) -> Reason {
         int hours = 0;
         try {
             hours = fitting::ParseSpanLength(std::string(value));
         } catch (const std::invalid_argument&) {
             // A refused text becomes -1, so that it meets the range tests below, where each
             // subcommand has its own message. Zero is kept apart from it: a fit lets 0 through,
             // serve does not.
             hours = -1;
         }
         if (request.Subcommand == TleSubcommand::Serve) {
             // As fit takes it, within the feed's windows: 1 to 72 hours from
             // the whole hour of a request.
             if (hours < 1 || hours > 72)
                 return What("--span", value) +
                        ": the window is a number of hours (Nh, 1 to 72) or days (N or Nd, 1 to 3)";
             // A span of 96 hours is good for a fit but has been refused by now for serve, whose
             // limit is 72. No given flag is set on this path.
             request.Serve.SpanHours = hours;
             return std::nullopt;
         }
         // Only the failure value is tested here; the upper limit is left to ParseSpanLength. The
         // two limits in the message agree: 31 days of 24 hours are 744 hours.
         if (hours < 0)
             return What("--span", value) +
                    ": the span is 'month', days from 1 to 31 (N or Nd) or hours from 1 to 744 (Nh)";
         request.Fit.SpanHours = hours;
         given.Span = true;
         return std::nullopt;
     }},
    {"--format", true, false, false, true, false,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         for (const auto& [name, format] : Formats) {
             if (value == name) {
                 request.Fit.Format = format;
                 return std::nullopt;
             }
         }
         return What("--format", value) + ": the format is tle, amsat, omm, json, csv or kvn";
     }},
    {"--number", true, false, false, true, true,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         // The top value is the largest that the five digits of the catalogue number field in a
         // two-line set can hold.
         const std::optional<long> number = ReadInteger(value, 0, 99999);
         if (!number) return What("--number", value) + ": the catalogue number is 0 to 99999";
         request.Fit.CatalogNumber = request.Serve.CatalogNumber = *number;
         return std::nullopt;
     }},
    {"--least-squares", false, false, false, true, false,
     [](std::string_view, TleRequest& request, GivenOptions&) -> Reason {
         request.Fit.LeastSquaresOnly = true;
         return std::nullopt;
     }},
    {"--threads", true, false, true, true, false,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         // The range keeps 0 out and makes the later cast to unsigned lossless.
         const std::optional<long> threads = ReadInteger(value, 1, 1024);
         if (!threads) return What("--threads", value) + ": the number of threads is 1 to 1024";
         request.Check.Threads = request.Fit.Threads = static_cast<unsigned>(*threads);
         return std::nullopt;
     }},
    {"--moon", true, false, true, true, true,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         const std::optional<tracking::MoonTheory> moon = tracking::ParseMoonTheory(value);
         if (!moon) return What("--moon", value) + ": the Moon is series or elp";
         // One choice goes to the three records, so whichever subcommand runs sees the same Moon.
         request.Check.Moon = request.Fit.Moon = request.Serve.Moon = *moon;
         return std::nullopt;
     }},
    {"--direction-only", false, false, false, true, false,
     [](std::string_view, TleRequest& request, GivenOptions&) -> Reason {
         request.Fit.DirectionOnly = true;
         return std::nullopt;
     }},
    {"--doppler", false, false, false, true, false,
     [](std::string_view, TleRequest& request, GivenOptions&) -> Reason {
         request.Fit.Doppler = true;
         return std::nullopt;
     }},
    {"--listen", true, false, false, false, true,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         // The reader writes straight into the record, which is sound because ReadListenAddress
         // leaves both fields alone when it returns false.
         if (!ReadListenAddress(value, request.Serve.Host, request.Serve.Port))
             return What("--listen", value) + ": the address is ADDRESS:PORT (127.0.0.1:8080, [::1]:0), port 0 to 65535";
         return std::nullopt;
     }},
    {"--cache-dir", true, false, false, false, true,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         // ReadPath is not used here because its message speaks of a file name.
         if (value.empty()) return std::string("option --cache-dir needs a folder name");
         request.Serve.CacheFolder = std::string(value);
         return std::nullopt;
     }},
    {"--dut1", true, false, true, true, true,
     [](std::string_view value, TleRequest& request, GivenOptions& given) -> Reason {
         const std::optional<long double> seconds = ReadReal(value);
         // ReadReal's empty result is tested first, since the second half reads the value. Both
         // ends of the range are accepted: "0.25" is stored in the three records, "1.5" is
         // refused. The message writes the bounds out, so it has to follow MaxUt1MinusUtcSeconds.
         if (!seconds || !(std::fabs(static_cast<double>(*seconds)) <= tracking::MaxUt1MinusUtcSeconds))
             return What("--dut1", value) + ": UT1 - UTC is a plain decimal number of seconds from -1 to 1";
         request.Check.Ut1.Seconds = request.Fit.Ut1.Seconds = request.Serve.Dut1Seconds = static_cast<double>(*seconds);
         // Needed because 0 is a valid difference: the flag tells a given 0 from no option at all.
         given.Dut1 = true;
         return std::nullopt;
     }},
    {"--iers", true, false, true, true, true,
     [](std::string_view value, TleRequest& request, GivenOptions&) -> Reason {
         // Check and fit share the path in the request itself; serve has its own field, filled by
         // the copy below.
         if (Reason error = ReadPath("--iers", value, request.IersPath)) return error;
         request.Serve.IersPath = request.IersPath;
         return std::nullopt;
     }},
};

// Compares the subcommand with the four flags that follow the value flag in a table row. The row
// of --span, for instance, reads true, false, false, true, true: it takes a value and applies to
// fit and serve. None, Help and Version match no flag, so no option applies to them. A new
// subcommand needs a column in the table and a term here.
bool Applies(const OptionRule& rule, TleSubcommand subcommand)
{
    return (subcommand == TleSubcommand::Propagate && rule.Propagate) ||
           (subcommand == TleSubcommand::Check && rule.Check) || (subcommand == TleSubcommand::Fit && rule.Fit) ||
           (subcommand == TleSubcommand::Serve && rule.Serve);
}

// None, Help and Version give an empty string, not a null pointer. The results are string
// literals, so callers need not free or copy them.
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

}  // namespace cli
