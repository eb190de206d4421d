#include "Lib/PhpMember/PhpMember.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/helpers/Trim.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <cwctype>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QM::SyntaxParser
{

namespace
{

constexpr std::wstring_view kPositions = L";;vpos";

// A cache holds a hundred thousand member texts of short fields: the searches
// below are loops of their own, where a library search pays its set-up on
// every few characters. A path in a location is some 80 characters without
// a ";", read four at a time.
std::size_t FindChar(std::wstring_view sText, wchar_t ch, std::size_t nFrom = 0)
{
    std::size_t i = nFrom;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(ch));
    for (; i + 4 <= sText.size(); i += 4)
    {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sText.data() + i));
        if (const int nFound = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(chars, wanted))))
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(nFound)));
    }
#endif
    for (; i < sText.size(); ++i)
        if (sText[i] == ch)
            return i;
    return std::wstring_view::npos;
}

// The first place from nFrom where the text holds ";" followed by sAfter.
std::size_t FindAfterSemicolon(std::wstring_view sText, std::wstring_view sAfter, std::size_t nFrom)
{
    for (std::size_t i = FindChar(sText, L';', nFrom); i != std::wstring_view::npos && i + sAfter.size() < sText.size();
         i = FindChar(sText, L';', i + 1))
    {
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
    // A run up to each ";" at once: most texts (a path, a type) hold none.
    for (std::size_t nAt = 0;;)
    {
        const std::size_t nSemicolon = sText.find(L';', nAt);
        if (nSemicolon == std::wstring_view::npos)
        {
            sOut.append(sText.substr(nAt));
            return;
        }
        sOut.append(sText.substr(nAt, nSemicolon + 1 - nAt));
        sOut += L's';
        nAt = nSemicolon + 1;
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
        bSemicolon = false;
        for (std::size_t i = FindChar(m_sText, L';', m_nAt); i != std::wstring_view::npos && i + 1 < m_sText.size();
             i = FindChar(m_sText, L';', i + 1))
        {
            if (m_sText[i + 1] != L';')
            {
                bSemicolon = true;
                continue;
            }
            if (i + 2 >= m_sText.size())
                return false;
            sValue = m_sText.substr(m_nAt, i - m_nAt);
            chTag = m_sText[i + 2];
            m_nAt = i + 3;
            return true;
        }
        return false;
    }

private:
    std::wstring_view m_sText;
    std::size_t m_nAt = 0;
};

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

// Whether a character needs four bytes in a packed text.
bool IsWide(wchar_t ch)
{
    return static_cast<std::uint32_t>(ch) > 0xFF;
}

// Whether any character of the text needs four bytes in a packed text; a description (a doc
// comment's text) is hundreds of characters, tested four at a time.
bool HasWide(std::wstring_view sText)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i above = _mm_set1_epi32(static_cast<int>(~0xFFu));
    __m128i wide = _mm_setzero_si128();
    for (; i + 4 <= sText.size(); i += 4)
        wide = _mm_or_si128(wide, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sText.data() + i)), above));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(wide, _mm_setzero_si128())) != 0xFFFF)
        return true;
#endif
    for (; i < sText.size(); ++i)
        if (IsWide(sText[i]))
            return true;
    return false;
}

// Puts the characters of a text without wide ones out a byte each, eight at a time; answers the
// place after them.
std::byte* Narrow(std::wstring_view sText, std::byte* p)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= sText.size(); i += 8, p += 8)
    {
        // Every character is below 0x100: both narrowings keep it.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sText.data() + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sText.data() + i + 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128()));
    }
#endif
    for (; i < sText.size(); ++i)
        *p++ = static_cast<std::byte>(sText[i]);
    return p;
}

// A text as the packer reads it: its characters, and whether they may hold
// ";s" for ";" (a field of a text form). Measure gives the length the text
// stands for and whether any character is wide; Write puts the characters
// out, a byte or four each. Unescaped texts, nearly all, take plain loops.
struct SField
{
    std::wstring_view sText;
    bool bEscaped = false;

    std::wstring Text() const { return bEscaped ? Unescaped(sText) : std::wstring(sText); }

