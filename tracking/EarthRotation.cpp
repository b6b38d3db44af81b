/*
 * Turns Moon positions and velocities about the z axis by the angle the Earth rotates in UT1 - UTC
 * seconds. That difference is either one constant or a daily table read from finals2000A text.
 * ReadIersFile loads the file and ReadIersFinals checks each row it takes, so that At can find a
 * day by subtraction alone and interpolate. The TurnForUt1 overloads for samples and states look
 * the value up at each entry's own instant and change the vectors in place.
 */
#include "tracking/EarthRotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "io/Error.h"
#include "tracking/Station.h"

namespace tracking {

namespace {

// The half day is there because Julian Days begin at noon and MJDs at midnight: JD 2451545.0 is
// MJD 51544.5.
constexpr double MjdZero = 2400000.5;  // JD of MJD 0

std::string SecondsText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

[[noreturn]] void Refuse(const std::string& path, std::size_t line, const std::string& what)
{
    throw io::Error(io::ErrorCategory::BadInput, path + ":" + std::to_string(line) + ": " + what);
}

// A fixed-column decimal field (1-based columns from..to): blanks around a
// plain decimal number; false when it is anything else.
bool ReadField(const std::string& line, std::size_t from, std::size_t to, double& value)
{
    // A line that ends inside the field is refused, even if the digits present would parse.
    if (line.size() < to) return false;
    std::string field = line.substr(from - 1, to - from + 1);
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    field = field.substr(first, field.find_last_not_of(' ') - first + 1);
    bool digits = false, point = false;
    // Checked by hand because strtod alone would also take exponents, hexadecimal, inf and nan. A
    // sign may only come first, and at least one digit is needed, so "-." fails while ".5" passes.
    for (std::size_t k = 0; k < field.size(); ++k) {
        const char c = field[k];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (!((c == '-' || c == '+') && k == 0)) {
            return false;
        }
    }
    if (!digits) return false;
    value = std::strtod(field.c_str(), nullptr);
    return std::isfinite(value);
}

bool Blank(const std::string& line, std::size_t from, std::size_t to)
{
    // Columns past the end of the line count as blank, so rows with their trailing blanks trimmed
    // work too.
    for (std::size_t k = from - 1; k < to && k < line.size(); ++k)
        if (line[k] != ' ') return false;
    return true;
}

}  // namespace

IersTable ReadIersFinals(const std::string& text, const std::string& path)
{
    IersTable table;
    table.Path = path;
    std::size_t number = 0, start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines are counted as well, so messages give the line number in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;  // a blank line
        double mjd = 0.0, value = 0.0;
        if (!ReadField(line, 8, 15, mjd) || mjd != std::floor(mjd))
            Refuse(path, number, "columns 8-15: no MJD of a day (finals2000A, fixed columns)");
        // Ends the whole reading, not just this row: later rows are neither read nor checked.
        if (Blank(line, 58, 68)) break;  // past the predictions
        const char flag = line.size() >= 58 ? line[57] : ' ';
        if (flag != 'I' && flag != 'P')
            Refuse(path, number, "column 58: the flag of UT1 - UTC is neither I nor P");
        if (!ReadField(line, 59, 68, value))
            Refuse(path, number, "columns 59-68: UT1 - UTC is not a number of seconds");
        if (!(std::fabs(value) <= MaxUt1MinusUtcSeconds))
            Refuse(path, number, "columns 59-68: UT1 - UTC " + SecondsText(value) + " s is beyond 1 s");
        // A gap, a repeated day or a step back is refused, because At uses the distance from the
        // first day as its index.
        if (!table.Mjd.empty() && mjd != table.Mjd.back() + 1.0)
            Refuse(path, number, "columns 8-15: MJD " + std::to_string(static_cast<long>(mjd)) +
                                     " does not follow the day before it");
        table.Mjd.push_back(mjd);
        table.Ut1MinusUtcSeconds.push_back(value);
    }
    if (table.Mjd.empty())
        throw io::Error(io::ErrorCategory::BadInput, path + ": no day with UT1 - UTC (finals2000A, fixed columns)");
    return table;
}

