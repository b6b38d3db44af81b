/*
 * Turns the text of the station options into checked numbers. Each number passes the plain-decimal
 * reader and then a range test, and the caller gets either the value or a Refused reason that
 * quotes the text. ParseSite leaves its ranges to tracking::CheckStation and turns that function's
 * std::invalid_argument into a reason, while the other two parsers compare against the limits in
 * the header.
 */
#include "cli/SiteArguments.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cli/CommandLine.h"

namespace cli {

namespace {

// A plain decimal number (no exponent, NaN or infinity) read as a double.
std::optional<double> ReadPlainDecimal(std::string_view text)
{
    if (!core::IsPlainDecimal(text)) return std::nullopt;
    // strtod needs a terminating null, which a string_view does not promise, hence the copy.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

Result<tracking::Station> ParseSite(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Empty pieces are kept: "52,0," gives three fields, the last one empty, and an empty text
        // gives one.
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    const std::string shape = QuotedArgument(text) + " is not LAT,LON[,HEIGHT_M]";
    if (fields.size() < 2 || fields.size() > 3) return Refused{shape};
    // The height keeps its 0 when only two fields were given.
    double values[3] = {0.0, 0.0, 0.0};
    static constexpr const char* names[] = {"latitude", "longitude", "height"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<double> value = ReadPlainDecimal(fields[i]);
        if (!value) {
            return Refused{shape + ": the " + std::string(names[i]) + " " + QuotedArgument(fields[i]) +
                           " is not a plain decimal number"};
        }
        values[i] = *value;
    }
    const tracking::Station candidate{values[0], values[1], values[2]};
    try {
        tracking::CheckStation(candidate);
    } catch (const std::invalid_argument& bad) {
        return Refused{QuotedArgument(text) + ": " + bad.what()};
    }
    return candidate;
}

Result<double> ParseFrequency(std::string_view text)
{
    const std::optional<double> value = ReadPlainDecimal(text);
    if (!value) return Refused{"option --frequency: " + QuotedArgument(text) + " is not a plain decimal number of MHz"};
    // A digit string too large for a double comes back from strtod as infinity, and the upper
    // bound refuses it.
    if (!(*value > 0.0 && *value <= MaxFrequencyMHz)) {
        return Refused{"option --frequency: " + QuotedArgument(text) +
                       " MHz: must be above 0 and at most 300000 (300 GHz)"};
    }
    return *value;
}

Result<double> ParseMinElevation(std::string_view text)
{
    const std::optional<double> value = ReadPlainDecimal(text);
    if (!value) {
        return Refused{"option --min-elevation: " + QuotedArgument(text) + " is not a plain decimal number of degrees"};
    }
    // Both ends are accepted here, unlike the 0 of --frequency.
    if (!(*value >= LowestMinElevationDeg && *value <= HighestMinElevationDeg))
        return Refused{"option --min-elevation: " + QuotedArgument(text) + " deg: must be from -5 to 90"};
    return *value;
}

}  // namespace cli