    template <class FTake> void ForEachEscaped(FTake&& Take) const
    {
        for (std::size_t i = 0; i < sText.size(); ++i)
        {
            Take(sText[i]);
            if (sText[i] == L';' && i + 1 < sText.size() && sText[i + 1] == L's')
                ++i;
        }
    }
    void Measure(std::size_t& nLength, bool& bWide) const
    {
        bWide = false;
        if (!bEscaped)
        {
            nLength = sText.size();
            bWide = HasWide(sText);
            return;
        }
        nLength = 0;
        ForEachEscaped(
            [&](wchar_t ch)
            {
                ++nLength;
                bWide |= IsWide(ch);
            });
    }
    void Write(std::byte*& p, bool bWide) const
    {
        if (!bEscaped && bWide)
        {
            std::memcpy(p, sText.data(), sText.size() * sizeof(wchar_t));
            p += sText.size() * sizeof(wchar_t);
        }
        else if (!bEscaped)
            p = Narrow(sText, p);
        else
            ForEachEscaped(
                [&](wchar_t ch)
                {
                    if (bWide)
                    {
                        std::memcpy(p, &ch, sizeof(wchar_t));
                        p += sizeof(wchar_t);
                    }
                    else
                        *p++ = static_cast<std::byte>(ch);
                });
    }
};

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

template <class TChar> void AppendInt(std::basic_string<TChar>& sOut, int n)
{
    // By hand: std::to_wstring formats through swprintf, which took more than the rest of the
    // details when a cache of tens of thousands of members was written.
    TChar aDigits[12];
    TChar* p = std::end(aDigits);
    unsigned int u = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    do
    {
        *--p = static_cast<TChar>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *--p = TChar('-');
    sOut.append(p, std::end(aDigits));
}

// The fields of the text form of a member's details, as views into it. A
// single field given more than once counts each time (and so breaks the
// count) and the last one stands; the lists keep their order.
struct SInfoFields
{
    SField type;
    SField returnType;
    SField value;
    int x = -1;
    int y = -1;
    int nVisibility = 0;
    int nStatic = 0;
    int nSingles = 0;
    std::vector<SField> aBases;
    std::vector<SField> aParams;
};

void ScanInfoFields(std::wstring_view sText, SInfoFields& fields)
{
    CFieldScanner scanner(sText);
    std::wstring_view sValue;
    wchar_t chTag = 0;
    bool bSemicolon = false;
    while (scanner.Next(sValue, chTag, bSemicolon))
    {
        const SField field{sValue, bSemicolon};
        switch (chTag)
        {
        case L'v':
            fields.type = field;
            ++fields.nSingles;
            break;
        case L'c':
            fields.aBases.push_back(field);
            break;
        case L'r':
            fields.returnType = field;
            ++fields.nSingles;
            break;
        case L'd':
            fields.value = field;
            ++fields.nSingles;
            break;
        case L'b':
            if (ReadPair(sValue, fields.x, fields.y))
                ++fields.nSingles;
            break;
        case L'm':
            if (ReadPair(sValue, fields.nVisibility, fields.nStatic))
                ++fields.nSingles;
            break;
        case L'p':
            fields.aParams.push_back(field);
            break;
        default:
            break;
        }
    }
    if (fields.nSingles != 5)
        throw QM::Base::CCriticalError(std::string("Symbol info Error!"), 235, "Interface/SynxStructures");
}

} // namespace

// The block of CPackedMemberInfo: its size in bytes, the body's point, the
// visibility and the static mark, the counts of parents and parameters (each
// a 32-bit word), then the texts (type, return type, description, the
// parents, the parameters), each a word of its length times two, plus one
// where it is kept four bytes a character, and its characters. Words are
// read and written by copy: the block keeps no alignment.
struct CPackedMemberInfo::SBlock
{
    static constexpr std::size_t kHeader = 7 * 4;
    enum EWord
    {
        Size,
        BodyX,
        BodyY,
        Visibility,
        Static,
        Bases,
        Params
    };

    static std::uint32_t Word(const std::byte* pBlock, EWord eWord)
    {
        std::uint32_t n = 0;
        std::memcpy(&n, pBlock + 4 * eWord, 4);
        return n;
    }
    static int Int(const std::byte* pBlock, EWord eWord) { return static_cast<int>(Word(pBlock, eWord)); }

    // A text in a block.
    struct SText
    {
        const std::byte* pChars = nullptr;
        std::size_t nLength = 0;
        bool bWide = false;

