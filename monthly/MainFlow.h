#pragma once
// The program's run: start-up, dialogue, the two reports, the month loop.

#include <cstdint>

#include "io/TextSink.h"

namespace monthly {

// Module start-ups in their order (math, ephemeris, Kepler prediction), then
// the month names.
void StartModules();

// The year typed at the prompt. Leading blanks, control characters and line
// ends are skipped; the end of the input or the byte 26 before a number gives
// 0; the token must be [+|-] then decimal digits or "$" and hexadecimal
// digits, within the signed 32-bit range, else RuntimeError 106. The year
// keeps the low 16 bits.
std::int16_t ReadYear(io::ConsoleInput& input);

// The header of the element file.
void WriteElementFileHeader(std::int16_t year, io::TextSink& elementFile);

// The month loop: headings, progress lines, element blocks and tables.
void WriteMonths(std::int16_t year, io::TextSink& console, io::TextSink& elementFile, io::TextSink& comparisonFile);

// The whole program on the given descriptors; returns the exit status.
int RunMoonKepler(int inputFd, int outputFd);

}  // namespace monthly
