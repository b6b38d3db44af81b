#pragma once
// Runs a built executable in a directory with given standard input and
// collects its console output and exit status, for end-to-end tests.

#include <string>
#include <vector>

struct ProcessResult {
    int ExitStatus = -1;  // exit code, or 128 + signal number
    std::string Output;   // standard output
    std::string Errors;   // standard error
};

struct ProcessOptions {
    std::string InputPath;        // file opened as standard input; empty: inputText is used
    bool CloseOutput = false;     // start with standard output closed
    std::string OutputPath;       // file opened as standard output instead of a capture file
    bool AppendOutput = false;    // OutputPath opened for appending (a shell's >>), else emptied
    unsigned TimeoutSeconds = 120;
    long FileSizeLimit = 0;       // bytes per file the child may write (RLIMIT_FSIZE); 0: no limit
    long MemoryLimit = 0;         // bytes of address space of the child (RLIMIT_AS); 0: no limit
};

ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                         const std::string& inputText, const std::string& workDir, const ProcessOptions& options = {});

// A fresh empty directory under the system's temporary directory, removed with its contents by the destructor.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

// A character device of the test's own at `path` with the numbers of the
// machine's null (1, 3) or full (1, 7) device, so that no fault of the
// program under test can reach the machine's devices; false where the test
// may not make one (mknod needs root): the caller then skips.
bool MakeNullDevice(const std::string& path);
bool MakeFullDevice(const std::string& path);
std::vector<std::string> SplitCrLfLines(const std::string& text);
