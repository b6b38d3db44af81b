// Element-set text as a whole: format detection and dispatch, bounded file reading, WriteElementSets, RoundToFormat.
#include "elements/ElementSetText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "elements/TextParsing.h"

namespace elements {

namespace {

using detail::IsIgnorable;
using detail::Line;
using detail::LineSource;
using detail::StartsWith;
using detail::Trim;

// The format from the first line that is no comment or blank: a line
// "1 ..." as that line or the one right after it makes a two- or three-line
// set (whatever the name line holds, "<NONAME>" too); else '<' opens an XML
// document (OMM), "Satellite:" the AMSAT form, "Month:" or the element
// file's heading the monthly blocks; then the keyword forms of OMM: '[' or
// '{' JSON, "CCSDS_OMM_VERS" KVN, a header row of keywords CSV. first is
// that line.
bool Detect(LineSource lines, TextFormat& format, Line& first)
{
    if (!lines.NextContent(first)) return false;
    const std::string_view head = Trim(first.Text);
    const auto isLine1 = [](std::string_view line) { return StartsWith(line, "1 "); };
    Line second;
    if (isLine1(first.Text) || (lines.Next(second) && isLine1(second.Text))) {
        format = TextFormat::TwoLine;
        return true;
    }
    if (StartsWith(head, "<")) {
        format = TextFormat::Omm;
        return true;
    }
    if (StartsWith(head, "Satellite:")) {
        format = TextFormat::Amsat;
        return true;
    }
    if (StartsWith(head, "Month:") || StartsWith(head, "Kepler-elements of the moon")) {
        format = TextFormat::MonthlyElements;
        return true;
    }
    if (StartsWith(head, "[") || StartsWith(head, "{")) {
        format = TextFormat::OmmJson;
        return true;
    }
    if (StartsWith(head, "CCSDS_OMM_VERS")) {
        format = TextFormat::OmmKvn;
        return true;
    }
    if (StartsWith(head, "OBJECT_NAME,") || (head.find(',') != std::string_view::npos &&
                                             head.find("MEAN_MOTION") != std::string_view::npos &&
                                             head.find("EPOCH") != std::string_view::npos)) {
        format = TextFormat::OmmCsv;
        return true;
    }
    return false;
}

// Text that is no ASCII/UTF-8 line text at all: UTF-16 or UTF-32 (by its
// byte order mark or the NUL bytes between ASCII characters), or lines
// ended by CR alone. Whole-file faults: no line is named.
void CheckEncoding(std::string_view input, const detail::Place& place)
{
    const auto starts = [&](std::string_view prefix) { return StartsWith(input, prefix); };
    using namespace std::string_view_literals;
    if (starts("\x00\x00\xFE\xFF"sv) || starts("\xFF\xFE\x00\x00"sv))
        place.Fail(0, "file", "UTF-32 text; element sets are read as UTF-8 (or ASCII) text");
    if (starts("\xFE\xFF"sv) || starts("\xFF\xFE"sv) ||
        (input.size() >= 2 && (input[0] == '\0') != (input[1] == '\0')))
        place.Fail(0, "file", "UTF-16 text; element sets are read as UTF-8 (or ASCII) text");
    const std::size_t cr = input.find('\r');
    if (cr != std::string_view::npos && (cr + 1 == input.size() || input[cr + 1] != '\n') &&
        input.find('\n') == std::string_view::npos && !StartsWith(Trim(input), "<"))
        place.Fail(0, "file", "lines end in CR alone; element-set lines end in LF or CR LF");
}

}  // namespace

ReadResult ReadElementSets(const std::string& whole, const std::string& fileName, const ReadOptions& options)
{
    const detail::Place place{fileName};
    std::string_view input = whole;
    CheckEncoding(input, place);
    if (StartsWith(input, "\xEF\xBB\xBF")) input.remove_prefix(3);  // UTF-8 byte order mark, in every format
    const LineSource lines(input);
    TextFormat format = TextFormat::TwoLine;
    Line first;
    if (!Detect(lines, format, first)) {
        // Nothing but comments and blank lines: named at the last line.
        if (first.Number == 0 || IsIgnorable(first.Text))
            place.Fail(std::max(first.Number, 1), "content", "no element set");
        place.Fail(first.Number, "content",
                   "not an element set: neither a two-line set, an AMSAT set (Satellite:), an OMM document (XML <, "
                   "JSON [, KVN CCSDS_OMM_VERS or CSV with a header row) nor a monthly element block (Month:)");
    }
    switch (format) {
    case TextFormat::TwoLine:
        return detail::ReadTwoLine(lines, place, options);
    case TextFormat::Amsat:
        return detail::ReadAmsat(lines, place, options);
    case TextFormat::MonthlyElements:
        return detail::ReadMonthlyElements(lines, place);
    case TextFormat::Omm:
    case TextFormat::OmmJson: {
        // The document starts at its first line; the comment lines before it
        // are passed over.
        const std::size_t offset = static_cast<std::size_t>(first.Text.data() - input.data());
        if (format == TextFormat::Omm) return detail::ReadOmm(input, offset, place);
        return detail::ReadOmmJson(input, offset, place);
    }
    case TextFormat::OmmCsv:
        return detail::ReadOmmCsv(lines, place);
    case TextFormat::OmmKvn:
        return detail::ReadOmmKvn(lines, place);
    }
    place.Fail(0, "content", "unknown format");
}

namespace {

// The whole of an open stream, at most MaximumTextBytes.
std::string ReadBounded(std::istream& in, const std::string& name, std::size_t expected = 0)
{
    std::string content;
    content.reserve(expected);  // a file's size: read without growing
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        if (content.size() + static_cast<std::size_t>(got) > MaximumTextBytes)
            throw ElementSetError(name, 0, "file", "larger than " + std::to_string(MaximumTextBytes >> 20) +
                                                       " MiB; no element-set file is that large");
        content.append(buffer, static_cast<std::size_t>(got));
    }
    if (in.bad()) throw ElementSetError(name, 0, "file", std::string("cannot be read: ") + std::strerror(errno));
    return content;
}

}  // namespace

