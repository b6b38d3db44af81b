/*
 * Reads element sets from text in one of four formats, and holds the parsing and checking helpers
 * for that work. ReadElementSetFile loads the bytes and passes them to ReadElementSets, which
 * splits them into numbered lines, has Detect find the format and calls the matching reader. The
 * lines are views into the input, so the input must outlive them. Failures name file, line and
 * field, and the code after a call of Place's Fail relies on it not returning. RoundToFormat goes
 * both ways: it prints a set and reads it back.
 */
#include "ElementSetText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EpochText.h"
#include "TextParsing.h"

namespace sgp4 {

// The base class is initialised before the members, so the message is built from file and field
// before they are moved away.
ElementSetError::ElementSetError(std::string file, int line, std::string field, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + field + ": " + reason),
      File_(std::move(file)),
      Line_(line),
      Field_(std::move(field))
{
}

namespace text {

std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    int number = 1;
    // A line feed at the very end adds no empty line: "a\n" gives one line, and empty text gives
    // none.
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        // Dropping the carriage return makes CR LF files read like LF files. Leading blanks stay,
        // so column positions hold.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        // Blank and comment lines are numbered too, so the number in a message matches the line in
        // the file.
        lines.push_back({line, number});
        ++number;
        begin = next;
    }
    return lines;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

// The blank test comes first because front() needs a non-empty text. A '#' marks a comment only in
// the first column.
bool IsIgnorable(std::string_view text) { return IsBlank(text) || text.front() == '#'; }

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Checks the whole spelling by hand first and lets from_chars convert afterwards, so the accepted
// grammar is the one written here. On failure value keeps what it held.
bool ParseReal(std::string_view text, bool allowExponent, double& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The sign is left out of the conversion because from_chars accepts no leading '+'; it is put
    // back at the end.
    const std::size_t numberStart = i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // Digits on either side of the point count, so ".5" and "5." pass while "." and "-" fail.
    // Words such as "inf" and "nan" fail here as well.
    if (digits == 0) return false;
    if (allowExponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // Anything left over is an error: "1.5x", or "1e5" when exponents are not allowed.
    if (i != text.size()) return false;
    double magnitude = 0.0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
    // Catches what the spelling check cannot see, such as 1e999, which is well formed but out of
    // range.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(magnitude)) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool ParseInteger(std::string_view text, long& value)
{
    std::size_t i = 0;
    if (!text.empty() && text[0] == '+') i = 1;
    if (i == text.size()) return false;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // After a '+' that was skipped, from_chars would still take a minus, so "+-5" has to be
    // refused here, and a lone "-" with it.
    if (*first == '-' && (i == 1 || first + 1 == last)) return false;
    const auto result = std::from_chars(first, last, value);
    // A number too large for long and any trailing character both fail.
    return result.ec == std::errc() && result.ptr == last;
}

// The same wording as the ElementSetError constructor; the two have to change together.
std::string Place::Message(int line, const std::string& field, const std::string& reason) const
{
    return File + ":" + std::to_string(line) + ": " + field + ": " + reason;
}

double RealField(const Place& place, int line, const std::string& field, std::string_view text, bool allowExponent)
{
    double value = 0.0;
    // The number is read without its surrounding blanks, but the message quotes the field as it
    // stood in the file.
    const std::string_view trimmed = Trim(text);
    if (!ParseReal(trimmed, allowExponent, value))
        place.Fail(line, field, "'" + std::string(text) + "' is not a number");
    return value;
}

long IntegerField(const Place& place, int line, const std::string& field, std::string_view text, long low, long high)
{
    long value = 0;
    const std::string_view trimmed = Trim(text);
    if (!ParseInteger(trimmed, value))
        place.Fail(line, field, "'" + std::string(text) + "' is not a whole number");
    // Both bounds are allowed values.
    if (value < low || value > high)
        place.Fail(line, field,
                   std::string(trimmed) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return value;
}

// For 0 to 99: 57 becomes 1957 and 56 becomes 2056.
int ExpandTwoDigitYear(int yy) { return yy >= 57 ? 1900 + yy : 2000 + yy; }

void CheckEpochDay(const Place& place, int line, const std::string& field, int year, double day)
{
    // Written as a negated range so that NaN fails as well. The upper end is excluded: a 365-day
    // year takes 365.99 but not 366.0, which is already the next 1 January.
    if (!(day >= 1.0 && day < DaysInYear(year) + 1.0))
        place.Fail(line, field,
                   Fixed(day, 8) + " is outside day 1 .. " + std::to_string(DaysInYear(year) + 1) + " of " +
                       std::to_string(year));
}

namespace {

// "MOON yyyy-mm-dd +Nd" (whole days from 0h UTC) or "MOON yyyy-mm-ddThh +Nh"
// (whole hours from hour hh UTC): the span a fitted set is meant for.
bool ParseSpanName(std::string_view name, NamedSpan& span, bool& looksLikeSpan)
{
    // Tells the two kinds of failure apart: false means an ordinary name, true with a false result
    // means a name in the form of a span whose values are impossible. The callers report only the
    // second.
    looksLikeSpan = false;
    // 19 is the length of the shortest span name, "MOON 2026-01-01 +1d": 5 for the prefix, 10 for
    // the date and 4 for the length.
    if (!StartsWith(name, "MOON ") || name.size() < 19) return false;
    const std::string_view date = name.substr(5, 10);
    std::string_view rest = name.substr(15);
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            if (date[i] != '-') return false;
        } else if (!IsDigit(date[i])) {
            return false;
        }
    }
    const bool hourly = rest.size() >= 3 && rest[0] == 'T' && IsDigit(rest[1]) && IsDigit(rest[2]);
    const std::string_view hour = hourly ? rest.substr(1, 2) : std::string_view();
    if (hourly) rest.remove_prefix(3);
    // The unit is tied to the form: a start hour requires 'h', a bare date requires 'd'.
    const char unit = hourly ? 'h' : 'd';
    if (!StartsWith(rest, " +") || rest.size() < 4 || rest.back() != unit) return false;
    // Takes off " +" in front and the unit behind: " +12d" leaves "12".
    const std::string_view length = rest.substr(2, rest.size() - 3);
    for (const char c : length)
        if (!IsDigit(c)) return false;
    // From here on the form fits, so a false result means bad values.
    looksLikeSpan = true;
    // At most five digits keep std::stoi from throwing on a length that is too large.
    if (length.size() > 5) return false;
    span.Year = std::stoi(std::string(date.substr(0, 4)));
    span.Month = std::stoi(std::string(date.substr(5, 2)));
    span.Day = std::stoi(std::string(date.substr(8, 2)));
    // The fields of the other form are set to 0, so a span has either Days or Hours and not both.
    span.Days = hourly ? 0 : std::stoi(std::string(length));
    span.Hour = hourly ? std::stoi(std::string(hour)) : 0;
    span.Hours = hourly ? std::stoi(std::string(length)) : 0;
    // The month is checked before DaysInMonth uses it. 2026-02-30 fails here, as does a length of
    // 0.
    return span.Month >= 1 && span.Month <= 12 && span.Day >= 1 && span.Day <= DaysInMonth(span.Year, span.Month) &&
           span.Hour <= 23 && (hourly ? span.Hours >= 1 : span.Days >= 1);
}

}  // namespace

void FinishSet(const Place& place, int line, ElementSet& set)
{
    // The negated conditions here and for the mean motion also refuse NaN, which compares false
    // with everything.
    if (!(set.Eccentricity >= 0.0 && set.Eccentricity < 1.0))
        place.Fail(line, "eccentricity", Fixed(set.Eccentricity, 7) + " is outside [0, 1)");
    if (!(set.MeanMotion > 0.0)) place.Fail(line, "mean motion", Fixed(set.MeanMotion, 8) + " is not positive");
    NamedSpan span;
    bool looksLikeSpan = false;
    // An ordinary name passes without a span, a valid span name is stored, and one with impossible
    // values is an error, so that a mistyped date does not pass for a plain name.
    if (ParseSpanName(set.Name, span, looksLikeSpan)) {
        set.Span = span;
    } else if (looksLikeSpan) {
        place.Fail(line, "name",
                   "'" + set.Name +
                       "' names no valid first day and length (MOON yyyy-mm-dd +Nd or MOON yyyy-mm-ddThh +Nh)");
    }
}

std::string Fixed(double value, int decimals)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Gives 0 for text that is no number, because ParseReal leaves value alone when it fails.
double ReadBack(const std::string& text)
{
    double value = 0.0;
    ParseReal(Trim(text), true, value);
    return value;
}

void CheckPrintableName(const std::string& name)
{
    // Without the cast, the bytes of UTF-8 characters could be negative where char is signed and
    // would count as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw std::invalid_argument("element set name holds a control character: cannot be written");
    // Applies the rule of FinishSet before writing, so that a name it would refuse on reading is
    // not printed. There is no file or line to name, hence std::invalid_argument.
    NamedSpan span;
    bool looksLikeSpan = false;
    if (!ParseSpanName(Trim(name), span, looksLikeSpan) && looksLikeSpan)
        throw std::invalid_argument("element set name '" + name +
                                    "' names no valid span (MOON yyyy-mm-dd +Nd or MOON yyyy-mm-ddThh +Nh)");
}

}  // namespace text

namespace {

using text::IsIgnorable;
using text::Line;
using text::StartsWith;
using text::Trim;

// The format from the first line that is no comment or blank: '<' opens an
// XML document (OMM), "Satellite:" the AMSAT form, "Month:" or the element
// file's heading the monthly blocks, and a line "1 ..." as the first or
// second line a two- or three-line set.
bool Detect(const std::vector<Line>& lines, TextFormat& format, std::size_t& first)
{
    std::size_t i = 0;
    while (i < lines.size() && IsIgnorable(lines[i].Text)) ++i;
    // Set even when no format is found: the caller tells empty input (first is past the last line)
    // from unknown content by it.
    first = i;
    if (i == lines.size()) return false;
    std::string_view head = Trim(lines[i].Text);
    if (StartsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);  // UTF-8 byte order mark
    if (StartsWith(head, "<")) {
        format = TextFormat::Omm;
        return true;
    }
    if (StartsWith(head, "Satellite:")) {
        format = TextFormat::Amsat;
        return true;
    }
    if (StartsWith(head, "Month:") || StartsWith(head, "Kepler-elements of the moon")) {
        format = TextFormat::MonthlyElements;
        return true;
    }
    const auto isLine1 = [](std::string_view line) { return StartsWith(line, "1 "); };
    if (isLine1(lines[i].Text)) {
        format = TextFormat::TwoLine;
        return true;
    }
    std::size_t j = i + 1;
    while (j < lines.size() && IsIgnorable(lines[j].Text)) ++j;
    // The "1 " line must follow the name line directly; a blank or comment between them means no
    // match.
    if (j < lines.size() && j == i + 1 && isLine1(lines[j].Text)) {
        format = TextFormat::TwoLine;
        return true;
    }
    return false;
}

}  // namespace

ReadResult ReadElementSets(const std::string& input, const std::string& fileName, const ReadOptions& options)
{
    const text::Place place{fileName};
    const std::vector<Line> lines = text::SplitLines(input);
    TextFormat format = TextFormat::TwoLine;
    std::size_t first = 0;
    if (!Detect(lines, format, first)) {
        if (first >= lines.size()) place.Fail(lines.empty() ? 1 : lines.back().Number, "content", "no element set");
        place.Fail(lines[first].Number, "content",
                   "not an element set: neither a two-line set, an AMSAT set (Satellite:), an OMM document (<) nor "
                   "a monthly element block (Month:)");
    }
    switch (format) {
    case TextFormat::TwoLine:
        return text::ReadTwoLine(lines, place, options);
    case TextFormat::Amsat:
        return text::ReadAmsat(lines, place, options);
    case TextFormat::MonthlyElements:
        return text::ReadMonthlyElements(lines, place);
    case TextFormat::Omm: {
        std::size_t offset = 0;
        // Finds the byte where line number first begins, as ReadOmm gets the raw input and not the
        // split lines. Each skipped line has another after it and so ends in a line feed, which
        // means find succeeds every time.
        for (std::size_t i = 0; i < first; ++i) offset = input.find('\n', offset) + 1;
        return text::ReadOmm(input, offset, place);
    }
    }
    place.Fail(0, "content", "unknown format");
}

ReadResult ReadElementSetFile(const std::string& path, const ReadOptions& options)
{
    std::error_code error;
    // The overload with an error code returns false for a missing path and does not throw, so a
    // missing file and a directory end in the same kind of error as the checks below.
    if (!std::filesystem::is_regular_file(path, error))
        throw ElementSetError(path, 0, "file", "cannot be read: not a regular file or missing");
    // Binary mode keeps the bytes as they are on every platform; SplitLines deals with the
    // carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ElementSetError(path, 0, "file", std::string("cannot be read: ") + std::strerror(errno));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), so this catches only a read that broke off
    // midway.
    if (in.bad()) throw ElementSetError(path, 0, "file", "cannot be read");
    return ReadElementSets(content, path, options);
}

// Printing and reading back gives the values that a file in this format would carry, without a
// second copy of each format's rounding rules. What the writers throw for a set they refuse passes
// through to the caller.
ElementSet RoundToFormat(const ElementSet& set, TextFormat format)
{
    std::string printed;
    switch (format) {
    case TextFormat::TwoLine:
        printed = WriteTwoLine(set);
        break;
    case TextFormat::Amsat:
        printed = WriteAmsat(set);
        break;
    case TextFormat::Omm:
        printed = WriteOmm({set});
        break;
    case TextFormat::MonthlyElements:
        printed = text::WriteMonthlyBlock(set);
        break;
    }
    // The writers print only what their readers take back, so reading cannot
    // fail here.
    ElementSet rounded = ReadElementSets(printed, "(printed set)", ReadOptions{}).Sets.at(0);
    // Bookkeeping beside the elements stays as it was.
    rounded.Window = set.Window;
    // Without this the result would carry the place of the printed text and not that of the set it
    // came from.
    rounded.SourceFile = set.SourceFile;
    rounded.SourceLine = set.SourceLine;
    if (format == TextFormat::MonthlyElements) {
        // A block's name and span come from its month heading, not its elements.
        rounded.Name = set.Name;
        rounded.Span = set.Span;
    }
    return rounded;
}

}  // namespace sgp4
