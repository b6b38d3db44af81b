#include "TextSink.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>
#include <utility>

#include "RuntimeError.h"

namespace app {

std::string RuntimeErrorText(const RuntimeError& error)
{
    return "Runtime error " + std::to_string(error.Code) + " at " + error.Location + ".";
}

void TextSink::WriteLine(std::string_view text)
{
    Write(text);
    Write("\r\n");
}

FileSink::FileSink(int fd, std::string writeLocation)
    : fd_(fd), owned_(false), writeLocation_(std::move(writeLocation))
{
}

FileSink FileSink::Create(const std::string& path, const std::string& createLocation,
                          std::string writeLocation, std::string closeLocation)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw RuntimeError{errno, createLocation};
    FileSink sink(fd, std::move(writeLocation));
    sink.owned_ = true;
    sink.closeLocation_ = std::move(closeLocation);
    return sink;
}

FileSink::FileSink(FileSink&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owned_(std::exchange(other.owned_, false)),
      writeLocation_(std::move(other.writeLocation_)),
      closeLocation_(std::move(other.closeLocation_))
{
}

FileSink::~FileSink()
{
    // Only reached without Close() when the run already stops on an error;
    // the file stays as far as it was written.
    if (owned_ && fd_ >= 0) ::close(fd_);
}

void FileSink::Write(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw RuntimeError{errno, writeLocation_};
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void FileSink::Close()
{
    if (!owned_ || fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    // close() is not retried on EINTR: the descriptor is released either way.
    if (::close(fd) != 0 && errno != EINTR) throw RuntimeError{errno, closeLocation_};
}

namespace {

// The descriptor that a name of an open descriptor stands for (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and
// /proc/PID/fd/N with this process' PID), or -1.
int NamedDescriptor(const std::string& name)
{
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9) continue;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        int fd = 0;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            fd = fd * 10 + (name[i] - '0');
        }
        return fd;
    }
    return -1;
}

// The temporary being written, for the signal handler, which can reach only
// static storage (deliberate global: one write at a time, under the mutex).
std::mutex temporaryMutex;
volatile std::sig_atomic_t temporaryRegistered = 0;
int temporaryDirectory = -1;
char temporaryName[16];
constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
bool handlerInstalled[3];

// Removes the temporary, then lets the signal take its default action.
extern "C" void RemoveTemporaryAndStop(int signal)
{
    if (temporaryRegistered) ::unlinkat(temporaryDirectory, temporaryName, 0);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);  // delivered as the handler returns: the signal is blocked until then
}

// Holds the temporary's name for the handler from creation to rename; the
// handler is installed only for signals whose action is to end the process.
class TemporaryGuard {
public:
    explicit TemporaryGuard(int directory) : lock_(temporaryMutex)
    {
        ::sigemptyset(&signals_);
        for (const int s : CleanedSignals) ::sigaddset(&signals_, s);
        // Blocked from creation to registration, so that no signal finds the
        // file made but not yet known.
        ::pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
        temporaryDirectory = directory;
        for (std::size_t i = 0; i < std::size(CleanedSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = RemoveTemporaryAndStop;
            ::sigemptyset(&action.sa_mask);
            for (const int s : CleanedSignals) ::sigaddset(&action.sa_mask, s);
            ::sigaction(CleanedSignals[i], nullptr, &previous_[i]);
            handlerInstalled[i] = (previous_[i].sa_flags & SA_SIGINFO) == 0 && previous_[i].sa_handler == SIG_DFL;
            if (handlerInstalled[i]) ::sigaction(CleanedSignals[i], &action, nullptr);
        }
    }
    // Called with the file just made (signals still blocked).
    void Register(const char* name)
    {
        std::memcpy(temporaryName, name, sizeof temporaryName);
        temporaryRegistered = 1;
        Unblock();
    }
    void Unblock()
    {
        if (!blocked_) return;
        blocked_ = false;
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }
    ~TemporaryGuard()
    {
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, &signals_, &mask);
        temporaryRegistered = 0;
        for (std::size_t i = 0; i < std::size(CleanedSignals); ++i) {
            if (handlerInstalled[i]) ::sigaction(CleanedSignals[i], &previous_[i], nullptr);
            handlerInstalled[i] = false;
        }
        ::pthread_sigmask(SIG_SETMASK, blocked_ ? &previousMask_ : &mask, nullptr);
    }
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
    sigset_t signals_;
    sigset_t previousMask_;
    bool blocked_ = true;
    struct sigaction previous_[3];
};