        template <class FTake> void ForEach(FTake&& Take) const
        {
            if (!bWide)
            {
                for (std::size_t i = 0; i < nLength; ++i)
                    Take(static_cast<wchar_t>(static_cast<unsigned char>(pChars[i])));
                return;
            }
            for (std::size_t i = 0; i < nLength; ++i)
            {
                wchar_t ch = 0;
                std::memcpy(&ch, pChars + i * sizeof(wchar_t), sizeof(wchar_t));
                Take(ch);
            }
        }
        void AppendTo(std::wstring& sOut) const
        {
            const std::size_t nFrom = sOut.size();
            sOut.resize(nFrom + nLength);
            if (bWide)
                std::memcpy(sOut.data() + nFrom, pChars, nLength * sizeof(wchar_t));
            else
                for (std::size_t i = 0; i < nLength; ++i)
                    sOut[nFrom + i] = static_cast<wchar_t>(static_cast<unsigned char>(pChars[i]));
        }
        std::wstring Text() const
        {
            std::wstring sOut;
            AppendTo(sOut);
            return sOut;
        }
        const std::byte* End() const { return pChars + nLength * (bWide ? sizeof(wchar_t) : 1); }
    };

    // The text at p; the walks step once past their last text, where the block
    // ends: there it is the empty text, with nothing read beyond the block.
    static SText TextAt(const std::byte* pBlock, const std::byte* p)
    {
        if (p + 4 > pBlock + Word(pBlock, Size))
            return SText{p, 0, false};
        std::uint32_t nWord = 0;
        std::memcpy(&nWord, p, 4);
        return SText{p + 4, nWord >> 1, (nWord & 1) != 0};
    }
    // The text of the index (0: type, 1: return type, 2: description, then the
    // parents and the parameters).
    static SText Nth(const std::byte* pBlock, std::size_t nIndex)
    {
        SText text = TextAt(pBlock, pBlock + kHeader);
        for (std::size_t i = 0; i < nIndex; ++i)
            text = TextAt(pBlock, text.End());
        return text;
    }
    static std::vector<std::wstring> List(const std::byte* pBlock, std::size_t nFirst, std::size_t nCount)
    {
        std::vector<std::wstring> aList;
        if (nCount == 0)
            return aList;
        aList.reserve(nCount);
        SText text = Nth(pBlock, nFirst);
        for (std::size_t i = 0; i < nCount; ++i)
        {
            aList.push_back(text.Text());
            text = TextAt(pBlock, text.End());
        }
        return aList;
    }

    // The block of the details, of texts that EachText(Take) hands to Take in
    // the block's order; null for details left as they are by default.
    template <class FEachText>
    static std::unique_ptr<std::byte[]> Pack(int x, int y, int nVisibility, int nStatic, std::size_t nBases,
                                             std::size_t nParams, FEachText&& EachText)
    {
        std::size_t nSize = kHeader;
        bool bAllEmpty = true;
        EachText(
            [&](const SField& text)
            {
                std::size_t nLength = 0;
                bool bWide = false;
                text.Measure(nLength, bWide);
                nSize += 4 + nLength * (bWide ? sizeof(wchar_t) : 1);
                bAllEmpty = bAllEmpty && nLength == 0;
            });
        if (bAllEmpty && nBases == 0 && nParams == 0 && x == -1 && y == -1 && nVisibility == 0 && nStatic == 0)
            return nullptr;
        auto pBlock = std::make_unique_for_overwrite<std::byte[]>(nSize);
        std::byte* p = pBlock.get();
        const auto Put = [&](std::uint32_t n)
        {
            std::memcpy(p, &n, 4);
            p += 4;
        };
        for (const std::uint32_t n :
             {static_cast<std::uint32_t>(nSize), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
              static_cast<std::uint32_t>(nVisibility), static_cast<std::uint32_t>(nStatic),
              static_cast<std::uint32_t>(nBases), static_cast<std::uint32_t>(nParams)})
            Put(n);
        EachText(
            [&](const SField& text)
            {
                std::size_t nLength = 0;
                bool bWide = false;
                text.Measure(nLength, bWide);
                Put(static_cast<std::uint32_t>(nLength << 1 | (bWide ? 1 : 0)));
                text.Write(p, bWide);
            });
        return pBlock;
    }
};

CPackedMemberInfo::CPackedMemberInfo(const SPhpMemberInfo& info)
    : m_pBlock(SBlock::Pack(info.m_ptBody.x, info.m_ptBody.y, info.m_nVisibility, info.m_nStatic,
                            info.m_aBases.size(), info.m_aParams.size(),
                            [&, sValue = info.m_sValue.Text()](auto&& Take)
                            {
                                Take(SField{info.m_sType});
                                Take(SField{info.m_sReturnType});
                                Take(SField{sValue});
                                for (const std::wstring& sBase : info.m_aBases)
                                    Take(SField{sBase});
                                for (const std::wstring& sParam : info.m_aParams)
                                    Take(SField{sParam});
                            }))
{
}

