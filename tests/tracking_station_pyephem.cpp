// A second tracker as the client: PyEphem (python3-ephem) reads the same
// element sets with ephem.readtle and points from the same stations; its
// azimuth and elevation must agree with this program's propagator and
// station geometry.
//
// What is compared: PyEphem runs its own SGP4/SDP4 on elements it keeps in
// single precision (7 digits: 3e-5 deg in the angles, 4 ppb in the mean
// motion), takes the instants as UTC, turns the Earth with its own mean
// sidereal time and earth model (not the apparent sidereal time: with the
// equation of the equinoxes, 0.0038 deg in late 1999, the 1999 set would be
// 0.0033 deg off), and gives topocentric alt/az with refraction off
// (pressure 0). Measured over the cases below it stays within 0.0013 deg of
// this program's geometric view for the Moon sets and 0.0018 deg for the
// verification sets (printed per set); the bound is 0.003 deg,
// on the elevation and on the azimuth measured along the sky (times the
// cosine of the elevation, the angle a dish actually turns through), and,
// below 60 deg of elevation, on the azimuth itself.

#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sgp4/ElementSet.h"
#include "elements/ElementSetText.h"
#include "tests/ProcessRunner.h"
#include "sgp4/Sgp4.h"
#include "tests/VerificationSets.h"
#include "tracking/Station.h"

namespace {

constexpr double Tolerance = 0.003;  // deg
constexpr double Pi = 3.14159265358979323846;

struct SetCase {
    std::string Text;  // three lines
    double FromUtcJulianDay;
    double Days;
};

// Sets printed by `moonkepler-tle fit` (its one-day, three-day and
// seven-day spans), and two published verification sets: 00005 (deep
// space, e = 0.19) and 88888 (near earth, with drag).
const SetCase Sets[] = {
    {"MOON 2025-03-01 +1d\n"
     "1 99999U          25060.50000000  .00000000  00000-0  00000-0 0    17\n"
     "2 99999  28.5886 359.6973 0769434  10.6708 350.7596  0.03571708    07\n",
     2460735.5, 1.0},
    {"MOON 2026-07-08 +7d\n"
     "1 99999U          26192.50000000  .00000000  00000-0  00000-0 0    25\n"
     "2 99999  28.0901 354.8561 0663401 100.5128 336.5078  0.03682902    08\n",
     2461229.5, 7.0},
    {"MOON 1999-11-01 +3d\n"
     "1 99999U          99306.50000000  .00000000  00000-0  00000-0 0    11\n"
     "2 99999  20.6312  11.4983 0441489  31.8988 106.7442  0.03825956    06\n",
     2451483.5, 3.0},
    {"MOON 2040-01-01 +1d\n"
     "1 99999U          40001.50000000  .00000000  00000-0  00000-0 0    19\n"
     "2 99999  25.5024  11.3846 0309011 259.3929 214.6488  0.03591862    08\n",
     2466154.5, 1.0},
    {VerificationSetText(5), 2451723.28495062, 0.5},
    {VerificationSetText(88888), 2444514.48708465, 0.25},
};

const tracking::Station Stations[] = {
    {52.0, 4.5, 0.0}, {-33.9, 18.4, 1000.0}, {0.0, 180.0, 5000.0}, {19.8, -155.5, 4205.0}, {-89.5, 30.0, 2835.0},
};

struct Sample {
    std::size_t Set;  // index into Sets
    const tracking::Station* Site;
    double UtcJulianDay;
    tracking::TopocentricView View;
};

double WrappedDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

TEST(StationPyEphem, AzimuthAndElevationAgreeWithPyEphem)
{
    TemporaryDirectory dir;
    std::string input;
    std::vector<Sample> samples;
    for (std::size_t n = 0; n < std::size(Sets); ++n) {
        const SetCase& c = Sets[n];
        const elements::ReadResult read = elements::ReadElementSets(c.Text, "case", {});
        ASSERT_EQ(read.Sets.size(), 1u) << c.Text;
        const sgp4::ElementSet& set = read.Sets[0];
        const sgp4::Sgp4Propagator propagator(set);
        ASSERT_EQ(propagator.InitError(), 0) << c.Text;
        const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
        if (!input.empty()) input += "\n";
        input += c.Text;
        // Every 97 minutes over the span: the stations see the set at all
        // hours and from all sides.
        for (double minutes = 0.0; minutes <= c.Days * 1440.0; minutes += 97.0) {
            for (const tracking::Station& s : Stations) {
                const double jd = c.FromUtcJulianDay + minutes / 1440.0;
                const sgp4::StateVector state = propagator.Propagate(((jd - epoch.Day) - epoch.Fraction) * 1440.0);
                ASSERT_EQ(state.Error, 0) << set.Name << " at " << jd;
                samples.push_back({n, &s, jd, tracking::ViewFromStation(s, jd, state.Position, state.Velocity)});
                char line[160];
                std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g\n", s.LatitudeDeg, s.LongitudeDeg, s.HeightM, jd);
                input += line;
            }
        }
    }
    const std::string inputPath = dir.File("samples.txt");
    WriteFile(inputPath, input);
    const ProcessResult python = RunProcess(SYSTEM_PYTHON, {PYEPHEM_SCRIPT, inputPath}, "", dir.Path());
    ASSERT_EQ(python.ExitStatus, 0) << SYSTEM_PYTHON << " " << PYEPHEM_SCRIPT
                                    << " failed (python3-ephem needed): " << python.Errors;

    std::istringstream lines(python.Output);
    std::vector<double> worstElevation(std::size(Sets), 0.0), worstAlongSky(std::size(Sets), 0.0);
    std::size_t k = 0;
    for (std::string line; std::getline(lines, line); ++k) {
        ASSERT_LT(k, samples.size()) << "extra output: " << line;
        const Sample& s = samples[k];
        double az = 0.0, el = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &az, &el), 2) << line;
        SCOPED_TRACE("station " + std::to_string(s.Site->LatitudeDeg) + ", " + std::to_string(s.Site->LongitudeDeg) +
                     " at JD " + std::to_string(s.UtcJulianDay) + ": ours " + std::to_string(s.View.AzimuthDeg) + " " +
                     std::to_string(s.View.ElevationDeg) + ", PyEphem " + line);
        const double dAz = WrappedDifference(s.View.AzimuthDeg, az);
        const double alongSky = dAz * std::cos(s.View.ElevationDeg * Pi / 180.0);
        EXPECT_NEAR(s.View.ElevationDeg, el, Tolerance);
        EXPECT_NEAR(alongSky, 0.0, Tolerance);
        if (std::fabs(s.View.ElevationDeg) < 60.0) {
            EXPECT_NEAR(dAz, 0.0, Tolerance);
        }
        worstElevation[s.Set] = std::fmax(worstElevation[s.Set], std::fabs(s.View.ElevationDeg - el));
        worstAlongSky[s.Set] = std::fmax(worstAlongSky[s.Set], std::fabs(alongSky));
    }
    EXPECT_EQ(k, samples.size());
    for (std::size_t n = 0; n < std::size(Sets); ++n) {
        const std::string text = Sets[n].Text;
        std::printf("PyEphem, %s: max deviation elevation %.5f deg, azimuth along the sky %.5f deg\n",
                    text.substr(0, text.find('\n')).c_str(), worstElevation[n], worstAlongSky[n]);
    }
}

}  // namespace
