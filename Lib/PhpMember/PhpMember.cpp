#include "Lib/PhpMember/PhpMember.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/helpers/Trim.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace QM::SyntaxParser
{

namespace
{

constexpr std::wstring_view kPositions = L";;vpos";

// A cache holds a hundred thousand member texts of short fields: the searches
// below are plain loops, where a library search pays its set-up on every
// few characters.
std::size_t FindChar(std::wstring_view sText, wchar_t ch, std::size_t nFrom = 0)
{
    for (std::size_t i = nFrom; i < sText.size(); ++i)
        if (sText[i] == ch)
            return i;
    return std::wstring_view::npos;
}

// The first place from nFrom where the text holds ";" followed by sAfter.
std::size_t FindAfterSemicolon(std::wstring_view sText, std::wstring_view sAfter, std::size_t nFrom)
{
    for (std::size_t i = nFrom; i + sAfter.size() < sText.size(); ++i)
    {
        if (sText[i] != L';')
            continue;
        std::size_t k = 0;
        while (k < sAfter.size() && sText[i + 1 + k] == sAfter[k])
            ++k;
        if (k == sAfter.size())
            return i;
    }
    return std::wstring_view::npos;
}

// ";" as ";s": a field written this way never holds ";;".
void AppendEscaped(std::wstring& sOut, std::wstring_view sText)
{
    for (const wchar_t ch : sText)
    {
        sOut += ch;
        if (ch == L';')
            sOut += L's';
    }
}

// Reads a text form field by field: each field runs up to the first ";;" and
// the character after it is the field's tag. A field written escaped holds a
// ";" only as ";s", so the first ";;" is always the field's end.
class CFieldScanner
{
public:
    explicit CFieldScanner(std::wstring_view sText) : m_sText(sText) {}

    // The next field and its tag; false when no field with a tag is left.
    // bSemicolon tells whether the field holds a ";" (and so may need
    // unescaping), found on the same pass that looks for its end.
    bool Next(std::wstring_view& sValue, wchar_t& chTag, bool& bSemicolon)
    {
        const wchar_t* const pBegin = m_sText.data() + m_nAt;
        const wchar_t* const pEnd = m_sText.data() + m_sText.size();
        bSemicolon = false;
        for (const wchar_t* p = pBegin; p + 1 < pEnd; ++p)
        {
            if (*p != L';')
                continue;
            if (p[1] != L';')
            {
                bSemicolon = true;
                continue;
            }
            if (p + 2 >= pEnd)
                return false;
            sValue = std::wstring_view(pBegin, static_cast<std::size_t>(p - pBegin));
            chTag = p[2];
            m_nAt = static_cast<std::size_t>(p + 3 - m_sText.data());
            return true;
        }
        return false;
    }

    // How many of the fields still to come carry the tag.
    std::size_t CountAhead(wchar_t chTag) const
    {
        std::size_t nCount = 0;
        for (std::size_t i = m_nAt; i + 2 < m_sText.size(); ++i)
            if (m_sText[i] == L';' && m_sText[i + 1] == L';' && m_sText[i + 2] == chTag)
                ++nCount;
        return nCount;
    }

private:
    std::wstring_view m_sText;
    std::size_t m_nAt = 0;
};

// The list's next element, with room made at the first one for all that the
// text still holds: a cache reader makes a hundred thousand such lists, and
// growing each one by one would allocate twice for two parameters.
std::wstring& NextOfList(std::vector<std::wstring>& aList, const CFieldScanner& scanner, wchar_t chTag)
{
    if (aList.empty())
        aList.reserve(1 + scanner.CountAhead(chTag));
    return aList.emplace_back();
}

std::wstring Unescaped(std::wstring_view sText)
{
    // Most fields hold no ";" at all: they are taken as they are, at once.
    std::size_t nAt = FindChar(sText, L';');
    if (nAt == std::wstring_view::npos)
        return std::wstring(sText);
    std::wstring sOut;
    sOut.reserve(sText.size());
    std::size_t nFrom = 0;
    while (nAt != std::wstring_view::npos)
    {
        sOut.append(sText, nFrom, nAt + 1 - nFrom);
        nFrom = nAt + 1;
        if (nFrom < sText.size() && sText[nFrom] == L's')
            ++nFrom;
        nAt = FindChar(sText, L';', nFrom);
    }
    sOut.append(sText, nFrom);
    return sOut;
}

void AssignUnescaped(std::wstring& sOut, std::wstring_view sText, bool bSemicolon)
{
    if (bSemicolon)
        sOut = Unescaped(sText);
    else
        sOut.assign(sText);
}

// White space as the C library's iswspace tells it; ASCII, which is all the
// writer puts there, without asking the library.
bool IsBlank(wchar_t ch)
{
    if (ch < 0x80)
        return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
    return std::iswspace(static_cast<wint_t>(ch)) != 0;
}

// A decimal number by the C library's rules: blanks, a sign, digits; text
// that is no number gives 0. At is moved past what was read.
int ReadInt(std::wstring_view sText, std::size_t& nAt)
{
    while (nAt < sText.size() && IsBlank(sText[nAt]))
        ++nAt;
    bool bNegative = false;
    if (nAt < sText.size() && (sText[nAt] == L'-' || sText[nAt] == L'+'))
        bNegative = sText[nAt++] == L'-';
    long long nValue = 0;
    for (; nAt < sText.size() && sText[nAt] >= L'0' && sText[nAt] <= L'9'; ++nAt)
        if (nValue <= INT_MAX)
            nValue = nValue * 10 + (sText[nAt] - L'0');
    if (bNegative)
        nValue = -nValue;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, nValue)));
}

