#pragma once

#include <string>
#include <string_view>

namespace vth {

// UTF-8 to UTF-16 code units, characters past U+FFFF as surrogate pairs. A byte that
// starts no valid sequence becomes U+FFFD, so a bad byte costs one character, not the text.
std::u16string Utf8ToUtf16(std::string_view utf8);

// The reverse; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace vth
