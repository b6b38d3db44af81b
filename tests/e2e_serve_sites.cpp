// moonkepler-tle serve's sets for stations: ?site= gives what fit --site writes for the centre of the station's
// cell, stations of one cell share one fit, bad stations are refused before anything is fitted, the picture is
// drawn from the station asked, and the page's form leads to the URL that names the station.
#include <string>
#include <vector>

#include "tests/ServeTest.h"

namespace {

using namespace serve_test;

struct StationCase {
    const char* Site;    // as asked
    const char* Centre;  // its cell's centre (0.125 deg rows, 500 m bands)
    const char* At;
    const char* From;    // the window's whole hour
    int Hours;
    bool Doppler;
};

// Rows of 0.125 deg; longitude cells of 0.125 deg below 60 deg, 0.25 from
// 60 deg, 0.5 from 75.5 deg, wider near the pole; longitudes of any turn.
const StationCase StationCases[] = {
    {"52.2,0.1,30", "52.1875,0.0625,250", "2025-01-15T06:40", "2025-01-15T06", 26, false},
    {"52.2,0.1,30", "52.1875,0.0625,250", "2025-01-15T06:40", "2025-01-15T06", 12, true},
    {"-77.8,166.7", "-77.8125,166.75,250", "2046-02-10T13:05", "2046-02-10T13", 12, false},
    {"19.8,-155.5,4200", "19.8125,-155.4375,4250", "2046-02-10T00:00", "2046-02-10T00", 24, true},
    {"64.1,338.1,50", "64.0625,-21.875,250", "2026-12-31T23:59", "2026-12-31T23", 26, false},
};

TEST_F(Serve, StationSetsAreWhatFitWritesForTheCellCentre)
{
    ServeProcess server(Directory(), {});
    for (const StationCase& c : StationCases) {
        const std::string query = std::string("?site=") + c.Site + "&at=" + c.At + "&hours=" + std::to_string(c.Hours) +
                                  (c.Doppler ? "&doppler=1" : "");
        std::vector<std::string> fit = {"fit", "--from", c.From, "--span", std::to_string(c.Hours) + "h", "--site",
                                        c.Centre};
        if (c.Doppler) fit.push_back("--doppler");
        const ProcessResult tle = Run(fit);
        ASSERT_EQ(tle.ExitStatus, 0) << tle.Errors;
        fit.insert(fit.end(), {"--format", "json"});
        const ProcessResult json = Run(fit);
        ASSERT_EQ(json.ExitStatus, 0) << json.Errors;
        const HttpAnswer served = Get(server.Port, "/moon.tle" + query);
        EXPECT_EQ(served.Status, 200) << query << served.Body;
        EXPECT_EQ(served.Body, tle.Output) << query;
        EXPECT_LE(Lines(served.Body).at(0).size(), 24u);
        EXPECT_EQ(Get(server.Port, "/gp.php" + query + "&CATNR=99999&FORMAT=TLE").Body, tle.Output) << query;
        // Full precision: fit --format json.
        EXPECT_EQ(Get(server.Port, "/moon.json" + query).Body, json.Output) << query;
    }
    // The station sets differ from the geocentric one of the same window.
    EXPECT_NE(Get(server.Port, "/moon.tle?at=2025-01-15T06:40").Body,
              Get(server.Port, "/moon.tle?at=2025-01-15T06:40&site=52.2,0.1,30").Body);
}

TEST_F(Serve, StationsOfOneCellShareOneFit)
{
    ServeProcess server(Directory(), {});
    const std::string at = "&at=2025-03-01T10:00";
    const std::string first = Get(server.Port, "/moon.tle?site=52.2,0.1,30" + at).Body;
    ASSERT_EQ(Counter(server.Port, "fits"), 1);
    // Anywhere in 52.125..52.25 N, 0..0.125 E, 0..500 m; 240 E is -120.
    for (const char* site : {"52.126,0.001", "52.249,0.124,499", "52.1875,-359.9375,250"})
        EXPECT_EQ(Get(server.Port, std::string("/moon.tle?site=") + site + at).Body, first) << site;
    EXPECT_EQ(Counter(server.Port, "fits"), 1);
    // Over the edges: other cells.
    for (const char* site : {"52.251,0.1", "52.2,0.126", "52.2,0.1,501"})
        EXPECT_NE(Get(server.Port, std::string("/moon.tle?site=") + site + at).Body, first) << site;
    EXPECT_EQ(Counter(server.Port, "fits"), 4);
    EXPECT_GT(Counter(server.Port, "bytes_in_memory"), 0);
}

// Refused as the command line refuses --site and --frequency, with one plain
// line, before anything is fitted.
TEST_F(Serve, BadStationsAreRefusedAndFitNothing)
{
    ServeProcess server(Directory(), {"--cache-dir", "."});
    struct Refused {
        const char* Target;
        const char* Says;
    };
    const Refused cases[] = {
        {"/moon.tle?site=91,0", "site: '91,0': latitude 91 deg is outside -90 ... 90"},
        {"/moon.tle?site=abc", "site: 'abc' is not LAT,LON[,HEIGHT_M]"},
        {"/moon.tle?site=52,0,20000", "height"},
        {"/moon.tle?site=52,0&site=53,0", "given twice"},
        {"/gp.php?CATNR=99999&site=52,,0", "site:"},
        {"/moon.tle?site=52,0&frequency=10368", "unknown query key 'frequency'"},
        {"/moon.svg?site=52,0&frequency=0", "frequency: '0' MHz: must be above 0"},
        {"/moon.svg?frequency=10368", "needs a site"},
        {"/moon.tle?site=52,0&at=2070-01-01", "two-line"},
        {"/?lat=91&lon=0", "latitude 91 deg"},
        {"/?lat=52", "the form needs the latitude and the longitude"},
    };
    for (const Refused& c : cases) {
        const HttpAnswer answer = Get(server.Port, c.Target);
        EXPECT_EQ(answer.Status, 400) << c.Target;
        EXPECT_TRUE(OnePlainLine(answer.Body)) << c.Target << ": " << answer.Body;
        EXPECT_NE(answer.Body.find(c.Says), std::string::npos) << c.Target << ": " << answer.Body;
    }
    EXPECT_EQ(Counter(server.Port, "fits"), 0);
    EXPECT_EQ(Counter(server.Port, "answers_made"), 0);
}

TEST_F(Serve, StationPictureIsDrawnFromTheStationAsked)
{
    ServeProcess server(Directory(), {});
    const HttpAnswer svg = Get(server.Port, "/moon.svg?site=52.2,0.1,30&frequency=10368&at=2025-03-01T10:00");
    ASSERT_EQ(svg.Status, 200) << svg.Body;
    EXPECT_EQ(svg.Header("content-type"), "image/svg+xml");
    EXPECT_NE(svg.Body.find("The Moon from 52.2\xC2\xB0N 0.1\xC2\xB0" "E, 30 m"), std::string::npos);
    EXPECT_NE(svg.Body.find("10368 MHz"), std::string::npos);
    EXPECT_FALSE(svg.Header("etag").empty());
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(svg.Body.c_str()));
    // Another station of the same cell: its own picture, the same set.
    const HttpAnswer other = Get(server.Port, "/moon.svg?site=52.19,0.1,30&at=2025-03-01T10:00");
    EXPECT_NE(other.Body.find("The Moon from 52.19\xC2\xB0N"), std::string::npos);
    EXPECT_EQ(Counter(server.Port, "fits"), 1);
}

