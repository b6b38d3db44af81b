// moon-truth-samples THEORY: the Moon of one truth (series or elp) at the UTC
// Julian Days read from standard input, one a line; for each, one line
// "utc_jd x y z vx vy vz" (km and km/s, TEME; 17 digits). The instrument
// scripts/measure/moon-accuracy measures the truths with. Exit status 2 for a bad
// theory or instant.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "tracking/MoonTruthSource.h"

int main(int argc, char** argv)
{
    const std::optional<tracking::MoonTheory> parsed =
        argc == 2 ? tracking::ParseMoonTheory(argv[1]) : std::optional<tracking::MoonTheory>();
    if (!parsed) {
        std::fprintf(stderr, "usage: moon-truth-samples series|elp < utc-julian-days\n");
        return 2;
    }
    astro::InitAstroConstants();
    ephemeris::InitEphemeris();
    std::vector<double> instants;
    std::vector<tracking::UtcWindow> windows;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        char* end = nullptr;
        const double jd = std::strtod(line.c_str(), &end);
        if (end == line.c_str() || *end != '\0') {
            std::fprintf(stderr, "moon-truth-samples: line %zu: not a Julian Day: %s\n", instants.size() + 1,
                         line.c_str());
            return 2;
        }
        instants.push_back(jd);
        windows.push_back({jd, jd});
    }
    try {
        const tracking::MoonTruthSource source(*parsed, windows, 0);
        for (const double jd : instants) {
            const tracking::MoonState s = source.StateAt(jd);
            std::printf("%.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", jd, s.Position[0], s.Position[1],
                        s.Position[2], s.Velocity[0], s.Velocity[1], s.Velocity[2]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "moon-truth-samples: %s\n", error.what());
        return 2;
    }
    return 0;
}
