// The element blocks of the monthly element file yyyy.mon (reading; the
// block writer serves RoundToFormat only). Each block:
//   Month:  January  2025
//   ---------------------------------
//   Epoche of the elements(dd.mm.yyyy): 9.12.2024 at 14h39 UT. Day of the year: 344
//   Epoch-Year         :       2024
//   Epoch-Day          :       344.61089433472
//   Rev. Nr.           :       n/a
//   Drag               :       0
//   NDTO2              :       0
//   Mean anmaly        :       345.4359      (deg; the file's spelling)
//   Arg. of perigee    :        16.0422      (deg)
//   RAAN               :         0.6503      (deg)
//   Inclination        :       28.5858      (deg)
//   Excentricity       :       0.0452
//   Mean motion        :       0.036600996000 (rev/day)
// A set read from a block is named "MOON <Month> <year>" after its heading
// ("MOON January 2025"), spans that calendar month, and has catalogue number
// 99999 (the file gives none), classification U, revolution number 0, and
// B*, ndot/2 and nddot/6 zero (the file writes Drag and NDTO2 as fixed 0).
// The header lines before the first "Month:" are passed over.

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "elements/ElementSetText.h"
#include "core/Calendar.h"
#include "elements/TextParsing.h"

namespace elements::detail {

namespace {

// The years a block may name, in its heading and as its epoch year.
constexpr long FirstYear = 1;
constexpr long LastYear = 9999;

constexpr const char* MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// The order is the order of the rows in a block, and the reader steps through it by number.
// YearRow has to come before DayRow, because the day is checked against the year already stored.
// MonthlyRows is the count, which also sizes Labels.
enum MonthlyIndex {
    YearRow, DayRow, RevRow, DragRow, NdotRow, AnomalyRow, PerigeeRow, NodeRow, InclinationRow, EccentricityRow,
    MotionRow, MonthlyRows
};
// One label for each MonthlyIndex, in the same order and in the file's own spelling. The text
// serves both as the prefix a line must start with and as the field name in messages, so
// correcting a spelling here would make the reader refuse real files.
constexpr const char* Labels[MonthlyRows] = {"Epoch-Year", "Epoch-Day",       "Rev. Nr.", "Drag",
                                             "NDTO2",      "Mean anmaly",     "Arg. of perigee",
                                             "RAAN",       "Inclination",     "Excentricity",
                                             "Mean motion"};

}  // namespace

// Works one line ahead: heading holds the next block's "Month:" line when the loop starts, and the
// end of each pass fetches the following one. The first fault ends the reading through place.Fail,
// so a result is returned only when every block was read whole.
ReadResult ReadMonthlyElements(LineSource lines, const Place& place)
{
    ReadResult result;
    result.Format = TextFormat::MonthlyElements;
    Line heading;
    bool more = lines.Next(heading);
    while (more && !StartsWith(heading.Text, "Month:")) more = lines.Next(heading);
    if (!more) place.Fail(lines.LastNumber(), "Month", "no element block (\"Month: ...\") in the file");
    Line current;
    // Fetches the next line of the block. lastLine is the line read before it, so a block cut
    // short is reported where the text stops, under the field that was expected there.
    const auto next = [&](const std::string& field, int lastLine) -> Line {
        if (!lines.NextContent(current)) place.Fail(lastLine, field, "the block ends before its " + field + " line");
        return current;
    };
    while (more) {
        // The first pass meets this condition already, as the search above stopped at a "Month:"
        // line. It matters from the second pass on: whatever follows the last row of a block must
        // be another heading, so trailing text is refused while text before the first block is
        // skipped.
        if (!StartsWith(heading.Text, "Month:"))
            place.Fail(heading.Number, "Month", "expected the heading of a block (\"Month:  January  2025\"), found '" +
                                                    std::string(heading.Text) + "'");
        SetRecord set;
        set.SourceFile = place.File;
        set.SourceLine = heading.Number;
        set.CatalogNumber = 99999;
        // "Month:  <name>  <year>"
        std::string_view rest = Trim(heading.Text.substr(6));
        // Splits at the first blank: "January  2025" gives blank = 7, the name "January" and the
        // rest "  2025". Without a blank, find_first_of gives npos and the name is the whole text.
        const std::size_t blank = rest.find_first_of(" \t");
        const std::string_view monthName = rest.substr(0, blank);
        int month = 0;
        // The comparison is exact, capitals included; month stays 0 when no name matches.
        for (int m = 0; m < 12; ++m)
            if (monthName == MonthNames[m]) month = m + 1;
        // Has to stand before the year is taken: rest.substr(blank) with blank at npos would throw
        // std::out_of_range instead of a message with file and line.
        if (month == 0 || blank == std::string_view::npos)
            place.Fail(heading.Number, "Month", "'" + std::string(rest) + "' is not a month name and a year");
        // Years 1 to 9999, as moonkepler-tle takes them: the ephemeris is
        // checked only there.
        const long year = IntegerField(place, heading.Number, "Month", rest.substr(blank), FirstYear, LastYear);
        set.Name = "MOON " + std::string(monthName) + " " + std::to_string(year);

        const Line rule = next("---", heading.Number);
        if (!StartsWith(rule.Text, "---")) place.Fail(rule.Number, "---", "expected the rule under the heading");
        // Only the label is checked. The date in this line is not read; the epoch comes from the
        // Epoch-Year and Epoch-Day rows.
        const Line epochLine = next("Epoche of the elements", rule.Number);
        if (!StartsWith(epochLine.Text, "Epoche of the elements"))
            place.Fail(epochLine.Number, "Epoche of the elements", "expected the line of the epoch's date");
        int last = epochLine.Number;
        // The rows must come complete and in the order of Labels; a missing or swapped row fails
        // at the first line that does not carry the expected label.
        for (int row = 0; row < MonthlyRows; ++row) {
            const std::string field = Labels[row];
            const Line line = next(field, last);
            last = line.Number;
            std::string_view text = line.Text;
            if (!StartsWith(text, field))
                place.Fail(line.Number, field, "expected the line \"" + field + " : ...\", found '" +
                                                   std::string(text) + "'");
            // What follows the label must be a colon after optional blanks, so a longer word that
            // merely begins with the label is refused here. "RAAN : 0.6503" leaves ": 0.6503", and
            // then the value "0.6503".
            text = Trim(text.substr(field.size()));
            if (!StartsWith(text, ":")) place.Fail(line.Number, field, "no ':' after the label");
            const std::string_view value = Trim(text.substr(1));
            const int n = line.Number;
            switch (row) {
            case YearRow:
                set.EpochYear = static_cast<int>(IntegerField(place, n, field, value, FirstYear, LastYear));
                break;
            case DayRow:
                set.EpochDay = RealField(place, n, field, value, false);
                // Uses the year stored one row earlier, so that day 366 can be judged by the
                // length of that year.
                CheckEpochDay(place, n, field, set.EpochYear, set.EpochDay);
                break;
            case RevRow:
                // "n/a" leaves the record's initial revolution number in place; anything else must
                // be an integer from 0 to 999999999.
                if (value != "n/a") set.RevolutionNumber = IntegerField(place, n, field, value, 0, 999999999);
                break;
            case DragRow:
            case NdotRow:
                // Parsed so that a malformed value is refused; the number itself is not kept.
                RealField(place, n, field, value, true);  // fixed 0 in the file
                break;
            case AnomalyRow:
                set.MeanAnomaly = RealField(place, n, field, value, false);
                break;
            case PerigeeRow:
                set.ArgumentOfPerigee = RealField(place, n, field, value, false);
                break;
            case NodeRow:
                set.RightAscension = RealField(place, n, field, value, false);
                break;
            case InclinationRow:
                set.Inclination = RealField(place, n, field, value, false);
                break;
            case EccentricityRow:
                set.Eccentricity = RealField(place, n, field, value, false);
                break;
            case MotionRow:
                set.MeanMotion = RealField(place, n, field, value, false);
                break;
            }
        }
        // The span follows the heading, not the epoch: a block headed January 2025 with an epoch
        // in December 2024 spans 1 to 31 January 2025.
        set.Span = core::NamedSpan{static_cast<int>(year), month, 1, core::DaysInMonth(static_cast<int>(year), month)};
        // Runs once all rows are in, since it works on the complete set; it is given the heading's
        // line as the set's place.
        FinishSet(place, set.SourceLine, set);
        result.Sets.push_back(set);
        more = lines.NextContent(heading);
    }
    return result;
}

// Builds one block in the layout ReadMonthlyElements expects. Values are checked after rounding to
// the printed digits, because rounding can carry a valid value over its limit. Throws
// std::invalid_argument before any text is built.
std::string WriteMonthlyBlock(const sgp4::ElementSet& set, const std::optional<core::NamedSpan>& span)
{
    // Only what the block reader takes back.
    if (set.EpochYear < FirstYear || set.EpochYear > LastYear)
        throw std::invalid_argument("epoch year is outside 1..9999");
    // Comes before the rounding checks, so that Fixed and ReadBack get finite numbers of bounded
    // length. The list holds the reals the block prints.
    for (const double value : {set.EpochDay, set.MeanAnomaly, set.ArgumentOfPerigee, set.RightAscension,
                               set.Inclination, set.Eccentricity, set.MeanMotion})
        if (!std::isfinite(value) || std::fabs(value) >= 1e15)
            throw std::invalid_argument("an element is not finite or out of range");
    // Example: in 2023 the day 365.999999999999 prints as 366.00000000000, which is already the
    // next year, and is refused.
    const double day = ReadBack(Fixed(set.EpochDay, 11));
    if (day < 1.0 || day >= core::DaysInYear(set.EpochYear) + 1.0)
        throw std::invalid_argument("epoch day is outside its year at 11 decimals");
    // 0.99996 prints as 1.0000 and is refused, while 0.99994 prints as 0.9999 and passes.
    const double eccentricity = ReadBack(Fixed(set.Eccentricity, 4));
    if (!(eccentricity >= 0.0 && eccentricity < 1.0))
        throw std::invalid_argument("eccentricity is outside [0, 1) at 4 decimals");
    // A tiny positive value such as 0.0000000000004 prints as zero, which is no mean motion.
    if (!(ReadBack(Fixed(set.MeanMotion, 12)) > 0.0))
        throw std::invalid_argument("mean motion is not positive at 12 decimals");
    int year = set.EpochYear;
    int month = 1;
    // A span with a month or year out of range counts as no span. The month check also keeps the
    // index into MonthNames within its twelve entries.
    if (span && span->Month >= 1 && span->Month <= 12 && span->Year >= FirstYear && span->Year <= LastYear) {
        year = span->Year;
        month = span->Month;
    }
    // Pads the label to 19 columns so that the colons line up: "RAAN" gets 15 blanks. resize would
    // also cut a longer label, but the longest one here, "Arg. of perigee", has 15 characters.
    const auto row = [](const char* label, const std::string& value) {
        std::string line = label;
        line.resize(19, ' ');
        return line + ":       " + value + "\r\n";
    };
    std::string out = "Month:  " + std::string(MonthNames[month - 1]) + "  " + std::to_string(year) + "\r\n";
    out += "---------------------------------\r\n";
    // The reader checks no more than the label of this line, so the remark in place of the date is
    // accepted.
    out += "Epoche of the elements(dd.mm.yyyy): (not printed here)\r\n";
    // From here the labels and their order must agree with Labels, or the reader refuses the
    // block.
    out += row("Epoch-Year", std::to_string(set.EpochYear));
    out += row("Epoch-Day", Fixed(set.EpochDay, 11));
    // This row and the next two are constants: the set's own revolution number, drag and
    // derivatives do not survive a pass through this form.
    out += row("Rev. Nr.", "n/a");
    out += row("Drag", "0");
    out += row("NDTO2", "0");
    out += row("Mean anmaly", Fixed(set.MeanAnomaly, 4));
    out += row("Arg. of perigee", Fixed(set.ArgumentOfPerigee, 4));
    out += row("RAAN", Fixed(set.RightAscension, 4));
    out += row("Inclination", Fixed(set.Inclination, 4));
    out += row("Excentricity", Fixed(set.Eccentricity, 4));
    out += row("Mean motion", Fixed(set.MeanMotion, 12));
    return out;
}

}  // namespace elements::detail
