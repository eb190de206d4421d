#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding), shared by the stored
// settings and the editor's conversions.

#include <string>
#include <string_view>

namespace QM::Base64
{

// The bytes coded on one line, padded with "=".
std::string Encode(std::string_view sBytes);
// The value of a character of the alphabet (0 to 63), -1 for any other.
int DigitValue(wchar_t c);
// Reads what it can: characters outside the alphabet (blanks, line breaks,
// "=") are skipped, every four characters give three bytes, a final group of
// two or three gives one or two, a single one left over gives nothing.
std::string DecodeLenient(std::wstring_view sText);

} // namespace QM::Base64
