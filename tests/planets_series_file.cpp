// The Jupiter and Saturn tables in the code agree row by row with
// planets/planet-series.csv: same series, same number of rows, the same
// factors in the same order and the same coefficients to the last bit.

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planets/JupiterSaturn.h"

namespace {

using namespace planets;
using namespace planets::jupiter_saturn;

// The factor names as the file writes them.
const char* const FactorNames[FactorCount] = {
    "1",
    "sin V", "cos V", "sin 2V", "cos 2V",
    "sin W",
    "sin D_QP", "cos D_QP", "sin 2D_QP", "cos 2D_QP", "sin 3D_QP", "cos 3D_QP",
    "sin 4D_QP", "cos 4D_QP", "sin 5D_QP", "cos 5D_QP",
    "sin Q", "cos Q", "sin 2Q", "cos 2Q", "sin 3Q", "cos 3Q", "sin 4Q", "cos 4Q",
    "sin 2D_SQ", "cos 2D_SQ", "sin 3D_SQ", "cos 3D_SQ",
};

// Looks both names up by enumerator value, so FactorNames must keep the order of Factor. A Second
// of One means no second factor and is left out: "sin V" with One reads "sin V", "sin V" with "cos
// Q" reads "sin V * cos Q".
std::string FactorText(const SeriesTerm<Factor>& term)
{
    std::string text = FactorNames[term.First];
    if (term.Second != One) text += std::string(" * ") + FactorNames[term.Second];
    return text;
}

// A pointer and a length, so that tables of different array sizes fit in one map. It does not own
// the rows.
struct SeriesTable {
    const SeriesTerm<Factor>* Rows;
    std::size_t Count;
};

// Taking the array by reference lets N be deduced, so the count follows the table in the code and
// cannot drift from it.
template <std::size_t N>
SeriesTable TableOf(const SeriesTerm<Factor> (&rows)[N])
{
    return { rows, N };
}

// The keys must equal the first two columns of the file joined by a comma without a space, as
// ReadSeriesFile builds them.
const std::map<std::string, SeriesTable> Tables = {
    { "Jupiter,mean_longitude", TableOf(JupiterMeanLongitudeSeries) },
    { "Jupiter,eccentricity", TableOf(JupiterEccentricitySeries) },
    { "Jupiter,perihelion_term", TableOf(JupiterPerihelionTermSeries) },
    { "Jupiter,semi_major_axis", TableOf(JupiterSemiMajorAxisSeries) },
    { "Saturn,mean_longitude", TableOf(SaturnMeanLongitudeSeries) },
    { "Saturn,eccentricity", TableOf(SaturnEccentricitySeries) },
    { "Saturn,perihelion_term", TableOf(SaturnPerihelionTermSeries) },
    { "Saturn,semi_major_axis", TableOf(SaturnSemiMajorAxisSeries) },
    { "Saturn,latitude", TableOf(SaturnLatitudeSeries) },
};

// The coefficients stay as text here, so that Value makes the only conversion. Position counts
// from 1 within its series.
struct FileRow {
    std::string Series;  // "planet,series"
    std::size_t Position;
    std::string Factor;
    std::string c0, c1, c2;
    std::string Origin;
};

// Quotes have no special meaning, and an empty field after a final comma is not returned: "a,b,"
// gives two fields.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ',')) fields.push_back(field);
    return fields;
}

// A file that cannot be opened gives no rows, which the row count in the test then catches.
std::vector<FileRow> ReadSeriesFile()
{
    std::ifstream file(PLANET_SERIES_CSV);
    std::vector<FileRow> rows;
    std::string line;
    std::getline(file, line);  // units
    std::getline(file, line);  // column names
    while (std::getline(file, line)) {
        const std::vector<std::string> f = SplitFields(line);
        // Planet, series, position, factor, three coefficients and origin. A line of another
        // length is reported and skipped, so the remaining lines are still read.
        if (f.size() != 8) {
            ADD_FAILURE() << "malformed line: " << line;
            continue;
        }
        rows.push_back({ f[0] + "," + f[1], std::stoul(f[2]), f[3], f[4], f[5], f[6], f[7] });
    }
    return rows;
}

// Converts straight to long double; a detour through double would lose the low bits that the exact
// comparison needs.
long double Value(const std::string& text) { return std::strtold(text.c_str(), nullptr); }

TEST(PlanetSeriesFile, TablesAgreeWithTheFile)
{
    const std::vector<FileRow> rows = ReadSeriesFile();
    // 81 Jupiter rows and 132 Saturn rows, the sum of the lengths listed in SeriesLengths.
    ASSERT_EQ(rows.size(), 213u) << "every Jupiter and Saturn term, in " << PLANET_SERIES_CSV;

    std::map<std::string, std::size_t> rowsPerSeries;
    for (const FileRow& row : rows) {
        SCOPED_TRACE(row.Series + " row " + std::to_string(row.Position));
        const auto table = Tables.find(row.Series);
        ASSERT_NE(table, Tables.end());
        ++rowsPerSeries[row.Series];
        // The counter was raised just before, so the first row of a series must be 1 and the next
        // 2; a gap, a repeat or a swap stops the test.
        ASSERT_EQ(row.Position, rowsPerSeries[row.Series]) << "rows in summation order";
        // Keeps the index Position - 1 below inside the array.
        ASSERT_LE(row.Position, table->second.Count);
        const SeriesTerm<Factor>& term = table->second.Rows[row.Position - 1];
        EXPECT_EQ(FactorText(term), row.Factor);
        // Both sides are the decimal text rounded once to extended precision.
        EXPECT_EQ(term.c0, Value(row.c0));
        EXPECT_EQ(term.c1, Value(row.c1));
        EXPECT_EQ(term.c2, Value(row.c2));
        EXPECT_TRUE(row.Origin == "given" || row.Origin == "published" || row.Origin == "none") << row.Origin;
        if (row.Origin == "none") {
            // A term without a known source stays in its table as a row of zeros, which keeps the
            // positions of the others.
            EXPECT_TRUE(term.c0 == 0.0L && term.c1 == 0.0L && term.c2 == 0.0L);
        }
    }
    for (const auto& [series, table] : Tables) {
        SCOPED_TRACE(series);
        // Finds rows at the end of a code table that the file lacks; a series absent from the file
        // counts as 0 here.
        EXPECT_EQ(rowsPerSeries[series], table.Count);
    }
}

// The series have the lengths of the theory (the file could lose rows together with the code).
TEST(PlanetSeriesFile, SeriesLengths)
{
    const std::map<std::string, std::size_t> lengths = {
        { "Jupiter,mean_longitude", 23 }, { "Jupiter,eccentricity", 29 }, { "Jupiter,perihelion_term", 18 },
        { "Jupiter,semi_major_axis", 11 }, { "Saturn,mean_longitude", 24 }, { "Saturn,eccentricity", 49 },
        { "Saturn,perihelion_term", 17 },  { "Saturn,semi_major_axis", 36 }, { "Saturn,latitude", 6 },
    };
    for (const auto& [series, length] : lengths) {
        SCOPED_TRACE(series);
        EXPECT_EQ(Tables.at(series).Count, length);
    }
}

}  // namespace
