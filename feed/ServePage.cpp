// moonkepler-tle serve's page at /: the URLs it answers, the current set and its measured error, as HTML.
#include "feed/ServeParts.h"

#include <map>
#include <memory>
#include <string>

#include "tle/TleOutput.h"

namespace feed {

std::string Service::Figure(double degrees) { return tle::DegreeText(degrees) + "&deg;"; }

void Service::Page(httplib::Response& response, const std::map<std::string, std::string>& query)
{
    const double now = NowUtcJulianDay();
    bool fixed = false;
    const std::shared_ptr<const FeedAnswer> answer = AnswerOf(query, now, fixed);
    const SpanSets& current = *answer->Current;
    std::string at = fixed ? "?at=" + UrlValue(query.at("AT")) : "";
    if (query.count("HOURS")) at += (at.empty() ? "?hours=" : "&hours=") + UrlValue(query.at("HOURS"));
    if (query.count("DOPPLER")) at += (at.empty() ? "?doppler=" : "&doppler=") + UrlValue(query.at("DOPPLER"));
    const std::string number = std::to_string(options_.CatalogNumber);
    const std::string length = WindowLengthText(options_.SpanHours);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Moon element sets for SGP4/SDP4 trackers</title>\n</head>\n<body>\n"
        "<h1>Moon element sets for SGP4/SDP4 trackers</h1>\n<p>"
        "Element sets of the Moon, catalogue number " + number +
        ", fitted by least squares to the ephemeris. Each answer holds one set, fitted for the " + length +
        " window from the whole hour of the request (UTC), so that a tracker that updates once a day at any "
        "hour never points with an expired set.</p>\n<h2>Where to fetch them</h2>\n<ul>\n";
    for (const MoonRoute& route : MoonRoutes) {
        page += "<li><a href=\"" + std::string(route.Path + 1) + HtmlText(at) + "\">" + route.Path + "</a> " + route.What +
                "</li>\n";
    }
    page += "<li><a href=\"gp.php?CATNR=" + number + "&amp;FORMAT=TLE" + (at.empty() ? "" : "&amp;" + HtmlText(at.substr(1))) +
            "\">/gp.php?CATNR=" + number +
            "&amp;FORMAT=TLE</a> as the public GP catalogues ask: FORMAT TLE (= 3LE), 2LE, XML, KVN, JSON, "
            "JSON-PRETTY or CSV</li>\n"
            "<li>?at=INSTANT on any of them: the set for another instant, UTC, as 2025-01-15, "
            "2025-01-15T06:30[:00] or a Julian Day</li>\n"
            "<li>?hours=N (1 to 72): a window of N hours from the whole hour of the instant (default " +
            std::to_string(options_.SpanHours) + ")</li>\n"
            "<li>?doppler=1: the set fitted on the direction and the range rate, for the echo's Doppler "
            "(<code>fit --doppler</code>)</li>\n"
            "<li><a href=\"healthz\">/healthz</a> counters (JSON)</li>\n</ul>\n";
    const MeasuredSet& printed = current.Printed;
    page += "<h2>Current set: " + HtmlText(printed.Set.Name) + "</h2>\n<p>Window " +
            tle::UtcText(current.Scheduled.Span.FromUtcJulianDay, 0) + " to " +
            tle::UtcText(current.Scheduled.Span.ToUtcJulianDay, 0) + " UTC.</p>\n";
    const FeedDocument& text = answer->Document(FeedFormat::ThreeLine);
    if (text.Available) {
        const std::string& body = text.Body;
        std::size_t lines = 0, end = 0;
        while (lines < 3 && end < body.size()) {
            end = body.find('\n', end);
            end = end == std::string::npos ? body.size() : end + 1;
            ++lines;
        }
        page += "<pre>" + HtmlText(body.substr(0, end)) + "</pre>\n";
    }
    page += "<p>Measured against the ephemeris' Moon hourly over its window, as <code>moonkepler-tle check</code> "
            "measures: largest error " +
            Figure(printed.Check.MaxErrorDeg) + " (at " + tle::UtcText(printed.Check.MaxAtUtcJulianDay, 0) +
            " UTC), rms " + Figure(printed.Check.RmsErrorDeg) +
            " with the two-line digits (TLE, AMSAT, XML); in full precision (JSON, CSV, KVN) " +
            Figure(current.Full.Check.MaxErrorDeg) + ", rms " + Figure(current.Full.Check.RmsErrorDeg) + ".</p>\n";
    page += "<p><img src=\"moon.svg" + HtmlText(at) +
            "\" width=\"1200\" alt=\"Pointing error of the served sets against time\"></p>\n</body>\n</html>\n";
    Validators(response, *answer, fixed, now);
    response.status = 200;
    response.set_content(page, "text/html; charset=utf-8");
}

}  // namespace feed
