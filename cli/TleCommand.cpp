// moonkepler-tle: the command line read into a request, its usage text, and the run of each subcommand.
#include "cli/TleCommand.h"

#include <cstring>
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
#include "tle/Subcommands.h"
#include "feed/Serve.h"
#include "io/TextSink.h"
#include "core/Version.h"
#include "cli/SiteArguments.h"
#include "cli/TleArguments.h"

namespace cli {

namespace {

// The two literals are joined at compile time, so MOONKEPLER_VERSION has to expand to a string
// literal. The newline is added where the text is printed.
constexpr const char* Version = "moonkepler-tle " MOONKEPLER_VERSION;

// The last line of a run that cannot go on; when even that fails, the exit
// status still says it.
void WriteLastWords(io::TextSink& errors, const char* line, const char* detail = nullptr) noexcept
{
    // The function is noexcept, so an exception leaving it would end the process through
    // std::terminate before the exit status could be returned. Hence the handler that swallows
    // everything.
    try {
        if (detail == nullptr) {
            // No text is joined on this branch, which matters after std::bad_alloc. The line must
            // bring its own newline, since only the branch with a detail adds one.
            errors.Write(line);
        } else {
            errors.Write(std::string(line) + detail + "\n");
        }
    } catch (...) {
    }
}

}  // namespace

// The subcommand is settled first, because it decides which options apply. The lexer then walks
// the remaining words and each option's reader writes into the request, and last the options and
// operands are judged together. Ok is set only just before a successful return; every other way
// out is a Refused reason. The request is a reference into the result, so what the readers write
// is what the caller receives.
TleParseResult ParseTleArguments(int argc, const char* const argv[])
{
    TleParseResult result;
    TleRequest& request = result.Request;
    // The count is tested before argv[1] is touched, and the null test is needed because a
    // string_view must not be built from a null pointer.
    if (argc < 2 || argv[1] == nullptr) return Refused{"no subcommand given (propagate, check, fit or serve)"};
    const std::string_view first = argv[1];
    // Help and version return before any option is read, so words after them are ignored: "--help
    // --bogus" still prints the usage.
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
        return Refused{"unknown subcommand " + QuotedArgument(first) + " (propagate, check, fit or serve)"};
    }

    GivenOptions given;
    std::vector<std::string_view> operands;
    std::vector<CommandOption> options;
    // Rules of other subcommands are passed on too, marked as not applying rather than left out,
    // so the lexer can tell a misplaced option from an unknown one.
    for (const OptionRule& rule : OptionRules) {
        CommandOption option;
        option.Name = rule.Name;
        option.TakesValue = rule.HasValue;
        option.Applies = Applies(rule, request.Subcommand);
        options.push_back(option);
    }
    CommandLineSyntax syntax;
    syntax.Context = SubcommandName(request.Subcommand);
    // Reading starts at index 2, past the program name and the subcommand. Both callbacks answer
    // with a reason to refuse, or nullopt to accept.
    const Result<CommandLineEnd> lexed = LexCommandLine(
        argc, argv, 2, options, syntax,
        [&](const CommandOption& option, std::string_view value) -> std::optional<std::string> {
            // The CommandOption handed back carries no reader, so its rule is looked up again by
            // name. The string_view makes this a comparison of characters rather than of pointers.
            // The first match wins, so names in the table have to be unique.
            for (const OptionRule& rule : OptionRules)
                if (option.Name == std::string_view(rule.Name)) return rule.Read(value, request, given);
            return std::nullopt;
        },
        [&](std::string_view operand) -> std::optional<std::string> {
            // Operands are only gathered here. Whether they are files or a YEAR and MONTH depends
            // on the subcommand and its options, which CheckWholeRequest sees together.
            operands.push_back(operand);
            return std::nullopt;
        });
    if (!lexed) return Refused{lexed.Reason()};
    // A request for help among the later words skips the whole-request check, so "fit --help"
    // works without a YEAR. Whatever the readers had already stored is left unused, as the Help
    // case prints only the usage.
    if (*lexed == CommandLineEnd::Help) {
        request.Subcommand = TleSubcommand::Help;
        result.Ok = true;
        return result;
    }
    // The request is passed by non-const reference, so it may not be taken as final until this
    // check has returned.
    if (std::optional<std::string> error = CheckWholeRequest(request, given, operands))
        return Refused{std::move(*error)};
    result.Ok = true;
    return result;
}

