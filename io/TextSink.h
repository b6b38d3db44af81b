#pragma once
// Destinations of text: the console and the two reports. Every write is
// checked as soon as it returns; a failure throws RuntimeError.

#include <string>
#include <string_view>

namespace app {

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

}  // namespace app
