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

} // namespace engine
