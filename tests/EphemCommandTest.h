#pragma once
// The fixture of the moonkepler-ephem process tests (EphemCommand): the start-ups, the runner in
// a temporary directory, the library's tables for an instant, and the line helpers.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "tests/ProcessRunner.h"

const std::string EphemExecutable = MOONKEPLER_EPHEM_EXE;
const std::string Header = "jd body longitude_deg latitude_deg distance_au right_ascension_deg declination_deg";

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

class EphemCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        ephemeris::InitEphemeris();
    }

    ProcessResult Run(const std::vector<std::string>& arguments, const ProcessOptions& options = {})
    {
        return RunProcess(EphemExecutable, arguments, "", directory_.Path(), options);
    }

    // The library's tables for one instant, as the program computes them.
    static void ComputeTables(astro::JulianDay jd, bool full)
    {
        ephemeris::ComputeAllBodies(astro::CenturiesSince1900(jd), full);
        ephemeris::ConvertAllToEquatorial();
    }

private:
    TemporaryDirectory directory_;
};
