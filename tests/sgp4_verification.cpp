// The published verification run of SGP4/SDP4 (SGP4-VER.TLE in,
// tcppver.out out, as Debian's python3-sgp4 ships them), regenerated with the
// library and compared line by line; and the error codes of the sets that
// stop.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ElementSet.h"
#include "Sgp4.h"
#include "VerificationRun.h"

namespace {

const std::string ReferenceDir = SGP4_REFERENCE_DIR;
const std::string ElementFile = ReferenceDir + "/SGP4-VER.TLE";
const std::string OutputFile = ReferenceDir + "/tcppver.out";

// The reference prints position to 1e-8 km and velocity to 1e-9 km/s;
// 2e-7 leaves room for round-off differences of an independent evaluation
// (long deep-space runs reach 1e5 km, where 2e-7 km is 2e-12 relative).
constexpr double Tolerance = 2.0e-7;

// A minimal two-line reader for the verification file only: fixed columns,
// the window after column 69 of line 2. Throws naming file, line and field.
struct ParseContext {
    const std::string& File;
    int Line;
};

double Number(const ParseContext& at, const std::string& line, std::size_t first, std::size_t count,
              const char* field)
{
    const std::string text = line.size() >= first ? line.substr(first, count) : std::string();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.find_first_not_of(' ') == std::string::npos || end == text.c_str() ||
        std::string(end).find_first_not_of(' ') != std::string::npos)
        throw std::runtime_error(at.File + ":" + std::to_string(at.Line) + ": " + field + ": not a number: \"" +
                                 text + "\"");
    return value;
}

// "sDDDDDsE": mantissa 0.DDDDD with sign, exponent sE (the B* and n'' fields).
double ExponentField(const ParseContext& at, const std::string& line, std::size_t first, const char* field)
{
    const std::string text = line.substr(first, 8);
    const char sign = text[0];
    const std::string mantissa = "0." + text.substr(1, 5);
    double value = Number(at, mantissa, 0, mantissa.size(), field);
    if (sign == '-')
        value = -value;
    const double exponent = Number(at, text, 6, 2, field);
    return value * std::pow(10.0, exponent);
}

std::vector<sgp4::ElementSet> ReadVerificationSets(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error(path + ": cannot be read (is python3-sgp4 installed?)");
    std::vector<sgp4::ElementSet> sets;
    std::string line, first;
    int number = 0, firstNumber = 0;
    while (std::getline(file, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("1 ", 0) == 0) {
            first = line;
            firstNumber = number;
            continue;
        }
        if (line.rfind("2 ", 0) != 0)
            continue;
        const ParseContext at1{path, firstNumber}, at2{path, number};
        if (first.size() < 69 || line.size() < 69)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": line pair shorter than 69 columns");
        sgp4::ElementSet set;
        set.CatalogNumber = static_cast<long>(Number(at1, first, 2, 5, "catalog number"));
        const int year2 = static_cast<int>(Number(at1, first, 18, 2, "epoch year"));
        set.EpochYear = year2 < 57 ? 2000 + year2 : 1900 + year2;
        set.EpochDay = Number(at1, first, 20, 12, "epoch day");
        set.MeanMotionDot = Number(at1, first, 33, 10, "mean motion derivative");
        set.MeanMotionDdot = ExponentField(at1, first, 44, "mean motion second derivative");
        set.BStar = ExponentField(at1, first, 53, "B*");
        set.Inclination = Number(at2, line, 8, 8, "inclination");
        set.RightAscension = Number(at2, line, 17, 8, "right ascension");
        set.Eccentricity = Number(at2, "0." + line.substr(26, 7), 0, 9, "eccentricity");
        set.ArgumentOfPerigee = Number(at2, line, 34, 8, "argument of perigee");
        set.MeanAnomaly = Number(at2, line, 43, 8, "mean anomaly");
        set.MeanMotion = Number(at2, line, 52, 11, "mean motion");
        std::istringstream window(line.substr(69));
        sgp4::PropagationWindow w;
        if (!(window >> w.StartMinutes >> w.StopMinutes >> w.StepMinutes))
            throw std::runtime_error(path + ":" + std::to_string(number) + ": window: start, stop, step expected");
        set.Window = w;
        set.SourceFile = path;
        set.SourceLine = firstNumber;
        sets.push_back(set);
    }
    return sets;
}

struct StopFound {
    int ObjectIndex;
    long CatalogNumber;
    double Minutes;
    int Code;
};

