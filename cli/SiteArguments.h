#pragma once
// The station options moonkepler-ephem and moonkepler-tle share: --site,
// --frequency and --min-elevation. Each parser returns the value read or a
// one-line reason; none writes anything.

#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "tracking/Station.h"

namespace cli {

// The transmit frequencies --frequency accepts, MHz: above 0, up to 300 GHz.
inline constexpr double MaxFrequencyMHz = 300000.0;

// The minimum elevations --min-elevation accepts, deg: a little below the
// horizon (a station on a mountain sees there) up to the zenith.
inline constexpr double LowestMinElevationDeg = -5.0;
inline constexpr double HighestMinElevationDeg = 90.0;

// --site's value LAT,LON[,HEIGHT_M]: geodetic latitude and east longitude in
// degrees, height above the WGS-84 ellipsoid in metres (0 when left out),
// each a plain decimal number, within tracking::CheckStation's bounds. The
// reason does not name the option: the caller puts "option --site: " before it.
// Check:  "52,0" gives 52 deg N, 0 deg E, 0 m; "91,0" is refused.
Result<tracking::Station> ParseSite(std::string_view text);

// --frequency's value in MHz, a plain decimal number above 0 and at most
// MaxFrequencyMHz. The reason names the option.
// Check:  "10368" gives 10368; "0" and "300001" are refused.
Result<double> ParseFrequency(std::string_view text);

// --min-elevation's value in degrees, a plain decimal number from
// LowestMinElevationDeg to HighestMinElevationDeg. The reason names the option.
// Check:  "10" gives 10; "-6" and "91" are refused.
Result<double> ParseMinElevation(std::string_view text);

}  // namespace cli
