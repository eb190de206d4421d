#include "Lib/SynxBase/Reader.h"

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/CharClass.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cwchar>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

std::wstring LowerLine(std::wstring sLine)
{
    for (wchar_t& ch : sLine)
        ch = Chars::Fold(ch);
    return sLine;
}

// ---- lines --------------------------------------------------------------------------------------

wchar_t CLinesReader::GetChar()
{
    if (m_nY < 0 || m_nY >= (int)m_string.size() || m_nX < 0 || m_nX >= LineLength(m_nY))
        throw QM::Base::CCriticalError(std::string("the position is on a character"), __LINE__, __FILE__);
    return m_string[m_nY][m_nX];
}

CLinesReader::CLinesReader(const CLinesReader& other)
    : IReader(other), m_string(other.m_string), m_nX(other.m_nX), m_nY(other.m_nY), m_sText(other.m_sText)
{
    Rebase(other.m_sText.data(), m_sText.data());
}

CLinesReader& CLinesReader::operator=(const CLinesReader& other)
{
    if (this != &other)
    {
        m_sText = other.m_sText;
        m_string = other.m_string;
        Rebase(other.m_sText.data(), m_sText.data());
        m_nX = other.m_nX;
        m_nY = other.m_nY;
    }
    return *this;
}

void CLinesReader::Rebase(const wchar_t* pFrom, const wchar_t* pTo)
{
    for (std::wstring_view& line : m_string)
        line = std::wstring_view(pTo + (line.data() - pFrom), line.size());
}

namespace
{

// The views of a file of a few thousand lines: room a reader keeps from text to text.
constexpr std::size_t kLinesKept = 4096;

// Whether room for nRoom line views is far more than a text of nLines lines takes: a text of far
// fewer lines than the last lets the room of the last one's views go (a reader emptied between
// passes would otherwise hold a large file's for good).
bool IsFarMoreRoom(std::size_t nRoom, std::size_t nLines)
{
    return nRoom > kLinesKept && nRoom / 4 > nLines;
}

// What one pass over a text finds: whether it holds a CR, and how many LFs. (One pass, not
// one a question: a text of many megabytes is read from memory, not the cache, each time.) A
// NUL is a character like any other: a PHP string or comment may hold one, and the text after
// it is the file's as much as the text before.
struct STextScan
{
    std::size_t nEnd;
    bool bCR;
    std::size_t nLF;
};

#if defined(__SSE2__)
static_assert(sizeof(wchar_t) == 4);
// Sixteen characters, four to a register.
struct SSixteen
{
    __m128i a, b, c, d;
};
SSixteen LoadSixteen(const wchar_t* p)
{
    const auto* q = reinterpret_cast<const __m128i*>(p);
    return {_mm_loadu_si128(q), _mm_loadu_si128(q + 1), _mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)};
}
// The four registers' comparisons with ch joined: all ones in a lane where any of them holds it.
__m128i AnyIs(const SSixteen& s, __m128i ch)
{
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(s.a, ch), _mm_cmpeq_epi32(s.b, ch)),
                        _mm_or_si128(_mm_cmpeq_epi32(s.c, ch), _mm_cmpeq_epi32(s.d, ch)));
}
// The places of ch among the sixteen, as bits.
unsigned BitsOf(const SSixteen& s, __m128i ch)
{
    // Each comparison is all ones or all zeros, which the saturating packs keep.
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(_mm_cmpeq_epi32(s.a, ch), _mm_cmpeq_epi32(s.b, ch)),
                                          _mm_packs_epi32(_mm_cmpeq_epi32(s.c, ch), _mm_cmpeq_epi32(s.d, ch)))));
}
#endif

STextScan ScanText(const wchar_t* p, std::size_t n)
{
    STextScan scan{n, false, 0};
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen characters a step, four to a register: each LF's comparison (all ones: minus one)
    // is taken from its lane's count, each CR's joins the lanes' flags, and both are read once at
    // the end.
    const __m128i lf = _mm_set1_epi32(L'\n');
    const __m128i cr = _mm_set1_epi32(L'\r');
    __m128i counts = _mm_setzero_si128();
    __m128i crs = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
    {
        // Written out four times: as a loop of four the compiler kept it a loop.
        const SSixteen s = LoadSixteen(p + i);
        counts = _mm_sub_epi32(counts, _mm_add_epi32(_mm_add_epi32(_mm_cmpeq_epi32(s.a, lf), _mm_cmpeq_epi32(s.b, lf)),
                                                     _mm_add_epi32(_mm_cmpeq_epi32(s.c, lf), _mm_cmpeq_epi32(s.d, lf))));
        crs = _mm_or_si128(crs, AnyIs(s, cr));
    }
    // A lane counts a quarter of the characters at most: it would overflow only past 2^32 LFs of
    // its own, a text of 64 GB.
    alignas(16) std::uint32_t aCounts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(aCounts), counts);
    scan.nLF = std::size_t(aCounts[0]) + aCounts[1] + aCounts[2] + aCounts[3];
    scan.bCR = _mm_movemask_epi8(crs) != 0;
