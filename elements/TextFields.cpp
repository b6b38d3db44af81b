// The readers' shared parsing: the error and its quoting, lines, strict numbers, fields, set checks, span names.
#include "elements/ElementSetText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/Calendar.h"
#include "elements/TextParsing.h"

namespace elements {

// Turns raw text into checked values for the readers and gives the writers their decimal text.
// LineSource hands out numbered lines, the strict parsers answer true or false, and RealField and
// IntegerField turn a false into an ElementSetError through Place. FinishSet is the last step for
// a set and fills its Span from the name. ParseSpanName serves both FinishSet and
// CheckPrintableName, so reading and writing apply the same rule to span names. Message text
// passes through QuotedText, which keeps control bytes out of it.
std::string QuotedText(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(text.size());
    const auto escape = [&](unsigned char byte) {
        quoted += "\\x";
        quoted += Hex[byte >> 4];
        quoted += Hex[byte & 0x0f];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so that a literal \x0a in the input cannot be mistaken for
        // an escaped line feed. Bytes from 0x80 up pass unchanged, apart from the pair below, so
        // UTF-8 names stay readable.
        if (byte < 0x20 || byte == 0x7f || byte == '\\') {
            escape(byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            escape(byte);  // a C1 control in UTF-8
            // The increment consumes the second byte: c2 85 becomes \xc2\x85 and is not visited
            // again.
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            quoted += text[i];
        }
    }
    return quoted;
}

namespace {
std::string ErrorText(const std::string& file, int line, const std::string& field, const std::string& reason)
{
    // Without a line number the field is left out as well, giving "file: reason".
    if (line <= 0) return QuotedText(file) + ": " + QuotedText(reason);
    return QuotedText(file) + ":" + std::to_string(line) + ": " + QuotedText(field) + ": " + QuotedText(reason);
}
}  // namespace

// The base class is initialised before the members, so ErrorText still reads file and field whole;
// the moves come after it.
ElementSetError::ElementSetError(std::string file, int line, std::string field, const std::string& reason)
    : io::Error(io::ErrorCategory::BadInput, ErrorText(file, line, field, reason)),
      File_(std::move(file)),
      Line_(line),
      Field_(std::move(field))
{
}

namespace detail {

// The line's Text is a view into the source text, which must outlive it. A final line feed adds no
// empty line: "a\n" gives one line, "a\n\n" two. On false the argument is left as it was.
bool LineSource::Next(Line& line)
{
    if (Position_ >= Text_.size()) return false;
    std::size_t end = Text_.find('\n', Position_);
    const std::size_t next = end == std::string_view::npos ? Text_.size() : end + 1;
    if (end == std::string_view::npos) end = Text_.size();
    std::string_view text = Text_.substr(Position_, end - Position_);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Blank and comment lines count too, so the number matches the position in the input.
    ++Number_;
    line = Line{text, Number_};
    Position_ = next;
    return true;
}

bool LineSource::NextContent(Line& line)
{
    while (Next(line))
        if (!IsIgnorable(line.Text)) return true;
    return false;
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

// The blank test comes first because front() needs a non-empty text. Only a '#' in the very first
// column makes a comment; " # x" is content.
bool IsIgnorable(std::string_view text) { return IsBlank(text) || text.front() == '#'; }

// substr stops at the end of a shorter text, which then compares unequal instead of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// The grammar is scanned by hand before from_chars converts, since from_chars alone would take
// "inf" and "nan" and stop quietly at trailing characters. On false, value is unchanged.
bool ParseReal(std::string_view text, bool allowExponent, double& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars accepts no leading '+', so the conversion starts after the sign and the sign is
    // applied at the end.
    const std::size_t numberStart = i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // Refuses "", "+" and "."; both "5." and ".5" pass.
    if (digits == 0) return false;
    if (allowExponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // Anything left over refuses the text: an inner blank, or the "e3" of "1e3" when no exponent
    // is allowed.
    if (i != text.size()) return false;
    double magnitude = 0.0;
    const char* first = text.data() + numberStart;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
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
    // Refuses "+-5", which would otherwise pass once the '+' is skipped, and a lone "-".
    if (*first == '-' && (i == 1 || first + 1 == last)) return false;
    // For "12x" value becomes 12 although the result is false, so callers must not use it after a
    // failure.
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

// The same wording as Fail throws, for warnings that let the read go on.
std::string Place::Message(int line, const std::string& field, const std::string& reason) const
{
    return ErrorText(File, line, field, reason);
}

double RealField(const Place& place, int line, const std::string& field, std::string_view text, bool allowExponent)
{
    double value = 0.0;
    const std::string_view trimmed = Trim(text);
    // An all-blank field fails here rather than reading as zero. The message shows the untrimmed
    // text, so the blanks of its columns stay visible.
    if (!ParseReal(trimmed, allowExponent, value))
        place.Fail(line, field, "'" + std::string(text) + "' is not a number");
    return value;
}

// Both bounds are inclusive. A blank field is an error, so callers that allow one test IsBlank
// first.
long IntegerField(const Place& place, int line, const std::string& field, std::string_view text, long low, long high)
{
    long value = 0;
    const std::string_view trimmed = Trim(text);
    if (!ParseInteger(trimmed, value))
        place.Fail(line, field, "'" + std::string(text) + "' is not a whole number");
    if (value < low || value > high)
        place.Fail(line, field,
                   std::string(trimmed) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return value;
}

// The argument must already lie in 0..99; nothing here checks it.
int ExpandTwoDigitYear(int yy) { return yy >= 57 ? 1900 + yy : 2000 + yy; }

void CheckEpochDay(const Place& place, int line, const std::string& field, int year, double day)
{
    // Written as a negation so that NaN fails too. In a year of 365 days 365.99999999 passes and
    // 366.0 does not: that is already the next 1 January.
    if (!(day >= 1.0 && day < core::DaysInYear(year) + 1.0))
        place.Fail(line, field,
                   Fixed(day, 8) + " is outside day 1 .. " + std::to_string(core::DaysInYear(year) + 1) + " of " +
                       std::to_string(year));
}

namespace {

// "MOON yyyy-mm-dd +Nd" (whole days from 0h UTC) or "MOON yyyy-mm-ddThh +Nh"
// (whole hours from hour hh UTC): the span a fitted set is meant for.
bool ParseSpanName(std::string_view name, core::NamedSpan& span, bool& looksLikeSpan)
{
    // Separates an ordinary name (false, flag false) from a span name with impossible values
    // (false, flag true), which callers report as an error.
    looksLikeSpan = false;
    // 19 is the length of the shortest form, "MOON 2024-01-01 +5d"; it also keeps the fixed
    // offsets below in range.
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
    const char unit = hourly ? 'h' : 'd';
    // The unit must suit the form: "T06 +3d" is taken as an ordinary name.
    if (!StartsWith(rest, " +") || rest.size() < 4 || rest.back() != unit) return false;
    // Drops the " +" and the unit: " +12h" leaves "12".
    const std::string_view length = rest.substr(2, rest.size() - 3);
    for (const char c : length)
        if (!IsDigit(c)) return false;
    looksLikeSpan = true;
    // At most five digits, so that stoi cannot overflow.
    if (length.size() > 5) return false;
    span.Year = std::stoi(std::string(date.substr(0, 4)));
    span.Month = std::stoi(std::string(date.substr(5, 2)));
    span.Day = std::stoi(std::string(date.substr(8, 2)));
    span.Days = hourly ? 0 : std::stoi(std::string(length));
    span.Hour = hourly ? std::stoi(std::string(hour)) : 0;
    span.Hours = hourly ? std::stoi(std::string(length)) : 0;
    // The month is tested before DaysInMonth is asked about it. The span is already filled when
    // this gives false, so it counts only on true.
    return span.Month >= 1 && span.Month <= 12 && span.Day >= 1 && span.Day <= core::DaysInMonth(span.Year, span.Month) &&
           span.Hour <= 23 && (hourly ? span.Hours >= 1 : span.Days >= 1);
}

}  // namespace

void FinishSet(const Place& place, int line, SetRecord& set)
{
    // The negated comparisons here and below refuse NaN as well.
    if (!(set.Eccentricity >= 0.0 && set.Eccentricity < 1.0))
        place.Fail(line, "eccentricity", Fixed(set.Eccentricity, 7) + " is outside [0, 1)");
    if (!(set.MeanMotion > 0.0)) place.Fail(line, "mean motion", Fixed(set.MeanMotion, 8) + " is not positive");
    // Below 100 rev/day, the most a two-line set's field holds (a period of
    // 14.4 minutes, far inside the Earth): larger values only overflow the
    // propagator.
    if (!(set.MeanMotion < 100.0)) {
        char shown[32];
        // Fixed would print a value such as 1e300 with all its 301 digits.
        std::snprintf(shown, sizeof shown, "%.8g", set.MeanMotion);
        place.Fail(line, "mean motion", std::string(shown) + " rev/day is not below 100 rev/day");
    }
    if (set.Name.size() > MaximumNameBytes)
        place.Fail(line, "name",
                   std::to_string(set.Name.size()) + " bytes; a set's name has at most " +
                       std::to_string(MaximumNameBytes));
    core::NamedSpan span;
    bool looksLikeSpan = false;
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
    // Holds the largest double, 309 digits before the point, with sign and the few decimals the
    // callers ask for.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Text that is no number gives 0.0 without an error, so callers pass text they have built or
// checked.
double ReadBack(const std::string& text)
{
    double value = 0.0;
    ParseReal(Trim(text), true, value);
    return value;
}

void CheckPrintableName(const std::string& name)
{
    // A line feed in a name would split its line in two and shift the lines after it.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw std::invalid_argument("element set name holds a control character: cannot be written");
    core::NamedSpan span;
    bool looksLikeSpan = false;
    if (!ParseSpanName(Trim(name), span, looksLikeSpan) && looksLikeSpan)
        throw std::invalid_argument("element set name '" + name +
                                    "' names no valid span (MOON yyyy-mm-dd +Nd or MOON yyyy-mm-ddThh +Nh)");
}

}  // namespace detail

}  // namespace elements
