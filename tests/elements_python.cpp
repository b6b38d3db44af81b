// Black-box check against python3-sgp4 (the interpreter Debian's packages are installed for): the
// two-line and OMM texts written here, read by its Satrec.twoline2rv, by
// omm.parse_xml, omm.parse_csv or json.load and then omm.initialize, give
// the same elements as our reader.
// Fails, not skips, when python or the module is missing.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "elements/ElementSetText.h"
#include "core/Calendar.h"
#include "tests/ProcessRunner.h"
#include "tests/VerificationSets.h"

namespace {

using sgp4::ElementSet;

// Writes one list of element sets in the two-line, OMM XML, CSV and JSON forms, lets a Python
// process read the files and print what it got, and compares that with what our reader makes of
// the same texts. Script prints one line per set: the kind, then the values in the order in which
// PythonSet declares them and the test extracts them, so the three must change together. repr
// prints a float so that it reads back as the same double, so no digits are lost on the way.
// Compare converts our units to the module's and checks one pair.
const char* const Script = R"(
import json, sys
from sgp4.api import Satrec
from sgp4 import omm
def show(kind, s):
    print(kind, repr(s.jdsatepoch), repr(s.jdsatepochF), repr(s.no_kozai), repr(s.ecco), repr(s.inclo),
          repr(s.nodeo), repr(s.argpo), repr(s.mo), repr(s.ndot), repr(s.nddot), repr(s.bstar), s.satnum,
          s.elnum, s.revnum, s.classification)
lines = [l.rstrip('\n') for l in open(sys.argv[1])]
for i, l in enumerate(lines):
    if l.startswith('1 '):
        show('tle', Satrec.twoline2rv(l, lines[i + 1]))
def initialized(kind, records):
    for fields in records:
        s = Satrec()
        omm.initialize(s, fields)
        show(kind, s)
with open(sys.argv[2]) as f:
    initialized('omm', omm.parse_xml(f))
with open(sys.argv[3]) as f:
    initialized('csv', omm.parse_csv(f))
with open(sys.argv[4]) as f:
    initialized('json', json.load(f))
)";

// One printed line without its kind. Angles are in radians and rates per minute, against degrees
// and days in ElementSet, so Compare has to scale before it can check.
struct PythonSet {
    double Jd = 0, JdFraction = 0, NoKozai = 0, Ecco = 0, Inclo = 0, Nodeo = 0, Argpo = 0, Mo = 0, Ndot = 0,
           Nddot = 0, Bstar = 0;
    long Satnum = 0, Elnum = 0, Revnum = 0;
    std::string Classification;
};

// Julian Day of 0h UTC on 1 January of a Gregorian year.
double JulianDayOfJanuary1(int year)
{
    // The whole years before the given one; the integer divisions below count their leap days. For
    // 2020 this is 2019, and 1721425.5 + 736935 + 504 - 20 + 5 = 2458849.5.
    const long y = year - 1;
    return 1721425.5 + 365.0 * y + (y / 4) - (y / 100) + (y / 400);
}

// ommPath: the module's OMM initialisation keeps MEAN_MOTION_DDOT as given
// (rev/day^3 over 6), where its two-line path scales it to rad/min^3.
void Compare(const ElementSet& set, const PythonSet& p, bool ommPath)
{
    constexpr double Pi = 3.14159265358979323846;
    constexpr double Radian = Pi / 180.0;
    const double perMinute = 2.0 * Pi / 1440.0;  // rev/day -> rad/min
    // Epoch: the date exactly, the fraction to 1e-11 day (0.86 us, under
    // the OMM's last digit): the module rebuilds it from hours, minutes and
    // float seconds (3e-12 day seen).
    const double whole = std::floor(set.EpochDay);
    // Day 1.0 is 0h on 1 January, so one is taken off: day 287 of 2020 is 2458849.5 + 286 =
    // 2459135.5. Whole days in the fraction are moved to the date first, so it does not matter how
    // the module splits the epoch.
    EXPECT_EQ(p.Jd + std::floor(p.JdFraction), JulianDayOfJanuary1(set.EpochYear) + whole - 1.0);
    EXPECT_NEAR(p.JdFraction - std::floor(p.JdFraction), set.EpochDay - whole, 1e-11);
    // Elements: to a few ulp of the double (the module scales by its own pi).
    EXPECT_NEAR(p.Inclo, set.Inclination * Radian, 1e-14);
    EXPECT_NEAR(p.Nodeo, set.RightAscension * Radian, 1e-13);
    EXPECT_NEAR(p.Argpo, set.ArgumentOfPerigee * Radian, 1e-13);
    EXPECT_NEAR(p.Mo, set.MeanAnomaly * Radian, 1e-13);
    // There is no unit to convert, so both must hold the same double.
    EXPECT_EQ(p.Ecco, set.Eccentricity);
    EXPECT_NEAR(p.NoKozai, set.MeanMotion * perMinute, 1e-15 * set.MeanMotion * perMinute + 1e-20);
    // Going from per day squared to per minute squared divides by 1440 twice, once inside
    // perMinute. The absolute term leaves a margin where the rate is near zero.
    EXPECT_NEAR(p.Ndot, set.MeanMotionDot * perMinute / 1440.0, 1e-22 + 1e-14 * std::fabs(p.Ndot));
    const double nddot = ommPath ? set.MeanMotionDdot : set.MeanMotionDdot * perMinute / (1440.0 * 1440.0);
    EXPECT_NEAR(p.Nddot, nddot, 1e-26 + 1e-14 * std::fabs(p.Nddot));
    // The tolerance is relative only, so a zero B* must come back as exactly zero.
    EXPECT_NEAR(p.Bstar, set.BStar, 1e-15 * std::fabs(set.BStar));
    EXPECT_EQ(p.Satnum, set.CatalogNumber);
    EXPECT_EQ(p.Elnum, set.ElementSetNumber);
    EXPECT_EQ(p.Revnum, set.RevolutionNumber);
    EXPECT_EQ(p.Classification, std::string(1, set.Classification));
}