#else
    // Blocks the compiler can check many characters of at once.
    constexpr std::size_t kBlock = 64;
    for (; i + kBlock <= n; i += kBlock)
    {
        unsigned nCR = 0, nLF = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
        {
            const wchar_t ch = p[i + k];
            nCR += ch == L'\r';
            nLF += ch == L'\n';
        }
        scan.bCR |= nCR != 0;
        scan.nLF += nLF;
    }
#endif
    for (; i < n; ++i)
    {
        const wchar_t ch = p[i];
        scan.bCR |= ch == L'\r';
        scan.nLF += ch == L'\n';
    }
    return scan;
}

#if defined(__SSE2__)
// The LFs among the sixteen characters at p, as the bits of their places.
unsigned LineFeedBits(const wchar_t* p)
{
    return BitsOf(LoadSixteen(p), _mm_set1_epi32(L'\n'));
}
#endif

// The lines of the CR-free text [pText, pText + nSize) into aLines (emptied first), each a view
// with its LF, the last one (maybe empty) without, as SplitLines makes them; false, and aLines
// left unfinished, when the text holds a CR. One pass: the LFs and the CRs are looked for in
// the same loads. The room for the lines comes from the text's size (source lines hold a few
// dozen characters); a text of shorter lines is given the room for the rest of its lines once,
// counted where the first ran out, so that the views are moved at most once.
bool SplitWithoutCR(const wchar_t* pText, std::size_t nSize, std::vector<std::wstring_view>& aLines)
{
    const std::size_t nRoom = nSize / 16 + 1;
    if (IsFarMoreRoom(aLines.capacity(), nRoom))
        std::vector<std::wstring_view>().swap(aLines);
    aLines.clear();
    aLines.reserve(nRoom);
    const wchar_t* pLine = pText;
    const auto Add = [&](const wchar_t* pNext)
    {
        if (aLines.size() == aLines.capacity()) [[unlikely]]
            aLines.reserve(aLines.size() + ScanText(pLine, static_cast<std::size_t>(pText + nSize - pLine)).nLF + 1);
        aLines.emplace_back(pLine, static_cast<std::size_t>(pNext - pLine));
        pLine = pNext;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi32(L'\n');
    const __m128i cr = _mm_set1_epi32(L'\r');
    __m128i crs = _mm_setzero_si128();
    for (; i + 16 <= nSize; i += 16)
    {
        const SSixteen s = LoadSixteen(pText + i);
        crs = _mm_or_si128(crs, AnyIs(s, cr));
        for (unsigned nBits = BitsOf(s, lf); nBits != 0; nBits &= nBits - 1)
            Add(pText + i + std::countr_zero(nBits) + 1);
    }
    if (_mm_movemask_epi8(crs) != 0)
        return false;
#endif
    for (; i < nSize; ++i)
    {
        if (pText[i] == L'\r')
            return false;
        if (pText[i] == L'\n')
            Add(pText + i + 1);
    }
    aLines.emplace_back(pLine, static_cast<std::size_t>(pText + nSize - pLine));
    // A text of long lines needs less room than its size gave.
    if (IsFarMoreRoom(aLines.capacity(), aLines.size()))
        aLines.shrink_to_fit();
    return true;
}

} // namespace

void CLinesReader::SplitText(const std::wstring& sText)
{
    // The text goes into one block, kept from text to text (a reader given text
    // after text allocates only for a text longer than before), and its lines
    // are views into it: no line is a heap block of its own, and a scan runs
    // down the text in memory order. Whole runs are copied at once (a minified
    // file is one line of megabytes); CRs are left out.
    const STextScan scan = ScanText(sText.data(), sText.size());
    const std::wstring_view text(sText.data(), scan.nEnd);
    const wchar_t* const pEnd = text.data() + text.size();
    const wchar_t* pCR = scan.bCR ? std::wmemchr(text.data(), L'\r', text.size()) : nullptr;
    if (!pCR)
        m_sText.assign(text);
    else
    {
        m_sText.clear();
        m_sText.reserve(text.size());
        for (const wchar_t* p = text.data();;)
        {
            m_sText.append(p, pCR);
            if (pCR == pEnd)
                break;
            p = pCR + 1;
            pCR = std::wmemchr(p, L'\r', static_cast<std::size_t>(pEnd - p));
            if (!pCR)
                pCR = pEnd;
        }
    }
    SplitLines(scan.nLF);
}

