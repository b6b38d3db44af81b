// moonkepler-tle serve's page at /: a form for a station that gives the URL to paste into a tracker, the set it
// serves now, when the Moon is up there and the picture of its errors from there; the URLs the feed answers, the
// current set and its measured error, as HTML that needs no script.
#include "feed/ServeParts.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "tle/TleOutput.h"
#include "tracking/StationCheck.h"

namespace feed {

// Answers the path / from one upper-case-keyed query in one of two ways. When a form field is
// present, Page joins the fields into a site value, has it parsed and redirects to the address
// that names the station by site=. Otherwise it reads the values, obtains one FeedAnswer and
// appends the whole HTML page to a single string, with every window, set and error figure drawn
// from that answer. Refused values leave as exceptions, which Handle turns into a 400, so the
// parsing comes before the fit.
std::string Service::Figure(double degrees) { return tle::DegreeText(degrees) + "&deg;"; }

namespace {

// The minute of a UTC Julian Day, "2026-12-31 11:23".
std::string MinuteText(double utcJulianDay)
{
    // Rounds to the nearest minute first, because cutting the text at 16 characters drops the
    // seconds: 11:22:40 shows as 11:23, not 11:22.
    std::string text = tle::UtcText(std::floor(utcJulianDay * 1440.0 + 0.5) / 1440.0, 0).substr(0, 16);
    // Index 10 is the separator between date and time; the size test keeps the write inside a
    // shorter text.
    if (text.size() > 10) text[10] = ' ';
    return text;
}

// The Host header as the URL's authority, when it is one (a name or an
// address with a port): else the listening address stands for it.
std::string AuthorityOf(const httplib::Request& request, const ServeRequest& options)
{
    const std::string host = request.get_header_value("Host");
    // A missing header reads as an empty string and fails here. One character outside the list
    // rejects the whole value: localhost:8080 passes, a/b does not.
    bool plain = !host.empty() && host.size() <= 255;
    for (const char c : host)
        plain = plain && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                          c == '-' || c == ':' || c == '[' || c == ']');
    if (plain) return host;
    return options.Host + ":" + std::to_string(options.Port);
}

// The form's lat, lon and height as a site value: "LAT,LON[,HEIGHT]".
std::string SiteFromFields(const std::map<std::string, std::string>& query)
{
    // A field that is absent and one sent blank both come back empty, so the checks below treat
    // them alike.
    const auto field = [&](const char* key) {
        const auto at = query.find(key);
        return at == query.end() ? std::string() : at->second;
    };
    const std::string lat = field("LAT"), lon = field("LON"), height = field("HEIGHT");
    // Height alone may be left out; a query with only a height ends here. Whether the values are
    // numbers in range is left to SiteOf.
    if (lat.empty() || lon.empty()) throw std::invalid_argument("the form needs the latitude and the longitude");
    // 48.2, 16.4 and a blank height give "48.2,16.4"; with height 200 the result is
    // "48.2,16.4,200".
    return lat + "," + lon + (height.empty() ? "" : "," + height);
}

std::string Checked(bool on) { return on ? " checked" : ""; }

}  // namespace

