/*
 * Turns element sets and the results of checks into the command's text: state lines, a
 * tab-separated summary, a comma-separated table, stop messages and the input of the error plot.
 * SetLabel gives a set the same name in the summary, table, plot and stop message, and UtcText
 * writes the instants. Most functions return a string or append to the caller's; only the table
 * sink, WriteFileWhole and WritePlot send text out. No state is kept between calls, but headers
 * and rows are built apart and must agree in their columns.
 */
#include "cli/TleOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "io/RuntimeError.h"
#include "elements/ElementSetText.h"
#include "sgp4/Sgp4.h"
#include "io/TextSink.h"
#include <erfa.h>

namespace tle {

// For 2451545.0 the day part is 2451544.5 and the fraction 0.5, which gives 2000-01-01T12:00:00.
// ERFA rounds to the decimals asked for and carries into the next minute, hour or day, so the
// seconds do not come out as 60.
std::string UtcText(double utcJulianDay, int decimals)
{
    // The two parts ERFA takes: the day's 0h and the fraction, so that the
    // fraction keeps its digits. The scale "" is a uniform day of 86400 s:
    // the instants of an element set count no leap seconds.
    const double day = std::floor(utcJulianDay - 0.5) + 0.5;
    int year = 0, month = 0, dayOfMonth = 0, hms[4] = {};
    // A date that ERFA does not accept gives "?" in place of the text, so a row keeps its number
    // of columns.
    if (eraD2dtf("", decimals, day, utcJulianDay - day, &year, &month, &dayOfMonth, hms) != 0) return "?";
    char text[48];
    if (decimals > 0) {
        // The last element is the fraction as a whole number of units of the last decimal, so it
        // needs zero padding: 7 with three decimals is written as .007.
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%0*d", year, month, dayOfMonth, hms[0], hms[1],
                      hms[2], decimals, hms[3]);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, dayOfMonth, hms[0], hms[1],
                      hms[2]);
    }
    return text;
}

// Labels go unquoted into tab- and comma-separated rows, so characters that would split or quote a
// field become blanks: "MOON,A" turns into "MOON A". Bytes from 0x80 up stay, which keeps UTF-8
// names whole. A name that is empty or all blanks after this gives way to the catalogue number.
std::string SetLabel(const sgp4::ElementSet& set)
{
    std::string label;
    for (const char c : set.Name) {
        const auto byte = static_cast<unsigned char>(c);
        label += byte < 0x20 || byte == 0x7f || c == ',' || c == '"' || c == '\'' ? ' ' : c;
    }
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label.empty() ? std::to_string(set.CatalogNumber) : label;
}

void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location)
{
    app::WriteFileWhole(path, text, location);
}

std::string StopMessage(const std::string& path, const sgp4::ElementSet& set, double minutes, int code)
{
    // As long as the number needs: a fixed buffer would cut a large minute.
    const int length = std::snprintf(nullptr, 0, "%.8f", minutes);
    // One character more than the number, for the null that snprintf writes; it is removed again
    // below. Minute 1440 gives "1440.00000000", 13 characters in a string of 14. A negative
    // length, snprintf's sign of failure, counts as 0.
    std::string minute(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(minute.data(), minute.size(), "%.8f", minutes);
    minute.pop_back();
    return "moonkepler-tle: " + sgp4::QuotedText(path) + ":" + std::to_string(set.SourceLine) + ": set " + SetLabel(set) +
           " stops at minute " + minute + ": error " + std::to_string(code) + ", " + sgp4::Sgp4ErrorText(code) + "\n";
}

// Pads on the left to the width; a longer number is written in full and widens the line. With
// width 12 and 9 decimals, 1.5 becomes "1.500000000" after one blank. Unlike printf, to_chars
// ignores the locale, so the point stays a point.
void AppendFixed(std::string& text, double value, int width, int decimals)
{
    // 309 digits before the point at most, the decimals and a sign.
    char digits[400];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                                   decimals);
    // to_chars writes no terminating null, so the length has to come from the end pointer.
    const auto length = static_cast<int>(end.ptr - digits);
    if (length < width) text.append(static_cast<std::size_t>(width - length), ' ');
    text.append(digits, end.ptr);
}

// While the numbers fit their widths a line has 108 characters: 17 for the minutes, 51 for the
// position, 39 for the velocity and the newline. The blank before each field keeps neighbours
// apart even when a number fills its width.
void AppendStateLine(std::string& text, double minutes, const double positionKm[3], const double velocityKmS[3])
{
    text += ' ';
    AppendFixed(text, minutes, 16, 8);
    for (int i = 0; i < 3; ++i) {
        text += ' ';
        AppendFixed(text, positionKm[i], 16, 8);
    }
    for (int i = 0; i < 3; ++i) {
        text += ' ';
        AppendFixed(text, velocityKmS[i], 12, 9);
    }
    text += '\n';
}

std::string DegreeText(double degrees)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", degrees);
    return text;
}

std::string TleSummaryHeader()
{
    return "set\tepoch_utc\tfrom_utc\tto_utc\tmax_error_deg\trms_error_deg\tmax_at_utc\tmoon";
}

