// Text sinks and console input: the runtime error's text, FileSink's checked writes, ConsoleInput's buffered reads.
#include "io/TextSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "io/RuntimeError.h"

namespace io {

namespace {

// Takes the bare values because the constructor below needs the text for its base class before
// Code and Location exist.
std::string RuntimeErrorText(int code, const std::string& location)
{
    return "Runtime error " + std::to_string(code) + " at " + location + ".";
}

}  // namespace

std::string RuntimeErrorText(const RuntimeError& error) { return RuntimeErrorText(error.Code, error.Location); }

// The base is initialised before the members, so the message is built from location before the
// last initialiser moves it away.
RuntimeError::RuntimeError(int code, std::string location)
    : io::Error(code == InvalidNumberError ? io::ErrorCategory::BadInput : io::ErrorCategory::OutputFailed,
                RuntimeErrorText(code, location)),
      Code(code),
      Location(std::move(location))
{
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
    // The sink starts as a borrowed descriptor; setting owned_ makes Close and the destructor
    // responsible for it.
    FileSink sink(fd, std::move(writeLocation));
    sink.owned_ = true;
    sink.closeLocation_ = std::move(closeLocation);
    return sink;
}

// The source is left with descriptor -1 and not owning, so its destructor cannot close the file
// the new sink now holds.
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
    // write may take only part of the text: if 4 of 10 bytes go out, the loop goes on with the
    // other 6. Empty text makes no system call.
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
    // A borrowed descriptor, or a second call, does nothing.
    if (!owned_ || fd_ < 0) return;
    // Cleared before closing, so that the destructor does not close the same number again when the
    // close throws.
    const int fd = std::exchange(fd_, -1);
    // close() is not retried on EINTR: the descriptor is released either way.
    if (::close(fd) != 0 && errno != EINTR) throw RuntimeError{errno, closeLocation_};
}

ConsoleInput::ConsoleInput(int fd, std::string readLocation) : fd_(fd), readLocation_(std::move(readLocation)) {}

// The text is not copied and must outlive this object. With ended_ set from the start, Next never
// tries to read the descriptor, which stays -1.
ConsoleInput::ConsoleInput(std::string_view text)
    : data_(text.data()), size_(static_cast<long>(text.size())), ended_(true)
{
}

int ConsoleInput::Next()
{
    // Both are 0 at first, so the first call on a descriptor fills the buffer.
    if (position_ == size_) {
        if (ended_) return -1;
        ssize_t got;
        do {
            got = ::read(fd_, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw RuntimeError{errno, readLocation_};
        if (got == 0) {
            // The end is remembered: later calls give -1 without reading again, even if a terminal
            // could supply more.
            ended_ = true;
            return -1;
        }
        size_ = got;
        position_ = 0;
    }
    // Without the cast, a byte 0xFF would become -1 where char is signed and look like the end of
    // input; with it, it gives 255.
    return static_cast<unsigned char>(data_[position_++]);
}

}  // namespace io