CPackedMemberInfo::CPackedMemberInfo(const CPackedMemberInfo& info)
{
    if (const std::size_t nSize = info.BlockSize())
    {
        m_pBlock = std::make_unique_for_overwrite<std::byte[]>(nSize);
        std::memcpy(m_pBlock.get(), info.m_pBlock.get(), nSize);
    }
}

CPackedMemberInfo& CPackedMemberInfo::operator=(const CPackedMemberInfo& info)
{
    if (this != &info)
        *this = CPackedMemberInfo(info);
    return *this;
}

CPackedMemberInfo CPackedMemberInfo::FromText(std::wstring_view sText)
{
    // The lists' room is kept from member to member: a cache reader reads a
    // hundred thousand of them.
    thread_local SInfoFields s_fields;
    s_fields = SInfoFields{SField{}, SField{}, SField{}, -1, -1, 0, 0, 0, std::move(s_fields.aBases),
                           std::move(s_fields.aParams)};
    s_fields.aBases.clear();
    s_fields.aParams.clear();
    ScanInfoFields(sText, s_fields);
    const SInfoFields& f = s_fields;
    CPackedMemberInfo info;
    info.m_pBlock = SBlock::Pack(f.x, f.y, f.nVisibility, f.nStatic, f.aBases.size(), f.aParams.size(),
                                 [&](auto&& Take)
                                 {
                                     Take(f.type);
                                     Take(f.returnType);
                                     Take(f.value);
                                     for (const SField& base : f.aBases)
                                         Take(base);
                                     for (const SField& param : f.aParams)
                                         Take(param);
                                 });
    return info;
}

SPhpMemberInfo CPackedMemberInfo::Unpacked() const
{
    SPhpMemberInfo info;
    if (!m_pBlock)
        return info;
    const std::byte* pBlock = m_pBlock.get();
    info.m_ptBody = Body();
    info.m_nVisibility = Visibility();
    info.m_nStatic = Static();
    SBlock::SText text = SBlock::Nth(pBlock, 0);
    info.m_sType = text.Text();
    text = SBlock::TextAt(pBlock, text.End());
    info.m_sReturnType = text.Text();
    text = SBlock::TextAt(pBlock, text.End());
    info.m_sValue = text.Text();
    const std::size_t nBases = SBlock::Word(pBlock, SBlock::Bases);
    info.m_aBases = SBlock::List(pBlock, 3, nBases);
    info.m_aParams = SBlock::List(pBlock, 3 + nBases, SBlock::Word(pBlock, SBlock::Params));
    return info;
}

std::wstring CPackedMemberInfo::Type() const
{
    return m_pBlock ? SBlock::Nth(m_pBlock.get(), 0).Text() : std::wstring();
}

std::wstring CPackedMemberInfo::ReturnType() const
{
    return m_pBlock ? SBlock::Nth(m_pBlock.get(), 1).Text() : std::wstring();
}

std::wstring CPackedMemberInfo::Value() const
{
    return m_pBlock ? SBlock::Nth(m_pBlock.get(), 2).Text() : std::wstring();
}

std::vector<std::wstring> CPackedMemberInfo::Bases() const
{
    if (!m_pBlock)
        return {};
    return SBlock::List(m_pBlock.get(), 3, SBlock::Word(m_pBlock.get(), SBlock::Bases));
}

std::vector<std::wstring> CPackedMemberInfo::Params() const
{
    if (!m_pBlock)
        return {};
    return SBlock::List(m_pBlock.get(), 3 + SBlock::Word(m_pBlock.get(), SBlock::Bases),
                        SBlock::Word(m_pBlock.get(), SBlock::Params));
}

QM::Base::CTextPoint CPackedMemberInfo::Body() const
{
    if (!m_pBlock)
        return SPhpMemberInfo().m_ptBody;
    return QM::Base::CTextPoint(SBlock::Int(m_pBlock.get(), SBlock::BodyX), SBlock::Int(m_pBlock.get(), SBlock::BodyY));
}

int CPackedMemberInfo::Visibility() const
{
    return m_pBlock ? SBlock::Int(m_pBlock.get(), SBlock::Visibility) : 0;
}

int CPackedMemberInfo::Static() const
{
    return m_pBlock ? SBlock::Int(m_pBlock.get(), SBlock::Static) : 0;
}

