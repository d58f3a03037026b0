#pragma once

#include <string>

namespace vth {

// MD5 digest (RFC 1321) of the bytes, as 32 lowercase hexadecimal digits: the form
// passwords are stored and compared in.
std::string Md5Hex(const std::string& bytes);

}  // namespace vth
