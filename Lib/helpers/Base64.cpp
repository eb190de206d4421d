#include "Lib/helpers/Base64.h"

#include <cstdint>

namespace QM::Base64
{

std::string Encode(std::string_view sBytes)
{
    std::string s;
    s.reserve(EncodedSize(sBytes.size()));
    EncodeAppend(s, sBytes);
    return s;
}

void EncodeAppend(std::string& s, std::string_view sBytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 2 < sBytes.size(); i += 3)
    {
        const unsigned n = (unsigned(std::uint8_t(sBytes[i])) << 16) |
                           (unsigned(std::uint8_t(sBytes[i + 1])) << 8) |
                           unsigned(std::uint8_t(sBytes[i + 2]));
        s += kAlphabet[(n >> 18) & 63];
        s += kAlphabet[(n >> 12) & 63];
        s += kAlphabet[(n >> 6) & 63];
        s += kAlphabet[n & 63];
    }
    if (i < sBytes.size())
    {
        const bool bTwo = i + 1 < sBytes.size();
        const unsigned n = (unsigned(std::uint8_t(sBytes[i])) << 16) |
                           (bTwo ? unsigned(std::uint8_t(sBytes[i + 1])) << 8 : 0u);
        s += kAlphabet[(n >> 18) & 63];
        s += kAlphabet[(n >> 12) & 63];
        s += bTwo ? kAlphabet[(n >> 6) & 63] : '=';
        s += '=';
    }
}

int DigitValue(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return int(c - L'A');
    if (c >= L'a' && c <= L'z')
        return int(c - L'a') + 26;
    if (c >= L'0' && c <= L'9')
        return int(c - L'0') + 52;
    if (c == L'+')
        return 62;
    if (c == L'/')
        return 63;
    return -1;
}

std::string DecodeLenient(std::wstring_view sText)
{
    std::string sBytes;
    unsigned nBits = 0;
    int nCount = 0;
    for (wchar_t c : sText)
    {
        const int nValue = DigitValue(c);
        if (nValue < 0)
            continue;
        nBits = (nBits << 6) | unsigned(nValue);
        if (++nCount == 4)
        {
            sBytes += char((nBits >> 16) & 0xFF);
            sBytes += char((nBits >> 8) & 0xFF);
            sBytes += char(nBits & 0xFF);
            nBits = 0;
            nCount = 0;
        }
    }
    if (nCount == 2)
        sBytes += char((nBits >> 4) & 0xFF);
    else if (nCount == 3)
    {
        sBytes += char((nBits >> 10) & 0xFF);
        sBytes += char((nBits >> 2) & 0xFF);
    }
    return sBytes;
}

} // namespace QM::Base64