ReadResult ReadElementSetFile(const std::string& path, const ReadOptions& options)
{
    if (path == "-") {
        const std::string name = "(standard input)";
        return ReadElementSets(ReadBounded(std::cin, name), name, options);
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        const std::string why = error ? error.message() : "no such file";
        throw ElementSetError(path, 0, "file", "cannot be read: " + why);
    }
    if (std::filesystem::is_directory(status))
        throw ElementSetError(path, 0, "file", "cannot be read: a directory, not a file");
    // A pipe or terminal (/dev/stdin) is read as it comes; other special
    // files (devices, sockets) are refused.
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_fifo(status) &&
        !std::filesystem::is_character_file(status))
        throw ElementSetError(path, 0, "file", "cannot be read: not a regular file");
    std::size_t expected = 0;
    if (std::filesystem::is_regular_file(status)) {
        const auto size = std::filesystem::file_size(path, error);
        if (!error && size <= MaximumTextBytes) expected = static_cast<std::size_t>(size);
        if (!error && size > MaximumTextBytes)
            throw ElementSetError(path, 0, "file", "larger than " + std::to_string(MaximumTextBytes >> 20) +
                                                       " MiB; no element-set file is that large");
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ElementSetError(path, 0, "file",
                              std::string("cannot be read: ") + (errno ? std::strerror(errno) : "cannot open"));
    return ReadElementSets(ReadBounded(in, path, expected), path, options);
}

namespace {

// The sets in one format; spans[i] heads the monthly block of sets[i].
std::string WriteSets(const std::vector<sgp4::ElementSet>& sets, const std::vector<std::optional<core::NamedSpan>>& spans,
                      TextFormat format)
{
    std::string text;
    switch (format) {
    case TextFormat::TwoLine:
        for (const sgp4::ElementSet& set : sets) text += WriteTwoLine(set);
        return text;
    case TextFormat::Amsat:
        for (const sgp4::ElementSet& set : sets) text += WriteAmsat(set) + "\n";
        return text;
    case TextFormat::MonthlyElements:
        for (std::size_t i = 0; i < sets.size(); ++i) text += detail::WriteMonthlyBlock(sets[i], spans[i]);
        return text;
    case TextFormat::Omm:
        return WriteOmm(sets);
    case TextFormat::OmmJson:
        return WriteOmmJson(sets, true);
    case TextFormat::OmmCsv:
        return WriteOmmCsv(sets);
    case TextFormat::OmmKvn:
        return WriteOmmKvn(sets);
    }
    throw std::invalid_argument("unknown element-set format");
}

// One set as the format prints it, for RoundToFormat.
std::string PrintedSet(const sgp4::ElementSet& set, const std::optional<core::NamedSpan>& span, TextFormat format)
{
    switch (format) {
    case TextFormat::TwoLine:
        return WriteTwoLine(set);
    case TextFormat::Amsat:
        return WriteAmsat(set);
    case TextFormat::Omm:
        return WriteOmm({set});
    case TextFormat::MonthlyElements:
        return detail::WriteMonthlyBlock(set, span);
    case TextFormat::OmmJson:
        return WriteOmmJson({set}, false);
    case TextFormat::OmmCsv:
        return WriteOmmCsv({set});
    case TextFormat::OmmKvn:
        return WriteOmmKvn({set});
    }
    return {};
}

}  // namespace

std::string WriteElementSets(const std::vector<sgp4::ElementSet>& sets, TextFormat format)
{
    return WriteSets(sets, std::vector<std::optional<core::NamedSpan>>(sets.size()), format);
}

std::string WriteElementSets(const std::vector<SetRecord>& records, TextFormat format)
{
    std::vector<std::optional<core::NamedSpan>> spans;
    for (const SetRecord& record : records) spans.push_back(record.Span);
    return WriteSets(std::vector<sgp4::ElementSet>(records.begin(), records.end()), spans, format);
}

bool HasTwoDigitEpochYear(TextFormat format) { return format == TextFormat::TwoLine || format == TextFormat::Amsat; }

sgp4::ElementSet RoundToFormat(const sgp4::ElementSet& set, TextFormat format)
{
    // The writers print only what their readers take back, so reading cannot
    // fail here.
    sgp4::ElementSet rounded = ReadElementSets(PrintedSet(set, std::nullopt, format), "(printed set)", ReadOptions{}).Sets.at(0);
    // A block's name comes from its month heading, not its elements.
    if (format == TextFormat::MonthlyElements) rounded.Name = set.Name;
    return rounded;
}

SetRecord RoundToFormat(const SetRecord& record, TextFormat format)
{
    SetRecord rounded = ReadElementSets(PrintedSet(record, record.Span, format), "(printed set)", ReadOptions{}).Sets.at(0);
    // Bookkeeping beside the elements stays as it was.
    rounded.Window = record.Window;
    rounded.SourceFile = record.SourceFile;
    rounded.SourceLine = record.SourceLine;
    if (format == TextFormat::MonthlyElements) {
        // A block's name and span come from its month heading, not its elements.
        rounded.Name = record.Name;
        rounded.Span = record.Span;
    }
    return rounded;
}

}  // namespace elements