// The limits, defaults and exit statuses in this text are written out by hand. A change to
// MaxFrequencyMHz, to the elevation limits in cli/SiteArguments.h, to the OptionRules table or to
// the tle::Exit values has to be repeated here, because nothing ties them together at compile
// time.
std::string TleUsage()
{
    return "usage: moonkepler-tle propagate [--from MIN --to MIN --step MIN] [--ignore-checksums] FILE...\n"
           "       moonkepler-tle check [--from INSTANT] [--to INSTANT] [--step MIN] [--table FILE.csv]\n"
           "                            [--plot FILE.svg] [--moon series|elp] [--threads N]\n"
           "                            [--site LAT,LON[,HEIGHT_M] [--frequency MHZ]\n"
           "                             [--min-elevation DEG]] [--dut1 SECONDS | --iers FILE]\n"
           "                            [--ignore-checksums] FILE...\n"
           "       moonkepler-tle fit [--span month|N|Nd|Nh] [--format tle|amsat|omm|json|csv|kvn]\n"
           "                          [--dut1 SECONDS | --iers FILE]\n"
           "                          [--number N] [--least-squares] [--threads N]\n"
           "                          [--table FILE.csv] [--plot FILE.svg] [--moon series|elp]\n"
           "                          [--direction-only | --doppler] [--site LAT,LON[,HEIGHT_M]]\n"
           "                          YEAR [MONTH] | --from INSTANT [--to INSTANT]\n"
           "       moonkepler-tle serve [--listen ADDRESS:PORT] [--span N|Nd|Nh] [--number N] [--cache-dir DIR]\n"
           "                            [--moon series|elp] [--dut1 SECONDS | --iers FILE]\n"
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
           "             /gp.php?CATNR=N&FORMAT=F give one set, fitted for the window of\n"
           "             --span hours (26h by default, 1h to 72h) from the whole hour of\n"
           "             now; ?at=INSTANT for another instant, ?hours=N for another\n"
           "             window; --cache-dir DIR keeps the fitted sets there\n"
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
           "  --direction-only    fit on the Moon's direction alone (the sets' distance\n"
           "                      then comes out up to 2% short)\n"
           "  --doppler           fit on the direction and the range rate of the sets'\n"
           "                      velocity output, for moonbounce Doppler (daily sets)\n"
           "                      By default spans of a day and shorter are fitted on\n"
           "                      the worst direction error of 48 stations spread over\n"
           "                      the Earth (each while the Moon is up there; the\n"
           "                      summary's any_station_max_error_deg), longer spans\n"
           "                      on the direction alone.\n"
           "  --dut1 SECONDS      check, fit, serve: UT1 - UTC (-1..1 s, default 0): the\n"
           "                      sets are fitted to, and measured against, the Moon as\n"
           "                      a tracker that turns the sky with UTC sees it\n"
           "  --iers FILE         the same, UT1 - UTC read day by day from the IERS\n"
           "                      finals2000A file (Bulletin A); serve reads it again\n"
           "                      when it changes\n"
           "  --site LAT,LON[,HEIGHT_M]\n"
           "                      fit the Moon as this station sees it (geodetic deg,\n"
           "                      east longitude, m above WGS-84) while it is above\n"
           "                      the horizon there; with --doppler its range rate too\n"
           "Exit status: 0 done, 1 output not written, 2 bad argument or input,\n"
           "3 a set stopped with a propagator error, 4 out of memory or an internal error,\n"
           "5 serve cannot listen.\n";
}

namespace {

// The IERS file of --iers read into UT1 - UTC (io::Error, bad input, when it
// cannot be); without one the record keeps --dut1's value, or 0 s.
void ReadIersInto(const std::string& path, tracking::Ut1MinusUtc& ut1)
{
    // An empty path stands for no --iers, and the record is then left as the parser filled it.
    if (path.empty()) return;
    // If the read throws, the flag is already set without a table. That does no harm, because the
    // exception ends the run before the record is used.
    ut1.FromTable = true;
    ut1.Table = tracking::ReadIersFile(path);
}

// The exit status of each category of io::Error.
int ExitStatusOf(io::ErrorCategory category)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a category is added.
    switch (category) {
    case io::ErrorCategory::BadInput: return tle::ExitBadInput;
    case io::ErrorCategory::OutputFailed: return tle::ExitOutputFailed;
    case io::ErrorCategory::PropagationFailed: return tle::ExitPropagationFailed;
    }
    // Reached only by a value outside the cases above, which then counts as an internal failure.
    return tle::ExitNoResources;
}

// A console or file operation that failed: its line, when even that can be
// written, and status 1.
int ReportFailedOperation(io::TextSink& errors, const io::RuntimeError& error) noexcept
{
    // Joining the text can run out of memory and the write can fail as well, and neither may leave
    // a noexcept function. Location has to read on after "cannot", as the "write standard output"
    // given to the sink in RunTleCommand does.
    try {
        errors.Write("moonkepler-tle: cannot " + error.Location + ": " + std::strerror(error.Code) + "\n");
    } catch (...) {
    }
    // The status follows from the category alone, so it is the same whether or not the line could
    // be written.
    return ExitStatusOf(error.Category());
}

