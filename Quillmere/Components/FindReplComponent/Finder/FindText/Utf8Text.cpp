#include "Quillmere/Components/FindReplComponent/Finder/FindText/Utf8Text.h"

#include "Win/Utf8.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace QM::Find
{

namespace
{

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The bits set in a 16-bit mask, without the instruction the generic target lacks.
int Bits(unsigned n)
{
    n = n - ((n >> 1) & 0x5555u);
    n = (n & 0x3333u) + ((n >> 2) & 0x3333u);
    n = (n + (n >> 4)) & 0x0F0Fu;
    return static_cast<int>((n + (n >> 8)) & 0x1Fu);
}

// The characters of n bytes: those that continue no sequence.
std::size_t CharsIn(const unsigned char* p, std::size_t n)
{
    std::size_t nChars = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i lead = _mm_set1_epi8(static_cast<char>(0xC0));
    for (; i + 16 <= n; i += 16)
        nChars += static_cast<std::size_t>(
            16 - Bits(static_cast<unsigned>(_mm_movemask_epi8(
                     _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lead)))));
#endif
    for (; i < n; ++i)
        nChars += IsContinuation(p[i]) ? 0 : 1;
    return nChars;
}

// The first line break at or after nFrom (LF or CR), else the end.
std::size_t LineEnd(std::string_view text, std::size_t nFrom)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = nFrom;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= text.size(); i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto nBreaks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (nBreaks != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(nBreaks));
    }
#endif
    while (i < text.size() && p[i] != '\n' && p[i] != '\r')
        ++i;
    return i;
}

} // namespace

void CUtf8Text::AdvanceWithEscapes(std::size_t nByte)
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_text.data());
    const std::size_t nSize = m_text.size();
    nByte = std::min(nByte, nSize);
    std::size_t i = m_nByte;
    while (i < nByte)
    {
#ifdef __SSE2__
        // Sixteen characters at a time where no byte is a line break or beyond ASCII.
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        while (i + 16 <= nByte)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            if (_mm_movemask_epi8(_mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)))) != 0)
                break;
            m_nChars += 16;
            i += 16;
        }
        if (i >= nByte)
            break;
#endif
        const unsigned char c = p[i];
        if (c >= 0x80)
        {
            char32_t ch = 0;
            const std::size_t nLength = Win::DecodeUtf8Sequence(p + i, nSize - i, ch);
            i += nLength != 0 ? nLength : 1;
            ++m_nChars;
            continue;
        }
        ++i;
        if (c == '\r' && i < nSize && p[i] == '\n')
            continue;
        ++m_nChars;
        if (c == '\n' || c == '\r')
        {
            ++m_nBreaks;
            m_nLineByte = i;
            m_nLineChar = m_nChars;
        }
    }
    m_nByte = std::max(m_nByte, i);
}

