/*
 * Starts the server as a child process, learns its port from the line it prints, and speaks HTTP
 * to it over plain sockets or through curl. Port is set before the ServeProcess constructor
 * returns, so a test can pass it straight on. Request opens a Connection, sends the text and hands
 * the bytes it reads to ParseAnswer; Get and Counter build on it. Tests that need a slow, partial
 * or broken-off exchange drive a Connection themselves. The Serve fixture owns the temporary
 * directory in which its commands run.
 */
#pragma once
// The fixture of the moonkepler-tle serve process tests (Serve): the server
// run on a free loopback port, raw connections and their answers, curl's
// fetch, the counters of /healthz.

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

namespace serve_test {

const std::string TleExecutable = MOONKEPLER_TLE_EXE;

// Splits at "\n" and keeps a "\r" before it. A final newline adds no empty line: "a\n\nb\n" gives
// "a", "" and "b".
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Joins the half-open range [from, to), cut off at the end of the list, with a newline after each
// line including the last.
inline std::string JoinLines(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

// A running `moonkepler-tle serve`, stopped by SIGTERM when it goes.
class ServeProcess {
public:
    // The directory should be an absolute path: the child opens errorPath_ after its chdir, while
    // the parent reads the same path from its own working directory.
    ServeProcess(const std::string& directory, std::vector<std::string> options,
                 const std::string& listen = "127.0.0.1:0")
        : errorPath_(directory + "/serve-errors-" + std::to_string(++Started) + ".txt")
    {
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // The child leaves by _exit, not exit, so that it neither runs the parent's exit
            // handlers nor flushes the parent's copied stdio buffers a second time.
            if (chdir(directory.c_str()) != 0) _exit(125);
            const int err = open(errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = open((errorPath_ + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || out < 0) _exit(125);
            dup2(err, 2);
            dup2(out, 1);
            // A pending alarm survives execv, so it still ends the server when the test process
            // dies without stopping it.
            alarm(600);  // never outlives a broken test
            std::vector<std::string> arguments{TleExecutable, "serve", "--listen", listen};
            arguments.insert(arguments.end(), options.begin(), options.end());
            // argv only points into the strings of arguments, which therefore must not change
            // between here and execv.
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
            // The port is read only once the closing "/\n" is there too; from a half-written line
            // ending in ":54" a port 54321 would come out as 54.
            if (at != std::string::npos && errors.find("/\n", at) != std::string::npos) {
                Port = std::atoi(errors.c_str() + at + announce.size());
                break;
            }
            int status = 0;
            // A server that exits early, say over a bad option, is reported at once with its error
            // text instead of after the full wait. This waitpid also reaps it, so pid_ is cleared.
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
        // After Stop pid_ is -1, and kill(-1, ...) would signal every process the user may signal,
        // hence the test.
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
            // WNOHANG returns at once while the server still runs, so 1000 rounds of 10 ms make up
            // the 10 s limit. Clearing pid_ after reaping matters because the system may give the
            // number to another process.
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
    pid_t Pid() const { return pid_; }
    // The server's peak resident memory (VmHWM), kB.
    long PeakMemoryKb() const
    {
        // Ask before Stop: once the process is reaped its /proc entry is gone. Gives -1 when the
        // VmHWM line is not found.
        const std::string status = ReadFile("/proc/" + std::to_string(pid_) + "/status");
        const std::size_t at = status.find("VmHWM:");
        return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
    }

    int Port = 0;

private:
    // Numbers the error files, so that several servers started in one directory by the same test
    // program do not overwrite each other's output.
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
        // Set before connect, because the receive window is negotiated from the buffer size during
        // the handshake.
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
            // send may take only part of the bytes, so the loop goes on from the first unsent one.
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would kill the test.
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
        // One deadline covers all the reads, so a server that trickles bytes cannot stretch the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // Leaves before poll could be given a negative timeout, which would mean waiting
            // without limit.
            if (left.count() <= 0) return bytes;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return bytes;
            char buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            // An orderly end and a receive error such as a reset both count as closed; running out
            // of time leaves closed false.
            if (n <= 0) {
                closed = true;
                return bytes;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            const std::size_t head = bytes.find("\r\n\r\n");
            const std::size_t length = bytes.find("Content-Length: ");
            // The length counts only if it stands before the blank line, not in the body. With the
            // blank line at 80 and "Content-Length: 5", the answer is whole at 80 + 4 + 5 = 89
            // bytes. Without such a header, reading goes on until the close or the deadline.
            if (whole && head != std::string::npos && length != std::string::npos && length < head &&
                bytes.size() >= head + 4 + std::stoul(bytes.substr(length + 16)))
                return bytes;
        }
    }
    // At most `most` bytes, waiting a second for them.
    std::string ReadSome(std::size_t most)
    {
        pollfd p{fd_, POLLIN, 0};
        // An empty result can mean a timeout, a close or an error; use ReadToEnd where the
        // difference matters.
        if (poll(&p, 1, 1000) <= 0) return "";
        std::string bytes(most, '\0');
        const ssize_t n = recv(fd_, bytes.data(), most, 0);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }
    // Ends the sending side (a half close): the server reads the end.
    void EndSending() { shutdown(fd_, SHUT_WR); }
    // Closes with a reset instead of an orderly end.
    void Reset()
    {
        // Lingering switched on with a time of 0 makes close drop unsent data and send a reset.
        const linger abort{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        close(fd_);
        // Keeps the destructor from closing the number again, which by then may belong to another
        // descriptor.
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct HttpAnswer {
    int Status = 0;  // 0: no answer
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
    // The name must be given in lower case, as ParseAnswer stores it. A missing header and an
    // empty value both give "".
    std::string Header(const std::string& name) const
    {
        const auto at = Headers.find(name);
        return at == Headers.end() ? "" : at->second;
    }
};

inline HttpAnswer ParseAnswer(const std::string& bytes)
{
    HttpAnswer answer;
    const std::size_t head = bytes.find("\r\n\r\n");
    // Empty, cut-off or non-HTTP/1.1 bytes return here with Status still 0.
    if (bytes.compare(0, 9, "HTTP/1.1 ") != 0 || head == std::string::npos) return answer;
    // The status code starts right after the nine characters of "HTTP/1.1 "; atoi stops at the
    // blank behind it, so "HTTP/1.1 404 Not Found" gives 404.
    answer.Status = std::atoi(bytes.c_str() + 9);
    std::istringstream lines(bytes.substr(0, head));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // tolower is undefined for negative values other than EOF, hence the cast through unsigned
        // char.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // "Content-Type: text/plain" is stored as "content-type" with "text/plain". If a header is
        // repeated, the last one wins.
        answer.Headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    answer.Body = bytes.substr(head + 4);
    return answer;
}

// One request on its own connection (closed after the answer).
inline HttpAnswer Request(int port, const std::string& method, const std::string& target,
                          const std::vector<std::string>& headers = {})
{
    Connection connection(port);
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& h : headers) request += h + "\r\n";
    // The added empty line ends the headers. The result of Send is not looked at: a server may
    // answer and close before it has read everything, and that answer is still wanted.
    connection.Send(request + "\r\n");
    bool closed = false;
    return ParseAnswer(connection.ReadToEnd(20, closed));
}

inline HttpAnswer Get(int port, const std::string& target, const std::vector<std::string>& headers = {})
{
    return Request(port, "GET", target, headers);
}

// A counter of /healthz.
inline long Counter(int port, const std::string& name)
{
    const HttpAnswer health = Get(port, "/healthz");
    // The quotes and the colon make the whole name match, not the tail of a longer one. A number
    // must follow the colon; a missing counter or a status other than 200 gives -1.
    const std::string key = "\"" + name + "\":";
    const std::size_t at = health.Body.find(key);
    if (health.Status != 200 || at == std::string::npos) return -1;
    return std::atol(health.Body.c_str() + at + key.size());
}

// An answer's text is one line of printable ASCII.
inline bool OnePlainLine(const std::string& body)
{
    if (body.empty() || body.back() != '\n') return false;
    // Stops before the final newline; an earlier one is below 0x20 and fails, which is what limits
    // the text to one line. A lone "\n" passes.
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c < 0x20 || c >= 0x7f) return false;
    }
    return true;
}

// Midnight UTC of the day in the HTTP date form: 2026, 1, 1 gives "Thu, 01 Jan 2026 00:00:00 GMT".
inline std::string HttpDateOf(int year, int month, int day)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    // timegm reads the parts as UTC, where mktime would apply the machine's time zone. The way
    // back through gmtime_r fills in the weekday that %a prints.
    const std::time_t t = timegm(&parts);
    gmtime_r(&t, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Each test gets its own fixture object and so its own directory. A ServeProcess local to the test
// body is stopped before that directory is removed.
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
        // The body goes to the file, so standard output holds only the -w text. Without -f, curl
        // also exits with 0 for answers such as 404; the caller checks the status in the returned
        // string.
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

}  // namespace serve_test
