// moonkepler-tle serve over HTTP: validators and 304, the page, the picture
// and /healthz, hostile and bad requests over raw sockets.
#include <string>
#include <vector>

#include "tests/ServeTest.h"

namespace {

using namespace serve_test;

// Validators and caching headers, and a 304 for a tag the client holds.
TEST_F(Serve, AnswersCarryValidatorsAndNotModified)
{
    ServeProcess server(Directory(), {"--span", "3d"});
    const HttpAnswer first = Get(server.Port, "/moon.tle?at=2025-03-10T00:40");
    ASSERT_EQ(first.Status, 200);
    // One set, for the window from the whole hour of the instant.
    EXPECT_EQ(first.Body.rfind("MOON 2025-03-10 +3d\n", 0), 0u) << first.Body;
    EXPECT_EQ(Lines(first.Body).size(), 3u) << first.Body;
    EXPECT_EQ(first.Header("last-modified"), HttpDateOf(2025, 3, 10));
    EXPECT_EQ(first.Header("cache-control"), "public, max-age=86400");
    const std::string etag = first.Header("etag");
    ASSERT_EQ(etag.size(), 18u) << etag;
    EXPECT_EQ(etag.front(), '"');

    struct Case {
        const char* IfNoneMatch;
        int Status;
    };
    const Case cases[] = {
        {"", 304},  // filled with the tag below
        {"\"0000000000000000\"", 200},
        {"*", 304},
        {"\"0000000000000000\", TAG", 304},
        {"W/TAG", 304},
    };
    for (const Case& c : cases) {
        std::string value = *c.IfNoneMatch == 0 ? etag : c.IfNoneMatch;
        if (const std::size_t tag = value.find("TAG"); tag != std::string::npos) value.replace(tag, 3, etag);
        const HttpAnswer answer = Get(server.Port, "/moon.tle?at=2025-03-10T00:40", {"If-None-Match: " + value});
        EXPECT_EQ(answer.Status, c.Status) << value;
        EXPECT_EQ(answer.Header("etag"), etag) << value;
        EXPECT_EQ(answer.Body.empty(), c.Status == 304) << value;
    }
    // Without If-None-Match, If-Modified-Since: not modified since the window began.
    struct Since {
        std::string Date;
        int Status;
    };
    const Since sinces[] = {
        {HttpDateOf(2025, 3, 10), 304},
        {HttpDateOf(2025, 3, 11), 304},
        {HttpDateOf(2025, 3, 9), 200},
        {"yesterday", 200},
    };
    for (const Since& c : sinces) {
        const HttpAnswer answer =
            Get(server.Port, "/moon.tle?at=2025-03-10T00:40", {"If-Modified-Since: " + c.Date});
        EXPECT_EQ(answer.Status, c.Status) << c.Date;
    }
    // If-None-Match decides over If-Modified-Since.
    EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10T00:40",
                  {"If-None-Match: \"0000000000000000\"", "If-Modified-Since: " + HttpDateOf(2025, 3, 11)})
                  .Status,
              200);
    EXPECT_EQ(Counter(server.Port, "not_modified"), 6);

    // Another form of the same sets has a tag of its own.
    EXPECT_NE(Get(server.Port, "/moon.2le?at=2025-03-10T00:40").Header("etag"), etag);

    // The live answer may be kept until the next whole hour (when the window
    // from that hour is served), never longer.
    const HttpAnswer live = Get(server.Port, "/moon.json");
    ASSERT_EQ(live.Status, 200);
    const std::string control = live.Header("cache-control");
    ASSERT_EQ(control.rfind("public, max-age=", 0), 0u) << control;
    EXPECT_LE(std::atol(control.c_str() + 16), 3600);
    EXPECT_FALSE(live.Header("last-modified").empty());
    EXPECT_FALSE(live.Header("date").empty());

    // HEAD: the headers alone.
    const HttpAnswer head = Request(server.Port, "HEAD", "/moon.tle?at=2025-03-10T00:40");
    EXPECT_EQ(head.Status, 200);
    EXPECT_EQ(head.Header("etag"), etag);
    EXPECT_TRUE(head.Body.empty());
}

