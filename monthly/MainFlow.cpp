/*
 * Conducts the whole run: it asks for a year, then writes the Moon's elements and the daily error
 * table for its twelve months into two files named after that year. RunMoonKepler starts the
 * modules, reads the year, opens the files and leaves the work to WriteMonths, which fits each
 * month's elements before comparing them with the ephemeris. A RuntimeError raised on the way ends
 * the run in a single handler that reports it and turns its code into the exit status.
 */
#include "monthly/MainFlow.h"

#include <unistd.h>

#include <string>

#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "monthly/DailyComparison.h"
#include "ephemeris/Ephemeris.h"
#include "kepler/Kepler.h"
#include "monthly/MonthlyFit.h"
#include "io/RuntimeError.h"
#include "monthly/TextOutput.h"

namespace monthly {

namespace {

constexpr std::string_view Banner[] = {
    "Kepler-elements for the moon by  QORVAL    ",
    "-------------------------------------------",
    "Kepler-elements for the moon are computed for one year.",
    "Input: year (4 numbers) ",
    "You find the kepler-elements in the file yyyy.mon.",
    "In the file yyyy.vgl you find the difference between the exact position",
    "and the kepler-position for every day at 0h UT.",
    "-------------------------------------------------------------",
    "",
};
constexpr std::string_view Prompt = "Please input the year (4-numbers)   :  ";

// This value also counts as a separator, so ReadYear has to test for it before IsSeparator, or it
// would be skipped like a blank.
constexpr char EndOfFileCharacter = 26;

// The negative value that marks the end of input passes this test too, so callers check c >= 0
// first.
bool IsSeparator(int c) { return c <= ' '; }  // blank, control character or line end

// Gives -1 for a character that is no digit in the chosen base: 'b' is 11 in hexadecimal and -1 in
// decimal.
int DigitValue(int c, bool hexadecimal)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void WriteMonthHeadings(std::int16_t year, std::uint8_t month, io::TextSink& console, io::TextSink& elementFile)
{
    const std::string yearText = FormatInteger(year, 0);
    elementFile.WriteLine();
    elementFile.WriteLine();
    elementFile.WriteLine("Month:  " + std::string(astro::MonthNames[month]) + "  " + yearText);
    elementFile.WriteLine("---------------------------------");
    console.WriteLine("computing month:  " + std::string(astro::MonthNames[month]) + "  " + yearText);
}

}  // namespace

void StartModules()
{
    // The constants come first, since the later start-ups may build on them; the Kepler module
    // requires this order.
    astro::InitAstroConstants();
    ephemeris::InitEphemeris();
    kepler::InitKepler();
    constexpr std::string_view names[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    // MonthNames is read with the month number 1 to 12, while names counts from 0.
    for (int month = 1; month <= 12; ++month) astro::MonthNames[month] = names[month - 1];
}

std::int16_t ReadYear(io::ConsoleInput& input)
{
    int c = input.Next();
    while (c >= 0 && c != EndOfFileCharacter && IsSeparator(c)) c = input.Next();
    if (c < 0 || c == EndOfFileCharacter) return 0;

    const io::RuntimeError notANumber{io::InvalidNumberError, "ReadYear"};
    bool negative = false;
    // The sign stands before the "$": "-$10" is -16, whereas "$-10" fails because '-' is no digit.
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = input.Next();
    }
    bool hexadecimal = false;
    if (c == '$') {
        hexadecimal = true;
        c = input.Next();
    }
    // Magnitude limit of a signed 32-bit value; checked on every digit, so
    // that no run of digits can overflow.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long value = 0;
    int digits = 0;
    for (; c >= 0 && !IsSeparator(c); c = input.Next()) {
        const int digit = DigitValue(c, hexadecimal);
        // A stray character spoils the whole token instead of ending it, so "1987a" and "19.5" are
        // errors, not 1987 and 19.
        if (digit < 0) throw notANumber;
        value = value * (hexadecimal ? 16 : 10) + digit;
        if (value > limit) throw notANumber;
        ++digits;
    }
    // Catches a sign or "$" with nothing after it.
    if (digits == 0) throw notANumber;
    const auto number = static_cast<std::int32_t>(negative ? -value : value);
    // Keeping 16 bits wraps larger numbers: 70000 becomes 4464 and 40000 becomes -25536, while -1
    // stays -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(number) & 0xFFFFU));
}

void WriteElementFileHeader(std::int16_t year, io::TextSink& elementFile)
{
    elementFile.WriteLine("Kepler-elements of the moon by QORVAL ");
    elementFile.WriteLine("Year:  " + FormatInteger(year, 0));
    elementFile.WriteLine("-------------------------------------------------------");
    elementFile.WriteLine("All angels are in degrees.decimals");
    elementFile.WriteLine();
}

void WriteMonths(std::int16_t year, io::TextSink& console, io::TextSink& elementFile, io::TextSink& comparisonFile)
{
    kepler::KeplerElementSet elements{};
    // The Moon at the first of the month serves the fit's searches and the
    // table's first row; after a shorter month it is a row of that month's
    // table. Evaluated once either way.
    DailyPlaces rows{};
    for (std::uint8_t month = 1; month <= 12; ++month) {
        const astro::JulianDay JD1 = astro::DateToJulianDay(1, month, year);
        // January has no earlier table and rows is still zeroed, so its Moon is evaluated. atJD1
        // is a copy, so the table below can overwrite rows while atJD1 stays valid.
        const MoonPlace atJD1 = month == 1 ? MoonPlaceAt(JD1) : PlaceFromRowsOrEvaluate(JD1, rows);
        WriteMonthHeadings(year, month, console, elementFile);
        // The fit must precede the table, which predicts from the elements filled here.
        FitMonthlyElements(year, month, atJD1, elementFile, elements);
        WriteDailyComparison(year, month, atJD1, elements, comparisonFile, rows);
    }
}

int RunMoonKepler(int inputFd, int outputFd)
{
    // The handler compares the error's location with this same name to tell a console failure from
    // others; change both together.
    io::FileSink console(outputFd, "WriteConsole");
    try {
        StartModules();
        for (const auto line : Banner) console.WriteLine(line);
        console.Write(Prompt);
        io::ConsoleInput input(inputFd, "ReadYear");
        // The year is needed before the files exist, as it names them: 1987 gives 1987.mon and
        // 1987.vgl. Input that ends before a number gives 0, and the run goes on with that year.
        const std::int16_t year = ReadYear(input);

        const std::string baseName = FormatInteger(year, 0);
        io::FileSink elementFile =
            io::FileSink::Create(baseName + ".mon", "CreateElementFile", "WriteElementFile", "CloseElementFile");
        io::FileSink comparisonFile = io::FileSink::Create(baseName + ".vgl", "CreateComparisonFile",
                                                   "WriteComparisonFile", "CloseComparisonFile");
        WriteElementFileHeader(year, elementFile);
        for (int i = 0; i < 3; ++i) console.WriteLine();
        WriteMonths(year, console, elementFile, comparisonFile);
        // Closing inside the try block lets a RuntimeError from the close reach the handler and
        // the exit status.
        elementFile.Close();
        comparisonFile.Close();
        console.WriteLine();
        console.WriteLine();
        return 0;
    } catch (const io::RuntimeError& error) {
        // The report bypasses the console sink and uses plain write calls, so that reporting
        // cannot raise a second RuntimeError from within the handler.
        const std::string line = io::RuntimeErrorText(error) + "\r\n";
        // The report goes to the console; where the console itself failed, to
        // the error stream, so that it is not lost.
        if (error.Location == "WriteConsole" || ::write(outputFd, line.data(), line.size()) < 0) {
            if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
                // Nowhere left to report; the exit status still tells.
            }
        }
        return error.Code;
    }
}

}  // namespace monthly