void CLinesReader::TakeText(std::wstring& sText)
{
    // The text's block is taken over, not copied, and the caller gets the
    // reader's last one back, empty, for a text to come. A text with CRs (most
    // come without: a file's were changed to LFs) has them dropped in place and
    // is split again: a copy of a text of many megabytes would cost as many
    // fresh pages again.
    m_sText.swap(sText);
    sText.clear();
    if (SplitWithoutCR(m_sText.data(), m_sText.size(), m_string))
        return;
    m_sText.erase(std::remove(m_sText.begin(), m_sText.end(), L'\r'), m_sText.end());
    SplitLines(ScanText(m_sText.data(), m_sText.size()).nLF);
}

void CLinesReader::SplitLines(std::size_t nLF)
{
    if (IsFarMoreRoom(m_string.capacity(), nLF + 1))
        std::vector<std::wstring_view>().swap(m_string);
    m_string.clear();
    // Room for every line at once: grown line by line, the views of a text of
    // many megabytes would be copied and fresh pages written twice over.
    m_string.reserve(nLF + 1);
    const wchar_t* const pText = m_sText.data();
    const std::size_t nSize = m_sText.size();
    // Each line with its LF; the last one (maybe empty) without.
    const wchar_t* pLine = pText;
    std::size_t i = 0;
#if defined(__SSE2__)
    // The LFs of sixteen characters at a time, taken from their bits: source lines hold a few
    // dozen characters, and a search begun afresh for each line cost more than its scan.
    for (; i + 16 <= nSize; i += 16)
        for (unsigned nBits = LineFeedBits(pText + i); nBits != 0; nBits &= nBits - 1)
        {
            const wchar_t* const pNext = pText + i + std::countr_zero(nBits) + 1;
            m_string.emplace_back(pLine, static_cast<std::size_t>(pNext - pLine));
            pLine = pNext;
        }
#endif
    for (; i < nSize; ++i)
        if (pText[i] == L'\n')
        {
            m_string.emplace_back(pLine, static_cast<std::size_t>(pText + i + 1 - pLine));
            pLine = pText + i + 1;
        }
    m_string.emplace_back(pLine, static_cast<std::size_t>(pText + nSize - pLine));
}

void CLinesReader::AppendToText(std::wstring_view sLine)
{
    const std::size_t nStart = m_sText.size();
    if (nStart + sLine.size() > m_sText.capacity())
    {
        // The text moves: the lines are pointed at its new place.
        std::wstring sMoved;
        sMoved.reserve(std::max(2 * m_sText.capacity(), nStart + sLine.size()));
        sMoved.assign(m_sText);
        Rebase(m_sText.data(), sMoved.data());
        m_sText.swap(sMoved);
    }
    m_sText.append(sLine);
    m_string.emplace_back(m_sText.data() + nStart, sLine.size());
}

void CLinesReader::ClearText()
{
    m_sText.clear();
    m_string.clear();
}

std::wstring CLinesReader::CopyRange(int x1, int y1, int x2, int y2) const
{
    return std::wstring(RangeView(x1, y1, x2, y2));
}

std::wstring_view CLinesReader::RangeView(int x1, int y1, int x2, int y2) const
{
    // Columns past a line's end read as its end. The lines lie one after the
    // other in the text, so a range is one run of it.
    x1 = std::min(x1, LineLength(y1));
    x2 = std::min(x2, LineLength(y2));
    const wchar_t* const pFrom = m_string[y1].data() + x1;
    const wchar_t* const pTo = m_string[y2].data() + x2;
    return pFrom < pTo ? std::wstring_view(pFrom, static_cast<std::size_t>(pTo - pFrom)) : std::wstring_view();
}

std::wstring CLinesReader::MoveTextOut()
{
    m_string.clear();
    std::wstring sText;
    sText.swap(m_sText);
    return sText;
}

// ---- forward ------------------------------------------------------------------------------------

CSimpleReader::CSimpleReader()
{
    SplitText(std::wstring());
}

void CSimpleReader::Reset()
{
    m_nX = -1;
    m_nY = 0;
}

bool CSimpleReader::MoveNext()
{
    if (m_string.empty() || m_string[0].empty())
        return false;
    if (m_nX + 1 < LineLength(m_nY))
    {
        ++m_nX;
        return true;
    }
    if (m_nY == LastLine() || m_string[m_nY + 1].empty())
        return false;
    m_nX = 0;
    ++m_nY;
    return true;
}

