// moonkepler-tle propagate: TEME states of every set in the layout of the
// published verification run.


#include "core/Units.h"
#include "sgp4/Sgp4.h"
#include "tle/Subcommands.h"
#include "tle/TleOutput.h"

namespace tle {

namespace {

// The minutes one set is propagated to: the window of the command line, else
// the verification window the set carries (with the epoch first, as the
// verification run prints it), else 0 to 1440 by 120.
std::vector<double> Minutes(const elements::SetRecord& set, const PropagateRequest& options)
{
    if (options.HasWindow) {
        return elements::WindowMinutes({options.FromMinutes, options.ToMinutes, options.StepMinutes}, false);
    }
    if (set.Window) return elements::WindowMinutes(*set.Window, true);
    return elements::WindowMinutes({0.0, core::MinutesPerDay, 120.0}, false);
}

}  // namespace

int RunPropagate(const PropagateRequest& options, io::TextSink& output, io::TextSink& errors)
{
    std::vector<InputFile> inputs;
    if (!ReadInputs(options.Files, options.IgnoreChecksums, errors, inputs)) return ExitBadInput;
    int status = ExitOk;
    for (const InputFile& input : inputs) {
        for (const elements::SetRecord& set : input.Read.Sets) {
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
                AppendStateLine(block, t, state.Position, state.Velocity);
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
