// The whole-file writer: links and descriptor names followed, a temporary renamed into place, removed on signals.
#include "io/TextSink.h"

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

#include "io/RuntimeError.h"

namespace io {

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

// The temporaries being written, for the signal handler, which can reach
// only static storage (deliberate global: a few slots, taken and given back
// under the mutex; the handler reads a slot only while it is marked used).
struct TemporarySlot {
    volatile std::sig_atomic_t Used = 0;
    int Directory = -1;
    char Name[16] = {};
};
std::mutex temporaryMutex;
TemporarySlot temporarySlots[8];
int temporariesOpen = 0;  // under the mutex
constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
bool handlerInstalled[3];
struct sigaction previousActions[3];

// Removes the temporaries, then lets the signal take its default action.
extern "C" void RemoveTemporaryAndStop(int signal)
{
    for (const TemporarySlot& slot : temporarySlots)
        if (slot.Used) ::unlinkat(slot.Directory, slot.Name, 0);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);  // delivered as the handler returns: the signal is blocked until then
}

sigset_t CleanedSignalSet()
{
    sigset_t signals;
    ::sigemptyset(&signals);
    for (const int s : CleanedSignals) ::sigaddset(&signals, s);
    return signals;
}

// Makes ".mk-XXXXXX" in the directory and registers it for the handler,
// with the signals blocked from creation to registration, so that no signal
// finds the file made but not yet known. The handler is installed while any
// temporary is open, only for signals whose action is to end the process.
// Returns the descriptor; `slot` is the slot taken.
int CreateTemporary(int directory, mode_t mode, const std::string& createLocation, int& slot)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const sigset_t signals = CleanedSignalSet();
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &signals, &previousMask);
    std::lock_guard<std::mutex> lock(temporaryMutex);
    slot = -1;
    for (int i = 0; i < static_cast<int>(std::size(temporarySlots)) && slot < 0; ++i)
        if (!temporarySlots[i].Used) slot = i;
    if (slot < 0) {
        ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        throw RuntimeError{EMFILE, createLocation};
    }
    std::random_device entropy;
    char name[16] = ".mk-XXXXXX";
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        for (int i = 4; i < 10; ++i) name[i] = Letters[entropy() % (sizeof Letters - 1)];
        fd = ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            const int code = errno;
            ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
            throw RuntimeError{code, createLocation};
        }
    }
    TemporarySlot& taken = temporarySlots[slot];
    taken.Directory = directory;
    std::memcpy(taken.Name, name, sizeof taken.Name);
    taken.Used = 1;
    if (temporariesOpen++ == 0) {
        for (std::size_t i = 0; i < std::size(CleanedSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = RemoveTemporaryAndStop;
            action.sa_mask = signals;
            ::sigaction(CleanedSignals[i], nullptr, &previousActions[i]);
            handlerInstalled[i] =
                (previousActions[i].sa_flags & SA_SIGINFO) == 0 && previousActions[i].sa_handler == SIG_DFL;
            if (handlerInstalled[i]) ::sigaction(CleanedSignals[i], &action, nullptr);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return fd;
}

// Gives the slot back (the temporary has been renamed or removed).
void ReleaseTemporary(int slot)
{
    const sigset_t signals = CleanedSignalSet();
    sigset_t previousMask;
    ::pthread_sigmask(SIG_BLOCK, &signals, &previousMask);
    {
        std::lock_guard<std::mutex> lock(temporaryMutex);
        temporarySlots[slot].Used = 0;
        if (--temporariesOpen == 0) {
            for (std::size_t i = 0; i < std::size(CleanedSignals); ++i) {
                if (handlerInstalled[i]) ::sigaction(CleanedSignals[i], &previousActions[i], nullptr);
                handlerInstalled[i] = false;
            }
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

}  // namespace

WholeFileWriter::WholeFileWriter(const std::string& path, std::string location) : location_(std::move(location))
{
    // Follows a chain of links to the name at its end, each relative link
    // from its own directory; a name of an open descriptor met on the way
    // (/dev/stdout is a link to /proc/self/fd/1) is written through that
    // descriptor, at its offset or, in append mode, at its end.
    std::string target = path;
    for (int hop = 0;; ++hop) {
        const int named = NamedDescriptor(target);
        if (named >= 0) {
            if (::fcntl(named, F_GETFD) < 0) throw RuntimeError{errno, location_};
            fd_ = named;
            mode_ = Mode::Descriptor;
            return;
        }
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hop == 40) throw RuntimeError{ELOOP, location_};
        std::string points(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t got = ::readlink(target.c_str(), points.data(), points.size());
        if (got < 0) throw RuntimeError{errno, location_};
        if (static_cast<std::size_t>(got) == points.size()) throw RuntimeError{ENAMETOOLONG, location_};
        points.resize(static_cast<std::size_t>(got));
        const std::size_t slash = target.rfind('/');
        target = points[0] == '/' || slash == std::string::npos ? points : target.substr(0, slash + 1) + points;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) throw RuntimeError{errno, location_};
        OpenReplacement(target, nullptr);  // a new file (a dangling link's target)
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
        if (fd < 0) throw RuntimeError{errno, location_};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
        } else if (st.st_nlink > 1) {
            // A file with other names is written in place, so that every
            // name sees the new text: not whole-or-nothing (deliberate).
            if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
                const int code = errno;
                ::close(fd);
                throw RuntimeError{code, location_};
            }
            fd_ = fd;
            mode_ = Mode::InPlace;
            return;
        } else {
            ::close(fd);
            OpenReplacement(target, &st);
            return;
        }
    }
    // No regular file (a device, a pipe): written in place.
    do {
        fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw RuntimeError{errno, location_};
    mode_ = Mode::Device;
}

// A new file in `target`'s directory, named ".mk-XXXXXX" so that it fits
// wherever the target's name fits, to be renamed onto it. `old` is the file
// replaced (its mode and owner go to the new one), or null for a new file
// (mode 0666 less the umask).
void WholeFileWriter::OpenReplacement(const std::string& target, const struct stat* old)
{
    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    base_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base_.empty()) throw RuntimeError{EISDIR, location_};
    const std::string createLocation = "create a file in " + directory;
    directory_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) throw RuntimeError{errno, createLocation};
    if (old) {
        replaced_ = true;
        oldOwner_ = old->st_uid;
        oldGroup_ = old->st_gid;
        oldMode_ = old->st_mode & 07777;
    }
    try {
        // A replacement is private until it has the old file's mode.
        fd_ = CreateTemporary(directory_, old ? 0600 : 0666, createLocation, slot_);
    } catch (...) {
        ::close(std::exchange(directory_, -1));
        throw;
    }
    mode_ = Mode::Replace;
}

