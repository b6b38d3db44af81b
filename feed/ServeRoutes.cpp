// moonkepler-tle serve's routes: each path's query, the sets' answers with validators and cache headers, counters.
#include "feed/ServeParts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Units.h"
#include "tle/TleOutput.h"

namespace feed {

extern const MoonRoute MoonRoutes[] = {
    {"/moon.tle", FeedFormat::ThreeLine, "three-line sets (name line, lines 1 and 2)"},
    {"/moon.2le", FeedFormat::TwoLine, "two-line sets (no name line)"},
    {"/moon.amsat", FeedFormat::Amsat, "AMSAT verbose form"},
    {"/moon.xml", FeedFormat::Xml, "CCSDS OMM, XML"},
    {"/moon.json", FeedFormat::JsonPretty, "OMM as JSON, full precision"},
    {"/moon.csv", FeedFormat::Csv, "OMM as CSV, full precision"},
    {"/moon.kvn", FeedFormat::Kvn, "OMM as KVN, full precision"},
    {"/moon.svg", FeedFormat::Svg, "picture of the sets' error (SVG)"},
};

namespace {

// Answers for a given instant never change: a day in any cache.
constexpr long FixedAnswerMaxAge = 86400;

}  // namespace

double NowUtcJulianDay()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return core::UnixEpochJulianDay + std::chrono::duration<double>(now).count() / 86400.0;
}

