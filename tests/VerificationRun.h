#pragma once
// The published SGP4/SDP4 verification run (the element sets of SGP4-VER.TLE
// and the reference output tcppver.out): reading runs in the tcppver.out form
// and comparing a run with the reference. Used by the library test and by
// the end-to-end test of the propagate command.
//
// tcppver.out form: a header line "<catalog number> xx" per object, then one
// line per time: minutes since epoch, position x y z (km, TEME), velocity
// x y z (km/s, TEME), optionally more columns (ignored here). An object whose
// propagation stops with an error simply has no more lines.

#include <string>
#include <vector>

struct VerificationLine {
    double Minutes = 0.0;
    double Position[3] = {};  // km, TEME
    double Velocity[3] = {};  // km/s, TEME
    int SourceLine = 0;       // 1-based line in its file
};

struct VerificationObject {
    long CatalogNumber = 0;
    std::vector<VerificationLine> Lines;
    int SourceLine = 0;  // line of the header
};

// Parses a run; throws std::runtime_error "FILE:LINE: reason" for a line that
// is neither a header nor seven numbers.
std::vector<VerificationObject> ParseVerificationRun(const std::string& text, const std::string& fileName);

// Reads and parses a run; throws std::runtime_error naming the file if it
// cannot be read.
std::vector<VerificationObject> ReadVerificationRun(const std::string& path);

// An object of the verification run that stops with an error: the minute of
// the first time that fails and the propagator's error code. Index is the
// object's position in the run (the catalog number 20413 appears twice).
struct VerificationStop {
    int ObjectIndex;
    long CatalogNumber;
    double Minutes;
    int Code;
};
// The stops of the published run: the decayed objects and the sets built to
// raise the error codes (see the comments in SGP4-VER.TLE).
const std::vector<VerificationStop>& PublishedVerificationStops();

struct VerificationComparison {
    double MaxPositionDeviation = 0.0;  // km, largest |component difference|
    double MaxVelocityDeviation = 0.0;  // km/s
    double MaxMinutesDeviation = 0.0;
    std::string WorstLine;              // where the largest deviation of any column occurred
    std::vector<std::string> Faults;    // missing or extra objects or lines, deviations over the tolerance
};

// Compares a run with the reference line by line: the same objects in the same
// order with the same number of lines, every one of the seven columns within
// tolerance. The reference's line at epoch for an object that fails at epoch
// (PublishedVerificationStops at minute 0) repeats the previous object's
// output and is not compared; the run may leave it out.
VerificationComparison CompareVerificationRuns(const std::vector<VerificationObject>& reference,
                                               const std::vector<VerificationObject>& run, double tolerance);
