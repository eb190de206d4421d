#include "Lib/SynxBase/Reader.h"

#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/CharClass.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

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

void CLinesReader::SplitText(const std::wstring& sText)
{
    // Whole runs are copied at once: a minified file is one line of megabytes.
    // The line strings of the last text are reused (those it had beyond this
    // text's lines wait in m_aSpare): a reader given text after text allocates
    // only for lines longer than before.
    const std::wstring_view text(sText.data(), std::min(sText.size(), sText.find(L'\0')));
    std::size_t nLines = 0;
    const auto NextLine = [&]() -> std::wstring&
    {
        if (nLines == m_string.size())
        {
            if (m_aSpare.empty())
                m_string.emplace_back();
            else
            {
                m_string.push_back(std::move(m_aSpare.back()));
                m_aSpare.pop_back();
            }
        }
        std::wstring& sLine = m_string[nLines++];
        sLine.clear();
        return sLine;
    };
    std::wstring* pLine = &NextLine();
    const wchar_t* const pBegin = text.data();
    const wchar_t* const pEnd = pBegin + text.size();
    // Line by line with the library's searches (a few instructions per many
    // characters); the CRs of a line are left out. The next CR is looked for
    // once ahead, not on every line: most texts have none.
    const auto FindCR = [pEnd](const wchar_t* p)
    {
        const wchar_t* pCR = std::wmemchr(p, L'\r', static_cast<std::size_t>(pEnd - p));
        return pCR ? pCR : pEnd;
    };
    const wchar_t* pCR = FindCR(pBegin);
    for (const wchar_t* p = pBegin; p != pEnd;)
    {
        const wchar_t* const pLF = std::wmemchr(p, L'\n', static_cast<std::size_t>(pEnd - p));
        // The line with its LF, sized at once.
        const wchar_t* const pLineEnd = pLF ? pLF + 1 : pEnd;
        pLine->reserve(static_cast<std::size_t>(pLineEnd - p));
        for (; pCR < pLineEnd; pCR = FindCR(p))
        {
            pLine->append(p, pCR);
            p = pCR + 1;
        }
        pLine->append(p, pLineEnd);
        if (!pLF)
            break;
        pLine = &NextLine();
        p = pLineEnd;
    }
    for (; m_string.size() > nLines; m_string.pop_back())
        m_aSpare.push_back(std::move(m_string.back()));
}

std::wstring CLinesReader::CopyRange(int x1, int y1, int x2, int y2) const
{
    // Columns past a line's end read as its end.
    x1 = std::min(x1, LineLength(y1));
    x2 = std::min(x2, LineLength(y2));
    if (y1 == y2)
        return m_string[y1].substr(x1, x2 - x1);
    std::wstring sText = m_string[y1].substr(x1);
    for (int y = y1 + 1; y < y2; ++y)
        sText += m_string[y];
    sText += m_string[y2].substr(0, x2);
    return sText;
}

// ---- forward ------------------------------------------------------------------------------------

CSimpleReader::CSimpleReader()
{
    m_string.emplace_back();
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
    if (y2 < y1 || (y2 == y1 && x2 < x1))
        throw CCriticalError(std::wstring(), __LINE__, __FILE__);
    if (!(y2 < (int)m_string.size()))
        throw QM::Base::CCriticalError(std::string("nEnd.y < (int)m_string.size()"), __LINE__, __FILE__);
    if (y1 < 0 || x1 < 0)
        throw CCriticalError(std::wstring(), __LINE__, __FILE__);
    return CopyRange(x1, y1, x2, y2);
}

void CSimpleReader::SetText(const std::wstring& sText)
{
    Reset();
    SplitText(sText);
}

std::wstring CSimpleReader::GetFirstLine()
{
    if (m_string.empty())
        return std::wstring();
    for (int y = 0; y < LastLine(); ++y)
        for (wchar_t ch : m_string[y])
            if (ch != L' ' && ch != L'\t' && ch != L'\n')
                return LowerLine(m_string[y]);
    return LowerLine(m_string.back());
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
    m_string.clear();
}

void CSimpleReader::AppendLine(const std::wstring& sLine)
{
    m_string.push_back(sLine);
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
    return m_string.empty() ? std::wstring() : m_string[0];
}

} // namespace QM::SyntaxParser