std::size_t CPackedMemberInfo::BlockSize() const
{
    return m_pBlock ? SBlock::Word(m_pBlock.get(), SBlock::Size) : 0;
}

bool CPackedMemberInfo::operator==(const CPackedMemberInfo& info) const
{
    // Packing is canonical: equal details make equal blocks.
    const std::size_t nSize = BlockSize();
    return nSize == info.BlockSize() && (nSize == 0 || std::memcmp(m_pBlock.get(), info.m_pBlock.get(), nSize) == 0);
}

void CPackedMemberInfo::AppendText(std::wstring& sOut) const
{
    if (!m_pBlock)
    {
        sOut += L";;v;;r;;d-1,-1;;b0,0;;m";
        return;
    }
    const std::byte* pBlock = m_pBlock.get();
    const auto Field = [&](const SBlock::SText& text, std::wstring_view sTag)
    {
        // The text at once, and escaped again only when it holds a ";" (a type or a value
        // seldom does): a cache writes this for every member.
        const std::size_t nFrom = sOut.size();
        text.AppendTo(sOut);
        if (std::wstring_view(sOut).find(L';', nFrom) != std::wstring_view::npos)
        {
            const std::wstring sText = sOut.substr(nFrom);
            sOut.resize(nFrom);
            AppendEscaped(sOut, sText);
        }
        sOut += sTag;
    };
    const std::size_t nBases = SBlock::Word(pBlock, SBlock::Bases);
    const std::size_t nParams = SBlock::Word(pBlock, SBlock::Params);
    const SBlock::SText type = SBlock::Nth(pBlock, 0);
    const SBlock::SText returnType = SBlock::TextAt(pBlock, type.End());
    const SBlock::SText value = SBlock::TextAt(pBlock, returnType.End());
    Field(type, L";;v");
    SBlock::SText text = SBlock::TextAt(pBlock, value.End());
    for (std::size_t i = 0; i < nBases; ++i, text = SBlock::TextAt(pBlock, text.End()))
        Field(text, L";;c");
    Field(returnType, L";;r");
    Field(value, L";;d");
    AppendInt(sOut, SBlock::Int(pBlock, SBlock::BodyX));
    sOut += L',';
    AppendInt(sOut, SBlock::Int(pBlock, SBlock::BodyY));
    sOut += L";;b";
    AppendInt(sOut, SBlock::Int(pBlock, SBlock::Visibility));
    sOut += L',';
    AppendInt(sOut, SBlock::Int(pBlock, SBlock::Static));
    sOut += L";;m";
    for (std::size_t i = 0; i < nParams; ++i)
    {
        Field(text, L";;p");
        if (i + 1 < nParams)
            text = SBlock::TextAt(pBlock, text.End());
    }
}

