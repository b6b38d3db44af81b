// moonkepler-tle propagate: TEME states of every set in the layout of the
// published verification run.

#include <cmath>
#include <cstdio>

#include "Sgp4.h"
#include "Subcommands.h"
#include "TleOutput.h"

namespace tle {

namespace {

// " %16.8f %16.8f %16.8f %16.8f %12.9f %12.9f %12.9f": minutes, km, km/s.
std::string StateLine(double minutes, const sgp4::StateVector& state)
{
    char line[160];
    std::snprintf(line, sizeof line, " %16.8f %16.8f %16.8f %16.8f %12.9f %12.9f %12.9f\n", minutes,
                  state.Position[0], state.Position[1], state.Position[2], state.Velocity[0], state.Velocity[1],
                  state.Velocity[2]);
    return line;
}

// The minutes one set is propagated to, in order: the verification run
// prints minute 0, then steps from its start to its stop, the last step cut
// at the stop; a window from the command line or the default one is stepped
// the same way without the extra minute 0.
std::vector<double> Minutes(const sgp4::ElementSet& set, const PropagateOptions& options)
{
    double from = 0.0, to = 1440.0, step = 120.0;
    bool leadingZero = false;
    if (options.HasWindow) {
        from = options.FromMinutes;
        to = options.ToMinutes;
        step = options.StepMinutes;
    } else if (set.Window) {
        from = set.Window->StartMinutes;
        to = set.Window->StopMinutes;
        step = set.Window->StepMinutes;
        leadingZero = true;
    }
    std::vector<double> minutes;
    if (leadingZero) minutes.push_back(0.0);
    if (!(step > 0.0) || (to - from) / step > 1.0e6) {
        // A verification window without a usable step: its start and stop alone.
        if (!leadingZero || from != 0.0) minutes.push_back(from);
        if (to > from) minutes.push_back(to);
        return minutes;
    }
    double t = from;
    if (!leadingZero || from != 0.0) minutes.push_back(t);
    // The steps accumulate as the verification run's do, so that a step that
    // is not a binary fraction gives the same minutes.
    while (t < to) {
        t += step;
        if (t > to) t = to;
        minutes.push_back(t);
    }
    return minutes;
}

}  // namespace

int RunPropagate(const PropagateOptions& options, app::TextSink& output, app::TextSink& errors)
{
    std::vector<InputFile> inputs;
    if (!ReadInputs(options.Files, options.IgnoreChecksums, errors, inputs)) return ExitBadInput;
    int status = ExitOk;
    for (const InputFile& input : inputs) {
        for (const sgp4::ElementSet& set : input.Read.Sets) {
            const sgp4::Sgp4Propagator propagator(set);
            std::string block = std::to_string(set.CatalogNumber) + " xx\n";
            for (const double t : Minutes(set, options)) {
                const sgp4::StateVector state = propagator.Propagate(t);
                if (state.Error != sgp4::NoError) {
                    output.Write(block);
                    block.clear();
                    errors.Write(StopMessage(input.Path, set, t, state.Error));
                    status = ExitPropagationFailed;
                    break;
                }
                block += StateLine(t, state);
                // Long windows go out in pieces, not as one string.
                if (block.size() > 65536) {
                    output.Write(block);
                    block.clear();
                }
            }
            output.Write(block);
        }
    }
    return status;
}

}  // namespace tle
