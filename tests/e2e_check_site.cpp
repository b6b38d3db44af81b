// moonkepler-tle check --site run as a process on fitted sets: the columns
// of the summary and the table, the figures reproduced by an independent
// tracker's computation (python3-sgp4 for the set's TEME position and
// velocity, python3-erfa for the station and GMST 1982, the true Moon's view
// from moonkepler-ephem --radians --site), the elevation filter, and the
// command lines that are refused.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;
const std::string EphemExecutable = MOONKEPLER_EPHEM_EXE;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

const char* const SiteSummaryHeader =
    "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc\ttopo_max_error_deg\t"
    "topo_rms_error_deg\trange_max_error_km\trange_rate_max_error_m_s\tdoppler_max_error_hz\tut1_utc_s\tmoon";
const char* const SiteTableHeader =
    "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km,topo_error_deg,azimuth_deg,elevation_deg,"
    "range_error_km,range_rate_error_m_s,doppler_error_hz,moon";

// The station's view of a set's prediction as a tracker computes it, from
// python3-sgp4 and python3-erfa only, against the true Moon's view printed
// by moonkepler-ephem. Arguments: sets, table, ephem output, lat, lon,
// height (m), MHz. Prints per table row: set, utc, topocentric error (deg),
// the true Moon's azimuth and elevation (deg), range error (km), range-rate
// error (m/s), Doppler error (Hz), tab-separated.
const char* const TrackerScript = R"(import math, sys
import erfa
from sgp4.api import Satrec, WGS72
sets, table, ephem = sys.argv[1:4]
lat, lon, height, mhz = (float(x) for x in sys.argv[4:8])
lines = open(sets).read().splitlines()
sats = {lines[i]: Satrec.twoline2rv(lines[i + 1], lines[i + 2], WGS72) for i in range(0, len(lines) - 2, 3)}
out = open(ephem).read().splitlines()
start = out.index("jd utc body azimuth_rad elevation_rad range_km range_rate_m_s doppler_hz") + 1
truth = {}
for line in out[start:]:
    jd, utc, body, az, el, rng, rate, doppler = line.split()
    truth[round(float(jd) * 1440.0)] = (float(az), float(el), float(rng), float(rate) / 1000.0)
W = 7.292115146706979e-5
C = 299792.458
site = erfa.gd2gc(1, math.radians(lon), math.radians(lat), height) / 1000.0
phi, lam = math.radians(lat), math.radians(lon)
for row in open(table).read().splitlines()[1:]:
    name, utc = row.split(",")[:2]
    d0, mjd = erfa.cal2jd(int(utc[0:4]), int(utc[5:7]), int(utc[8:10]))
    fr = (int(utc[11:13]) * 3600 + int(utc[14:16]) * 60 + int(utc[17:19])) / 86400.0
    e, r, v = sats[name].sgp4(d0 + mjd, fr)
    assert e == 0, e
    g = erfa.gmst82(d0, mjd + fr)
    c, s = math.cos(g), math.sin(g)
    st = (site[0] * c - site[1] * s, site[0] * s + site[1] * c, site[2])
    sv = (-W * st[1], W * st[0], 0.0)
    rho = [r[i] - st[i] for i in range(3)]
    rng = math.sqrt(sum(x * x for x in rho))
    rate = sum(rho[i] * (v[i] - sv[i]) for i in range(3)) / rng
    x, y, z = rho[0] * c + rho[1] * s, -rho[0] * s + rho[1] * c, rho[2]
    east = -math.sin(lam) * x + math.cos(lam) * y
    north = -math.sin(phi) * math.cos(lam) * x - math.sin(phi) * math.sin(lam) * y + math.cos(phi) * z
    up = math.cos(phi) * math.cos(lam) * x + math.cos(phi) * math.sin(lam) * y + math.sin(phi) * z
    az, el, trng, trate = truth[round((d0 + mjd + fr) * 1440.0)]
    a = (math.cos(el) * math.sin(az), math.cos(el) * math.cos(az), math.sin(el))
    b = (east / rng, north / rng, up / rng)
    cross = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    angle = math.atan2(math.sqrt(sum(q * q for q in cross)), sum(a[i] * b[i] for i in range(3)))
    print("%s\t%s\t%.9f\t%.9f\t%.9f\t%.6f\t%.6f\t%.4f" % (name, utc, math.degrees(angle), math.degrees(az) % 360.0,
          math.degrees(el), trng - rng, (trate - rate) * 1000.0, -2.0 * mhz * 1e6 * (trate - rate) / C))
)";