bool operator==(const SMemberLocation& a, const SMemberLocation& b)
{
    return a.file == b.file && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

namespace
{
template <class TChar> void AppendNumbersOf(std::basic_string<TChar>& sOut, const SMemberLocation& location)
{
    const auto& [file, x1, y1, x2, y2] = location;
    sOut += TChar(';');
    sOut += TChar('f');
    for (const int n : {x1, y1, x2, y2})
    {
        AppendInt(sOut, n);
        sOut += TChar(';');
    }
    sOut += TChar(';');
}

void AppendLocationText(std::wstring& sOut, const SMemberLocation& location)
{
    AppendLocationPath(sOut, location.file);
    AppendLocationNumbers(sOut, location);
}
} // namespace

void AppendLocationPath(std::wstring& sOut, const CSharedPath& file)
{
    AppendEscaped(sOut, file.str());
}

void AppendLocationNumbers(std::wstring& sOut, const SMemberLocation& location)
{
    AppendNumbersOf(sOut, location);
}

void AppendLocationNumbers(std::string& sOut, const SMemberLocation& location)
{
    AppendNumbersOf(sOut, location);
}

std::wstring LocationToText(const SMemberLocation& location)
{
    std::wstring sOut;
    sOut.reserve(location.file.size() + 24);
    AppendLocationText(sOut, location);
    return sOut;
}

SMemberLocation LocationFromText(std::wstring_view sText)
{
    CSharedPath lastFile;
    return LocationFromText(sText, lastFile);
}

SMemberLocation LocationFromText(std::wstring_view sText, CSharedPath& lastFile)
{
    SMemberLocation location;
    const std::size_t nSplit = FindAfterSemicolon(sText, L"f", 0);
    // Most paths hold no ";": the pool is asked with the text as it stands, unless the path is
    // the last one (a comparison costs less than the pool's hash and lock).
    const std::wstring_view sPath = sText.substr(0, nSplit);
    if (FindChar(sPath, L';') != std::wstring_view::npos)
        location.file = CSharedPath(Unescaped(sPath));
    else if (!lastFile.empty() && lastFile == sPath)
        location.file = lastFile;
    else
        location.file = CSharedPath(sPath);
    lastFile = location.file;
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
    CPackedMemberInfo(info).AppendText(sOut);
    return sOut;
}

void MemberInfoFromText(std::wstring_view sText, SPhpMemberInfo& info)
{
    SInfoFields fields;
    ScanInfoFields(sText, fields);
    info.m_sType = fields.type.Text();
    info.m_sReturnType = fields.returnType.Text();
    info.m_sValue = fields.value.Text();
    info.m_ptBody = QM::Base::CTextPoint(fields.x, fields.y);
    info.m_nVisibility = fields.nVisibility;
    info.m_nStatic = fields.nStatic;
    for (const SField& base : fields.aBases)
        info.m_aBases.push_back(base.Text());
    for (const SField& param : fields.aParams)
        info.m_aParams.push_back(param.Text());
}

std::wstring TrimMemberName(std::wstring_view sName)
{
    return QM::Base::TrimSpaces(sName);
}

std::wstring_view TrimMemberNameView(std::wstring_view sName)
{
    return QM::Base::TrimSpacesView(sName);
}

SSemanticTreeNode MakeMemberProbe(std::wstring_view sName, const ISynRegion* pRegion)
{
    return SSemanticTreeNode(TrimMemberName(sName), pRegion, 0, 0, 0, 0, GENERIC_NODE);
}

namespace
{

// Each part of a type text, trimmed, to f(part): the members of a union ("A|?B|null"), of an
// intersection ("A&B") and of both ("(A&B)|null", PHP 8.2's disjunctive form), without the
// brackets of a group or a "?" in front.
template <class F> void ForEachTypePart(std::wstring_view sType, F&& f)
{
    std::size_t nAt = 0;
    while (nAt <= sType.size())
    {
        std::size_t nEnd = sType.find_first_of(L"|&", nAt);
        if (nEnd == std::wstring_view::npos)
            nEnd = sType.size();
        const std::wstring_view sPart = sType.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        f(QM::Base::TrimChars(sPart, L" \t()?"));
    }
}

std::wstring LowerTypeWord(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](wchar_t ch) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch))); });
    return s;
}

// A name a class can have: letters, digits and "_", not first a digit.
bool IsTypeName(std::wstring_view sName)
{
    return !sName.empty() && !std::iswdigit(static_cast<wint_t>(sName.front())) &&
           std::all_of(sName.begin(), sName.end(), [](wchar_t ch) {
               return ch == L'_' || std::iswalnum(static_cast<wint_t>(ch)) || ch > 0x7f;
           });
}

// The type without the arguments of its generic parts and its array shapes: "Collection<int,
// A|B>|null" is "Collection|null", "array{a: Foo}" is "array".
std::wstring WithoutTypeArguments(std::wstring_view sType)
{
    std::wstring sOut;
    sOut.reserve(sType.size());
    int nDepth = 0;
    for (const wchar_t ch : sType)
    {
        if (ch == L'<' || ch == L'{')
            ++nDepth;
        else if ((ch == L'>' || ch == L'}') && nDepth > 0)
            --nDepth;
        else if (nDepth == 0)
            sOut += ch;
    }
    return sOut;
}

} // namespace

std::vector<std::wstring> ClassTypesOf(std::wstring_view sType)
{
    // PHP's own type words (case-insensitive) and the pseudo-types of doc comments.
    static constexpr std::wstring_view kNoClass[] = {
        L"array", L"bool", L"boolean", L"callable", L"double", L"false", L"float", L"int", L"integer",
        L"iterable", L"mixed", L"never", L"null", L"object", L"resource", L"string", L"true", L"void",
        L"scalar", L"numeric", L"list"};
    std::vector<std::wstring> aClasses;
    // A generic class ("Collection<int, Foo>") is an object of its class.
    const std::wstring sNames = sType.find_first_of(L"<{") == std::wstring_view::npos ? std::wstring(sType)
                                                                                       : WithoutTypeArguments(sType);
    ForEachTypePart(sNames, [&](std::wstring sPart) {
        if (const std::size_t nSeparator = sPart.rfind(L'\\'); nSeparator != std::wstring::npos)
            sPart.erase(0, nSeparator + 1);
        if (!IsTypeName(sPart))
            return;
        const std::wstring sLower = LowerTypeWord(sPart);
        if (std::find(std::begin(kNoClass), std::end(kNoClass), sLower) != std::end(kNoClass))
            return;
        if (std::find(aClasses.begin(), aClasses.end(), sPart) == aClasses.end())
            aClasses.push_back(std::move(sPart));
    });
    return aClasses;
}

