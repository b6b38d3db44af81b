#include "cli/SiteArguments.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "cli/CommandLine.h"

namespace app {

namespace {

// A plain decimal number (no exponent, NaN or infinity) read as a double.
bool ReadPlainDecimal(std::string_view text, double& value)
{
    if (!IsPlainDecimal(text)) return false;
    const std::string copy(text);
    value = std::strtod(copy.c_str(), nullptr);
    return true;
}

}  // namespace

bool ParseSite(std::string_view text, tracking::Station& station, std::string& error)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    const std::string shape = QuotedArgument(text) + " is not LAT,LON[,HEIGHT_M]";
    if (fields.size() < 2 || fields.size() > 3) {
        error = shape;
        return false;
    }
    double values[3] = {0.0, 0.0, 0.0};
    static constexpr const char* names[] = {"latitude", "longitude", "height"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!ReadPlainDecimal(fields[i], values[i])) {
            error = shape + ": the " + std::string(names[i]) + " " + QuotedArgument(fields[i]) +
                    " is not a plain decimal number";
            return false;
        }
    }
    const tracking::Station candidate{values[0], values[1], values[2]};
    try {
        tracking::CheckStation(candidate);
    } catch (const std::invalid_argument& bad) {
        error = QuotedArgument(text) + ": " + bad.what();
        return false;
    }
    station = candidate;
    return true;
}

bool ParseFrequency(std::string_view text, double& megahertz, std::string& error)
{
    double value = 0.0;
    if (!ReadPlainDecimal(text, value)) {
        error = "option --frequency: " + QuotedArgument(text) + " is not a plain decimal number of MHz";
        return false;
    }
    if (!(value > 0.0 && value <= MaxFrequencyMHz)) {
        error = "option --frequency: " + QuotedArgument(text) + " MHz: must be above 0 and at most 300000 (300 GHz)";
        return false;
    }
    megahertz = value;
    return true;
}

bool ParseMinElevation(std::string_view text, double& degrees, std::string& error)
{
    double value = 0.0;
    if (!ReadPlainDecimal(text, value)) {
        error = "option --min-elevation: " + QuotedArgument(text) + " is not a plain decimal number of degrees";
        return false;
    }
    if (!(value >= LowestMinElevationDeg && value <= HighestMinElevationDeg)) {
        error = "option --min-elevation: " + QuotedArgument(text) + " deg: must be from -5 to 90";
        return false;
    }
    degrees = value;
    return true;
}

}  // namespace app