// What caches in front rely on: a Range is not served in part under the
// whole body's validators (the whole body, 200, Accept-Ranges: none); no
// answer is compressed, so that the bytes a tag names never depend on the
// client's Accept-Encoding; ?at=now is the live answer, not a fixed
// instant's (whose answer is kept for a day).
TEST_F(Serve, CachesInFrontGetWholePlainBodiesAndLiveAges)
{
    ServeProcess server(Directory(), {"--span", "1h"});
    for (const char* target : {"/moon.json?at=2025-03-10", "/moon.svg?at=2025-03-10", "/?at=2025-03-10"}) {
        const HttpAnswer plain = Get(server.Port, target);
        ASSERT_EQ(plain.Status, 200) << target;
        const struct {
            const char* Header;
        } cases[] = {
            {"Range: bytes=0-5"}, {"Range: bytes=-10"}, {"Range: bytes=0-1,4-9"}, {"Range: bytes=5-1"},
            {"Range: items=0-1"}, {"Range: bytes=99999-"}, {"Accept-Encoding: gzip"},
            {"Accept-Encoding: br, gzip, deflate"}, {"Accept-Encoding: gzip\r\nRange: bytes=1-2"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(target) + " " + c.Header);
            const HttpAnswer answer = Get(server.Port, target, {c.Header});
            EXPECT_EQ(answer.Status, 200);
            EXPECT_EQ(answer.Body, plain.Body);
            EXPECT_EQ(answer.Header("content-encoding"), "");
            EXPECT_EQ(answer.Header("content-range"), "");
            EXPECT_EQ(answer.Header("etag"), plain.Header("etag"));
        }
    }
    EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10").Header("accept-ranges"), "none");

    const HttpAnswer live = Get(server.Port, "/moon.tle");
    const HttpAnswer now = Get(server.Port, "/moon.tle?at=now");
    const HttpAnswer nowCase = Get(server.Port, "/gp.php?CATNR=99999&AT=NOW");
    ASSERT_EQ(live.Status, 200);
    for (const HttpAnswer* answer : {&now, &nowCase}) {
        EXPECT_EQ(answer->Body, live.Body);
        const std::string age = answer->Header("cache-control");
        ASSERT_EQ(age.rfind("public, max-age=", 0), 0u) << age;
        EXPECT_LE(std::atol(age.c_str() + 16), 3600) << age;
    }
}

// A kept-alive connection is not closed after a count of requests: 1,500
// answers in a row on one connection (the library's default closes after
// 5, and a count of 1000 did after the 1000th), each one set, none saying
// Connection: close.
TEST_F(Serve, KeptAliveConnectionsAreNotClosedAfterACount)
{
    ServeProcess server(Directory(), {});
    Connection connection(server.Port);
    const std::string request = "GET /moon.tle HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    int answered = 0;
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(connection.Send(request)) << "request " << i + 1;
        bool closed = false;
        const HttpAnswer answer = ParseAnswer(connection.ReadToEnd(10, closed));
        ASSERT_EQ(answer.Status, 200) << "request " << i + 1 << (closed ? ": closed" : "");
        EXPECT_EQ(answer.Header("connection"), "") << "request " << i + 1;
        EXPECT_EQ(Lines(answer.Body).size(), 3u) << "request " << i + 1;
        ++answered;
    }
    EXPECT_EQ(answered, 1500);
    EXPECT_EQ(Counter(server.Port, "requests"), 1500);
}

// The page names the URLs and shows the set and its error; the picture is
// an SVG document; /healthz is JSON.
TEST_F(Serve, PagePictureAndHealth)
{
    ServeProcess server(Directory(), {});
    const HttpAnswer page = Get(server.Port, "/?at=2025-01-15T06:00");
    ASSERT_EQ(page.Status, 200);
    EXPECT_EQ(page.Header("content-type"), "text/html; charset=utf-8");
    for (const char* text : {"moon.tle?at=2025-01-15T06%3A00", "moon.json", "gp.php?CATNR=99999", "healthz",
                             "MOON 2025-01-15T06 +26h", "largest error", "<img src=\"moon.svg?at=2025-01-15T06%3A00\""}) {
        EXPECT_NE(page.Body.find(text), std::string::npos) << text;
    }
    const HttpAnswer svg = Get(server.Port, "/moon.svg?at=2025-01-15T06:00");
    ASSERT_EQ(svg.Status, 200);
    EXPECT_EQ(svg.Header("content-type"), "image/svg+xml");
    pugi::xml_document picture;
    ASSERT_TRUE(picture.load_string(svg.Body.c_str())) << svg.Body.substr(0, 200);
    EXPECT_STREQ(picture.document_element().name(), "svg");
    const HttpAnswer health = Get(server.Port, "/healthz");
    EXPECT_EQ(health.Status, 200);
    EXPECT_EQ(health.Header("content-type"), "application/json");
    EXPECT_EQ(health.Body.rfind("{\"status\":\"ok\",\"requests\":", 0), 0u) << health.Body;
}

