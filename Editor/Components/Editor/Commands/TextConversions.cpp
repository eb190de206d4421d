#include "Editor/Components/Editor/Commands/TextConversions.h"

#include "Lib/helpers/Base64.h"
#include "Lib/helpers/PathHelpers.h"
#include "Win/CodePage.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace QM::Editor
{
namespace
{

// The upper half of Windows-1251, both ways. Its one undefined byte (0x98)
// has no character here, so it is neither written nor read.
struct SCyrillicPage
{
    std::array<wchar_t, 128> aChars{};
    std::unordered_map<wchar_t, unsigned char> byChar;

    SCyrillicPage()
    {
        for (unsigned n = 0x80; n <= 0xFF; ++n)
        {
            const std::string sByte(1, char(n));
            std::wstring s;
            try
            {
                s = Win::MultiByteToWide(1251, sByte);
            }
            catch (const std::exception&)
            {
            }
            // An undefined byte comes back as the C1 control of the same number.
            if (s.size() != 1 || wchar_t(n) == s[0])
                continue;
            aChars[n - 0x80] = s[0];
            byChar.emplace(s[0], static_cast<unsigned char>(n));
        }
    }
};

const SCyrillicPage& CyrillicPage()
{
    static const SCyrillicPage page;
    return page;
}

constexpr wchar_t kLowerHex[] = L"0123456789abcdef";

std::wstring Code7Bit(const std::wstring& sText, const std::wstring& sPrefix)
{
    const SCyrillicPage& page = CyrillicPage();
    std::wstring sOut;
    sOut.reserve(sText.size());
    for (wchar_t ch : sText)
    {
        const auto it = ch >= 0x80 ? page.byChar.find(ch) : page.byChar.end();
        if (it == page.byChar.end())
        {
            sOut += ch;
            continue;
        }
        sOut += sPrefix;
        sOut += kLowerHex[it->second >> 4];
        sOut += kLowerHex[it->second & 0xF];
    }
    return sOut;
}

std::wstring Decode7Bit(const std::wstring& sText, const std::wstring& sPrefix)
{
    if (sPrefix.empty())
        return sText;
    const SCyrillicPage& page = CyrillicPage();
    std::wstring sOut;
    sOut.reserve(sText.size());
    std::size_t nPos = 0;
    while (nPos < sText.size())
    {
        const std::size_t nFound = sText.find(sPrefix, nPos);
        if (nFound == std::wstring::npos)
            break;
        sOut.append(sText, nPos, nFound - nPos);
        const std::size_t nDigits = nFound + sPrefix.size();
        const int nHigh = nDigits < sText.size() ? HexDigitValue(sText[nDigits]) : -1;
        const int nLow = nDigits + 1 < sText.size() ? HexDigitValue(sText[nDigits + 1]) : -1;
        const wchar_t ch = nHigh >= 8 && nLow >= 0 ? page.aChars[std::size_t(nHigh * 16 + nLow - 0x80)] : 0;
        if (ch == 0)
        {
            // Not a code: the prefix's first character is plain text, and the
            // search goes on right after it.
            sOut += sText[nFound];
            nPos = nFound + 1;
            continue;
        }
        sOut += ch;
        nPos = nDigits + 2;
    }
    sOut.append(sText, nPos, std::wstring::npos);
    return sOut;
}

bool IsDecimal(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// A numeric reference at nPos ("&#" already seen): its character and the
// position after its ";", or 0 when it is none.
wchar_t ReadReference(const std::wstring& sText, std::size_t nPos, std::size_t& nEnd)
{
    const bool bHex = nPos < sText.size() && (sText[nPos] == L'x' || sText[nPos] == L'X');
    if (bHex)
        ++nPos;
    const unsigned nBase = bHex ? 16 : 10;
    unsigned long nValue = 0;
    std::size_t nDigits = 0;
    for (; nPos < sText.size(); ++nPos, ++nDigits)
    {
        const int nDigit =
            bHex ? HexDigitValue(sText[nPos]) : (IsDecimal(sText[nPos]) ? sText[nPos] - L'0' : -1);
        if (nDigit < 0)
            break;
        // Past the last code point the number only has to be recognised as too big.
        if (nValue <= 0x10FFFF)
            nValue = nValue * nBase + unsigned(nDigit);
    }
    if (nDigits == 0 || nPos >= sText.size() || sText[nPos] != L';')
        return 0;
    if (nValue == 0 || nValue > 0x10FFFF || (nValue >= 0xD800 && nValue <= 0xDFFF))
        return 0;
    nEnd = nPos + 1;
    return wchar_t(nValue);
}

} // namespace

std::wstring Convert7BitCoding(std::wstring sText, bool bDecode, const std::wstring& sPrefix)
{
    return bDecode ? Decode7Bit(sText, sPrefix) : Code7Bit(sText, sPrefix);
}

std::wstring ConvertNumericEntities(std::wstring sText, bool bDecode)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    if (!bDecode)
    {
        for (wchar_t ch : sText)
        {
            if (ch < 127)
                sOut += ch;
            else
                sOut += L"&#" + std::to_wstring(static_cast<unsigned long>(ch)) + L";";
        }
        return sOut;
    }
    std::size_t nPos = 0;
    while (nPos < sText.size())
    {
        const std::size_t nFound = sText.find(L"&#", nPos);
        if (nFound == std::wstring::npos)
            break;
        sOut.append(sText, nPos, nFound - nPos);
        std::size_t nEnd = 0;
        if (const wchar_t ch = ReadReference(sText, nFound + 2, nEnd))
        {
            sOut += ch;
            nPos = nEnd;
        }
        else
        {
            sOut += L'&';
            nPos = nFound + 1;
        }
    }
    sOut.append(sText, nPos, std::wstring::npos);
    return sOut;
}

const std::vector<SEntityRow>& EntityTable()
{
    return QM::Base::NamedEntities();
}

std::wstring ConvertSpecChars(std::wstring sText, bool bToChars)
{
    return bToChars ? EntitiesToSpecChars(std::move(sText)) : SpecCharsToEntities(std::move(sText));
}

std::wstring SpecCharsToEntities(std::wstring sText)
{
    return QM::Base::EscapeEntities(sText);
}

std::wstring EntitiesToSpecChars(std::wstring sText)
{
    static const std::unordered_map<std::wstring, wchar_t> byName = []
    {
        std::unordered_map<std::wstring, wchar_t> map;
        for (const SEntityRow& row : EntityTable())
            map.emplace(row.sName, row.ch);
        return map;
    }();
    // "&permil;" is the longest name.
    constexpr std::size_t kLongest = 8;
    std::wstring sOut;
    sOut.reserve(sText.size());
    std::size_t nPos = 0;
    while (nPos < sText.size())
    {
        const std::size_t nAmp = sText.find(L'&', nPos);
        if (nAmp == std::wstring::npos)
            break;
        sOut.append(sText, nPos, nAmp - nPos);
        const std::size_t nSemi = sText.find(L';', nAmp);
        const auto it = nSemi != std::wstring::npos && nSemi - nAmp < kLongest
                            ? byName.find(sText.substr(nAmp, nSemi - nAmp + 1))
                            : byName.end();
        if (it == byName.end())
        {
            sOut += L'&';
            nPos = nAmp + 1;
            continue;
        }
        sOut += it->second;
        nPos = nSemi + 1;
    }
    sOut.append(sText, nPos, std::wstring::npos);
    return sOut;
}

std::wstring Base64EncodeText(std::wstring sText)
{
    return Win::FromUtf8(QM::Base64::Encode(Win::ToUtf8(sText)));
}

std::wstring Base64DecodeText(std::wstring sText)
{
    const std::string sBytes = QM::Base64::DecodeLenient(sText);
    Win::SConversionInfo info;
    std::wstring sOut = Win::FromUtf8(sBytes, &info);
    if (info.nEscapedBytes != 0 && Win::GetACP() != Win::CP_UTF8)
        sOut = Win::MultiByteToWide(Win::CP_ACP, sBytes);
    return sOut;
}

} // namespace QM::Editor
