// Sets fitted for a station (fit --site, and --site --doppler), and those the
// feed serves for a station (moonkepler-tle serve, /moon.tle?site=...,
// &doppler=1), read by two trackers of their own: PyEphem (ephem.readtle) and skyfield
// (EarthSatellite), through tests/station_trackers.py. At every instant of
// `check --site --table` their view of the set must be the one check
// measured:
//  - direction: the angle between the tracker's azimuth/elevation and the
//    true Moon's (the table's azimuth_deg, elevation_deg) is the table's
//    topo_error_deg;
//  - range rate: the tracker's is the true Moon's (moonkepler-ephem --site,
//    the same Moon as check's) minus the table's range_rate_error_m_s.
// Both trackers turn the Earth with UT1 = UTC, as check does.
//
// Tolerances, from the differences measured over these cases (the test
// prints them per case; docs/trackers.md):
//  - skyfield runs python3-sgp4 (SGP4/SDP4 in double) and GMST 1982 as
//    check does: it differs from check by 1e-6 deg and 0.0005 m/s at most,
//    the table's own rounding (6 decimals of a degree, 3 of a m/s); bounds
//    2e-5 deg and 0.005 m/s (a station 4 km too low moves the Moon by
//    6e-4 deg).
//  - PyEphem keeps the elements in single precision (7 digits: 3e-5 deg
//    in the angles, 4 ppb in the mean motion), runs its own SDP4 and turns
//    the Earth with its own sidereal time: up to 0.0012 deg from skyfield
//    (and so from check) and 0.015 m/s from check; bounds 0.003 deg (as
//    the other PyEphem test) and 0.05 m/s.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ServeTest.h"
#include "tests/TleCommandTest.h"

namespace {

const std::string EphemExecutable = MOONKEPLER_EPHEM_EXE;
constexpr double Pi = 3.14159265358979323846;

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
}

