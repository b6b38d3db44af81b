// moonkepler-fit-sets: the fitted element sets of a period as two-line sets
// on standard output, and optionally each set's own-check figures as CSV.
// A development driver of the fitting library (the accuracy script and the
// benchmarks run it); not installed.
//
//   moonkepler-fit-sets [--span month|DAYS] [--no-refine] [--refine-rounds N] [--threads N]
//                       [--number N] [--table FILE.csv] YEAR [MONTH]
//
// Exit status 0, 2 for a bad argument, 1 when a fit fails.

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AstroConstants.h"
#include "ElementSetText.h"
#include "Ephemeris.h"
#include "MoonFit.h"
#include "Spans.h"

namespace {

// Returns the exit status for a bad argument, so that main can print the message and leave in one
// statement.
int Usage(const std::string& message)
{
    std::cerr << "moonkepler-fit-sets: " << message << "\n"
              << "usage: moonkepler-fit-sets [--span month|DAYS] [--no-refine] [--refine-rounds N] [--threads N] [--number N]"
                 " [--table FILE.csv] YEAR [MONTH]\n";
    return 2;
}

// Reads a whole number and requires that the conversion used up the entire text, so "12x" is
// refused although stol would read 12 from it.
long Number(const std::string& option, const std::string& text, long low, long high)
{
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        // Text without a number and a value too large for long both end here; used 0 then differs
        // from the length of any text that is not empty. Empty text has length 0 as well, which is
        // why the test below names it separately.
        used = 0;
    }
    if (used != text.size() || text.empty() || value < low || value > high)
        throw std::invalid_argument(option + ": \"" + text + "\" is not a number " + std::to_string(low) + ".." +
                                    std::to_string(high));
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    fitting::FitOptions options;
    int spanDays = 0;
    std::string tablePath;
    std::vector<std::string> positional;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            // Takes the following argument and moves i past it, so the loop does not see it again.
            // It is taken even when it begins with a dash, which lets Number report a negative
            // value as out of range.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(argument + ": needs a value");
                return argv[++i];
            };
            if (argument == "--span") spanDays = fitting::ParseSpanArgument(value());
            else if (argument == "--no-refine") options.Refine = false;
            else if (argument == "--refine-rounds") options.RefineRounds = static_cast<int>(Number(argument, value(), 0, 1000));
            else if (argument == "--threads") options.Threads = static_cast<unsigned>(Number(argument, value(), 1, 1024));
            else if (argument == "--number") options.CatalogNumber = Number(argument, value(), 0, 99999);
            else if (argument == "--table") tablePath = value();
            else if (!argument.empty() && argument[0] == '-') throw std::invalid_argument(argument + ": unknown option");
            else positional.push_back(argument);
        }
        // Checked after the loop because options may stand before, between or after YEAR and
        // MONTH.
        if (positional.empty() || positional.size() > 2) throw std::invalid_argument("give YEAR and optionally MONTH");
    } catch (const std::invalid_argument& error) {
        return Usage(error.what());
    }

    std::vector<fitting::FitSpan> spans;
    try {
        const int year = static_cast<int>(Number("YEAR", positional[0], 1957, 2056));
        // A missing MONTH becomes 0, which MakeSpans takes as the whole year; a typed 0 is refused
        // because the range starts at 1.
        const int month = positional.size() > 1 ? static_cast<int>(Number("MONTH", positional[1], 1, 12)) : 0;
        spans = fitting::MakeSpans(year, month, spanDays);
    } catch (const std::invalid_argument& error) {
        return Usage(error.what());
    }

    // Set up only after every argument has been accepted, and before the fits start.
    astro::InitAstroConstants();
    ephemeris::InitEphemeris();
    std::vector<fitting::FittedSet> sets;
    try {
        // All sets are fitted before the first is printed, so a failed fit leaves standard output
        // empty.
        sets = fitting::FitSets(spans, options);
    } catch (const std::exception& error) {
        std::cerr << "moonkepler-fit-sets: " << error.what() << "\n";
        return 1;
    }

    std::string text;
    for (const fitting::FittedSet& fitted : sets) text += sgp4::WriteTwoLine(fitted.Set);
    std::cout << text << std::flush;
    if (!tablePath.empty()) {
        std::ofstream table(tablePath);
        table << fitting::FitTableCsv(sets);
        // One test covers opening, writing and flushing: a stream that failed to open stays failed
        // and ignores the output sent to it. The sets are already on standard output by then, even
        // when the status is 1.
        if (!table.flush()) {
            std::cerr << "moonkepler-fit-sets: " << tablePath << ": cannot be written\n";
            return 1;
        }
    }
    // The stream was flushed above, so its state shows whether the sets could be written out.
    return std::cout ? 0 : 1;
}
