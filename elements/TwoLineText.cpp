// NASA two-line element sets, with or without a name line (three-line form).
//
// Columns (1-based) of line 1: 1 '1', 3-7 catalogue number, 8 classification,
// 10-17 international designator, 19-20 epoch year (57-99 -> 1957-1999,
// 00-56 -> 2000-2056), 21-32 epoch day, 34-43 ndot/2 (rev/day^2, as
// " .00000000"), 45-52 nddot/6 (rev/day^3) and 54-61 B* (1/earth radii), both
// with implied decimal point and exponent (" 12345-6" = 0.12345e-6), 63
// ephemeris type, 65-68 element number, 69 checksum.
// Line 2: 1 '2', 3-7 catalogue number, 9-16 inclination, 18-25 RA of node,
// 27-33 eccentricity (implied "0."), 35-42 argument of perigee, 44-51 mean
// anomaly (all deg), 53-63 mean motion (rev/day), 64-68 revolution number,
// 69 checksum; the verification file adds start, stop and step (minutes).
// Checksum: the digits of columns 1-68 plus 1 per minus sign, modulo 10.

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "elements/ElementSetText.h"
#include "core/Calendar.h"
#include "elements/TextParsing.h"

namespace elements {

namespace detail {

namespace {

int LineChecksum(std::string_view line)
{
    int sum = 0;
    // Column 69 stays out of the sum, so the same function serves a full line being read and a
    // 68-character line being written.
    for (std::size_t i = 0; i < 68 && i < line.size(); ++i) {
        // Letters, blanks, points and plus signs add nothing: "1 00005U" sums to 6.
        if (line[i] >= '0' && line[i] <= '9') sum += line[i] - '0';
        else if (line[i] == '-') sum += 1;
    }
    return sum % 10;
}

// Both columns are 1-based and inclusive: Columns(l1, 3, 7) is substr(2, 5). The caller must have
// checked the line's length, or the field comes out short or substr throws.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last)
{
    return line.substr(first - 1, last - first + 1);
}

// " 12345-6" -> 0.12345e-6: sign, five mantissa digits, exponent sign and digit.
double ExponentField(const Place& place, int line, const std::string& field, std::string_view text)
{
    // Fail throws, so bad() never returns and the code after each call can rely on the condition
    // it tested.
    const auto bad = [&]() {
        place.Fail(line, field, "'" + std::string(text) + "' is not a number of the form \" 12345-6\"");
    };
    // The text must be the full eight columns, since the sign, digits and exponent are taken by
    // position.
    const char sign = text[0];
    if (sign != ' ' && sign != '+' && sign != '-') bad();
    // Leading blanks stand for zeros ("  2809-4" is read as " 02809-4"); a
    // blank after the first digit (" 2809 -4", " 1 234-5") is refused, as
    // readers disagree on the place of the digits before it.
    const std::string_view digits = text.substr(1, 5);
    std::string_view mantissa = digits;
    while (!mantissa.empty() && mantissa.front() == ' ') mantissa.remove_prefix(1);
    // A field without a single digit is an error, not a zero.
    if (mantissa.empty()) bad();
    for (const char c : mantissa)
        if (c == ' ')
            place.Fail(line, field, "'" + std::string(text) + "' has a blank inside its digits");
        else if (c < '0' || c > '9')
            bad();
    const char exponentSign = text[6];
    const char exponentDigit = text[7];
    if ((exponentSign != '+' && exponentSign != '-') || exponentDigit < '0' || exponentDigit > '9') bad();
    // The value as the decimal it stands for, so that it is correctly rounded.
    std::string decimal = std::string(sign == '-' ? "-" : "") + "0." + std::string(5 - mantissa.size(), '0') +
                          std::string(mantissa) + "e" + exponentSign + exponentDigit;
    // The checks above leave only text that ParseReal accepts, so ReadBack cannot fall back to
    // 0.0. "-11606-4" becomes "-0.11606e-4", and "  2809-4" becomes "0.02809e-4" with its blank
    // filled by a zero.
    return ReadBack(decimal);
}

// The blank columns between the fields (1-based) must hold blanks: a byte
// there is a shifted or damaged field.
constexpr int BlankColumns1[] = {2, 9, 18, 33, 44, 53, 62, 64};
// No blank column stands between mean motion (53-63) and revolution number (64-68): the two fields
// touch.
constexpr int BlankColumns2[] = {2, 8, 17, 26, 34, 43, 52};

template <std::size_t N>
void CheckBlankColumns(const Place& place, const Line& line, const char* which, const int (&columns)[N])
{
    // Indexes the text directly, so the line must already be known to reach the last listed
    // column.
    for (const int column : columns) {
        const char c = line.Text[static_cast<std::size_t>(column - 1)];
        if (c != ' ')
            place.Fail(line.Number, which,
                       "column " + std::to_string(column) + " holds '" + std::string(1, c) +
                           "' where a blank separates the fields");
    }
}

void CheckChecksum(const Place& place, const Line& line, const ReadOptions& options, ReadResult& result)
{
    const char column69 = line.Text[68];
    const int computed = LineChecksum(line.Text);
    // A blank or letter in column 69 counts as a mismatch too; the digit test comes first so that
    // the subtraction is meaningful.
    if (column69 >= '0' && column69 <= '9' && column69 - '0' == computed) return;
    const std::string reason = "column 69 holds '" + std::string(1, column69) + "', the line's digits give " +
                               std::to_string(computed);
    if (!options.IgnoreChecksums) place.Fail(line.Number, "checksum", reason);
    // With IgnoreChecksums the set is still read, and the warning carries the same text the error
    // would have had.
    result.Warnings.push_back(place.Message(line.Number, "checksum", reason));
}

SetRecord ParseSet(const Place& place, const Line* name, const Line& one, const Line& two,
                    const ReadOptions& options, ReadResult& result)
{
    SetRecord set;
    set.SourceFile = place.File;
    if (name) {
        std::string_view n = Trim(name->Text);
        // Only one prefix is taken off, which undoes the one WriteTwoLine adds: "0 0 X" gives back
        // "0 X".
        if (StartsWith(n, "0 ")) n = Trim(n.substr(2));  // the catalogue's "0 NAME" form
        set.Name = std::string(n);
    }
    // The first line of the set, which is the name line when there is one.
    set.SourceLine = name ? name->Number : one.Number;

    // Line 1.
    const std::string_view l1 = one.Text;
    const int n1 = one.Number;
    if (l1.size() != 69)
        place.Fail(n1, "line 1", "has " + std::to_string(l1.size()) + " characters, a line 1 has 69");
    // The checksum comes before the fields, so a damaged digit is reported as a checksum fault
    // rather than as whatever field it happens to spoil.
    CheckChecksum(place, one, options, result);
    CheckBlankColumns(place, one, "line 1", BlankColumns1);
    set.CatalogNumber = IntegerField(place, n1, "catalog number", Columns(l1, 3, 7), 0, 99999);
    const char classification = l1[7];
    if (classification != 'U' && classification != 'C' && classification != 'S')
        place.Fail(n1, "classification", "'" + std::string(1, classification) + "' is none of U, C, S");
    set.Classification = classification;
    // The form of the designator is not checked; blank columns give an empty string.
    set.InternationalDesignator = std::string(Trim(Columns(l1, 10, 17)));
    const std::string_view yy = Columns(l1, 19, 20);
    // Both characters must be digits, so a blank-padded year such as " 5" is refused.
    if (yy[0] < '0' || yy[0] > '9' || yy[1] < '0' || yy[1] > '9')
        place.Fail(n1, "epoch year", "'" + std::string(yy) + "' is not two digits");
    set.EpochYear = ExpandTwoDigitYear((yy[0] - '0') * 10 + (yy[1] - '0'));
    set.EpochDay = RealField(place, n1, "epoch day", Columns(l1, 21, 32), false);
    CheckEpochDay(place, n1, "epoch day", set.EpochYear, set.EpochDay);
    // Kept as printed, that is as ndot/2, and WriteTwoLine prints it back without scaling.
    // ParseReal accepts the missing zero before the point, as in "-.00002182".
    set.MeanMotionDot = RealField(place, n1, "ndot/2", Columns(l1, 34, 43), false);
    set.MeanMotionDdot = ExponentField(place, n1, "nddot/6", Columns(l1, 45, 52));
    set.BStar = ExponentField(place, n1, "B*", Columns(l1, 54, 61));
    const char type = l1[62];
    // A blank type is read as 0.
    if (type == ' ') set.EphemerisType = 0;
    else if (type >= '0' && type <= '9') set.EphemerisType = type - '0';
    else place.Fail(n1, "ephemeris type", "'" + std::string(1, type) + "' is not a digit");
    // IntegerField refuses blanks, so an empty element number is tested for first and read as 0.
    const std::string_view elementNumber = Columns(l1, 65, 68);
    set.ElementSetNumber =
        IsBlank(elementNumber) ? 0 : static_cast<int>(IntegerField(place, n1, "element number", elementNumber, 0, 9999));

    // Line 2.
    const std::string_view l2 = two.Text;
    const int n2 = two.Number;
    if (!StartsWith(l2, "2 ")) place.Fail(n2, "line 2", "a line 2 (\"2 ...\") must follow line 1");
    // Only a short line is refused here; what follows column 69 is dealt with below as a window.
    if (l2.size() < 69)
        place.Fail(n2, "line 2", "has " + std::to_string(l2.size()) + " characters, a line 2 has 69");
    CheckChecksum(place, two, options, result);
    CheckBlankColumns(place, two, "line 2", BlankColumns2);
    const long catalog2 = IntegerField(place, n2, "catalog number", Columns(l2, 3, 7), 0, 99999);
    // Guards against pairing the lines of two different sets.
    if (catalog2 != set.CatalogNumber)
        place.Fail(n2, "catalog number",
                   std::to_string(catalog2) + " differs from line 1's " + std::to_string(set.CatalogNumber));
    set.Inclination = RealField(place, n2, "inclination", Columns(l2, 9, 16), false);
    set.RightAscension = RealField(place, n2, "RA of node", Columns(l2, 18, 25), false);
    const std::string_view eccentricity = Columns(l2, 27, 33);
    // With seven plain digits "0." can be put in front: "0006703" is 0.0006703. A blank, sign or
    // point would make ReadBack return 0.0 without a word.
    for (const char c : eccentricity)
        if (c < '0' || c > '9')
            place.Fail(n2, "eccentricity", "'" + std::string(eccentricity) + "' is not seven digits");
    set.Eccentricity = ReadBack("0." + std::string(eccentricity));
    set.ArgumentOfPerigee = RealField(place, n2, "arg of perigee", Columns(l2, 35, 42), false);
    set.MeanAnomaly = RealField(place, n2, "mean anomaly", Columns(l2, 44, 51), false);
    set.MeanMotion = RealField(place, n2, "mean motion", Columns(l2, 53, 63), false);
    const std::string_view rev = Columns(l2, 64, 68);
    set.RevolutionNumber = IsBlank(rev) ? 0 : IntegerField(place, n2, "rev number", rev, 0, 99999);

    if (l2.size() > 69) {
        // The verification file's start, stop and step, in minutes.
        const std::string_view rest = l2.substr(69);
        double values[3] = {0.0, 0.0, 0.0};
        std::size_t count = 0;
        std::size_t i = 0;
        // Text that starts right in column 70 means a line that is too long, not a window. There
        // is at least one character here, as the length is above 69.
        if (rest[0] != ' ' && rest[0] != '\t')
            place.Fail(n2, "line 2", "has " + std::to_string(l2.size()) + " characters, a line 2 has 69");
        while (i < rest.size()) {
            while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
            if (i == rest.size()) break;
            std::size_t end = i;
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
            // Tested before the store, which keeps count inside the three values.
            if (count == 3) place.Fail(n2, "window", "more than start, stop and step after column 69");
            // An exponent is allowed here, unlike in the fixed columns: "1.44e3" is a valid stop.
            values[count++] = RealField(place, n2, "window", rest.substr(i, end - i), true);
            i = end;
        }
        if (count != 3) place.Fail(n2, "window", "start, stop and step (minutes) expected after column 69");
        const PropagationWindow window{values[0], values[1], values[2]};
        // The limits the command line's --from, --to and --step keep as well.
        if (const std::optional<WindowFault> fault = CheckWindow(window)) {
            const char* field = fault->Field == WindowField::Start  ? "window start"
                                : fault->Field == WindowField::Stop ? "window stop"
                                                                    : "window step";
            place.Fail(n2, field, fault->Reason);
        }
        set.Window = window;
    }
    FinishSet(place, set.SourceLine, set);
    return set;
}

}  // namespace

// The cursor is taken by value, so the caller's own does not move. Sets come back in the order of
// the text; one fault throws and no partial result is returned, while a text without content gives
// no sets and no error.
ReadResult ReadTwoLine(LineSource lines, const Place& place, const ReadOptions& options)
{
    ReadResult result;
    result.Format = TextFormat::TwoLine;
    Line first;
    while (lines.NextContent(first)) {
        Line nameLine;
        const Line* name = nullptr;
        Line one = first;
        if (StartsWith(first.Text, "2 ")) place.Fail(first.Number, "line 1", "line 2 without a line 1 before it");
        // Anything that does not begin with "1 " is taken as a name.
        if (!StartsWith(first.Text, "1 ")) {
            nameLine = first;
            // Points into the loop body's own nameLine, which lives until ParseSet has returned.
            name = &nameLine;
            const bool more = lines.Next(one);
            if (!more || !StartsWith(one.Text, "1 "))
                place.Fail(name->Number, "line 1",
                           !more ? "the set ends after its name line"
                                 : "a name line must be followed by a line 1 (\"1 ...\")");
        }
        Line two;
        if (!lines.Next(two)) place.Fail(one.Number, "line 2", "the set ends after its line 1");
        result.Sets.push_back(ParseSet(place, name, one, two, options, result));
    }
    return result;
}

namespace {

// An implied-decimal field with exponent: 5 significant digits, exponent
// -9..9; values below 1e-14 round to the smallest steps or to zero.
std::string ExponentText(double value, const char* field)
{
    // Infinity and NaN have no mantissa and exponent to cut out of the printed text below.
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(field) + " is not finite");
    const char sign = value < 0.0 ? '-' : ' ';
    const double magnitude = std::fabs(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4e", magnitude);  // d.dddde+XX, correctly rounded
    std::string text = buffer;
    const std::size_t e = text.find('e');
    // The printed form has one digit before the point, the field none, so the exponent rises by
    // one. 0.00012345 prints as "1.2345e-04" and becomes " 12345-3", which is 0.12345e-3.
    int exponent = std::stoi(text.substr(e + 1)) + 1;
    std::string digits = text.substr(0, 1) + text.substr(2, 4);
    // Zero prints with exponent +00, which the step above turns into 1; setting it to 0 gives the
    // usual " 00000-0".
    if (magnitude == 0.0) {
        digits = "00000";
        exponent = 0;
    } else if (exponent < -9) {
        // Below the field's range: fixed-point mantissa at exponent -9.
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude * 1e14);
        // The factor 1e14 is 1e9 for the exponent times 1e5 for the five digits: 2.5e-12 gives
        // 250, written " 00250-9". Values that reach this branch are below 1e-10, so the mantissa
        // is at most 10000 and fits.
        const long mantissa = std::stol(buffer);
        std::snprintf(buffer, sizeof buffer, "%05ld", mantissa);
        digits = buffer;
        exponent = mantissa == 0 ? 0 : -9;
    }
    // The largest value that fits is 0.99999e9; 1e9 would need exponent 10.
    if (exponent > 9) throw std::invalid_argument(std::string(field) + " is too large for its field");
    std::string out;
    // A negative value that rounds to zero loses its sign, so no "-00000" is printed.
    out += digits == "00000" ? ' ' : sign;
    out += digits;
    // An exponent of 0 takes the minus sign: 0.5 is written " 50000-0".
    out += exponent > 0 ? '+' : '-';
    out += static_cast<char>('0' + std::abs(exponent));
    return out;
}

// An angle in [0, 360) as printed with 4 decimals.
std::string AngleText(double degrees, const char* field)
{
    if (!std::isfinite(degrees)) throw std::invalid_argument(std::string(field) + " is not finite");
    // fmod keeps the sign of its argument, so -10 stays -10 and becomes 350 in the next step.
    double reduced = std::fmod(degrees, 360.0);
    if (reduced < 0.0) reduced += 360.0;
    std::string text = Fixed(reduced, 4);
    // 359.99996 is below 360 but prints as "360.0000", which lies outside the range promised, so
    // it wraps to zero.
    if (text == "360.0000") text = "0.0000";
    return text;
}

// The line must hold its 68 columns already, so that the digit lands in column 69.
void AppendChecksum(std::string& line)
{
    line += static_cast<char>('0' + LineChecksum(line));
}

// Longer text is returned whole, never cut, so the width is only a minimum.
std::string Pad(const std::string& text, std::size_t width)  // right-justified
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

// The epoch as two-digit year and day of year with 8 decimals; a day that
// rounds to the next 1 January carries into the year.
void TwoDigitEpoch(const sgp4::ElementSet& set, int decimals, int& yy, std::string& day)
{
    if (!std::isfinite(set.EpochDay) || set.EpochDay < 1.0 || set.EpochDay >= core::DaysInYear(set.EpochYear) + 1.0)
        throw std::invalid_argument("epoch day " + Fixed(set.EpochDay, 8) + " is outside year " +
                                    std::to_string(set.EpochYear));
    // 1956 is let through at first because the end of its last day can round into 1957; the test
    // after the carry refuses the rest of that year.
    if (set.EpochYear < 1956 || set.EpochYear > 2056)
        throw std::invalid_argument("epoch year " + std::to_string(set.EpochYear) +
                                    " has no two-digit form (1957-2056)");
    int year = set.EpochYear;
    day = Fixed(set.EpochDay, decimals);
    // The comparison uses the printed day, since only rounding can reach the limit. In 2023, day
    // 365.999999999 prints as "366.00000000", which becomes day "1.00000000" of 2024.
    if (ReadBack(day) >= core::DaysInYear(year) + 1.0) {
        day = Fixed(ReadBack(day) - core::DaysInYear(year), decimals);
        ++year;
    }
    // Checked again after the carry: a day at the end of 2056 that rounds into 2057 is refused,
    // because 57 would be read as 1957.
    if (year < 1957 || year > 2056)
        throw std::invalid_argument("epoch year " + std::to_string(year) +
                                    " has no two-digit form (1957-2056)");
    // 2000 gives 0, so the caller must print it with two digits.
    yy = year % 100;
}

// AngleText has internal linkage; this makes it reachable for the other writers.
std::string TwoLineAngle(double degrees, const char* field) { return AngleText(degrees, field); }

}  // namespace detail

// Throws std::invalid_argument for a set that does not fit and returns text only when both lines
// are complete. The range checks also protect the layout: printf widths are minimums, so a value
// too wide would push each later field out of its columns.
std::string WriteTwoLine(const sgp4::ElementSet& set)
{
    using namespace detail;
    CheckPrintableName(set.Name);
    if (set.CatalogNumber < 0 || set.CatalogNumber > 99999)
        throw std::invalid_argument("catalog number " + std::to_string(set.CatalogNumber) + " is outside 0..99999");
    if (set.Classification != 'U' && set.Classification != 'C' && set.Classification != 'S')
        throw std::invalid_argument("classification must be U, C or S");
    // Eight characters is the width of columns 10-17; a shorter designator is padded on the right.
    if (set.InternationalDesignator.size() > 8)
        throw std::invalid_argument("international designator '" + set.InternationalDesignator +
                                    "' is longer than 8 characters");
    CheckPrintableName(set.InternationalDesignator);
    if (set.EphemerisType < 0 || set.EphemerisType > 9) throw std::invalid_argument("ephemeris type is not one digit");
    if (set.ElementSetNumber < 0 || set.ElementSetNumber > 9999)
        throw std::invalid_argument("element number is outside 0..9999");
    if (set.RevolutionNumber < 0 || set.RevolutionNumber > 99999)
        throw std::invalid_argument("revolution number is outside 0..99999");
    int yy = 0;
    std::string day;
    // Settles the year and the day together, as rounding the day may change the year.
    TwoDigitEpoch(set, 8, yy, day);

    if (!std::isfinite(set.MeanMotionDot)) throw std::invalid_argument("ndot/2 is not finite");
    std::string ndot = Fixed(std::fabs(set.MeanMotionDot), 8);
    // With the sign removed a fitting value prints as "0." and eight decimals, ten characters.
    // 12.5 is longer, and 0.999999999 rounds to "1.00000000" and fails on its first digit.
    if (ndot.size() != 10 || ndot[0] != '0') throw std::invalid_argument("ndot/2 is outside (-1, 1) rev/day^2");
    // A value such as -1e-10 prints as zero and gets no minus sign.
    const bool ndotNegative = set.MeanMotionDot < 0.0 && ndot != "0.00000000";
    // The sign takes the place of the leading zero: -0.00002182 becomes "-.00002182".
    ndot[0] = ndotNegative ? '-' : ' ';

    if (!std::isfinite(set.Inclination) || set.Inclination < 0.0 || set.Inclination > 180.0)
        throw std::invalid_argument("inclination is outside 0..180 deg");
    const std::string inclination = Fixed(set.Inclination, 4);
    if (!(set.Eccentricity >= 0.0 && set.Eccentricity < 1.0))
        throw std::invalid_argument("eccentricity is outside [0, 1)");
    const std::string eccentricity = Fixed(set.Eccentricity, 7);
    // Only the seven decimals are written, so 0.99999996, printed as "1.0000000", would otherwise
    // end up as an eccentricity of 0.
    if (eccentricity[0] != '0') throw std::invalid_argument("eccentricity rounds to 1");
    if (!std::isfinite(set.MeanMotion) || set.MeanMotion <= 0.0)
        throw std::invalid_argument("mean motion is not positive");
    const std::string meanMotion = Fixed(set.MeanMotion, 8);
    // "99.99999999" fills the eleven columns; 99.999999999 rounds to "100.00000000" and is
    // refused. A tiny motion that prints as zero is refused as well, since FinishSet would not
    // accept it on reading.
    if (meanMotion.size() > 11 || meanMotion == "0.00000000")
        throw std::invalid_argument("mean motion does not fit 0 < n < 100 rev/day at 8 decimals");

    char buffer[160];
    // The widths and the single blanks add up to exactly 68 columns, with the blanks where
    // CheckBlankColumns expects them. A change to one width moves all the fields after it.
    std::snprintf(buffer, sizeof buffer, "1 %05ld%c %-8s %02d%s %s %s %s %d %4d", set.CatalogNumber,
                  set.Classification, set.InternationalDesignator.c_str(), yy, Pad(day, 12).c_str(), ndot.c_str(),
                  ExponentText(set.MeanMotionDdot, "nddot/6").c_str(), ExponentText(set.BStar, "B*").c_str(),
                  set.EphemerisType, set.ElementSetNumber);
    std::string line1 = buffer;
    // Day of year zero-padded to three digits: "00225.77853128".
    for (std::size_t i = 20; i < 23 && line1[i] == ' '; ++i) line1[i] = '0';
    AppendChecksum(line1);

    // Also 68 columns. There is no blank before the revolution number, and substr(2) drops the
    // "0." that the eccentricity column implies.
    std::snprintf(buffer, sizeof buffer, "2 %05ld %8s %8s %s %8s %8s %11s%5ld", set.CatalogNumber,
                  inclination.c_str(), AngleText(set.RightAscension, "RA of node").c_str(),
                  eccentricity.substr(2).c_str(), AngleText(set.ArgumentOfPerigee, "arg of perigee").c_str(),
                  AngleText(set.MeanAnomaly, "mean anomaly").c_str(), meanMotion.c_str(), set.RevolutionNumber);
    std::string line2 = buffer;
    AppendChecksum(line2);

    std::string out;
    if (!set.Name.empty()) {
        // The test looks at the trimmed name because ParseSet trims the name line as well.
        const std::string_view trimmed = Trim(set.Name);
        // A name that a reader would take for a set line or a comment gets
        // the catalogue's "0 " prefix.
        // A UTF-16 byte order mark first would make the reader refuse the file.
        const bool ambiguous = StartsWith(trimmed, "\xEF\xBB\xBF") || StartsWith(trimmed, "\xFE\xFF") ||
                               StartsWith(trimmed, "\xFF\xFE") || StartsWith(trimmed, "1 ") || StartsWith(trimmed, "2 ") || StartsWith(trimmed, "#") ||
                               StartsWith(trimmed, "0 ") || StartsWith(trimmed, "<") ||
                               StartsWith(trimmed, "Satellite:") || StartsWith(trimmed, "Month:") ||
                               StartsWith(trimmed, "Kepler-elements");
        // A name that itself begins with "0 " gets a second prefix, so that the one ParseSet
        // removes is not part of the name.
        out += (ambiguous ? "0 " : "") + set.Name + "\n";
    }
    out += line1 + "\n" + line2 + "\n";
    return out;
}

}  // namespace elements
