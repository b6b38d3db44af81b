/*
 * Turns propagated states and check results into text: state lines, tab-separated summaries,
 * comma-separated tables, messages and SVG plots. State lines take their digits from an integer
 * formatter that leaves doubtful values to std::to_chars, so both routes give the same characters.
 * Headers and rows are built apart, and a caller must give both the same station and Doppler
 * choices, because a row picks its columns from the pointers and flags in SetMotion. For a plot,
 * PlotGroupOf and AppendMoonTrack first convert the checked windows, then PlotSvg adds the titles
 * and has the picture drawn.
 */
#include "tle/TleOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "io/RuntimeError.h"
#include "elements/ElementSetText.h"
#include "sgp4/Sgp4.h"
#include "io/TextSink.h"
#include <erfa.h>

namespace tle {

// A Julian Day begins at noon, so the half days move the split to midnight: 2460310.75 gives day
// 2460310.5 and fraction 0.25, printed without decimals as 2024-01-01T06:00:00. ERFA rounds to the
// decimals asked for and carries into the next day where needed. Any status but 0 gives "?" in
// place of a date.
std::string UtcText(double utcJulianDay, int decimals)
{
    // The two parts ERFA takes: the day's 0h and the fraction, so that the
    // fraction keeps its digits. The scale "" is a uniform day of 86400 s:
    // the instants of an element set count no leap seconds.
    const double day = std::floor(utcJulianDay - 0.5) + 0.5;
    // hms takes hours, minutes, seconds and, last, the fraction as a whole number of units of the
    // last decimal.
    int year = 0, month = 0, dayOfMonth = 0, hms[4] = {};
    if (eraD2dtf("", decimals, day, utcJulianDay - day, &year, &month, &dayOfMonth, hms) != 0) return "?";
    char text[48];
    if (decimals > 0) {
        // The fraction needs its leading zeros: 7 thousandths with three decimals must come out as
        // .007, not .7.
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%0*d", year, month, dayOfMonth, hms[0], hms[1],
                      hms[2], decimals, hms[3]);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, dayOfMonth, hms[0], hms[1],
                      hms[2]);
    }
    return text;
}

// Control characters, commas and quotes each become a space, so a name cannot add a field or a
// line to the separated text. Trailing spaces are cut after that, so a name of commas alone also
// falls back to the catalog number.
std::string SetLabel(const sgp4::ElementSet& set)
{
    std::string label;
    for (const char c : set.Name) {
        // Where char is signed, a byte of 0x80 or more is negative and would pass for a control
        // character; the cast keeps UTF-8 names intact.
        const auto byte = static_cast<unsigned char>(c);
        label += byte < 0x20 || byte == 0x7f || c == ',' || c == '"' || c == '\'' ? ' ' : c;
    }
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label.empty() ? std::to_string(set.CatalogNumber) : label;
}

void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location)
{
    // The io:: is needed: without it the call would find this function again and recurse.
    io::WriteFileWhole(path, text, location);
}

