#pragma once
// UTF-8 decoding into a string the caller keeps: a reader that decodes file
// after file into the same buffer writes into memory it has already touched,
// instead of a fresh allocation for every text. (Win/CodePage.h has the
// conversions that answer a new string.)

#include <string>
#include <string_view>

namespace Win
{

struct SConversionInfo;

// Appends the text of the UTF-8 bytes to out, as FromUtf8 decodes them.
void AppendFromUtf8(std::string_view bytes, std::wstring& out, SConversionInfo* pInfo = nullptr);

} // namespace Win
