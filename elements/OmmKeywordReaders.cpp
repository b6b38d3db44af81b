// Reads OMM's keyword forms: JSON (through nlohmann-json), CSV and KVN, each set's keywords checked alike.
//
// The keyword forms of the CCSDS Orbit Mean-Elements Message, as the public
// GP catalogues serve them beside the XML: JSON (an array of objects), CSV
// (one header row, one row a set) and KVN (one message a set, "KEY = value"
// lines). Every form carries the same keywords:
//   OBJECT_NAME, OBJECT_ID ("1998-067A"), EPOCH (ISO 8601, UTC),
//   MEAN_MOTION (rev/day), ECCENTRICITY, INCLINATION, RA_OF_ASC_NODE,
//   ARG_OF_PERICENTER, MEAN_ANOMALY (deg), EPHEMERIS_TYPE,
//   CLASSIFICATION_TYPE, NORAD_CAT_ID, ELEMENT_SET_NO, REV_AT_EPOCH,
//   BSTAR (1/earth radii), MEAN_MOTION_DOT (ndot/2, rev/day^2),
//   MEAN_MOTION_DDOT (nddot/6, rev/day^3)
// and, where given (KVN always), CENTER_NAME EARTH, REF_FRAME TEME,
// TIME_SYSTEM UTC and MEAN_ELEMENT_THEORY SGP4. Other keywords (the
// catalogues add some) are passed over; a keyword given twice is refused.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "elements/ElementSetText.h"
#include "elements/OmmKeywords.h"
#include "elements/TextParsing.h"

namespace elements {

namespace detail {

namespace {

bool IsKnown(std::string_view keyword)
{
    for (const char* known : SetKeywords)
        if (keyword == known) return true;
    for (const ExpectedValue& expected : ExpectedMetadata)
        if (keyword == expected.Keyword) return true;
    return false;
}

// One keyword's text and the line it stands on.
struct Value {
    std::string Text;
    int Line = 0;
};

// The keywords of one set as a form gave them.
class Fields {
public:
    Fields(const Place& place, int line) : Place_(place), Line_(line) {}

    int Line() const { return Line_; }

    // Keeps a known keyword; refuses one given twice.
    void Add(const std::string& keyword, std::string text, int line)
    {
        if (!IsKnown(keyword)) return;
        const auto [where, added] = Values_.emplace(keyword, Value{std::move(text), line});
        if (!added)
            Place_.Fail(line, keyword,
                        "given twice in one set (first on line " + std::to_string(where->second.Line) + ")");
    }

    SetRecord Set() const;

private:
    const Value* Find(const char* keyword) const
    {
        const auto where = Values_.find(keyword);
        // An empty value (a CSV cell, a JSON null) is no value.
        return where == Values_.end() || Trim(where->second.Text).empty() ? nullptr : &where->second;
    }
    const Value& Required(const char* keyword) const
    {
        const Value* value = Find(keyword);
        if (!value) Place_.Fail(Line_, keyword, "missing");
        return *value;
    }
    double Real(const char* keyword) const
    {
        const Value& value = Required(keyword);
        return RealField(Place_, value.Line, keyword, value.Text, true);
    }
    long Integer(const char* keyword, long low, long high) const
    {
        const Value* value = Find(keyword);
        return value ? IntegerField(Place_, value->Line, keyword, value->Text, low, high) : 0;
    }

