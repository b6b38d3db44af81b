/*
 * Turns the text of a propagation run into objects with their state lines, and measures one such
 * run against another. ReadVerificationRun loads a whole file and hands it to the parser, which
 * attaches each state line to the latest header. CompareVerificationRuns pairs objects and lines
 * by position, so both runs must keep the same order. Parsing stops with an exception at the first
 * bad line, while comparing collects its findings in Faults and goes on. The stop table enters the
 * comparison through FailsAtEpoch, which selects the objects whose line at minute 0 is dropped.
 */
#include "tests/VerificationRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::vector<VerificationObject> ParseVerificationRun(const std::string& text, const std::string& fileName)
{
    std::vector<VerificationObject> objects;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so error messages and SourceLine match the file
        // as an editor shows it.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // Builds the exception without throwing it; number is captured by reference and so is the
        // current line.
        const auto where = [&](const std::string& reason) {
            return std::runtime_error(fileName + ":" + std::to_string(number) + ": " + reason);
        };
        std::istringstream fields(line);
        // An "xx" anywhere makes the line a header candidate, and the tag must then be exactly
        // "xx": "5 xx" is accepted, "5 xxy" throws instead of being read as a state line.
        if (line.find("xx") != std::string::npos) {
            VerificationObject object;
            std::string tag;
            if (!(fields >> object.CatalogNumber >> tag) || tag != "xx")
                throw where("header is not \"<catalog number> xx\"");
            object.SourceLine = number;
            objects.push_back(object);
            continue;
        }
        if (objects.empty())
            throw where("state line before the first object header");
        VerificationLine v;
        v.SourceLine = number;
        // Reading stops after the seventh number, so further columns need no handling; a missing
        // or non-numeric one fails the whole chain.
        if (!(fields >> v.Minutes >> v.Position[0] >> v.Position[1] >> v.Position[2] >> v.Velocity[0] >> v.Velocity[1] >>
              v.Velocity[2]))
            throw where("expected minutes, three position and three velocity components");
        objects.back().Lines.push_back(v);
    }
    return objects;
}

std::vector<VerificationObject> ReadVerificationRun(const std::string& path)
{
    // Binary mode leaves line ends as they are; the parser removes the carriage returns itself. An
    // empty file yields an empty list, not an error.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    return ParseVerificationRun(text.str(), path);
}

const std::vector<VerificationStop>& PublishedVerificationStops()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Indexes count from 0, as the comparison's loop does.
    static const std::vector<VerificationStop> stops = {
        // index catalog  minutes      code
        {11, 22312, 494.2028672, 1},  // last set before decay (2006 day 94): drag drives e out of range
        {22, 28350, 1560.0, 1},       // perigee 127 km: eccentricity out of range
        {25, 28872, 55.0, 6},         // sub-orbital, "lost in 50 minutes"
        {26, 29141, 440.0, 6},        // last stage of decay, "lost in under 420 min" of output
        {29, 33333, 25.0, 4},         // built for error code 4 (semi-latus rectum)
        {30, 33334, 0.0, 3},          // mean motion 1e-5 rev/day: fails at epoch
        {32, 20413, 1844345.0, 6},    // 3.5 years on: decayed
    };
    return stops;
}

namespace {

// Looks up by position because a catalog number can occur twice. With the present table only index
// 30 gives true.
bool FailsAtEpoch(int objectIndex)
{
    for (const VerificationStop& stop : PublishedVerificationStops())
        if (stop.ObjectIndex == objectIndex && stop.Minutes == 0.0)
            return true;
    return false;
}

std::string Describe(const VerificationObject& object, const VerificationLine& line)
{
    return "object " + std::to_string(object.CatalogNumber) + " line " + std::to_string(line.SourceLine);
}

}  // namespace

