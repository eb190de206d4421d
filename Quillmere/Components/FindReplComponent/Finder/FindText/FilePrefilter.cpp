#include "Quillmere/Components/FindReplComponent/Finder/FindText/FilePrefilter.h"

#include "Lib/textfile/TextFile.h"
#include "Win/CharType.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace QM::Find
{

namespace
{

unsigned char FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The characters outside ASCII that the matcher's lower-casing turns into an ASCII one, found
// once by asking the lower-casing itself.
const std::vector<wchar_t>& NonAsciiLoweringToAscii()
{
    static const std::vector<wchar_t> s_aChars = []
    {
        std::vector<wchar_t> aChars;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
        {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (static_cast<unsigned>(Win::ToLowerChar(static_cast<wchar_t>(c))) < 0x80)
                aChars.push_back(static_cast<wchar_t>(c));
        }
        return aChars;
    }();
    return s_aChars;
}

std::string Utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x800)
    {
        s += static_cast<char>(0xC0 | (c >> 6));
    }
    else if (c < 0x10000)
    {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    else
    {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

bool IsPlainAscii(std::wstring_view s)
{
    // Line breaks and NUL are left to the decoder, which changes them.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c)
                                     { return c > 0 && c < 0x80 && c != L'\r' && c != L'\n'; });
}

struct SFoldedHash
{
    std::size_t operator()(char c) const { return FoldAscii(static_cast<unsigned char>(c)); }
};
struct SFoldedEqual
{
    bool operator()(char a, char b) const
    {
        return FoldAscii(static_cast<unsigned char>(a)) == FoldAscii(static_cast<unsigned char>(b));
    }
};

} // namespace

CFilePrefilter::CFilePrefilter(std::wstring_view sPattern, bool bMatchCase, bool bExpression)
    : m_bMatchCase(bMatchCase)
{
    if (bExpression)
        return;
    const std::wstring sSought = bMatchCase ? std::wstring(sPattern) : Win::ToLowerCase(std::wstring(sPattern));
    if (!IsPlainAscii(sSought) || sSought.size() != sPattern.size())
        return;
    if (!bMatchCase)
    {
        // The byte comparison folds ASCII letters alone: it must be the matcher's lower-casing there.
        for (wchar_t c = 1; c < 0x80; ++c)
            if (Win::ToLowerChar(c) != static_cast<wchar_t>(FoldAscii(static_cast<unsigned char>(c))))
                return;
        for (const wchar_t c : NonAsciiLoweringToAscii())
            if (sSought.find(Win::ToLowerChar(c)) != std::wstring::npos)
                m_aOtherForms.push_back(Utf8Of(static_cast<char32_t>(c)));
    }
    m_sBytes.assign(sSought.begin(), sSought.end());
    m_bActive = true;
}

bool CFilePrefilter::Contains(std::string_view bytes) const
{
    if (m_bMatchCase)
        return bytes.find(m_sBytes) != std::string_view::npos;
    const std::boyer_moore_horspool_searcher<std::string::const_iterator, SFoldedHash, SFoldedEqual> searcher(
        m_sBytes.begin(), m_sBytes.end());
    return std::search(bytes.begin(), bytes.end(), searcher) != bytes.end();
}

bool CFilePrefilter::MayMatch(std::string_view bytes) const
{
    // A text of fewer than two bytes is read in the default encoding, whatever that is.
    if (!m_bActive || bytes.size() < 2 || bytes.size() > static_cast<std::size_t>(INT32_MAX) || Contains(bytes))
        return true;
    for (const std::string& sForm : m_aOtherForms)
        if (bytes.find(sForm) != std::string_view::npos)
            return true;
    // The pattern's bytes are not there: no match when the text is these bytes read as UTF-8.
    return CTextFileRead::IsUtf8(bytes.data(), static_cast<int>(bytes.size())) == 0;
}

} // namespace QM::Find
