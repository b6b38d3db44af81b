// moonkepler-tle serve run as a process on a free loopback port: every form
// fetched with curl and read back by python3-sgp4 and by check, against the
// sets fit writes for the same spans; one fit per span, however many ask;
// validators and 304; hostile requests over raw sockets; the cache folder;
// the stop on SIGTERM and SIGINT; bad command lines.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "tests/ProcessRunner.h"

namespace {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

// A running `moonkepler-tle serve`, stopped by SIGTERM when it goes.
class ServeProcess {
public:
    ServeProcess(const std::string& directory, std::vector<std::string> options,
                 const std::string& listen = "127.0.0.1:0")
        : errorPath_(directory + "/serve-errors-" + std::to_string(++Started) + ".txt")
    {
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(125);
            const int err = open(errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = open((errorPath_ + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || out < 0) _exit(125);
            dup2(err, 2);
            dup2(out, 1);
            alarm(600);  // never outlives a broken test
            std::vector<std::string> arguments{TleExecutable, "serve", "--listen", listen};
            arguments.insert(arguments.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& a : arguments) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(TleExecutable.c_str(), argv.data());
            _exit(127);
        }
        // The line it prints once it listens names the port.
        const std::string announce =
            "moonkepler-tle: serving on http://" + listen.substr(0, listen.rfind(':')) + ":";
        for (int i = 0; i < 1000 && Port == 0; ++i) {
            const std::string errors = ReadFile(errorPath_);
            const std::size_t at = errors.find(announce);
            if (at != std::string::npos && errors.find("/\n", at) != std::string::npos) {
                Port = std::atoi(errors.c_str() + at + announce.size());
                break;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("serve ended before listening: " + errors);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (Port == 0) throw std::runtime_error("serve did not listen within 10 s");
    }
    ~ServeProcess()
    {
        if (pid_ > 0) Stop(SIGTERM);
    }
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    // Sends the signal and returns the exit status (128 + signal when
    // killed; -1 when it did not end within 10 s, then it is killed).
    int Stop(int signal)
    {
        kill(pid_, signal);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }
    std::string Errors() const { return ReadFile(errorPath_); }
    // The server's peak resident memory (VmHWM), kB.
    long PeakMemoryKb() const
    {
        const std::string status = ReadFile("/proc/" + std::to_string(pid_) + "/status");
        const std::size_t at = status.find("VmHWM:");
        return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
    }

    int Port = 0;

private:
    static inline int Started = 0;
    std::string errorPath_;
    pid_t pid_ = -1;
};

// A loopback connection to the server.
class Connection {
public:
    // receiveBuffer > 0: that small a receive buffer, so that an answer
    // larger than it stays half sent while the client does not read.
    explicit Connection(int port, int receiveBuffer = 0)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ >= 0 && receiveBuffer > 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to the server");
    }
    ~Connection()
    {
        if (fd_ >= 0) close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Everything until the server closes, or until `seconds` pass, or (when
    // `whole` is set) until one answer with its Content-Length has come.
    std::string ReadToEnd(int seconds, bool& closed, bool whole = true)
    {
        std::string bytes;
        closed = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return bytes;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return bytes;
            char buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed = true;
                return bytes;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            const std::size_t head = bytes.find("\r\n\r\n");
            const std::size_t length = bytes.find("Content-Length: ");
            if (whole && head != std::string::npos && length != std::string::npos && length < head &&
                bytes.size() >= head + 4 + std::stoul(bytes.substr(length + 16)))
                return bytes;
        }
    }
    // At most `most` bytes, waiting a second for them.
    std::string ReadSome(std::size_t most)
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return "";
        std::string bytes(most, '\0');
        const ssize_t n = recv(fd_, bytes.data(), most, 0);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }
    // Closes with a reset instead of an orderly end.
    void Reset()
    {
        const linger abort{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct HttpAnswer {
    int Status = 0;  // 0: no answer
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
    std::string Header(const std::string& name) const
    {
        const auto at = Headers.find(name);
        return at == Headers.end() ? "" : at->second;
    }
};

HttpAnswer ParseAnswer(const std::string& bytes)
{
    HttpAnswer answer;
    const std::size_t head = bytes.find("\r\n\r\n");
    if (bytes.compare(0, 9, "HTTP/1.1 ") != 0 || head == std::string::npos) return answer;
    answer.Status = std::atoi(bytes.c_str() + 9);
    std::istringstream lines(bytes.substr(0, head));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        answer.Headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    answer.Body = bytes.substr(head + 4);
    return answer;
}

// One request on its own connection (closed after the answer).
HttpAnswer Request(int port, const std::string& method, const std::string& target,
                   const std::vector<std::string>& headers = {})
{
    Connection connection(port);
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& h : headers) request += h + "\r\n";
    connection.Send(request + "\r\n");
    bool closed = false;
    return ParseAnswer(connection.ReadToEnd(20, closed));
}

HttpAnswer Get(int port, const std::string& target, const std::vector<std::string>& headers = {})
{
    return Request(port, "GET", target, headers);
}

// A counter of /healthz.
long Counter(int port, const std::string& name)
{
    const HttpAnswer health = Get(port, "/healthz");
    const std::string key = "\"" + name + "\":";
    const std::size_t at = health.Body.find(key);
    if (health.Status != 200 || at == std::string::npos) return -1;
    return std::atol(health.Body.c_str() + at + key.size());
}

// An answer's text is one line of printable ASCII.
bool OnePlainLine(const std::string& body)
{
    if (body.empty() || body.back() != '\n') return false;
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c < 0x20 || c >= 0x7f) return false;
    }
    return true;
}

std::string HttpDateOf(int year, int month, int day)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    const std::time_t t = timegm(&parts);
    gmtime_r(&t, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

class Serve : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        return RunProcess(TleExecutable, arguments, "", directory_.Path());
    }
    std::string File(const std::string& name) const { return directory_.File(name); }
    const std::string& Directory() const { return directory_.Path(); }

    // curl's fetch of the URL into a file; returns "STATUS CONTENT-TYPE".
    std::string Fetch(int port, const std::string& target, const std::string& file)
    {
        const ProcessResult curl =
            RunProcess("/usr/bin/curl", {"-sS", "-o", File(file), "-w", "%{http_code} %{content_type}",
                                         "http://127.0.0.1:" + std::to_string(port) + target},
                       "", Directory());
        EXPECT_EQ(curl.ExitStatus, 0) << "curl is needed for this test: " << curl.Errors;
        return curl.Output;
    }

private:
    TemporaryDirectory directory_;
};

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

// Validators and caching headers, and a 304 for a tag the client holds.
TEST_F(Serve, AnswersCarryValidatorsAndNotModified)
{
    ServeProcess server(Directory(), {"--span", "7d"});
    const HttpAnswer first = Get(server.Port, "/moon.tle?at=2025-03-10T12:00");
    ASSERT_EQ(first.Status, 200);
    // 7-day spans from 1 January: the tenth starts on 5 March.
    EXPECT_EQ(first.Body.rfind("MOON 2025-03-05 +7d\n", 0), 0u) << first.Body;
    EXPECT_NE(first.Body.find("MOON 2025-03-12 +7d\n"), std::string::npos) << first.Body;
    EXPECT_EQ(first.Header("last-modified"), HttpDateOf(2025, 3, 5));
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
        const HttpAnswer answer = Get(server.Port, "/moon.tle?at=2025-03-10T12:00", {"If-None-Match: " + value});
        EXPECT_EQ(answer.Status, c.Status) << value;
        EXPECT_EQ(answer.Header("etag"), etag) << value;
        EXPECT_EQ(answer.Body.empty(), c.Status == 304) << value;
    }
    // Without If-None-Match, If-Modified-Since: not modified since the span began.
    struct Since {
        std::string Date;
        int Status;
    };
    const Since sinces[] = {
        {HttpDateOf(2025, 3, 5), 304},
        {HttpDateOf(2025, 3, 9), 304},
        {HttpDateOf(2025, 3, 4), 200},
        {"yesterday", 200},
    };
    for (const Since& c : sinces) {
        const HttpAnswer answer =
            Get(server.Port, "/moon.tle?at=2025-03-10T12:00", {"If-Modified-Since: " + c.Date});
        EXPECT_EQ(answer.Status, c.Status) << c.Date;
    }
    // If-None-Match decides over If-Modified-Since.
    EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10T12:00",
                  {"If-None-Match: \"0000000000000000\"", "If-Modified-Since: " + HttpDateOf(2025, 3, 9)})
                  .Status,
              200);
    EXPECT_EQ(Counter(server.Port, "not_modified"), 6);

    // Another form of the same sets has a tag of its own.
    EXPECT_NE(Get(server.Port, "/moon.2le?at=2025-03-10T12:00").Header("etag"), etag);

    // The live answer may be kept until its span ends, never longer.
    const HttpAnswer live = Get(server.Port, "/moon.json");
    ASSERT_EQ(live.Status, 200);
    const std::string control = live.Header("cache-control");
    ASSERT_EQ(control.rfind("public, max-age=", 0), 0u) << control;
    EXPECT_LE(std::atol(control.c_str() + 16), 7L * 86400);
    EXPECT_FALSE(live.Header("last-modified").empty());
    EXPECT_FALSE(live.Header("date").empty());

    // HEAD: the headers alone.
    const HttpAnswer head = Request(server.Port, "HEAD", "/moon.tle?at=2025-03-10T12:00");
    EXPECT_EQ(head.Status, 200);
    EXPECT_EQ(head.Header("etag"), etag);
    EXPECT_TRUE(head.Body.empty());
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
                             "MOON 2025-01-15 +1d", "largest error", "<img src=\"moon.svg?at=2025-01-15T06%3A00\""}) {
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

// --cache-dir: the sets are written there and read back by the next server
// instead of fitted; a damaged file is fitted again and replaced.
TEST_F(Serve, CacheFolderKeepsTheSetsAcrossRestarts)
{
    const std::string folder = File("cache");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = "/moon.json?at=2025-03-10T12:00";
    std::string json, tle;
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        json = Get(server.Port, target).Body;
        tle = Get(server.Port, "/moon.tle?at=2025-03-10T12:00").Body;
        EXPECT_EQ(Counter(server.Port, "fits"), 2);
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    for (const char* name : {"moon-2025-03-10+1d-99999-elp.sets", "moon-2025-03-10+1d-99999-elp.json",
                             "moon-2025-03-11+1d-99999-elp.sets", "moon-2025-03-11+1d-99999-elp.json"}) {
        EXPECT_TRUE(FileExists(folder + "/" + name)) << name;
    }
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        EXPECT_EQ(Get(server.Port, target).Body, json);
        EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10T12:00").Body, tle);
        EXPECT_EQ(Counter(server.Port, "fits"), 0);
        EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 2);
    }
    WriteFile(folder + "/moon-2025-03-11+1d-99999-elp.sets", "1 99999U garbage\n");
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        EXPECT_EQ(Get(server.Port, "/moon.tle?at=2025-03-10T12:00").Body, tle);
        EXPECT_EQ(Counter(server.Port, "fits"), 1);
        EXPECT_EQ(Counter(server.Port, "cache_folder_reads"), 1);
    }
    EXPECT_NE(ReadFile(folder + "/moon-2025-03-11+1d-99999-elp.sets").find("MOON 2025-03-11 +1d"), std::string::npos);

    // A file that cannot be written (a folder in its place) is counted, and
    // the sets are served all the same.
    ASSERT_EQ(mkdir((folder + "/moon-2025-04-01+1d-99999-elp.json").c_str(), 0755), 0);
    {
        ServeProcess server(Directory(), {"--cache-dir", folder});
        EXPECT_EQ(Get(server.Port, "/moon.json?at=2025-04-01").Status, 200);
        EXPECT_EQ(Counter(server.Port, "cache_folder_write_failures"), 1);
    }

    // A cache folder that is none is refused at the start.
    const ProcessResult missing = Run({"serve", "--listen", "127.0.0.1:0", "--cache-dir", File("none")});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_EQ(missing.Errors, "moonkepler-tle: --cache-dir " + File("none") + ": not a folder\n");
}