VerificationComparison CompareVerificationRuns(const std::vector<VerificationObject>& reference,
                                               const std::vector<VerificationObject>& run, double tolerance)
{
    VerificationComparison result;
    if (reference.size() != run.size())
        result.Faults.push_back("run has " + std::to_string(run.size()) + " objects, reference " +
                                std::to_string(reference.size()));
    double worst = 0.0;
    // With unequal object counts the common leading part is still compared, after the fault above
    // has been recorded.
    const std::size_t objects = std::min(reference.size(), run.size());
    for (std::size_t i = 0; i < objects; ++i) {
        const VerificationObject& ref = reference[i];
        const VerificationObject& got = run[i];
        if (ref.CatalogNumber != got.CatalogNumber) {
            result.Faults.push_back("object " + std::to_string(i) + ": catalog number " +
                                    std::to_string(got.CatalogNumber) + ", reference " + std::to_string(ref.CatalogNumber));
            // The lines of two different objects have nothing in common; comparing them would add
            // a fault for nearly every line.
            continue;
        }
        // Copies, because the epoch line may be erased below while the inputs are const.
        std::vector<VerificationLine> refLines = ref.Lines, gotLines = got.Lines;
        // Each side is trimmed on its own, so a run without the epoch line matches a reference
        // that has it: one line against none becomes none against none.
        if (FailsAtEpoch(static_cast<int>(i))) {
            if (!refLines.empty() && refLines.front().Minutes == 0.0)
                refLines.erase(refLines.begin());
            if (!gotLines.empty() && gotLines.front().Minutes == 0.0)
                gotLines.erase(gotLines.begin());
        }
        if (refLines.size() != gotLines.size())
            result.Faults.push_back("object " + std::to_string(ref.CatalogNumber) + " (reference line " +
                                    std::to_string(ref.SourceLine) + "): " + std::to_string(gotLines.size()) +
                                    " lines, reference " + std::to_string(refLines.size()));
        const std::size_t lines = std::min(refLines.size(), gotLines.size());
        for (std::size_t k = 0; k < lines; ++k) {
            const VerificationLine& a = refLines[k];
            const VerificationLine& b = gotLines[k];
            const double dt = std::fabs(a.Minutes - b.Minutes);
            result.MaxMinutesDeviation = std::max(result.MaxMinutesDeviation, dt);
            // Minutes, km and km/s share one number here, because the same tolerance applies to
            // all seven columns.
            double lineWorst = dt;
            bool notANumber = std::isnan(dt);  // std::max would drop a NaN
            for (int c = 0; c < 3; ++c) {
                const double dr = std::fabs(a.Position[c] - b.Position[c]);
                const double dv = std::fabs(a.Velocity[c] - b.Velocity[c]);
                notANumber = notANumber || std::isnan(dr) || std::isnan(dv);
                result.MaxPositionDeviation = std::max(result.MaxPositionDeviation, dr);
                result.MaxVelocityDeviation = std::max(result.MaxVelocityDeviation, dv);
                lineWorst = std::max(lineWorst, std::max(dr, dv));
            }
            // Puts the NaN back after the std::max calls, so that the tolerance test sees it. The
            // three maxima in the result stay free of NaN.
            if (notANumber)
                lineWorst = std::nan("");
            // Written as a negated <= because every comparison with NaN is false: a plain > would
            // let a NaN line pass.
            if (!(lineWorst <= tolerance)) {
                char text[256];
                std::snprintf(text, sizeof text,
                              "%s at %.8f min: deviation %.3g over tolerance %.3g (run %.8f %.8f %.8f %.9f %.9f %.9f)",
                              Describe(ref, a).c_str(), a.Minutes, lineWorst, tolerance, b.Position[0], b.Position[1],
                              b.Position[2], b.Velocity[0], b.Velocity[1], b.Velocity[2]);
                result.Faults.push_back(text);
            }
            // Strictly greater, so the first of several equal deviations is kept, and a run that
            // matches exactly leaves WorstLine empty.
            if (lineWorst > worst || (std::isnan(lineWorst) && result.WorstLine.empty())) {
                worst = lineWorst;
                result.WorstLine = Describe(ref, a);
            }
        }
    }
    return result;
}
