#pragma once
// Text without the white space at its ends (the space class of the process
// locale, as the C library's iswspace answers it).

#include <string>
#include <string_view>

namespace QM::Base
{

std::wstring TrimSpaces(std::wstring_view sText);
// Text without any of the characters of sChars at its ends; empty when it holds nothing else.
std::wstring TrimChars(std::wstring_view sText, std::wstring_view sChars);

} // namespace QM::Base