std::string TleSummaryRow(const sgp4::ElementSet& set, double fromUtc, double toUtc,
                          const tracking::SetCheckResult& result, tracking::MoonTheory moon)
{
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    std::string row = SetLabel(set);
    // Day and fraction can be joined here: a double of this size still resolves about 40
    // microseconds, well below the three decimals shown.
    row += '\t' + UtcText(epoch.Day + epoch.Fraction, 3);
    row += '\t' + UtcText(fromUtc, 0);
    row += '\t' + UtcText(toUtc, 0);
    // Without samples there is no maximum or mean to show; three dashes keep the row at the
    // header's eight columns.
    if (result.Rows.empty()) {
        row += "\t-\t-\t-";
    } else {
        row += '\t' + DegreeText(result.MaxErrorDeg);
        row += '\t' + DegreeText(result.RmsErrorDeg);
        row += '\t' + UtcText(result.MaxAtUtcJulianDay, 0);
    }
    return row + '\t' + tracking::MoonTheoryKeyword(moon);
}

std::string TleTableHeader() { return "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km,moon"; }

namespace {

// One sample's row, with the truth's keyword as its last field.
void AppendTableRow(std::string& rows, const std::string& label, const tracking::SetCheckRow& row,
                    const std::string& truth)
{
    // The four numbers follow the order of TleTableHeader, which must change with this format.
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, ",%.6f,%.6f,%.6f,%.3f", row.Error.ErrorDeg, row.Error.RaErrorDeg,
                  row.Error.DecErrorDeg, row.Error.DistanceErrorKm);
    rows += label + ',' + UtcText(row.UtcJulianDay, 0) + numbers + truth;
}

}  // namespace

std::string TleTableRows(const sgp4::ElementSet& set, const tracking::SetCheckResult& result,
                         tracking::MoonTheory moon)
{
    const std::string label = SetLabel(set);
    // The end of a row is the same for the whole set, so it is built once, with its comma and
    // newline.
    const std::string truth = std::string(",") + tracking::MoonTheoryKeyword(moon) + '\n';
    std::string rows;
    for (const tracking::SetCheckRow& row : result.Rows) AppendTableRow(rows, label, row, truth);
    return rows;
}

void WriteTableRows(app::TextSink& sink, const sgp4::ElementSet& set, const tracking::SetCheckResult& result,
                    tracking::MoonTheory moon)
{
    const std::string label = SetLabel(set);
    const std::string truth = std::string(",") + tracking::MoonTheoryKeyword(moon) + '\n';
    std::string rows;
    for (const tracking::SetCheckRow& row : result.Rows) {
        AppendTableRow(rows, label, row, truth);
        // Tested after a whole row has been added, so no piece ends within a row, and memory stays
        // near 64 KiB however many samples there are. The bytes are the same as those of
        // TleTableRows.
        if (rows.size() >= 65536) {
            sink.Write(rows);
            rows.clear();
        }
    }
    sink.Write(rows);
}

// The Set and Result pointers of each window are followed without a test, so they must be set and
// stay valid during the call; the group returned holds copies.
plot::PlotGroup PlotGroupOf(const std::string& label, const std::vector<CheckedWindow>& windows)
{
    plot::PlotGroup group;
    group.Label = label;
    std::vector<double> maxima;
    for (const CheckedWindow& w : windows) {
        plot::PlotSet drawn;
        drawn.Name = SetLabel(*w.Set);
        drawn.WindowStartUtcJulianDay = w.FromUtc;
        drawn.WindowEndUtcJulianDay = w.ToUtc;
        for (const tracking::SetCheckRow& row : w.Result->Rows) {
            drawn.Points.push_back({row.UtcJulianDay, row.Error.ErrorDeg});
        }
        group.Sets.push_back(std::move(drawn));
        // A window without samples is still drawn, but its maximum is left out so that it does not
        // distort the median.
        if (!w.Result->Rows.empty()) maxima.push_back(w.Result->MaxErrorDeg);
    }
    if (!maxima.empty()) {
        std::sort(maxima.begin(), maxima.end());
        const std::size_t n = maxima.size();
        // An even count takes the mean of the two middle values: 0.1, 0.2, 0.4 and 0.8 give a
        // median of 0.3 and a worst of 0.8. The sort above is needed for both.
        group.MedianMaxErrorDeg = n % 2 == 1 ? maxima[n / 2] : (maxima[n / 2 - 1] + maxima[n / 2]) / 2.0;
        group.WorstMaxErrorDeg = maxima.back();
    }
    return group;
}

void WritePlot(const std::string& path, const std::vector<plot::PlotGroup>& groups, tracking::MoonTheory moon)
{
    bool any = false;
    double first = 0.0, last = 0.0;
    for (const plot::PlotGroup& group : groups) {
        for (const plot::PlotSet& set : group.Sets) {
            // The first set replaces the starting zeros; otherwise 0.0 would win each minimum. The
            // title thus spans the windows of all groups together.
            first = any ? std::min(first, set.WindowStartUtcJulianDay) : set.WindowStartUtcJulianDay;
            last = any ? std::max(last, set.WindowEndUtcJulianDay) : set.WindowEndUtcJulianDay;
            any = true;
        }
    }
    const std::string title = plot::ErrorPlotTitle(first, any ? last : first,
                                                   std::string("SGP4/SDP4 against ") + tracking::MoonTheoryTitle(moon));
    WriteFileWhole(path, plot::ErrorPlotSvg(groups, title), "write " + path);
}

}  // namespace tle
