// moonkepler-tle run as a process on faults: bad command lines, bad input, output that
// cannot be written, and output names that are links.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ElementSetSamples.h"
#include "tests/ProcessRunner.h"
#include "tests/TleCommandTest.h"

namespace {

TEST_F(TleCommand, BadCommandLinesAreNamedAndGiveStatus2)
{
    WriteFile(File("one.tle"), IssSet);
    struct Case {
        std::vector<std::string> Arguments;
        const char* Named;
    };
    const Case cases[] = {
        {{}, "no subcommand"},
        {{"orbit"}, "'orbit'"},
        {{"propagate"}, "no element-set file"},
        {{"propagate", "--from", "0", File("one.tle")}, "--from, --to and --step"},
        {{"propagate", "--from", "0", "--to", "10", "--step", "0", File("one.tle")}, "--step"},
        {{"propagate", "--from", "10", "--to", "0", "--step", "1", File("one.tle")}, "--to"},
        {{"propagate", "--from", "0", "--to", "1e9", "--step", "1", File("one.tle")}, "'1e9'"},
        {{"propagate", "--from", "0", "--to", "1000000000", "--step", "0.001", File("one.tle")}, "--step"},
        {{"propagate", "--table", "x.csv", File("one.tle")}, "--table does not apply"},
        {{"check", "--from", "2025-02-30", File("one.tle")}, "'2025-02-30'"},
        {{"check", "--step", "-5", File("one.tle")}, "--step"},
        {{"check", "--bogus", File("one.tle")}, "'--bogus'"},
        {{"fit"}, "no year"},
        {{"fit", "20x5"}, "'20x5'"},
        {{"fit", "2025", "13"}, "'13'"},
        {{"fit", "2025", "1", "2"}, "too many"},
        {{"fit", "--span", "32", "2025"}, "'32'"},
        {{"fit", "--span", "0", "2025"}, "'0'"},
        {{"fit", "--format", "xml", "2025"}, "'xml'"},
        {{"fit", "--number", "100000", "2025"}, "'100000'"},
        {{"fit", "--ignore-checksums", "2025"}, "--ignore-checksums does not apply"},
        {{"fit", "2025", "--table"}, "--table needs a value"},
        {{"fit", "--threads", "0", "2025"}, "'0'"},
        {{"fit", "--least-squares=1", "2025"}, "takes no value"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.Arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        const ProcessResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Output, "");
        EXPECT_EQ(result.Errors.rfind("moonkepler-tle: ", 0), 0u) << result.Errors;
        EXPECT_NE(Lines(result.Errors)[0].find(c.Named), std::string::npos) << result.Errors;
        // One line naming the option and why, then where the usage is.
        ASSERT_EQ(Lines(result.Errors).size(), 2u) << result.Errors;
        EXPECT_EQ(Lines(result.Errors)[1], "Try 'moonkepler-tle --help'.");
    }
}

// Bad sets: one line naming the file, the line and the field, status 2, and
// nothing on standard output or in an output file.
TEST_F(TleCommand, BadInputIsNamedAndNothingIsWritten)
{
    const std::string& line1 = IssLine1;
    const std::string& line2 = IssLine2;
    struct Case {
        std::string Text;
        std::string Line;
        const char* Field;
    };
    std::string badChecksum = line2;
    badChecksum[68] = '8';
    // A letter in the inclination, with the checksum made to tally again.
    std::string notANumber = line2;
    notANumber[9] = 'x';
    int sum = 0;
    for (int i = 0; i < 68; ++i) sum += notANumber[i] >= '0' && notANumber[i] <= '9' ? notANumber[i] - '0' : notANumber[i] == '-';
    notANumber[68] = static_cast<char>('0' + sum % 10);
    const Case cases[] = {
        {line1 + "\n" + badChecksum + "\n", ":2:", "checksum"},
        {line1 + "\n" + notANumber + "\n", ":2:", "inclination"},
        {line1 + "\n" + line2.substr(0, 60) + "\n", ":2:", "60 characters"},
        {"ISS\n" + line1 + "\n", ":", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        WriteFile(File("bad.tle"), c.Text);
        for (const char* subcommand : {"propagate", "check"}) {
            std::vector<std::string> arguments = {subcommand, File("bad.tle")};
            if (std::string(subcommand) == "check") arguments = {"check", "--table", File("t.csv"), File("bad.tle")};
            const ProcessResult result = Run(arguments);
            EXPECT_EQ(result.ExitStatus, 2);
            EXPECT_EQ(result.Output, "");
            EXPECT_FALSE(FileExists(File("t.csv")));
            ASSERT_EQ(Lines(result.Errors).size(), 1u) << result.Errors;
            EXPECT_NE(result.Errors.find(File("bad.tle") + c.Line), std::string::npos) << result.Errors;
            EXPECT_NE(result.Errors.find(c.Field), std::string::npos) << result.Errors;
        }
    }
    const ProcessResult missing = Run({"check", File("none.tle")});
    EXPECT_EQ(missing.ExitStatus, 2);
    EXPECT_NE(missing.Errors.find(File("none.tle")), std::string::npos) << missing.Errors;
}

// An output file is written whole or not at all, and a failure is never
// reported as success: a table path that is a directory, and standard output
// on a full device.
TEST_F(TleCommand, OutputThatCannotBeWrittenIsReported)
{
    WriteFile(File("iss.tle"), IssSet);
    ASSERT_EQ(mkdir(File("table.csv").c_str(), 0755), 0);
    const ProcessResult directory = Run({"check", "--table", File("table.csv"), File("iss.tle")});
    EXPECT_EQ(directory.ExitStatus, 1);
    EXPECT_NE(directory.Errors.find("cannot write " + File("table.csv")), std::string::npos) << directory.Errors;

    // The file beside the target that would have replaced it is gone too.
    const ProcessResult plot = Run({"check", "--plot", File("missing/errors.svg"), File("iss.tle")});
    EXPECT_EQ(plot.ExitStatus, 1);
    EXPECT_FALSE(FileExists(File("missing")));

    // Standard output on a full device of the test's own.
    if (!MakeFullDevice(File("full"))) GTEST_SKIP() << "mknod needs root";
    ProcessOptions full;
    full.OutputPath = File("full");
    const ProcessResult output = Run({"propagate", File("iss.tle")}, full);
    EXPECT_EQ(output.ExitStatus, 1);
    EXPECT_NE(output.Errors.find("cannot write standard output"), std::string::npos) << output.Errors;
}

// An output name that is a link keeps being one: a link to a file gets the
// file replaced, a link to a device (a null device of the test's own, never
// the machine's /dev/null; making it needs root) is written through, and
// neither link is replaced by a file.
TEST_F(TleCommand, OutputThroughLinksKeepsTheLinks)
{
    WriteFile(File("iss.tle"), IssSet);
    WriteFile(File("real.csv"), "old\n");
    ASSERT_EQ(symlink(File("real.csv").c_str(), File("table.csv").c_str()), 0);
    if (!MakeNullDevice(File("null"))) GTEST_SKIP() << "mknod needs root";
    ASSERT_EQ(symlink(File("null").c_str(), File("discard.svg").c_str()), 0);
    const ProcessResult result =
        Run({"check", "--table", File("table.csv"), "--plot", File("discard.svg"), File("iss.tle")});
    ASSERT_EQ(result.ExitStatus, 0) << result.Errors;
    struct stat link {};
    ASSERT_EQ(lstat(File("table.csv").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(lstat(File("discard.svg").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ReadFile(File("real.csv")).rfind("set,utc,error_deg,", 0), 0u);
    struct stat device {};
    ASSERT_EQ(stat(File("null").c_str(), &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

}  // namespace
