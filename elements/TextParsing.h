#pragma once
// Shared pieces of the element-set readers and writers: lines with their
// numbers, strict number fields, the error, the checks every set gets.
// Internal to the elements library.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elements/ElementSetText.h"

namespace elements::detail {

// One line of the input without its end (LF or CR LF) and, for the line
// formats, without trailing blanks; Number counts from 1.
struct Line {
    std::string_view Text;
    int Number = 0;
};

// The lines of a text, one at a time: the readers keep only the lines of the
// set they read, so that their memory is the text's (a file of empty lines
// costs no record per line). Copies are independent cursors.
class LineSource {
public:
    explicit LineSource(std::string_view text) : Text_(text) {}
    // The next line; false at the end of the text.
    bool Next(Line& line);
    // The next line that is no comment or blank; false at the end.
    bool NextContent(Line& line);
    // The number of the last line taken (0 before the first): at the end of
    // the text, the text's last line.
    int LastNumber() const { return Number_; }

private:
    std::string_view Text_;
    std::size_t Position_ = 0;
    int Number_ = 0;
};

std::string_view Trim(std::string_view text);
bool IsBlank(std::string_view text);
// A comment ('#' first) or a blank line: belongs to no set.
bool IsIgnorable(std::string_view text);
bool StartsWith(std::string_view text, std::string_view prefix);

// Strict decimal numbers: [+-] digits [. digits] (or [+-] . digits), with
// [eE][+-]digits when allowExponent; no blanks inside, finite. The value is
// the correctly rounded double of the decimal. False when not such a number.
bool ParseReal(std::string_view text, bool allowExponent, double& value);
// [+-] digits, within long.
bool ParseInteger(std::string_view text, long& value);

// Everything a reader needs to name a place in messages.
struct Place {
    const std::string& File;
    [[noreturn]] void Fail(int line, const std::string& field, const std::string& reason) const
    {
        throw ElementSetError(File, line, field, reason);
    }
    std::string Message(int line, const std::string& field, const std::string& reason) const;
};

double RealField(const Place& place, int line, const std::string& field, std::string_view text, bool allowExponent);
long IntegerField(const Place& place, int line, const std::string& field, std::string_view text, long low, long high);

// 57-99 -> 1957-1999, 00-56 -> 2000-2056.
int ExpandTwoDigitYear(int yy);
// The epoch day must lie in [1, days of the year + 1).
void CheckEpochDay(const Place& place, int line, const std::string& field, int year, double day);

// The checks every reader applies to a finished set (eccentricity in
// [0, 1), positive mean motion), then Span from a name "MOON yyyy-mm-dd +Nd".
void FinishSet(const Place& place, int line, SetRecord& set);

// Writers' guards and decimal text.
std::string Fixed(double value, int decimals);  // printf %.*f, correctly rounded
double ReadBack(const std::string& text);        // the double of a decimal text
void CheckPrintableName(const std::string& name);  // std::invalid_argument on control characters

// The two-digit-year epoch of the two-line and AMSAT forms: yy and the day
// of the year with the given decimals (carrying into the next year when it
// rounds to its 1 January); std::invalid_argument outside 1957-2056.
void TwoDigitEpoch(const sgp4::ElementSet& set, int decimals, int& yy, std::string& day);
// An angle reduced to [0, 360) deg with 4 decimals.
std::string TwoLineAngle(double degrees, const char* field);

// One element block of the monthly element file (CR LF lines) holding the
// set's elements, under the heading of the span's month (else its epoch's
// year and January).
std::string WriteMonthlyBlock(const sgp4::ElementSet& set, const std::optional<core::NamedSpan>& span);

ReadResult ReadTwoLine(LineSource lines, const Place& place, const ReadOptions& options);
ReadResult ReadAmsat(LineSource lines, const Place& place, const ReadOptions& options);
ReadResult ReadMonthlyElements(LineSource lines, const Place& place);
// The pieces every OMM form shares (XML, JSON, CSV, KVN).
// EPOCH "yyyy-mm-ddThh:mm:ss[.f...][Z]" or "yyyy-dddThh:mm:ss[.f...][Z]" (UTC).
bool ParseEpoch(std::string_view text, int& year, double& epochDay);
// OBJECT_ID "1998-067A" <-> designator "98067A"; "UNKNOWN" <-> none.
std::string DesignatorFromObjectId(std::string_view id);
std::string ObjectIdFromDesignator(const std::string& designator);
// std::invalid_argument when an OMM form cannot carry the set.
void CheckWritableOmmSet(const sgp4::ElementSet& set);
// The EPOCH text, to the microsecond.
std::string OmmEpoch(const sgp4::ElementSet& set);
// The unit of an OMM field (CCSDS spelling: "rev/day", "deg", "1/ER",
// "rev/day**2", "rev/day**3"), nullptr for a field without unit.
const char* OmmUnit(std::string_view field);
// Fails naming the field unless unit is its unit (letters in any case).
void CheckOmmUnit(const Place& place, int line, std::string_view field, std::string_view unit);

// The whole text; the XML document begins at offset start (after any
// comment lines), line numbers count in the whole text.
ReadResult ReadOmm(std::string_view text, std::size_t start, const Place& place);
// The keyword forms of OMM, as the public GP catalogues serve them: a JSON
// array of objects, CSV with one header row, KVN messages "KEY = value".
ReadResult ReadOmmJson(std::string_view text, std::size_t start, const Place& place);
ReadResult ReadOmmCsv(LineSource lines, const Place& place);
ReadResult ReadOmmKvn(LineSource lines, const Place& place);

}  // namespace elements::detail
