#pragma once
// Destinations of text: the console and the two reports. Every write is
// checked as soon as it returns; a failure throws RuntimeError.

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace io {

class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void Write(std::string_view text) = 0;
    // Lines end with carriage return and line feed.
    void WriteLine(std::string_view text = {});
};

// A file descriptor written without buffering, so that nothing written can be
// lost unreported: each Write reaches the system before it returns.
class FileSink : public TextSink {
public:
    // Writes to an open descriptor (the console); never closes it.
    FileSink(int fd, std::string writeLocation);
    // Creates (or empties) a file for writing; a failure throws with createLocation.
    static FileSink Create(const std::string& path, const std::string& createLocation,
                           std::string writeLocation, std::string closeLocation);
    FileSink(FileSink&& other) noexcept;
    FileSink& operator=(FileSink&&) = delete;
    ~FileSink() override;

    void Write(std::string_view text) override;
    // Closes a created file; a failure throws with the close location.
    void Close();

private:
    int fd_;
    bool owned_;
    std::string writeLocation_;
    std::string closeLocation_;
};

// Writes a file whole or not at all (moonkepler-tle's tables and pictures):
// the text goes to a new file ".mk-XXXXXX" in the target's directory, which
// then is renamed onto it, with the replaced file's mode and (where this
// process may give it) owner and group. A failure throws RuntimeError naming
// `location` ("create a file in DIR" when the directory takes no new file)
// and leaves the target as it was; SIGINT, SIGTERM or SIGHUP during the
// write remove the new file before they end the process.
// - A file this process may not open for writing is refused (EACCES), as a
//   shell's `>` refuses it; root may replace a 0444 file, which stays 0444.
// - Links are followed to the name at their end: a link stays a link, and a
//   dangling link gets its target made.
// - A file with other hard links is written in place (truncated, then
//   written), so that all its names see the new text.
// - A name of an open descriptor (/dev/stdout, /dev/stderr, /dev/fd/N,
//   /proc/self/fd/N) is written through that descriptor, after what it
//   holds; a device or pipe is opened and written in place.
// Example: WriteFileWhole("t.csv", "a,b\n", "write t.csv") makes or replaces t.csv.
void WriteFileWhole(const std::string& path, std::string_view text, const std::string& location);

// Writes the file `name` (a plain name, no '/') in the folder `folder` as a
// new file there renamed onto the name: whatever stood under the name (a
// link, a pipe, a file with other names) is replaced, never opened, followed
// or written through; a folder under the name stays and the write fails
// (EISDIR). For the files a program keeps in a folder of its own (a cache),
// which it must write only under its own names. Mode 0666 less the umask;
// failures throw RuntimeError naming `location` and leave the name as it was.
void ReplaceFileInFolder(const std::string& folder, const std::string& name, std::string_view text,
                         const std::string& location);

// The same, written piece by piece: the text goes to the new file as it is
// written (memory does not grow with it), and only Commit puts it in place.
// Destroyed without Commit, the new file is removed and the target left as
// it was (a name written in place keeps what was written).
class WholeFileWriter : public TextSink {
public:
    WholeFileWriter(const std::string& path, std::string location);
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;
    ~WholeFileWriter() override;
    void Write(std::string_view text) override;
    void Commit();

private:
    enum class Mode { Descriptor, Device, InPlace, Replace };
    void OpenReplacement(const std::string& target, const struct stat* old);
    void Abandon() noexcept;

    std::string location_;
    Mode mode_ = Mode::Device;
    int fd_ = -1;
    // Replace: the target's directory and name, the temporary's slot, and
    // the replaced file's owner, group and mode.
    int directory_ = -1;
    std::string base_;
    int slot_ = -1;
    bool replaced_ = false;
    unsigned oldOwner_ = 0, oldGroup_ = 0, oldMode_ = 0;
};

// Collects the text in memory, for tests and in-process runs.
class StringSink : public TextSink {
public:
    void Write(std::string_view text) override { text_.append(text); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Console line input, read byte by byte through a buffer; a failed read throws.
class ConsoleInput {
public:
    ConsoleInput(int fd, std::string readLocation);
    // Input held in memory (tests and fuzzing): the text, then the end.
    explicit ConsoleInput(std::string_view text);
    // The next byte (0 to 255), or -1 at the end of the input.
    int Next();

private:
    int fd_ = -1;
    std::string readLocation_;
    char buffer_[4096];
    const char* data_ = buffer_;
    long size_ = 0;
    long position_ = 0;
    bool ended_ = false;
};

}  // namespace io
