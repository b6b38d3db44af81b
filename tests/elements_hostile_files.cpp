// Hostile files for the element-set readers: encodings and line ends, control bytes in messages,
// missing, oversized and special files, standard input, and a file of many empty lines.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <vector>

#include "elements/ElementSetText.h"
#include "tests/ElementSetSamples.h"
#include "tests/HostileText.h"
#include "tests/ProcessRunner.h"

namespace {

using elements::ReadOptions;

// A fault of the whole file: "FILE: reason", no line.
void ExpectFileFault(const std::string& text, const std::string& piece)
{
    try {
        elements::ReadElementSets(text, "in.txt", {});
        ADD_FAILURE() << "no error";
    } catch (const elements::ElementSetError& error) {
        const std::string message = error.what();
        EXPECT_EQ(error.Line(), 0);
        EXPECT_EQ(message.rfind("in.txt: ", 0), 0u) << message;
        EXPECT_NE(message.find(piece), std::string::npos) << message;
        EXPECT_EQ(message.find(":0:"), std::string::npos) << message;
    }
}

TEST(HostileFiles, EncodingsAndLineEndsAreNamed)
{
    {
        SCOPED_TRACE("CR line ends");
        ExpectFileFault(IssLine1 + "\r" + IssLine2 + "\r", "CR");
    }
    std::string utf16;
    for (const char c : IssLine1 + "\n" + IssLine2 + "\n") {
        utf16 += c;
        utf16 += '\0';
    }
    {
        SCOPED_TRACE("UTF-16 with its byte order mark");
        ExpectFileFault("\xFF\xFE" + utf16, "UTF-8");
    }
    {
        SCOPED_TRACE("UTF-16 without");
        ExpectFileFault(utf16, "UTF-16");
    }
}

TEST(HostileFiles, ControlBytesInMessagesAreQuoted)
{
    // File name and field contents both come from outside.
    try {
        elements::ReadElementSets(Edit(IssLine1, 8, "\x1b") + "\n" + IssLine2 + "\n", "bad\x1b[2J.tle", {});
        ADD_FAILURE() << "no error";
    } catch (const elements::ElementSetError& error) {
        EXPECT_EQ(std::string(error.what()), "bad\\x1b[2J.tle:1: classification: '\\x1b' is none of U, C, S");
        EXPECT_EQ(error.File(), "bad\x1b[2J.tle");
    }
    // A warning too: a checksum column holding ESC.
    std::string line1 = IssLine1;
    line1[68] = '\x1b';
    const auto result = elements::ReadElementSets(line1 + "\n" + IssLine2 + "\n", "in.tle", ReadOptions{true});
    ASSERT_EQ(result.Warnings.size(), 1u);
    EXPECT_FALSE(HasControlBytes(result.Warnings[0])) << result.Warnings[0];
    EXPECT_NE(result.Warnings[0].find("'\\x1b'"), std::string::npos) << result.Warnings[0];
    EXPECT_EQ(elements::QuotedText("a\\b\x7f\xC2\x9B" "c\xC3\xA9"), "a\\x5cb\\x7f\\xc2\\x9bc\xC3\xA9");
}

TEST(HostileFiles, MissingDirectoryAndOversizedFilesNameNoLine)
{
    TemporaryDirectory directory;
    const std::string big = directory.File("big.tle");
    {
        // Sparse: no disk space used.
        const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(elements::MaximumTextBytes) + 1), 0);
        ::close(fd);
    }
    struct Case {
        std::string Path;
        const char* Piece;
    };
    const Case cases[] = {
        {directory.File("missing.tle"), "cannot be read"},
        {directory.Path(), "a directory"},
        {big, "larger than 256 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        try {
            elements::ReadElementSetFile(c.Path, {});
            ADD_FAILURE() << "no error";
        } catch (const elements::ElementSetError& error) {
            const std::string message = error.what();
            EXPECT_EQ(error.Line(), 0);
            EXPECT_EQ(message.rfind(c.Path + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.Piece), std::string::npos) << message;
        }
    }
}

// Standard input as a pipe holding text, for the duration of one call.
template <typename F>
void WithStandardInput(const std::string& text, F call)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    const int saved = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    std::clearerr(stdin);
    std::cin.clear();
    call();
    ::dup2(saved, 0);
    ::close(saved);
    std::clearerr(stdin);
    std::cin.clear();
}

TEST(HostileFiles, StandardInputIsReadForDashAndDevStdin)
{
    for (const std::string name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(name);
        WithStandardInput("ISS\n" + IssLine1 + "\n" + IssLine2 + "\n", [&] {
            const auto result = elements::ReadElementSetFile(name, {});
            ASSERT_EQ(result.Sets.size(), 1u);
            EXPECT_EQ(result.Sets[0].Name, "ISS");
            EXPECT_EQ(result.Sets[0].SourceFile, name == "-" ? "(standard input)" : name);
        });
    }
}

// The reader keeps no record per line: twenty million empty lines (20 MB)
// before a set read within a 320 MiB address space (a record per line took
// about 24 bytes, 480 MB and more). Run in a child so that the limit binds
// nothing else.
TEST(HostileFiles, ManyEmptyLinesCostNoMemoryPerLine)
{
    const std::string text = std::string(20'000'000, '\n') + IssLine1 + "\n" + IssLine2 + "\n";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = rlim_t{320} << 20;
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            const auto result = elements::ReadElementSets(text, "in.tle", {});
            ::_exit(result.Sets.size() == 1 && result.Sets[0].SourceLine == 20'000'001 ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong set, 2: out of memory or error";
}

}  // namespace
