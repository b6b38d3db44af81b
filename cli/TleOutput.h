#pragma once
// Text and files shared by the subcommands of moonkepler-tle.

#include <string>
#include <string_view>
#include <vector>

#include "sgp4/ElementSet.h"
#include "plot/ErrorPlot.h"
#include "tracking/PointingError.h"

namespace tle {

// A UTC Julian Day as "yyyy-mm-ddThh:mm:ss[.fff]" with `decimals` decimals
// of the second (0 to 6), rounded, for the years 1 to 9999.
std::string UtcText(double utcJulianDay, int decimals);

// The set's name for tables and messages: its name with control characters
// and field separators (tab, comma, quotes) as blanks, or its catalogue
// number when it has none.
std::string SetLabel(const sgp4::ElementSet& set);

// Writes a whole file or nothing: the text goes to a new file beside the
// target, which then replaces it (through a link, the link's target). A
// failure throws RuntimeError naming `location`; the target is then left as
// it was. A name that is no regular file (/dev/stdout, a pipe) is written in
// place.
void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location);

// The summary of one set as check and fit print it: one tab-separated row
// under TleSummaryHeader(), both without the line end.
std::string TleSummaryHeader();
std::string TleSummaryRow(const sgp4::ElementSet& set, double fromUtc, double toUtc,
                          const tracking::SetCheckResult& result);

// The every-sample table: "set,utc,error_deg,ra_error_deg,dec_error_deg,distance_error_km".
std::string TleTableHeader();
std::string TleTableRows(const sgp4::ElementSet& set, const tracking::SetCheckResult& result);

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

// Draws the groups with a title naming the period they cover and the
// propagator, and writes the picture whole (WriteFileWhole).
void WritePlot(const std::string& path, const std::vector<plot::PlotGroup>& groups);

// The line that reports a set whose propagation stopped, with its line end:
// "moonkepler-tle: FILE:LINE: set NAME stops at minute M: error C, meaning",
// the minute from epoch with 8 decimals.
std::string StopMessage(const std::string& path, const sgp4::ElementSet& set, double minutes, int code);

// A degree figure as the tables print it: 6 decimals.
std::string DegreeText(double degrees);

}  // namespace tle
