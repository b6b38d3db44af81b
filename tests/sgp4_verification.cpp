// The published verification run of SGP4/SDP4 (SGP4-VER.TLE in,
// tcppver.out out, as Debian's python3-sgp4 ships them), regenerated with the
// library and compared line by line; and the error codes of the sets that
// stop.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "sgp4/ElementSet.h"
#include "elements/ElementSetText.h"
#include "sgp4/Sgp4.h"
#include "tests/VerificationRun.h"

namespace {

const std::string ReferenceDir = SGP4_REFERENCE_DIR;
const std::string ElementFile = ReferenceDir + "/SGP4-VER.TLE";
const std::string OutputFile = ReferenceDir + "/tcppver.out";

// The reference prints position to 1e-8 km and velocity to 1e-9 km/s;
// 2e-7 leaves room for round-off differences of an independent evaluation
// (long deep-space runs reach 1e5 km, where 2e-7 km is 2e-12 relative).
constexpr double Tolerance = 2.0e-7;

// Regenerates the run as the verification driver does: every time of the
// window until the first error.
std::vector<VerificationObject> RunSets(const std::vector<elements::SetRecord>& sets, std::vector<VerificationStop>& stops)
{
    std::vector<VerificationObject> run;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const elements::SetRecord& set = sets[i];
        const sgp4::Sgp4Propagator propagator(set);
        VerificationObject object;
        object.CatalogNumber = set.CatalogNumber;
        for (double t : elements::WindowMinutes(set.Window.value(), true)) {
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
    std::vector<elements::SetRecord> sets;
    std::vector<VerificationObject> reference;
    try {
        elements::ReadOptions options;
        options.IgnoreChecksums = true;  // its last objects were edited by hand
        sets = elements::ReadElementSetFile(ElementFile, options).Sets;
        reference = ReadVerificationRun(OutputFile);
    } catch (const std::exception& error) {
        FAIL() << error.what() << " (is python3-sgp4 installed?)";
    }
    ASSERT_EQ(sets.size(), 33u) << ElementFile;

    std::vector<VerificationStop> stops;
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
