// The output-file writer (io::WriteFileWhole): what the user set up on the
// name written stays as it was (mode, owner, links, descriptors), a file the
// user may not write is refused, the temporary never outlives the write,
// and every failure names what could not be done. Every file lives in the
// test's own directory; the other user of the tests run as root is nobody
// (65534), in a forked child.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"
#include "io/RuntimeError.h"
#include "io/TextSink.h"

namespace {

constexpr uid_t Nobody = 65534;

std::vector<std::string> Entries(const std::string& directory)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// The outcome of one write: 0 and an empty location, or the error.
struct Outcome {
    int Code = 0;
    std::string Location;
};

Outcome Write(const std::string& path, const std::string& text)
{
    try {
        io::WriteFileWhole(path, text, "write " + path);
        return {};
    } catch (const io::RuntimeError& error) {
        return {error.Code, error.Location};
    }
}

// The write as a user other than the file's owner: root becomes nobody in a
// forked child (the directory must let nobody in); any other user writes in
// place, as the files' owner without the permission.
Outcome WriteAsAnotherUser(const std::string& path, const std::string& text)
{
    if (geteuid() != 0) return Write(path, text);
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(125);
        const Outcome outcome = Write(path, text);
        const std::string message = std::to_string(outcome.Code) + "\n" + outcome.Location;
        (void)!write(channel[1], message.data(), message.size());
        _exit(0);
    }
    close(channel[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    const std::size_t line = message.find('\n');
    if (line == std::string::npos) return {-1, "no answer from the child"};
    return {std::stoi(message.substr(0, line)), message.substr(line + 1)};
}

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override { mask_ = umask(022); }
    void TearDown() override { umask(mask_); }
    std::string File(const std::string& name) const { return directory_.File(name); }
    const std::string& Directory() const { return directory_.Path(); }

private:
    TemporaryDirectory directory_;
    mode_t mask_ = 0;
};

// A replaced file keeps its mode (a private 0600 table stays private, a
// read-only 0444 file that root may write stays read-only) and, where the
// process may give it, its owner and group.
TEST_F(OutputFiles, AReplacedFileKeepsItsModeAndOwner)
{
    const struct {
        const char* Name;
        mode_t Mode;
        bool NeedsRoot;
    } cases[] = {{"private.csv", 0600, false}, {"shared.csv", 0664, false}, {"readonly.csv", 0444, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && geteuid() != 0) continue;
        WriteFile(File(c.Name), "old\n");
        ASSERT_EQ(chmod(File(c.Name).c_str(), c.Mode), 0);
        const Outcome outcome = Write(File(c.Name), "new\n");
        ASSERT_EQ(outcome.Code, 0) << outcome.Location;
        EXPECT_EQ(ReadFile(File(c.Name)), "new\n");
        EXPECT_EQ(StatOf(File(c.Name)).st_mode & 07777, c.Mode);
    }
    if (geteuid() == 0) {
        WriteFile(File("theirs.csv"), "old\n");
        ASSERT_EQ(chown(File("theirs.csv").c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(chmod(File("theirs.csv").c_str(), 0640), 0);
        ASSERT_EQ(Write(File("theirs.csv"), "new\n").Code, 0);
        const struct stat st = StatOf(File("theirs.csv"));
        EXPECT_EQ(st.st_uid, Nobody);
        EXPECT_EQ(st.st_gid, Nobody);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(Entries(Directory()).size(), geteuid() == 0 ? 4u : 2u);  // nothing left beside them
}

// A file the user may not write is refused as a shell's `>` refuses it:
// Permission denied, the file as it was, nothing left beside it.
TEST_F(OutputFiles, AFileTheUserMayNotWriteIsRefused)
{
    ASSERT_EQ(chmod(Directory().c_str(), 0777), 0);  // nobody may create files here, not write this one
    WriteFile(File("readonly.csv"), "old\n");
    ASSERT_EQ(chmod(File("readonly.csv").c_str(), 0444), 0);
    const Outcome outcome = WriteAsAnotherUser(File("readonly.csv"), "new\n");
    EXPECT_EQ(outcome.Code, EACCES) << outcome.Location;
    EXPECT_EQ(outcome.Location, "write " + File("readonly.csv"));
    EXPECT_EQ(ReadFile(File("readonly.csv")), "old\n");
    EXPECT_EQ(Entries(Directory()), std::vector<std::string>{"readonly.csv"});
}

// A directory the user may not write: the message says that no file could
// be made there, not that the file was refused.
TEST_F(OutputFiles, ADirectoryTheUserMayNotWriteIsNamed)
{
    ASSERT_EQ(mkdir(File("closed").c_str(), 0555), 0);
    ASSERT_EQ(chmod(Directory().c_str(), 0755), 0);
    const Outcome outcome = WriteAsAnotherUser(File("closed/table.csv"), "new\n");
    EXPECT_EQ(outcome.Code, EACCES);
    EXPECT_EQ(outcome.Location, "create a file in " + File("closed"));
    EXPECT_TRUE(Entries(File("closed")).empty());

    const Outcome missing = Write(File("missing/table.csv"), "new\n");
    EXPECT_EQ(missing.Code, ENOENT);
    EXPECT_EQ(missing.Location, "create a file in " + File("missing"));
}

// Links stay what they were: a hard link's other names see the new text (as
// after a shell's `>`), a link to a file gets its target replaced, a dangling
// link gets its target made, and a chain of links is followed to its end,
// each relative link from its own directory.
TEST_F(OutputFiles, LinksKeepBeingLinks)
{
    WriteFile(File("first.csv"), "old\n");
    ASSERT_EQ(link(File("first.csv").c_str(), File("second.csv").c_str()), 0);
    ASSERT_EQ(Write(File("first.csv"), "new\n").Code, 0);
    EXPECT_EQ(ReadFile(File("second.csv")), "new\n");
    EXPECT_EQ(StatOf(File("first.csv")).st_ino, StatOf(File("second.csv")).st_ino);

    ASSERT_EQ(mkdir(File("sub").c_str(), 0755), 0);
    const struct {
        const char* Link;
        const char* Points;  // where the link points, as written in it
        const char* Target;  // the file that gets the text
        bool TargetExists;
    } cases[] = {
        {"to-file.csv", "file.csv", "file.csv", true},
        {"dangling.csv", "made.csv", "made.csv", false},
        {"sub/up.csv", "../made-up.csv", "made-up.csv", false},
        {"chain.csv", "sub/up.csv", "made-up.csv", false},  // made by the case above
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Link);
        if (c.TargetExists) WriteFile(File(c.Target), "old\n");
        ASSERT_EQ(symlink(c.Points, File(c.Link).c_str()), 0);
        const Outcome outcome = Write(File(c.Link), std::string("text of ") + c.Link + "\n");
        ASSERT_EQ(outcome.Code, 0) << outcome.Location;
        struct stat st {};
        ASSERT_EQ(lstat(File(c.Link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(lstat(File(c.Target).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(ReadFile(File(c.Target)), std::string("text of ") + c.Link + "\n");
    }
}

// Every name of 1 to 255 bytes that the file system takes can be written,
// new or replaced.
TEST_F(OutputFiles, TheLongestNamesCanBeWritten)
{
    for (const std::size_t length : {1u, 248u, 249u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = File(std::string(length, 'n'));
        for (const char* text : {"first\n", "second\n"}) {
            const Outcome outcome = Write(name, text);
            ASSERT_EQ(outcome.Code, 0) << outcome.Location;
            EXPECT_EQ(ReadFile(name), text);
        }
    }
    EXPECT_EQ(Entries(Directory()).size(), 4u);
}

// The names of open descriptors are written through the descriptor, after
// what it already holds (in append mode at the end), whatever file it is
// open on: never replaced by a new file. `--table /dev/stdout >> log.txt`.
TEST_F(OutputFiles, DescriptorNamesAreWrittenThroughTheDescriptor)
{
    ASSERT_EQ(symlink("/dev/stdout", File("out-link").c_str()), 0);
    const struct {
        const char* Name;
        int Descriptor;  // the descriptor the log is open on in the child
        bool Append;
    } cases[] = {
        {"/dev/stdout", 1, true},     {"/dev/stdout", 1, false},     {"/dev/stderr", 2, true},
        {"/dev/fd/7", 7, true},       {"/proc/self/fd/7", 7, false}, {"out-link", 1, true},
        {"/proc/PID/fd/7", 7, true},  // PID: the child's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.Append ? " append" : ""));
        const std::string log = File("log.txt");
        WriteFile(log, "");
        const ino_t inode = StatOf(log).st_ino;
        const pid_t child = fork();
        if (child == 0) {
            std::string name = c.Name[0] == '/' ? c.Name : File(c.Name);
            if (name == "/proc/PID/fd/7") name = "/proc/" + std::to_string(getpid()) + "/fd/7";
            const int fd = open(log.c_str(), O_WRONLY | (c.Append ? O_APPEND : 0));
            if (fd < 0 || dup2(fd, c.Descriptor) < 0) _exit(125);
            if (write(c.Descriptor, "earlier\n", 8) != 8) _exit(125);
            _exit(Write(name, "table\n").Code == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(ReadFile(log), "earlier\ntable\n");
        EXPECT_EQ(StatOf(log).st_ino, inode);
    }
    const Outcome closed = Write("/dev/fd/99", "table\n");
    EXPECT_EQ(closed.Code, EBADF);
    EXPECT_EQ(Entries(Directory()).size(), 2u);
}

// SIGINT or SIGTERM while a file is written removes the temporary and still
// stops the process with that signal. The child writes a large file over and
// over; the signal comes as soon as a second name appears beside it.
TEST_F(OutputFiles, AnInterruptedWriteLeavesNoTemporary)
{
    const std::string text(16 << 20, 'x');
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        WriteFile(File("table.csv"), "old\n");
        const pid_t child = fork();
        if (child == 0) {
            for (;;) Write(File("table.csv"), text);
        }
        bool seen = false;
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!seen && std::chrono::steady_clock::now() < stop) {
            seen = Entries(Directory()).size() > 1;
            if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(child, seen ? signal : SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(seen) << "no temporary seen";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(Entries(Directory()), std::vector<std::string>{"table.csv"});
    }
}

}  // namespace
