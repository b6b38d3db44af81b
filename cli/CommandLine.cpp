#include "cli/CommandLine.h"

namespace app {

std::string QuotedArgument(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '\'' || c == '\\') {
            quoted += "\\x";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 0x0f];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsPlainDecimal(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDecimalDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

bool LooksLikeOption(std::string_view arg)
{
    return arg.size() >= 2 && arg[0] == '-' && !IsDecimalDigit(arg[1]) && arg[1] != '.';
}

}  // namespace app
