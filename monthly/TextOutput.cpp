/*
 * Turns integers and long double reals into right-aligned text without the stream or printf
 * formatting. A real is split into a 64-bit significand and a power of two, scaled by ten once per
 * decimal in an arbitrary-size integer, and shifted back to an integer with one rounding step. The
 * resulting digit string then gets leading zeros, the decimal point, the sign and the padding, in
 * that order. Because the scaling is exact, the rounding decision sees the binary value itself.
 */
#include "monthly/TextOutput.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace monthly {

namespace {

std::string PadLeft(std::string text, int width)
{
    // The size is compared as int so that a zero or negative width adds nothing; as an unsigned
    // value a negative width would become huge.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Unsigned integer of any size, 32-bit limbs, least significant first.
class BigUnsigned {
public:
    // The upper limb may be zero: leading zero limbs are allowed here and dropped only in
    // ToDecimal.
    explicit BigUnsigned(std::uint64_t value) : limbs_{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)} {}

    void MultiplyBy(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            // Cannot overflow: (2^32 - 1)^2 + (2^32 - 1) is still below 2^64.
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void AddOne()
    {
        for (auto& limb : limbs_) {
            // A limb that becomes 0 has wrapped, so the one carries into the next limb.
            if (++limb != 0) return;
        }
        limbs_.push_back(1);
    }

    bool Bit(unsigned index) const
    {
        const std::size_t limb = index / 32;
        return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1U) != 0;
    }

    void ShiftLeft(unsigned bits)
    {
        limbs_.insert(limbs_.begin(), bits / 32, 0U);
        const unsigned rest = bits % 32;
        // Must return here, since the loop would otherwise shift a 32-bit limb by 32, which is
        // undefined.
        if (rest == 0) return;
        std::uint32_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint32_t next = limb >> (32 - rest);
            limb = (limb << rest) | carry;
            carry = next;
        }
        if (carry != 0) limbs_.push_back(carry);
    }

    void ShiftRight(unsigned bits)
    {
        const std::size_t whole = bits / 32;
        if (whole >= limbs_.size()) {
            limbs_.assign(1, 0U);
            return;
        }
        limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
        const unsigned rest = bits % 32;
        if (rest == 0) return;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            // Runs upward so that limb i + 1 still holds its unshifted bits when its low part is
            // taken.
            const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - rest) : 0U;
            limbs_[i] = (limbs_[i] >> rest) | high;
        }
    }

    std::string ToDecimal() const
    {
        std::vector<std::uint32_t> work = limbs_;
        std::string digits;
        for (;;) {
            while (!work.empty() && work.back() == 0) work.pop_back();
            if (work.empty()) break;
            std::uint64_t remainder = 0;
            for (std::size_t i = work.size(); i-- > 0;) {
                const std::uint64_t current = (remainder << 32) | work[i];
                // The quotient fits 32 bits because the incoming remainder is below 10^9.
                work[i] = static_cast<std::uint32_t>(current / 1000000000U);
                remainder = current % 1000000000U;
            }
            // Each division yields nine digits, zeros included; those leading the final group are
            // stripped below.
            for (int k = 0; k < 9; ++k) {
                digits.insert(digits.begin(), static_cast<char>('0' + remainder % 10));
                remainder /= 10;
            }
        }
        const auto first = digits.find_first_not_of('0');
        return first == std::string::npos ? std::string("0") : digits.substr(first);
    }

private:
    std::vector<std::uint32_t> limbs_;
};

// round(magnitude * 10^decimals), halves away from zero, as decimal digits.
std::string ScaledDigits(long double magnitude, int decimals)
{
    if (magnitude == 0.0L) return "0";
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent);  // [0.5, 1)
    // The 64-bit significand of the extended format, exactly: magnitude = m * 2^(exponent - 64).
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int binaryExponent = exponent - 64;
    BigUnsigned scaled(significand);
    for (int i = 0; i < decimals; ++i) scaled.MultiplyBy(10);
    if (binaryExponent >= 0) {
        scaled.ShiftLeft(static_cast<unsigned>(binaryExponent));
    } else {
        const auto drop = static_cast<unsigned>(-binaryExponent);
        // The highest dropped bit decides the rounding, so it is read before the shift discards
        // it. For 2.5 at 0 decimals, drop is 62, bit 61 is set, the shift leaves 2 and the result
        // is 3.
        const bool halfOrMore = scaled.Bit(drop - 1);
        scaled.ShiftRight(drop);
        if (halfOrMore) scaled.AddOne();
    }
    return scaled.ToDecimal();
}

}  // namespace

std::string FormatInteger(long long value, int width)
{
    return PadLeft(std::to_string(value), width);
}

std::string FormatReal(long double value, int width, int decimals)
{
    // NaN and infinities leave before ScaledDigits, whose conversion to an integer is undefined
    // for them.
    if (std::isnan(value)) return PadLeft("NaN", width);
    if (std::isinf(value)) return PadLeft(value < 0.0L ? "-Inf" : "Inf", width);
    if (decimals < 0) decimals = 0;
    std::string digits = ScaledDigits(std::fabs(value), decimals);
    // Ensures a digit before the point: 0.05 at 2 decimals gives "5", padded to "005" and then
    // "0.05".
    if (static_cast<int>(digits.size()) <= decimals) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    // Negative zero is not below zero, so it gets no sign.
    if (value < 0.0L) digits.insert(0, 1, '-');
    return PadLeft(std::move(digits), width);
}

}  // namespace monthly
