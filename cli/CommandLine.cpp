#include "cli/CommandLine.h"

#include <sys/stat.h>

#include <cstdlib>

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

bool LooksLikeOption(std::string_view arg)
{
    return arg.size() >= 2 && arg[0] == '-' && !IsDecimalDigit(arg[1]) && arg[1] != '.';
}

namespace {

// The folder of a name resolved (links, "..") and its last component; the
// name itself when the folder does not resolve.
std::string ResolvedName(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) return name;
    std::string text = resolved;
    std::free(resolved);
    return text + (text == "/" ? "" : "/") + last;
}

}  // namespace

bool NameTheSameFile(const std::string& first, const std::string& second)
{
    if (first == second) return true;
    struct stat a {}, b {};
    const bool hasFirst = ::stat(first.c_str(), &a) == 0, hasSecond = ::stat(second.c_str(), &b) == 0;
    // Devices and pipes (/dev/stdout and /dev/stderr on one terminal) are
    // told apart by name only: writing them replaces nothing.
    if (hasFirst && hasSecond && (!S_ISREG(a.st_mode) || !S_ISREG(b.st_mode))) return false;
    if (hasFirst && hasSecond) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (hasFirst != hasSecond) return false;
    return ResolvedName(first) == ResolvedName(second);
}

}  // namespace app
