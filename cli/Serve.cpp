// moonkepler-tle serve: the feed over HTTP (cpp-httplib), for trackers that
// fetch their sets from a URL on a schedule.
//
//   /moon.tle /moon.2le /moon.amsat /moon.xml /moon.json /moon.csv /moon.kvn
//       the set whose span holds now, then the next one; /moon.svg their error
//   /gp.php?CATNR=N&FORMAT=TLE|3LE|2LE|XML|KVN|JSON|JSON-PRETTY|CSV
//       the same as the public GP catalogues ask for it
//   ?at=INSTANT on any of them: the sets around another instant (UTC)
//   /        a page naming the URLs, with the current set and its error
//   /healthz counters (JSON)
//
// Bounds: cpp-httplib's compiled limits (request line 8192 bytes: 414;
// a header line 8192 bytes: 400), request bodies of at most 1 KiB (413),
// at most 64 KiB read for one request (the library bounds the length of a
// header line but not their number: see RequestBudget), 5 s to read a
// request or write an answer, 5 s idle on a kept-alive connection. Only
// fixed paths are answered: nothing reaches the file system.

#include <pthread.h>
#include <signal.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "cli/Feed.h"
#include "cli/Subcommands.h"
#include "cli/TleOutput.h"

namespace tle {

namespace {

// Bytes the thread answering a connection may still read before the request
// it reads is routed; -1 on every other thread.
constexpr long RequestBudget = 64 * 1024;
thread_local long RequestBytesLeft = -1;

// The connections being answered (each thread's, as its reads name it), so
// that a stop can end those kept alive at once instead of after their idle
// time: cpp-httplib waits for them.
std::mutex OpenMutex;
std::multiset<int> OpenConnections;
thread_local int ThreadConnection = -1;

void NoteConnection(int socket)
{
    std::lock_guard<std::mutex> lock(OpenMutex);
    if (ThreadConnection >= 0) OpenConnections.erase(OpenConnections.find(ThreadConnection));
    ThreadConnection = socket;
    if (socket >= 0) OpenConnections.insert(socket);
}

}  // namespace

}  // namespace tle

// Bound beyond cpp-httplib: the library reads a request's headers into memory
// however many there are (110 MB of legal header lines made a server of 250
// MB), and its reading is compiled into Debian's shared library. It reads
// through recv(), which this definition takes the place of in the process:
// on a connection's thread a request may take RequestBudget bytes, then
// the read fails as a reset connection and the library drops it. Other
// threads read as recv() always does (recvfrom without an address).
extern "C" ssize_t recv(int socket, void* buffer, size_t length, int flags)
{
    long& left = tle::RequestBytesLeft;
    if (left >= 0 && socket != tle::ThreadConnection) tle::NoteConnection(socket);
    if (left == 0) {
        errno = ECONNRESET;
        return -1;
    }
    if (left > 0 && length > static_cast<size_t>(left)) length = static_cast<size_t>(left);
    const ssize_t n = recvfrom(socket, buffer, length, flags, nullptr, nullptr);
    if (n > 0 && left > 0 && (flags & MSG_PEEK) == 0) left -= n;
    return n;
}

