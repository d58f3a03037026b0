#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vth {

// Text crosses into and out of the program's files in GBK (Windows code page 936, which
// glibc's "GBK" table follows, 0x80 = € included); everything in memory is UTF-8.
// nullopt when the bytes are not valid in the source encoding or a character has no
// place in the target one. Safe to call from any thread.
std::optional<std::string> gbkToUtf8(std::string_view gbk);
std::optional<std::string> utf8ToGbk(std::string_view utf8);

}  // namespace vth
