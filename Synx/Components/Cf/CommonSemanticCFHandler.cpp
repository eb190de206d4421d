#include "Synx/Components/Cf/CommonSemanticCFHandler.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/Reader.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

} // namespace

CTextPoint CCommonSemanticCFHandler::GetTextEnd(const std::wstring& sText)
{
    int nBreaks = 0;
    std::size_t nLastStart = 0;
    for (std::size_t i = 0; i < sText.size(); ++i)
        if (sText[i] == L'\n')
        {
            ++nBreaks;
            nLastStart = i + 1;
        }
    return CTextPoint(static_cast<int>(sText.size() - nLastStart), nBreaks);
}

CTextPoint CCommonSemanticCFHandler::EndOfInserted(const CTextPoint& pt, const std::wstring& sText)
{
    const CTextPoint end = GetTextEnd(sText);
    return end.y > 0 ? CTextPoint(end.x, pt.y + end.y) : CTextPoint(pt.x + end.x, pt.y);
}

bool CCommonSemanticCFHandler::EndsAtLineStart(const std::wstring& sText)
{
    std::size_t i = sText.size();
    while (i > 0 && IsBlank(sText[i - 1]))
        --i;
    return i == 0 || sText[i - 1] == L'\n';
}

void CCommonSemanticCFHandler::TrimTrailingBlanks(std::wstring& sText)
{
    std::size_t i = sText.size();
    while (i > 0 && IsBlank(sText[i - 1]))
        --i;
    sText.resize(i);
}

std::wstring_view CCommonSemanticCFHandler::TextOf(IReader& reader, const CTextPoint& from, const CTextPoint& to,
                                                   std::wstring& sCopy)
{
    if (const auto* pLines = dynamic_cast<const CSimpleReader*>(&reader))
        return pLines->ViewRange(from.x, from.y, to.x, to.y);
    sCopy = reader.GetTextRange(from.x, from.y, to.x, to.y);
    return sCopy;
}

std::wstring CCommonSemanticCFHandler::TextAround(IReader& reader, const CTextPoint& start, const CTextPoint& end,
                                                  std::wstring&& sBody)
{
    const CTextPoint readerEnd = reader.GetEndPos();
    const bool bBefore = CTextPoint() < start;
    const bool bAfter = end < readerEnd;
    if (!bBefore && !bAfter)
        return std::move(sBody);
    std::wstring sBeforeCopy;
    std::wstring sAfterCopy;
    const std::wstring_view before = bBefore ? TextOf(reader, CTextPoint(), start, sBeforeCopy) : std::wstring_view();
    const std::wstring_view after = bAfter ? TextOf(reader, end, readerEnd, sAfterCopy) : std::wstring_view();
    std::wstring sText;
    sText.reserve(before.size() + sBody.size() + after.size());
    sText.append(before).append(sBody).append(after);
    return sText;
}

void CCommonSemanticCFHandler::GiveText(IReader& reader, std::wstring&& sText)
{
    if (auto* pLines = dynamic_cast<CSimpleReader*>(&reader))
        pLines->SetText(std::move(sText));
    else
        reader.SetText(sText);
}

void CCommonSemanticCFHandler::AppendReindented(std::wstring& sOut, IReader& reader, const CTextPoint& from,
                                                const CTextPoint& to, const std::wstring& sIndent, bool bTrimFirst) const
{
    if (to <= from)
        return;
    std::wstring sCopy;
    const std::wstring_view sText = TextOf(reader, from, to, sCopy);
    const auto& aAreas = m_protected.GetAreas();
    // The chunks of a request come in text order: the first area that may still hold pt.
    std::size_t& nArea = m_nAreaCursor;
    auto InArea = [&](const CTextPoint& pt)
    {
        while (nArea < aAreas.size() && aAreas[nArea].second <= pt)
            ++nArea;
        if (nArea > 0 && pt < aAreas[nArea - 1].first)
            nArea = 0; // a chunk before the last one: start over
        while (nArea < aAreas.size() && aAreas[nArea].second <= pt)
            ++nArea;
        return nArea < aAreas.size() && aAreas[nArea].first <= pt;
    };
    // Where the protected text lands in sOut, for the passes after this one.
    bool bOpen = false;
    auto Track = [&](bool bIn)
    {
        if (!m_pOutputAreas || bIn == bOpen)
            return;
        if (bIn)
            m_pOutputAreas->push_back({sOut.size(), sOut.size()});
        bOpen = bIn;
    };
    std::size_t i = 0;
    // The position in the reader's text of sText[i].
    CTextPoint pt = from;
    if (bTrimFirst)
        while (i < sText.size() && IsBlank(sText[i]) && !InArea(pt))
            ++i, ++pt.x;
    while (i < sText.size())
    {
        const wchar_t c = sText[i];
        const bool bIn = InArea(pt);
        Track(bIn);
        sOut.push_back(c);
        if (bOpen)
            m_pOutputAreas->back().second = sOut.size();
        ++i;
        if (c != L'\n')
        {
            ++pt.x;
            continue;
        }
        ++pt.y;
        pt.x = 0;
        std::size_t j = i;
        while (j < sText.size() && IsBlank(sText[j]))
            ++j;
        if (bIn)
            continue; // the line break lies inside: the blanks are copied as they are
        const bool bAtEnd = j == sText.size();
        if (!bAtEnd && sText[j] == L'\n')
            continue; // a line of blanks keeps them
        if (m_aRawLines.count(pt.y))
            continue; // a heredoc's closing line: its indentation is part of the string
        Track(false);
        sOut += sIndent;
        pt.x += static_cast<int>(j - i);
        i = j;
    }
}

} // namespace QM::SyntaxParser
