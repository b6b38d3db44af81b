// The AMSAT verbose form: thirteen labelled lines per set,
//   Satellite:      name
//   Catalog number: 25544
//   Epoch time:     yyddd.dddddddd (two-digit year as in two-line sets)
//   Element set:    954
//   Inclination:    51.5750 deg            RA of node: 210.9643 deg
//   Eccentricity:   0.0011506              Arg of perigee, Mean anomaly: deg
//   Mean motion:    15.71169901 rev/day
//   Decay rate:     9.2978e-04 rev/day^2
//   Epoch rev:      9881
//   Checksum:       the sum of every digit on the lines Satellite: to Epoch
//                   rev: (labels and units included, so "rev/day^2" adds 2),
//                   plus 1 per minus sign and 2 per plus sign.
// Decay rate carries the two-line set's ndot/2 field (MeanMotionDot) as it
// stands, as the published AMSAT sets do: AO-07's two-line field -.00000027
// is its Decay rate -2.7e-07. A set converted to this form and back keeps
// its field.
// The form carries no classification, international designator, nddot/6,
// B* or ephemeris type: a reader gets U, none, 0, 0, 0.

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "elements/ElementSetText.h"
#include "core/Calendar.h"
#include "elements/TextParsing.h"

namespace elements {

namespace detail {

namespace {

// One of the thirteen lines of a set. The reader matches Label and checks Unit through the Rows
// table; WriteAmsat spells the same texts out again, so a change to either belongs in both places.
struct AmsatRow {
    const char* Label;
    const char* Unit;  // "" when the value stands alone
};

// The values are both the order of the lines in the text and the indices into Rows, so the two
// lists must stay in step. AmsatRows, being last, is the count; ChecksumRow must stay the last
// real row, because the sum is complete only when the reader gets there.
enum AmsatIndex {
    SatelliteRow, CatalogRow, EpochRow, ElementSetRow, InclinationRow, NodeRow, EccentricityRow, PerigeeRow,
    AnomalyRow, MotionRow, DecayRow, RevRow, ChecksumRow, AmsatRows
};

constexpr AmsatRow Rows[AmsatRows] = {
    {"Satellite", ""},   {"Catalog number", ""}, {"Epoch time", ""},     {"Element set", ""},
    {"Inclination", "deg"}, {"RA of node", "deg"}, {"Eccentricity", ""},  {"Arg of perigee", "deg"},
    {"Mean anomaly", "deg"}, {"Mean motion", "rev/day"}, {"Decay rate", "rev/day^2"}, {"Epoch rev", ""},
    {"Checksum", ""},
};

// Points, letters and blanks add nothing, so column padding does not change the sum. "Inclination:
// 51.5750 deg" gives 5+1+5+7+5+0 = 23; "Decay rate: 9.2978e-04 rev/day^2" gives 35 for the
// mantissa, 1 for the minus sign, 4 for the exponent and 2 for the unit, 42 in all.
int AmsatChecksum(std::string_view line)
{
    int sum = 0;
    for (const char c : line) {
        if (c >= '0' && c <= '9') sum += c - '0';
        else if (c == '-') sum += 1;
        else if (c == '+') sum += 2;
    }
    return sum;
}

// The value of a "Label: value [unit]" line; "" when the label differs.
bool LabelledValue(std::string_view line, const AmsatRow& row, std::string_view& value)
{
    std::string_view rest = Trim(line);
    const std::string_view label = row.Label;
    // The label must match from the first nonblank character, and after it only blanks may come
    // before the colon, so a longer label that merely begins with this one is refused.
    if (!StartsWith(rest, label)) return false;
    rest.remove_prefix(label.size());
    rest = Trim(rest);
    if (!StartsWith(rest, ":")) return false;
    // value is written only on success; on false it keeps what the caller put there.
    value = Trim(rest.substr(1));
    return true;
}

}  // namespace

// Reads set after set until the content lines run out. Each set must give its lines in the order
// of Rows, without gaps. The code after each place.Fail counts on that call not returning.
ReadResult ReadAmsat(LineSource lines, const Place& place, const ReadOptions& options)
{
    ReadResult result;
    result.Format = TextFormat::Amsat;
    Line line;
    // This call takes the Satellite: line of the next set, which is why the row loop below fetches
    // a line only for row > 0. It also means that whatever content follows a finished set must
    // open another one.
    while (lines.NextContent(line)) {
        SetRecord set;
        set.SourceFile = place.File;
        set.SourceLine = line.Number;
        int sum = 0;
        int yy = 0;
        double decay = 0.0;
        for (int row = 0; row < AmsatRows; ++row) {
            const std::string field = Rows[row].Label;
            // When the text runs out inside a set there is no current line to blame, so the error
            // names the last line number of the source and the label that was due.
            if (row > 0 && !lines.NextContent(line))
                place.Fail(lines.LastNumber(), field, "the set ends before its " + field + ": line");
            std::string_view value;
            if (!LabelledValue(line.Text, Rows[row], value))
                place.Fail(line.Number, field, "expected a line \"" + field + ": ...\", found '" +
                                                   std::string(Trim(line.Text)) + "'");
            // The name is taken whole, blanks included. It must not go through the unit split
            // below, which would cut it at its first blank.
            if (row == SatelliteRow) {
                set.Name = std::string(value);
            } else {
                // Split off the unit.
                std::string_view unit;
                // "51.5750 deg" becomes the value "51.5750" and the unit "deg". A second word
                // after the unit stays part of it and so fails the comparison.
                const std::size_t blank = value.find_first_of(" \t");
                if (blank != std::string_view::npos) {
                    unit = Trim(value.substr(blank));
                    value = value.substr(0, blank);
                }
                // A missing unit is accepted; only a wrong one is refused. For rows whose Unit is
                // "", anything after the value is an error.
                if (!unit.empty() && unit != Rows[row].Unit)
                    place.Fail(line.Number, field,
                               "'" + std::string(unit) + "' after the value; expected " +
                                   (*Rows[row].Unit ? std::string(Rows[row].Unit) : std::string("nothing")));
            }
            const int n = line.Number;
            switch (row) {
            case SatelliteRow:
                break;
            case CatalogRow:
                set.CatalogNumber = IntegerField(place, n, field, value, 0, 99999);
                break;
            case EpochRow: {
                // yyddd.dddddddd: two-digit year, then the day of the year.
                const std::size_t point = value.find('.');
                const std::size_t whole = point == std::string_view::npos ? value.size() : point;
                // Five characters before the point also guarantee that value[0] and value[1]
                // exist. "92103.25" passes and splits into year 92 and day "103.25"; "9213.25" is
                // refused, so the day of the year needs its leading zeros.
                if (whole != 5 || value[0] < '0' || value[0] > '9' || value[1] < '0' || value[1] > '9')
                    place.Fail(n, field, "'" + std::string(value) + "' is not of the form yyddd.dddddddd");
                yy = (value[0] - '0') * 10 + (value[1] - '0');
                // The full year has to be known before CheckEpochDay, which judges the day
                // together with it.
                set.EpochYear = ExpandTwoDigitYear(yy);
                set.EpochDay = RealField(place, n, field, value.substr(2), false);
                CheckEpochDay(place, n, field, set.EpochYear, set.EpochDay);
                break;
            }
            case ElementSetRow:
                set.ElementSetNumber = static_cast<int>(IntegerField(place, n, field, value, 0, 999999));
                break;
            case InclinationRow:
                set.Inclination = RealField(place, n, field, value, false);
                break;
            case NodeRow:
                set.RightAscension = RealField(place, n, field, value, false);
                break;
            case EccentricityRow:
                set.Eccentricity = RealField(place, n, field, value, true);
                break;
            case PerigeeRow:
                set.ArgumentOfPerigee = RealField(place, n, field, value, false);
                break;
            case AnomalyRow:
                set.MeanAnomaly = RealField(place, n, field, value, false);
                break;
            case MotionRow:
                set.MeanMotion = RealField(place, n, field, value, false);
                break;
            case DecayRow:
                decay = RealField(place, n, field, value, true);
                set.MeanMotionDot = decay;
                break;
            case RevRow:
                set.RevolutionNumber = IntegerField(place, n, field, value, 0, 999999999);
                break;
            case ChecksumRow: {
                const long stated = IntegerField(place, n, field, value, 0, 999999999);
                // sum holds the twelve lines before this one by now, each added at the foot of the
                // loop.
                if (stated != sum) {
                    const std::string reason =
                        std::to_string(stated) + " stated, the lines from Satellite: to Epoch rev: give " +
                        std::to_string(sum);
                    // With IgnoreChecksums a mismatch becomes a warning and the set is still kept;
                    // otherwise reading ends here.
                    if (!options.IgnoreChecksums) place.Fail(n, "checksum", reason);
                    result.Warnings.push_back(place.Message(n, "checksum", reason));
                }
                break;
            }
            }
            // Counts the line as read, not the trimmed value, so digits and signs in the name
            // count too: "AO-07" adds 1 + 0 + 7 = 8. The Checksum line itself stays out.
            if (row != ChecksumRow) sum += AmsatChecksum(line.Text);
        }
        FinishSet(place, set.SourceLine, set);
        result.Sets.push_back(set);
    }
    return result;
}

namespace {

// The decay rate with the 1e-8 rev/day^2 steps of the ndot/2 field,
// in exponent form without trailing zeros: 0.00092978 -> "9.2978e-04".
std::string DecayText(double decay)
{
    // Checked first because the digit handling below needs a plain decimal number with a point in
    // it.
    if (!std::isfinite(decay)) throw std::invalid_argument("decay rate is not finite");
    const std::string fixed = Fixed(std::fabs(decay), 8);
    const std::size_t point = fixed.find('.');
    // Dropping the point leaves only digits: "0.00092978" has its point at 1 and becomes
    // "000092978".
    std::string digits = fixed.substr(0, point) + fixed.substr(point + 1);
    // Position of the first significant digit gives the exponent.
    const std::size_t first = digits.find_first_not_of('0');
    // A rate that rounds to zero at 8 decimals has no first digit to scale by. It is written
    // without a sign, so -3e-9 gives "0.0".
    if (first == std::string::npos) return "0.0";
    // For "000092978" the first nonzero digit is at 4, giving 1 - 4 - 1 = -4. For 12.5,
    // "12.50000000", it is 2 - 0 - 1 = 1.
    const int exponent = static_cast<int>(point) - static_cast<int>(first) - 1;
    std::string significant = digits.substr(first);
    while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
    std::string text = decay < 0.0 ? "-" : "";
    // A single remaining digit still gets a decimal, so 3e-7 prints as "3.0e-07".
    text += significant.substr(0, 1) + "." + (significant.size() > 1 ? significant.substr(1) : "0");
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + buffer;
}

std::string Row(const char* label, const std::string& value, const char* unit)
{
    std::string line = std::string(label) + ":";
    // resize would also cut a longer text; the longest label here, 14 characters and its colon,
    // leaves one blank.
    line.resize(16, ' ');
    // Short values are right-aligned to end at column 30, which lines up the units; a longer value
    // is never cut.
    if (value.size() < 14) line += std::string(14 - value.size(), ' ');
    line += value;
    if (*unit) line += std::string(" ") + unit;
    return line;
}

}  // namespace

}  // namespace detail

std::string WriteAmsat(const sgp4::ElementSet& set)
{
    using namespace detail;
    CheckPrintableName(set.Name);
    // The integer limits here are those ReadAmsat accepts, so that a printed set can be read back.
    if (set.CatalogNumber < 0 || set.CatalogNumber > 99999)
        throw std::invalid_argument("catalog number " + std::to_string(set.CatalogNumber) + " is outside 0..99999");
    if (set.ElementSetNumber < 0 || set.ElementSetNumber > 999999)
        throw std::invalid_argument("element set number is outside 0..999999");
    if (set.RevolutionNumber < 0 || set.RevolutionNumber > 999999999)
        throw std::invalid_argument("revolution number is outside 0..999999999");
    int yy = 0;
    std::string day;
    // The day is padded to 12 characters, three digits, the point and eight decimals: "5.25000000"
    // becomes "005.25000000". Without that the reader would refuse the epoch for not having five
    // digits before the point.
    TwoDigitEpoch(set, 8, yy, day);
    while (day.size() < 12) day.insert(0, "0");
    char epoch[32];
    std::snprintf(epoch, sizeof epoch, "%02d%s", yy, day.c_str());
    if (!std::isfinite(set.Inclination) || set.Inclination < 0.0 || set.Inclination > 180.0)
        throw std::invalid_argument("inclination is outside 0..180 deg");
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(set.Eccentricity >= 0.0 && set.Eccentricity < 1.0))
        throw std::invalid_argument("eccentricity is outside [0, 1)");
    const std::string eccentricity = Fixed(set.Eccentricity, 7);
    // A value below 1 can still round up: 0.99999996 prints as "1.0000000" at 7 decimals.
    if (eccentricity[0] != '0') throw std::invalid_argument("eccentricity rounds to 1");
    if (!std::isfinite(set.MeanMotion) || set.MeanMotion <= 0.0 || set.MeanMotion >= 1e6)
        throw std::invalid_argument("mean motion is not positive");
    const std::string meanMotion = Fixed(set.MeanMotion, 8);
    // A positive motion below half a step, such as 4e-9, would otherwise be printed as zero.
    if (meanMotion == "0.00000000") throw std::invalid_argument("mean motion rounds to 0");
    if (!std::isfinite(set.MeanMotionDot) || std::fabs(set.MeanMotionDot) >= 1e6)
        throw std::invalid_argument("ndot/2 is out of range");

