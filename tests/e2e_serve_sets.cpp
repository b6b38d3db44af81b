// moonkepler-tle serve's sets: every form is what fit writes for the same
// spans, the schedule follows the year, one fit per span however many ask,
// the spans memory keeps.
#include <string>
#include <vector>

#include "tests/ServeTest.h"

namespace {

using namespace serve_test;

// The sets for 2025-01-15 06:00 UTC are those of the spans 2025-01-15 +1d
// and 2025-01-16 +1d, numbered 15 and 16 in the year as in January alone:
// every form is what `fit 2025 1 --span 1` writes for them, read back alike
// by python3-sgp4 (the reference) and by check.
TEST_F(Serve, EveryFormIsTheSetsFitWritesForTheSameSpans)
{
    ServeProcess server(Directory(), {});
    const std::string at = "?at=2025-01-15T06:00";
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

    const ProcessResult tle = Run({"fit", "2025", "1", "--span", "1"});
    const ProcessResult amsat = Run({"fit", "2025", "1", "--span", "1", "--format", "amsat"});
    const ProcessResult json = Run({"fit", "2025", "1", "--span", "1", "--format", "json"});
    ASSERT_EQ(tle.ExitStatus, 0) << tle.Errors;
    ASSERT_EQ(amsat.ExitStatus, 0) << amsat.Errors;
    ASSERT_EQ(json.ExitStatus, 0) << json.Errors;
    WriteFile(File("fit.tle"), tle.Output);
    WriteFile(File("fit.json"), json.Output);

    // The two-line forms byte for byte: sets 15 and 16 are lines 43 to 48.
    const std::vector<std::string> tleLines = Lines(tle.Output);
    EXPECT_EQ(ReadFile(File("moon.tle")), JoinLines(tleLines, 42, 48));
    EXPECT_EQ(ReadFile(File("gp.tle")), JoinLines(tleLines, 42, 48));
    EXPECT_EQ(ReadFile(File("gp.3le")), JoinLines(tleLines, 42, 48));
    const std::string twoLine = JoinLines(tleLines, 43, 45) + JoinLines(tleLines, 46, 48);
    EXPECT_EQ(ReadFile(File("moon.2le")), twoLine);
    EXPECT_EQ(ReadFile(File("gp.2le")), twoLine);
    // AMSAT: 13 lines and an empty one a set.
    EXPECT_EQ(ReadFile(File("moon.amsat")), JoinLines(Lines(amsat.Output), 14 * 14, 16 * 14));

    // check reads every form back with the figures fit printed for the two
    // spans: two-line digits for the two-line forms and XML, full precision
    // for JSON, CSV and KVN.
    const std::vector<std::string> tleSummary = Lines(tle.Errors);
    const std::vector<std::string> fullSummary = Lines(json.Errors);
    ASSERT_GE(tleSummary.size(), 17u);
    ASSERT_GE(fullSummary.size(), 17u);
    const std::string printedRows = tleSummary[0] + "\n" + JoinLines(tleSummary, 15, 17);
    const std::string fullRows = fullSummary[0] + "\n" + JoinLines(fullSummary, 15, 17);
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
    // Day) between each fetched form and fit's sets 15 and 16.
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
        "    return [s for s in sets if s[1] in (15, 16)]\n"
        "printed, full = pick(tle(sys.argv[1] + '/fit.tle')), pick(read['json'](sys.argv[1] + '/fit.json'))\n"
        "for name, kind, reference in [('moon.tle', 'tle', printed), ('moon.2le', 'tle', printed),\n"
        "        ('gp.2le', 'tle', printed), ('moon.xml', 'xml', printed), ('gp.xml', 'xml', printed),\n"
        "        ('moon.json', 'json', full), ('gp.json', 'json', full), ('moon.csv', 'csv', full),\n"
        "        ('gp.csv', 'csv', full)]:\n"
        "    sets = read[kind](sys.argv[1] + '/' + name)\n"
        "    worst = max(abs(x - y) for a, b in zip(sets, reference) for x, y in zip(a, b))\n"
        "    print(name, len(sets), len(reference), worst)\n";
    WriteFile(File("read.py"), script);
    const ProcessResult read = RunProcess("/usr/bin/python3", {File("read.py"), Directory()}, "", Directory());
    ASSERT_EQ(read.ExitStatus, 0) << "python3-sgp4 is needed as the reference: " << read.Errors;
    const std::vector<std::string> rows = Lines(read.Output);
    ASSERT_EQ(rows.size(), 9u) << read.Output;
    for (const std::string& row : rows) {
        std::istringstream fields(row);
        std::string name;
        int count = 0, referenceCount = 0;
        double worst = 1.0;
        fields >> name >> count >> referenceCount >> worst;
        EXPECT_EQ(count, 2) << row;
        EXPECT_EQ(referenceCount, 2) << row;
        // The same digits; the epoch's two parts add to a day count whose
        // last bits may differ.
        EXPECT_LT(worst, 1e-8) << row;
    }
}

// The schedule: spans from 1 January 0h UTC, the year's last one cut at its
// end, then the next year's first; as fit makes them, byte for byte.
TEST_F(Serve, SpansFollowTheYearAsFitMakesThem)
{
    ServeProcess daily(Directory(), {});
    ServeProcess weekly(Directory(), {"--span", "7d"});
    ServeProcess monthly(Directory(), {"--span", "31"});
    ServeProcess halfDaily(Directory(), {"--span", "12h"});
    ServeProcess hourly(Directory(), {"--span", "1h"});
    struct Case {
        const ServeProcess& Server;
        const char* At;
        const char* Current;
        const char* Next;
    };
    const Case cases[] = {
        {daily, "2025-12-31T23:59:59", "MOON 2025-12-31 +1d", "MOON 2026-01-01 +1d"},
        {daily, "2460676.5", "MOON 2025-01-01 +1d", "MOON 2025-01-02 +1d"},
        {daily, "2024-02-29T12:00", "MOON 2024-02-29 +1d", "MOON 2024-03-01 +1d"},
        {weekly, "2025-12-24", "MOON 2025-12-24 +7d", "MOON 2025-12-31 +1d"},
        {weekly, "2025-12-23T23:59", "MOON 2025-12-17 +7d", "MOON 2025-12-24 +7d"},
        {weekly, "2024-12-31T12:00", "MOON 2024-12-30 +2d", "MOON 2025-01-01 +7d"},
        {monthly, "2025-02-15", "MOON 2025-02-01 +31d", "MOON 2025-03-04 +31d"},
        {monthly, "2025-12-30", "MOON 2025-12-08 +24d", "MOON 2026-01-01 +31d"},
        {halfDaily, "2025-03-01T13", "MOON 2025-03-01T12 +12h", "MOON 2025-03-02T00 +12h"},
        {halfDaily, "2025-12-31T12", "MOON 2025-12-31T12 +12h", "MOON 2026-01-01T00 +12h"},
        {halfDaily, "2025-03-01T11:59:59", "MOON 2025-03-01T00 +12h", "MOON 2025-03-01T12 +12h"},
        // Each hour its own set, whatever hour of the day it starts at.
        {hourly, "2025-03-10T00:30", "MOON 2025-03-10T00 +1h", "MOON 2025-03-10T01 +1h"},
        {hourly, "2025-03-10T01:30", "MOON 2025-03-10T01 +1h", "MOON 2025-03-10T02 +1h"},
        {hourly, "2025-03-10T05:10", "MOON 2025-03-10T05 +1h", "MOON 2025-03-10T06 +1h"},
        {hourly, "2025-03-10T13", "MOON 2025-03-10T13 +1h", "MOON 2025-03-10T14 +1h"},
        {hourly, "2025-03-10T23:59", "MOON 2025-03-10T23 +1h", "MOON 2025-03-11T00 +1h"},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = Get(c.Server.Port, std::string("/moon.tle?at=") + c.At);
        ASSERT_EQ(answer.Status, 200) << c.At << ": " << answer.Body;
        const std::vector<std::string> lines = Lines(answer.Body);
        ASSERT_EQ(lines.size(), 6u) << c.At;
        EXPECT_EQ(lines[0], c.Current) << c.At;
        EXPECT_EQ(lines[3], c.Next) << c.At;
    }

    // The year's last weekly set and the next year's first, as fit writes them.
    const ProcessResult year = Run({"fit", "2025", "--span", "7"});
    const ProcessResult next = Run({"fit", "2026", "1", "--span", "7"});
    ASSERT_EQ(year.ExitStatus, 0) << year.Errors;
    ASSERT_EQ(next.ExitStatus, 0) << next.Errors;
    const std::vector<std::string> yearLines = Lines(year.Output);
    ASSERT_EQ(yearLines.size(), 53u * 3);
    EXPECT_EQ(Get(weekly.Port, "/moon.tle?at=2025-12-31T06:00").Body,
              JoinLines(yearLines, 52 * 3, 53 * 3) + JoinLines(Lines(next.Output), 0, 3));

    // Twelve-hour sets as fit makes them for the year, numbered by their
    // place in it: 2025-03-01T12 is the 120th.
    const ProcessResult halves = Run({"fit", "2025", "--span", "12h"});
    ASSERT_EQ(halves.ExitStatus, 0) << halves.Errors;
    const std::vector<std::string> halfLines = Lines(halves.Output);
    ASSERT_EQ(halfLines.size(), 730u * 3);
    EXPECT_EQ(Get(halfDaily.Port, "/moon.tle?at=2025-03-01T13").Body, JoinLines(halfLines, 119 * 3, 121 * 3));
}

// Sixteen clients asking at once for a span never asked for wait for one
// fit of it and of the next span; asking again fits nothing.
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
    EXPECT_EQ(answers[0].Body.rfind("MOON 2025-03-10 +1d\n", 0), 0u) << answers[0].Body;
    EXPECT_EQ(Counter(server.Port, "fits"), fitsBefore + 2);
    EXPECT_EQ(Counter(server.Port, "answers_made"), 1);
    EXPECT_EQ(Counter(server.Port, "cache_hits"), hitsBefore + 15);

