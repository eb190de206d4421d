#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding), shared by the stored
// settings, the editor's conversions and the PHP engine's variable records (plain C++, which
// the engine compiles in).

#include <cstddef>
#include <string>
#include <string_view>

namespace QM::Base64
{

// The bytes coded on one line, padded with "=".
std::string Encode(std::string_view sBytes);
// The same, appended to sOut (for writers that build one long text).
void EncodeAppend(std::string& sOut, std::string_view sBytes);
// The length of the code of nBytes bytes.
constexpr std::size_t EncodedSize(std::size_t nBytes) { return (nBytes + 2) / 3 * 4; }
// The value of a character of the alphabet (0 to 63), -1 for any other.
int DigitValue(wchar_t c);
// Reads what it can: characters outside the alphabet (blanks, line breaks,
// "=") are skipped, every four characters give three bytes, a final group of
// two or three gives one or two, a single one left over gives nothing.
std::string DecodeLenient(std::wstring_view sText);

} // namespace QM::Base64