std::string StopMessage(const std::string& path, const elements::SetRecord& set, double minutes, int code)
{
    // As long as the number needs: a fixed buffer would cut a large minute.
    const int length = std::snprintf(nullptr, 0, "%.8f", minutes);
    // One character more than the text, for the null snprintf ends with, which pop_back removes:
    // 1234.5 prints as 13 characters and gets 14. A failed measurement counts as length 0.
    std::string minute(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(minute.data(), minute.size(), "%.8f", minutes);
    minute.pop_back();
    return "moonkepler-tle: " + elements::QuotedText(path) + ":" + std::to_string(set.SourceLine) + ": set " + SetLabel(set) +
           " stops at minute " + minute + ": error " + std::to_string(code) + ", " + sgp4::Sgp4ErrorText(code) + "\n";
}

namespace {

// FixedDigits: `value` with `decimals` decimals, as std::to_chars's fixed
// form writes it (the exact binary value rounded to nearest, ties to even; a
// minus sign for every negative value, -0 and those that round to 0
// included), written at `out`; returns the end, or nullptr where the product
// below cannot decide the digits and std::to_chars must (more than 9
// decimals, |value| * 10^decimals at or beyond 2^52, NaN, infinities, and
// values within the product's rounding of a half: one in ~10^4 of the
// states propagate writes). The product s = fl(|value| 10^d) lies within
// s 2^-53 of the exact one (10^d is exact); s - floor(s) is exact below
// 2^52; so when that fraction is farther than s 2^-52 from 0.5, the exact
// value rounds the same way.
char* FixedDigits(char* out, double value, int decimals)
{
    static constexpr double Scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // "00" "01" ... "99": two digits a division.
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    // Must come before Scale is indexed, which has entries for 0 to 9 decimals only.
    if (decimals < 0 || decimals > 9 || !std::isfinite(value)) return nullptr;
    const double scaled = std::fabs(value) * Scale[decimals];
    // Also turns away a finite value whose product overflowed to infinity. Below the limit the
    // floor fits an unsigned long long.
    if (!(scaled < 0x1p52)) return nullptr;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // For example, 0.125 with two decimals scales to 12.5: the distance from a half is 0, so
    // std::to_chars decides and writes the even 0.12.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-52 + 0x1p-1022) return nullptr;
    // Rounding up here, before the digits are split, lets a carry run into the whole part: 9.996
    // with two decimals scales to 999.6, becomes 1000 and is written as 10.00.
    unsigned long long rounded = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1ULL : 0ULL);
    // Right to left into a buffer of its own: at most 16 digits below 2^52,
    // the point and the sign.
    char text[24];
    char* p = text + sizeof text;
    // The two digits of 0..99 before p.
    const auto putPair = [&p](unsigned long long pair) {
        // The pair must be below 100. A small one keeps its leading zero, 7 giving "07", which the
        // decimals need.
        p -= 2;
        p[0] = Pairs[2 * pair];
        p[1] = Pairs[2 * pair + 1];
    };
    // The decimals are counted, not written until the number runs out, so zeros after the point
    // survive: 0.05 with eight decimals is 5000000 and gives the pairs 00, 00, 00, 05 from the
    // right.
    int left = decimals;  // decimals still to write
    while (left >= 2) {
        putPair(rounded % 100);
        rounded /= 100;
        left -= 2;
    }
    // With an odd count, such as the 9 of a velocity, the first decimal after the point is left
    // over from the pairs.
    if (left == 1) {
        *--p = static_cast<char>('0' + rounded % 10);
        rounded /= 10;
    }
    if (decimals > 0) *--p = '.';
    while (rounded >= 100) {
        putPair(rounded % 100);
        rounded /= 100;
    }
    // Here the number is below 100. One digit is written even for 0, so a value under 1 gets its 0
    // before the point.
    if (rounded >= 10) {
        putPair(rounded);
    } else {
        *--p = static_cast<char>('0' + rounded);
    }
    // A comparison with 0 would miss -0.0, for which std::to_chars writes a minus.
    if (std::signbit(value)) *--p = '-';
    const auto length = static_cast<std::size_t>(text + sizeof text - p);
    std::memcpy(out, p, length);
    return out + length;
}

// The digits of `value` with `decimals` decimals at `digits` (400
// characters: 309 before the point at most, the decimals and a sign);
// returns the end.
char* Digits(char* digits, double value, int decimals)
{
    char* end = FixedDigits(digits, value, decimals);
    if (end != nullptr) return end;
    // The largest double takes 309 digits, a point and a sign, so 400 characters leave room for 89
    // decimals. NaN and infinities come out as words.
    return std::to_chars(digits, digits + 400, value, std::chars_format::fixed, decimals).ptr;
}

// `value` right-aligned in `width` characters at `out` (which holds 400 +
// width); returns the end. The integer product's digits are written in
// place after the padding they need.
char* PutFixed(char* out, double value, int width, int decimals)
{
    // The digits are made aside because the padding before them depends on their length.
    // FixedDigits writes at most 18 characters: 16 digits, the point and the sign.
    char digits[24];
    const char* end = FixedDigits(digits, value, decimals);
    char wide[400];
    const char* begin = digits;
    if (end == nullptr) {
        end = Digits(wide, value, decimals);
        begin = wide;
    }
    const auto length = static_cast<int>(end - begin);
    // 384400 with eight decimals has 15 characters and gets one space in a field of 16. A number
    // longer than its field is written whole and pushes the rest of the line to the right.
    for (int k = length; k < width; ++k) *out++ = ' ';
    std::memcpy(out, begin, static_cast<std::size_t>(length));
    return out + length;
}

}  // namespace

