// moonkepler-tle serve's sets: every form is what fit writes for the same
// window, windows from the whole hour of the instant, one fit per window
// however many ask, the windows memory keeps.
#include <string>
#include <vector>

#include "tests/ServeTest.h"

namespace {

using namespace serve_test;

// The set for 2025-01-15 06:40 UTC is that of the 26-hour window from
// 06:00: every form is what `fit --from 2025-01-15T06 --span 26h` writes for
// it, read back alike by python3-sgp4 (the reference) and by check.
TEST_F(Serve, EveryFormIsTheSetsFitWritesForTheSameSpans)
{
    ServeProcess server(Directory(), {});
    const std::string at = "?at=2025-01-15T06:40";
    struct Form {
        const char* Target;
        const char* File;
        const char* ContentType;
    };
    const Form forms[] = {
        {"/moon.tle", "moon.tle", "text/plain; charset=utf-8"},
        {"/moon.2le", "moon.2le", "text/plain; charset=utf-8"},
        {"/moon.amsat", "moon.amsat", "text/plain; charset=utf-8"},
        {"/moon.xml", "moon.xml", "application/xml"},
        {"/moon.json", "moon.json", "application/json"},
        {"/moon.csv", "moon.csv", "text/csv"},
        {"/moon.kvn", "moon.kvn", "text/plain; charset=utf-8"},
        {"/gp.php", "gp.tle", "text/plain; charset=utf-8"},
        {"/gp.php", "gp.3le", "text/plain; charset=utf-8"},
        {"/gp.php", "gp.2le", "text/plain; charset=utf-8"},
        {"/gp.php", "gp.xml", "application/xml"},
        {"/gp.php", "gp.kvn", "text/plain; charset=utf-8"},
        {"/gp.php", "gp.json", "application/json"},
        {"/gp.php", "gp.json-pretty", "application/json"},
        {"/gp.php", "gp.csv", "text/csv"},
    };
    for (const Form& form : forms) {
        std::string target = form.Target + at;
        const std::string file = form.File;
        if (file.rfind("gp.", 0) == 0) {
            // FORMAT in the case a tracker happens to write it.
            target += "&CATNR=99999&FORMAT=" + file.substr(3);
        }
        EXPECT_EQ(Fetch(server.Port, target, file), std::string("200 ") + form.ContentType) << target;
    }

    const std::vector<std::string> fit = {"fit", "--from", "2025-01-15T06", "--span", "26h"};
    auto plus = [&fit](const char* format) {
        std::vector<std::string> arguments = fit;
        arguments.insert(arguments.end(), {"--format", format});
        return arguments;
    };
    const ProcessResult tle = Run(fit);
    const ProcessResult amsat = Run(plus("amsat"));
    const ProcessResult json = Run(plus("json"));
    ASSERT_EQ(tle.ExitStatus, 0) << tle.Errors;
    ASSERT_EQ(amsat.ExitStatus, 0) << amsat.Errors;
    ASSERT_EQ(json.ExitStatus, 0) << json.Errors;
    WriteFile(File("fit.tle"), tle.Output);
    WriteFile(File("fit.json"), json.Output);

    // The two-line forms byte for byte: one set, named for its window.
    const std::vector<std::string> tleLines = Lines(tle.Output);
    ASSERT_EQ(tleLines.size(), 3u) << tle.Output;
    EXPECT_EQ(tleLines[0], "MOON 2025-01-15T06 +26h");
    EXPECT_EQ(ReadFile(File("moon.tle")), tle.Output);
    EXPECT_EQ(ReadFile(File("gp.tle")), tle.Output);
    EXPECT_EQ(ReadFile(File("gp.3le")), tle.Output);
    const std::string twoLine = JoinLines(tleLines, 1, 3);
    EXPECT_EQ(ReadFile(File("moon.2le")), twoLine);
    EXPECT_EQ(ReadFile(File("gp.2le")), twoLine);
    EXPECT_EQ(ReadFile(File("moon.amsat")), amsat.Output);

    // check reads every form back with the figures fit printed for the
    // window: two-line digits for the two-line forms and XML, full precision
    // for JSON, CSV and KVN.
    const std::vector<std::string> tleSummary = Lines(tle.Errors);
    const std::vector<std::string> fullSummary = Lines(json.Errors);
    ASSERT_GE(tleSummary.size(), 2u);
    ASSERT_GE(fullSummary.size(), 2u);
    const std::string printedRows = tleSummary[0] + "\n" + JoinLines(tleSummary, 1, 2);
    const std::string fullRows = fullSummary[0] + "\n" + JoinLines(fullSummary, 1, 2);
    // (A two-line set without its name line names no span: check takes seven
    // days from its epoch, so the nameless forms are compared above.)
    for (const char* file : {"moon.tle", "moon.amsat", "moon.xml", "gp.xml"}) {
        const ProcessResult check = Run({"check", File(file)});
        ASSERT_EQ(check.ExitStatus, 0) << file << ": " << check.Errors;
        EXPECT_EQ(check.Output, printedRows) << file;
    }
    for (const char* file : {"moon.json", "moon.csv", "moon.kvn", "gp.json", "gp.json-pretty", "gp.csv", "gp.kvn"}) {
        const ProcessResult check = Run({"check", File(file)});
        ASSERT_EQ(check.ExitStatus, 0) << file << ": " << check.Errors;
        EXPECT_EQ(check.Output, fullRows) << file;
    }

    // python3-sgp4: the largest difference of any element (epoch as a Julian
    // Day) between each fetched form and fit's set.
    const std::string script =
        "import sys, json\n"
        "from sgp4.api import Satrec, WGS72\n"
        "from sgp4 import omm\n"
        "def show(s):\n"
        "    return (s.satnum, s.elnum, s.jdsatepoch + s.jdsatepochF, s.no_kozai, s.ecco, s.inclo, s.nodeo, s.argpo, s.mo)\n"
        "def tle(path):\n"
        "    lines = [l for l in open(path).read().splitlines() if l.startswith(('1 ', '2 '))]\n"
        "    return [show(Satrec.twoline2rv(a, b, WGS72)) for a, b in zip(lines[0::2], lines[1::2])]\n"
        "def fields(records):\n"
        "    sets = []\n"
        "    for f in records:\n"
        "        s = Satrec()\n"
        "        omm.initialize(s, {k: str(v) for k, v in f.items()})\n"
        "        sets.append(show(s))\n"
        "    return sets\n"
        "read = {'tle': tle, 'xml': lambda p: fields(omm.parse_xml(open(p))),\n"
        "        'csv': lambda p: fields(omm.parse_csv(open(p))), 'json': lambda p: fields(json.load(open(p)))}\n"
        "def pick(sets):\n"
        "    return [s for s in sets if s[1] == 1]\n"
        "printed, full = pick(tle(sys.argv[1] + '/fit.tle')), pick(read['json'](sys.argv[1] + '/fit.json'))\n"
        "for name, kind, reference in [('moon.tle', 'tle', printed), ('moon.2le', 'tle', printed),\n"
        "        ('gp.2le', 'tle', printed), ('moon.xml', 'xml', printed), ('gp.xml', 'xml', printed),\n"
        "        ('moon.json', 'json', full), ('gp.json', 'json', full), ('moon.csv', 'csv', full),\n"
        "        ('gp.csv', 'csv', full)]:\n"
        "    sets = read[kind](sys.argv[1] + '/' + name)\n"
        "    worst = max(abs(x - y) for a, b in zip(sets, reference) for x, y in zip(a, b))\n"
        "    print(name, len(sets), len(reference), worst)\n";
    WriteFile(File("read.py"), script);
    const ProcessResult read = RunProcess(SYSTEM_PYTHON, {File("read.py"), Directory()}, "", Directory());
    ASSERT_EQ(read.ExitStatus, 0) << "python3-sgp4 is needed as the reference: " << read.Errors;
    const std::vector<std::string> rows = Lines(read.Output);
    ASSERT_EQ(rows.size(), 9u) << read.Output;
    for (const std::string& row : rows) {
        std::istringstream fields(row);
        std::string name;
        int count = 0, referenceCount = 0;
        double worst = 1.0;
        fields >> name >> count >> referenceCount >> worst;
        EXPECT_EQ(count, 1) << row;
        EXPECT_EQ(referenceCount, 1) << row;
        // The same digits; the epoch's two parts add to a day count whose
        // last bits may differ.
        EXPECT_LT(worst, 1e-8) << row;
    }
}

// The windows: N hours (26 by default, ?hours=N, the server's --span) from
// the whole hour of the instant, however late in the hour, across a year's
// end; named and fitted as fit --from that hour writes them: a whole-day
// window from 0h is named in days, a 1-hour window sampled every half hour.
// A fetch at any moment keeps a set that holds for 25 hours at least.
TEST_F(Serve, WindowsStartAtTheWholeHourOfTheInstant)
{
    ServeProcess standard(Directory(), {});
    ServeProcess hourly(Directory(), {"--span", "1h"});
    struct Case {
        const ServeProcess& Server;
        const char* Query;
        const char* Name;
    };
    const Case cases[] = {
        {standard, "at=2025-03-10T00:00", "MOON 2025-03-10T00 +26h"},
        {standard, "at=2025-03-10T13:59:59", "MOON 2025-03-10T13 +26h"},
        {standard, "at=2025-12-31T23:30", "MOON 2025-12-31T23 +26h"},
        {standard, "at=2460676.5", "MOON 2025-01-01T00 +26h"},
        {standard, "at=2025-03-10T00:10&hours=48", "MOON 2025-03-10 +2d"},
        {standard, "at=2025-03-10T05:10&hours=72", "MOON 2025-03-10T05 +72h"},
        {standard, "at=2025-03-10T05:10&hours=1", "MOON 2025-03-10T05 +1h"},
        {hourly, "at=2025-03-10T01:30", "MOON 2025-03-10T01 +1h"},
        {hourly, "at=2025-03-10T13", "MOON 2025-03-10T13 +1h"},
        {hourly, "at=2025-03-10T13&hours=12", "MOON 2025-03-10T13 +12h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Query);
        const HttpAnswer answer = Get(c.Server.Port, std::string("/moon.tle?") + c.Query);
        ASSERT_EQ(answer.Status, 200) << answer.Body;
        const std::vector<std::string> lines = Lines(answer.Body);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.Name);
        EXPECT_LE(lines[0].size(), 24u);
    }
    const struct {
        const char* Query;
        const char* Message;
    } bad[] = {
        {"hours=0", "hours '0' is not a whole number of hours from 1 to 72"},
        {"hours=73", "hours '73' is not a whole number of hours from 1 to 72"},
        {"hours=1.5", "hours '1.5' is not"},
        {"hours=", "hours '' is not"},
        {"hours=024", "hours '024' is not"},
        {"doppler=2", "doppler '2' is neither 1 nor 0"},
        {"doppler=yes", "doppler 'yes' is neither 1 nor 0"},
    };
    for (const auto& c : bad) {
        const HttpAnswer answer = Get(standard.Port, std::string("/moon.tle?") + c.Query);
        EXPECT_EQ(answer.Status, 400) << c.Query;
        EXPECT_NE(answer.Body.find(c.Message), std::string::npos) << answer.Body;
    }

    const struct {
        std::vector<std::string> Fit;
        const char* Query;
    } same[] = {
        {{"fit", "--from", "2025-12-31T23", "--span", "26h"}, "at=2025-12-31T23:30"},
        {{"fit", "--from", "2025-03-10", "--span", "48h"}, "at=2025-03-10T00:10&hours=48"},
        {{"fit", "--from", "2025-03-10T05", "--span", "1h"}, "at=2025-03-10T05:10&hours=1"},
        // ?doppler=1: fitted on the direction and the range rate, as fit --doppler.
        {{"fit", "--from", "2025-03-10T05", "--span", "26h", "--doppler"}, "at=2025-03-10T05:10&doppler=1"},
        {{"fit", "--from", "2025-03-10T05", "--span", "12h", "--doppler"}, "at=2025-03-10T05:10&hours=12&doppler=1"},
        {{"fit", "--from", "2025-03-10T05", "--span", "26h"}, "at=2025-03-10T05:10&doppler=0"},
    };
    for (const auto& c : same) {
        SCOPED_TRACE(c.Query);
        const ProcessResult fit = Run(c.Fit);
        ASSERT_EQ(fit.ExitStatus, 0) << fit.Errors;
        EXPECT_EQ(Get(standard.Port, std::string("/moon.tle?") + c.Query).Body, fit.Output);
    }
}

// Sixteen clients asking at once for a window never asked for wait for one
// fit of it; asking again, in any form or later in the hour, fits nothing.
TEST_F(Serve, ASpanIsFittedOnceHoweverManyAsk)
{
    ServeProcess server(Directory(), {});
    const long fitsBefore = Counter(server.Port, "fits");
    const long hitsBefore = Counter(server.Port, "cache_hits");
    ASSERT_GE(fitsBefore, 0);
    std::vector<HttpAnswer> answers(16);
    std::vector<std::thread> clients;
    for (HttpAnswer& answer : answers)
        clients.emplace_back([&answer, &server] { answer = Get(server.Port, "/moon.tle?at=2025-03-10T12:00"); });
    for (std::thread& client : clients) client.join();
    for (const HttpAnswer& answer : answers) {
        EXPECT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Body, answers[0].Body);
        EXPECT_EQ(answer.Header("etag"), answers[0].Header("etag"));
    }
    EXPECT_EQ(answers[0].Body.rfind("MOON 2025-03-10T12 +26h\n", 0), 0u) << answers[0].Body;
    EXPECT_EQ(Counter(server.Port, "fits"), fitsBefore + 1);
    EXPECT_EQ(Counter(server.Port, "answers_made"), 1);
    EXPECT_EQ(Counter(server.Port, "cache_hits"), hitsBefore + 15);