// Regenerates the run as the verification driver does: every time of the
// window until the first error.
std::vector<VerificationObject> RunSets(const std::vector<sgp4::ElementSet>& sets, std::vector<StopFound>& stops)
{
    std::vector<VerificationObject> run;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const sgp4::ElementSet& set = sets[i];
        const sgp4::Sgp4Propagator propagator(set);
        VerificationObject object;
        object.CatalogNumber = set.CatalogNumber;
        for (double t : VerificationTimes(set.Window->StartMinutes, set.Window->StopMinutes, set.Window->StepMinutes)) {
            const sgp4::StateVector state = propagator.Propagate(t);
            if (state.Error != sgp4::NoError) {
                stops.push_back({static_cast<int>(i), set.CatalogNumber, t, state.Error});
                break;
            }
            VerificationLine line;
            line.Minutes = t;
            for (int c = 0; c < 3; ++c) {
                line.Position[c] = state.Position[c];
                line.Velocity[c] = state.Velocity[c];
            }
            object.Lines.push_back(line);
        }
        run.push_back(object);
    }
    return run;
}

}  // namespace

TEST(Sgp4Verification, ReferenceFilesArePresent)
{
    for (const std::string& path : {ElementFile, OutputFile}) {
        std::ifstream file(path);
        EXPECT_TRUE(file.good()) << path << " is missing: install Debian's python3-sgp4 (scripts/install-deps)";
    }
}

TEST(Sgp4Verification, PublishedRunIsReproduced)
{
    std::vector<sgp4::ElementSet> sets;
    std::vector<VerificationObject> reference;
    try {
        sets = ReadVerificationSets(ElementFile);
        reference = ReadVerificationRun(OutputFile);
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    ASSERT_EQ(sets.size(), 33u) << ElementFile;

    std::vector<StopFound> stops;
    const std::vector<VerificationObject> run = RunSets(sets, stops);
    const VerificationComparison comparison = CompareVerificationRuns(reference, run, Tolerance);
    for (const std::string& fault : comparison.Faults)
        ADD_FAILURE() << fault;
    std::printf("verification run: max deviation position %.3g km, velocity %.3g km/s (worst: %s)\n",
                comparison.MaxPositionDeviation, comparison.MaxVelocityDeviation, comparison.WorstLine.c_str());

    // Every object that stops does so with the published code at the
    // published minute, and no other object stops.
    const std::vector<VerificationStop>& expected = PublishedVerificationStops();
    ASSERT_EQ(stops.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("object " + std::to_string(expected[k].CatalogNumber));
        EXPECT_EQ(stops[k].ObjectIndex, expected[k].ObjectIndex);
        EXPECT_EQ(stops[k].CatalogNumber, expected[k].CatalogNumber);
        EXPECT_EQ(stops[k].Minutes, expected[k].Minutes);
        EXPECT_EQ(stops[k].Code, expected[k].Code) << sgp4::Sgp4ErrorText(stops[k].Code);
    }
}

// The comparison itself: a run that differs from the reference in one
// column, misses a line, carries a NaN or names another object is reported.
TEST(Sgp4Verification, ComparisonReportsEveryKindOfDifference)
{
    const std::string reference =
        "5 xx\n"
        "       0.00000000    7022.46529266   -1400.08296755       0.03995155  1.893841015  6.405893759  4.534807250\n"
        "     360.00000000   -7154.03120202   -3783.17682504   -3536.19412294  4.741887409 -4.151817765 -2.093935425"
        "    8635.341424 0.185684\n"
        "4632 xx\n"
        "       0.00000000    2334.11450085  -41920.44035349      -0.03867437  2.826321032 -0.065091664  0.570936053\n";
    const std::vector<VerificationObject> ref = ParseVerificationRun(reference, "ref.out");
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[0].Lines.size(), 2u);
    EXPECT_EQ(ref[0].Lines[1].Velocity[2], -2.093935425);
    EXPECT_EQ(ref[1].Lines[0].SourceLine, 5);

    EXPECT_TRUE(CompareVerificationRuns(ref, ref, Tolerance).Faults.empty());

    struct Row {
        const char* What;
        void (*Change)(std::vector<VerificationObject>&);
    };
    const Row rows[] = {
        {"position 3e-7 km off", [](std::vector<VerificationObject>& run) { run[0].Lines[1].Position[1] += 3e-7; }},
        {"velocity 3e-7 km/s off", [](std::vector<VerificationObject>& run) { run[1].Lines[0].Velocity[2] -= 3e-7; }},
        {"time off", [](std::vector<VerificationObject>& run) { run[0].Lines[1].Minutes = 361.0; }},
        {"NaN", [](std::vector<VerificationObject>& run) { run[0].Lines[0].Position[0] = std::nan(""); }},
        {"line missing", [](std::vector<VerificationObject>& run) { run[0].Lines.pop_back(); }},
        {"object missing", [](std::vector<VerificationObject>& run) { run.pop_back(); }},
        {"other object", [](std::vector<VerificationObject>& run) { run[1].CatalogNumber = 4633; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        std::vector<VerificationObject> run = ref;
        row.Change(run);
        EXPECT_FALSE(CompareVerificationRuns(ref, run, Tolerance).Faults.empty());
    }

    // A malformed line is named by file and line.
    try {
        ParseVerificationRun("5 xx\n  0.0 1.0 2.0\n", "bad.out");
        ADD_FAILURE() << "no error for a short line";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("bad.out:2: ", 0), 0u) << error.what();
    }
}
