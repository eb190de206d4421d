#include "Quillmere/Components/FindReplComponent/Finder/FindText/FindText.h"

#include "Interface/Base/Exception.h"

#include <algorithm>
#include <utility>

namespace QM::Find
{

namespace
{
const char* const kSource = "Components\\FindReplComponent\\Finder\\FindText\\FindText";
}

SShownPiece ShownPiece(std::size_t nLength, int nColumn)
{
    SShownPiece piece;
    piece.nCount = nLength;
    if (nLength <= kShownLineLength)
        return piece;
    const std::size_t nAt = std::min(nLength, static_cast<std::size_t>(std::max(0, nColumn)));
    piece.nFrom = std::min(nAt - std::min(nAt, kShownLineLength / 5), nLength - kShownLineLength);
    piece.nCount = kShownLineLength;
    piece.bCutBefore = piece.nFrom > 0;
    piece.bCutAfter = piece.nFrom + kShownLineLength < nLength;
    return piece;
}

std::wstring ShownText(const SShownPiece& piece, std::wstring_view sPiece)
{
    std::wstring s;
    s.reserve(sPiece.size() + 6);
    if (piece.bCutBefore)
        s += L"...";
    s += sPiece;
    if (piece.bCutAfter)
        s += L"...";
    return s;
}

std::wstring ShownLine(std::wstring_view sLine, int nColumn)
{
    const SShownPiece piece = ShownPiece(sLine.size(), nColumn);
    if (piece.nCount == sLine.size())
        return std::wstring(sLine);
    return ShownText(piece, sLine.substr(piece.nFrom, piece.nCount));
}

CFindText::~CFindText() = default;

void CFindText::SetText(const std::wstring& sText)
{
    m_text = sText;
    // Indexed when a line is first asked for: most texts a search goes through hold no match.
    m_aLineStarts.clear();
}

void CFindText::TakeText(std::wstring&& sText)
{
    m_text = std::move(sText);
    m_aLineStarts.clear();
}

void CFindText::SetTextOnly(const std::wstring& sText)
{
    m_text = sText;
    m_aLineStarts.assign(1, 0);
}

const std::vector<int>& CFindText::LineStarts() const
{
    if (m_aLineStarts.empty())
    {
        m_aLineStarts.push_back(0);
        for (size_t i = m_text.find(L'\n'); i != std::wstring::npos; i = m_text.find(L'\n', i + 1))
            m_aLineStarts.push_back(static_cast<int>(i) + 1);
    }
    return m_aLineStarts;
}

void CFindText::CheckPos(int nPos) const
{
    if (nPos < 0 || nPos > static_cast<int>(m_text.size()))
        throw QM::Base::CWorkError(std::string("0 <= nPos && nPos <= (int)m_text.size()"), __LINE__, kSource);
}

int CFindText::LineIndexOf(int nPos) const
{
    CheckPos(nPos);
    // The last line starting at or before nPos; a line break stands before the next start.
    const std::vector<int>& aStarts = LineStarts();
    const auto it = std::upper_bound(aStarts.begin(), aStarts.end(), nPos);
    if (it == aStarts.begin())
        throw QM::Base::CWorkError(std::string("FALSE"), __LINE__, kSource);
    return static_cast<int>(it - aStarts.begin()) - 1;
}

std::wstring CFindText::GetLine(int nPos)
{
    const int nLine = LineIndexOf(nPos);
    const int nStart = LineStart(nLine);
    const int nEnd = nLine + 1 < LineCount() ? LineStart(nLine + 1) - 1 : static_cast<int>(m_text.size());
    return m_text.substr(static_cast<size_t>(nStart), static_cast<size_t>(nEnd - nStart));
}

std::wstring CFindText::GetShownLine(int nPos, int nColumn)
{
    const int nLine = LineIndexOf(nPos);
    const int nStart = LineStart(nLine);
    const int nEnd = nLine + 1 < LineCount() ? LineStart(nLine + 1) - 1 : static_cast<int>(m_text.size());
    return ShownLine(std::wstring_view(m_text).substr(static_cast<size_t>(nStart), static_cast<size_t>(nEnd - nStart)),
                     nColumn);
}

std::pair<int, int> CFindText::GetLineCol(int nPos)
{
    const int nLine = LineIndexOf(nPos);
    return {nPos - LineStart(nLine) + 1, nLine + 1};
}

int CFindText::GetLineEnd(int nPos)
{
    if (nPos < 0)
        nPos = 0;
    const size_t n = m_text.find(L'\n', static_cast<size_t>(nPos));
    return n == std::wstring::npos ? GetEnd() : static_cast<int>(n);
}

} // namespace QM::Find
