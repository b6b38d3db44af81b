// Fuzz target: moonkepler-ephem's command line. The input is split at NUL
// bytes into arguments. Whatever they hold, parsing must not crash, and every
// instant it accepts must evaluate and print without undefined behaviour.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/EphemCommand.h"
#include "ephemeris/Ephemeris.h"
#include "monthly/MainFlow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        monthly::StartModules();
        return true;
    }();
    (void)started;

    std::vector<std::string> arguments{"moonkepler-ephem"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(current);
    std::vector<const char*> argv;
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    const cli::EphemParseResult result = cli::ParseEphemArguments(static_cast<int>(arguments.size()), argv.data());
    if (!result.Ok) {
        if (result.Error.empty() || result.Error.find('\n') != std::string::npos) std::abort();  // one line, never empty
        return 0;
    }
    std::size_t evaluated = 0;
    for (const astro::JulianDay jd : result.Request.Instants) {
        if (jd < core::EarliestJulianDay || jd > core::LatestJulianDay) std::abort();
        if (++evaluated > 4) break;  // enough to exercise the ranges; keeps each input fast
        ephemeris::ComputeAllBodies(astro::CenturiesSince1900(jd), result.Request.Full);
        ephemeris::ConvertAllToEquatorial();
        for (const ephemeris::BodyIndex body : result.Request.Bodies) {
            if (cli::EphemLine(jd, body, result.Request.Radians).empty()) std::abort();
        }
        // --help ends the parse at once: the instants before it are not checked
        // against --moon, and nothing is printed for them. ELP's years bound
        // only the requests that print the Moon (its line, or --site).
        bool moon = result.Request.Site.has_value();
        for (const ephemeris::BodyIndex body : result.Request.Bodies) moon = moon || body == ephemeris::Moon;
        if (!result.Request.Help && moon && cli::MoonTheoryOf(result.Request) == tracking::MoonTheory::Elp) {
            if (jd < 1721423.5L || jd >= 5373484.5L) std::abort();  // the years 1 to 9999 ELP is offered for
            if (cli::ElpMoonLine(jd, result.Request.Radians).empty()) std::abort();
        }
    }
    return 0;
}
