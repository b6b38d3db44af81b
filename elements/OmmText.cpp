// CCSDS Orbit Mean-Elements Messages in XML (NDM/XML), as catalogue services
// serve them: <ndm> holding one <omm> per set, or one <omm> whose <body>
// holds one <segment> per set; a bare <omm> root is taken too.
// Per segment: <metadata> OBJECT_NAME, OBJECT_ID ("1998-067A"), CENTER_NAME
// EARTH, REF_FRAME TEME, TIME_SYSTEM UTC, MEAN_ELEMENT_THEORY SGP4;
// <data><meanElements> EPOCH (ISO 8601, UTC), MEAN_MOTION (rev/day),
// ECCENTRICITY, INCLINATION, RA_OF_ASC_NODE, ARG_OF_PERICENTER, MEAN_ANOMALY
// (deg); <tleParameters> EPHEMERIS_TYPE, CLASSIFICATION_TYPE, NORAD_CAT_ID,
// ELEMENT_SET_NO, REV_AT_EPOCH, BSTAR (1/earth radii), MEAN_MOTION_DOT and
// MEAN_MOTION_DDOT. As the catalogues fill them, MEAN_MOTION_DOT and
// MEAN_MOTION_DDOT hold the two-line set's ndot/2 (rev/day^2) and nddot/6
// (rev/day^3) fields, and so go to MeanMotionDot and MeanMotionDdot as they
// are.
// Written with the two-line set's digits (mean motion 8 decimals,
// eccentricity 7, angles 4, ndot/2 8, BSTAR and nddot/6 5 significant
// digits) and the epoch to the microsecond, so that a two-line set passes
// through OMM unchanged. XML is parsed and written by pugixml only.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "core/Units.h"
#include "elements/ElementSetText.h"
#include "core/Calendar.h"
#include "elements/TextParsing.h"