// Writes the text to a new file in `target`'s directory, named
// ".mk-XXXXXX" so that it fits wherever the target's name fits, and renames
// it onto the target. `old` is the file replaced (its mode and owner are
// given to the new one), or null for a new file (mode 0666 less the umask).
void ReplaceByRename(const std::string& target, std::string_view text, const std::string& location,
                     const struct stat* old)
{
    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) throw RuntimeError{EISDIR, location};
    const std::string createLocation = "create a file in " + directory;
    const int dir = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw RuntimeError{errno, createLocation};
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    char name[16] = ".mk-XXXXXX";
    int fd = -1;
    try {
        TemporaryGuard guard(dir);
        for (int attempt = 0; fd < 0; ++attempt) {
            for (int i = 4; i < 10; ++i) name[i] = Letters[entropy() % (sizeof Letters - 1)];
            // A replacement is private until it has the old file's mode.
            fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
            if (fd < 0 && (errno != EEXIST || attempt == 100)) throw RuntimeError{errno, createLocation};
        }
        guard.Register(name);
        try {
            FileSink(fd, location).Write(text);
            if (old) {
                // The owner where this process may give it (root; a group
                // of the user's own), then the mode, which chown may clear.
                if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
                    (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
                }
                if (::fchmod(fd, old->st_mode & 07777) != 0) throw RuntimeError{errno, location};
            }
            if (::fsync(fd) != 0) throw RuntimeError{errno, location};
            const int closing = std::exchange(fd, -1);
            if (::close(closing) != 0 && errno != EINTR) throw RuntimeError{errno, location};
            if (::renameat(dir, name, dir, base.c_str()) != 0) throw RuntimeError{errno, location};
        } catch (...) {
            if (fd >= 0) ::close(fd);
            ::unlinkat(dir, name, 0);
            throw;
        }
    } catch (...) {
        ::close(dir);
        throw;
    }
    ::close(dir);
}

}  // namespace

void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location)
{
    // Follows a chain of links to the name at its end, each relative link
    // from its own directory; a name of an open descriptor met on the way
    // (/dev/stdout is a link to /proc/self/fd/1) is written through that
    // descriptor, at its offset or, in append mode, at its end.
    std::string target = path;
    for (int hop = 0;; ++hop) {
        const int named = NamedDescriptor(target);
        if (named >= 0) {
            if (::fcntl(named, F_GETFD) < 0) throw RuntimeError{errno, location};
            FileSink(named, location).Write(text);
            return;
        }
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hop == 40) throw RuntimeError{ELOOP, location};
        std::string points(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t got = ::readlink(target.c_str(), points.data(), points.size());
        if (got < 0) throw RuntimeError{errno, location};
        if (static_cast<std::size_t>(got) == points.size()) throw RuntimeError{ENAMETOOLONG, location};
        points.resize(static_cast<std::size_t>(got));
        const std::size_t slash = target.rfind('/');
        target = points[0] == '/' || slash == std::string::npos ? points : target.substr(0, slash + 1) + points;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) throw RuntimeError{errno, location};
        ReplaceByRename(target, text, location, nullptr);  // a new file (a dangling link's target)
        return;
    }
    if (S_ISREG(st.st_mode)) {
        // Whether this process may write the file is decided as a shell's
        // `>` decides it: by opening it for writing (root may write a 0444
        // file, another user may not).
        int fd;
        do {
            fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) throw RuntimeError{errno, location};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
        } else if (st.st_nlink > 1) {
            // A file with other names is written in place, so that every
            // name sees the new text: not whole-or-nothing (deliberate).
            try {
                if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) throw RuntimeError{errno, location};
                FileSink(fd, location).Write(text);
                if (::fsync(fd) != 0) throw RuntimeError{errno, location};
            } catch (...) {
                ::close(fd);
                throw;
            }
            if (::close(fd) != 0 && errno != EINTR) throw RuntimeError{errno, location};
            return;
        } else {
            ::close(fd);
            ReplaceByRename(target, text, location, &st);
            return;
        }
    }
    // No regular file (a device, a pipe): written in place.
    FileSink sink = FileSink::Create(target, location, location, location);
    sink.Write(text);
    sink.Close();
}

ConsoleInput::ConsoleInput(int fd, std::string readLocation) : fd_(fd), readLocation_(std::move(readLocation)) {}

ConsoleInput::ConsoleInput(std::string_view text)
    : data_(text.data()), size_(static_cast<long>(text.size())), ended_(true)
{
}

int ConsoleInput::Next()
{
    if (position_ == size_) {
        if (ended_) return -1;
        ssize_t got;
        do {
            got = ::read(fd_, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw RuntimeError{errno, readLocation_};
        if (got == 0) {
            ended_ = true;
            return -1;
        }
        size_ = got;
        position_ = 0;
    }
    return static_cast<unsigned char>(data_[position_++]);
}

}  // namespace app
