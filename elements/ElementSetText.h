#pragma once
// Element-set text: NASA two- and three-line sets, the AMSAT verbose form,
// CCSDS OMM in XML, JSON, CSV and KVN, and (reading only) the element blocks of the monthly
// element file yyyy.mon. Input is recognised by its content.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "io/Error.h"
#include "elements/SetRecord.h"
#include "sgp4/ElementSet.h"

namespace elements {

// Omm is the XML form; OmmJson, OmmCsv and OmmKvn are the keyword forms of
// the same message as the public GP catalogues serve them.
enum class TextFormat { TwoLine, Amsat, Omm, MonthlyElements, OmmJson, OmmCsv, OmmKvn };

// Text from input as it may go into a one-line message: control bytes
// (below 0x20, 0x7f, and the C1 controls U+0080..U+009F in UTF-8) and the
// backslash become \xNN, so that no message moves the terminal's cursor or
// clears its screen. Other bytes stay. Check: "a\x1b[2J" -> "a\\x1b[2J".
std::string QuotedText(std::string_view text);

// Bad input: one line "FILE:LINE: FIELD: reason" (what()), with its parts;
// a fault of the whole file (line 0) reads "FILE: reason". The parts are as
// given; what() has them quoted by QuotedText. An io::Error of category BadInput.
class ElementSetError : public io::Error {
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
    std::vector<SetRecord> Sets;        // in file order, each with its file and line
    std::vector<std::string> Warnings;  // one line each, "FILE:LINE: FIELD: reason"
};

// Reads every set of one text; fileName names it in messages. Throws
// ElementSetError on the first fault; never writes anything.
ReadResult ReadElementSets(const std::string& text, const std::string& fileName, const ReadOptions& options);

// The largest text read: 256 MiB, well above a whole catalogue in OMM.
inline constexpr std::size_t MaximumTextBytes = std::size_t{256} << 20;

// The longest name a set may carry, in bytes: a two-line name line holds 24
// characters, the catalogues' OBJECT_NAME no more; a longer name is no set's
// and would be repeated on every row of a table.
inline constexpr std::size_t MaximumNameBytes = 128;

// Reads a whole file, or standard input for "-" or "/dev/stdin" (named
// "(standard input)" in messages for "-"); at most MaximumTextBytes.
// ElementSetError with line 0 when it cannot be read.
ReadResult ReadElementSetFile(const std::string& path, const ReadOptions& options);

// Writers; every line ends with "\n". Two-line and AMSAT sets carry a
// two-digit epoch year: they throw std::invalid_argument outside 1957-2056.
std::string WriteTwoLine(const sgp4::ElementSet& set);  // three-line form when Name is not empty
std::string WriteAmsat(const sgp4::ElementSet& set);
// One XML document, dated (CREATION_DATE, UTC) now or, when the environment
// sets it, at SOURCE_DATE_EPOCH; or at the given "yyyy-mm-ddThh:mm:ss".
std::string WriteOmm(const std::vector<sgp4::ElementSet>& sets);
std::string WriteOmm(const std::vector<sgp4::ElementSet>& sets, const std::string& creationDate);
// The CREATION_DATE WriteOmm(sets) writes.
std::string OmmCreationDate();
// The keyword forms, in full precision (every real as the shortest decimal
// that reads back to the same double, the epoch to the microsecond), with
// the keywords in the catalogues' order: a JSON array of objects (indented
// when pretty), CSV with one header row, KVN with one message a set (dated
// as WriteOmm dates its document). Throw std::invalid_argument as WriteOmm.
std::string WriteOmmJson(const std::vector<sgp4::ElementSet>& sets, bool pretty);
std::string WriteOmmCsv(const std::vector<sgp4::ElementSet>& sets);
std::string WriteOmmKvn(const std::vector<sgp4::ElementSet>& sets);
std::string WriteOmmKvn(const std::vector<sgp4::ElementSet>& sets, const std::string& creationDate);

// Sets in one format as a whole text: two-line sets one after another, AMSAT
// sets each followed by an empty line, one document for each OMM form (JSON
// indented), monthly blocks one after another. A monthly block is headed by
// the month of the record's Span; the elements alone by their epoch's year
// and January.
std::string WriteElementSets(const std::vector<sgp4::ElementSet>& sets, TextFormat format);
std::string WriteElementSets(const std::vector<SetRecord>& records, TextFormat format);
// Two-line and AMSAT sets carry a two-digit epoch year (1957-2056).
bool HasTwoDigitEpochYear(TextFormat format);

// The set as the format prints it: every field rounded to the format's digits.
// A record keeps its file, line and window; in the monthly form its name and
// span too (a block's name and span come from its month heading), in the
// others the span its printed name gives.
sgp4::ElementSet RoundToFormat(const sgp4::ElementSet& set, TextFormat format);
SetRecord RoundToFormat(const SetRecord& record, TextFormat format);

}  // namespace elements