namespace sgp4 {

namespace text {

namespace {
// True if count digits stand at from. A range running past the end is false rather than an error,
// so callers can probe a text's shape without checking its length first.
bool Digits(std::string_view text, std::size_t from, std::size_t count)
{
    if (from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
// Checks nothing itself: the range must have passed Digits before. Callers ask for four digits at
// most, so the int cannot overflow. "067" gives 67.
int Number(std::string_view text, std::size_t from, std::size_t count)
{
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}
}  // namespace

// "yyyy-mm-ddThh:mm:ss[.f...][Z]" or "yyyy-dddThh:mm:ss[.f...][Z]" (UTC).
bool ParseEpoch(std::string_view text, int& year, double& epochDay)
{
    // The Z may be left out, as the time is taken as UTC either way. Another zone, such as +01:00
    // after whole seconds, fails the seconds test below.
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    if (!Digits(text, 0, 4) || text.size() < 5 || text[4] != '-') return false;
    // The year is stored before the rest is checked, so a false return may leave it changed;
    // epochDay is set only on success.
    year = Number(text, 0, 4);
    if (year < 1) return false;  // the calendar counts years from 1
    int dayOfYear = 0;
    std::size_t t = 0;
    // The character at index 7 tells the two date forms apart: "1998-11-20" has a dash there,
    // "1998-324" a digit and falls to the next branch. Either way t ends up as the index where 'T'
    // must stand, 10 or 8.
    if (Digits(text, 5, 2) && text.size() > 7 && text[7] == '-' && Digits(text, 8, 2)) {
        const int month = Number(text, 5, 2);
        const int day = Number(text, 8, 2);
        // The month test comes first so that DaysInMonth is asked about months 1 to 12 only.
        if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
        dayOfYear = DayOfYear(year, month, day);
        t = 10;
    } else if (Digits(text, 5, 3)) {
        dayOfYear = Number(text, 5, 3);
        if (dayOfYear < 1 || dayOfYear > DaysInYear(year)) return false;
        t = 8;
    } else {
        return false;
    }
    // "Thh:mm:ss" takes nine characters. The length test must stay in front, as the direct
    // indexing after it relies on it.
    if (text.size() < t + 9 || text[t] != 'T' || !Digits(text, t + 1, 2) || text[t + 3] != ':' ||
        !Digits(text, t + 4, 2) || text[t + 6] != ':' || !Digits(text, t + 7, 2))
        return false;
    const int hour = Number(text, t + 1, 2);
    const int minute = Number(text, t + 4, 2);
    double second = 0.0;
    const std::string_view secondText = text.substr(t + 7);
    // Two digits and then the end or a point are demanded before ParseReal's result counts, so a
    // sign or an exponent in place of the digits does not pass as seconds.
    if (!Digits(secondText, 0, 2) || (secondText.size() > 2 && secondText[2] != '.') ||
        !ParseReal(secondText, false, second))
        return false;
    // A leap second, written as second 60, is refused here.
    if (hour > 23 || minute > 59 || !(second < 60.0)) return false;
    // Days count from 1, with the time of day as the fraction: 1 January 12:00 is 1 + 43200/86400
    // = 1.5.
    epochDay = dayOfYear + ((hour * 60.0 + minute) * 60.0 + second) / core::SecondsPerDay;
    return true;
}

// "1998-067A" -> "98067A"; "UNKNOWN" -> none; others stay as they are.
std::string DesignatorFromObjectId(std::string_view id)
{
    if (id == "UNKNOWN") return "";
    // Nine to eleven characters means the eight of "1998-067" and one to three for the piece. The
    // loop wants capital letters there, so "1998-0671" is handed back unchanged.
    if (id.size() >= 9 && id.size() <= 11 && Digits(id, 0, 4) && id[4] == '-' && Digits(id, 5, 3)) {
        bool letters = true;
        for (std::size_t i = 8; i < id.size(); ++i) letters = letters && id[i] >= 'A' && id[i] <= 'Z';
        // Drops the century and the dash: "98" from index 2, then "067A" from index 5.
        if (letters) return std::string(id.substr(2, 2)) + std::string(id.substr(5));
    }
    return std::string(id);
}

// "98067A" -> "1998-067A" (57-99 -> 19xx); none -> "UNKNOWN", the value
// OMM gives an object without designator; other designators stay.
std::string ObjectIdFromDesignator(const std::string& designator)
{
    if (designator.empty()) return "UNKNOWN";
    // The counterpart of the test in DesignatorFromObjectId: five digits (two of year, three of
    // launch) and one to three capital letters. Whatever does not fit is returned as it is rather
    // than refused.
    if (designator.size() >= 6 && designator.size() <= 8 && Digits(designator, 0, 5)) {
        bool letters = true;
        for (std::size_t i = 5; i < designator.size(); ++i) letters = letters && designator[i] >= 'A' && designator[i] <= 'Z';
        if (letters)
            return std::to_string(ExpandTwoDigitYear(Number(designator, 0, 2))) + "-" + designator.substr(2, 3) +
                   designator.substr(5);
    }
    return designator;
}

namespace {

// The unit of each OMM field that has one (CCSDS spelling); nullptr for a
// field without unit.
struct FieldUnit {
    const char* Field;
    // nullptr marks a field that is known to carry no unit, so that a unit given on it can be
    // refused.
    const char* Unit;
};
// Integer and text keywords are not listed. A real field added to the reader needs its entry here,
// or CheckOmmUnit will refuse the unit it comes with.
constexpr FieldUnit FieldUnits[] = {
    {"MEAN_MOTION", "rev/day"},      {"ECCENTRICITY", nullptr},        {"INCLINATION", "deg"},
    {"RA_OF_ASC_NODE", "deg"},       {"ARG_OF_PERICENTER", "deg"},     {"MEAN_ANOMALY", "deg"},
    {"BSTAR", "1/ER"},               {"MEAN_MOTION_DOT", "rev/day**2"}, {"MEAN_MOTION_DDOT", "rev/day**3"},
};

// Compares without regard to case, for ASCII letters only and independent of the locale: "REV/DAY"
// matches "rev/day".
bool SameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// nullptr comes back both for ECCENTRICITY and for a field not in the table; a caller that must
// tell them apart has to look at the name, as CheckUnits does.
const char* OmmUnit(std::string_view field)
{
    for (const FieldUnit& known : FieldUnits)
        if (field == known.Field) return known.Unit;
    return nullptr;
}

// Returns only when the unit is the field's own, whatever its case. A wrong unit, a unit on a
// field that has none and a unit on an unlisted field each end in Place::Fail with the given line.
void CheckOmmUnit(const Place& place, int line, std::string_view field, std::string_view unit)
{
    for (const FieldUnit& known : FieldUnits) {
        if (field != known.Field) continue;
        if (!known.Unit)
            place.Fail(line, known.Field, "units '" + std::string(unit) + "' on a field without unit");
        if (!SameLetters(unit, known.Unit))
            place.Fail(line, known.Field, "units '" + std::string(unit) + "' are not the field's unit " + known.Unit);
        return;
    }
    place.Fail(line, std::string(field), "units '" + std::string(unit) + "' on a field without unit");
}

namespace {

constexpr std::size_t MaximumElements = 4'000'000;

// Reads one document. It keeps a view of the text and a reference to the place, so both must
// outlive it. LineOf is const but moves the counting position, so one reader must not be shared
// between threads.
class OmmReader {
public:
    OmmReader(std::string_view text, std::size_t start, const Place& place) : Text_(text), Start_(start), Place_(place)
    {
    }

    // Line numbers are counted on demand from the last one asked for, so
    // that no table of line starts is kept.
    int LineOf(std::ptrdiff_t offsetInDocument) const
    {
        // pugixml's offsets count from the start of the parsed part, so Start_ is added to reach
        // the whole text. The negative offset it gives for a node of unknown position is taken as
        // 0, and the end of the text is the upper bound.
        const std::size_t offset = std::min(
            Text_.size(), Start_ + static_cast<std::size_t>(std::max<std::ptrdiff_t>(offsetInDocument, 0)));
        if (offset < CountedTo_) {
            CountedTo_ = 0;
            CountedLine_ = 1;
        }
        CountedLine_ += static_cast<int>(std::count(Text_.begin() + static_cast<std::ptrdiff_t>(CountedTo_),
                                                    Text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        CountedTo_ = offset;
        return CountedLine_;
    }
    int LineOf(const pugi::xml_node& node) const { return LineOf(node.offset_debug()); }

    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& field, const std::string& reason) const
    {
        Place_.Fail(LineOf(node), field, reason);
    }

    // The whole text of a field, however comments or CDATA sections split
    // it, trimmed; a field holding an element is refused.
    std::string Value(const pugi::xml_node& field) const
    {
        // The pieces are joined before trimming, so a number split by a comment, 15.<!-- x -->5,
        // reads as "15.5". A null node has no children and gives the empty string, which Segment
        // uses for optional fields.
        std::string value;
        for (const pugi::xml_node piece : field.children()) {
            if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata)
                value += piece.value();
            else if (piece.type() == pugi::node_element)
                Fail(piece, field.name(),
                     "holds an element <" + std::string(piece.name()) + ">; a field holds text only");
        }
        return std::string(Trim(value));
    }

    // Each child element once (COMMENT may repeat).
    void CheckUnique(const pugi::xml_node& parent) const
    {
        // pugixml's child(name) returns the first match, so a second one would pass unnoticed
        // without this check. It looks at direct children only and is therefore called for each
        // level. It must not be used on <ndm> or <body>, whose <omm> and <segment> children may
        // repeat.
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element || std::string_view(child.name()) == "COMMENT") continue;
            for (pugi::xml_node later = child.next_sibling(child.name()); later;
                 later = later.next_sibling(child.name()))
                Fail(later, child.name(),
                     "given twice in <" + std::string(parent.name()) + "> (first at line " +
                         std::to_string(LineOf(child)) + ")");
        }
    }

    void CheckUnits(const pugi::xml_node& field) const
    {
        const pugi::xml_attribute units = field.attribute("units");
        if (!units) return;
        const std::string_view name = field.name();
        // ECCENTRICITY is named because OmmUnit returns nullptr for it, yet a units attribute on
        // it has to reach CheckOmmUnit to be refused.
        if (OmmUnit(name) || name == "ECCENTRICITY") CheckOmmUnit(Place_, LineOf(field), name, units.value());
    }

    const pugi::xml_node Child(const pugi::xml_node& parent, const char* name) const
    {
        // A null node stands for a missing child. As Fail does not return, callers get a real node
        // and need no test of their own; the message carries the parent's line, there being no
        // child to point at.
        const pugi::xml_node child = parent.child(name);
        if (!child) Fail(parent, name, "missing in <" + std::string(parent.name()) + ">");
        return child;
    }
    double Real(const pugi::xml_node& parent, const char* name) const
    {
        const pugi::xml_node child = Child(parent, name);
        CheckUnits(child);
        return RealField(Place_, LineOf(child), name, Value(child), true);
    }
    long Integer(const pugi::xml_node& parent, const char* name, long low, long high, long absent) const
    {
        const pugi::xml_node child = parent.child(name);
        // Only a missing element yields the absent value; one that is present but empty still goes
        // to IntegerField.
        if (!child) return absent;
        return IntegerField(Place_, LineOf(child), name, Value(child), low, high);
    }

    void Expect(const pugi::xml_node& metadata, const char* name, const char* wanted, const std::string& why) const
    {
        // Unlike the keyword readers, which check this metadata where it is given, the XML form
        // must have it. The comparison is exact, so "Earth" is refused where "EARTH" is wanted.
        const pugi::xml_node child = Child(metadata, name);
        const std::string value = Value(child);
        if (value != wanted)
            Fail(child, name, "'" + value + "' is not " + wanted + ": " + why);
    }

    ElementSet Segment(const pugi::xml_node& segment) const;
    ReadResult Read() const;

private:
    std::string_view Text_;
    std::size_t Start_;
    const Place& Place_;
    mutable std::size_t CountedTo_ = 0;  // LineOf's last offset and its line
    mutable int CountedLine_ = 1;
};

ElementSet OmmReader::Segment(const pugi::xml_node& segment) const
{
    // Goes down the segment level by level, and at each one calls CheckUnique before taking
    // children by name, so that no value is read while a second one stands beside it.
    ElementSet set;
    set.SourceFile = Place_.File;
    set.SourceLine = LineOf(segment);
    CheckUnique(segment);
    const pugi::xml_node metadata = Child(segment, "metadata");
    CheckUnique(metadata);
    // The name and the designator are optional: they are fetched with child() instead of Child(),
    // and a missing element gives empty text, not a failure.
    set.Name = Value(metadata.child("OBJECT_NAME"));
    set.InternationalDesignator = DesignatorFromObjectId(Value(metadata.child("OBJECT_ID")));
    Expect(metadata, "CENTER_NAME", "EARTH", "SGP4 elements are geocentric");
    Expect(metadata, "REF_FRAME", "TEME", "SGP4 elements are given in TEME");
    Expect(metadata, "TIME_SYSTEM", "UTC", "SGP4 epochs are UTC");
    Expect(metadata, "MEAN_ELEMENT_THEORY", "SGP4",
           "only SGP4/SDP4 mean elements are read (SGP4-XP and others are different theories)");

    const pugi::xml_node data = Child(segment, "data");
    CheckUnique(data);
    const pugi::xml_node mean = Child(data, "meanElements");
    CheckUnique(mean);
    const pugi::xml_node epoch = Child(mean, "EPOCH");
    const std::string epochText = Value(epoch);
    if (!ParseEpoch(epochText, set.EpochYear, set.EpochDay))
        Fail(epoch, "EPOCH", "'" + epochText + "' is not a UTC date and time yyyy-mm-ddThh:mm:ss.ffffff");
    // Real would refuse a missing MEAN_MOTION too; asking first allows a message that names the
    // likely cause, a set given by its semi-major axis.
    if (!mean.child("MEAN_MOTION"))
        Fail(mean, "MEAN_MOTION", "missing (elements given by SEMI_MAJOR_AXIS are not SGP4 input)");
    set.MeanMotion = Real(mean, "MEAN_MOTION");
    set.Eccentricity = Real(mean, "ECCENTRICITY");
    set.Inclination = Real(mean, "INCLINATION");
    set.RightAscension = Real(mean, "RA_OF_ASC_NODE");
    set.ArgumentOfPerigee = Real(mean, "ARG_OF_PERICENTER");
    set.MeanAnomaly = Real(mean, "MEAN_ANOMALY");
    const pugi::xml_node tle = Child(data, "tleParameters");
    CheckUnique(tle);
    set.EphemerisType = static_cast<int>(Integer(tle, "EPHEMERIS_TYPE", 0, 9, 0));
    // Without this element the set keeps the classification ElementSet starts with. An empty one
    // is refused as none of the three letters, so value[0] below has a character to read.
    if (const pugi::xml_node classification = tle.child("CLASSIFICATION_TYPE")) {
        const std::string value = Value(classification);
        if (value != "U" && value != "C" && value != "S")
            Fail(classification, "CLASSIFICATION_TYPE", "'" + value + "' is none of U, C, S");
        set.Classification = value[0];
    }
    set.CatalogNumber = Integer(tle, "NORAD_CAT_ID", 0, 99999, 0);
    set.ElementSetNumber = static_cast<int>(Integer(tle, "ELEMENT_SET_NO", 0, 999999, 0));
    set.RevolutionNumber = Integer(tle, "REV_AT_EPOCH", 0, 999999999, 0);
    set.BStar = Real(tle, "BSTAR");
    set.MeanMotionDot = Real(tle, "MEAN_MOTION_DOT");
    set.MeanMotionDdot = Real(tle, "MEAN_MOTION_DDOT");
    // Comes last because it is handed the whole set, with every field filled in; Fields::Set for
    // the keyword forms ends with the same call.
    FinishSet(Place_, set.SourceLine, set);
    return set;
}

ReadResult OmmReader::Read() const
{
    pugi::xml_document document;
    const std::string_view xml = Text_.substr(Start_);
    // The parsed tree costs some 64 bytes a node whatever its text: a bound
    // on the elements (about 36 a set, so 100 000 sets) keeps it within
    // 600 MB where 256 MiB of "<a/>" would take 4.5 GB.
    std::size_t openings = 0;
    // Runs before the parse, since it is the parse that allocates the tree. Every '<' not followed
    // by '/' counts, so comments and declarations are included and the count can exceed the true
    // number of elements but not fall below it.
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        if (at + 1 < xml.size() && xml[at + 1] != '/' && ++openings > MaximumElements)
            Place_.Fail(LineOf(static_cast<std::ptrdiff_t>(at)), "XML",
                        "more than " + std::to_string(MaximumElements) + " elements; no element-set document has as many");
    }
    // The encoding is fixed to UTF-8 whatever the declaration names. No conversion takes place, so
    // the offsets pugixml reports are byte offsets into the text, as LineOf needs.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_fragment,
                             pugi::encoding_utf8);
    if (!parsed) Place_.Fail(LineOf(parsed.offset), "XML", parsed.description());
    ReadResult result;
    result.Format = TextFormat::Omm;
    // Parsed as a fragment so that whatever stands beside the root element is
    // seen: one root element, and nothing but the declaration and
    // processing instructions beside it.
    pugi::xml_node root;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_element) {
            if (root)
                Fail(node, "XML", "a second root element <" + std::string(node.name()) + "> after <" +
                                      std::string(root.name()) + "> (line " + std::to_string(LineOf(root)) +
                                      "): one document per file");
            root = node;
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            // Named at its first character that is no blank.
            const std::string_view value = node.value();
            // For text of blanks alone the search gives npos, which min turns into the length,
            // keeping the offset within the text.
            const std::size_t blanks = std::min(value.find_first_not_of(" \t\r\n"), value.size());
            Place_.Fail(LineOf(node.offset_debug() + static_cast<std::ptrdiff_t>(blanks)), "XML", std::string("text '") + std::string(Trim(node.value()).substr(0, 40)) + "' " +
                                  (root ? "after" : "before") + " the root element");
        }
    }
    if (!root) Place_.Fail(LineOf(0), "XML", "no root element");
    std::vector<pugi::xml_node> messages;
    // Both shapes become one list of messages. Names are compared exactly, and children of <ndm>
    // other than <omm> are passed over.
    if (std::string_view(root.name()) == "ndm") {
        for (const pugi::xml_node omm : root.children("omm")) messages.push_back(omm);
        if (messages.empty()) Fail(root, "omm", "no <omm> in <ndm>");
    } else if (std::string_view(root.name()) == "omm") {
        messages.push_back(root);
    } else {
        Fail(root, "XML", "root element <" + std::string(root.name()) + "> is neither <ndm> nor <omm>");
    }
    // Sets are appended in document order, message by message. Each message must hold at least one
    // segment, so a result that is returned has at least one set. The header's contents and the
    // version attribute are not examined.
    for (const pugi::xml_node& omm : messages) {
        CheckUnique(omm);
        const pugi::xml_node body = Child(omm, "body");
        int segments = 0;
        for (const pugi::xml_node segment : body.children("segment")) {
            result.Sets.push_back(Segment(segment));
            ++segments;
        }
        if (segments == 0) Fail(body, "segment", "no <segment> in <body>");
    }
    return result;
}