// The form (no script) sends lat, lon, height, frequency and doppler; the
// page answers with the address that names the station, and there gives the
// URL to paste, the set that URL serves, the Moon's passes and the picture.
TEST_F(Serve, PageFormLeadsToTheStationUrlAndItsSet)
{
    ServeProcess server(Directory(), {});
    const HttpAnswer form = Get(server.Port, "/");
    EXPECT_NE(form.Body.find("<form method=\"get\" action=\"/\">"), std::string::npos);
    for (const char* field : {"name=\"lat\"", "name=\"lon\"", "name=\"height\"", "name=\"frequency\"", "name=\"doppler\""})
        EXPECT_NE(form.Body.find(field), std::string::npos) << field;
    EXPECT_NE(form.Body.find("href=\"healthz\""), std::string::npos);

    const HttpAnswer sent =
        Get(server.Port, "/?lat=52.2&lon=0.1&height=30&frequency=10368&doppler=1&at=2025-03-01T10%3A00");
    ASSERT_EQ(sent.Status, 303) << sent.Body;
    const std::string to = "/?site=52.2,0.1,30&frequency=10368&doppler=1&at=2025-03-01T10%3A00";
    EXPECT_EQ(sent.Header("location"), to);
    const HttpAnswer page = Get(server.Port, to);
    ASSERT_EQ(page.Status, 200) << page.Body;
    // The authority is the request's Host header (the test's client sends 127.0.0.1).
    const std::string url = "http://127.0.0.1/moon.tle?at=2025-03-01T10%3A00&amp;doppler=1&amp;site=52.2,0.1,30";
    EXPECT_NE(page.Body.find("<code id=\"url\">" + url + "</code>"), std::string::npos) << page.Body;
    const HttpAnswer set = Get(server.Port, "/moon.tle?at=2025-03-01T10%3A00&doppler=1&site=52.2,0.1,30");
    ASSERT_EQ(set.Status, 200);
    EXPECT_NE(page.Body.find("<pre id=\"set\">" + set.Body + "</pre>"), std::string::npos) << page.Body;
    EXPECT_NE(page.Body.find("<ul id=\"passes\">\n<li>"), std::string::npos);
    EXPECT_NE(page.Body.find("src=\"moon.svg?at=2025-03-01T10%3A00&amp;doppler=1&amp;site=52.2,0.1,30&amp;frequency=10368\""),
              std::string::npos);
    EXPECT_NE(page.Body.find("--site 52.1875,0.0625,250 --doppler"), std::string::npos);
}

}  // namespace