int ReadInt(std::wstring_view sText)
{
    std::size_t nAt = 0;
    return ReadInt(sText, nAt);
}

// "a,b": both numbers; false when there is no comma.
bool ReadPair(std::wstring_view sText, int& a, int& b)
{
    const std::size_t nComma = FindChar(sText, L',');
    if (nComma == std::wstring_view::npos)
        return false;
    a = ReadInt(sText.substr(0, nComma));
    b = ReadInt(sText.substr(nComma + 1));
    return true;
}

void AppendInt(std::wstring& sOut, int n)
{
    sOut += std::to_wstring(n);
}

} // namespace

bool operator==(const SMemberLocation& a, const SMemberLocation& b)
{
    return a.file == b.file && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

std::wstring LocationToText(const SMemberLocation& location)
{
    const auto& [file, x1, y1, x2, y2] = location;
    std::wstring sOut;
    sOut.reserve(file.size() + 24);
    AppendEscaped(sOut, file);
    sOut += L";f";
    for (const int n : {x1, y1, x2, y2})
    {
        AppendInt(sOut, n);
        sOut += L';';
    }
    sOut += L';';
    return sOut;
}

SMemberLocation LocationFromText(std::wstring_view sText)
{
    SMemberLocation location;
    const std::size_t nSplit = FindAfterSemicolon(sText, L"f", 0);
    location.file = Unescaped(sText.substr(0, nSplit));
    if (nSplit == std::wstring_view::npos)
        return location;
    std::size_t nAt = nSplit + 2;
    for (std::int32_t* pValue : {&location.x1, &location.y1, &location.x2, &location.y2})
    {
        *pValue = ReadInt(sText, nAt);
        const std::size_t nEnd = FindChar(sText, L';', nAt);
        if (nEnd == std::wstring_view::npos)
            break;
        nAt = nEnd + 1;
    }
    return location;
}

std::wstring MemberInfoToText(const SPhpMemberInfo& info)
{
    std::wstring sOut;
    sOut.reserve(32 + info.m_sValue.size());
    auto Field = [&](std::wstring_view sValue, const wchar_t* szTag) {
        AppendEscaped(sOut, sValue);
        sOut += szTag;
    };
    Field(info.m_sType, L";;v");
    for (const std::wstring& sBase : info.m_aBases)
        Field(sBase, L";;c");
    Field(info.m_sReturnType, L";;r");
    Field(info.m_sValue, L";;d");
    AppendInt(sOut, info.m_ptBody.x);
    sOut += L',';
    AppendInt(sOut, info.m_ptBody.y);
    sOut += L";;b";
    AppendInt(sOut, info.m_nVisibility);
    sOut += L',';
    AppendInt(sOut, info.m_nStatic);
    sOut += L";;m";
    for (const std::wstring& sParam : info.m_aParams)
        Field(sParam, L";;p");
    return sOut;
}

void MemberInfoFromText(std::wstring_view sText, SPhpMemberInfo& info)
{
    int nSingles = 0;
    CFieldScanner scanner(sText);
    std::wstring_view sValue;
    wchar_t chTag = 0;
    bool bSemicolon = false;
    while (scanner.Next(sValue, chTag, bSemicolon))
    {
        switch (chTag)
        {
        case L'v':
            AssignUnescaped(info.m_sType, sValue, bSemicolon);
            ++nSingles;
            break;
        case L'c':
            AssignUnescaped(NextOfList(info.m_aBases, scanner, L'c'), sValue, bSemicolon);
            break;
        case L'r':
            AssignUnescaped(info.m_sReturnType, sValue, bSemicolon);
            ++nSingles;
            break;
        case L'd':
            AssignUnescaped(info.m_sValue, sValue, bSemicolon);
            ++nSingles;
            break;
        case L'b':
            if (ReadPair(sValue, info.m_ptBody.x, info.m_ptBody.y))
                ++nSingles;
            break;
        case L'm':
            if (ReadPair(sValue, info.m_nVisibility, info.m_nStatic))
                ++nSingles;
            break;
        case L'p':
            AssignUnescaped(NextOfList(info.m_aParams, scanner, L'p'), sValue, bSemicolon);
            break;
        default:
            break;
        }
    }
    if (nSingles != 5)
        throw QM::Base::CCriticalError(std::string("Symbol info Error!"), 235, "Interface/SynxStructures");
}

std::wstring TrimMemberName(std::wstring_view sName)
{
    return QM::Base::TrimSpaces(sName);
}

SSemanticTreeNode MakeMemberProbe(std::wstring_view sName, const ISynRegion* pRegion)
{
    return SSemanticTreeNode(TrimMemberName(sName), pRegion, 0, 0, 0, 0, GENERIC_NODE);
}

std::wstring RegionText(const ISynRegion* pRegion)
{
    if (!pRegion)
        return {};
    // Regions answer their names through non-const calls; asking changes nothing.
    auto* p = const_cast<ISynRegion*>(pRegion);
    return p->GetLanguage() + L":" + p->GetName();
}

CPhpMember::CPhpMember(std::wstring_view sName, const ISynRegion* pRegion)
    : m_pRegion(pRegion), m_sName(TrimMemberName(sName))
{
}

CPhpMember::CPhpMember(const SSemanticTreeNode& node, const std::wstring& sFile)
    : m_aLocations{SMemberLocation{sFile, node.m_ptStart.x, node.m_ptStart.y, node.m_ptEnd.x, node.m_ptEnd.y}},
      m_pRegion(node.m_pRegion), m_sName(TrimMemberName(node.m_sName))
{
}

std::wstring CPhpMember::ToText() const
{
    std::wstring sOut;
    sOut.reserve(m_sName.size() + 64 + m_Info.m_sValue.size());
    sOut += m_sName;
    sOut += L';';
    sOut += RegionText(m_pRegion);
    sOut += L';';
    for (const SMemberLocation& location : m_aLocations)
        sOut += LocationToText(location);
    sOut += kPositions;
    sOut += MemberInfoToText(m_Info);
    return sOut;
}

std::wstring CPhpMember::FromText(std::wstring_view sText)
{
    return std::wstring(ReadText(sText));
}

std::wstring_view CPhpMember::ReadText(std::wstring_view sText)
{
    const std::size_t nNameEnd = FindChar(sText, L';');
    m_sName.assign(sText.substr(0, nNameEnd));
    std::wstring_view sRegion;
    std::size_t nRegionEnd = sText.size();
    if (nNameEnd != std::wstring_view::npos)
    {
        nRegionEnd = FindChar(sText, L';', nNameEnd + 1);
        sRegion = sText.substr(nNameEnd + 1, nRegionEnd == std::wstring_view::npos ? std::wstring_view::npos
                                                                                    : nRegionEnd - nNameEnd - 1);
    }
    const std::size_t nPositions =
        nRegionEnd == std::wstring_view::npos ? std::wstring_view::npos
                                              : FindAfterSemicolon(sText, kPositions.substr(1), nRegionEnd);
    if (nPositions == std::wstring_view::npos)
        throw QM::Base::CCriticalError(std::string("Symbol pos info Error!"), 393, "Lib/PhpMember");

    m_aLocations.clear();
    std::size_t nFrom = nRegionEnd + 1;
    while (nFrom < nPositions)
    {
        const std::size_t nEnd = FindAfterSemicolon(sText, L";", nFrom);
        if (nEnd == std::wstring_view::npos || nEnd > nPositions)
            break;
        m_aLocations.push_back(LocationFromText(sText.substr(nFrom, nEnd + 2 - nFrom)));
        nFrom = nEnd + 2;
    }
    m_Info = SPhpMemberInfo();
    MemberInfoFromText(sText.substr(nPositions + kPositions.size()), m_Info);
    return sRegion;
}

bool CPhpMember::HasLocationIn(const std::wstring& sFile) const
{
    for (const SMemberLocation& location : m_aLocations)
        if (location.file == sFile)
            return true;
    return false;
}

} // namespace QM::SyntaxParser
