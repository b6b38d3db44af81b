/*
 * Builds damaged element-set texts and checks how the reader refuses them. A test makes each text
 * with Replace or Repeated, may find the expected line with LineOf, and passes a list of Hostile
 * cases to ExpectRefused, which reads each one under the file name in.txt and compares the error
 * with the case.
 */
#pragma once
// The helpers of the hostile-input tests of the element-set readers: text edits, and the check
// that a case gives one ElementSetError naming file, line and field.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "elements/ElementSetText.h"
#include "tests/ElementSetSamples.h"

inline std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // Throwing keeps a test from going on with an unedited text when the sample no longer holds
    // the piece.
    if (at == std::string::npos) throw std::logic_error("fixture lacks " + from);
    return text.replace(at, from.size(), to);
}

inline std::string Repeated(const std::string& piece, int count)
{
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The 1-based line of the first occurrence of needle.
inline int LineOf(const std::string& text, const std::string& needle)
{
    const std::size_t at = text.find(needle);
    if (at == std::string::npos) throw std::logic_error("fixture lacks " + needle);
    // Counts the line ends before the match: in "a\nb\nc" the needle "c" has two before it and
    // gives 3.
    int line = 1;
    for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

inline bool HasControlBytes(const std::string& text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
    // without the cast.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

struct Hostile {
    std::string What;
    std::string Text;
    int Line;
    std::string Field;
    std::string Reason = "";  // a piece of the reason, when it matters
    bool IgnoreChecksums = false;
};

inline void ExpectRefused(const std::vector<Hostile>& cases)
{
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            const auto result = elements::ReadElementSets(c.Text, "in.txt", elements::ReadOptions{c.IgnoreChecksums});
            ADD_FAILURE() << "no error, " << result.Sets.size() << " sets";
        } catch (const elements::ElementSetError& error) {
            // The EXPECT checks do not stop the loop, so one bad case leaves the others to run; an
            // exception of another type does end it.
            const std::string message = error.what();
            EXPECT_EQ(error.File(), "in.txt");
            EXPECT_EQ(error.Line(), c.Line) << message;
            EXPECT_EQ(error.Field(), c.Field) << message;
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(message.rfind("in.txt:" + std::to_string(c.Line) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
            EXPECT_FALSE(HasControlBytes(message)) << message;
        }
    }
}
