/*
 * Runs a program as a child process with its standard streams tied to files, and provides the file
 * helpers the tests use around it. Using files instead of pipes means the child cannot block on a
 * full pipe, and the parent reads the results only after the child has ended. The capture files
 * live in a temporary directory of the call's own, gone when the call returns.
 */
#include "tests/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ProcessResult RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                         const std::string& inputText, const std::string& workDir, const ProcessOptions& options)
{
    TemporaryDirectory capture;
    const std::string inputPath = options.InputPath.empty() ? capture.File("stdin") : options.InputPath;
    if (options.InputPath.empty()) WriteFile(inputPath, inputText);
    const std::string outputPath = options.OutputPath.empty() ? capture.File("stdout") : options.OutputPath;
    const std::string errorPath = capture.File("stderr");

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The directory changes first, so relative input and output paths in the options are
        // resolved inside workDir. Status 125 marks a failed set-up and 127 a failed execv; _exit
        // leaves stdio buffers copied from the parent unflushed.
        if (chdir(workDir.c_str()) != 0) _exit(125);
        const int in = open(inputPath.c_str(), O_RDONLY);
        const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || err < 0) _exit(125);
        dup2(in, 0);
        dup2(err, 2);
        if (options.CloseOutput) {
            close(1);
        } else {
            const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | (options.AppendOutput ? O_APPEND : O_TRUNC), 0644);
            if (out < 0) _exit(125);
            dup2(out, 1);
        }
        // Limits set here survive execv, so they bind the program under test but not the test
        // process.
        if (options.FileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.FileSizeLimit), static_cast<rlim_t>(options.FileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
        }
        if (options.MemoryLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.MemoryLimit), static_cast<rlim_t>(options.MemoryLimit)};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
        }
        // A pending alarm also survives execv; a timeout then shows as 128 + 14 = 142 unless the
        // program handles the signal.
        alarm(options.TimeoutSeconds);  // a hang ends as SIGALRM, never as a stuck test
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // A signal caught by the test process can interrupt the wait, which is then taken up again.
    while (waitpid(child, &status, 0) < 0) {
    }
    ProcessResult result;
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Output sent to a file of the caller's is not copied into the result; the caller reads that
    // file.
    if (!options.CloseOutput && options.OutputPath.empty()) result.Output = ReadFile(outputPath);
    result.Errors = ReadFile(errorPath);
    return result;
}

TemporaryDirectory::TemporaryDirectory()
{
    // mkdtemp overwrites the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "moonkepler-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool MakeNullDevice(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }
bool MakeFullDevice(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; }

bool FileExists(const std::string& path)
{
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> SplitCrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\r\n" gives one line, with no empty one after it; a bare "\n" stays inside its line.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // an unterminated last line stays visible to the test
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}
