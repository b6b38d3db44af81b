#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plot/SvgWriter.h"

using plot::EscapeXml;
using plot::FormatNumber;

namespace {

const std::string Replacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(SvgWriter, EscapesMarkupQuotesAndForbiddenCharacters)
{
    const struct {
        std::string text, expected;
    } cases[] = {
        {"plain name.tle", "plain name.tle"},
        {"a<b & \"c\" 'd' >", "a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt;"},
        {"&amp;", "&amp;amp;"},  // an entity in a name stays the characters the name holds
        {"]]></text><script>x</script>", "]]&gt;&lt;/text&gt;&lt;script&gt;x&lt;/script&gt;"},
        {"tab\tline\nreturn\r.", "tab line return ."},               // SVG text is one line
        {std::string("nul\0.", 5), "nul" + Replacement + "."},     // C0 controls: forbidden in XML 1.0
        {"\x01\x1f\x7f", Replacement + Replacement + Replacement},  // and DEL, invisible
        {"\xC2\x85\xC2\x9F", Replacement + Replacement},            // C1 controls
        {"\xC2\xB0 \xE2\x80\xA6 \xF0\x9F\x8C\x95", "\xC2\xB0 \xE2\x80\xA6 \xF0\x9F\x8C\x95"},  // degree, ellipsis, moon
        {"\xEF\xBF\xBE\xEF\xBF\xBF", Replacement + Replacement},  // U+FFFE, U+FFFF: not characters in XML
        {"\xED\xA0\x80", Replacement + Replacement + Replacement},  // an encoded surrogate: three stray bytes
        {"\xC0\xBC", Replacement + Replacement},                      // overlong '<'
        {"\xE0\x80\xBC", Replacement + Replacement + Replacement},    // overlong '<' in three bytes
        {"\xF4\x90\x80\x80", Replacement + Replacement + Replacement + Replacement},  // above U+10FFFF
        {"end\xC3", "end" + Replacement},                                             // truncated sequence
        {"\xFF<", Replacement + "&lt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeXml(c.text), c.expected);
    }
}

TEST(SvgWriter, SanitizedTextKeepsMarkupCharactersAndShortensInTheMiddle)
{
    EXPECT_EQ(plot::SanitizeText("a<b & \"c\"\x01"), "a<b & \"c\"" + Replacement);
    EXPECT_EQ(plot::CodePointCount("a\xC2\xB0\xE2\x80\xA6\xF0\x9F\x8C\x95"), 4u);
    const struct {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghij", 7, "abc\xE2\x80\xA6hij"},
        {"abcdefghij", 6, "abc\xE2\x80\xA6ij"},
        {"\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0\xC2\xB0", 4, "\xC2\xB0\xC2\xB0\xE2\x80\xA6\xC2\xB0"},  // never splits a character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plot::ShortenMiddle(c.text, c.max), c.expected);
    }
}

TEST(SvgWriter, NumbersAreFixedWithAPointAndNoTrailingZeros)
{
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {12.3456, 2, "12.35"},  {1200.0, 2, "1200"},   {0.5, 2, "0.5"},    {-0.001, 2, "0"},  // no "-0"
        {-3.25, 1, "-3.2"},     // the binary value is exactly 3.25: to_chars rounds the tie to even
        {0.000123, 6, "0.000123"}, {1e-7, 6, "0"},    {123.0, 0, "123"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0"}, {std::numeric_limits<double>::infinity(), 2, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatNumber(c.value, c.decimals), c.expected);
    }
}

TEST(SvgWriter, WritesNestedElementsAndEscapesAttributes)
{
    plot::SvgWriter w;
    w.Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}});
    w.Empty("rect", {{"id", "a\"b<c"}});
    w.Text("text", {{"x", "1"}}, "1 < 2");
    const std::string document = w.Finish();  // closes the svg element
    EXPECT_EQ(document,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
              " <rect id=\"a&quot;b&lt;c\"/>\n"
              " <text x=\"1\">1 &lt; 2</text>\n"
              "</svg>\n");
}

}  // namespace