    const Place& Place_;
    int Line_;
    std::map<std::string, Value> Values_;
};

SetRecord Fields::Set() const
{
    SetRecord set;
    set.SourceFile = Place_.File;
    set.SourceLine = Line_;
    for (const ExpectedValue& expected : ExpectedMetadata)
        if (const Value* value = Find(expected.Keyword); value && Trim(value->Text) != expected.Value)
            Place_.Fail(value->Line, expected.Keyword,
                        "'" + std::string(Trim(value->Text)) + "' is not " + expected.Value + ": " + expected.Why);
    if (const Value* name = Find("OBJECT_NAME")) set.Name = std::string(Trim(name->Text));
    if (const Value* id = Find("OBJECT_ID")) set.InternationalDesignator = DesignatorFromObjectId(Trim(id->Text));
    const Value& epoch = Required("EPOCH");
    if (!ParseEpoch(Trim(epoch.Text), set.EpochYear, set.EpochDay))
        Place_.Fail(epoch.Line, "EPOCH",
                    "'" + std::string(Trim(epoch.Text)) + "' is not a UTC date and time yyyy-mm-ddThh:mm:ss.ffffff");
    if (!Find("MEAN_MOTION"))
        Place_.Fail(Line_, "MEAN_MOTION", "missing (elements given by SEMI_MAJOR_AXIS are not SGP4 input)");
    set.MeanMotion = Real("MEAN_MOTION");
    set.Eccentricity = Real("ECCENTRICITY");
    set.Inclination = Real("INCLINATION");
    set.RightAscension = Real("RA_OF_ASC_NODE");
    set.ArgumentOfPerigee = Real("ARG_OF_PERICENTER");
    set.MeanAnomaly = Real("MEAN_ANOMALY");
    set.EphemerisType = static_cast<int>(Integer("EPHEMERIS_TYPE", 0, 9));
    if (const Value* classification = Find("CLASSIFICATION_TYPE")) {
        const std::string_view value = Trim(classification->Text);
        if (value != "U" && value != "C" && value != "S")
            Place_.Fail(classification->Line, "CLASSIFICATION_TYPE", "'" + std::string(value) + "' is none of U, C, S");
        set.Classification = value[0];
    }
    set.CatalogNumber = Integer("NORAD_CAT_ID", 0, 99999);
    set.ElementSetNumber = static_cast<int>(Integer("ELEMENT_SET_NO", 0, 999999));
    set.RevolutionNumber = Integer("REV_AT_EPOCH", 0, 999999999);
    set.BStar = Real("BSTAR");
    set.MeanMotionDot = Real("MEAN_MOTION_DOT");
    set.MeanMotionDdot = Real("MEAN_MOTION_DDOT");
    FinishSet(Place_, Line_, set);
    return set;
}

// The lines of a text: the line of a byte offset, counting from 1, found
// among the line ends counted once (a catalogue's JSON has tens of
// thousands of objects, each with a dozen keys to place).
class LineIndex {
public:
    explicit LineIndex(std::string_view text) : size_(text.size())
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') ends_.push_back(i);
    }
    int LineAt(std::size_t offset) const
    {
        offset = std::min(offset, size_);
        return 1 + static_cast<int>(std::lower_bound(ends_.begin(), ends_.end(), offset) - ends_.begin());
    }

private:
    std::vector<std::size_t> ends_;  // offsets of the '\n's, ascending
    std::size_t size_;
};

// A key as the scan saw it (between its quotes), decoded as JSON decodes it
// ("MEAN\u005fMOTION" is MEAN_MOTION); a key that does not decode is kept as
// it stands (the document's own parse has refused it already).
std::string DecodedKey(const std::string& raw)
{
    if (raw.find('\\') == std::string::npos) return raw;
    try {
        return nlohmann::json::parse("\"" + raw + "\"").get<std::string>();
    } catch (const nlohmann::json::exception&) {
        return raw;
    }
}

// Where each object of a JSON array of objects opens, and where each of its
// members' keys stands, by a scan that only follows strings and nesting
// (the document itself is parsed by nlohmann::json): for messages only.
struct JsonPlaces {
    std::vector<std::size_t> Objects;                          // offsets of the top-level objects' '{'
    std::vector<std::vector<std::pair<std::string, std::size_t>>> Keys;  // each object's keys, in order
};

JsonPlaces ScanJson(std::string_view text)
{
    JsonPlaces places;
    int depth = 0;
    bool arrayRoot = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t open = i;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            const int objectDepth = arrayRoot ? 2 : 1;
            if (depth == objectDepth && !places.Objects.empty()) {
                std::size_t next = i + 1;
                while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\r' ||
                                              text[next] == '\n'))
                    ++next;
                if (next < text.size() && text[next] == ':')
                    places.Keys.back().emplace_back(std::string(text.substr(open + 1, i - open - 1)), open);
            }
        } else if (c == '[' || c == '{') {
            if (depth == 0 && c == '[') arrayRoot = true;
            ++depth;
            if (c == '{' && depth == (arrayRoot ? 2 : 1)) {
                places.Objects.push_back(i);
                places.Keys.emplace_back();
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return places;
}

std::string JsonValueText(const nlohmann::json& value, const Place& place, int line, const std::string& key)
{
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    place.Fail(line, key, "is neither a string nor a number");
}

// CSV cells of one line (RFC 4180 quoting; a quoted cell may hold commas
// and doubled quotes, not line ends).
std::vector<std::string> CsvCells(const Line& line, const Place& place)
{
    std::vector<std::string> cells(1);
    const std::string_view text = line.Text;
    std::size_t i = 0;
    bool cellStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (cellStart && c == '"') {
            ++i;
            while (true) {
                if (i >= text.size()) place.Fail(line.Number, "CSV", "a quoted cell is not closed on its line");
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cells.back() += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cells.back() += text[i++];
            }
            if (i < text.size() && text[i] != ',')
                place.Fail(line.Number, "CSV", "text after the closing quote of a cell");
            cellStart = false;
        } else if (c == ',') {
            cells.emplace_back();
            cellStart = true;
            ++i;
        } else {
            cells.back() += c;
            cellStart = false;
            ++i;
        }
    }
    return cells;
}

}  // namespace