void AppendFixed(std::string& text, double value, int width, int decimals)
{
    char digits[400];
    const char* end = Digits(digits, value, decimals);
    const auto length = static_cast<int>(end - digits);
    // A width of 0, which Fixed passes, adds no padding.
    if (length < width) text.append(static_cast<std::size_t>(width - length), ' ');
    // The cast gives both ends the same pointer type, as the iterator form of append requires.
    text.append(static_cast<const char*>(digits), end);
}

void AppendStateLine(std::string& text, double minutes, const double positionKm[3], const double velocityKmS[3])
{
    // One append a line: each field written into the line's buffer.
    char line[7 * (1 + 400 + 16) + 1];
    // The buffer allows each of the seven fields its longest digits. When the numbers fit their
    // fields a line has 108 characters: four of 1 + 16, three of 1 + 12 and the line end.
    char* out = line;
    *out++ = ' ';
    out = PutFixed(out, minutes, 16, 8);
    for (int i = 0; i < 3; ++i) {
        *out++ = ' ';
        out = PutFixed(out, positionKm[i], 16, 8);
    }
    for (int i = 0; i < 3; ++i) {
        *out++ = ' ';
        out = PutFixed(out, velocityKmS[i], 12, 9);
    }
    *out++ = '\n';
    text.append(line, out);
}

std::string DegreeText(double degrees)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", degrees);
    return text;
}

std::vector<tracking::TruthState> SampleTruthStates(const tracking::MoonTruthSource& truth, double fromUtc,
                                                   double toUtc, double stepMinutes)
{
    // The Series theory samples the whole span in one request to the source; for another theory
    // the loop below asks for one instant at a time, in the order of SampleInstants.
    if (truth.Theory() == tracking::MoonTheory::Series) return truth.States(truth.Sample(fromUtc, toUtc, stepMinutes));
    const std::vector<double> instants = tracking::SampleInstants(fromUtc, toUtc, stepMinutes);
    std::vector<tracking::TruthState> states(instants.size());
    for (std::size_t i = 0; i < instants.size(); ++i) {
        const tracking::MoonState state = truth.StateAt(instants[i]);
        // The time stored is the one the state carries, so it belongs to the position and velocity
        // beside it.
        states[i].UtcJulianDay = state.UtcJulianDay;
        for (int c = 0; c < 3; ++c) {
            states[i].Position[c] = state.Position[c];
            states[i].Velocity[c] = state.Velocity[c];
        }
    }
    return states;
}

namespace {

constexpr double MetresPerKm = 1000.0;

std::string Fixed(double value, int decimals)
{
    std::string text;
    AppendFixed(text, value, 0, decimals);
    return text;
}

}  // namespace

// The columns must stay in the order TleSummaryRow writes them: 11 for a plain run, 14 for a
// station with Doppler. Doppler counts only with a station, the any-station column only without
// one.
std::string TleSummaryHeader(bool station, bool doppler, bool anyStation)
{
    std::string header = "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc";
    if (station) header += "\ttopo_max_error_deg\ttopo_rms_error_deg";
    header += "\trange_max_error_km\trange_rate_max_error_m_s";
    if (station && doppler) header += "\tdoppler_max_error_hz";
    if (!station && anyStation) header += "\tany_station_max_error_deg";
    header += "\tut1_utc_s";
    return header + "\tmoon";
}