bool CSimpleReader::MovePrev()
{
    if (m_nY == 0 && m_nX <= 0)
        return false;
    if (m_nX - 1 >= 0)
    {
        --m_nX;
        return true;
    }
    if (m_string[m_nY - 1].empty())
        return false;
    --m_nY;
    m_nX = LineLength(m_nY) - 1;
    return true;
}

void CSimpleReader::SetPos(int x, int y)
{
    if (y < 0 || y >= (int)m_string.size() || x < 0)
        throw QM::Base::CCriticalError(std::string("0 <= y && y < (int)m_string.size()"), __LINE__, __FILE__);
    if (x > 0)
    {
        m_nX = x - 1;
        m_nY = y;
    }
    else if (y > 0)
    {
        m_nY = y - 1;
        m_nX = LineLength(m_nY) - 1;
    }
    else
        Reset();
}

std::wstring CSimpleReader::GetText()
{
    const CTextPoint ptEnd = GetEndPos();
    if (m_string.empty())
        return std::wstring();
    return GetTextRange(0, 0, ptEnd.x, ptEnd.y);
}

std::wstring CSimpleReader::GetTextRange(int x1, int y1, int x2, int y2)
{
    return std::wstring(ViewRange(x1, y1, x2, y2));
}

std::wstring_view CSimpleReader::ViewRange(int x1, int y1, int x2, int y2) const
{
    if (y2 < y1 || (y2 == y1 && x2 < x1))
        throw CCriticalError(std::wstring(), __LINE__, __FILE__);
    if (!(y2 < (int)m_string.size()))
        throw QM::Base::CCriticalError(std::string("nEnd.y < (int)m_string.size()"), __LINE__, __FILE__);
    if (y1 < 0 || x1 < 0)
        throw CCriticalError(std::wstring(), __LINE__, __FILE__);
    return RangeView(x1, y1, x2, y2);
}

std::wstring CSimpleReader::TakeWholeText()
{
    std::wstring sText = MoveTextOut();
    Reset();
    SplitText(std::wstring());
    return sText;
}

void CSimpleReader::SetText(const std::wstring& sText)
{
    Reset();
    SplitText(sText);
}

void CSimpleReader::SetText(std::wstring&& sText)
{
    Reset();
    TakeText(sText);
}

std::wstring CSimpleReader::GetFirstLine()
{
    if (m_string.empty())
        return std::wstring();
    for (int y = 0; y < LastLine(); ++y)
        for (wchar_t ch : m_string[y])
            if (ch != L' ' && ch != L'\t' && ch != L'\n')
                return LowerLine(std::wstring(m_string[y]));
    return LowerLine(std::wstring(m_string.back()));
}

CTextPoint CSimpleReader::GetEndPos()
{
    if (m_string.empty())
        return CTextPoint(0, 0);
    return CTextPoint(LineLength(LastLine()), LastLine());
}

void CSimpleReader::Clear()
{
    Reset();
    ClearText();
}

void CSimpleReader::AppendLine(const std::wstring& sLine)
{
    AppendToText(sLine);
}

// ---- backward -----------------------------------------------------------------------------------

void CBackSimpleReader::Reset()
{
    if (m_string.empty())
    {
        m_nX = m_nY = 0;
        return;
    }
    m_nY = LastLine();
    m_nX = LineLength(m_nY);
}

bool CBackSimpleReader::MoveNext()
{
    if (m_nX > 0)
    {
        --m_nX;
        return true;
    }
    if (m_nY == 0)
        return false;
    --m_nY;
    m_nX = LineLength(m_nY) - 1;
    return true;
}

bool CBackSimpleReader::MovePrev()
{
    if (m_string.empty())
        return false;
    if (m_nX + 1 < LineLength(m_nY))
    {
        ++m_nX;
        return true;
    }
    if (m_nY == LastLine())
        return false;
    m_nX = 0;
    ++m_nY;
    return true;
}

std::wstring CBackSimpleReader::GetText()
{
    if (m_string.empty())
        return std::wstring();
    return CopyRange(0, 0, LineLength(LastLine()), LastLine());
}

std::wstring CBackSimpleReader::GetTextRange(int x1, int y1, int x2, int y2)
{
    if (y2 < y1 || (y2 == y1 && x2 < x1) || m_string.empty() || y2 > LastLine() || y1 < 0 || x1 < 0 ||
        x2 > LineLength(LastLine()))
        throw CCriticalError(std::wstring(), __LINE__, __FILE__);
    return CopyRange(x1, y1, x2, y2);
}

void CBackSimpleReader::SetText(const std::wstring& sText)
{
    SplitText(sText);
    Reset();
}

std::wstring CBackSimpleReader::GetFirstLine()
{
    return m_string.empty() ? std::wstring() : std::wstring(m_string[0]);
}

} // namespace QM::SyntaxParser