void Service::Page(const httplib::Request& request, httplib::Response& response,
                   const std::map<std::string, std::string>& query)
{
    // The form sends its fields; the page answers with the address that
    // names the station by site=, the one to keep and share.
    if (query.count("LAT") || query.count("LON") || query.count("HEIGHT")) {
        // Two sources for one station would leave it open which one counts. BadRequest is local to
        // feed/ServeRoutes.cpp, so std::invalid_argument is thrown here; Handle answers both with
        // a 400.
        if (query.count("SITE")) throw std::invalid_argument("site and the form's lat, lon, height given together");
        std::map<std::string, std::string> site = query;
        site.erase("LAT");
        site.erase("LON");
        site.erase("HEIGHT");
        // Stored under SITE so that SiteOf parses the fields exactly as it parses a ?site= value.
        site["SITE"] = SiteFromFields(query);
        // Holds a station whenever it returns: SITE was set just above, and a value that does not
        // parse throws. The dereference on the next line relies on this.
        const std::optional<tracking::Station> station = SiteOf(site);
        std::string to = "/?site=" + SiteText(*station);
        // With SITE and the three erased fields, these are all the keys Route admits for this
        // path. Blank values and doppler=0 mean the default and are left out, which keeps the
        // address short.
        for (const char* key : {"FREQUENCY", "DOPPLER", "AT", "HOURS"}) {
            const auto at = site.find(key);
            if (at == site.end() || at->second.empty() || (std::string(key) == "DOPPLER" && at->second == "0"))
                continue;
            std::string name = key;
            // The query's keys are in upper case; this arithmetic works because the four names
            // consist of A to Z only.
            for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
            // Percent-encodes what could break the query: 06:30 becomes 06%3A30.
            to += "&" + name + "=" + UrlValue(at->second);
        }
        if (site.count("FREQUENCY")) FrequencyOf(site);  // refused here rather than after the redirect
        // A blank doppler is refused here as DopplerOf would refuse it. The loop has already
        // dropped it from the address, so the redirected request could not notice it.
        if (site.count("DOPPLER") && site.at("DOPPLER") != "0" && site.at("DOPPLER") != "1")
            throw std::invalid_argument("doppler: neither 1 nor 0");
        // 303 makes the browser fetch the new address with GET. The Location starts at the root
        // and names no host, so it does not depend on the Host header.
        response.status = 303;
        response.set_header("Location", to);
        response.set_header("Cache-Control", "no-store");
        response.set_content("See " + to + "\n", "text/plain; charset=utf-8");
        return;
    }
    // Read once and used for both the answer and its cache headers, so that the two agree even
    // when the hour turns meanwhile.
    const double now = NowUtcJulianDay();
    bool fixed = false;
    const std::optional<tracking::Station> site = SiteOf(query);
    const double frequency = FrequencyOf(query);  // read before anything is fitted
    // Sets `fixed`: true for an at= other than "now". No two-line form is demanded, so an instant
    // outside the years those forms carry still gets a page, without the set's text.
    const std::shared_ptr<const FeedAnswer> answer = AnswerOf(query, now, fixed);
    const bool doppler = query.count("DOPPLER") && query.at("DOPPLER") == "1";  // AnswerOf read it
    // Refers into the answer, which the shared pointer above keeps alive until the page is
    // written.
    const SpanSets& current = *answer->Current;
    // The query of the documents, and of the picture (with the frequency).
    std::string at = fixed ? "?at=" + UrlValue(query.at("AT")) : "";
    if (query.count("HOURS")) at += (at.empty() ? "?hours=" : "&hours=") + UrlValue(query.at("HOURS"));
    if (doppler) at += at.empty() ? "?doppler=1" : "&doppler=1";
    if (site) at += (at.empty() ? "?site=" : "&site=") + SiteText(*site);
    std::string pictureQuery = at;
    // Added only with a site, since Answer refuses a frequency without one and the picture would
    // fail to load.
    if (site && frequency > 0.0) {
        char mhz[48];
        std::snprintf(mhz, sizeof mhz, "%.9g", frequency);
        pictureQuery += (at.empty() ? "?frequency=" : "&frequency=") + std::string(mhz);
    }
    const std::string number = std::to_string(options_.CatalogNumber);
    const std::string length = WindowLengthText(options_.SpanHours);
    const std::string title = "Moon element sets for SGP4/SDP4 trackers";
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
        "</title>\n</head>\n<body>\n<h1>" + title + "</h1>\n<p>"
        "Element sets of the Moon, catalogue number " + number +
        ", fitted by least squares to the ephemeris. Each answer holds one set, fitted for the " + length +
        " window from the whole hour of the request (UTC), so that a tracker that updates once a day at any "
        "hour never points with an expired set.</p>\n";

    // The form: GET /?lat=&lon=&height=&frequency=&doppler=1, answered by a
    // redirect to /?site=LAT,LON,HEIGHT&...
    char mhz[48] = "";
    // Left empty for no frequency, so the field shows blank, which FrequencyOf reads as 0 when the
    // form is sent again.
    if (frequency > 0.0) std::snprintf(mhz, sizeof mhz, "%.9g", frequency);
    // The lower-case field names match because QueryOf compares keys without case. An unticked box
    // sends no doppler key at all, which DopplerOf reads as false.
    page += "<h2>Your station</h2>\n<form method=\"get\" action=\"/\">\n"
            "<p><label>Latitude (deg, north positive) <input name=\"lat\" id=\"lat\" required value=\"" +
            (site ? DecimalText(site->LatitudeDeg) : std::string()) +
            "\"></label>\n<label>Longitude (deg, east positive) <input name=\"lon\" id=\"lon\" required value=\"" +
            (site ? DecimalText(site->LongitudeDeg) : std::string()) +
            "\"></label>\n<label>Height above the WGS-84 ellipsoid (m) <input name=\"height\" id=\"height\" value=\"" +
            (site ? DecimalText(site->HeightM) : std::string()) +
            "\"></label></p>\n<p><label>Frequency (MHz, optional: the echo's Doppler in the picture) "
            "<input name=\"frequency\" id=\"frequency\" value=\"" +
            std::string(mhz) +
            "\"></label>\n<label><input type=\"checkbox\" name=\"doppler\" id=\"doppler\" value=\"1\"" +
            Checked(doppler) +
            "> Doppler: fitted on the range rate too (for the echo's Doppler)</label></p>\n"
            "<p><button type=\"submit\" id=\"go\">Show the URL for this station</button></p>\n";
    // The page's instant and window, when it was asked for one, go with the form.
    if (fixed) page += "<input type=\"hidden\" name=\"at\" value=\"" + HtmlText(query.at("AT")) + "\">\n";
    if (query.count("HOURS")) page += "<input type=\"hidden\" name=\"hours\" value=\"" + HtmlText(query.at("HOURS")) + "\">\n";
    page += "</form>\n";

    if (site) {
        const std::string base = "http://" + AuthorityOf(request, options_);
        const std::string url = base + "/moon.tle" + at;
        // The command shown below names the cell's centre, because that is what the set was fitted
        // for; the passes and errors further down are taken from the station itself.
        const StationCell cell = CellOf(*site);
        // With a site `at` is never empty here, and substr(1) drops its "?" to join it to the
        // gp.php query. The command's start is cut after the hour, as windows begin on whole
        // hours. The length is rounded because a difference of Julian Days may come out as
        // 23.9999999 hours; lround makes it 24.
        page += "<h2>For " + HtmlText(SiteText(*site)) + "</h2>\n<p>Paste into the tracker's list of TLE sources:</p>\n"
                "<p><code id=\"url\">" + HtmlText(url) + "</code></p>\n<p>or, as the public catalogues are asked, <code>" +
                HtmlText(base + "/gp.php?CATNR=" + number + "&FORMAT=TLE" + (at.empty() ? "" : "&" + at.substr(1))) +
                "</code>. The set is fitted for the centre of the station's cell, " + HtmlText(SiteText(cell.Centre)) +
                " (" + DecimalText(CellDegrees) + "&deg; of latitude, " + DecimalText(cell.WidthDeg) +
                "&deg; of longitude, " + std::to_string(static_cast<int>(HeightBandM)) + " m of height), as <code>moonkepler-tle fit --from " +
                tle::UtcText(current.Scheduled.Span.FromUtcJulianDay, 0).substr(0, 13) + " --span " +
                std::to_string(static_cast<int>(std::lround((answer->EndUtcJulianDay - answer->StartUtcJulianDay) * 24.0))) +
                "h --site " + HtmlText(SiteText(cell.Centre)) + (doppler ? " --doppler" : "") +
                "</code> writes it; stations in one cell share it.</p>\n";
    }

    // The set with the two-line digits, as trackers receive it; current.Full is its full-precision
    // counterpart.
    const MeasuredSet& printed = current.Printed;
    page += "<h2>" + std::string(site ? "The set it serves now: " : "Current set: ") + HtmlText(printed.Set.Name) +
            "</h2>\n<p>Window " + tle::UtcText(current.Scheduled.Span.FromUtcJulianDay, 0) + " to " +
            tle::UtcText(current.Scheduled.Span.ToUtcJulianDay, 0) + " UTC.</p>\n";
    const FeedDocument& text = answer->Document(FeedFormat::ThreeLine);
    if (text.Available) {
        const std::string& body = text.Body;
        std::size_t lines = 0, end = 0;
        // Finds the end of the third line, so that only the first set is shown if the document
        // holds more. For "A\n1\n2\nB" `end` goes 2, 4, 6. A last line without a newline ends at
        // the body's size, which also stops the loop.
        while (lines < 3 && end < body.size()) {
            end = body.find('\n', end);
            end = end == std::string::npos ? body.size() : end + 1;
            ++lines;
        }
        page += "<pre id=\"set\">" + HtmlText(body.substr(0, end)) + "</pre>\n";
    }
    if (site) {
        // The Moon's passes over the window, and the set's errors there.
        page += "<h3>The Moon at the station</h3>\n<ul id=\"passes\">\n";
        const std::vector<MoonPass> passes = MoonPasses(current.States, *site);
        for (const MoonPass& pass : passes) {
            // A pass cut by the window has no rise or set of its own to print: the start is then
            // only named, and SetUtcJulianDay is shown as the window's end.
            page += "<li>" + std::string(pass.UpAtStart ? "up at the window's start, " : "rises " + MinuteText(pass.RiseUtcJulianDay) + " UTC, ") +
                    (pass.UpAtEnd ? "still up at the window's end, " + MinuteText(pass.SetUtcJulianDay) + " UTC"
                                  : "sets " + MinuteText(pass.SetUtcJulianDay) + " UTC") +
                    "</li>\n";
        }
        if (passes.empty()) page += "<li>not above the horizon there within the window</li>\n";
        page += "</ul>\n<p>(from the ephemeris' Moon hourly, linearly between the hours; geometric, no refraction)</p>\n";
        // CheckSetFromStation takes hertz, hence the factor: 1296 MHz becomes 1296000000. With no
        // frequency it gets 0, and the Doppler figure is not printed.
        const tracking::StationCheckResult view =
            tracking::CheckSetFromStation(printed.Set, current.States, *site, frequency * 1e6, 0.0);
        // Without an hourly row with the Moon up there is no largest error to quote, so the
        // paragraph is left out.
        if (view.Visible.Rows > 0) {
            char figures[256];
            // Range rates are in km/s: 0.00025 prints as 0.250 m/s.
            std::snprintf(figures, sizeof figures, "largest pointing error %s&deg;, range rate %.3f m/s",
                          tle::DegreeText(view.Visible.MaxDirectionErrorDeg).c_str(),
                          view.Visible.MaxAbsRangeRateErrorKmPerS * 1000.0);
            page += "<p>Measured from the station while the Moon is up, hourly, as <code>moonkepler-tle check "
                    "--site</code> measures: " + std::string(figures);
            if (frequency > 0.0) {
                // The buffer can be reused because its first text has already been copied into the
                // page.
                std::snprintf(figures, sizeof figures, ", Doppler of the echo at %s MHz %.1f Hz", mhz,
                              view.Visible.MaxAbsDopplerErrorHz);
                page += figures;
            }
            page += ".</p>\n";
        }
    } else {
        page += "<p>Measured against the ephemeris' Moon hourly over its window, as <code>moonkepler-tle check</code> "
                "measures: largest error " +
                Figure(printed.Check.MaxErrorDeg) + " (at " + tle::UtcText(printed.Check.MaxAtUtcJulianDay, 0) +
                " UTC), rms " + Figure(printed.Check.RmsErrorDeg) +
                " with the two-line digits (TLE, AMSAT, XML); in full precision (JSON, CSV, KVN) " +
                Figure(current.Full.Check.MaxErrorDeg) + ", rms " + Figure(current.Full.Check.RmsErrorDeg) + ".</p>\n";
    }
    // A relative address, resolved against the page's own. HtmlText writes each & of the query as
    // an entity, as an attribute needs.
    page += "<p><img src=\"moon.svg" + HtmlText(pictureQuery) + "\" id=\"picture\" width=\"1200\" alt=\"" +
            (site ? "Pointing and Doppler error of the served set from the station against time"
                  : "Pointing error of the served sets against time") +
            "\"></p>\n";

    page += "<h2>Where to fetch them</h2>\n<ul>\n";
    // Path + 1 skips the leading slash and makes the link relative. Only the SVG route gets the
    // frequency, since QueryOf refuses that key on the others.
    for (const MoonRoute& route : MoonRoutes) {
        page += "<li><a href=\"" + std::string(route.Path + 1) + HtmlText(route.Format == FeedFormat::Svg ? pictureQuery : at) +
                "\">" + route.Path + "</a> " + route.What + "</li>\n";
    }
    // gp.php already has a query, so the "?" of `at` gives way to an escaped &: "?hours=48" is
    // appended as "&amp;hours=48".
    page += "<li><a href=\"gp.php?CATNR=" + number + "&amp;FORMAT=TLE" + (at.empty() ? "" : "&amp;" + HtmlText(at.substr(1))) +
            "\">/gp.php?CATNR=" + number +
            "&amp;FORMAT=TLE</a> as the public GP catalogues ask: FORMAT TLE (= 3LE), 2LE, XML, KVN, JSON, "
            "JSON-PRETTY or CSV</li>\n"
            "<li>?site=LAT,LON[,HEIGHT_M] on any of them: the set fitted for that station "
            "(<code>fit --site</code>; stations share the fit of their cell)</li>\n"
            "<li>?doppler=1: the set fitted on the direction and the range rate, for the echo's Doppler "
            "(<code>fit --doppler</code>, with a site <code>fit --site ... --doppler</code>)</li>\n"
            "<li>?at=INSTANT: the set for another instant, UTC, as 2025-01-15, "
            "2025-01-15T06:30[:00] or a Julian Day</li>\n"
            "<li>?hours=N (1 to 72): a window of N hours from the whole hour of the instant (default " +
            std::to_string(options_.SpanHours) + ")</li>\n"
            "<li>?frequency=MHZ on /moon.svg with a site: the echo's Doppler in the picture</li>\n"
            "<li><a href=\"healthz\">/healthz</a> counters (JSON)</li>\n</ul>\n</body>\n</html>\n";
    // Set after everything that may throw, since Plain leaves headers alone and an error would
    // otherwise go out with a public max-age. A live page made at 11:40 may be cached for 1200
    // seconds, until the next window begins.
    Validators(response, *answer, fixed, now);
    response.status = 200;
    response.set_content(page, "text/html; charset=utf-8");
}

}  // namespace feed
