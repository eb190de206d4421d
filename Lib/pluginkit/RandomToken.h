#pragma once
// Random secrets a plug-in writes into what it creates (a site's key, a cookie secret): each
// letter drawn uniformly from the alphabet by rejection sampling over the system's random
// source. There is no fallback: when the source fails, no token is made.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace QM::PluginKit
{

// Fills the buffer with random bytes or throws.
using RandomBytesSource = std::function<void(void* pData, std::size_t nSize)>;

// nLength letters of sAlphabet (1 to 256 different characters), from Win::GetRandomBytes.
// Throws CPluginException for an alphabet that is empty, too long or repeats a letter, and when
// the source fails.
std::wstring RandomToken(std::wstring_view sAlphabet, std::size_t nLength);
// The same from another source of bytes.
std::wstring RandomToken(std::wstring_view sAlphabet, std::size_t nLength, const RandomBytesSource& source);

} // namespace QM::PluginKit