std::wstring TypeThroughClass(std::wstring_view sType, std::wstring_view sClass)
{
    // Word by word, so that every "|", "&", "?" and bracket stays where it is.
    const auto IsWordChar = [](wchar_t ch) {
        return ch == L'_' || ch == L'$' || ch == L'\\' || ch > 0x7f || std::iswalnum(static_cast<wint_t>(ch));
    };
    std::wstring sOut;
    for (std::size_t i = 0; i < sType.size();)
    {
        std::size_t nEnd = i;
        while (nEnd < sType.size() && IsWordChar(sType[nEnd]))
            ++nEnd;
        if (nEnd == i)
        {
            sOut += sType[i++];
            continue;
        }
        const std::wstring sLower = LowerTypeWord(std::wstring(sType.substr(i, nEnd - i)));
        sOut += sLower == L"static" || sLower == L"self" || sLower == L"$this" ? sClass : sType.substr(i, nEnd - i);
        i = nEnd;
    }
    return sOut;
}

namespace
{
// Each part of a type text between separators outside brackets, trimmed, to f(part):
// "array<int, A|B>|null" splits at its second "|" only.
template <class F> void ForEachTopLevelPart(std::wstring_view sType, wchar_t chSeparator, F&& f)
{
    int nDepth = 0;
    std::size_t nFrom = 0;
    for (std::size_t i = 0; i <= sType.size(); ++i)
    {
        const wchar_t ch = i < sType.size() ? sType[i] : chSeparator;
        if (ch == chSeparator && (nDepth == 0 || i == sType.size()))
        {
            f(QM::Base::TrimSpacesView(sType.substr(nFrom, i - nFrom)));
            nFrom = i + 1;
        }
        else if (ch == L'<' || ch == L'{' || ch == L'(' || ch == L'[')
            ++nDepth;
        else if ((ch == L'>' || ch == L'}' || ch == L')' || ch == L']') && nDepth > 0)
            --nDepth;
    }
}
} // namespace

std::wstring ElementTypeOf(std::wstring_view sType)
{
    // The generic types whose last (or only) argument is what foreach gives; a generator's
    // "Generator<TKey, TValue, TSend, TReturn>" gives its second as the others do, and so does a
    // class of the user's ("Collection<int, Foo>", as Doctrine's and Laravel's are documented).
    static constexpr std::wstring_view kLists[] = {L"array", L"non-empty-array", L"list", L"non-empty-list"};

    std::wstring sOut;
    std::vector<std::wstring_view> aTaken;
    const auto Add = [&](std::wstring_view sElement) {
        ForEachTopLevelPart(sElement, L'|', [&](std::wstring_view sPart) {
            if (sPart.empty() || std::find(aTaken.begin(), aTaken.end(), sPart) != aTaken.end())
                return;
            aTaken.push_back(sPart);
            if (!sOut.empty())
                sOut += L'|';
            sOut += sPart;
        });
    };
    ForEachTopLevelPart(sType, L'|', [&](std::wstring_view sPart) {
        if (!sPart.empty() && sPart.front() == L'?')
            sPart.remove_prefix(1);
        if (sPart.ends_with(L"[]"))
        {
            sPart = QM::Base::TrimSpacesView(sPart.substr(0, sPart.size() - 2));
            // "(A|B)[]": a list of either.
            if (sPart.size() >= 2 && sPart.front() == L'(' && sPart.back() == L')')
                sPart = sPart.substr(1, sPart.size() - 2);
            Add(sPart);
            return;
        }
        const std::size_t nOpen = sPart.find(L'<');
        if (nOpen == std::wstring_view::npos || !sPart.ends_with(L'>'))
            return;
        std::wstring_view sName = QM::Base::TrimSpacesView(sPart.substr(0, nOpen));
        if (const std::size_t nSeparator = sName.rfind(L'\\'); nSeparator != std::wstring_view::npos)
            sName.remove_prefix(nSeparator + 1);
        if (!IsTypeName(sName) &&
            std::find(std::begin(kLists), std::end(kLists), LowerTypeWord(std::wstring(sName))) == std::end(kLists))
            return;
        std::vector<std::wstring_view> aArguments;
        ForEachTopLevelPart(sPart.substr(nOpen + 1, sPart.size() - nOpen - 2), L',',
                            [&](std::wstring_view sArgument) { aArguments.push_back(sArgument); });
        Add(aArguments.size() == 1 ? aArguments[0] : aArguments[1]);
    });
    return sOut;
}