    char number[32];
    // The lines are pushed in the order of AmsatIndex, which the reader insists on.
    std::vector<std::string> lines;
    // Not built with Row: the name follows after one blank, and an empty name leaves the bare
    // label, which reads back as an empty name.
    lines.push_back(set.Name.empty() ? "Satellite:" : "Satellite: " + set.Name);
    std::snprintf(number, sizeof number, "%05ld", set.CatalogNumber);
    lines.push_back(Row("Catalog number", number, ""));
    lines.push_back(Row("Epoch time", epoch, ""));
    lines.push_back(Row("Element set", std::to_string(set.ElementSetNumber), ""));
    lines.push_back(Row("Inclination", Fixed(set.Inclination, 4), "deg"));
    lines.push_back(Row("RA of node", TwoLineAngle(set.RightAscension, "RA of node"), "deg"));
    lines.push_back(Row("Eccentricity", eccentricity, ""));
    lines.push_back(Row("Arg of perigee", TwoLineAngle(set.ArgumentOfPerigee, "arg of perigee"), "deg"));
    lines.push_back(Row("Mean anomaly", TwoLineAngle(set.MeanAnomaly, "mean anomaly"), "deg"));
    lines.push_back(Row("Mean motion", meanMotion, "rev/day"));
    lines.push_back(Row("Decay rate", DecayText(set.MeanMotionDot), "rev/day^2"));
    lines.push_back(Row("Epoch rev", std::to_string(set.RevolutionNumber), ""));
    // Summed over the finished lines with the reader's own function, before the Checksum line is
    // added, so that it does not count itself.
    int sum = 0;
    for (const std::string& line : lines) sum += AmsatChecksum(line);
    lines.push_back(Row("Checksum", std::to_string(sum), ""));
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace elements
