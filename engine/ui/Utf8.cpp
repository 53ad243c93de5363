/*
 * Converts between UTF-8 bytes and code points, and tells whether text would show as nothing but
 * space. The blank test on a string first runs it through the decoder, so malformed bytes reach
 * the code point test as U+FFFD, which is not blank. Both conversions substitute that same
 * character for invalid input instead of failing, so a round trip of ill-formed text does not give
 * back its original bytes.
 */
#include "engine/ui/Utf8.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    // One code point takes at least one byte, so the byte count is an upper bound and the output
    // never regrows.
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t value = 0;
        // Bounds of the second byte (they rule out overlongs, surrogates and values past U+10FFFF).
        unsigned char low = 0x80, high = 0xBF;
        // Starting at C2 leaves out C0 and C1, which could only spell values below 0x80 in two
        // bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(kReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool valid = true;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. On a break, j
        // stays on the offending byte, or at n when the text ends early.
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n) {
                valid = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(text[j]);
            const unsigned char lo = k == 1 ? low : 0x80;
            const unsigned char hi = k == 1 ? high : 0xBF;
            if (byte < lo || byte > hi) {
                valid = false;
                break;
            }
            value = (value << 6) | (byte & 0x3F);
        }
        if (!valid) {
            // The maximal valid prefix counts as one error; resume at the byte that broke it.
            out.push_back(kReplacementCharacter);
            // j is at least i + 1, so the loop always advances. E2 82 41 gives one U+FFFD and then
            // 'A'.
            i = j;
            continue;
        }
        out.push_back(value);
        i = j;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Replaced before the length is chosen, so an invalid value is written as the three bytes
        // EF BF BD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = kReplacementCharacter;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool IsBlankCodePoint(char32_t c)
{
    switch (c) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ':
    case U'\u0085': case U'\u00A0': case U'\u1680': case U'\u180E':
    case U'\u2028': case U'\u2029': case U'\u202F': case U'\u205F': case U'\u2060':
    case U'\u3000': case U'\uFEFF':
        return true;
    default:
        return c >= U'\u2000' && c <= U'\u200D';
    }
}

bool IsBlankText(std::string_view text)
{
    // Empty text skips the loop and counts as blank.
    for (const char32_t c : DecodeUtf8(text)) {
        if (!IsBlankCodePoint(c)) {
            return false;
        }
    }
    return true;
}

} // namespace engine
