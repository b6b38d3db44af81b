// Fuzz target: the year reader against a plain reference reading of the same
// bytes. Any accepted token must give the reference's year, any rejected one
// error 106, and nothing may crash or read out of bounds.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "monthly/MainFlow.h"
#include "io/RuntimeError.h"
#include "io/TextSink.h"

namespace {

// Reference reading: -1 for "not a number", else the 32-bit value.
long long ReferenceValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] != 26 && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    if (i == text.size() || text[i] == 26) return 0;
    std::size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
    std::string token(text.substr(i, end - i));
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        token.erase(0, 1);
    }
    int base = 10;
    if (!token.empty() && token[0] == '$') {
        base = 16;
        token.erase(0, 1);
    }
    if (token.empty()) return -1;
    __int128 value = 0;
    for (const char c : token) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return -1;
        value = value * base + digit;
        if (value > (static_cast<__int128>(1) << 40)) return -1;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return -1;
    return static_cast<long long>(value) & 0xFFFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const long long expected = ReferenceValue(text);
    io::ConsoleInput input(text);
    try {
        const std::int16_t year = monthly::ReadYear(input);
        if (expected < 0 || static_cast<std::uint16_t>(year) != expected) std::abort();
    } catch (const io::RuntimeError& error) {
        if (error.Code != io::InvalidNumberError || expected >= 0) std::abort();
    }
    return 0;
}
