// The dialogue, the report names and the failure reports of the real
// executable, run in a fresh directory with the year on standard input.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "tests/ProcessRunner.h"

namespace {

// Each test starts the built program as a separate process in an empty directory, feeds it a year
// on standard input and judges it by its exit status, its two streams and the files it leaves. The
// expected texts are built from shared constants and compared byte for byte, line ends included. A
// good run prints the banner, one line per month and exits 0. A failed run prints "Runtime error N
// at Step." and exits with the same N, so the tests pin both the number and the step. The order of
// the steps is pinned too: console, year, element file, comparison file.
const std::string Executable = MOONKEPLER_EXE;

// The text ends at the prompt with two spaces and no line end. Standard input is not echoed, so
// whatever the program prints next, an error line included, follows directly on the prompt's line.
const std::string Banner =
    "Kepler-elements for the moon by  QORVAL    \r\n"
    "-------------------------------------------\r\n"
    "Kepler-elements for the moon are computed for one year.\r\n"
    "Input: year (4 numbers) \r\n"
    "You find the kepler-elements in the file yyyy.mon.\r\n"
    "In the file yyyy.vgl you find the difference between the exact position\r\n"
    "and the kepler-position for every day at 0h UT.\r\n"
    "-------------------------------------------------------------\r\n"
    "\r\n"
    "Please input the year (4-numbers)   :  ";

// The year is the text the program prints, not the token typed: "-$7CB" must be checked with
// "-1995".
std::string CompleteConsole(const std::string& year)
{
    std::string text = Banner + "\r\n\r\n\r\n";
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (const char* month : months) text += std::string("computing month:  ") + month + "  " + year + "\r\n";
    return text + "\r\n\r\n";
}

// The year is part of the text, so this prefix fits only runs for 1995.
const std::string ElementHeader =
    "Kepler-elements of the moon by QORVAL \r\n"
    "Year:  1995\r\n"
    "-------------------------------------------------------\r\n"
    "All angels are in degrees.decimals\r\n"
    "\r\n";

class Dialogue : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no reports carry over from one test to the
    // next.
    TemporaryDirectory dir;
    ProcessResult Run(const std::string& input, const ProcessOptions& options = {})
    {
        return RunProcess(Executable, {}, input, dir.Path(), options);
    }
};

TEST_F(Dialogue, AYearGivesBothReportsAndTheCompleteConsole)
{
    const ProcessResult result = Run("1995 and the rest of the line is ignored\n");
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Output, CompleteConsole("1995"));
    EXPECT_EQ(result.Errors, "");
    const std::string elements = ReadFile(dir.File("1995.mon"));
    EXPECT_EQ(elements.substr(0, ElementHeader.size()), ElementHeader);
    EXPECT_NE(elements.find("\r\n\r\nMonth:  January  1995\r\n---------------------------------\r\n"), std::string::npos);
    EXPECT_TRUE(FileExists(dir.File("1995.vgl")));
    // rfind with position 0 matches only at the start of the text, so the month's line must be the
    // file's first.
    EXPECT_EQ(ReadFile(dir.File("1995.vgl")).rfind("Errors January  1995\r\n", 0), 0u);  // no header of its own
}