class CheckSite : public ::testing::Test {
protected:
    // The daily sets of March 2025 as fit prints them, once for the suite.
    // Fitted to and checked against the series Moon, the truth that
    // moonkepler-ephem gives the independent computation.
    static void SetUpTestSuite()
    {
        directory_ = new TemporaryDirectory;
        const ProcessResult fit =
            RunProcess(TleExecutable, {"fit", "--moon", "series", "2025", "3", "--span", "1"}, "", directory_->Path());
        ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
        WriteFile(directory_->File("march.tle"), fit.Output);
    }
    static void TearDownTestSuite()
    {
        delete directory_;
        directory_ = nullptr;
    }

    // check and fit against the series Moon.
    ProcessResult Run(std::vector<std::string> arguments)
    {
        if (!arguments.empty() && (arguments[0] == "check" || arguments[0] == "fit"))
            arguments.insert(arguments.begin() + 1, {"--moon", "series"});
        return RunProcess(TleExecutable, arguments, "", directory_->Path());
    }
    static std::string File(const std::string& name) { return directory_->File(name); }

    static TemporaryDirectory* directory_;
};

TemporaryDirectory* CheckSite::directory_ = nullptr;

TEST_F(CheckSite, FiguresAreThoseAnIndependentTrackerComputes)
{
    const ProcessResult check = Run({"check", "--site", "52,0", "--frequency", "10368", "--table", File("site.csv"),
                                     File("march.tle")});
    ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
    EXPECT_EQ(check.Errors, "");
    const std::vector<std::string> rows = Lines(check.Output);
    ASSERT_EQ(rows.size(), 32u) << check.Output;
    EXPECT_EQ(rows[0], SiteSummaryHeader);
    const std::vector<std::string> table = Lines(ReadFile(File("site.csv")));
    ASSERT_EQ(table.size(), 1u + 31u * 25u);
    EXPECT_EQ(table[0], SiteTableHeader);

    // The geocentric columns are those of check without a site.
    const ProcessResult plain = Run({"check", File("march.tle")});
    ASSERT_EQ(plain.ExitStatus, 0) << plain.Errors;
    const std::vector<std::string> plainRows = Lines(plain.Output);
    ASSERT_EQ(plainRows.size(), rows.size());
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> a = Split(rows[i], '\t'), b = Split(plainRows[i], '\t');
        ASSERT_EQ(a.size(), 14u) << rows[i];
        ASSERT_EQ(b.size(), 12u) << plainRows[i];
        EXPECT_TRUE(std::equal(b.begin(), b.begin() + 7, a.begin())) << rows[i] << "\n" << plainRows[i];
    }

    // The true Moon's view at every instant of the table.
    std::vector<std::string> instants;
    for (std::size_t i = 1; i < table.size(); ++i) {
        const std::string utc = Split(table[i], ',')[1];
        if (std::find(instants.begin(), instants.end(), utc) == instants.end()) instants.push_back(utc);
    }
    std::vector<std::string> ephemArguments = {"--radians", "--moon", "series", "--body", "Moon",
                                              "--site",    "52,0",   "--frequency", "10368"};
    ephemArguments.insert(ephemArguments.end(), instants.begin(), instants.end());
    const ProcessResult ephem = RunProcess(EphemExecutable, ephemArguments, "", directory_->Path());
    ASSERT_EQ(ephem.ExitStatus, 0) << ephem.Errors;
    WriteFile(File("moon.txt"), ephem.Output);
    WriteFile(File("tracker.py"), TrackerScript);
    const ProcessResult tracker = RunProcess(
        SYSTEM_PYTHON,
        {File("tracker.py"), File("march.tle"), File("site.csv"), File("moon.txt"), "52", "0", "0", "10368"}, "",
        directory_->Path());
    ASSERT_EQ(tracker.ExitStatus, 0) << "python3-sgp4 and python3-erfa are the reference: " << tracker.Errors;
    const std::vector<std::string> reference = Lines(tracker.Output);
    ASSERT_EQ(reference.size(), table.size() - 1);

    // 0.05 m/s of range rate is this much echo Doppler at 10368 MHz.
    const double rateTolerance = 0.05, dopplerTolerance = 2.0 * 10368e6 * 0.05e-3 / 299792.458;
    struct Worst {
        double Topo = 0.0, Range = 0.0, Rate = 0.0, Doppler = 0.0;
        int Seen = 0;
    };
    std::map<std::string, Worst> worst;
    double largestRate = 0.0;
    for (std::size_t i = 1; i < table.size(); ++i) {
        const std::vector<std::string> got = Split(table[i], ','), want = Split(reference[i - 1], '\t');
        ASSERT_EQ(got.size(), 13u) << table[i];
        ASSERT_EQ(want.size(), 8u) << reference[i - 1];
        SCOPED_TRACE(table[i] + "\n" + reference[i - 1]);
        ASSERT_EQ(got[0], want[0]);
        ASSERT_EQ(got[1], want[1]);
        EXPECT_NEAR(Number(got[6]), Number(want[2]), 1e-6);  // topocentric error, deg
        const double azimuth = std::remainder(Number(got[7]) - Number(want[3]), 360.0);
        EXPECT_NEAR(azimuth, 0.0, 1e-6);
        EXPECT_NEAR(Number(got[8]), Number(want[4]), 1e-6);    // elevation, deg
        EXPECT_NEAR(Number(got[9]), Number(want[5]), 2e-3);    // range error, km: printed to 1 m
        EXPECT_NEAR(Number(got[10]), Number(want[6]), rateTolerance);
        EXPECT_NEAR(Number(got[11]), Number(want[7]), dopplerTolerance);
        largestRate = std::max(largestRate, std::fabs(Number(want[6])));
        if (Number(want[4]) >= 0.0) {
            Worst& w = worst[want[0]];
            w.Topo = std::max(w.Topo, Number(want[2]));
            w.Range = std::max(w.Range, std::fabs(Number(want[5])));
            w.Rate = std::max(w.Rate, std::fabs(Number(want[6])));
            w.Doppler = std::max(w.Doppler, std::fabs(Number(want[7])));
            ++w.Seen;
        }
    }
    // The range rates differ enough to test anything: metres per second.
    EXPECT_GT(largestRate, 1.0);

    // Each summary row: the worst over the samples with the Moon up.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        const std::vector<std::string> a = Split(rows[i], '\t');
        ASSERT_EQ(worst.count(a[0]), 1u);
        const Worst& w = worst[a[0]];
        ASSERT_GT(w.Seen, 0);
        EXPECT_NEAR(Number(a[7]), w.Topo, 1e-6);
        EXPECT_LE(Number(a[8]), Number(a[7]));
        EXPECT_NEAR(Number(a[9]), w.Range, 2e-3);
        EXPECT_NEAR(Number(a[10]), w.Rate, rateTolerance);
        EXPECT_NEAR(Number(a[11]), w.Doppler, dopplerTolerance);
    }
}