// One digit before the point and four after it: 0.00010270 becomes "1.0270E-04". The finiteness
// test is needed here because CheckWritableOmmSet does not look at the two fields written this
// way.
std::string Significant5(double value, const char* field)
{
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(field) + " is not finite");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4E", value);
    return buffer;
}

}  // namespace

// The common gate of the XML and the keyword writers, throwing std::invalid_argument at the first
// value that does not fit. The integer limits are those the readers apply, so a change to one side
// has to be made on the other.
void CheckWritableOmmSet(const ElementSet& set)
{
    CheckPrintableName(set.Name);
    CheckPrintableName(set.InternationalDesignator);
    if (set.CatalogNumber < 0 || set.CatalogNumber > 99999)
        throw std::invalid_argument("catalog number is outside 0..99999");
    if (set.Classification != 'U' && set.Classification != 'C' && set.Classification != 'S')
        throw std::invalid_argument("classification must be U, C or S");
    if (set.EphemerisType < 0 || set.EphemerisType > 9) throw std::invalid_argument("ephemeris type is not one digit");
    if (set.ElementSetNumber < 0 || set.ElementSetNumber > 999999)
        throw std::invalid_argument("element set number is outside 0..999999");
    if (set.RevolutionNumber < 0 || set.RevolutionNumber > 999999999)
        throw std::invalid_argument("revolution number is outside 0..999999999");
    if (set.EpochYear < 1 || set.EpochYear > 9999) throw std::invalid_argument("epoch year is outside 1..9999");
    // Day 1.0 is the start of 1 January, so a year of 365 days runs from 1.0 up to but not
    // including 366.0.
    if (!std::isfinite(set.EpochDay) || set.EpochDay < 1.0 || set.EpochDay >= DaysInYear(set.EpochYear) + 1.0)
        throw std::invalid_argument("epoch day is outside its year");
    // The year is tested again on the calendar form, which is what OmmEpoch writes: should the
    // conversion carry an epoch at the very end of 9999 into the next year, it would no longer fit
    // four digits.
    const CalendarEpoch epoch = EpochToCalendar(set.EpochYear, set.EpochDay);
    if (epoch.Year > 9999) throw std::invalid_argument("epoch year is outside 1..9999");
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(set.Eccentricity >= 0.0 && set.Eccentricity < 1.0))
        throw std::invalid_argument("eccentricity is outside [0, 1)");
    // 0.99999996 is below 1 but becomes 1.0000000 at the seven decimals WriteOmm uses, so the
    // leading digit of the rounded text is tested.
    if (Fixed(set.Eccentricity, 7)[0] != '0') throw std::invalid_argument("eccentricity rounds to 1");
    for (const double value : {set.Inclination, set.RightAscension, set.ArgumentOfPerigee, set.MeanAnomaly,
                               set.MeanMotion, set.MeanMotionDot})
        if (!std::isfinite(value) || std::fabs(value) >= 1e9)
            throw std::invalid_argument("an element is not finite or out of range");
    // Tests the value as the XML form would show it: 0.000000004 is positive but rounds to
    // 0.00000000, and is refused. The keyword writers share this limit though they write full
    // precision.
    if (!(ReadBack(Fixed(set.MeanMotion, 8)) > 0.0)) throw std::invalid_argument("mean motion is not positive");
}