namespace tle {

namespace {

// The connections' thread pool: each connection's thread starts with a
// fresh budget, and each request routed renews it.
class BudgetedPool : public httplib::ThreadPool {
public:
    using httplib::ThreadPool::ThreadPool;
    void enqueue(std::function<void()> job) override
    {
        httplib::ThreadPool::enqueue([job = std::move(job)] {
            RequestBytesLeft = RequestBudget;
            job();
            RequestBytesLeft = -1;
            NoteConnection(-1);
        });
    }
};

// Threads answering connections: each kept-alive connection holds one while
// it is open (cpp-httplib's model), so they bound the clients served at once;
// the others wait in the queue. With 256, 500 clients saw a p99 of 2.5 s;
// with 1024 18 ms, at 33 MB resident (scripts/load-test-serve).
constexpr std::size_t ServerThreads = 1024;
constexpr int ListenBacklog = 1024;
constexpr std::size_t MaximumBody = 1024;
constexpr time_t TimeoutSeconds = 5;
constexpr std::size_t KeepAliveRequests = 1000;
// Answers for a given instant never change: a day in any cache.
constexpr long FixedAnswerMaxAge = 86400;

double NowUtcJulianDay()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return 2440587.5 + std::chrono::duration<double>(now).count() / 86400.0;
}

// The HTTP date (IMF-fixdate) of a UTC Julian Day.
std::string HttpDate(double utcJulianDay)
{
    const std::time_t seconds = static_cast<std::time_t>(std::floor((utcJulianDay - 2440587.5) * 86400.0 + 0.5));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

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

struct MoonRoute {
    const char* Path;
    FeedFormat Format;
    const char* What;  // for the page
};
constexpr MoonRoute MoonRoutes[] = {
    {"/moon.tle", FeedFormat::ThreeLine, "three-line sets (name line, lines 1 and 2)"},
    {"/moon.2le", FeedFormat::TwoLine, "two-line sets (no name line)"},
    {"/moon.amsat", FeedFormat::Amsat, "AMSAT verbose form"},
    {"/moon.xml", FeedFormat::Xml, "CCSDS OMM, XML"},
    {"/moon.json", FeedFormat::JsonPretty, "OMM as JSON, full precision"},
    {"/moon.csv", FeedFormat::Csv, "OMM as CSV, full precision"},
    {"/moon.kvn", FeedFormat::Kvn, "OMM as KVN, full precision"},
    {"/moon.svg", FeedFormat::Svg, "picture of the sets' error (SVG)"},
};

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

struct Counters {
    std::atomic<long> Requests{0};
    std::atomic<long> NotModified{0};
    std::atomic<long> BadRequests{0};
    std::atomic<long> NotFound{0};
};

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

class Service {
public:
    Service(const ServeOptions& options, Feed& feed) : options_(options), feed_(feed) {}

    void Handle(const httplib::Request& request, httplib::Response& response)
    {
        try {
            Route(request, response);
        } catch (const BadRequest& error) {
            Plain(response, 400, std::string(error.what()) + "\n");
        } catch (const std::invalid_argument& error) {
            // Instants the schedule or a form cannot carry.
            Plain(response, 400, std::string(error.what()) + "\n");
        } catch (const std::exception& error) {
            Plain(response, 500, std::string("cannot make the sets: ") + error.what() + "\n");
        }
    }

    // Every answer, the library's own (400, 413, 414) included.
    void Count(int status)
    {
        ++counters_.Requests;
        if (status == 400) ++counters_.BadRequests;
        if (status == 404) ++counters_.NotFound;
    }

private:
    void Route(const httplib::Request& request, httplib::Response& response)
    {
        const std::string& path = request.path;
        for (const MoonRoute& route : MoonRoutes) {
            if (path == route.Path) {
                const auto query = QueryOf(request, {"at"});
                Answer(request, response, route.Format, query);
                return;
            }
        }
        if (path == "/gp.php") {
            const auto query = QueryOf(request, {"CATNR", "FORMAT", "at"});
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
            const auto query = QueryOf(request, {"at"});
            Page(response, query);
            return;
        }
        if (path == "/healthz") {
            QueryOf(request, {});
            Health(response);
            return;
        }
        Plain(response, 404, "no such path; the page at / names the paths\n");
    }

    static void Plain(httplib::Response& response, int status, const std::string& text)
    {
        response.status = status;
        response.set_content(text, "text/plain; charset=utf-8");
    }

    // The answer for the query's instant (now when none is given).
    std::shared_ptr<const FeedAnswer> AnswerOf(const std::map<std::string, std::string>& query, double now,
                                               bool& fixed)
    {
        const auto at = query.find("AT");
        fixed = at != query.end();
        double instant = now;
        if (fixed) {
            std::string reason;
            if (!options_.ParseInstant || !options_.ParseInstant(at->second, instant, reason))
                throw BadRequest("at: bad instant " + Quoted(at->second) + ": " + reason);
            try {
                return feed_.AnswerAt(instant, false);
            } catch (const std::invalid_argument& error) {
                throw BadRequest("at: " + Quoted(at->second) + ": " + error.what());
            }
        }
        return feed_.AnswerAt(instant, true);
    }

    // Seconds since 1970 of an HTTP date (IMF-fixdate), or false.
    static bool ReadHttpDate(const std::string& text, std::time_t& seconds)
    {
        std::tm parts{};
        const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
        if (end == nullptr || *end != '\0') return false;
        seconds = timegm(&parts);
        return true;
    }

    static std::time_t UnixSeconds(double utcJulianDay)
    {
        return static_cast<std::time_t>(std::floor((utcJulianDay - 2440587.5) * 86400.0 + 0.5));
    }

    // Last-Modified: the span's start, never later than the answer's own date.
    static double LastModified(const FeedAnswer& answer, double now) { return std::min(answer.StartUtcJulianDay, now); }

    void Validators(httplib::Response& response, const FeedAnswer& answer, bool fixed, double now)
    {
        response.set_header("Last-Modified", HttpDate(LastModified(answer, now)));
        const long maxAge =
            fixed ? FixedAnswerMaxAge
                  : std::max(0L, static_cast<long>(std::floor((answer.EndUtcJulianDay - now) * 86400.0)));
        response.set_header("Cache-Control", "public, max-age=" + std::to_string(maxAge));
    }

    static bool Matches(const std::string& ifNoneMatch, const std::string& etag)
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

    void Answer(const httplib::Request& request, httplib::Response& response, FeedFormat format,
                const std::map<std::string, std::string>& query)
    {
        const double now = NowUtcJulianDay();
        bool fixed = false;
        const std::shared_ptr<const FeedAnswer> answer = AnswerOf(query, now, fixed);
        const FeedDocument& document = answer->Document(format);
        if (!document.Available) {
            throw BadRequest(CarriesTwoDigitYear(format)
                                 ? "the instant's set lies outside the years two-line and AMSAT sets carry (1957 "
                                   "to 2056); ask for XML, JSON, CSV or KVN"
                                 : document.Reason);
        }
        response.set_header("ETag", document.ETag);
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

    static std::string Figure(double degrees) { return DegreeText(degrees) + "&deg;"; }

    void Page(httplib::Response& response, const std::map<std::string, std::string>& query)
    {
        const double now = NowUtcJulianDay();
        bool fixed = false;
        const std::shared_ptr<const FeedAnswer> answer = AnswerOf(query, now, fixed);
        const SpanSets& current = *answer->Current;
        const std::string at = fixed ? "?at=" + UrlValue(query.at("AT")) : "";
        const std::string number = std::to_string(options_.CatalogNumber);
        const std::string length = SpanLengthText(options_.SpanHours);
        std::string page =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Moon element sets for SGP4/SDP4 trackers</title>\n</head>\n<body>\n"
            "<h1>Moon element sets for SGP4/SDP4 trackers</h1>\n<p>" +
            length + " sets of the Moon, catalogue number " + number +
            ", fitted by least squares to the ephemeris. Spans follow each other from 1 January 0h UTC; each answer "
            "holds the set whose span holds now, then the next one, so that a tracker that updates once a span never "
            "runs past its sets.</p>\n<h2>Where to fetch them</h2>\n<ul>\n";
        for (const MoonRoute& route : MoonRoutes) {
            page += "<li><a href=\"" + std::string(route.Path + 1) + at + "\">" + route.Path + "</a> " + route.What +
                    "</li>\n";
        }
        page += "<li><a href=\"gp.php?CATNR=" + number + "&amp;FORMAT=TLE" + (fixed ? "&amp;at=" + at.substr(4) : "") +
                "\">/gp.php?CATNR=" + number +
                "&amp;FORMAT=TLE</a> as the public GP catalogues ask: FORMAT TLE (= 3LE), 2LE, XML, KVN, JSON, "
                "JSON-PRETTY or CSV</li>\n"
                "<li>?at=INSTANT on any of them: the sets around another instant, UTC, as 2025-01-15, "
                "2025-01-15T06:30[:00] or a Julian Day</li>\n"
                "<li><a href=\"healthz\">/healthz</a> counters (JSON)</li>\n</ul>\n";
        const MeasuredSet& printed = current.Printed;
        page += "<h2>Current set: " + HtmlText(printed.Set.Name) + "</h2>\n<p>Span " +
                UtcText(current.Scheduled.Span.FromUtcJulianDay, 0) + " to " +
                UtcText(current.Scheduled.Span.ToUtcJulianDay, 0) + " UTC.</p>\n";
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
        page += "<p>Measured against the ephemeris' Moon hourly over its span, as <code>moonkepler-tle check</code> "
                "measures: largest error " +
                Figure(printed.Check.MaxErrorDeg) + " (at " + UtcText(printed.Check.MaxAtUtcJulianDay, 0) +
                " UTC), rms " + Figure(printed.Check.RmsErrorDeg) +
                " with the two-line digits (TLE, AMSAT, XML); in full precision (JSON, CSV, KVN) " +
                Figure(current.Full.Check.MaxErrorDeg) + ", rms " + Figure(current.Full.Check.RmsErrorDeg) + ".</p>\n";
        page += "<p><img src=\"moon.svg" + at +
                "\" width=\"1200\" alt=\"Pointing error of the served sets against time\"></p>\n</body>\n</html>\n";
        Validators(response, *answer, fixed, now);
        response.status = 200;
        response.set_content(page, "text/html; charset=utf-8");
    }

    void Health(httplib::Response& response)
    {
        const FeedCounters feed = feed_.Counters();
        const std::string json =
            "{\"status\":\"ok\",\"requests\":" + std::to_string(counters_.Requests.load()) +
            ",\"fits\":" + std::to_string(feed.Fits) + ",\"cache_folder_reads\":" + std::to_string(feed.FolderReads) +
            ",\"cache_folder_write_failures\":" + std::to_string(feed.FolderWriteFailures) +
            ",\"answers_made\":" + std::to_string(feed.AnswersMade) + ",\"cache_hits\":" +
            std::to_string(feed.AnswerHits) + ",\"prefetches\":" + std::to_string(feed.Prefetches) +
            ",\"spans_in_memory\":" + std::to_string(feed_.SpansInMemory()) +
            ",\"not_modified\":" + std::to_string(counters_.NotModified.load()) +
            ",\"bad_requests\":" + std::to_string(counters_.BadRequests.load()) +
            ",\"not_found\":" + std::to_string(counters_.NotFound.load()) + "}\n";
        response.set_header("Cache-Control", "no-store");
        response.status = 200;
        response.set_content(json, "application/json");
    }

    const ServeOptions& options_;
    Feed& feed_;
    Counters counters_;
};

std::string AddressText(const std::string& host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

int RunServe(const ServeOptions& options, app::TextSink& errors)
{
    // SIGINT and SIGTERM are taken by one thread (sigwait), which stops the
    // server; every other thread, started below, inherits the blocked mask.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    struct RestoreMask {
        sigset_t Mask;
        ~RestoreMask() { pthread_sigmask(SIG_SETMASK, &Mask, nullptr); }
    } restore{previous};

    struct stat folder {};
    if (!options.CacheFolder.empty() && (stat(options.CacheFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))) {
        errors.Write("moonkepler-tle: --cache-dir " + options.CacheFolder + ": not a folder\n");
        return ExitBadInput;
    }

    FeedOptions feedOptions;
    feedOptions.SpanHours = options.SpanHours;
    feedOptions.CatalogNumber = options.CatalogNumber;
    feedOptions.Moon = options.Moon;
    feedOptions.CacheFolder = options.CacheFolder;
    Feed feed(feedOptions);
    Service service(options, feed);

    httplib::Server server;
    server.new_task_queue = [] { return new BudgetedPool(ServerThreads); };
    server.set_payload_max_length(MaximumBody);
    server.set_read_timeout(TimeoutSeconds, 0);
    server.set_write_timeout(TimeoutSeconds, 0);
    server.set_keep_alive_timeout(TimeoutSeconds);
    server.set_keep_alive_max_count(KeepAliveRequests);
    server.set_tcp_nodelay(true);
    int listening = -1;
    server.set_socket_options([&listening](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    auto handle = [&service](const httplib::Request& request, httplib::Response& response) {
        service.Handle(request, response);
    };
    server.Get(".*", handle);
    auto refuse = [](const httplib::Request&, httplib::Response& response) {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        response.set_content("only GET and HEAD are answered\n", "text/plain; charset=utf-8");
    };
    server.Post(".*", refuse);
    server.Put(".*", refuse);
    server.Patch(".*", refuse);
    server.Delete(".*", refuse);
    server.Options(".*", refuse);
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                      httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // A request the library could not read: the connection is not worth keeping.
        response.set_header("Connection", "close");
        const std::string text = response.status == 414   ? "request line too long\n"
                                 : response.status == 413 ? "request body too large\n"
                                 : response.status == 404 ? "no such path; the page at / names the paths\n"
                                                          : "bad request\n";
        response.set_content(text, "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("internal error\n", "text/plain; charset=utf-8");
    });
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_header("Date", HttpDate(NowUtcJulianDay()));
    });
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        RequestBytesLeft = RequestBudget;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger(
        [&service](const httplib::Request&, const httplib::Response& response) { service.Count(response.status); });

    // The library resolves the name too, but says nothing of why it failed.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (const int failure = getaddrinfo(options.Host.c_str(), nullptr, &hints, &found); failure != 0) {
        errors.Write("moonkepler-tle: cannot listen on " + AddressText(options.Host, options.Port) + ": " +
                     gai_strerror(failure) + "\n");
        return ExitCannotServe;
    }
    freeaddrinfo(found);
    errno = 0;
    const int port = options.Port == 0 ? server.bind_to_any_port(options.Host)
                                       : (server.bind_to_port(options.Host, options.Port) ? options.Port : -1);
    if (port < 0 || listening < 0) {
        const int code = errno;
        errors.Write("moonkepler-tle: cannot listen on " + AddressText(options.Host, options.Port) + ": " +
                     (code != 0 ? std::strerror(code) : "no such address") + "\n");
        return ExitCannotServe;
    }
    // cpp-httplib listens with a backlog of 5; hundreds of clients connecting
    // at once need more (listen again on a listening socket sets it anew).
    ::listen(listening, ListenBacklog);
    errors.Write("moonkepler-tle: serving on http://" + AddressText(options.Host, port) + "/\n");

    std::atomic<bool> signalled{false}, returned{false};
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        // A signal before listen_after_bind runs finds nothing to stop yet.
        while (!returned) {
            server.stop();
            // The listening socket is closed now: no new connection takes a
            // number of these, and one that a finished connection left is
            // at worst no socket (ENOTSOCK).
            {
                std::lock_guard<std::mutex> lock(OpenMutex);
                for (const int socket : OpenConnections) shutdown(socket, SHUT_RDWR);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    server.listen_after_bind();
    returned = true;
    const bool stoppedBySignal = signalled;  // read before the waiter is woken
    if (!stoppedBySignal) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (!stoppedBySignal) {
        errors.Write("moonkepler-tle: serving on " + AddressText(options.Host, port) + " stopped unasked\n");
        return ExitCannotServe;
    }
    return ExitOk;
}

}  // namespace tle