// SIGTERM ends connections kept alive at once (cpp-httplib alone waits out
// their idle time), and the server exits 0.
TEST_F(Serve, StopsAtOnceWithConnectionsKeptAlive)
{
    ServeProcess server(Directory(), {});
    std::vector<std::unique_ptr<Connection>> kept;
    for (int i = 0; i < 20; ++i) {
        kept.push_back(std::make_unique<Connection>(server.Port));
        kept.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        bool closed = false;
        ASSERT_EQ(ParseAnswer(kept.back()->ReadToEnd(10, closed)).Status, 200);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// IPv6 loopback, where the machine has it.
TEST_F(Serve, ListensOnIpv6Loopback)
{
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ipv6 = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    if (!ipv6) GTEST_SKIP() << "no IPv6 loopback";
    ServeProcess server(Directory(), {}, "[::1]:0");
    const ProcessResult curl = RunProcess(
        "/usr/bin/curl", {"-sS", "-g", "-w", " %{http_code}", "http://[::1]:" + std::to_string(server.Port) + "/healthz"},
        "", Directory());
    EXPECT_EQ(curl.ExitStatus, 0) << curl.Errors;
    EXPECT_EQ(curl.Output.substr(curl.Output.size() - 4), " 200") << curl.Output;
}

// Bad command lines exit 2 with one line; an address in use exits 4.
TEST_F(Serve, BadCommandLinesAndAnAddressInUse)
{
    struct Case {
        std::vector<std::string> Arguments;
        const char* Message;
    };
    const Case cases[] = {
        {{"serve", "2025"}, "serve takes no arguments"},
        {{"serve", "--listen", "127.0.0.1"}, "option --listen '127.0.0.1'"},
        {{"serve", "--listen", "127.0.0.1:65536"}, "port 0 to 65535"},
        {{"serve", "--listen", ":8080"}, "option --listen"},
        {{"serve", "--span", "0"}, "the span is a number of days (N or Nd, 1 to 31) or hours (Nh, 1 to 744)"},
        {{"serve", "--span", "month"}, "the span is a number of days (N or Nd, 1 to 31) or hours (Nh, 1 to 744)"},
        {{"serve", "--span", "32d"}, "the span is a number of days (N or Nd, 1 to 31) or hours (Nh, 1 to 744)"},
        {{"serve", "--number", "100000"}, "the catalogue number is 0 to 99999"},
        {{"serve", "--cache-dir", ""}, "needs a folder name"},
        {{"serve", "--format", "tle"}, "option --format does not apply to serve"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2) << c.Message;
        EXPECT_EQ(result.Errors.rfind("moonkepler-tle: ", 0), 0u) << result.Errors;
        EXPECT_NE(Lines(result.Errors).at(0).find(c.Message), std::string::npos) << result.Errors;
    }

    // A port another socket listens on.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const ProcessResult busy = Run({"serve", "--listen", "127.0.0.1:" + port});
    close(holder);
    EXPECT_EQ(busy.ExitStatus, 5);
    EXPECT_EQ(busy.Errors, "moonkepler-tle: cannot listen on 127.0.0.1:" + port + ": Address already in use\n");
}

}  // namespace