// The angle (deg) between two directions given by azimuth and elevation (deg).
double Separation(double az1, double el1, double az2, double el2)
{
    const double d = Pi / 180.0;
    const double a[3] = {std::cos(el1 * d) * std::sin(az1 * d), std::cos(el1 * d) * std::cos(az1 * d), std::sin(el1 * d)};
    const double b[3] = {std::cos(el2 * d) * std::sin(az2 * d), std::cos(el2 * d) * std::cos(az2 * d), std::sin(el2 * d)};
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    return std::atan2(sine, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / d;
}

struct Tracker {
    const char* Name;
    int Column;  // first of its three columns in the script's output
    double DirectionToleranceDeg;
    double RateToleranceMPerS;
};

const Tracker Trackers[] = {
    {"PyEphem", 2, 0.003, 0.05},
    {"skyfield", 5, 2e-5, 0.005},
};

class StationTrackers : public TleCommand {};

TEST_F(StationTrackers, PyEphemAndSkyfieldSeeWhatCheckMeasured)
{
    struct Case {
        const char* Site;
        double Lat, Lon, Height;
        const char* From;
        const char* To;
        bool Doppler;
        bool Served;  // the feed's 12-hour set from From (to To) for the station, else fit's sets
    };
    // Three stations of the north, the tropics (a high one) and the south,
    // over two 12-hour spans; and the two days around a perigee
    // (2046-02-10), where the sets work hardest. The feed's answers for a
    // station: fitted for the centre of its cell, read at the station.
    const Case cases[] = {
        {"52.2,0.1,30", 52.2, 0.1, 30.0, "2026-12-31", "2027-01-01", false, false},
        {"52.2,0.1,30", 52.2, 0.1, 30.0, "2026-12-31", "2027-01-01", true, false},
        {"19.8,-155.5,4200", 19.8, -155.5, 4200.0, "2046-02-09", "2046-02-11", false, false},
        {"19.8,-155.5,4200", 19.8, -155.5, 4200.0, "2046-02-09", "2046-02-11", true, false},
        {"-77.8,166.7,0", -77.8, 166.7, 0.0, "2026-12-31", "2027-01-01", false, false},
        {"-77.8,166.7,0", -77.8, 166.7, 0.0, "2026-12-31", "2027-01-01", true, false},
        {"52.2,0.1,30", 52.2, 0.1, 30.0, "2026-12-31T18", "", false, true},
        {"52.2,0.1,30", 52.2, 0.1, 30.0, "2026-12-31T18", "", true, true},
        {"19.8,-155.5,4200", 19.8, -155.5, 4200.0, "2046-02-10T06", "", true, true},
    };
    serve_test::ServeProcess server(Directory(), {});
    int n = 0;
    for (const Case& c : cases) {
        const std::string label =
            std::string(c.Served ? "served " : "") + c.Site + " " + c.From + (c.Doppler ? " --doppler" : "");
        SCOPED_TRACE(label);
        const std::string sets = File("sets-" + std::to_string(++n) + ".tle");
        const std::string table = File("table-" + std::to_string(n) + ".csv");
        if (c.Served) {
            const serve_test::HttpAnswer served =
                serve_test::Get(server.Port, std::string("/moon.tle?hours=12&at=") + c.From + "&site=" + c.Site +
                                                 (c.Doppler ? "&doppler=1" : ""));
            ASSERT_EQ(served.Status, 200) << served.Body;
            ASSERT_EQ(Lines(served.Body).size(), 3u) << served.Body;
            WriteFile(sets, served.Body);
        } else {
            std::vector<std::string> fit = {"fit", "--from", c.From, "--to", c.To, "--span", "12h", "--site", c.Site};
            if (c.Doppler) fit.push_back("--doppler");
            const ProcessResult fitted = Run(fit);
            ASSERT_EQ(fitted.ExitStatus, 0) << fitted.Errors;
            WriteFile(sets, fitted.Output);
        }
        // Every 30 minutes, down to 5 deg below the horizon.
        const ProcessResult check = Run({"check", "--site", c.Site, "--min-elevation", "-5", "--step", "30",
                                         "--table", table, sets});
        ASSERT_EQ(check.ExitStatus, 0) << check.Errors;

        // The true Moon at the table's instants, as check sees it.
        const std::vector<std::string> rows = Lines(ReadFile(table));
        ASSERT_GT(rows.size(), 1u);
        std::vector<std::string> instants;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const std::string utc = Fields(rows[i], ',')[1];
            if (std::find(instants.begin(), instants.end(), utc) == instants.end()) instants.push_back(utc);
        }
        std::vector<std::string> ephemArguments = {"--moon", "elp", "--radians", "--site", c.Site};
        ephemArguments.insert(ephemArguments.end(), instants.begin(), instants.end());
        const ProcessResult ephem = RunProcess(EphemExecutable, ephemArguments, "", Directory());
        ASSERT_EQ(ephem.ExitStatus, 0) << ephem.Errors;
        const std::vector<std::string> ephemLines = Lines(ephem.Output);
        const auto header = std::find(ephemLines.begin(), ephemLines.end(), "jd utc body azimuth_rad elevation_rad range_km range_rate_m_s");
        ASSERT_NE(header, ephemLines.end()) << ephem.Output;
        ASSERT_EQ(static_cast<std::size_t>(ephemLines.end() - header - 1), instants.size()) << ephem.Output;
        std::map<std::string, std::vector<double>> truth;  // utc: azimuth, elevation (deg), range rate (m/s)
        for (std::size_t i = 0; i < instants.size(); ++i) {
            const std::vector<std::string> f = Fields(*(header + 1 + i), ' ');
            ASSERT_EQ(f.size(), 7u) << *(header + 1 + i);
            truth[instants[i]] = {Number(f[3]) * 180.0 / Pi, Number(f[4]) * 180.0 / Pi, Number(f[6])};
        }

        const ProcessResult trackers =
            RunProcess(SYSTEM_PYTHON,
                       {STATION_TRACKERS_SCRIPT, sets, table, std::to_string(c.Lat), std::to_string(c.Lon),
                        std::to_string(c.Height)},
                       "", Directory());
        ASSERT_EQ(trackers.ExitStatus, 0) << "python3-ephem and python3-skyfield are needed: " << trackers.Errors;
        std::map<std::string, std::vector<std::string>> seen;  // set and utc: the script's fields
        for (const std::string& line : Lines(trackers.Output)) {
            const std::vector<std::string> f = Fields(line, '\t');
            ASSERT_EQ(f.size(), 8u) << line;
            seen[f[0] + "," + f[1]] = f;
        }

        double worstDirection[2] = {0.0, 0.0}, worstRate[2] = {0.0, 0.0}, largestRateError = 0.0;
        double worstBetween = 0.0, worstTopo = 0.0;
        std::size_t compared = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const std::vector<std::string> row = Fields(rows[i], ',');
            ASSERT_EQ(row.size(), 12u) << rows[i];
            if (row[6] == "-") continue;
            SCOPED_TRACE(rows[i]);
            const auto found = seen.find(row[0] + "," + row[1]);
            ASSERT_NE(found, seen.end()) << "no tracker line for this row";
            const std::vector<std::string>& f = found->second;
            const double topoError = Number(row[6]), azimuth = Number(row[7]), elevation = Number(row[8]);
            const std::vector<double>& moon = truth[row[1]];
            // The table's azimuth and elevation are the true Moon's of moonkepler-ephem.
            ASSERT_NEAR(std::remainder(azimuth - moon[0], 360.0), 0.0, 1e-6);
            ASSERT_NEAR(elevation, moon[1], 1e-6);
            const double checkRate = moon[2] - Number(row[10]);  // the set's range rate as check has it
            largestRateError = std::max(largestRateError, std::fabs(Number(row[10])));
            for (int t = 0; t < 2; ++t) {
                const Tracker& tracker = Trackers[t];
                SCOPED_TRACE(tracker.Name);
                const double az = Number(f[tracker.Column]), el = Number(f[tracker.Column + 1]);
                const double rate = Number(f[tracker.Column + 2]);
                const double direction = Separation(az, el, azimuth, elevation) - topoError;
                EXPECT_NEAR(direction, 0.0, tracker.DirectionToleranceDeg);
                EXPECT_NEAR(rate, checkRate, tracker.RateToleranceMPerS);
                worstDirection[t] = std::max(worstDirection[t], std::fabs(direction));
                worstRate[t] = std::max(worstRate[t], std::fabs(rate - checkRate));
            }
            // The angle above bounds a tracker's difference from check only
            // along the error; skyfield, as close to check as the table's
            // rounding, measures PyEphem's in every direction.
            const double between = Separation(Number(f[2]), Number(f[3]), Number(f[5]), Number(f[6]));
            EXPECT_LE(between, Trackers[0].DirectionToleranceDeg) << "PyEphem from skyfield";
            worstBetween = std::max(worstBetween, between);
            worstTopo = std::max(worstTopo, topoError);
            ++compared;
        }
        EXPECT_GE(compared, c.Served ? 10u : 20u);
        // The sets are far enough from the Moon in range rate (the direction
        // sets, by metres per second) for the comparison to see a tracker
        // that takes the Moon's rate for the set's.
        if (!c.Doppler) {
            EXPECT_GT(largestRateError, 1.0);
        }
        for (int t = 0; t < 2; ++t) {
            std::printf("%s, %s: %zu instants, |angle to the Moon - topo_error_deg| up to %.6f deg, range rate "
                        "up to %.4f m/s from check's\n",
                        Trackers[t].Name, label.c_str(), compared, worstDirection[t], worstRate[t]);
        }
        std::printf("PyEphem from skyfield, %s: up to %.6f deg; check's topo_error_deg up to %.6f deg\n",
                    label.c_str(), worstBetween, worstTopo);
    }
}

}  // namespace
