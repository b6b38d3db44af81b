// Reading the element-set files of a subcommand, all of them before any output.

#include "cli/Subcommands.h"

namespace tle {

// Reads the files in the order given, all or nothing: if the third raises ElementSetError, the two
// already read are dropped too and later paths are not tried. Other exceptions pass to the caller.
bool ReadInputs(const std::vector<std::string>& paths, bool ignoreChecksums, app::TextSink& errors,
                std::vector<InputFile>& inputs)
{
    sgp4::ReadOptions options;
    options.IgnoreChecksums = ignoreChecksums;
    inputs.clear();
    for (const std::string& path : paths) {
        try {
            inputs.push_back({path, sgp4::ReadElementSetFile(path, options)});
        } catch (const sgp4::ElementSetError& error) {
            errors.Write(std::string("moonkepler-tle: ") + error.what() + "\n");
            inputs.clear();
            return false;
        }
    }
    // Warnings wait for this second pass, so a failed read reports its error alone.
    for (const InputFile& input : inputs) {
        for (const std::string& warning : input.Read.Warnings) {
            errors.Write("moonkepler-tle: warning: " + warning + "\n");
        }
    }
    return true;
}

}  // namespace tle
