#pragma once
// A small SVG (XML 1.0) writer: elements with attributes, escaped text, and
// numbers written independently of any locale. The output depends only on
// the calls made, so the same picture gives the same bytes.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

// EscapeXml: text from outside (file names, set names, titles) made safe as
// XML 1.0 character data or as a quoted attribute value.
// Given:  text  bytes, meant as UTF-8
// Returns & < > " ' as character references; tab, line feed and carriage
//         return as a space (SVG text is one line); every other character
//         that XML 1.0 forbids (C0 controls, surrogates, U+FFFE, U+FFFF), the
//         invisible controls U+007F..U+009F, and every byte that does not belong to a
//         well-formed UTF-8 sequence (overlong forms included) as U+FFFD.
// Check:  EscapeXml("a<b & \"c\"\x01") == "a&lt;b &amp; &quot;c&quot;\xEF\xBF\xBD"
std::string EscapeXml(std::string_view text);

// SanitizeText: EscapeXml's replacements without the character references:
// the text a reader sees, for measuring and shortening labels.
std::string SanitizeText(std::string_view text);

// CodePointCount: the number of characters of well-formed UTF-8 text.
std::size_t CodePointCount(std::string_view utf8);

// ShortenMiddle: text of at most maxCharacters characters, the middle
// replaced by an ellipsis when longer (the start and the end of a file name
// say the most). Given well-formed UTF-8 (SanitizeText's output).
// Check:  ShortenMiddle("abcdefghij", 7) == "abc\xE2\x80\xA6hij"
std::string ShortenMiddle(const std::string& utf8, std::size_t maxCharacters);

// WrapWords: the text in lines of at most maxCharacters characters, broken
// at blanks, for titles that must not lose a word; a word longer than a line
// stands alone on its line, whole. Given well-formed UTF-8 (SanitizeText's
// output).
// Check:  WrapWords("ab cd ef", 5) == {"ab cd", "ef"}
std::vector<std::string> WrapWords(const std::string& utf8, std::size_t maxCharacters);

// FormatNumber: value in fixed notation with the given decimals, '.' as the
// decimal separator whatever the global C or C++ locale; trailing zeros and
// a trailing point dropped; -0 written as 0. Non-finite values give "0"
// (callers never pass them; the guard keeps the document well-formed).
// Check:  FormatNumber(12.3456, 2) == "12.35", FormatNumber(-0.001, 2) == "0"
std::string FormatNumber(double value, int decimals);

class SvgWriter {
public:
    struct Attribute {
        std::string_view Name;  // a fixed name chosen by the program
        std::string Value;      // any text: escaped when written
    };
    using Attributes = std::initializer_list<Attribute>;

    // Starts the document with the XML declaration.
    SvgWriter();

    void Open(std::string_view name, Attributes attributes);
    // An element without content: <name .../>.
    void Empty(std::string_view name, Attributes attributes);
    // An element holding only escaped text: <name ...>text</name>.
    void Text(std::string_view name, Attributes attributes, std::string_view text);
    void Close();
    // Closes every element still open and hands over the document.
    std::string Finish();

private:
    void StartTag(std::string_view name, Attributes attributes);
    std::string Document_;
    std::vector<std::string> OpenElements_;
};

}  // namespace plot
