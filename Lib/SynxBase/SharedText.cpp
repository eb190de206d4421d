#include "Lib/SynxBase/SharedText.h"

#include <stdexcept>
#include <utility>

namespace QM::SyntaxParser
{

struct CSharedText::SBlock
{
    std::string sBytes;
    std::size_t nChars = 0;
    int nLines = 0;
};

namespace
{

// A block is cut after the first line end past this many bytes: an edit re-writes a block or
// two of this size, and a snapshot of 3 MB holds under a thousand handles.
constexpr std::size_t kBlockBytes = 4096;

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

std::size_t CountChars(std::string_view bytes)
{
    std::size_t n = 0;
    for (const char c : bytes)
        n += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
}

// Where line nLine of a block starts, in bytes; the block's size for the line after its last.
std::size_t LineOffset(const std::string& sBytes, int nLine)
{
    std::size_t nAt = 0;
    for (int y = 0; y < nLine; ++y)
        nAt = sBytes.find('\n', nAt) + 1;
    return nAt;
}

void AppendDecoded(std::string_view bytes, std::wstring& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* pEnd = p + bytes.size();
    while (p < pEnd)
    {
        const unsigned char b = *p++;
        if (b < 0x80)
        {
            out.push_back(static_cast<wchar_t>(b));
            continue;
        }
        int nMore = 0;
        std::uint32_t n = 0;
        if (b < 0xE0)
            nMore = 1, n = b & 0x1F;
        else if (b < 0xF0)
            nMore = 2, n = b & 0x0F;
        else if (b < 0xF8)
            nMore = 3, n = b & 0x07;
        else if (b < 0xFC)
            nMore = 4, n = b & 0x03;
        else if (b < 0xFE)
            nMore = 5, n = b & 0x01;
        else
            nMore = 6;
        for (; nMore > 0 && p < pEnd; --nMore)
            n = (n << 6) | (*p++ & 0x3F);
        out.push_back(static_cast<wchar_t>(n));
    }
}

} // namespace

void CSharedText::CLineWriter::PutWide(std::uint32_t n)
{
    // Lead byte, then six bits a continuation byte; the count of continuation bytes is in the
    // lead's high bits. A line feed takes the two-byte form, which a plain LF byte never is.
    int nMore = 0;
    unsigned char lead = 0;
    if (n < 0x800)
        nMore = 1, lead = static_cast<unsigned char>(0xC0 | (n >> 6));
    else if (n < 0x10000)
        nMore = 2, lead = static_cast<unsigned char>(0xE0 | (n >> 12));
    else if (n < 0x200000)
        nMore = 3, lead = static_cast<unsigned char>(0xF0 | (n >> 18));
    else if (n < 0x4000000)
        nMore = 4, lead = static_cast<unsigned char>(0xF8 | (n >> 24));
    else if (n < 0x80000000u)
        nMore = 5, lead = static_cast<unsigned char>(0xFC | (n >> 30));
    else
        nMore = 6, lead = 0xFE;
    m_sBytes.push_back(static_cast<char>(lead));
    for (int i = nMore - 1; i >= 0; --i)
        m_sBytes.push_back(static_cast<char>(0x80 | ((n >> (6 * i)) & 0x3F)));
}

std::wstring CSharedText::CSnapshot::Text() const
{
    std::wstring sText;
    sText.reserve(m_nChars);
    for (const auto& pBlock : m_aBlocks)
        AppendDecoded(pBlock->sBytes, sText);
    // Every stored line ends with its LF; the text's last line has none.
    if (!sText.empty())
        sText.pop_back();
    return sText;
}

CSharedText::CSharedText()
{
    CLineWriter writer;
    writer.EndLine();
    AssignWritten(writer, 1);
}

CSharedText::CSnapshot CSharedText::Snapshot() const
{
    CSnapshot snapshot;
    snapshot.m_aBlocks = m_aBlocks;
    snapshot.m_nChars = m_nChars;
    snapshot.m_nLines = m_nLines;
    return snapshot;
}

namespace
{

// Cuts whole lines of bytes into blocks of about kBlockBytes.
std::vector<std::shared_ptr<const CSharedText::SBlock>> CutBlocks(std::string_view bytes)
{
    std::vector<std::shared_ptr<const CSharedText::SBlock>> aBlocks;
    std::size_t nStart = 0;
    while (nStart < bytes.size())
    {
        std::size_t nEnd = bytes.find('\n', std::min(bytes.size() - 1, nStart + kBlockBytes - 1));
        nEnd = nEnd == std::string_view::npos ? bytes.size() : nEnd + 1;
        auto pBlock = std::make_shared<CSharedText::SBlock>();
        const std::string_view piece = bytes.substr(nStart, nEnd - nStart);
        pBlock->sBytes.assign(piece);
        pBlock->nChars = CountChars(piece);
        for (const char c : piece)
            pBlock->nLines += c == '\n' ? 1 : 0;
        aBlocks.push_back(std::move(pBlock));
        nStart = nEnd;
    }
    return aBlocks;
}

} // namespace

void CSharedText::AssignWritten(const CLineWriter& writer, int nLines)
{
    if (nLines < 1)
        throw std::out_of_range("a text has at least one line");
    auto aBlocks = CutBlocks(writer.m_sBytes);
    m_aBlocks = std::move(aBlocks);
    m_nChars = writer.m_nChars;
    m_nLines = nLines;
}

void CSharedText::ReplaceWritten(int nFirst, int nOld, const CLineWriter& writer, int nNew)
{
    if (nFirst < 0 || nOld < 0 || nFirst + nOld > m_nLines || m_nLines - nOld + nNew < 1)
        throw std::out_of_range("the lines replaced lie in the text");

    // The block that holds the first line replaced (the last block, past its end, for lines put
    // after the last one) and the block that holds the last one.
    std::size_t nFirstBlock = 0;
    int nBefore = 0; // lines in the blocks before nFirstBlock
    while (nFirstBlock + 1 < m_aBlocks.size() && nBefore + m_aBlocks[nFirstBlock]->nLines <= nFirst)
        nBefore += m_aBlocks[nFirstBlock++]->nLines;
    std::size_t nLastBlock = nFirstBlock;
    int nBeforeLast = nBefore;
    const int nLastOld = nFirst + std::max(nOld, 1) - 1;
    while (nLastBlock + 1 < m_aBlocks.size() && nBeforeLast + m_aBlocks[nLastBlock]->nLines <= nLastOld)
        nBeforeLast += m_aBlocks[nLastBlock++]->nLines;

    const std::string& sFirst = m_aBlocks[nFirstBlock]->sBytes;
    const std::string& sLast = m_aBlocks[nLastBlock]->sBytes;
    const std::size_t nHead = LineOffset(sFirst, nFirst - nBefore);
    const std::size_t nTail = LineOffset(sLast, nFirst + nOld - nBeforeLast);
    std::string sBytes;
    sBytes.reserve(nHead + writer.m_sBytes.size() + (sLast.size() - nTail) + kBlockBytes);
    sBytes.append(sFirst, 0, nHead);
    sBytes.append(writer.m_sBytes);
    sBytes.append(sLast, nTail);
    // Edits that take lines away would otherwise leave ever smaller blocks behind.
    if (sBytes.size() < kBlockBytes / 4 && nLastBlock + 1 < m_aBlocks.size())
        sBytes.append(m_aBlocks[++nLastBlock]->sBytes);

    auto aNew = CutBlocks(sBytes);
    std::size_t nOldChars = 0;
    for (std::size_t i = nFirstBlock; i <= nLastBlock; ++i)
        nOldChars += m_aBlocks[i]->nChars;
    std::size_t nNewChars = 0;
    for (const auto& pBlock : aNew)
        nNewChars += pBlock->nChars;
    // Room first: the handles then move without a failure that could leave the list half done.
    m_aBlocks.reserve(m_aBlocks.size() + aNew.size());
    const auto itFirst = m_aBlocks.begin() + static_cast<std::ptrdiff_t>(nFirstBlock);
    m_aBlocks.erase(itFirst, itFirst + static_cast<std::ptrdiff_t>(nLastBlock - nFirstBlock + 1));
    m_aBlocks.insert(m_aBlocks.begin() + static_cast<std::ptrdiff_t>(nFirstBlock),
                     std::make_move_iterator(aNew.begin()), std::make_move_iterator(aNew.end()));
    m_nChars = m_nChars - nOldChars + nNewChars;
    m_nLines += nNew - nOld;
}

} // namespace QM::SyntaxParser
