/*
 * Builds an indented XML text in one growing string and prepares the texts and numbers that go
 * into it. Attribute values and element text pass through EscapeXml, which decodes UTF-8 one
 * sequence at a time and replaces what XML cannot hold. The writer keeps a stack of open element
 * names, whose depth sets the indentation and whose top names the next closing tag. Finish unwinds
 * that stack and moves the string out, so it comes last. The shortening and wrapping helpers count
 * code points, not bytes, and expect well-formed input.
 */
#include "plot/SvgWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plot {

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at text[i] and its code point;
// 0 when the bytes there do not form one.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint)
{
    // Plain char may be signed, in which case bytes from 0x80 up would compare as negative and
    // miss every range below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // is never read past it. codePoint may already hold lead bits when 0 is returned, so callers
    // must test the length first.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return length;
}

enum class Escaping { References, Plain };

// Advances by one byte after a bad one, so decoding resumes at the next possible lead: E2 82
// followed by "A" gives two replacements and then "A".
std::string Clean(std::string_view text, Escaping escaping)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, i, c);
        if (length == 0) {  // a stray or truncated byte: one replacement each
            out += ReplacementCharacter;
            ++i;
            continue;
        }
        const bool refs = escaping == Escaping::References;
        if (c == '\t' || c == '\n' || c == '\r') {
            out += ' ';
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) {
            out += ReplacementCharacter;  // forbidden by XML 1.0, or an invisible control
        } else if (refs && c == '&') {
            out += "&amp;";
        } else if (refs && c == '<') {
            out += "&lt;";
        } else if (refs && c == '>') {
            out += "&gt;";
        } else if (refs && c == '"') {
            out += "&quot;";
        } else if (refs && c == '\'') {
            out += "&apos;";
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace

// Not to be applied twice: a second pass turns "&amp;" into "&amp;amp;". Text for SvgWriter is
// therefore passed in unescaped.
std::string EscapeXml(std::string_view text) { return Clean(text, Escaping::References); }

std::string SanitizeText(std::string_view text) { return Clean(text, Escaping::Plain); }

std::size_t CodePointCount(std::string_view utf8)
{
    std::size_t count = 0;
    // Continuation bytes have the form 10xxxxxx; counting the others counts one per sequence.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::string ShortenMiddle(const std::string& utf8, std::size_t maxCharacters)
{
    const std::size_t count = CodePointCount(utf8);
    // A limit below 3 leaves no room for a character on both sides of the ellipsis, so the text
    // comes back whole, longer than the limit.
    if (count <= maxCharacters || maxCharacters < 3) return utf8;
    const std::size_t keep = maxCharacters - 1;  // one character for the ellipsis
    // An odd remainder favours the start: a limit of 8 keeps 7, 4 at the head and 3 at the tail.
    const std::size_t head = (keep + 1) / 2, tail = keep - head;
    // Byte offset of the character with the given index.
    const auto offset = [&](std::size_t index) {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
            if (seen == index) return i;
            ++seen;
        }
        return utf8.size();
    };
    return utf8.substr(0, offset(head)) + "\xE2\x80\xA6" + utf8.substr(offset(count - tail));
}

std::string FormatNumber(double value, int decimals)
{
    if (!std::isfinite(value)) return "0";
    char buffer[400];  // the longest fixed double (about 310 digits) and its decimals
    if (decimals < 0) decimals = 0;
    if (decimals > 40) decimals = 40;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // Without a point the zeros are significant: "100" must not shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

SvgWriter::SvgWriter() : Document_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

// Leaves the tag unfinished; the caller adds ">" or "/>". Names are written as given, only the
// values are escaped.
void SvgWriter::StartTag(std::string_view name, Attributes attributes)
{
    Document_ += std::string(OpenElements_.size(), ' ');
    Document_ += '<';
    Document_ += name;
    for (const auto& attribute : attributes) {
        Document_ += ' ';
        Document_ += attribute.Name;
        Document_ += "=\"";
        Document_ += EscapeXml(attribute.Value);
        Document_ += '"';
    }
}

void SvgWriter::Open(std::string_view name, Attributes attributes)
{
    StartTag(name, attributes);
    Document_ += ">\n";
    // Pushed after the tag is written, so the element stands at its parent's depth; Close pops
    // before indenting to match.
    OpenElements_.emplace_back(name);
}

void SvgWriter::Empty(std::string_view name, Attributes attributes)
{
    StartTag(name, attributes);
    Document_ += "/>\n";
}

void SvgWriter::Text(std::string_view name, Attributes attributes, std::string_view text)
{
    StartTag(name, attributes);
    Document_ += '>';
    Document_ += EscapeXml(text);
    Document_ += "</";
    Document_ += name;
    Document_ += ">\n";
}

void SvgWriter::Close()
{
    if (OpenElements_.empty()) return;
    // Copied, because pop_back destroys the stored string.
    const std::string name = OpenElements_.back();
    OpenElements_.pop_back();
    Document_ += std::string(OpenElements_.size(), ' ');
    Document_ += "</" + name + ">\n";
}

std::string SvgWriter::Finish()
{
    while (!OpenElements_.empty()) Close();
    return std::move(Document_);
}

// Fills lines greedily. Runs of blanks collapse to one, and text without a word gives no lines.
std::vector<std::string> WrapWords(const std::string& utf8, std::size_t maxCharacters)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t blank = utf8.find(' ', at);
        const std::string word = utf8.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? utf8.size() : blank + 1;
        if (word.empty()) continue;
        // The 1 is the joining blank: with a limit of 5, "ab" and "cd" make exactly 5 and stay
        // together. An empty line accepts a word of any length.
        if (!line.empty() && CodePointCount(line) + 1 + CodePointCount(word) > maxCharacters) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace plot