std::string OmmEpoch(const ElementSet& set)
{
    const CalendarEpoch epoch = EpochToCalendar(set.EpochYear, set.EpochDay);
    char epochText[64];
    // Microseconds count from midnight: 45296789012 is 45296 whole seconds and 789012 over, giving
    // 12:34:56.789012. Splitting in integers keeps the parts from rounding against each other, so
    // no ":60" can appear.
    const long long seconds = epoch.Microseconds / 1000000;
    std::snprintf(epochText, sizeof epochText, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%06lld", epoch.Year, epoch.Month,
                  epoch.Day, seconds / 3600, seconds / 60 % 60, seconds % 60,
                  static_cast<long long>(epoch.Microseconds % 1000000));
    return epochText;
}

ReadResult ReadOmm(std::string_view text, std::size_t start, const Place& place)
{
    // The reader exists for this call alone, so text and place need to stay valid only until it
    // returns.
    return OmmReader(text, start, place).Read();
}

}  // namespace text

std::string OmmCreationDate()
{
    // SOURCE_DATE_EPOCH (seconds since 1970, UTC) makes a build's output
    // reproducible; otherwise the document is dated now.
    std::time_t now = std::time(nullptr);
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
        // The variable counts only if all of it is a number within the bounds. Empty text leaves
        // end at the start, and trailing characters leave it short of the terminator; in these
        // cases the current time is kept without a message.
        char* end = nullptr;
        const long long seconds = std::strtoll(fixed, &end, 10);
        if (end != fixed && *end == '\0' && seconds >= 0 && seconds < 253402300800LL) now = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    // The reentrant form fills the caller's own struct instead of a static one shared across the
    // process.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

std::string WriteOmm(const std::vector<ElementSet>& sets) { return WriteOmm(sets, OmmCreationDate()); }

std::string WriteOmm(const std::vector<ElementSet>& sets, const std::string& creationDate)
{
    using namespace text;
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node ndm = document.append_child("ndm");
    ndm.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    ndm.append_attribute("xsi:noNamespaceSchemaLocation") =
        "https://sanaregistry.org/r/ndmxml_unqualified/ndmxml-2.0.0-master-2.0.xsd";
    // All sets go into one message, a <segment> for each; Read accepts this shape as well as one
    // <omm> per set.
    pugi::xml_node omm = ndm.append_child("omm");
    omm.append_attribute("id") = "CCSDS_OMM_VERS";
    omm.append_attribute("version") = "2.0";
    pugi::xml_node header = omm.append_child("header");
    header.append_child("CREATION_DATE").text() = creationDate.c_str();
    header.append_child("ORIGINATOR").text() = "moonkepler";
    pugi::xml_node body = omm.append_child("body");
    // pugixml copies the text it is given, so the temporary strings passed in may end with the
    // call. It also escapes characters such as & and < on saving, so values are handed over raw.
    const auto add = [](pugi::xml_node parent, const char* name, const std::string& value) {
        parent.append_child(name).text() = value.c_str();
    };
    for (const ElementSet& set : sets) {
        // A set that fails here ends the whole call by exception; the document is local, so no
        // partial text reaches the caller.
        CheckWritableOmmSet(set);

        pugi::xml_node segment = body.append_child("segment");
        pugi::xml_node metadata = segment.append_child("metadata");
        add(metadata, "OBJECT_NAME", set.Name);
        add(metadata, "OBJECT_ID", ObjectIdFromDesignator(set.InternationalDesignator));
        add(metadata, "CENTER_NAME", "EARTH");
        add(metadata, "REF_FRAME", "TEME");
        add(metadata, "TIME_SYSTEM", "UTC");
        add(metadata, "MEAN_ELEMENT_THEORY", "SGP4");
        pugi::xml_node data = segment.append_child("data");
        pugi::xml_node mean = data.append_child("meanElements");
        // The elements from here on take their digits from Fixed or Significant5, and rounding
        // happens only in the text; the set itself is not changed.
        add(mean, "EPOCH", OmmEpoch(set));
        add(mean, "MEAN_MOTION", Fixed(set.MeanMotion, 8));
        add(mean, "ECCENTRICITY", Fixed(set.Eccentricity, 7));
        add(mean, "INCLINATION", Fixed(set.Inclination, 4));
        add(mean, "RA_OF_ASC_NODE", Fixed(set.RightAscension, 4));
        add(mean, "ARG_OF_PERICENTER", Fixed(set.ArgumentOfPerigee, 4));
        add(mean, "MEAN_ANOMALY", Fixed(set.MeanAnomaly, 4));
        pugi::xml_node tle = data.append_child("tleParameters");
        add(tle, "EPHEMERIS_TYPE", std::to_string(set.EphemerisType));
        add(tle, "CLASSIFICATION_TYPE", std::string(1, set.Classification));
        add(tle, "NORAD_CAT_ID", std::to_string(set.CatalogNumber));
        add(tle, "ELEMENT_SET_NO", std::to_string(set.ElementSetNumber));
        add(tle, "REV_AT_EPOCH", std::to_string(set.RevolutionNumber));
        // This field and MEAN_MOTION_DDOT can be very small, so they are written with an exponent:
        // 0.000000012345 would shrink to 0.00000001 at eight decimals, but keeps its digits as
        // 1.2345E-08.
        add(tle, "BSTAR", Significant5(set.BStar, "BSTAR"));
        add(tle, "MEAN_MOTION_DOT", Fixed(set.MeanMotionDot, 8));
        add(tle, "MEAN_MOTION_DDOT", Significant5(set.MeanMotionDdot, "MEAN_MOTION_DDOT"));
    }
    std::ostringstream out;
    // Since the document already has a declaration node, pugixml does not add its own. The
    // encoding given here must agree with the one that declaration names.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace sgp4