std::string TleSummaryRow(const sgp4::ElementSet& set, double fromUtc, double toUtc,
                          const tracking::SetCheckResult& result, const SetMotion& motion)
{
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    std::string row = SetLabel(set);
    // Near today's dates a double resolves a Julian Day to about 40 microseconds, so joining the
    // two parts loses nothing that three decimals show.
    row += '\t' + UtcText(epoch.Day + epoch.Fraction, 3);
    row += '\t' + UtcText(fromUtc, 0);
    row += '\t' + UtcText(toUtc, 0);
    // A dash marks a set without samples; a 0 would read as a perfect one.
    if (result.Rows.empty()) {
        row += "\t-\t-\t-";
    } else {
        row += '\t' + DegreeText(result.MaxErrorDeg);
        row += '\t' + DegreeText(result.RmsErrorDeg);
        row += '\t' + UtcText(result.MaxAtUtcJulianDay, 0);
    }
    if (motion.Station != nullptr) {
        // Over the samples with the Moon at or above the minimum elevation.
        const tracking::StationCheckSummary& seen = motion.Station->Visible;
        // A station can have rows and still none with the Moon high enough. The dashes then fill
        // its four columns, or five with Doppler, to keep the later ones in place.
        if (seen.Rows == 0) {
            row += motion.Doppler ? "\t-\t-\t-\t-\t-" : "\t-\t-\t-\t-";
        } else {
            row += '\t' + DegreeText(seen.MaxDirectionErrorDeg);
            row += '\t' + DegreeText(seen.RmsDirectionErrorDeg);
            row += '\t' + Fixed(seen.MaxAbsRangeErrorKm, 3);
            row += '\t' + Fixed(seen.MaxAbsRangeRateErrorKmPerS * MetresPerKm, 3);
            if (motion.Doppler) row += '\t' + Fixed(seen.MaxAbsDopplerErrorHz, 2);
        }
    } else if (motion.Range != nullptr && !motion.Range->Rows.empty()) {
        row += '\t' + Fixed(motion.Range->MaxAbsRangeErrorKm, 3);
        row += '\t' + Fixed(motion.Range->MaxAbsRangeRateErrorKmPerS * MetresPerKm, 3);
    } else {
        row += "\t-\t-";
    }
    // The column appears when AnyStation is set, even with no rows, so the caller must pass
    // anyStation to the header to match.
    if (motion.Station == nullptr && motion.AnyStation != nullptr)
        row += motion.AnyStation->Rows == 0 ? std::string("\t-") : '\t' + DegreeText(motion.AnyStation->MaxDirectionErrorDeg);
    char ut1[32];
    std::snprintf(ut1, sizeof ut1, "\t%.4f", motion.Ut1MinusUtcSeconds);
    return row + ut1 + '\t' + tracking::MoonTheoryKeyword(motion.Moon);
}

std::string NeverAboveMessage(const std::string& path, const elements::SetRecord& set, double minElevationDeg,
                              double fromUtc, double toUtc)
{
    char elevation[32];
    // %g drops needless zeros: 5.0 prints as 5 and 7.5 as 7.5.
    std::snprintf(elevation, sizeof elevation, "%g", minElevationDeg);
    return "moonkepler-tle: " + elements::QuotedText(path) + ":" + std::to_string(set.SourceLine) + ": set " + SetLabel(set) +
           ": the Moon never reaches " + elevation + " deg of elevation from the site between " +
           UtcText(fromUtc, 0) + " and " + UtcText(toUtc, 0) + "; its topocentric columns are -\n";
}

// A plain table has 8 columns, a station's 12, or 13 with Doppler; AppendTableRow must fill as
// many in the same order.
std::string TleTableHeader(bool station, bool doppler)
{
    std::string header = "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km";
    if (station) {
        header += ",topo_error_deg,azimuth_deg,elevation_deg,range_error_km,range_rate_error_m_s";
        if (doppler) header += ",doppler_error_hz";
    } else {
        header += ",range_rate_error_m_s";
    }
    return header + ",moon";
}

namespace {

// Row i of a set's table with its line end. The motion's rows run in step
// with the pointing rows (the same samples, the same stop); a row it lacks
// gets "-".
void AppendTableRow(std::string& rows, const std::string& label, const tracking::SetCheckResult& result,
                    const SetMotion& motion, std::size_t i)
{
    // The index is not checked here: callers keep i below the size of result.Rows.
    const tracking::SetCheckRow& row = result.Rows[i];
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, ",%.6f,%.6f,%.6f,%.3f", row.Error.ErrorDeg, row.Error.RaErrorDeg,
                  row.Error.DecErrorDeg, row.Error.DistanceErrorKm);
    // The numbers are copied into the row before the branches below reuse the buffer.
    rows += label + ',' + UtcText(row.UtcJulianDay, 0) + numbers;
    if (motion.Station != nullptr) {
        if (i < motion.Station->Rows.size()) {
            const tracking::StationCheckRow& seen = motion.Station->Rows[i];
            std::snprintf(numbers, sizeof numbers, ",%.6f,%.6f,%.6f,%.3f,%.3f", seen.Error.DirectionErrorDeg,
                          seen.Truth.AzimuthDeg, seen.Truth.ElevationDeg, seen.Error.RangeErrorKm,
                          seen.Error.RangeRateErrorKmPerS * MetresPerKm);
            rows += numbers;
            if (motion.Doppler) {
                std::snprintf(numbers, sizeof numbers, ",%.2f", seen.Error.DopplerErrorHz);
                rows += numbers;
            }
        } else {
            // Six dashes with Doppler, five without, one for each station column of the header.
            rows += motion.Doppler ? ",-,-,-,-,-,-" : ",-,-,-,-,-";
        }
    } else if (motion.Range != nullptr && i < motion.Range->Rows.size()) {
        std::snprintf(numbers, sizeof numbers, ",%.3f", motion.Range->Rows[i].RangeRateErrorKmPerS * MetresPerKm);
        rows += numbers;
    } else {
        rows += ",-";
    }
    rows += ',';
    rows += tracking::MoonTheoryKeyword(motion.Moon);
    rows += '\n';
}

}  // namespace

