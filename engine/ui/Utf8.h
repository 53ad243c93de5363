#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The replacement character that stands for bytes that are not valid UTF-8.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

/// Decodes UTF-8. Every ill-formed sequence (a stray continuation byte, a truncated sequence, an
/// overlong form, a surrogate, a value above U+10FFFF, bytes C0, C1, F5-FF) becomes one U+FFFD and
/// decoding resumes at the first byte that could start a sequence; nothing is dropped silently.
std::u32string DecodeUtf8(std::string_view text);

/// Encodes code points as UTF-8 (invalid code points as U+FFFD).
std::string EncodeUtf8(std::u32string_view text);

/// Whether a code point shows as nothing but space: Unicode's White_Space characters (ASCII
/// blanks, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) and the
/// zero-width ones (U+180E, U+200B-U+200D, U+2060, U+FEFF).
bool IsBlankCodePoint(char32_t c);

/// Whether `text`, read as UTF-8, is empty or made only of blank code points (IsBlankCodePoint).
/// Bytes that are not valid UTF-8 are not blank: they show as U+FFFD.
bool IsBlankText(std::string_view text);

} // namespace engine
