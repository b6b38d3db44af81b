// SGP4/SDP4 against python3-sgp4 as a black box: element sets made here
// (near earth, Moon-like deep space, 12 h and 24 h resonance, low and high
// eccentricity, with and without B*) propagated by both, positions compared
// at epoch, after one day and at a few other times.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sgp4/ElementSet.h"
#include "tests/ProcessRunner.h"
#include "sgp4/Sgp4.h"

namespace {

// Both evaluate the same formulas in double; what differs is the order of
// some operations. 1e-6 km over a week is 2.6e-12 relative at the Moon's
// distance, room for the round-off of a few thousand operations.
constexpr double PositionTolerance = 1.0e-6;  // km
constexpr double VelocityTolerance = 1.0e-9;  // km/s

struct Case {
    const char* Id;
    const char* What;
    int EpochYear;
    double EpochDay;
    double MeanMotion;    // rev/day
    double Eccentricity;
    double Inclination;   // deg
    double Node;          // deg
    double Perigee;       // deg
    double MeanAnomaly;   // deg
    double BStar;         // 1/earth radii
};

// clang-format off
const Case Cases[] = {
//   id         what                                   year  day            n (rev/d)   e         i (deg)  node    perigee anomaly  B*
    {"leo",     "near earth, low e, drag",             2026, 100.25,        15.50,      0.0007,   51.64,   210.0,  80.0,   280.0,   3.0e-4},
    {"sso",     "near earth, no drag",                 2025,   1.5,         14.20,      0.0012,   98.70,    35.5, 120.0,    10.0,   0.0},
    {"low",     "perigee below 220 km, simple drag",   2026, 200.75,        16.05,      0.0015,   65.00,   300.0,  30.0,   330.0,   4.0e-4},
    {"heo",     "near earth, e = 0.3, drag",           2019,  45.125,        8.00,      0.30,     63.40,    80.0, 270.0,    15.0,   1.0e-4},
    {"retro",   "near earth, retrograde",              2026,  12.0,         14.80,      0.0100,  143.00,    10.0,  45.0,    90.0,   2.0e-5},
    {"moon18",  "Moon-like, i = 18.3 deg",             2026, 150.0,          0.0366,    0.0500,   18.30,    12.0, 300.0,   100.0,   0.0},
    {"moon23",  "Moon-like, i = 23.4 deg, drag term",  2027, 300.5,          0.0366,    0.0450,   23.40,   190.0,  20.0,   250.0,   1.0e-5},
    {"moon29",  "Moon-like, i = 28.6 deg",             2024,  60.3,          0.0366,    0.0550,   28.60,   350.0, 150.0,    45.0,   0.0},
    {"molniya", "12 h resonant, e = 0.72",             2026,  80.6,          2.0060,    0.7200,   63.40,   280.0, 270.0,    20.0,   1.0e-4},
    {"half60",  "12 h resonant, e = 0.6",              2025, 222.2,          2.0100,    0.6000,   64.00,   100.0, 250.0,   200.0,   0.0},
    {"geo",     "24 h geosynchronous, i = 0.05 deg",   2026,  10.9,          1.0027,    0.0003,    0.05,    90.0, 200.0,    60.0,   0.0},
    {"geo5",    "24 h geosynchronous, i = 5 deg",      2023, 355.4,          1.0027,    0.0010,    5.00,    70.0, 300.0,   170.0,   1.0e-4},
    {"gps",     "12 h non-resonant, e = 0.01",         2026,  33.3,          2.0056,    0.0100,   55.00,   320.0,  10.0,   300.0,   0.0},
    {"hide",    "deep space, e = 0.8, not resonant",   2026, 250.0,          0.5000,    0.8000,   30.00,   140.0, 200.0,     5.0,   0.0},
};
// clang-format on

// Times compared, minutes from epoch: epoch, one orbit of a low satellite,
// half a day, one day, two days, a week, and half a day before epoch.
const double Times[] = {0.0, 90.0, 720.0, 1440.0, 2880.0, 10080.0, -720.0};

sgp4::ElementSet MakeSet(const Case& c)
{
    sgp4::ElementSet set;
    set.Name = c.Id;
    set.EpochYear = c.EpochYear;
    set.EpochDay = c.EpochDay;
    set.MeanMotion = c.MeanMotion;
    set.Eccentricity = c.Eccentricity;
    set.Inclination = c.Inclination;
    set.RightAscension = c.Node;
    set.ArgumentOfPerigee = c.Perigee;
    set.MeanAnomaly = c.MeanAnomaly;
    set.BStar = c.BStar;
    return set;
}

std::string Real(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

struct Reference {
    int Error = 0;
    double Position[3] = {};
    double Velocity[3] = {};
};

}  // namespace

TEST(Sgp4PythonReference, GeneratedSetsAgreeWithPythonSgp4)
{
    TemporaryDirectory dir;
    std::string input;
    for (const Case& c : Cases) {
        const sgp4::SplitJulianDay jd = sgp4::EpochJulianDay(MakeSet(c));
        // The epoch in days from 1950 Jan 0.0, as the propagator forms it.
        const double days1950 = (jd.Day + jd.Fraction) - 2433281.5;
        input += std::string(c.Id) + " " + Real(days1950) + " " + Real(c.BStar) + " " + Real(c.Eccentricity) + " " +
            Real(c.Perigee) + " " + Real(c.Inclination) + " " + Real(c.MeanAnomaly) + " " + Real(c.MeanMotion) + " " +
            Real(c.Node);
        for (double t : Times)
            input += " " + Real(t);
        input += "\n";
    }
    const std::string inputPath = dir.File("sets.txt");
    WriteFile(inputPath, input);

    const ProcessResult python = RunProcess(SYSTEM_PYTHON, {SGP4_PYTHON_SCRIPT, inputPath}, "", dir.Path());
    ASSERT_EQ(python.ExitStatus, 0) << SYSTEM_PYTHON << " " << SGP4_PYTHON_SCRIPT
                                    << " failed (python3-sgp4 needed): " << python.Errors;

    std::map<std::pair<std::string, double>, Reference> references;
    std::istringstream lines(python.Output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id;
        double t = 0.0;
        Reference r;
        ASSERT_TRUE(fields >> id >> t >> r.Error) << "python output: " << line;
        if (r.Error == 0) {
            ASSERT_TRUE(fields >> r.Position[0] >> r.Position[1] >> r.Position[2] >> r.Velocity[0] >> r.Velocity[1] >>
                        r.Velocity[2])
                << "python output: " << line;
        }
        references[{id, t}] = r;
    }
    ASSERT_EQ(references.size(), std::size(Cases) * std::size(Times));

    double worstPosition = 0.0, worstVelocity = 0.0;
    for (const Case& c : Cases) {
        const sgp4::Sgp4Propagator propagator(MakeSet(c));
        ASSERT_EQ(propagator.InitError(), sgp4::NoError) << c.Id;
        for (double t : Times) {
            SCOPED_TRACE(std::string(c.Id) + " (" + c.What + ") at " + Real(t) + " min");
            const Reference& ref = references.at({c.Id, t});
            const sgp4::StateVector state = propagator.Propagate(t);
            ASSERT_EQ(state.Error, ref.Error) << sgp4::Sgp4ErrorText(state.Error);
            if (state.Error != sgp4::NoError)
                continue;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(state.Position[k], ref.Position[k], PositionTolerance);
                EXPECT_NEAR(state.Velocity[k], ref.Velocity[k], VelocityTolerance);
                worstPosition = std::max(worstPosition, std::fabs(state.Position[k] - ref.Position[k]));
                worstVelocity = std::max(worstVelocity, std::fabs(state.Velocity[k] - ref.Velocity[k]));
            }
        }
    }
    std::printf("python3-sgp4: max deviation position %.3g km, velocity %.3g km/s\n", worstPosition, worstVelocity);
}

// The cases cover what they claim: the propagator's own classification.
TEST(Sgp4PythonReference, CasesCoverBothTheories)
{
    int deep = 0;
    for (const Case& c : Cases) {
        const bool expectDeep = 1440.0 / c.MeanMotion >= 225.0;
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(sgp4::Sgp4Propagator(MakeSet(c)).IsDeepSpace(), expectDeep);
        deep += expectDeep ? 1 : 0;
    }
    EXPECT_GE(deep, 7);
}