namespace
{
void AppendRegionText(std::wstring& sOut, const ISynRegion* pRegion)
{
    if (!pRegion)
        return;
    // Regions answer their names through non-const calls; asking changes nothing.
    const_cast<ISynRegion*>(pRegion)->AppendLanguageAndName(sOut);
}
} // namespace

std::wstring RegionText(const ISynRegion* pRegion)
{
    std::wstring sOut;
    AppendRegionText(sOut, pRegion);
    return sOut;
}

CPhpMember::CPhpMember(std::wstring_view sName, const ISynRegion* pRegion)
    : m_pRegion(pRegion), m_sName(TrimMemberName(sName))
{
}

CPhpMember::CPhpMember(const SSemanticTreeNode& node, const CSharedPath& file)
    : m_aLocations{SMemberLocation{file, node.m_ptStart.x, node.m_ptStart.y, node.m_ptEnd.x, node.m_ptEnd.y}},
      m_pRegion(node.m_pRegion), m_sName(TrimMemberName(node.m_sName))
{
}

std::wstring CPhpMember::ToText() const
{
    std::wstring sOut;
    AppendText(sOut);
    return sOut;
}

void CPhpMember::AppendText(std::wstring& sOut) const
{
    std::size_t nLocations = 0;
    for (const SMemberLocation& location : m_aLocations)
        nLocations += location.file.size() + 24;
    sOut.reserve(sOut.size() + m_sName.size() + 64 + nLocations + m_Info.BlockSize());
    AppendTextHead(sOut);
    for (const SMemberLocation& location : m_aLocations)
        AppendLocationText(sOut, location);
    AppendTextTail(sOut);
}

void CPhpMember::AppendTextHead(std::wstring& sOut) const
{
    sOut += m_sName;
    sOut += L';';
    AppendRegionText(sOut, m_pRegion);
    sOut += L';';
}

void CPhpMember::AppendTextTail(std::wstring& sOut) const
{
    sOut += kPositions;
    m_Info.AppendText(sOut);
}

std::wstring CPhpMember::FromText(std::wstring_view sText)
{
    return std::wstring(ReadText(sText));
}

std::wstring_view CPhpMember::ReadText(std::wstring_view sText)
{
    CSharedPath lastFile;
    return ReadText(sText, lastFile);
}

std::wstring_view CPhpMember::ReadText(std::wstring_view sText, CSharedPath& lastFile)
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
        m_aLocations.push_back(LocationFromText(sText.substr(nFrom, nEnd + 2 - nFrom), lastFile));
        nFrom = nEnd + 2;
    }
    m_Info = CPackedMemberInfo::FromText(sText.substr(nPositions + kPositions.size()));
    return sRegion;
}

bool CPhpMember::HasLocationIn(const CSharedPath& file) const
{
    for (const SMemberLocation& location : m_aLocations)
        if (location.file == file)
            return true;
    return false;
}

bool CPhpMember::HasLocationIn(const std::wstring& sFile) const
{
    for (const SMemberLocation& location : m_aLocations)
        if (location.file == sFile)
            return true;
    return false;
}

std::wstring FunctionHelpLine(const CPhpMember& member, const std::wstring& sCall, int nArgument)
{
    const CPackedMemberInfo& info = member.m_Info;
    std::wstring sLine = QM::Base::EscapeHtml(info.ReturnType()) + L" " + QM::Base::EscapeHtml(sCall) + L" (";
    const std::vector<std::wstring> aParams = info.Params();
    for (std::size_t i = 0; i < aParams.size(); ++i)
    {
        const std::wstring sParam = QM::Base::EscapeHtml(aParams[i]);
        sLine += static_cast<int>(i) == nArgument ? L"<b>" + sParam + L"</b>" : sParam;
        sLine += L", ";
    }
    if (!aParams.empty())
        sLine.resize(sLine.size() - 2);
    return sLine + L")<br>" + QM::Base::PlainToHtml(info.Value());
}

} // namespace QM::SyntaxParser
