// Reading the element-set files of a subcommand, all of them before any output.

#include "tle/Subcommands.h"

namespace tle {

// Gathers the sets of each path, in order, into inputs, which is cleared first and again on
// failure, so a caller gets all the files or none.
bool ReadInputs(const std::vector<std::string>& paths, bool ignoreChecksums, io::TextSink& errors,
                std::vector<InputFile>& inputs)
{
    elements::ReadOptions options;
    options.IgnoreChecksums = ignoreChecksums;
    inputs.clear();
    for (const std::string& path : paths) {
        try {
            inputs.push_back({path, elements::ReadElementSetFile(path, options)});
        } catch (const elements::ElementSetError& error) {
            errors.Write(std::string("moonkepler-tle: ") + error.what() + "\n");
            inputs.clear();
            return false;
        }
    }
    // Warnings wait for the last file, so a later bad file leaves its one error line alone on
    // errors.
    for (const InputFile& input : inputs) {
        for (const std::string& warning : input.Read.Warnings) {
            errors.Write("moonkepler-tle: warning: " + warning + "\n");
        }
    }
    return true;
}

}  // namespace tle