// The summary counts only the samples with the true Moon at or above the
// minimum elevation; a window with the Moon down throughout gets "-" and a
// note, not zeros.
TEST_F(CheckSite, OnlyTheSamplesWithTheMoonUpCount)
{
    const ProcessResult check = Run({"check", "--site", "52,0", "--min-elevation", "20", "--table", File("up.csv"),
                                     File("march.tle")});
    ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
    const std::vector<std::string> rows = Lines(check.Output);
    ASSERT_EQ(rows.size(), 32u);
    EXPECT_EQ(Split(rows[0], '\t').size(), 13u) << rows[0];  // no Doppler without a frequency
    const std::vector<std::string> table = Lines(ReadFile(File("up.csv")));
    EXPECT_EQ(Split(table[0], ',').size(), 12u) << table[0];
    std::map<std::string, std::string> highest;  // the largest error above 20 deg, as printed
    std::map<std::string, int> seen;
    for (std::size_t i = 1; i < table.size(); ++i) {
        const std::vector<std::string> f = Split(table[i], ',');
        if (Number(f[8]) < 20.0) continue;
        ++seen[f[0]];
        if (highest[f[0]].empty() || Number(f[6]) > Number(highest[f[0]])) highest[f[0]] = f[6];
    }
    int withoutAny = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> a = Split(rows[i], '\t');
        ASSERT_EQ(a.size(), 13u) << rows[i];
        if (seen[a[0]] == 0) {
            ++withoutAny;
            EXPECT_EQ(a[7], "-") << rows[i];
            continue;
        }
        EXPECT_EQ(a[7], highest[a[0]]) << rows[i];
    }
    // Some days of March 2025 keep the Moon below 20 deg at 52 N, and their
    // notes say so, one line each.
    EXPECT_GT(withoutAny, 0);
    EXPECT_EQ(static_cast<int>(Lines(check.Errors).size()), withoutAny) << check.Errors;

    // The first set over three hours with the Moon down: "-" throughout
    // the topocentric columns and one note.
    const std::vector<std::string> sets = Lines(ReadFile(File("march.tle")));
    WriteFile(File("first.tle"), sets[0] + "\n" + sets[1] + "\n" + sets[2] + "\n");
    std::vector<std::string> down;
    for (std::size_t i = 1; i < table.size() && down.size() < 4; ++i) {
        const std::vector<std::string> f = Split(table[i], ',');
        if (f[0] != sets[0]) break;
        if (Number(f[8]) < 0.0) {
            down.push_back(f[1]);
        } else {
            down.clear();
        }
    }
    ASSERT_EQ(down.size(), 4u);
    const ProcessResult night = Run({"check", "--site", "52,0", "--frequency", "1296", "--from", down.front(), "--to",
                                     down.back(), File("first.tle")});
    ASSERT_EQ(night.ExitStatus, 0) << night.Errors;
    const std::vector<std::string> nightRows = Lines(night.Output);
    ASSERT_EQ(nightRows.size(), 2u) << night.Output;
    const std::vector<std::string> a = Split(nightRows[1], '\t');
    ASSERT_EQ(a.size(), 14u) << nightRows[1];
    EXPECT_NE(a[4], "-");  // the geocentric error is measured all the same
    for (std::size_t k = 7; k < 12; ++k) EXPECT_EQ(a[k], "-") << nightRows[1];
    ASSERT_EQ(Lines(night.Errors).size(), 1u) << night.Errors;
    EXPECT_NE(night.Errors.find(File("first.tle") + ":1: set " + sets[0] + ": the Moon never reaches 0 deg"),
              std::string::npos)
        << night.Errors;
}

