#pragma once
// Text and files shared by the subcommands of moonkepler-tle.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/SetRecord.h"
#include "sgp4/ElementSet.h"
#include "plot/ErrorPlot.h"
#include "plot/StationPlot.h"
#include "tracking/PointingError.h"
#include "tracking/StationCheck.h"
#include "tracking/StationGrid.h"
#include "tracking/MoonTruthSource.h"
#include "io/TextSink.h"

namespace tle {

// A UTC Julian Day as "yyyy-mm-ddThh:mm:ss[.fff]" with `decimals` decimals
// of the second (0 to 6), rounded, for the years 1 to 9999.
std::string UtcText(double utcJulianDay, int decimals);

// The set's name for tables and messages: its name with control characters
// and field separators (tab, comma, quotes) as blanks, or its catalogue
// number when it has none.
std::string SetLabel(const sgp4::ElementSet& set);

// Writes a whole file or nothing: io::WriteFileWhole (TextSink.h).
void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location);


// The truth check and fit measure ranges and range rates against: the
// Moon's TEME position and velocity from fromUtc to toUtc (UTC Julian Days)
// every stepMinutes, at tracking::SampleInstants. ELP: the interpolating
// polynomial and its derivative (MoonTruthSource::StateAt); the series:
// MoonTruthSource::States (its velocity from the five-point differences of
// its samples, or from its positions 60 s either side, on TT). Its
// positions are the truth of the pointing error as well, bit for bit the
// source's samples. Runs on any thread.
std::vector<tracking::TruthState> SampleTruthStates(const tracking::MoonTruthSource& truth, double fromUtc,
                                                   double toUtc, double stepMinutes);

// What a set is measured in besides its geocentric pointing error: the
// geocentric range and range rate without a station, or the view from one.
struct SetMotion {
    tracking::MoonTheory Moon = tracking::MoonTheory::Elp;  // the truth, named in the last column
    const tracking::RangeCheckResult* Range = nullptr;      // without a station
    const tracking::StationCheckResult* Station = nullptr;  // with one
    bool Doppler = false;                                   // with a station and a frequency
    // Without a station: the worst topocentric direction error over the
    // stations spread over the Earth (any_station_max_error_deg).
    const tracking::StationsCheckResult* AnyStation = nullptr;
    double Ut1MinusUtcSeconds = 0.0;  // of the truth, at the window's middle (ut1_utc_s)
};

// The summary of one set as check and fit print it: one tab-separated row
// under TleSummaryHeader(), both without the line end. After the geocentric
// pointing error (max_error_deg, rms_error_deg, max_at_utc, over every
// sample) come range_max_error_km and range_rate_max_error_m_s, geocentric
// (largest absolute values; m/s from the set's SGP4/SDP4 velocity output
// and the truth's velocity); with a station instead topo_max_error_deg,
// topo_rms_error_deg, range_max_error_km, range_rate_max_error_m_s and, with
// a frequency, doppler_max_error_hz, over the samples with the true Moon at
// or above the minimum elevation ("-" when there is none: see
// NeverAboveMessage); with anyStation (without a station) then
// any_station_max_error_deg, the largest topocentric direction error over
// the fit's stations spread over the Earth (tracking::StationsOverEarth,
// fitting::DefaultStationCount), each while the true Moon is up there; then
// ut1_utc_s, the UT1 - UTC the truth was turned by (tracking::TurnForUt1) at
// the window's middle, s; last the truth (moon: series or elp). A set without a single sample has "-"
// throughout.
std::string TleSummaryHeader(bool station = false, bool doppler = false, bool anyStation = false);
std::string TleSummaryRow(const sgp4::ElementSet& set, double fromUtc, double toUtc,
                          const tracking::SetCheckResult& result, const SetMotion& motion);

// The note for a set whose window never has the true Moon at or above the
// minimum elevation, with its line end:
// "moonkepler-tle: FILE:LINE: set NAME: the Moon never reaches E deg of
// elevation from the site between FROM and TO; its topocentric columns are -".
std::string NeverAboveMessage(const std::string& path, const elements::SetRecord& set, double minElevationDeg,
                              double fromUtc, double toUtc);

