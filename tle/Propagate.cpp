// moonkepler-tle propagate: TEME states of every set in the layout of the
// published verification run.


#include <algorithm>
#include <string>
#include <vector>

#include "core/ParallelFor.h"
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

// The samples of one block of a set's minutes, and the length of a line
// whose numbers fill their fields (the text's first reservation).
constexpr std::size_t PropagateBlockSamples = 4096;
constexpr std::size_t StateLineLength = 1 + 4 * 17 + 3 * 13;

// One block's lines, up to the minute the propagator refused (FailedAt,
// with its Error), or all of them (Error NoError).
struct StateLines {
    std::string Text;
    std::size_t FailedAt = 0;
    int Error = sgp4::NoError;
};

}  // namespace

int RunPropagate(const PropagateRequest& options, io::TextSink& output, io::TextSink& errors)
{
    std::vector<InputFile> inputs;
    if (!ReadInputs(options.Files, options.IgnoreChecksums, errors, inputs)) return ExitBadInput;
    const unsigned threads = core::ThreadsOrEveryCore(options.Threads);
    // A set's minutes go in blocks to the threads, a few blocks a thread at
    // a time, and the blocks' lines out in order: the text is the one the
    // minutes give one after another, up to the first the propagator refuses.
    const std::size_t window = 2 * static_cast<std::size_t>(threads);
    int status = ExitOk;
    for (const InputFile& input : inputs) {
        for (const elements::SetRecord& set : input.Read.Sets) {
            const sgp4::Sgp4Propagator propagator(set);
            const std::vector<double> minutes = Minutes(set, options);
            output.Write(std::to_string(set.CatalogNumber) + " xx\n");
            bool stopped = false;
            for (std::size_t next = 0; next < minutes.size() && !stopped;) {
                const std::size_t count =
                    std::min(window, (minutes.size() - next + PropagateBlockSamples - 1) / PropagateBlockSamples);
                std::vector<StateLines> blocks(count);
                core::ParallelFor(count, threads, [&](std::size_t b) {
                    const std::size_t from = next + b * PropagateBlockSamples;
                    const std::size_t to = std::min(from + PropagateBlockSamples, minutes.size());
                    StateLines& block = blocks[b];
                    block.Text.reserve((to - from) * StateLineLength);
                    for (std::size_t i = from; i < to; ++i) {
                        const sgp4::StateVector state = propagator.Propagate(minutes[i]);
                        if (state.Error != sgp4::NoError) {
                            block.FailedAt = i;
                            block.Error = state.Error;
                            return;
                        }
                        AppendStateLine(block.Text, minutes[i], state.Position, state.Velocity);
                    }
                });
                for (const StateLines& block : blocks) {
                    output.Write(block.Text);
                    if (block.Error != sgp4::NoError) {
                        errors.Write(StopMessage(input.Path, set, minutes[block.FailedAt], block.Error));
                        status = ExitPropagationFailed;
                        stopped = true;
                        break;
                    }
                }
                next += count * PropagateBlockSamples;
            }
        }
    }
    return status;
}

}  // namespace tle