// Without a site, check's and fit's rows end in the geocentric range and
// range rate: fit's rows are check's rows of the printed sets.
TEST_F(CheckSite, WithoutASiteTheRowsEndInTheGeocentricRangeRate)
{
    const ProcessResult check = Run({"check", "--table", File("plain.csv"), File("march.tle")});
    ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
    const std::vector<std::string> rows = Lines(check.Output);
    ASSERT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows[0],
              "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc\trange_max_error_km\t"
              "range_rate_max_error_m_s\tany_station_max_error_deg\tut1_utc_s\tmoon");
    EXPECT_EQ(Lines(ReadFile(File("plain.csv")))[0],
              "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km,range_rate_error_m_s,moon");
    const ProcessResult fit = Run({"fit", "2025", "3", "--span", "1"});
    ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
    // Less the line after fit's table that says what the sets were fitted on.
    EXPECT_EQ(fit.Errors.substr(0, fit.Errors.rfind("fitted on ")), check.Output);
}

// The picture from a site is the operator's: where the Moon is (elevation
// and azimuth, shaded while it is below the minimum elevation), the echo
// Doppler at the frequency (else the range rate), and under them the
// topocentric error while the Moon is up (its setting breaks each day's
// line) and with a frequency the Doppler error.
TEST_F(CheckSite, PicturesFromASiteShowTheMoonTheDopplerAndTheErrors)
{
    for (const bool doppler : {false, true}) {
        SCOPED_TRACE(doppler ? "with a frequency" : "without a frequency");
        std::vector<std::string> arguments = {"check", "--site", "52,0", "--plot", File("site.svg"), File("march.tle")};
        if (doppler) arguments.insert(arguments.begin() + 3, {"--frequency", "10368", "--min-elevation", "5"});
        const ProcessResult check = Run(arguments);
        ASSERT_EQ(check.ExitStatus, 0) << check.Errors;
        const std::string svg = ReadFile(File("site.svg"));
        EXPECT_NE(svg.find(">The Moon from 52\xC2\xB0" "N 0\xC2\xB0" "E, 2025 Mar 1 to 2025 Apr 1 UTC<"), std::string::npos);
        EXPECT_NE(svg.find(doppler ? ">Shaded: the Moon below 5\xC2\xB0. Doppler of the two-way echo at 10368 MHz."
                                   : ">Shaded: the Moon below 0\xC2\xB0."),
                  std::string::npos);
        EXPECT_NE(svg.find(">Where the Moon is: elevation (deg, solid, left) and azimuth (dashed, right)<"),
                  std::string::npos);
        EXPECT_EQ(svg.find(">Echo Doppler to set at 10368 MHz (kHz;") != std::string::npos, doppler);
        EXPECT_EQ(svg.find(">Range rate of the Moon (m/s;") != std::string::npos, !doppler);
        EXPECT_NE(svg.find(">Error of the sets: pointing, as the station sees it (deg, log)<"), std::string::npos);
        EXPECT_EQ(svg.find(">Error of the sets: echo Doppler (Hz, log)<") != std::string::npos, doppler);
        // The Moon is below the horizon for part of every day.
        std::size_t shaded = 0;
        for (std::size_t at = svg.find("<g class=\"below-minimum\""); at != std::string::npos;
             at = svg.find("<g class=\"below-minimum\"", at + 1))
            ++shaded;
        EXPECT_EQ(shaded, doppler ? 4u : 3u);  // one shading group per panel
        std::size_t lines = 0;
        for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) ++lines;
        EXPECT_GT(lines, (doppler ? 2u : 1u) * 31u + 31u);  // the errors of each day, and the azimuth through north
    }
}

