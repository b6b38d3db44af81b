/*
 * Runs an outside tracker through a Python script and serves files to it over loopback.
 * UpdateFromNetwork waits for the script in a time-limited child process and turns its exit status
 * and output into an UpdateResult. StaticHttpServer forks a long-running child whose log file is
 * the only channel back: the constructor polls it for the port, and Requests filters it later. A
 * constructed object therefore has a known port, and Url can be used at once.
 */
#include "tests/Gpredict.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/ProcessRunner.h"

namespace gpredict_test {

namespace {

// The value of key= in a GKeyFile's text, empty when it has none.
std::string KeyValue(const std::string& text, const std::string& key)
{
    // The whole "key=" must open the line, so asking for NAME does not match NICKNAME=. The first
    // match wins, whatever group it stands in.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    }
    return {};
}

}  // namespace

UpdateResult UpdateFromNetwork(const std::string& url, const std::string& workDir, int catalogue)
{
    ProcessOptions options;
    options.TimeoutSeconds = 120;  // the script's own waits end well before
    const ProcessResult run = RunProcess(SYSTEM_PYTHON,
                                         {GPREDICT_UPDATE_SCRIPT, url, workDir, "--catalogue", std::to_string(catalogue)},
                                         "", workDir, options);
    UpdateResult result;
    result.Messages = run.Errors;
    // On failure Stored keeps its false and Set stays empty; the script's own error text comes
    // first in Messages, then the status.
    if (run.ExitStatus != 0) {
        result.Messages += "(" + std::string(GPREDICT_UPDATE_SCRIPT) + " ended with status " +
                           std::to_string(run.ExitStatus) + "; gpredict, xvfb and xdotool are installed by " +
                           "scripts/install-deps test)\n";
        return result;
    }
    result.SatFile = run.Output;
    result.Set = {KeyValue(run.Output, "NAME"), KeyValue(run.Output, "NICKNAME"), KeyValue(run.Output, "TLE1"),
                  KeyValue(run.Output, "TLE2")};
    result.Stored = true;
    return result;
}

StaticHttpServer::StaticHttpServer(const std::string& folder, const std::string& logPath) : logPath_(logPath)
{
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // From here to exec the child leaves only through _exit, which skips the exit handlers and
        // stdio buffers copied from the test process.
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int none = open("/dev/null", O_RDONLY);
        if (log < 0 || none < 0 || chdir(folder.c_str()) != 0) _exit(125);
        dup2(none, 0);
        dup2(log, 1);
        dup2(log, 2);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        // A pending alarm survives exec, so SIGALRM ends the server after ten minutes at the
        // latest.
        alarm(600);
        // -u: the line naming the port is written at once.
        execl(SYSTEM_PYTHON, SYSTEM_PYTHON, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
              folder.c_str(), "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string announce = "Serving HTTP on 127.0.0.1 port ";
    for (int i = 0; i < 1000; ++i) {
        const std::string text = ReadFile(logPath_);
        const std::size_t at = text.find(announce);
        // The space after the number shows that it is complete: a log read while it ends in "port
        // 80" is not taken for port 80 when 8000 is being written.
        if (at != std::string::npos && text.find(" ", at + announce.size()) != std::string::npos) {
            port_ = std::atoi(text.c_str() + at + announce.size());
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has reaped the child, so its pid may be reused and must not be signalled
            // again.
            pid_ = -1;
            throw std::runtime_error("the static server ended before serving: " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A throwing constructor gets no destructor call, so the child is killed and reaped here.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("the static server did not serve within 10 s: " + ReadFile(logPath_));
}

StaticHttpServer::~StaticHttpServer()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // 500 polls of 10 ms give the server about 5 s to end on SIGTERM before SIGKILL; either way it
    // is reaped.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
}

std::string StaticHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::string StaticHttpServer::Requests() const
{
    std::istringstream lines(ReadFile(logPath_));
    std::string requests;
    for (std::string line; std::getline(lines, line);) {
        // The opening quote belongs to the logged request line, so the announcement and other
        // output are left out, as are methods other than GET.
        if (line.find("\"GET ") != std::string::npos) requests += line + "\n";
    }
    return requests;
}

}  // namespace gpredict_test
