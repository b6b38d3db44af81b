#pragma once
// Element-set text: NASA two- and three-line sets, the AMSAT verbose form,
// CCSDS OMM in XML, and (reading only) the element blocks of the monthly
// element file yyyy.mon. Input is recognised by its content.

#include <stdexcept>
#include <string>
#include <vector>

#include "sgp4/ElementSet.h"

namespace sgp4 {

enum class TextFormat { TwoLine, Amsat, Omm, MonthlyElements };

// Bad input: one line "FILE:LINE: FIELD: reason" (what()), with its parts.
class ElementSetError : public std::runtime_error {
public:
    ElementSetError(std::string file, int line, std::string field, const std::string& reason);
    const std::string& File() const { return File_; }
    int Line() const { return Line_; }
    const std::string& Field() const { return Field_; }

private:
    std::string File_;
    int Line_;
    std::string Field_;
};

struct ReadOptions {
    bool IgnoreChecksums = false;  // a checksum mismatch becomes a warning
};

struct ReadResult {
    TextFormat Format = TextFormat::TwoLine;
    std::vector<ElementSet> Sets;       // in file order
    std::vector<std::string> Warnings;  // one line each, "FILE:LINE: FIELD: reason"
};

// Reads every set of one text; fileName names it in messages. Throws
// ElementSetError on the first fault; never writes anything.
ReadResult ReadElementSets(const std::string& text, const std::string& fileName, const ReadOptions& options);

// Reads a whole file (ElementSetError with line 0 when it cannot be read).
ReadResult ReadElementSetFile(const std::string& path, const ReadOptions& options);

// Writers; every line ends with "\n". Two-line and AMSAT sets carry a
// two-digit epoch year: they throw std::invalid_argument outside 1957-2056.
std::string WriteTwoLine(const ElementSet& set);  // three-line form when Name is not empty
std::string WriteAmsat(const ElementSet& set);
// One XML document, dated (CREATION_DATE, UTC) now or, when the environment
// sets it, at SOURCE_DATE_EPOCH; or at the given "yyyy-mm-ddThh:mm:ss".
std::string WriteOmm(const std::vector<ElementSet>& sets);
std::string WriteOmm(const std::vector<ElementSet>& sets, const std::string& creationDate);
// The CREATION_DATE WriteOmm(sets) writes.
std::string OmmCreationDate();

// The set as the format prints it: every field rounded to the format's digits.
ElementSet RoundToFormat(const ElementSet& set, TextFormat format);

}  // namespace sgp4