// Bad values and combinations: status 2, one line naming the option, then
// where the usage is; nothing on standard output and no table.
TEST_F(CheckSite, BadCommandLinesAreRefusedNamingTheOption)
{
    struct Case {
        std::vector<std::string> Options;
        const char* Named;  // in the first line
    };
    const Case cases[] = {
        {{"--site", "90.5,0"}, "option --site: '90.5,0': "},
        {{"--site", "-91,0"}, "option --site: '-91,0': "},
        {{"--site", "0,360.5"}, "option --site: '0,360.5': "},
        {{"--site", "0,-361"}, "option --site: '0,-361': "},
        {{"--site", "0,0,-501"}, "option --site: '0,0,-501': "},
        {{"--site", "0,0,10000.5"}, "option --site: '0,0,10000.5': "},
        {{"--site", "52"}, "option --site: '52' is not LAT,LON[,HEIGHT_M]"},
        {{"--site", "52,0,0,0"}, "option --site: '52,0,0,0' is not LAT,LON[,HEIGHT_M]"},
        {{"--site", "52,,0"}, "option --site: '52,,0' is not LAT,LON[,HEIGHT_M]: the longitude"},
        {{"--site", "52,0e1"}, "option --site: '52,0e1' is not LAT,LON[,HEIGHT_M]: the longitude"},
        {{"--site", "nan,0"}, "option --site: 'nan,0' is not LAT,LON[,HEIGHT_M]: the latitude"},
        {{"--site", ""}, "option --site: '' is not LAT,LON[,HEIGHT_M]"},
        {{"--site", "52,0", "--frequency", "0"}, "option --frequency: '0' MHz: must be above 0"},
        {{"--site", "52,0", "--frequency", "-1296"}, "option --frequency: '-1296' MHz: must be above 0"},
        {{"--site", "52,0", "--frequency", "300000.1"}, "option --frequency: '300000.1' MHz: must be above 0"},
        {{"--site", "52,0", "--frequency", "1e4"}, "option --frequency: '1e4' is not a plain decimal number"},
        {{"--site", "52,0", "--min-elevation", "-5.1"}, "option --min-elevation: '-5.1' deg: must be from -5 to 90"},
        {{"--site", "52,0", "--min-elevation", "90.01"}, "option --min-elevation: '90.01' deg: must be from -5 to 90"},
        {{"--site", "52,0", "--min-elevation", "ten"}, "option --min-elevation: 'ten' is not a plain decimal"},
        {{"--frequency", "10368"}, "option --frequency needs --site"},
        {{"--min-elevation", "10"}, "option --min-elevation needs --site"},
        {{"--site", "52,0", "--site", "52,1"}, "option --site given twice"},
        {{"--site", "52,0", "--frequency", "1296", "--frequency=10368"}, "option --frequency given twice"},
        {{"--site", "52,0", "--min-elevation", "5", "--min-elevation", "5"}, "option --min-elevation given twice"},
        {{"--site"}, "option --site needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"check", "--table", File("bad.csv")};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        if (c.Options.size() > 1 || c.Options[0] != "--site") arguments.push_back(File("march.tle"));
        std::string shown;
        for (const std::string& a : arguments) shown += " '" + a + "'";
        SCOPED_TRACE(shown);
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_EQ(Lines(result.Errors)[0].rfind(std::string("moonkepler-tle: ") + c.Named, 0), 0u) << result.Errors;
        EXPECT_FALSE(FileExists(File("bad.csv")));
    }
    // The options of the station's view are check's (fit takes --site alone).
    const ProcessResult fit = Run({"fit", "--site", "52,0", "--frequency", "1296", "2025", "3"});
    EXPECT_EQ(fit.ExitStatus, 2);
    EXPECT_EQ(Lines(fit.Errors)[0], "moonkepler-tle: option --frequency does not apply to fit") << fit.Errors;
    // The bounds themselves are accepted.
    const ProcessResult edges = Run({"check", "--site", "-90,-360,-500", "--frequency", "300000", "--min-elevation",
                                     "-5", "--from", "2025-03-01", "--to", "2025-03-01T02:00", File("march.tle")});
    EXPECT_EQ(edges.ExitStatus, 0) << edges.Errors;
}

}  // namespace
