#pragma once
// The fixture of the moonkepler-tle process tests (TleCommand): the executables, the published
// verification run's files, the runner in a temporary directory, and the line helpers.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"

const std::string TleExecutable = MOONKEPLER_TLE_EXE;
const std::string MoonkeplerExecutable = MOONKEPLER_EXE;
const std::string VerificationInput = std::string(SGP4_VERIFICATION_DIR) + "/SGP4-VER.TLE";
const std::string VerificationOutput = std::string(SGP4_VERIFICATION_DIR) + "/tcppver.out";

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
}

class TleCommand : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments, const ProcessOptions& options = {})
    {
        return RunProcess(TleExecutable, arguments, "", directory_.Path(), options);
    }
    std::string File(const std::string& name) const { return directory_.File(name); }

    const std::string& Directory() const { return directory_.Path(); }

    // A year's element file written by moonkepler in the test's directory.
    std::string MonthlyElements(const std::string& year)
    {
        const ProcessResult result = RunProcess(MoonkeplerExecutable, {}, year + "\n", directory_.Path());
        EXPECT_EQ(result.ExitStatus, 0) << result.Errors;
        return File(year + ".mon");
    }

private:
    TemporaryDirectory directory_;
};