// The whole command on its two sinks, with the one handler of moonkepler-tle:
// every error ends here in its documented exit status and one line, and
// none escapes to std::terminate.
int RunTleCommandOn(int argc, const char* const argv[], io::TextSink& output, io::TextSink& errors)
{
    // Parsing stands inside the try block too, so running out of memory while reading the
    // arguments also ends in one of the handlers below.
    try {
        TleParseResult parsed = ParseTleArguments(argc, argv);
        if (!parsed.Ok) {
            try {
                // Without the inner handler a failed write would reach the outer ones and replace
                // the bad-input status with that of the write.
                errors.Write(RefusedCommandLineText("moonkepler-tle", parsed.Error));
            } catch (const io::RuntimeError&) {
                // Nowhere left to report it; the status still says it.
            }
            return tle::ExitBadInput;
        }
        // The request is a local that can be changed, because the cases below still complete it:
        // check and fit get their UT1 table, serve its parsers.
        TleRequest request = std::move(parsed.Request);
        switch (request.Subcommand) {
        case TleSubcommand::Help:
            output.Write(TleUsage());
            return tle::ExitOk;
        case TleSubcommand::Version:
            output.Write(std::string(Version) + "\n");
            return tle::ExitOk;
        case TleSubcommand::Propagate:
            return tle::RunPropagate(request.Propagate, output, errors);
        case TleSubcommand::Check:
            // The file is read before the run starts, so an unreadable one is reported before
            // RunCheck has written anything.
            ReadIersInto(request.IersPath, request.Check.Ut1);
            return tle::RunCheck(request.Check, output, errors);
        case TleSubcommand::Fit:
            ReadIersInto(request.IersPath, request.Fit.Ut1);
            return tle::RunFit(request.Fit, output, errors);
        case TleSubcommand::Serve:
            // Serve is handed the command line's own parsers, so an instant, site or frequency in
            // a query obeys the same rules as an option. Each of the three callbacks returns true
            // after setting the value, or false after setting the reason, and leaves the other one
            // untouched. No IERS table is loaded here: the usage text promises that serve reads
            // its file again when it changes, which a single load could not do.
            request.Serve.ParseInstant = [](std::string_view text, double& utcJulianDay, std::string& reason) {
                const Result<astro::JulianDay> instant = ParseTleInstant(text);
                if (!instant) {
                    reason = instant.Reason();
                    return false;
                }
                utcJulianDay = static_cast<double>(*instant);
                return true;
            };
            request.Serve.ParseSite = [](std::string_view text, tracking::Station& station, std::string& reason) {
                const Result<tracking::Station> site = ParseSite(text);
                if (!site) {
                    // This reason passes unchanged, since ParseSite does not name its option.
                    reason = site.Reason();
                    return false;
                }
                station = *site;
                return true;
            };
            request.Serve.ParseFrequency = [](std::string_view text, double& megahertz, std::string& reason) {
                const Result<double> frequency = ParseFrequency(text);
                if (!frequency) {
                    // The feed names its query key itself.
                    reason = frequency.Reason();
                    const std::string option = "option --frequency: ";
                    // Cuts the 20 characters of the prefix, so "option --frequency: X MHz: must be
                    // above 0..." becomes "X MHz: must be above 0...". The prefix repeats the
                    // wording in ParseFrequency; if the two drift apart, the comparison fails and
                    // the reason goes out whole.
                    if (reason.compare(0, option.size(), option) == 0) reason.erase(0, option.size());
                    return false;
                }
                megahertz = *frequency;
                return true;
            };
            // Only the error sink is passed on, so serve writes nothing through the output sink.
            return feed::RunServe(request.Serve, errors);
        default:
            return tle::ExitBadInput;
        }
    } catch (const io::RuntimeError& error) {
        // The operation that failed may have been a write to the error sink itself, so the report
        // has to cope with a second failure there.
        return ReportFailedOperation(errors, error);
    } catch (const io::Error& error) {
        // A fault found in the work, before it wrote anything: its line.
        try {
            // Building this line allocates and writing it can fail, which is why this handler has
            // handlers of its own: an exception thrown inside a catch block is not seen by its
            // sibling handlers.
            errors.Write(std::string("moonkepler-tle: ") + error.what() + "\n");
            return ExitStatusOf(error.Category());
        } catch (const io::RuntimeError& failed) {
            // When the line cannot be written, the status becomes that of the failed write and no
            // longer that of the original fault.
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
        // Handlers are tried from top to bottom, and std::bad_alloc is itself a std::exception.
        // Placed above the previous handler, this one would take it and report lost memory as an
        // internal error.
        WriteLastWords(errors, "moonkepler-tle: internal error: ", error.what());
        return tle::ExitNoResources;
    } catch (...) {
        // Catches what does not derive from std::exception, so there is no what() to add.
        WriteLastWords(errors, "moonkepler-tle: internal error\n");
        return tle::ExitNoResources;
    }
}

}  // namespace

// Makes the two sinks and leaves the rest to RunTleCommandOn. They are built outside that function
// so that its handlers can still write to the error sink after the work has failed. The second
// argument of each sink names the operation in words that fit after "cannot" in a failure line.
int RunTleCommand(int argc, const char* const argv[], int outputFd, int errorFd)
{
    try {
        io::FileSink output(outputFd, "write standard output");
        io::FileSink errors(errorFd, "write standard error");
        return RunTleCommandOn(argc, argv, output, errors);
    } catch (...) {
        // Not even the sinks could be made (out of memory): the status says it.
        return tle::ExitNoResources;
    }
}

}  // namespace cli