// A decimal or $-hexadecimal number with an optional sign is read, then cut to a signed 16-bit
// year. $7CB is 7*256 + 12*16 + 11 = 1995; 70000 - 65536 gives 4464; 2147483647 has all low 16
// bits set and gives -1.
TEST_F(Dialogue, TheYearTokenAndItsForms)
{
    const struct {
        const char* input;
        const char* year;  // the report name it must give
    } cases[] = {
        {"+1995\n", "1995"},
        {"$7CB\n", "1995"},
        {"$7cb\r\n", "1995"},
        {"-$7CB\n", "-1995"},
        {"\n\n \t 1995\n", "1995"},  // empty lines keep the dialogue waiting
        {"1995\tx\n", "1995"},
        {"70000\n", "4464"},  // the low 16 bits
        {"-44\n", "-44"},
        {"00000000000000000000001995\n", "1995"},
        {"-2147483648\n", "0"},
        {"2147483647\n", "-1"},
        {"", "0"},          // end of input before a number
        {"\n  \n", "0"},
        {"\x1a" "1995\n", "0"},  // the end-of-file character
        {"0\n", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
        // Several cases give the same year, so each needs its own directory; in a shared one, the
        // files of an earlier case would satisfy the checks.
        TemporaryDirectory here;
        const ProcessResult result = RunProcess(Executable, {}, c.input, here.Path());
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_TRUE(FileExists(here.File(std::string(c.year) + ".mon")));
        EXPECT_TRUE(FileExists(here.File(std::string(c.year) + ".vgl")));
        EXPECT_EQ(result.Output, CompleteConsole(c.year));
    }
}

// The whole token must be a number within signed 32 bits: -2147483648 is accepted above, while
// -2147483649 and $80000000, which is 2147483648, are refused.
TEST_F(Dialogue, ATokenThatIsNotANumberStopsBeforeAnyFile)
{
    const char* inputs[] = {"1995abc\n", "abc\n", "+\n", "$\n", "$G1\n", "19.95\n", "--1995\n", "+-1\n",
                            "2147483648\n", "-2147483649\n", "$80000000\n", "1995\x80\n", "１９９５\n"};
    for (const char* input : inputs) {
        SCOPED_TRACE(testing::Message() << "input \"" << input << "\"");
        TemporaryDirectory here;
        const ProcessResult result = RunProcess(Executable, {}, input, here.Path());
        EXPECT_EQ(result.ExitStatus, 106);
        EXPECT_EQ(result.Output, Banner + "Runtime error 106 at ReadYear.\r\n");
        // 1995.mon would show that the leading digits of "1995abc" were used, 0.mon that a bad
        // token was taken as zero.
        EXPECT_FALSE(FileExists(here.File("1995.mon")));
        EXPECT_FALSE(FileExists(here.File("0.mon")));
    }
}

TEST_F(Dialogue, OldReportsAreReplaced)
{
    // Filler left behind by a report written over the old file without truncating it would show as
    // a run of x, which no report text contains.
    const std::string old(100000, 'x');
    WriteFile(dir.File("1995.mon"), old);
    WriteFile(dir.File("1995.vgl"), old);
    const ProcessResult result = Run("1995\n");
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(ReadFile(dir.File("1995.mon")).find("xxxxxxxx"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("1995.vgl")).find("xxxxxxxx"), std::string::npos);
}

// These faults do not depend on permissions, so they hold for root too.
TEST_F(Dialogue, AReportNameThatIsADirectoryIsReportedWithTheSystemsCode)
{
    ASSERT_EQ(mkdir(dir.File("1995.mon").c_str(), 0755), 0);
    ProcessResult result = Run("1995\n");
    EXPECT_EQ(result.ExitStatus, 21);  // EISDIR
    EXPECT_EQ(result.Output, Banner + "Runtime error 21 at CreateElementFile.\r\n");
    EXPECT_FALSE(FileExists(dir.File("1995.vgl")));

    // The element file is created first, so a fault in the second name leaves the first file
    // behind.
    TemporaryDirectory second;
    ASSERT_EQ(mkdir(second.File("1995.vgl").c_str(), 0755), 0);
    result = RunProcess(Executable, {}, "1995\n", second.Path());
    EXPECT_EQ(result.ExitStatus, 21);
    EXPECT_EQ(result.Output, Banner + "Runtime error 21 at CreateComparisonFile.\r\n");
    EXPECT_TRUE(FileExists(second.File("1995.mon")));  // created before the failure, left as it is
}

TEST_F(Dialogue, AFullDeviceIsReportedAndNeverPassesAsSuccess)
{
    if (!MakeFullDevice(dir.File("full"))) GTEST_SKIP() << "mknod needs root";
    // The link lets the report open normally and fail only on writing, so the error names the
    // write step and not the creation.
    ASSERT_EQ(symlink(dir.File("full").c_str(), dir.File("1995.mon").c_str()), 0);
    ProcessResult result = Run("1995\n");
    EXPECT_EQ(result.ExitStatus, 28);  // ENOSPC
    EXPECT_EQ(result.Output, Banner + "Runtime error 28 at WriteElementFile.\r\n");

    // The comparison file fails part way: what the element file got stays.
    TemporaryDirectory second;
    ASSERT_TRUE(MakeFullDevice(second.File("full")));
    ASSERT_EQ(symlink(second.File("full").c_str(), second.File("1995.vgl").c_str()), 0);
    result = RunProcess(Executable, {}, "1995\n", second.Path());
    EXPECT_EQ(result.ExitStatus, 28);
    // One month line stands before the error, so the failure surfaces in January and is not held
    // back until the end.
    EXPECT_NE(result.Output.find("computing month:  January  1995\r\nRuntime error 28 at WriteComparisonFile.\r\n"),
              std::string::npos);
    const std::string elements = ReadFile(second.File("1995.mon"));
    EXPECT_EQ(elements.substr(0, ElementHeader.size()), ElementHeader);
    EXPECT_NE(elements.find("Month:  January  1995"), std::string::npos);
}

// Crossing the limit must come back as a write error with status 27; a process killed by the
// limit's signal would not report it. The bytes that still fit are kept, so the file ends exactly
// at 20000.
TEST_F(Dialogue, AReportThatReachesTheFileSizeLimitKeepsWhatWasWritten)
{
    // The comparison file outgrows the limit in the ninth month, after the
    // element file has taken all it needs so far.
    constexpr long Limit = 20000;
    ProcessOptions limited;
    limited.FileSizeLimit = Limit;
    const ProcessResult result = Run("1995\n", limited);
    EXPECT_EQ(result.ExitStatus, 27);  // EFBIG
    EXPECT_NE(result.Output.find("Runtime error 27 at WriteComparisonFile.\r\n"), std::string::npos);
    const std::string comparison = ReadFile(dir.File("1995.vgl"));
    EXPECT_EQ(comparison.size(), static_cast<std::size_t>(Limit));
    const std::string reference = ReadFile(std::string(MOONKEPLER_TEST_DATA) + "/1995.vgl");
    EXPECT_EQ(reference.substr(0, comparison.size()), comparison);  // every byte up to the limit, unchanged
    const std::string elements = ReadFile(dir.File("1995.mon"));
    const std::string elementReference = ReadFile(std::string(MOONKEPLER_TEST_DATA) + "/1995.mon");
    EXPECT_GT(elements.size(), ElementHeader.size());
    // The element file may stop anywhere, so it is compared only as far as it goes.
    EXPECT_EQ(elementReference.substr(0, elements.size()), elements);
}

TEST_F(Dialogue, AConsoleThatCannotBeWrittenIsReportedOnTheErrorStream)
{
    ProcessOptions closed;
    closed.CloseOutput = true;
    ProcessResult result = Run("1995\n", closed);
    EXPECT_EQ(result.ExitStatus, 9);  // EBADF
    EXPECT_EQ(result.Errors, "Runtime error 9 at WriteConsole.\r\n");
    // The banner is written before any file is created, so a dead console leaves no report.
    EXPECT_FALSE(FileExists(dir.File("1995.mon")));

    if (!MakeFullDevice(dir.File("full"))) GTEST_SKIP() << "mknod needs root";
    ProcessOptions full;
    full.OutputPath = dir.File("full");
    result = Run("1995\n", full);
    EXPECT_EQ(result.ExitStatus, 28);
    EXPECT_EQ(result.Errors, "Runtime error 28 at WriteConsole.\r\n");
}

// A failed read must not pass for the end of input, which would give year 0 and create 0.mon.
TEST_F(Dialogue, InputThatCannotBeReadIsReported)
{
    ProcessOptions directoryInput;
    directoryInput.InputPath = dir.Path();  // read() on a directory fails with EISDIR
    const ProcessResult result = Run("", directoryInput);
    EXPECT_EQ(result.ExitStatus, 21);
    EXPECT_EQ(result.Output, Banner + "Runtime error 21 at ReadYear.\r\n");
    EXPECT_FALSE(FileExists(dir.File("0.mon")));
}

}  // namespace