void CUtf8Text::Advance(std::size_t nByte)
{
    if (m_bEscapes)
    {
        AdvanceWithEscapes(nByte);
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_text.data());
    const std::size_t nSize = m_text.size();
    nByte = std::min(nByte, nSize);
    std::size_t i = m_nByte;
#ifdef __SSE2__
    // Sixteen bytes at a time, counted in the lanes of a register for up to 255 blocks before
    // the lanes are added up: continuation bytes add no character, the CR of a CR LF none
    // either, and an LF or a lone CR ends a line. The byte after the block is read too, so a
    // CR at its end knows whether an LF follows. Where the last line starts is looked up once
    // at the end, back from where the blocks stopped.
    const std::size_t nBlocksFrom = i;
    const std::size_t nBreaksBefore = m_nBreaks;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lead = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i zero = _mm_setzero_si128();
    const auto sum = [&](__m128i lanes)
    {
        const __m128i halves = _mm_sad_epu8(lanes, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    };
    while (i + 16 <= nByte && i + 17 <= nSize)
    {
        const std::size_t nBlocks = std::min<std::size_t>(255, (std::min(nByte, nSize - 1) - i) / 16);
        __m128i nCont = zero;
        __m128i nLf = zero;
        __m128i nCr = zero;
        __m128i nCrLf = zero;
        for (std::size_t k = 0; k < nBlocks; ++k, i += 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i crs = _mm_cmpeq_epi8(v, cr);
            // A true comparison is -1 in its lane.
            nCont = _mm_sub_epi8(nCont, _mm_cmplt_epi8(v, lead));
            nLf = _mm_sub_epi8(nLf, _mm_cmpeq_epi8(v, lf));
            nCr = _mm_sub_epi8(nCr, crs);
            nCrLf = _mm_sub_epi8(nCrLf, _mm_and_si128(crs, _mm_cmpeq_epi8(next, lf)));
        }
        const std::size_t nPairs = sum(nCrLf);
        m_nChars += 16 * nBlocks - sum(nCont) - nPairs;
        m_nBreaks += sum(nLf) + sum(nCr) - nPairs;
    }
    if (m_nBreaks != nBreaksBefore)
    {
        std::size_t k = i;
        while (k-- > nBlocksFrom && p[k] != '\n' && (p[k] != '\r' || p[k + 1] == '\n'))
        {
        }
        // The line from k + 1 to i holds no break; a CR at its end is that of a CR LF.
        const std::size_t nTail = i - k - 1;
        const std::size_t nSilent = nTail > 0 && p[i - 1] == '\r' ? 1 : 0;
        m_nLineByte = k + 1;
        m_nLineChar = m_nChars - (CharsIn(p + k + 1, nTail) - nSilent);
    }
#endif
    for (; i < nByte; ++i)
    {
        const unsigned char c = p[i];
        if (IsContinuation(c) || (c == '\r' && i + 1 < nSize && p[i + 1] == '\n'))
            continue;
        ++m_nChars;
        if (c == '\n' || c == '\r')
        {
            ++m_nBreaks;
            m_nLineByte = i + 1;
            m_nLineChar = m_nChars;
        }
    }
    m_nByte = std::max(m_nByte, i);
}

CUtf8Text::SPlace CUtf8Text::PlaceOf(std::size_t nByte)
{
    Advance(nByte);
    m_nColumn = static_cast<int>(m_nChars - m_nLineChar);
    return SPlace{static_cast<int>(m_nChars), static_cast<int>(m_nBreaks) + 1, m_nColumn + 1};
}

std::wstring CUtf8Text::ShownLine(std::size_t nByte, int nColumn)
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_text.data());
    if (m_nKnownLine != m_nLineByte)
    {
        m_nKnownLine = m_nLineByte;
        m_nKnownEnd = LineEnd(m_text, nByte);
        if (m_bEscapes)
        {
            // Its characters have no fixed bytes to step over: the line is decoded once.
            m_sKnownLine.clear();
            Win::AppendFromUtf8(m_text.substr(m_nLineByte, m_nKnownEnd - m_nLineByte), m_sKnownLine);
            m_nKnownChars = m_sKnownLine.size();
        }
        else
            m_nKnownChars = CharsIn(p + m_nLineByte, m_nKnownEnd - m_nLineByte);
    }
    if (m_bEscapes)
        return QM::Find::ShownLine(m_sKnownLine, nColumn);
    const SShownPiece piece = ShownPiece(m_nKnownChars, nColumn);
    std::wstring sPiece;
    if (piece.nCount == m_nKnownChars)
    {
        Win::AppendFromUtf8(m_text.substr(m_nLineByte, m_nKnownEnd - m_nLineByte), sPiece);
        return sPiece;
    }
    // From the match back to the piece's first character, then on over its characters: the
    // cost is the piece's, however long the line.
    std::size_t nFrom = nByte;
    for (std::size_t k = static_cast<std::size_t>(nColumn) - piece.nFrom; k > 0 && nFrom > m_nLineByte; --k)
        do
            --nFrom;
        while (nFrom > m_nLineByte && IsContinuation(p[nFrom]));
    std::size_t nTo = nFrom;
    for (std::size_t k = 0; k < piece.nCount && nTo < m_nKnownEnd; ++k)
        do
            ++nTo;
        while (nTo < m_nKnownEnd && IsContinuation(p[nTo]));
    Win::AppendFromUtf8(m_text.substr(nFrom, nTo - nFrom), sPiece);
    return ShownText(piece, sPiece);
}

std::string_view CUtf8Text::WithLineFeeds(std::string_view text, std::string& buffer)
{
    const std::size_t nCr = text.find('\r');
    if (nCr == std::string_view::npos)
        return text;
    buffer.assign(text.substr(0, nCr));
    for (std::size_t i = nCr; i < text.size();)
    {
        const std::size_t nNext = std::min(text.find('\r', i), text.size());
        buffer.append(text.substr(i, nNext - i));
        if (nNext == text.size())
            break;
        buffer += '\n';
        // A CR LF is one break.
        i = nNext + (nNext + 1 < text.size() && text[nNext + 1] == '\n' ? 2 : 1);
    }
    return buffer;
}

} // namespace QM::Find
