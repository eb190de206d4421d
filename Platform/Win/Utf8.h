#pragma once
// UTF-8 decoding into a string the caller keeps: a reader that decodes file
// after file into the same buffer writes into memory it has already touched,
// instead of a fresh allocation for every text. (Win/CodePage.h has the
// conversions that answer a new string.)

#include <cstddef>
#include <string>
#include <string_view>

namespace Win
{

struct SConversionInfo;

// Appends the text of the UTF-8 bytes to out, as FromUtf8 decodes them.
void AppendFromUtf8(std::string_view bytes, std::wstring& out, SConversionInfo* pInfo = nullptr);

// The character whose UTF-8 sequence starts at p (n bytes from p on, at least one), as the
// decoder reads it: its bytes' count, or 0 where the decoder keeps the byte at p as an escape
// (no lead byte, an overlong form, an encoded surrogate, a value past U+10FFFF, a sequence cut
// off). An ASCII byte is a character of one byte.
inline std::size_t DecodeUtf8Sequence(const unsigned char* p, std::size_t n, char32_t& c)
{
    const unsigned char b0 = p[0];
    std::size_t nLength = 0;
    char32_t nLeast = 0;
    if (b0 < 0x80)
    {
        c = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF)
    {
        nLength = 2;
        c = b0 & 0x1F;
        nLeast = 0x80;
    }
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        nLength = 3;
        c = b0 & 0x0F;
        nLeast = 0x800;
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        nLength = 4;
        c = b0 & 0x07;
        nLeast = 0x10000;
    }
    if (nLength == 0 || nLength > n)
        return 0;
    for (std::size_t k = 1; k < nLength; ++k)
    {
        const unsigned char b = p[k];
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    return c < nLeast || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? 0 : nLength;
}

} // namespace Win