std::string TleTableRows(const sgp4::ElementSet& set, const tracking::SetCheckResult& result, const SetMotion& motion)
{
    const std::string label = SetLabel(set);
    std::string rows;
    for (std::size_t i = 0; i < result.Rows.size(); ++i) AppendTableRow(rows, label, result, motion, i);
    return rows;
}

void WriteTableRows(io::TextSink& sink, const sgp4::ElementSet& set, const tracking::SetCheckResult& result,
                    const SetMotion& motion)
{
    const std::string label = SetLabel(set);
    std::string rows;
    for (std::size_t i = 0; i < result.Rows.size(); ++i) {
        AppendTableRow(rows, label, result, motion, i);
        // Tested after a full row, so a chunk ends at a line end and the text held stays near 64
        // KiB however long the set is.
        if (rows.size() >= 65536) {
            sink.Write(rows);
            rows.clear();
        }
    }
    // Writes what is left below the limit; for a set without rows that is an empty text.
    sink.Write(rows);
}

// Each window becomes one plotted set, and the group gets the median and the worst of their
// maxima. Set must point to a set; Result is read only when Station is null.
plot::PlotGroup PlotGroupOf(const std::string& label, const std::vector<CheckedWindow>& windows)
{
    constexpr double Gap = std::numeric_limits<double>::quiet_NaN();
    plot::PlotGroup group;
    group.Label = label;
    std::vector<double> maxima;
    for (const CheckedWindow& w : windows) {
        plot::PlotSet drawn;
        drawn.Name = SetLabel(*w.Set);
        drawn.WindowStartUtcJulianDay = w.FromUtc;
        drawn.WindowEndUtcJulianDay = w.ToUtc;
        if (w.Station != nullptr) {
            // The samples below the minimum elevation break the lines.
            const double minimum = w.MinElevationDeg;
            for (const tracking::StationCheckRow& row : w.Station->Rows) {
                const bool seen = row.Truth.ElevationDeg >= minimum;
                // Both curves get a point for every row, hidden or not, so they keep the same
                // times.
                drawn.Points.push_back({row.UtcJulianDay, seen ? row.Error.DirectionErrorDeg : Gap});
                drawn.SecondPoints.push_back({row.UtcJulianDay, seen ? std::fabs(row.Error.DopplerErrorHz) : Gap});
            }
            // A window in which the Moon stayed too low has no maximum and must not pull the
            // median down.
            if (w.Station->Visible.Rows > 0) maxima.push_back(w.Station->Visible.MaxDirectionErrorDeg);
        } else {
            for (const tracking::SetCheckRow& row : w.Result->Rows) {
                drawn.Points.push_back({row.UtcJulianDay, row.Error.ErrorDeg});
            }
            if (!w.Result->Rows.empty()) maxima.push_back(w.Result->MaxErrorDeg);
        }
        group.Sets.push_back(std::move(drawn));
    }
    // Without maxima the group's two figures keep their defaults, and the indexing below would
    // have nothing to read.
    if (!maxima.empty()) {
        std::sort(maxima.begin(), maxima.end());
        const std::size_t n = maxima.size();
        // The sort makes the middle the median: 0.1, 0.2, 0.4 and 0.8 give (0.2 + 0.4) / 2 = 0.3,
        // and the last, 0.8, is the worst.
        group.MedianMaxErrorDeg = n % 2 == 1 ? maxima[n / 2] : (maxima[n / 2 - 1] + maxima[n / 2]) / 2.0;
        group.WorstMaxErrorDeg = maxima.back();
    }
    return group;
}

