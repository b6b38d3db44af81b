/*
 * Turns the command line of the track subcommand into settings and runs the track with them.
 * ParseTrackArguments has Apply check and store each option by itself, and tests the rules between
 * options only after all are read, so these do not depend on the order in which options are given.
 * RunTrackCommand then resolves the daemons' names, routes the stop signals to a descriptor, and
 * hands settings, sinks and descriptor to steering::RunTrack. Refused arguments and unresolved
 * names end with status 2, errors caught later with 1.
 */
#include "cli/TrackCommand.h"

#include <csignal>
#include <exception>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "cli/CommandLine.h"
#include "cli/SiteArguments.h"
#include "io/RuntimeError.h"
#include "io/TextSink.h"

namespace cli {

namespace {

constexpr const char* ProgramName = "moonkepler-ephem";

// The instants ELP 2000-82B is taken for (the years 1 to 9999, as --moon elp).
constexpr double FirstJulianDay = 1721423.5;  // 0001-01-01 0h
// Exclusive for a typed instant, so --clock-from and --until must lie before it. It is
// nevertheless the end that a track without --until receives.
constexpr double EndJulianDay = 5373484.5;    // 10000-01-01 0h

// The bounds of the numeric options.
constexpr double MaxToleranceDeg = 10.0;
// Both ends are accepted. The refusals in Apply spell out these limits as text, so a changed bound
// needs its message changed too.
constexpr double MinIntervalS = 0.1, MaxIntervalS = 3600.0;
// At this rate one real second moves the simulated clock by 10000 s, about 2.8 hours.
constexpr double MaxClockRate = 10000.0;

// The options the lexer knows, built on the first call and kept for the whole run. Each name must
// match a branch of Apply exactly: a name listed here without a branch would fall through to
// Apply's final return and be accepted without effect.
const std::vector<CommandOption>& TrackOptions()
{
    static const std::vector<CommandOption> options = {
        {"--site", true, true, false, "LAT,LON[,HEIGHT_M]"},
        {"--rotctld", true, true, false, "HOST:PORT"},
        {"--rigctld", true, true, false, "HOST:PORT"},
        {"--frequency", true, true, false, "MHz"},
        {"--partner", true, true, false, "LAT,LON[,HEIGHT_M]"},
        {"--keep", true, true, false, "tx, rx or moon"},
        {"--transverter", true, true, false, "MHz"},
        {"--tolerance", true, true, false, "degrees"},
        {"--interval", true, true, false, "seconds"},
        {"--min-elevation", true, true, false, "degrees"},
        {"--park", true, true, false, "AZ,EL"},
        {"--refraction", true, true, false, "standard or HPA,CELSIUS"},
        {"--dry-run", false, true, false, "a value"},
        {"--clock-from", true, true, false, "an instant"},
        {"--clock-rate", true, true, false, "a factor"},
        {"--until", true, true, false, "an instant"},
    };
    return options;
}

// IsPlainDecimal decides what is accepted, because strtod alone would ignore text after a leading
// number and would also read forms such as "nan" or "0x10". The copy into a string supplies the
// terminating zero that a string_view need not have.
std::optional<double> Decimal(std::string_view text)
{
    if (!core::IsPlainDecimal(text)) return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

// "A,B": two plain decimal numbers.
std::optional<std::pair<double, double>> Pair(std::string_view text)
{
    // The split is at the first comma, so a second comma stays in the part given to Decimal.
    // Ranges are left to the callers, which limit each half differently.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto a = Decimal(text.substr(0, comma)), b = Decimal(text.substr(comma + 1));
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

// Builds a refusal in which why continues the sentence right after the quoted value, as in "is not
// tx, rx or moon".
std::string Bad(std::string_view name, std::string_view value, const std::string& why)
{
    return "option " + std::string(name) + ": " + QuotedArgument(value) + " " + why;
}

// Checks one option and stores it, returning the reason when it is refused and nothing when it is
// accepted. A value is stored only after it has passed its check. The three flags record that
// --site, --clock-rate and --keep were given, which ParseTrackArguments needs for its rules
// between options.
std::optional<std::string> Apply(std::string_view name, std::string_view value, TrackRequest& request,
                                 bool& haveSite, bool& haveRate, bool& haveKeep)
{
    steering::TrackSettings& s = request.Settings;
    if (name == "--site" || name == "--partner") {
        const Result<tracking::Station> station = ParseSite(value);
        if (!station) return "option " + std::string(name) + ": " + station.Reason();
        if (name == "--site") {
            s.Site = *station;
            haveSite = true;
        } else {
            s.Partner = *station;
        }
    } else if (name == "--rotctld" || name == "--rigctld") {
        std::string reason;
        // The text is only parsed here; the name is looked up in RunTrackCommand, and not at all
        // in a dry run.
        const std::optional<hamlib::Endpoint> endpoint = hamlib::ParseEndpoint(value, reason);
        if (!endpoint) return Bad(name, value, "is not HOST:PORT: " + reason);
        (name == "--rotctld" ? request.Rotator : request.Radio) = *endpoint;
    } else if (name == "--frequency") {
        const Result<double> megahertz = ParseFrequency(value);
        // The parser's reason is passed on as it is, without the option's name in front, unlike
        // the reasons for --site and the daemons.
        if (!megahertz) return megahertz.Reason();
        s.FrequencyHz = *megahertz * 1e6;
    } else if (name == "--transverter") {
        // The local oscillator of a transverter, to the hertz.
        const auto v = Decimal(value);
        // The range is written as a negated "inside" test, so a value that compares false with
        // everything, such as a NaN, would be refused too. The other ranges tested on Decimal and
        // Pair follow the same form.
        if (!v || !(*v > 0.0 && *v <= 300000.0))
            return Bad(name, value, "is not a local oscillator's MHz above 0 and at most 300000");
        // The product with 1e6 can fall slightly beside a whole number in binary, so it is rounded
        // rather than cut off: 116 MHz becomes 116000000.
        s.TransverterHz = std::llround(*v * 1e6);
    } else if (name == "--keep") {
        if (value == "tx") {
            s.Kept = steering::Keep::Transmit;
        } else if (value == "rx") {
            s.Kept = steering::Keep::Receive;
        } else if (value == "moon") {
            s.Kept = steering::Keep::AtMoon;
        } else {
            return Bad(name, value, "is not tx, rx or moon");
        }
        haveKeep = true;
    } else if (name == "--tolerance") {
        const auto v = Decimal(value);
        if (!v || !(*v >= 0.0 && *v <= MaxToleranceDeg)) return Bad(name, value, "is not a number of degrees from 0 to 10");
        s.ToleranceDeg = *v;
    } else if (name == "--interval") {
        const auto v = Decimal(value);
        if (!v || !(*v >= MinIntervalS && *v <= MaxIntervalS))
            return Bad(name, value, "is not a number of seconds from 0.1 to 3600");
        s.IntervalSeconds = *v;
    } else if (name == "--min-elevation") {
        const Result<double> v = ParseMinElevation(value);
        if (!v) return v.Reason();
        // A command is never sent for a Moon below the horizon.
        if (*v < 0.0) return Bad(name, value, "deg: the track never points below the horizon (0 to 90)");
        s.MinElevationDeg = *v;
    } else if (name == "--park") {
        const auto p = Pair(value);
        // The limits are wider than a compass bearing and a height above the horizon: 450,0 and
        // 180,120 are accepted, 10,-1 is not. The azimuth is stored as typed, not reduced to 0 ..
        // 360.
        if (!p || !(p->first >= -360.0 && p->first <= 720.0) || !(p->second >= 0.0 && p->second <= 180.0))
            return Bad(name, value, "is not AZ,EL in degrees (azimuth -360 .. 720, elevation 0 .. 180)");
        s.Park = steering::ParkPosition{p->first, p->second};
    } else if (name == "--refraction") {
        if (value == "standard") {
            // The word takes the default values of Air, which the usage text gives as 1010 hPa and
            // 10 C.
            s.Refraction = steering::Air{};
        } else {
            const auto p = Pair(value);
            if (!p || !(p->first >= 100.0 && p->first <= 1100.0) || !(p->second >= -60.0 && p->second <= 60.0))
                return Bad(name, value, "is not standard or HPA,CELSIUS (pressure 100 .. 1100, temperature -60 .. 60)");
            s.Refraction = steering::Air{p->first, p->second};
        }
    } else if (name == "--dry-run") {
        s.DryRun = true;
    } else if (name == "--clock-from" || name == "--until") {
        const Result<long double> instant = ParseInstantArgument(value, NowMeans::Second);
        if (!instant) return "option " + std::string(name) + ": bad instant " + QuotedArgument(value) + ": " + instant.Reason();
        // Narrowed before the range test, so that the test applies to the value actually stored:
        // an instant that rounds up to EndJulianDay is refused. Near today's Julian Days a double
        // resolves about 40 microseconds.
        const double jd = static_cast<double>(*instant);
        if (!(jd >= FirstJulianDay && jd < EndJulianDay)) return Bad(name, value, "lies outside the years 1 to 9999");
        (name == "--clock-from" ? s.ClockFromUtcJulianDay : s.UntilUtcJulianDay) = jd;
    } else if (name == "--clock-rate") {
        const auto v = Decimal(value);
        if (!v || !(*v > 0.0 && *v <= MaxClockRate)) return Bad(name, value, "is not a factor above 0 and at most 10000");
        s.ClockRate = *v;
        // Whether a simulated clock exists for this rate is tested after parsing, since
        // --clock-from may follow --clock-rate.
        haveRate = true;
    }
    return std::nullopt;
}

}  // namespace

TrackParseResult ParseTrackArguments(int argc, const char* const argv[])
{
    TrackParseResult result;
    TrackRequest& request = result.Request;
    bool haveSite = false, haveRate = false, haveKeep = false;
    CommandLineSyntax syntax;
    syntax.Context = "track";
    syntax.ValueOnFlagIsUnknown = true;
    // Reading starts at index 2, after the program's name and "track". The callbacks capture the
    // request and the flags by reference, so both are filled in when the lexer returns.
    const Result<CommandLineEnd> lexed = LexCommandLine(
        argc, argv, 2, TrackOptions(), syntax,
        [&](const CommandOption& option, std::string_view value) {
            return Apply(option.Name, value, request, haveSite, haveRate, haveKeep);
        },
        [&](std::string_view operand) -> std::optional<std::string> {
            return "track takes no operand: " + QuotedArgument(operand);
        });
    if (!lexed) return Refused{lexed.Reason()};
    // Answered before any required option is looked for, so "track --help" succeeds without
    // --site.
    if (*lexed == CommandLineEnd::Help) {
        request.Help = true;
        result.Ok = true;
        return result;
    }
    const steering::TrackSettings& s = request.Settings;
    if (!haveSite) return Refused{"track needs --site LAT,LON[,HEIGHT_M]"};
    // A dry run needs no daemon, but it may name some; their endpoints are then parsed and never
    // connected to.
    if (!request.Rotator && !request.Radio && !s.DryRun)
        return Refused{"nothing to steer: give --rotctld, --rigctld or --dry-run"};
    // --frequency may stand alone, but the radio, the partner, --keep and the transverter all work
    // on it and are refused without it.
    if (request.Radio && !s.FrequencyHz) return Refused{"option --rigctld needs --frequency"};
    if (s.Partner && !s.FrequencyHz) return Refused{"option --partner needs --frequency"};
    if (haveKeep && !s.FrequencyHz) return Refused{"option --keep needs --frequency"};
    // This also makes it valid for the next test to read FrequencyHz. There, 10368 MHz with an
    // oscillator of 10224 MHz leaves 144 MHz and passes, while 10367.5 MHz leaves 0.5 MHz and is
    // refused.
    if (s.TransverterHz && !s.FrequencyHz) return Refused{"option --transverter needs --frequency"};
    // The radio's frequency |f - LO| must stay above 0 Hz through any Doppler
    // (under 0.2 MHz at 300 GHz): a local oscillator within 1 MHz of the
    // frequency leaves the radio nothing to tune.
    if (s.TransverterHz && std::fabs(*s.FrequencyHz - static_cast<double>(*s.TransverterHz)) < 1e6)
        return Refused{"option --transverter: the local oscillator lies within 1 MHz of --frequency"};
    if (haveRate && !s.ClockFromUtcJulianDay) return Refused{"option --clock-rate needs --clock-from"};
    // Equal instants are refused, since such a track would end as it starts. Without --clock-from,
    // --until is not compared with the present time here.
    if (s.UntilUtcJulianDay && s.ClockFromUtcJulianDay && !(*s.UntilUtcJulianDay > *s.ClockFromUtcJulianDay))
        return Refused{"option --until must be after --clock-from"};
    // A clock never runs past the years the Moon is taken for.
    if (!s.UntilUtcJulianDay) request.Settings.UntilUtcJulianDay = EndJulianDay;
    // Ok is set only here and on the help path, so each refusal above must return before this
    // point.
    result.Ok = true;
    return result;
}

// Defaults and limits are written out by hand in this text, so a change to them in Apply or in the
// settings has to be repeated here.
std::string TrackUsage()
{
    return "usage: moonkepler-ephem track --site LAT,LON[,HEIGHT_M]\n"
           "         [--rotctld HOST:PORT] [--rigctld HOST:PORT --frequency MHZ]\n"
           "         [--partner LAT,LON[,HEIGHT_M]] [--keep tx|rx|moon]\n"
           "         [--transverter LO_MHZ] [--tolerance DEG] [--interval S]\n"
           "         [--min-elevation DEG] [--park AZ,EL]\n"
           "         [--refraction standard|HPA,CELSIUS] [--dry-run]\n"
           "         [--clock-from INSTANT [--clock-rate N]] [--until INSTANT]\n"
           "Points a rotator at the Moon of ELP 2000-82B and tunes a radio for the\n"
           "Doppler of its echoes, through Hamlib's daemons rotctld and rigctld. One\n"
           "line per command sent on standard output, tab-separated: utc, azimuth_deg,\n"
           "elevation_deg, range_rate_m_s, rx_hz, tx_hz, reply, command.\n"
           "  --site LAT,LON[,HEIGHT_M]  the station: geodetic latitude, east longitude\n"
           "               (deg), height (m) on WGS-84\n"
           "  --rotctld HOST:PORT  the rotator's daemon; P az el when the Moon has moved\n"
           "               more than --tolerance on either axis\n"
           "  --rigctld HOST:PORT  the radio's daemon (needs --frequency): split on, the\n"
           "               receive frequency (F) and the transmit frequency (I), in\n"
           "               whole hertz, each when it changes\n"
           "  --frequency MHZ  the frequency kept fixed (0 < MHZ <= 300000)\n"
           "  --keep tx|rx|moon  transmit on MHZ and receive f (1 - (rdot + rdot') / c)\n"
           "               (tx, the default), or receive on MHZ and transmit MHZ divided\n"
           "               by that factor (rx); rdot' is the range rate of --partner,\n"
           "               else the station's own (its echoes: f (1 - 2 rdot / c));\n"
           "               or MHZ at the Moon (moon): transmit MHZ / (1 - rdot / c),\n"
           "               receive MHZ (1 - rdot / c)\n"
           "  --partner LAT,LON[,HEIGHT_M]  the other station of a contact\n"
           "  --transverter LO_MHZ  the radio works behind a transverter with this\n"
           "               local oscillator: it is sent |f - LO| (the log's rx_hz and\n"
           "               tx_hz stay those of the antenna)\n"
           "  --tolerance DEG  the movement that makes a new pointing (default 0.1;\n"
           "               0: one every interval)\n"
           "  --interval S  how often the Moon is computed, s of the clock (default 1)\n"
           "  --min-elevation DEG  nothing is sent below it (default 0, the horizon)\n"
           "  --park AZ,EL  sent when the Moon sets below --min-elevation and at the end\n"
           "  --refraction standard|HPA,CELSIUS  point at the refracted Moon (standard:\n"
           "               1010 hPa, 10 C); default the geometric Moon\n"
           "  --dry-run    print the commands, connect to nothing\n"
           "  --clock-from INSTANT  a simulated clock starting at INSTANT (UTC)\n"
           "  --clock-rate N  running N times real time (default 1)\n"
           "  --until INSTANT  end when the clock reaches INSTANT (at the latest at the\n"
           "               end of the year 9999)\n"
           "SIGINT and SIGTERM end the track (parking first with --park). Exit status\n"
           "0, 2 for a bad command line, 1 when the log cannot be written.\n";
}

int RunTrackCommand(int argc, const char* const argv[], int outputFd, int errorFd)
{
    // Standard output gets the log and the requested help; refusals and the usage that follows
    // them go to the error descriptor, which keeps a redirected log free of them.
    io::FileSink output(outputFd, "write standard output");
    io::FileSink errors(errorFd, "write standard error");
    // Writes one line with the program's name in front. A failed write is swallowed because report
    // is also called inside the catch blocks below, where a new exception would leave the function
    // in place of the exit status.
    auto report = [&](const std::string& text) {
        try {
            errors.Write(std::string(ProgramName) + ": " + text + "\n");
        } catch (const io::RuntimeError&) {
            // Nowhere left to report it; the status still says it.
        }
    };
    TrackParseResult parsed = ParseTrackArguments(argc, argv);
    if (!parsed.Ok) {
        report(parsed.Error);
        // Guarded separately for the same reason as in report: status 2 is returned even when the
        // usage cannot be written.
        try {
            errors.Write(TrackUsage());
        } catch (const io::RuntimeError&) {
        }
        return 2;
    }
    TrackRequest& request = parsed.Request;
    try {
        if (request.Help) {
            output.Write(TrackUsage());
            return 0;
        }
        steering::TrackSettings& settings = request.Settings;
        // In a dry run the resolved targets in the settings stay untouched, even when daemons were
        // named.
        if (!settings.DryRun) {
            // The pairs hold pointers, so copying them in the loop still reads the request and
            // writes the settings themselves. The rotator is resolved first, and the first name
            // that fails ends the command.
            for (auto [name, target] : {std::make_pair(&request.Rotator, &settings.Rotator),
                                        std::make_pair(&request.Radio, &settings.Radio)}) {
                if (!*name) continue;
                std::string reason;
                *target = hamlib::Resolve(**name, reason);
                if (!*target) {
                    report(reason);
                    return 2;
                }
            }
        }
        // SIGINT and SIGTERM become readable on a descriptor that ends every
        // wait of the track; the signal mask is restored afterwards.
        sigset_t stopSignals, previous;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        // Blocking comes before the descriptor is made: a signal that arrives in between stays
        // pending and can be read later, where unblocked it would take its normal action and could
        // end the process. The old mask is kept for restoring.
        sigprocmask(SIG_BLOCK, &stopSignals, &previous);
        // Non-blocking mode matters to the destructor below, whose loop reads until nothing is
        // left and would otherwise wait there for another signal.
        const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
        // The guard object does not exist yet, so this path has to put the mask back itself.
        if (stopFd < 0) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            report(std::string("signalfd: ") + std::strerror(errno));
            return 1;
        }
        // Owns the descriptor and the saved mask, and releases them on a normal return as well as
        // on an exception. It lives inside the try block, so the mask is already restored when a
        // handler below runs.
        struct Restore {
            int Fd;
            sigset_t Mask;
            ~Restore()
            {
                // A signal taken is consumed here, so that it does not end
                // the process once the mask is restored.
                signalfd_siginfo info;
                // Each full read takes one pending signal. With SIGINT and SIGTERM both pending,
                // two reads succeed and the third returns -1, which ends the loop.
                while (::read(Fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                }
                ::close(Fd);
                // The saved mask is set as a whole instead of unblocking the two signals, so one
                // that the caller had already blocked stays blocked.
                sigprocmask(SIG_SETMASK, &Mask, nullptr);
            }
        } restore{stopFd, previous};
        // The status is computed before the guard is destroyed, so the descriptor stays open for
        // the whole track.
        return steering::RunTrack(settings, output, errors, stopFd);
    } catch (const io::RuntimeError& error) {
        // Location is worded as an action, so a failed log reads "cannot write standard output: "
        // followed by the system's text for the code.
        report("cannot " + error.Location + ": " + std::strerror(error.Code));
        return 1;
    } catch (const std::exception& error) {
        // Nothing the track does is expected to throw this; said, not hidden.
        report(std::string("the track stopped: ") + error.what());
        return 1;
    }
}

}  // namespace cli