void WholeFileWriter::Write(std::string_view text)
{
    if (fd_ < 0) throw RuntimeError{EBADF, location_};
    FileSink(fd_, location_).Write(text);
}

void WholeFileWriter::Commit()
{
    if (fd_ < 0) throw RuntimeError{EBADF, location_};
    switch (mode_) {
    case Mode::Descriptor:
        fd_ = -1;
        return;
    case Mode::Device:
    case Mode::InPlace: {
        const int fd = std::exchange(fd_, -1);
        if (mode_ == Mode::InPlace && ::fsync(fd) != 0) {
            const int code = errno;
            ::close(fd);
            throw RuntimeError{code, location_};
        }
        if (::close(fd) != 0 && errno != EINTR) throw RuntimeError{errno, location_};
        return;
    }
    case Mode::Replace:
        break;
    }
    try {
        if (replaced_) {
            // The owner where this process may give it (root; a group of
            // the user's own), then the mode, which chown may clear.
            if (::fchown(fd_, oldOwner_, oldGroup_) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), oldGroup_);
            if (::fchmod(fd_, oldMode_) != 0) throw RuntimeError{errno, location_};
        }
        if (::fsync(fd_) != 0) throw RuntimeError{errno, location_};
        const int closing = std::exchange(fd_, -1);
        if (::close(closing) != 0 && errno != EINTR) throw RuntimeError{errno, location_};
        if (::renameat(directory_, temporarySlots[slot_].Name, directory_, base_.c_str()) != 0)
            throw RuntimeError{errno, location_};
    } catch (...) {
        Abandon();
        throw;
    }
    ReleaseTemporary(std::exchange(slot_, -1));
    ::close(std::exchange(directory_, -1));
}

// Removes an uncommitted replacement; a name written in place keeps what was written.
void WholeFileWriter::Abandon() noexcept
{
    if (mode_ == Mode::Replace && slot_ >= 0) {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        ::unlinkat(directory_, temporarySlots[slot_].Name, 0);
        ReleaseTemporary(std::exchange(slot_, -1));
    }
    if (directory_ >= 0) ::close(std::exchange(directory_, -1));
    if (fd_ >= 0 && mode_ != Mode::Descriptor) ::close(fd_);
    fd_ = -1;
}

WholeFileWriter::~WholeFileWriter() { Abandon(); }

void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location)
{
    WholeFileWriter file(path, location);
    file.Write(text);
    file.Commit();
}

void ReplaceFileInFolder(const std::string& folder, const std::string& name, std::string_view text,
                         const std::string& location)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw RuntimeError{EINVAL, location};
    const int directory = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) throw RuntimeError{errno, location};
    int slot = -1;
    int fd = -1;
    bool taken = false;  // the slot is this call's (CreateTemporary may name one it then did not take)
    try {
        fd = CreateTemporary(directory, 0666, location, slot);
        taken = true;
        FileSink(fd, location).Write(text);
        if (::fsync(fd) != 0) throw RuntimeError{errno, location};
        if (::close(std::exchange(fd, -1)) != 0 && errno != EINTR) throw RuntimeError{errno, location};
        if (::renameat(directory, temporarySlots[slot].Name, directory, name.c_str()) != 0)
            throw RuntimeError{errno, location};
    } catch (...) {
        if (fd >= 0) ::close(fd);
        if (taken) {
            ::unlinkat(directory, temporarySlots[slot].Name, 0);
            ReleaseTemporary(slot);
        }
        ::close(directory);
        throw;
    }
    ReleaseTemporary(slot);
    ::close(directory);
}

}  // namespace io