TEST(PythonSgp4, ReadsTheTwoLineAndOmmTextsWeWrite)
{
    std::vector<ElementSet> sets;
    for (const ElementSet& set :
         elements::ReadElementSetFile(VerificationSetFile, elements::ReadOptions{true}).Sets)
        sets.push_back(set);
    for (const ElementSet& set : elements::ReadElementSetFile(std::string(MOONKEPLER_TEST_DATA) + "/2024.mon", {}).Sets)
        sets.push_back(elements::RoundToFormat(set, elements::TextFormat::TwoLine));
    ElementSet fitted = sets.back();
    fitted.Name = "MOON 2025-01-06 +7d";
    fitted.BStar = -1.2345e-5;
    fitted.MeanMotionDot = -0.00000123;
    fitted.MeanMotionDdot = 0.54321e-9;
    fitted.InternationalDesignator = "98067A";
    sets.push_back(fitted);

    TemporaryDirectory directory;
    std::string tle;
    for (const ElementSet& set : sets) tle += elements::WriteTwoLine(set);
    WriteFile(directory.File("sets.tle"), tle);
    WriteFile(directory.File("sets.xml"), elements::WriteOmm(sets));
    WriteFile(directory.File("sets.csv"), elements::WriteOmmCsv(sets));
    WriteFile(directory.File("sets.json"), elements::WriteOmmJson(sets, true));
    const ProcessResult run = RunProcess(SYSTEM_PYTHON,
                                         {"-c", Script, "sets.tle", "sets.xml", "sets.csv", "sets.json"}, "",
                                         directory.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;

    std::istringstream output(run.Output);
    std::string kind;
    std::map<std::string, std::vector<PythonSet>> read;
    PythonSet p;
    while (output >> kind >> p.Jd >> p.JdFraction >> p.NoKozai >> p.Ecco >> p.Inclo >> p.Nodeo >> p.Argpo >> p.Mo >>
           p.Ndot >> p.Nddot >> p.Bstar >> p.Satnum >> p.Elnum >> p.Revnum >> p.Classification)
        read[kind].push_back(p);
    for (const char* kind : {"tle", "omm", "csv", "json"}) ASSERT_EQ(read[kind].size(), sets.size()) << kind << run.Output;

    const auto tleRead = elements::ReadElementSets(tle, "sets.tle", {});
    const auto ommRead = elements::ReadElementSets(elements::WriteOmm(sets), "sets.xml", {});
    const auto csvRead = elements::ReadElementSets(ReadFile(directory.File("sets.csv")), "sets.csv", {});
    const auto jsonRead = elements::ReadElementSets(ReadFile(directory.File("sets.json")), "sets.json", {});
    ASSERT_EQ(csvRead.Format, elements::TextFormat::OmmCsv);
    ASSERT_EQ(jsonRead.Format, elements::TextFormat::OmmJson);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(sets[i].CatalogNumber);
        SCOPED_TRACE(sets[i].Name);
        {
            SCOPED_TRACE("two-line");
            Compare(tleRead.Sets.at(i), read["tle"][i], false);
        }
        {
            SCOPED_TRACE("OMM");
            Compare(ommRead.Sets.at(i), read["omm"][i], true);
        }
        {
            SCOPED_TRACE("OMM CSV");
            Compare(csvRead.Sets.at(i), read["csv"][i], true);
        }
        {
            SCOPED_TRACE("OMM JSON");
            Compare(jsonRead.Sets.at(i), read["json"][i], true);
        }
    }
}

}  // namespace