    // Every other form of the same instant comes from the same fits.
    for (const char* target : {"/moon.json?at=2025-03-10T12:00", "/moon.xml?at=2025-03-10T18:00",
                               "/gp.php?CATNR=99999&at=2025-03-10"}) {
        EXPECT_EQ(Get(server.Port, target).Status, 200) << target;
    }
    EXPECT_EQ(Counter(server.Port, "fits"), fitsBefore + 2);

    // The live answer makes the next span's answer ahead of need.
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
    ServeProcess server(Directory(), {"--cache-dir", folder, "--span", "7d"});
    for (const char* target : {"/moon.tle?at=2070-01-01", "/moon.amsat?at=1950-06-01", "/gp.php?CATNR=99999&at=2057-01-02",
                               "/moon.2le?at=1956-12-31T23:00"}) {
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

// Memory keeps the 64 spans used last: after 70 days asked for one by one,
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
    EXPECT_EQ(Counter(server.Port, "fits"), 71);  // each day and, for the last, the next
    EXPECT_EQ(Counter(server.Port, "spans_in_memory"), 64);
    EXPECT_EQ(Get(server.Port, day(69)).Status, 200);
    EXPECT_EQ(Counter(server.Port, "fits"), 71);
    EXPECT_EQ(Get(server.Port, day(0)).Status, 200);
    EXPECT_EQ(Counter(server.Port, "fits"), 73);
}

}  // namespace