// The HTTP date (IMF-fixdate) of a UTC Julian Day.
std::string HttpDate(double utcJulianDay)
{
    const std::time_t seconds = static_cast<std::time_t>(std::floor((utcJulianDay - core::UnixEpochJulianDay) * 86400.0 + 0.5));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

namespace {

// A value from the request for a message: printable ASCII as it is, any
// other byte as \xHH, cut at 40 bytes.
std::string Quoted(const std::string& value)
{
    std::string text = "'";
    std::size_t n = 0;
    for (const unsigned char c : value) {
        if (++n > 40) {
            text += "...";
            break;
        }
        if (c >= 0x20 && c < 0x7f && c != '\'' && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text + "'";
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string HtmlText(const std::string& text)
{
    std::string html;
    for (const char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        default: html += c;
        }
    }
    return html;
}

std::string UrlValue(const std::string& text)
{
    std::string url;
    for (const unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
            c == '_') {
            url += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

namespace {

// FORMAT of the catalogues' query. TLE is the three-line form there too
// (name line, then lines 1 and 2), the same as 3LE.
struct CatalogueFormat {
    const char* Name;
    FeedFormat Format;
};
constexpr CatalogueFormat CatalogueFormats[] = {
    {"TLE", FeedFormat::ThreeLine}, {"3LE", FeedFormat::ThreeLine}, {"2LE", FeedFormat::TwoLine},
    {"XML", FeedFormat::Xml},       {"KVN", FeedFormat::Kvn},       {"JSON", FeedFormat::Json},
    {"JSON-PRETTY", FeedFormat::JsonPretty}, {"CSV", FeedFormat::Csv},
};

bool CarriesTwoDigitYear(FeedFormat format)
{
    return format == FeedFormat::ThreeLine || format == FeedFormat::TwoLine || format == FeedFormat::Amsat;
}

constexpr const char* TwoDigitYearsOnly =
    "the instant's set lies outside the years two-line and AMSAT sets carry (1957 to 2056); ask for XML, JSON, CSV "
    "or KVN";

class BadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The query keys a path takes, each at most once, keyed in upper case (the
// query's keys are compared without case: at=, AT=).
std::map<std::string, std::string> QueryOf(const httplib::Request& request,
                                           std::initializer_list<const char*> allowed)
{
    std::map<std::string, std::string> query;
    for (const auto& [key, value] : request.params) {
        const std::string name = Upper(key);
        bool known = false;
        for (const char* a : allowed) known = known || name == Upper(a);
        if (!known) {
            std::string names;
            for (const char* a : allowed) names += std::string(names.empty() ? "" : ", ") + a;
            throw BadRequest("unknown query key " + Quoted(key) +
                             (names.empty() ? std::string(": this path takes none") : "; this path takes " + names));
        }
        if (!query.emplace(name, value).second) throw BadRequest("query key " + Quoted(key) + " given twice");
    }
    return query;
}

// The window's hours: ?hours=N, whole hours 1..FeedMaximumHours, or the
// server's default.
int HoursOf(const std::map<std::string, std::string>& query, int defaultHours)
{
    const auto given = query.find("HOURS");
    if (given == query.end()) return defaultHours;
    const std::string& text = given->second;
    bool digits = !text.empty() && text.size() <= 2;
    for (const char c : text) digits = digits && c >= '0' && c <= '9';
    const int hours = digits ? std::stoi(text) : 0;
    if (hours < 1 || hours > FeedMaximumHours)
        throw BadRequest("hours " + Quoted(text) + " is not a whole number of hours from 1 to " +
                         std::to_string(FeedMaximumHours));
    return hours;
}

// ?doppler=1: sets fitted on the direction and the range rate (fit
// --doppler); 0 or none: as fit chooses for the window.
bool DopplerOf(const std::map<std::string, std::string>& query)
{
    const auto given = query.find("DOPPLER");
    if (given == query.end() || given->second == "0") return false;
    if (given->second == "1") return true;
    throw BadRequest("doppler " + Quoted(given->second) + " is neither 1 nor 0");
}

}  // namespace

std::optional<tracking::Station> Service::SiteOf(const std::map<std::string, std::string>& query) const
{
    const auto given = query.find("SITE");
    if (given == query.end()) return std::nullopt;
    tracking::Station station;
    std::string reason;
    if (!options_.ParseSite || !options_.ParseSite(given->second, station, reason))
        throw BadRequest("site: " + reason);
    return station;
}

double Service::FrequencyOf(const std::map<std::string, std::string>& query) const
{
    const auto given = query.find("FREQUENCY");
    // The page's form sends an empty field when none is filled in.
    if (given == query.end() || given->second.empty()) return 0.0;
    double megahertz = 0.0;
    std::string reason;
    if (!options_.ParseFrequency || !options_.ParseFrequency(given->second, megahertz, reason))
        throw BadRequest("frequency: " + reason);
    return megahertz;
}

void Service::Handle(const httplib::Request& request, httplib::Response& response)
{
    try {
        Route(request, response);
    } catch (const BadRequest& error) {
        Plain(response, 400, std::string(error.what()) + "\n");
    } catch (const std::invalid_argument& error) {
        // Instants the schedule or a form cannot carry.
        Plain(response, 400, std::string(error.what()) + "\n");
    } catch (const FitQueueFull& error) {
        // Answers already made are served all the same; this one is asked again.
        response.set_header("Retry-After", "1");
        Plain(response, 503, std::string("busy: ") + error.what() + "; ask again in a second\n");
    } catch (const std::exception& error) {
        Plain(response, 500, std::string("cannot make the sets: ") + error.what() + "\n");
    }
}

// Every answer, the library's own (400, 413, 414) included.
void Service::Count(int status)
{
    ++counters_.Requests;
    if (status == 400) ++counters_.BadRequests;
    if (status == 404) ++counters_.NotFound;
}

void Service::Route(const httplib::Request& request, httplib::Response& response)
{
    const std::string& path = request.path;
    for (const MoonRoute& route : MoonRoutes) {
        if (path == route.Path) {
            // The picture is drawn from the station, at the frequency asked.
            const auto query = route.Format == FeedFormat::Svg
                                   ? QueryOf(request, {"at", "hours", "doppler", "site", "frequency"})
                                   : QueryOf(request, {"at", "hours", "doppler", "site"});
            Answer(request, response, route.Format, query);
            return;
        }
    }
    if (path == "/gp.php") {
        const auto query = QueryOf(request, {"CATNR", "FORMAT", "at", "hours", "doppler", "site"});
        FeedFormat format = FeedFormat::ThreeLine;  // the catalogues' default
        if (const auto f = query.find("FORMAT"); f != query.end()) {
            bool known = false;
            for (const CatalogueFormat& c : CatalogueFormats) {
                if (Upper(f->second) == c.Name) {
                    format = c.Format;
                    known = true;
                }
            }
            if (!known)
                throw BadRequest("FORMAT " + Quoted(f->second) +
                                 " is none of TLE, 3LE, 2LE, XML, KVN, JSON, JSON-PRETTY, CSV");
        }
        const auto n = query.find("CATNR");
        if (n == query.end()) throw BadRequest("gp.php needs CATNR=" + std::to_string(options_.CatalogNumber));
        const std::string& number = n->second;
        bool digits = !number.empty() && number.size() <= 9;
        for (const char c : number) digits = digits && c >= '0' && c <= '9';
        if (!digits) throw BadRequest("CATNR " + Quoted(number) + " is no catalogue number (1 to 9 digits)");
        if (std::stol(number) != options_.CatalogNumber) {
            // The catalogues' answer for a number they do not hold.
            response.set_header("Cache-Control", "public, max-age=3600");
            Plain(response, 200, "No GP data found\n");
            return;
        }
        Answer(request, response, format, query);
        return;
    }
    if (path == "/") {
        // lat, lon and height are the form's fields, sent on as site.
        const auto query = QueryOf(request, {"at", "hours", "doppler", "site", "frequency", "lat", "lon", "height"});
        Page(request, response, query);
        return;
    }
    if (path == "/healthz") {
        QueryOf(request, {});
        Health(response);
        return;
    }
    Plain(response, 404, "no such path; the page at / names the paths\n");
}

void Service::Plain(httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

// The answer for the query's instant (now when none is given).
std::shared_ptr<const FeedAnswer> Service::AnswerOf(const std::map<std::string, std::string>& query, double now,
                                                    bool& fixed, bool twoDigitForm)
{
    const int hours = HoursOf(query, options_.SpanHours);
    const bool doppler = DopplerOf(query);
    const std::optional<tracking::Station> site = SiteOf(query);
    const auto at = query.find("AT");
    // "now" is the live answer, not a fixed instant (whose answer never changes).
    fixed = at != query.end() && Upper(at->second) != "NOW";
    double instant = now;
    if (fixed) {
        std::string reason;
        if (!options_.ParseInstant || !options_.ParseInstant(at->second, instant, reason))
            throw BadRequest("at: bad instant " + Quoted(at->second) + ": " + reason);
    }
    try {
        // A request refused fits nothing (nor writes it to the cache folder).
        if (twoDigitForm && !TwoLineCarries(WindowHolding(hours, instant))) throw BadRequest(TwoDigitYearsOnly);
        return feed_.AnswerAt(instant, hours, doppler, !fixed, site);
    } catch (const std::invalid_argument& error) {
        throw BadRequest(fixed ? "at: " + Quoted(at->second) + ": " + error.what() : error.what());
    }
}

// Seconds since 1970 of an HTTP date (IMF-fixdate), or false.
bool Service::ReadHttpDate(const std::string& text, std::time_t& seconds)
{
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    if (end == nullptr || *end != '\0') return false;
    seconds = timegm(&parts);
    return true;
}

std::time_t Service::UnixSeconds(double utcJulianDay)
{
    return static_cast<std::time_t>(std::floor((utcJulianDay - core::UnixEpochJulianDay) * 86400.0 + 0.5));
}

void Service::Validators(httplib::Response& response, const FeedAnswer& answer, bool fixed, double now)
{
    response.set_header("Last-Modified", HttpDate(LastModified(answer, now)));
    // The live answer is another window from the next whole hour on.
    const long maxAge =
        fixed ? FixedAnswerMaxAge
              : std::max(0L, static_cast<long>(std::floor((answer.StartUtcJulianDay + 1.0 / 24.0 - now) * 86400.0)));
    response.set_header("Cache-Control", "public, max-age=" + std::to_string(maxAge));
}

bool Service::Matches(const std::string& ifNoneMatch, const std::string& etag)
{
    // A list of entity tags, or "*"; the weak comparison of If-None-Match.
    std::size_t i = 0;
    while (i < ifNoneMatch.size()) {
        while (i < ifNoneMatch.size() && (ifNoneMatch[i] == ' ' || ifNoneMatch[i] == ',' || ifNoneMatch[i] == '\t'))
            ++i;
        if (i >= ifNoneMatch.size()) break;
        if (ifNoneMatch[i] == '*') return true;
        if (ifNoneMatch.compare(i, 2, "W/") == 0) i += 2;
        const std::size_t end = ifNoneMatch.find(',', i);
        std::string tag = ifNoneMatch.substr(i, end == std::string::npos ? std::string::npos : end - i);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.pop_back();
        if (tag == etag) return true;
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return false;
}

void Service::Answer(const httplib::Request& request, httplib::Response& response, FeedFormat format,
                     const std::map<std::string, std::string>& query)
{
    const double now = NowUtcJulianDay();
    bool fixed = false;
    // Read before anything is fitted: a refused request fits nothing.
    const std::optional<tracking::Station> site = SiteOf(query);
    const double frequency = FrequencyOf(query);
    if (frequency > 0.0 && !site) throw BadRequest("frequency: the picture's Doppler needs a site=LAT,LON[,HEIGHT_M]");
    const std::shared_ptr<const FeedAnswer> answer = AnswerOf(query, now, fixed, CarriesTwoDigitYear(format));
    FeedDocument picture;
    if (format == FeedFormat::Svg && site) {
        // From the station asked (not its cell's centre), drawn for this request.
        picture.Body = feed_.StationPicture(*answer, *site, frequency);
        picture.ETag = DocumentETag(picture.Body);
        picture.Available = true;
    }
    const FeedDocument& document = picture.Available ? picture : answer->Document(format);
    if (!document.Available) throw BadRequest(CarriesTwoDigitYear(format) ? TwoDigitYearsOnly : document.Reason);
    response.set_header("ETag", document.ETag);
    // Range is not served (the answers are small): the whole body, always.
    response.set_header("Accept-Ranges", "none");
    Validators(response, *answer, fixed, now);
    // If-None-Match decides when given; else If-Modified-Since.
    std::time_t since = 0;
    const bool notModified =
        request.has_header("If-None-Match")
            ? Matches(request.get_header_value("If-None-Match"), document.ETag)
            : request.has_header("If-Modified-Since") &&
                  ReadHttpDate(request.get_header_value("If-Modified-Since"), since) &&
                  since >= UnixSeconds(LastModified(*answer, now));
    if (notModified) {
        ++counters_.NotModified;
        response.status = 304;
        return;
    }
    response.status = 200;
    response.set_content(document.Body, FeedContentType(format));
}

void Service::Health(httplib::Response& response)
{
    const FeedCounters feed = feed_.Counters();
    const std::string json =
        "{\"status\":\"ok\",\"requests\":" + std::to_string(counters_.Requests.load()) +
        ",\"fits\":" + std::to_string(feed.Fits) + ",\"cache_folder_reads\":" + std::to_string(feed.FolderReads) +
        ",\"cache_folder_write_failures\":" + std::to_string(feed.FolderWriteFailures) +
        ",\"answers_made\":" + std::to_string(feed.AnswersMade) + ",\"cache_hits\":" +
        std::to_string(feed.AnswerHits) + ",\"prefetches\":" + std::to_string(feed.Prefetches) +
        ",\"spans_in_memory\":" + std::to_string(feed_.SpansInMemory()) +
        ",\"bytes_in_memory\":" + std::to_string(feed_.BytesInMemory()) +
        ",\"not_modified\":" + std::to_string(counters_.NotModified.load()) +
        ",\"bad_requests\":" + std::to_string(counters_.BadRequests.load()) +
        ",\"not_found\":" + std::to_string(counters_.NotFound.load()) + "}\n";
    response.set_header("Cache-Control", "no-store");
    response.status = 200;
    response.set_content(json, "application/json");
}

}  // namespace feed