    // Every other form of the same instant comes from the same fits.
    for (const char* target : {"/moon.json?at=2025-03-10T12:00", "/moon.xml?at=2025-03-10T12:30",
                               "/gp.php?CATNR=99999&at=2025-03-10T12:59:59"}) {
        EXPECT_EQ(Get(server.Port, target).Status, 200) << target;
    }
    EXPECT_EQ(Counter(server.Port, "fits"), fitsBefore + 1);

    // The live answer makes the next hour's answer ahead of need.
    EXPECT_EQ(Get(server.Port, "/moon.tle").Status, 200);
    long prefetches = 0;
    for (int i = 0; i < 500 && prefetches < 1; ++i) {
        prefetches = Counter(server.Port, "prefetches");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(prefetches, 1);
    EXPECT_EQ(server.Stop(SIGINT), 0) << server.Errors();
}

// A refused request fits nothing and writes nothing: an instant a two-line
// form cannot carry is refused before its spans are fitted. A flood of
// distinct instants (300 at once, each a fit nobody asked for) is answered
// or told to ask again (503 with Retry-After) while the fits wait in their
// bounded queue, and /healthz and cached answers are served meanwhile.
TEST_F(Serve, RefusedRequestsFitNothingAndFloodsWaitInABoundedQueue)
{
    const std::string folder = File("cache");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ServeProcess server(Directory(), {"--cache-dir", folder, "--span", "3d"});
    // The last: a window from 2056 reaching into 2057.
    for (const char* target : {"/moon.tle?at=2070-01-01", "/moon.amsat?at=1950-06-01", "/gp.php?CATNR=99999&at=2057-01-02",
                               "/moon.2le?at=1956-12-31T23:00", "/moon.tle?at=2056-12-31&hours=25"}) {
        EXPECT_EQ(Get(server.Port, target).Status, 400) << target;
    }
    EXPECT_EQ(Counter(server.Port, "fits"), 0);
    EXPECT_EQ(RunProcess("/bin/ls", {"-A", folder}, "", Directory()).Output, "");

    const HttpAnswer cached = Get(server.Port, "/moon.tle?at=2025-03-10");
    ASSERT_EQ(cached.Status, 200);
    std::vector<HttpAnswer> answers(300);
    std::vector<std::thread> clients;
    for (std::size_t k = 0; k < answers.size(); ++k) {
        clients.emplace_back([&answers, &server, k] {
            answers[k] = Get(server.Port, "/moon.xml?at=" + std::to_string(2460000 + 7 * static_cast<int>(k)));
        });
    }
    EXPECT_EQ(Get(server.Port, "/healthz").Status, 200);
    EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10").Body, cached.Body);
    for (std::thread& client : clients) client.join();
    for (const HttpAnswer& answer : answers) {
        EXPECT_TRUE(answer.Status == 200 || (answer.Status == 503 && answer.Header("retry-after") == "1"))
            << answer.Status << " " << answer.Body;
    }
    EXPECT_EQ(Get(server.Port, "/moon.xml?at=2460000").Status, 200);
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
}

// Memory keeps the 64 windows used last: after 70 days asked for one by one,
// the first is fitted again, the last is not.
TEST_F(Serve, MemoryKeepsTheSpansUsedLast)
{
    ServeProcess server(Directory(), {});
    auto day = [](int k) {
        char at[32];
        std::snprintf(at, sizeof at, "/moon.tle?at=%.1f", 2460676.5 + k + 0.5);  // 2025-01-01 + k, noon
        return std::string(at);
    };
    for (int k = 0; k < 70; ++k) ASSERT_EQ(Get(server.Port, day(k)).Status, 200) << k;
    EXPECT_EQ(Counter(server.Port, "fits"), 70);  // each window once
    // The bound is in bytes (48 MiB): 70 answers with their pictures fit in it.
    EXPECT_EQ(Counter(server.Port, "spans_in_memory"), 70);
    const long bytes = Counter(server.Port, "bytes_in_memory");
    EXPECT_GT(bytes, 70 * 8 * 1024);
    EXPECT_LT(bytes, 48L << 20);
    EXPECT_EQ(Get(server.Port, day(69)).Status, 200);
    EXPECT_EQ(Get(server.Port, day(0)).Status, 200);
    EXPECT_EQ(Counter(server.Port, "fits"), 70);
}

}  // namespace
