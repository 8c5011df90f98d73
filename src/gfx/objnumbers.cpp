#include "gfx/objnumbers.h"

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The stream hands its collected characters to strtof in the C locale; this is that call, for
// the rare texts that std::from_chars refuses as out of range. Qt sets the process locale from
// the environment, so plain strtof would read "1,5" under a Finnish one. The C locale object
// is made once and kept for the life of the process.
float cLocaleStrtof(const char *begin, const char *end, bool &readWhole)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string text(begin, end);
    char *stop = nullptr;
    const float value = strtof_l(text.c_str(), &stop, cLocale);
    readWhole = stop == text.c_str() + text.size();
    return value;
}

// With both operands of the quotient or product exact doubles (5^22 < 2^53), its one rounding
// is the correct rounding of the decimal value to double.
const double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Rounds a double, which lies in the normal float range, to float. Rounding twice gives the
// float strtof would give unless the double is exactly halfway between two floats, which its
// low 29 mantissa bits show: then the decimal value may have been on either side, and only a
// reading of the digits themselves tells.
bool exactlyRoundedToFloat(double rounded, float &value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &rounded, sizeof bits);
    if ((bits & 0x1fffffffu) == 0x10000000u)
        return false;
    value = float(rounded);
    return true;
}

} // namespace

const char *readObjFloat(const char *begin, const char *end, float &value)
{
    // Collect what libstdc++'s num_get collects: sign, digits and one decimal point, then an
    // exponent mark only after a digit, with its own sign and digits. The stream then converts
    // the whole collection, and fails unless all of it converts ("1e", "1e+" and "." fail).
    const char *p = begin;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    const char *const magnitude = p;

    // On the way, the digits form `significand` while they are few enough to be exact in a
    // double; past 17 of them (leading zeros not counted) the reading is left to from_chars.
    std::uint64_t significand = 0;
    int significantDigits = 0;
    int fractionDigits = 0;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; p != end; ++p) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (digit <= 9) {
            sawDigit = true;
            significand = significand * 10 + digit;
            significantDigits += significand != 0;
            fractionDigits += sawPoint;
            if (significantDigits > 17)
                break;
        } else if (*p == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    const bool exact = significantDigits <= 17;
    // The rest of a long number, scanned by the same rules.
    for (; p != end; ++p) {
        if (isDigit(*p))
            continue;
        if (*p == '.' && !sawPoint)
            sawPoint = true;
        else
            break;
    }
    if (!sawDigit)
        return nullptr;
    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p != end && *p == '-';
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isDigit(*p))
            return nullptr;
        // Far beyond any float either way; from_chars below reads the real text.
        for (; p != end && isDigit(*p); ++p) {
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    float read = 0.0f;
    const int scale = exponent - fractionDigits;
    if (exact && significand == 0) {
        read = 0.0f;
    } else if (exact && significand <= (std::uint64_t(1) << 53) && scale >= -22 && scale <= 22
               && exactlyRoundedToFloat(scale < 0 ? double(significand) / powersOfTen[-scale]
                                                  : double(significand) * powersOfTen[scale],
                                        read)) {
        // The decimal value went through one correct rounding to double, then to float.
    } else {
        const std::from_chars_result result =
            std::from_chars(magnitude, p, read, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            // Too large reads as infinity, which the stream refuses; too small reads as the
            // nearest denormal or zero, which the stream accepts.
            bool readWhole = false;
            read = cLocaleStrtof(magnitude, p, readWhole);
            if (!readWhole || read == std::numeric_limits<float>::infinity())
                return nullptr;
        } else if (result.ec != std::errc() || result.ptr != p) {
            return nullptr;
        }
    }
    // from_chars takes no '+', and rounding to nearest is symmetric, so the sign is put back
    // by negation ("-0" stays negative zero, as the stream reads it).
    value = negative ? -read : read;
    return p;
}

const char *readObjInt(const char *begin, const char *end, int &value)
{
    const char *p = begin;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    if (p == end || !isDigit(*p))
        return nullptr;

    // The magnitude stops growing once it is past every int, so a long run of digits
    // cannot overflow the accumulator; it still fails below.
    const long long intLimit = -static_cast<long long>(std::numeric_limits<int>::min());
    long long magnitude = 0;
    for (; p != end && isDigit(*p); ++p) {
        if (magnitude <= intLimit)
            magnitude = magnitude * 10 + (*p - '0');
    }
    if (magnitude > (negative ? intLimit : intLimit - 1))
        return nullptr;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return p;
}