namespace {

using namespace serve_test;

// Headless Chromium fills in the form (tests/browser_form.py, the DevTools
// protocol on a pipe), presses its button, reads the URL the page it is led
// to gives and the set it shows, then loads that URL: the set it reads there
// is the one served, and the one the page showed.
TEST_F(Serve, RenderPageFormInChromiumLeadsToTheStationSet)
{
    ServeProcess server(Directory(), {});
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port);
    const std::string browser = File("browser");
    ASSERT_EQ(RunProcess("/bin/mkdir", {"-p", browser}, "", Directory()).ExitStatus, 0);
    ProcessResult run;
    for (int attempt = 1; attempt <= 3; ++attempt) {  // a browser start can fail for passing reasons (a busy machine)
        ProcessOptions options;
        options.TimeoutSeconds = 120;
        run = RunProcess(SYSTEM_PYTHON,
                         {BROWSER_FORM_SCRIPT, "/usr/bin/chromium", browser, base + "/?at=2025-03-01T10%3A00", "52.2",
                          "0.1", "30", "10368", "1"},
                         "", Directory(), options);
        if (run.ExitStatus == 0) break;
    }
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors << ReadFile(browser + "/browser-errors.txt");
    EXPECT_EQ(ReadFile(browser + "/location.txt"),
              base + "/?site=52.2,0.1,30&frequency=10368&doppler=1&at=2025-03-01T10%3A00");
    const std::string url = ReadFile(browser + "/url.txt");
    EXPECT_EQ(url, base + "/moon.tle?at=2025-03-01T10%3A00&doppler=1&site=52.2,0.1,30");
    const std::string served = Get(server.Port, url.substr(base.size())).Body;
    ASSERT_EQ(Lines(served).size(), 3u) << served;
    EXPECT_EQ(ReadFile(browser + "/shown.txt"), served);
    EXPECT_EQ(ReadFile(browser + "/read.txt"), served);
    // The set fitted for that station's cell, with the range rate.
    const ProcessResult fit =
        Run({"fit", "--from", "2025-03-01T10", "--span", "26h", "--site", "52.1875,0.0625,250", "--doppler"});
    EXPECT_EQ(served, fit.Output);
}

}  // namespace