ReadResult ReadOmmJson(std::string_view whole, std::size_t start, const Place& place)
{
    // Blank out what comes before the document, so that offsets stay offsets in the whole text.
    std::string text(whole);
    for (std::size_t i = 0; i < start; ++i)
        if (text[i] != '\n') text[i] = ' ';
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        place.Fail(LineIndex(text).LineAt(error.byte > 0 ? error.byte - 1 : 0), "JSON", error.what());
    } catch (const nlohmann::json::exception& error) {
        // A number beyond the range of a double, and the like: no place is known.
        place.Fail(LineIndex(text).LineAt(start), "JSON", error.what());
    }
    const LineIndex lines(text);
    const JsonPlaces places = ScanJson(text);
    if (document.is_object()) document = nlohmann::json::array({document});
    if (!document.is_array()) place.Fail(1, "JSON", "neither an array of sets nor one set (an object)");
    if (document.empty()) place.Fail(1, "JSON", "no element set in the array");
    ReadResult result;
    result.Format = TextFormat::OmmJson;
    for (std::size_t k = 0; k < document.size(); ++k) {
        const nlohmann::json& object = document[k];
        const int objectLine = k < places.Objects.size() ? lines.LineAt(places.Objects[k]) : 1;
        if (!object.is_object()) place.Fail(objectLine, "JSON", "set " + std::to_string(k + 1) + " is not an object");
        Fields fields(place, objectLine);
        // nlohmann keeps the last of two equal keys: the scan sees them all,
        // compared as decoded (an escaped spelling is the same key).
        const auto& keys = k < places.Keys.size() ? places.Keys[k] : std::vector<std::pair<std::string, std::size_t>>{};
        std::map<std::string, int> seen;
        for (const auto& [raw, offset] : keys) {
            const std::string key = DecodedKey(raw);
            const int line = lines.LineAt(offset);
            if (IsKnown(key) && !seen.emplace(key, line).second)
                place.Fail(line, key, "given twice in one set (first on line " + std::to_string(seen[key]) + ")");
        }
        for (const auto& [key, value] : object.items()) {
            const auto where = seen.find(key);
            const int line = where == seen.end() ? objectLine : where->second;
            if (IsTextKeyword(key) && !value.is_string() && !value.is_null())
                place.Fail(line, key, "is not a string");
            fields.Add(key, JsonValueText(value, place, line, key), line);
        }
        result.Sets.push_back(fields.Set());
    }
    return result;
}

ReadResult ReadOmmCsv(LineSource lines, const Place& place)
{
    Line headerLine;
    do {
        if (!lines.Next(headerLine)) place.Fail(std::max(lines.LastNumber(), 1), "CSV", "no header row");
    } while (IsBlank(headerLine.Text));
    std::vector<std::string> header = CsvCells(headerLine, place);
    for (std::string& name : header) name = std::string(Trim(name));
    for (std::size_t a = 0; a < header.size(); ++a)
        for (std::size_t b = a + 1; b < header.size(); ++b)
            if (!header[a].empty() && header[a] == header[b])
                place.Fail(headerLine.Number, header[a], "column given twice in the header row");
    ReadResult result;
    result.Format = TextFormat::OmmCsv;
    for (Line line; lines.Next(line);) {
        if (IsBlank(line.Text)) continue;
        const std::vector<std::string> cells = CsvCells(line, place);
        if (cells.size() != header.size())
            place.Fail(line.Number, "CSV",
                       std::to_string(cells.size()) + " cells where the header row has " + std::to_string(header.size()));
        Fields fields(place, line.Number);
        for (std::size_t c = 0; c < cells.size(); ++c) fields.Add(header[c], cells[c], line.Number);
        result.Sets.push_back(fields.Set());
    }
    if (result.Sets.empty()) place.Fail(headerLine.Number, "CSV", "a header row and no set");
    return result;
}

ReadResult ReadOmmKvn(LineSource lines, const Place& place)
{
    ReadResult result;
    result.Format = TextFormat::OmmKvn;
    std::vector<Fields> messages;
    for (Line line; lines.Next(line);) {
        const std::string_view text = Trim(line.Text);
        if (text.empty() || StartsWith(text, "COMMENT")) continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) place.Fail(line.Number, "KVN", "not a line KEY = value");
        const std::string keyword(Trim(text.substr(0, equals)));
        std::string_view value = Trim(text.substr(equals + 1));
        if (keyword == "CCSDS_OMM_VERS") {
            messages.emplace_back(place, line.Number);
            continue;
        }
        if (messages.empty()) place.Fail(line.Number, keyword, "before the first CCSDS_OMM_VERS line");
        if (!IsKnown(keyword)) continue;  // the catalogues' other keywords, with their units
        if (!value.empty() && value.back() == ']') {
            const std::size_t open = value.rfind('[');
            if (open == std::string_view::npos) place.Fail(line.Number, keyword, "a unit without its opening '['");
            CheckOmmUnit(place, line.Number, keyword, Trim(value.substr(open + 1, value.size() - open - 2)));
            value = Trim(value.substr(0, open));
        }
        messages.back().Add(keyword, std::string(value), line.Number);
    }
    if (messages.empty()) place.Fail(std::max(lines.LastNumber(), 1), "CCSDS_OMM_VERS", "no OMM message");
    for (const Fields& message : messages) result.Sets.push_back(message.Set());
    return result;
}

}  // namespace detail

}  // namespace elements