IersTable ReadIersFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    // An empty file gets past this test, since the failed insertion marks the string stream and
    // not the file; ReadIersFinals then refuses it for having no day.
    if (!file || file.bad())
        throw io::Error(io::ErrorCategory::BadInput, path + ": cannot be read (the IERS finals2000A file)");
    return ReadIersFinals(text.str(), path);
}

double Ut1MinusUtc::At(double utcJulianDay) const
{
    if (!FromTable) return Seconds;
    const std::vector<double>& v = Table.Ut1MinusUtcSeconds;
    const double mjd = utcJulianDay - MjdZero;
    // Outside the table the nearest end value is held; Covers tells whether that happens.
    // Returning at the last day also keeps k + 1 inside the table below.
    if (mjd <= Table.Mjd.front()) return v.front();
    if (mjd >= Table.Mjd.back()) return v.back();
    const std::size_t k = static_cast<std::size_t>(std::floor(mjd - Table.Mjd.front()));
    const double fraction = mjd - Table.Mjd[k];
    double next = v[k + 1];
    // Day-to-day changes are far below half a second and round to 0, but a leap second rounds to
    // 1. From -0.40 to 0.59 the difference 0.99 rounds to 1, next becomes -0.41, and midday gives
    // -0.405 instead of a value near 0.1.
    next -= std::round(next - v[k]);  // a leap second: the value just before it
    return v[k] + (next - v[k]) * fraction;
}

bool Ut1MinusUtc::Covers(double fromUtcJulianDay, double toUtcJulianDay) const
{
    if (!FromTable) return true;
    return fromUtcJulianDay - MjdZero >= Table.Mjd.front() && toUtcJulianDay - MjdZero <= Table.Mjd.back();
}

std::string Ut1MinusUtc::Text(double fromUtcJulianDay, double toUtcJulianDay) const
{
    if (!FromTable) {
        char text[48];
        std::snprintf(text, sizeof text, "UT1 - UTC %g s", Seconds);
        return text;
    }
    double low = std::min(At(fromUtcJulianDay), At(toUtcJulianDay)), high = std::max(At(fromUtcJulianDay), At(toUtcJulianDay));
    // The range comes from the two ends and the table days strictly between them, without sampling
    // inside a day.
    for (std::size_t k = 0; k < Table.Mjd.size(); ++k) {
        const double jd = Table.Mjd[k] + MjdZero;
        if (jd > fromUtcJulianDay && jd < toUtcJulianDay) {
            low = std::min(low, Table.Ut1MinusUtcSeconds[k]);
            high = std::max(high, Table.Ut1MinusUtcSeconds[k]);
        }
    }
    return "UT1 - UTC from " + Table.Path + " (" + SecondsText(low) + " ... " + SecondsText(high) + " s)";
}

void TurnForUt1(double ut1MinusUtcSeconds, double position[3], double velocity[3])
{
    if (ut1MinusUtcSeconds == 0.0) return;
    const double a = EarthRotationRadPerS * ut1MinusUtcSeconds;
    const double c = std::cos(a), s = std::sin(a);
    for (double* v : {position, velocity}) {
        // Both components are computed before either is stored, as y needs the old x. The vector
        // (1, 0, z) becomes (cos a, -sin a, z), so a positive difference lowers the right
        // ascension by a; z stays as it is.
        const double x = v[0] * c + v[1] * s, y = -v[0] * s + v[1] * c;
        v[0] = x;
        v[1] = y;
    }
}

void TurnForUt1(const Ut1MinusUtc& ut1, std::vector<MoonSample>& samples)
{
    for (MoonSample& sample : samples) {
        // Samples carry no velocity here, so a zero vector fills the parameter and its result is
        // dropped.
        double still[3] = {0.0, 0.0, 0.0};
        TurnForUt1(ut1.At(sample.UtcJulianDay), sample.Position, still);
    }
}

void TurnForUt1(const Ut1MinusUtc& ut1, std::vector<TruthState>& states)
{
    for (TruthState& state : states) TurnForUt1(ut1.At(state.UtcJulianDay), state.Position, state.Velocity);
}

}  // namespace tracking
