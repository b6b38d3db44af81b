#pragma once
// Text and files shared by the subcommands of moonkepler-tle.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sgp4/ElementSet.h"
#include "plot/ErrorPlot.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/PointingError.h"
#include "io/TextSink.h"

namespace tle {

// A UTC Julian Day as "yyyy-mm-ddThh:mm:ss[.fff]" with `decimals` decimals
// of the second (0 to 6), rounded, for the years 1 to 9999.
std::string UtcText(double utcJulianDay, int decimals);

// The set's name for tables and messages: its name with control characters
// and field separators (tab, comma, quotes) as blanks, or its catalogue
// number when it has none.
std::string SetLabel(const sgp4::ElementSet& set);

// Writes a whole file or nothing: app::WriteFileWhole (TextSink.h).
void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location);

// Written piece by piece: app::WholeFileWriter (TextSink.h).
using app::WholeFileWriter;

// The summary of one set as check and fit print it: one tab-separated row
// under TleSummaryHeader(), both without the line end. The last column,
// moon, names the truth the set was measured against ("series" or "elp").
std::string TleSummaryHeader();
std::string TleSummaryRow(const sgp4::ElementSet& set, double fromUtc, double toUtc,
                          const tracking::SetCheckResult& result, tracking::MoonTheory moon);

// The every-sample table:
// "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km,moon".
std::string TleTableHeader();
std::string TleTableRows(const sgp4::ElementSet& set, const tracking::SetCheckResult& result,
                         tracking::MoonTheory moon);
// The same rows written to a sink in pieces of about 64 KiB, however many.
void WriteTableRows(app::TextSink& sink, const sgp4::ElementSet& set, const tracking::SetCheckResult& result,
                    tracking::MoonTheory moon);

// One set measured over its window (UTC Julian Days).
struct CheckedWindow {
    const sgp4::ElementSet* Set;
    double FromUtc;
    double ToUtc;
    const tracking::SetCheckResult* Result;
};

// The sets of one file (or one fit) as one group of the picture, with the
// median and the worst of their largest errors.
plot::PlotGroup PlotGroupOf(const std::string& label, const std::vector<CheckedWindow>& windows);

// Draws the groups with a title naming the period they cover, the
// propagator and the truth ("..., SGP4/SDP4 against ELP 2000-82B"), and
// writes the picture whole (WriteFileWhole).
void WritePlot(const std::string& path, const std::vector<plot::PlotGroup>& groups, tracking::MoonTheory moon);

// The line that reports a set whose propagation stopped, with its line end:
// "moonkepler-tle: FILE:LINE: set NAME stops at minute M: error C, meaning",
// the minute from epoch with 8 decimals.
std::string StopMessage(const std::string& path, const sgp4::ElementSet& set, double minutes, int code);

// Appends value as printf's "%<width>.<decimals>f" writes it, byte for byte
// (correctly rounded, ties as printf rounds them, "-0.000" for -0.0, right
// aligned in width), through std::to_chars: printf's format parsing and
// locale were most of propagate's time.
void AppendFixed(std::string& text, double value, int width, int decimals);

// One line of propagate's output with its line end:
// " %16.8f %16.8f %16.8f %16.8f %12.9f %12.9f %12.9f", minutes, TEME
// position (km) and velocity (km/s).
void AppendStateLine(std::string& text, double minutes, const double positionKm[3], const double velocityKmS[3]);

// A degree figure as the tables print it: 6 decimals.
std::string DegreeText(double degrees);

}  // namespace tle