// The every-sample table:
// "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km", then
// range_rate_error_m_s (geocentric); with a station instead topo_error_deg,
// azimuth_deg, elevation_deg (of the true Moon), range_error_km,
// range_rate_error_m_s and, with a frequency, doppler_error_hz, every sample
// whatever its elevation; last the truth (moon).
std::string TleTableHeader(bool station = false, bool doppler = false);
std::string TleTableRows(const sgp4::ElementSet& set, const tracking::SetCheckResult& result, const SetMotion& motion);
// The same rows written to a sink in pieces of about 64 KiB, however many.
void WriteTableRows(io::TextSink& sink, const sgp4::ElementSet& set, const tracking::SetCheckResult& result,
                    const SetMotion& motion);

// One set measured over its window (UTC Julian Days).
struct CheckedWindow {
    const sgp4::ElementSet* Set;
    double FromUtc;
    double ToUtc;
    const tracking::SetCheckResult* Result;
    const tracking::StationCheckResult* Station = nullptr;  // the view from a station, if any
    double MinElevationDeg = 0.0;                           // with Station: the samples drawn
};

// The sets of one file (or one fit) as one group of the picture, with the
// median and the worst of their largest errors: the geocentric pointing
// error, or with a station the topocentric one over the samples with the
// Moon at or above the minimum elevation (the others break the line), and
// the size of the Doppler error of those samples for the second panel.
plot::PlotGroup PlotGroupOf(const std::string& label, const std::vector<CheckedWindow>& windows);

// Draws the groups with a title naming the period they cover, the
// propagator and the truth ("SGP4/SDP4 against ELP 2000-82B"), and writes the picture whole (WriteFileWhole). With a station
// the title names it ("Error from 52°N 0°E, Moon above 0°, 10368 MHz, ..."),
// the axis reads topocentric, and with a frequency a
// second panel shows the Doppler error (Hz).
// With a station the picture is the operator's (plot/StationPlot.h): the
// true Moon's elevation and azimuth over the window, shaded below the
// minimum elevation, the echo's Doppler at the frequency, and the sets'
// errors under them.
struct PlotStation {
    tracking::Station Site;
    double MinElevationDeg = 0.0;
    double FrequencyMHz = 0.0;  // 0: the range rate in place of the Doppler, no Doppler error
    std::vector<plot::MoonTrackPoint> Track;  // the true Moon of the checked windows (AppendMoonTrack)
};
// Appends the true Moon of the windows' station rows, with its Doppler at
// frequencyMHz (0: none), to track.
void AppendMoonTrack(std::vector<plot::MoonTrackPoint>& track, const std::vector<CheckedWindow>& windows,
                     double frequencyMHz);
void WritePlot(const std::string& path, const std::vector<plot::PlotGroup>& groups, tracking::MoonTheory moon,
               const PlotStation* station = nullptr);
// The picture WritePlot writes, as text.
std::string PlotSvg(const std::vector<plot::PlotGroup>& groups, tracking::MoonTheory moon,
                    const PlotStation* station = nullptr);

// The line that reports a set whose propagation stopped, with its line end:
// "moonkepler-tle: FILE:LINE: set NAME stops at minute M: error C, meaning",
// the minute from epoch with 8 decimals.
std::string StopMessage(const std::string& path, const elements::SetRecord& set, double minutes, int code);

// Appends value as printf's "%<width>.<decimals>f" writes it, byte for byte
// (correctly rounded, ties as printf rounds them, "-0.000" for -0.0, right
// aligned in width): up to 9 decimals from the integer nearest |value|
// 10^decimals where that product decides the digits, else (and beyond 9
// decimals) through std::to_chars. printf's format parsing and locale, then
// to_chars's exact conversion, were most of propagate's time.
void AppendFixed(std::string& text, double value, int width, int decimals);

// One line of propagate's output with its line end:
// " %16.8f %16.8f %16.8f %16.8f %12.9f %12.9f %12.9f", minutes, TEME
// position (km) and velocity (km/s).
void AppendStateLine(std::string& text, double minutes, const double positionKm[3], const double velocityKmS[3]);

// A degree figure as the tables print it: 6 decimals.
std::string DegreeText(double degrees);

}  // namespace tle