void WritePlot(const std::string& path, const std::vector<plot::PlotGroup>& groups, tracking::MoonTheory moon,
               const PlotStation* station)
{
    // The picture is complete before the write starts, so a failure while drawing it does not
    // touch the file.
    WriteFileWhole(path, PlotSvg(groups, moon, station), "write " + path);
}

std::string PlotSvg(const std::vector<plot::PlotGroup>& groups, tracking::MoonTheory moon, const PlotStation* station)
{
    bool any = false;
    double first = 0.0, last = 0.0;
    for (const plot::PlotGroup& group : groups) {
        for (const plot::PlotSet& set : group.Sets) {
            // The first set replaces the starting zeros; taken into the minimum, a 0 would stretch
            // the title's span back to Julian Day 0.
            first = any ? std::min(first, set.WindowStartUtcJulianDay) : set.WindowStartUtcJulianDay;
            last = any ? std::max(last, set.WindowEndUtcJulianDay) : set.WindowEndUtcJulianDay;
            any = true;
        }
    }
    const std::string propagator = std::string("SGP4/SDP4 against ") + tracking::MoonTheoryTitle(moon);
    if (station == nullptr) {
        const std::string title = plot::ErrorPlotTitle(first, any ? last : first, propagator);
        return plot::ErrorPlotSvg(groups, title);
    }
    const tracking::Station& site = station->Site;
    // Degree signs in UTF-8.
    const std::string degree = "\xC2\xB0";
    char number[4][48];
    // The signs go into the letters of the title: latitude 52.5, longitude -13.25 and height 40
    // give 52.5 N, 13.25 W and 40 m, with degree signs. A height of 0 is left out.
    std::snprintf(number[0], sizeof number[0], "%g", std::fabs(site.LatitudeDeg));
    std::snprintf(number[1], sizeof number[1], "%g", std::fabs(site.LongitudeDeg));
    std::snprintf(number[2], sizeof number[2], site.HeightM != 0.0 ? ", %g m" : "", site.HeightM);
    std::snprintf(number[3], sizeof number[3], "%g", station->MinElevationDeg);
    plot::StationPicture picture;
    picture.Title = std::string("The Moon from ") + number[0] + degree + (site.LatitudeDeg < 0.0 ? "S " : "N ") +
                    number[1] + degree + (site.LongitudeDeg < 0.0 ? "W" : "E") + number[2];
    std::string subtitle = "Shaded: the Moon below " + std::string(number[3]) + degree + ". ";
    if (station->FrequencyMHz > 0.0) {
        // number[0] is free again, as the title already holds its copy of the latitude.
        std::snprintf(number[0], sizeof number[0], "%g", station->FrequencyMHz);
        subtitle += std::string("Doppler of the two-way echo at ") + number[0] + " MHz. ";
    }
    picture.Subtitle = subtitle + "Sets: " + propagator + ".";
    picture.MinElevationDeg = station->MinElevationDeg;
    picture.FrequencyMHz = station->FrequencyMHz;
    picture.Track = station->Track;
    picture.Groups = groups;
    return plot::StationPlotSvg(picture);
}

// Points are added after those already in track, in window order and neither sorted nor merged, so
// several calls can build one track.
void AppendMoonTrack(std::vector<plot::MoonTrackPoint>& track, const std::vector<CheckedWindow>& windows,
                     double frequencyMHz)
{
    for (const CheckedWindow& w : windows) {
        if (w.Station == nullptr) continue;
        // Rows below the minimum elevation are kept, unlike in PlotGroupOf, so the track also
        // covers the times the plot shades.
        for (const tracking::StationCheckRow& row : w.Station->Rows) {
            plot::MoonTrackPoint point;
            point.UtcJulianDay = row.UtcJulianDay;
            point.AzimuthDeg = row.Truth.AzimuthDeg;
            point.ElevationDeg = row.Truth.ElevationDeg;
            point.RangeRateMPerS = row.Truth.RangeRateKmPerS * MetresPerKm;
            // The frequency goes from MHz to Hz for the Doppler; with none given the point carries
            // 0.
            point.DopplerHz =
                frequencyMHz > 0.0 ? tracking::EchoDopplerHz(frequencyMHz * 1e6, row.Truth.RangeRateKmPerS) : 0.0;
            track.push_back(point);
        }
    }
}

}  // namespace tle