// Hostile and bad requests each get their status and one plain line (or
// are dropped), and the server goes on answering.
TEST_F(Serve, BadAndHostileRequestsGetTheirStatus)
{
    ServeProcess server(Directory(), {});
    struct Case {
        const char* What;
        std::string Request;  // raw bytes
        int Status;
        const char* BodyHas;  // in the one-line answer, "" for any
    };
    const std::string end = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const Case cases[] = {
        {"request line too long", "GET /" + std::string(9000, 'a') + end, 414, ""},
        {"header too long", "GET /moon.tle HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", 400, ""},
        {"dot segments", "GET /../../etc/passwd" + end, 404, "no such path"},
        {"encoded dot segments", "GET /%2e%2e/%2e%2e/etc/passwd" + end, 404, "no such path"},
        {"dot segments after a path", "GET /moon.tle/..%2f..%2fetc%2fpasswd" + end, 404, ""},
        {"dot segment to a path", "GET /x/../moon.tle" + end, 404, ""},
        {"another case", "GET /MOON.TLE" + end, 404, ""},
        {"unknown query key", "GET /moon.tle?foo=1" + end, 400, "unknown query key 'foo'"},
        {"repeated query key", "GET /moon.tle?at=2025-01-01&AT=2025-01-02" + end, 400, "given twice"},
        {"repeated FORMAT", "GET /gp.php?CATNR=99999&FORMAT=TLE&FORMAT=JSON" + end, 400, "given twice"},
        {"key on healthz", "GET /healthz?x" + end, 400, "takes none"},
        {"unknown FORMAT", "GET /gp.php?CATNR=99999&FORMAT=YAML" + end, 400, "FORMAT 'YAML' is none of"},
        {"no CATNR", "GET /gp.php?FORMAT=TLE" + end, 400, "needs CATNR=99999"},
        {"CATNR not a number", "GET /gp.php?CATNR=9x" + end, 400, "CATNR '9x'"},
        {"another CATNR", "GET /gp.php?CATNR=25544&FORMAT=TLE" + end, 200, "No GP data found"},
        {"bad instant", "GET /moon.tle?at=tomorrow" + end, 400, "at: bad instant 'tomorrow'"},
        {"non-UTF-8 instant", "GET /moon.tle?at=%ff%fe%00" + end, 400, "'\\xff\\xfe\\x00'"},
        {"non-UTF-8 path", "GET /\xff\xfe" + end, 404, ""},
        {"two-line year", "GET /moon.tle?at=2057-06-01" + end, 400, "1957 to 2056"},
        {"AMSAT year", "GET /moon.amsat?at=1956-12-31T23:00" + end, 400, "1957 to 2056"},
        {"instant beyond 9999", "GET /moon.xml?at=9000000" + end, 400, "years 1 to 9999"},
        {"POST", "POST /moon.tle HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc", 405, ""},
        {"large body", "POST /moon.tle HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'a'),
         413, ""},
        {"no request line", std::string("\x01\x02 nonsense\r\n\r\n"), 400, ""},
    };
    for (const Case& c : cases) {
        Connection connection(server.Port);
        connection.Send(c.Request);
        bool closed = false;
        const HttpAnswer answer = ParseAnswer(connection.ReadToEnd(10, closed));
        EXPECT_EQ(answer.Status, c.Status) << c.What;
        EXPECT_TRUE(OnePlainLine(answer.Body)) << c.What << ": " << answer.Body;
        EXPECT_NE(answer.Body.find(c.BodyHas), std::string::npos) << c.What << ": " << answer.Body;
        EXPECT_EQ(answer.Header("content-type"), "text/plain; charset=utf-8") << c.What;
    }
    // Beyond 2056 the other forms carry the set.
    EXPECT_EQ(Get(server.Port, "/moon.xml?at=2057-06-01").Status, 200);
    EXPECT_EQ(Get(server.Port, "/moon.json?at=1950-06-01").Status, 200);

    // Headers of a legal length are read up to 64 KiB a request; beyond, the
    // connection is dropped, however much a client sends (cpp-httplib alone
    // would keep every line: 50 MB of them made its memory grow by 100 MB).
    auto headers = [](int count) {
        std::string many = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        for (int i = 0; i < count; ++i) many += "X-" + std::to_string(i) + ": " + std::string(100, 'b') + "\r\n";
        return many;
    };
    {
        Connection connection(server.Port);
        connection.Send(headers(400) + "\r\n");
        bool closed = false;
        EXPECT_EQ(ParseAnswer(connection.ReadToEnd(10, closed)).Status, 200);
    }
    const long peakBefore = server.PeakMemoryKb();
    ASSERT_GT(peakBefore, 0);
    {
        Connection connection(server.Port);
        const std::string block = headers(10000).substr(50);
        bool sending = connection.Send(headers(1));
        for (int i = 0; i < 45 && sending; ++i) sending = connection.Send(block);
        bool closed = false;
        const std::string answer = connection.ReadToEnd(10, closed, false);
        EXPECT_TRUE(closed || !sending);
        EXPECT_TRUE(answer.empty() || ParseAnswer(answer).Status == 400) << answer.substr(0, 100);
    }
    EXPECT_LT(server.PeakMemoryKb() - peakBefore, 20000) << "kB";

    // A client that sends half a request and stalls is dropped after the
    // read timeout (5 s); others are answered meanwhile.
    const auto start = std::chrono::steady_clock::now();
    Connection stalled(server.Port);
    stalled.Send("GET /moon.tle HTTP/1.1\r\nHost: x\r\n");
    EXPECT_EQ(Get(server.Port, "/healthz").Status, 200);
    bool closed = false;
    const std::string stalledAnswer = stalled.ReadToEnd(15, closed, false);
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
    if (!stalledAnswer.empty()) {
        EXPECT_EQ(ParseAnswer(stalledAnswer).Status, 400);
    }

    // Clients that go away in the middle of an answer (a small receive
    // buffer, twenty pictures asked for at once, a reset after the first
    // bytes) leave the server answering.
    for (int i = 0; i < 10; ++i) {
        Connection gone(server.Port, 2048);
        std::string pictures;
        for (int k = 0; k < 20; ++k) pictures += "GET /moon.svg?at=2025-01-15 HTTP/1.1\r\nHost: x\r\n\r\n";
        gone.Send(pictures);
        EXPECT_EQ(gone.ReadSome(100).rfind("HTTP/1.1 200", 0), 0u);
        gone.Reset();
    }
    EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-01-15").Status, 200);
    EXPECT_GE(Counter(server.Port, "bad_requests"), 14);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

// The request reader under mutated requests (a fixed seed, so that a failure
// repeats): bytes flipped, cut, doubled, line ends and NULs put in, numbers
// made huge or negative. Each is sent and the sending ended (a half close),
// so that a request cut short is read to its end at once. Every one gets a
// status line of the client's fault or a success, or a close; none a 5xx;
// and the server answers /healthz after them all.
TEST_F(Serve, MutatedRequestsNeverBreakTheServer)
{
    ServeProcess server(Directory(), {});
    const std::vector<std::string> seeds = {
        "GET /moon.tle?at=2025-03-10T12:00 HTTP/1.1\r\nHost: x\r\nIf-None-Match: \"0123456789abcdef\"\r\n\r\n",
        "GET /gp.php?CATNR=99999&FORMAT=JSON HTTP/1.1\r\nHost: x\r\nRange: bytes=0-5\r\nAccept-Encoding: gzip\r\n\r\n",
        "HEAD /moon.xml HTTP/1.0\r\n\r\n",
        "POST /moon.tle HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nabcd",
        "GET /healthz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
    };
    const std::string inserts[] = {"\r\n", "\n", std::string(1, '\0'), " ", ":", "%", "%00", "99999999999999999999",
                                   "-1", "\xff", "?", "&", "=", "\r\n\r\n", "HTTP/1.1"};
    std::uint32_t state = 20251231;
    auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    int answered = 0, dropped = 0;
    for (int n = 0; n < 400; ++n) {
        std::string request = seeds[next(static_cast<std::uint32_t>(seeds.size()))];
        for (std::uint32_t edits = 1 + next(3); edits > 0; --edits) {
            const std::size_t at = next(static_cast<std::uint32_t>(request.size() + 1));
            switch (next(4)) {
            case 0:
                if (at < request.size()) request[at] = static_cast<char>(next(256));
                break;
            case 1: request.resize(at); break;
            case 2: request.insert(at, request.substr(at, next(40))); break;
            default: request.insert(at, inserts[next(std::size(inserts))]); break;
            }
        }
        SCOPED_TRACE(::testing::PrintToString(request));
        Connection connection(server.Port);
        connection.Send(request);
        connection.EndSending();
        bool closed = false;
        const std::string bytes = connection.ReadToEnd(10, closed, false);
        if (bytes.empty()) {
            EXPECT_TRUE(closed);
            ++dropped;
            continue;
        }
        const HttpAnswer answer = ParseAnswer(bytes);
        EXPECT_TRUE(answer.Status >= 200 && answer.Status < 500) << bytes.substr(0, 80);
        ++answered;
    }
    EXPECT_GT(answered, 100);
    EXPECT_EQ(Get(server.Port, "/healthz").Status, 200);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

}  // namespace
