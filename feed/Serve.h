#pragma once
// moonkepler-tle serve: the HTTP feed of the current Moon sets.

#include <functional>
#include <string>
#include <string_view>

#include "io/TextSink.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/Station.h"

namespace feed {

struct ServeRequest {
    std::string Host = "127.0.0.1";  // IPv4 or IPv6 address (or host name) to listen on
    int Port = 8080;                 // 0: a free port, printed
    int SpanHours = 26;              // the window served when a request names none: 1..72 hours
    long CatalogNumber = 99999;
    tracking::MoonTheory Moon = tracking::MoonTheory::Elp;  // the truth the sets are fitted to
    std::string CacheFolder;         // empty: memory only
    // UT1 - UTC of the truth (fitting::FitOptions::Ut1): one value, or the
    // finals2000A file, read again when its modification time changes.
    double Dut1Seconds = 0.0;
    std::string IersPath;
    // Reads an instant as check --from does (UTC Julian Day); on failure
    // false with the reason.
    std::function<bool(std::string_view text, double& utcJulianDay, std::string& reason)> ParseInstant;
    // Reads a station LAT,LON[,HEIGHT_M] as --site does, and a frequency in
    // MHz as --frequency does; on failure false with the reason.
    std::function<bool(std::string_view text, tracking::Station& station, std::string& reason)> ParseSite;
    std::function<bool(std::string_view text, double& megahertz, std::string& reason)> ParseFrequency;
};
// Serves the feed over HTTP until SIGINT or SIGTERM (then tle::ExitOk); writes
// "moonkepler-tle: serving on http://ADDRESS:PORT/" to errors once listening.
int RunServe(const ServeRequest& options, io::TextSink& errors);

}  // namespace feed
