#pragma once
// Message digests that outside formats ask for by name (a CMS's stored password hashes), where the
// layer's own SHA-256 of downloads does not serve.

#include <string>
#include <string_view>

namespace Win
{

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

} // namespace Win
