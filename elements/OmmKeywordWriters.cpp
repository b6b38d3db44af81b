// Writes OMM's keyword forms: JSON (through nlohmann-json), CSV with one header row, KVN.
//
// Written in full precision: every real as the shortest decimal that reads
// back to the same double, the epoch to the microsecond.

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "elements/ElementSetText.h"
#include "elements/OmmKeywords.h"
#include "elements/TextParsing.h"

namespace elements {

namespace detail {

namespace {

// Full precision: the shortest decimal that reads back to the same double.
std::string Shortest(double value, const char* field)
{
    // std::to_chars would write "inf" or "nan" here, and neither can stand as a JSON number. The
    // field name goes into the message so that the caller learns which value stopped the write.
    if (!std::isfinite(value)) throw std::invalid_argument(std::string(field) + " is not finite");
    char buffer[64];
    // Without a precision argument, to_chars takes the shorter of the fixed and exponent forms and
    // ignores the locale: 15.0 becomes "15", 0.00001 becomes "1e-05". It adds no terminating zero,
    // so the text ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The keyword values of one set in the catalogues' order, as text; numbers
// in full precision. Throws std::invalid_argument as WriteOmm does.
std::vector<std::pair<const char*, std::string>> KeywordTexts(const sgp4::ElementSet& set)
{
    CheckWritableOmmSet(set);
    // The order must stay that of SetKeywords: WriteOmmCsv takes its header from that table and
    // its cells from here, and WriteOmmKvn picks entries 0 and 1 by position. A new keyword has to
    // go into both lists at the same place.
    return {
        {"OBJECT_NAME", set.Name},
        {"OBJECT_ID", ObjectIdFromDesignator(set.InternationalDesignator)},
        {"EPOCH", OmmEpoch(set)},
        {"MEAN_MOTION", Shortest(set.MeanMotion, "MEAN_MOTION")},
        {"ECCENTRICITY", Shortest(set.Eccentricity, "ECCENTRICITY")},
        {"INCLINATION", Shortest(set.Inclination, "INCLINATION")},
        {"RA_OF_ASC_NODE", Shortest(set.RightAscension, "RA_OF_ASC_NODE")},
        {"ARG_OF_PERICENTER", Shortest(set.ArgumentOfPerigee, "ARG_OF_PERICENTER")},
        {"MEAN_ANOMALY", Shortest(set.MeanAnomaly, "MEAN_ANOMALY")},
        {"EPHEMERIS_TYPE", std::to_string(set.EphemerisType)},
        {"CLASSIFICATION_TYPE", std::string(1, set.Classification)},
        {"NORAD_CAT_ID", std::to_string(set.CatalogNumber)},
        {"ELEMENT_SET_NO", std::to_string(set.ElementSetNumber)},
        {"REV_AT_EPOCH", std::to_string(set.RevolutionNumber)},
        {"BSTAR", Shortest(set.BStar, "BSTAR")},
        {"MEAN_MOTION_DOT", Shortest(set.MeanMotionDot, "MEAN_MOTION_DOT")},
        {"MEAN_MOTION_DDOT", Shortest(set.MeanMotionDdot, "MEAN_MOTION_DDOT")},
    };
}
}  // namespace

}  // namespace detail

// Builds one array with an object per set and dumps it at the end; an empty list gives "[]". The
// ordered_json type keeps the keywords in the order they are inserted, where plain json would sort
// them by name.
std::string WriteOmmJson(const std::vector<sgp4::ElementSet>& sets, bool pretty)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const sgp4::ElementSet& set : sets) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto& [keyword, value] : detail::KeywordTexts(set)) {
            // The keyword decides, not the look of the value, so a satellite named "12345" stays a
            // string.
            if (detail::IsTextKeyword(keyword)) {
                object[keyword] = value;
            } else if (value.find_first_of(".eE") == std::string::npos) {
                // Catches the integer fields and also reals that Shortest wrote without a
                // fraction: a mean motion of exactly 15 is written as 15, not 15.0.
                object[keyword] = std::stoll(value);
            } else {
                object[keyword] = detail::ReadBack(value);
            }
        }
        array.push_back(std::move(object));
    }
    // An indent of -1 puts the whole array on one line. The dump throws nlohmann's type_error if a
    // string is not valid UTF-8.
    return array.dump(pretty ? 4 : -1) + "\n";
}

std::string WriteOmmCsv(const std::vector<sgp4::ElementSet>& sets)
{
    std::string out;
    // The header is written before any set is looked at, so an empty list still gives this one
    // row.
    for (std::size_t k = 0; k < std::size(detail::SetKeywords); ++k)
        out += std::string(k ? "," : "") + detail::SetKeywords[k];
    out += "\n";
    for (const sgp4::ElementSet& set : sets) {
        bool first = true;
        for (const auto& [keyword, value] : detail::KeywordTexts(set)) {
            if (!first) out += ",";
            first = false;
            // Only values holding a comma or a quote are quoted, with inner quotes doubled: A
            // "B",C becomes "A ""B"",C".
            if (value.find_first_of(",\"") == std::string::npos) {
                out += value;
            } else {
                out += '"';
                for (const char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
                out += '"';
            }
        }
        out += "\n";
    }
    return out;
}

std::string WriteOmmKvn(const std::vector<sgp4::ElementSet>& sets) { return WriteOmmKvn(sets, OmmCreationDate()); }

// Each set becomes a complete message with its own version line, header and metadata.
std::string WriteOmmKvn(const std::vector<sgp4::ElementSet>& sets, const std::string& creationDate)
{
    std::string out;
    const auto line = [&out](const std::string& keyword, const std::string& value, const char* unit) {
        // Pads the keyword to 20 columns so that the equals signs line up: EPOCH gets 15 blanks.
        // The size test keeps the unsigned subtraction from wrapping for a longer keyword, which
        // gets one blank.
        out += keyword + std::string(keyword.size() < 20 ? 20 - keyword.size() : 1, ' ') + "= " + value;
        if (unit) out += std::string(" [") + unit + "]";
        out += "\n";
    };
    for (const sgp4::ElementSet& set : sets) {
        const auto values = detail::KeywordTexts(set);
        // The text is empty only before the first message, so a blank line parts the messages and
        // none leads the file.
        if (!out.empty()) out += "\n";
        line("CCSDS_OMM_VERS", "2.0", nullptr);
        line("CREATION_DATE", creationDate, nullptr);
        line("ORIGINATOR", "moonkepler", nullptr);
        line("OBJECT_NAME", values[0].second, nullptr);
        line("OBJECT_ID", values[1].second, nullptr);
        for (const detail::ExpectedValue& expected : detail::ExpectedMetadata) line(expected.Keyword, expected.Value, nullptr);
        // Starts at 2 because the name and id are already written, ahead of the fixed metadata. A
        // null unit leaves the brackets out.
        for (std::size_t k = 2; k < values.size(); ++k) line(values[k].first, values[k].second, detail::OmmUnit(values[k].first));
    }
    return out;
}

}  // namespace elements
