#include "Synx/Components/Cf/CommonSemanticCFHandler.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/Reader.h"

#include <algorithm>
#include <optional>
#include <cwctype>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

// Whether a "//" comment runs over pt on its line. The CSS lexer reads the line comments of
// LESS and SCSS as text, so its brackets there are no brackets. A "//" counts when it starts
// the line or follows a blank or ";", "{", "}" outside quotes ("url(http://...)" is no comment).
bool CCommonSemanticCFHandler::InCssLineComment(IReader& reader, const CTextPoint& pt)
{
    if (pt.x < 2)
        return false;
    const std::wstring sLine = reader.GetTextRange(0, pt.y, pt.x, pt.y);
    wchar_t cQuote = 0;
    for (std::size_t i = 0; i + 1 < sLine.size(); ++i)
    {
        const wchar_t c = sLine[i];
        if (cQuote)
        {
            if (c == L'\\')
                ++i;
            else if (c == cQuote)
                cQuote = 0;
            continue;
        }
        if (c == L'"' || c == L'\'')
            cQuote = c;
        else if (c == L'/' && sLine[i + 1] == L'/')
        {
            const wchar_t p = i == 0 ? L' ' : sLine[i - 1];
            if (p == L' ' || p == L'\t' || p == L';' || p == L'{' || p == L'}')
                return true;
        }
        else if (c == L'/' && sLine[i + 1] == L'*')
            return false; // a block comment: the lexer knows it
    }
    return false;
}

std::vector<std::size_t> CCommonSemanticCFHandler::LineStarts(std::wstring_view sText)
{
    std::vector<std::size_t> aStarts{0};
    for (std::size_t i = 0; i < sText.size(); ++i)
        if (sText[i] == L'\n')
            aStarts.push_back(i + 1);
    return aStarts;
}

std::size_t CCommonSemanticCFHandler::OffsetOf(const std::vector<std::size_t>& aStarts, std::size_t nSize, const CTextPoint& pt)
{
    if (pt.y < 0 || pt.x < 0 || static_cast<std::size_t>(pt.y) >= aStarts.size())
        return std::wstring::npos;
    const std::size_t nLineEnd =
        static_cast<std::size_t>(pt.y) + 1 < aStarts.size() ? aStarts[pt.y + 1] - 1 : nSize;
    const std::size_t nOffset = aStarts[pt.y] + static_cast<std::size_t>(pt.x);
    return nOffset <= nLineEnd ? nOffset : std::wstring::npos;
}

CTextPoint CCommonSemanticCFHandler::GetTextEnd(const std::wstring& sText)
{
    const auto nBreaks = std::count(sText.begin(), sText.end(), L'\n');
    const std::size_t nLast = sText.rfind(L'\n');
    const std::size_t nLastStart = nLast == std::wstring::npos ? 0 : nLast + 1;
    return CTextPoint(static_cast<int>(sText.size() - nLastStart), static_cast<int>(nBreaks));
}

CTextPoint CCommonSemanticCFHandler::EndOfInserted(const CTextPoint& pt, const std::wstring& sText)
{
    const CTextPoint end = GetTextEnd(sText);
    return end.y > 0 ? CTextPoint(end.x, pt.y + end.y) : CTextPoint(pt.x + end.x, pt.y);
}

bool CCommonSemanticCFHandler::EndsAtLineStart(const std::wstring& sText)
{
    std::size_t i = sText.size();
    while (i > 0 && IsFormatBlank(sText[i - 1]))
        --i;
    return i == 0 || sText[i - 1] == L'\n';
}

void CCommonSemanticCFHandler::TrimTrailingBlanks(std::wstring& sText)
{
    std::size_t i = sText.size();
    while (i > 0 && IsFormatBlank(sText[i - 1]))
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

std::wstring_view CCommonSemanticCFHandler::LeadingBlanks(std::wstring_view s, std::size_t nLineStart)
{
    std::size_t n = nLineStart;
    while (n < s.size() && IsFormatBlank(s[n]))
        ++n;
    return s.substr(std::min(nLineStart, s.size()), n - std::min(nLineStart, n));
}

int CCommonSemanticCFHandler::Columns(std::wstring_view s, int nTabSize)
{
    int n = 0;
    for (wchar_t c : s)
        n = c == L'\t' ? (n / nTabSize + 1) * nTabSize : n + 1;
    return n;
}

std::wstring CCommonSemanticCFHandler::ContinuationBlanks(std::wstring_view sOldFirst, std::wstring_view sNewFirst,
                                                          std::wstring_view sLine, int nTabSize)
{
    if (sLine.substr(0, sOldFirst.size()) == sOldFirst)
        return std::wstring(sNewFirst).append(sLine.substr(sOldFirst.size()));
    auto Columns = [nTabSize](std::wstring_view s) { return CCommonSemanticCFHandler::Columns(s, nTabSize); };
    const int nOld = Columns(sOldFirst);
    const int nLine = Columns(sLine);
    if (nLine >= nOld)
        return std::wstring(sNewFirst).append(static_cast<std::size_t>(nLine - nOld), L' ');
    // Less indented than its first line: as many columns fewer than the first line now has.
    const int nWanted = std::max(0, Columns(sNewFirst) - (nOld - nLine));
    std::wstring sOut;
    for (wchar_t c : sNewFirst)
    {
        const int nNext = c == L'\t' ? (Columns(sOut) / nTabSize + 1) * nTabSize : Columns(sOut) + 1;
        if (nNext > nWanted)
            break;
        sOut.push_back(c);
    }
    sOut.append(static_cast<std::size_t>(nWanted - Columns(sOut)), L' ');
    return sOut;
}

const CCommonSemanticCFHandler::SCommentLead* CCommonSemanticCFHandler::CommentLeadAt(const CTextPoint& pt,
                                                                                       IReader& reader,
                                                                                       const std::wstring& sOut) const
{
    std::size_t& n = m_nCommentCursor;
    if (n < m_aBlockComments.size() && pt < m_aBlockComments[n].first)
        n = 0; // asked about an earlier line: from the start again
    while (n < m_aBlockComments.size() && m_aBlockComments[n].second <= pt)
        ++n;
    if (n >= m_aBlockComments.size())
        return nullptr;
    const auto& [first, last] = m_aBlockComments[n];
    if (!(first.y < pt.y && pt < last))
        return nullptr;
    if (m_commentLead.m_nComment != n)
    {
        // The comment's first line stands last in the output (but for the line break just put):
        // nothing else comes between it and its continuation lines.
        m_commentLead.m_nComment = n;
        const std::wstring sFirst = reader.GetTextRange(0, first.y, first.x, first.y);
        m_commentLead.m_sOld = LeadingBlanks(sFirst, 0);
        const std::size_t nEnd = sOut.empty() ? 0 : sOut.size() - 1;
        const std::size_t nBreak = nEnd == 0 ? std::wstring::npos : sOut.rfind(L'\n', nEnd - 1);
        m_commentLead.m_sNew = LeadingBlanks(sOut, nBreak == std::wstring::npos ? 0 : nBreak + 1);
    }
    return &m_commentLead;
}

void CCommonSemanticCFHandler::AppendReindented(std::wstring& sOut, IReader& reader, const CTextPoint& from,
                                                const CTextPoint& to, const std::wstring& sIndent, bool bTrimFirst) const
{
    if (to <= from)
        return;
    std::wstring sCopy;
    const std::wstring_view sText = TextOf(reader, from, to, sCopy);
    // The chunks of a request come in text order: the cursor goes on from the last one.
    std::size_t& nArea = m_nAreaCursor;
    CTextPoint limit;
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
        while (i < sText.size() && IsFormatBlank(sText[i]) && !m_protected.Walk(pt, nArea, limit))
            ++i, ++pt.x;
    // Within a line the text goes by runs that lie wholly in or wholly out of the areas.
    std::size_t nLF = 0;
    while (i < sText.size())
    {
        const bool bIn = m_protected.Walk(pt, nArea, limit);
        Track(bIn);
        if (sText[i] != L'\n')
        {
            if (nLF <= i)
                nLF = std::min(sText.find(L'\n', i), sText.size());
            std::size_t nRun = nLF - i;
            if (limit.y == pt.y)
                nRun = std::min(nRun, static_cast<std::size_t>(limit.x - pt.x));
            sOut.append(sText.substr(i, nRun));
            if (bOpen)
                m_pOutputAreas->back().second = sOut.size();
            i += nRun;
            pt.x += static_cast<int>(nRun);
            continue;
        }
        sOut.push_back(L'\n');
        if (bOpen)
            m_pOutputAreas->back().second = sOut.size();
        ++i;
        ++pt.y;
        pt.x = 0;
        std::size_t j = i;
        while (j < sText.size() && IsFormatBlank(sText[j]))
            ++j;
        m_bPageLine = bIn && j < sText.size() && sText[j] == L'<';
        if (bIn)
        {
            // An island on a line of the page may open or close an alternative-syntax block
            // ("<?php endif; ?>"): the code after it is indented by it all the same.
            if (m_pAltUnit && sText.compare(j, 5, L"<?php") == 0)
                StepAlternativeSyntax(reader, pt.y, j - i + 5, true);
            continue; // the line break lies inside: the blanks are copied as they are
        }
        // Asked at every line, so that a comment's first line is read while it stands last.
        const SCommentLead* pLead = CommentLeadAt(pt, reader, sOut);
        const bool bAtEnd = j == sText.size();
        if (!bAtEnd && sText[j] == L'\n')
            continue; // a line of blanks keeps them
        if (pLead)
        {
            // A continuation line of a block comment goes with the comment's first line.
            if (bAtEnd)
                continue;
            Track(false);
            sOut += ContinuationBlanks(pLead->m_sOld, pLead->m_sNew, sText.substr(i, j - i), m_nCommentTabSize);
            pt.x += static_cast<int>(j - i);
            i = j;
            continue;
        }
        if (m_aRawLines.count(pt.y))
            continue; // a heredoc's closing line: its indentation is part of the string
        Track(false);
        const int nAltAfter = m_pAltUnit ? StepAlternativeSyntax(reader, pt.y, j - i, false) : 0;
        if (m_bFollowContinuation)
            m_bContinued = IsContinuation(sOut, sText.substr(j));
        if (m_pAltUnit)
            FollowIslands(reader, pt.y);
        // A label of a switch in the alternative syntax stands one level out of what follows it
        // (a label inside the alternative syntax belongs to such a switch: a brace block starts
        // its own count).
        const bool bAltLabel = m_nAltDepth > 0 && IsCaseLabel(sText.substr(j));
        const int nAltLevels = AltLevels() - (bAltLabel ? 1 : 0);
        const std::size_t nIndentAt = sOut.size();
        const bool bCloseTag = sText.compare(j, 2, L"?>") == 0;
        if (m_pCaseIndent)
        {
            // In a switch: a label stands at the block's indentation, what follows it one in.
            const std::wstring_view sLine = sText.substr(j);
            m_bInCase = m_bInCase || IsCaseLabel(sLine);
            if (m_bIsland)
                sOut += IslandIndent(nAltLevels, bCloseTag);
            else
                sOut += m_bInCase && (bAltLabel || !IsCaseLabel(sLine)) ? *m_pCaseIndent : sIndent;
        }
        else
            sOut += m_bIsland ? IslandIndent(nAltLevels, bCloseTag) : sIndent;
        if (m_bIsland && m_bIslandEnds)
            m_bIsland = false;
        for (int n = 0; n < nAltLevels; ++n)
            sOut += *m_pAltUnit;
        if (m_bFollowContinuation)
        {
            const std::wstring_view sOld = sText.substr(i, j - i);
            m_sKeptIndent.clear();
            if (!m_bContinued)
            {
                m_bStatementKnown = true;
                m_sStatementOld = sOld;
                m_sStatementNew = sOut.substr(nIndentAt);
            }
            else if (m_bStatementKnown &&
                     Columns(sOld, m_nCommentTabSize) > Columns(m_sStatementOld, m_nCommentTabSize))
            {
                m_sKeptIndent = ContinuationBlanks(m_sStatementOld, m_sStatementNew, sOld, m_nCommentTabSize);
                sOut.resize(nIndentAt);
                sOut += m_sKeptIndent;
            }
            else if (m_bInRoundBracket && (sText.compare(j, 3, L"&& ") == 0 || sText.compare(j, 3, L"|| ") == 0))
            {
                if (const std::optional<std::wstring> sBefore = LineBeforeIndent(sOut, nIndentAt))
                {
                    m_sKeptIndent = *sBefore;
                    sOut.resize(nIndentAt);
                    sOut += m_sKeptIndent;
                }
                else
                    sOut += *m_pAltUnit;
            }
            else if (const std::optional<std::wstring> sBefore = ConcatenatedLineIndent(sOut, nIndentAt))
            {
                // The next piece of a string put together over lines: under the piece before.
                m_sKeptIndent = *sBefore;
                sOut.resize(nIndentAt);
                sOut += m_sKeptIndent;
            }
            else
                sOut += *m_pAltUnit;
        }
        m_nAltDepth += nAltAfter;
        pt.x += static_cast<int>(j - i);
        i = j;
    }
}

std::optional<std::wstring> CCommonSemanticCFHandler::ConcatenatedLineIndent(std::wstring_view sOut,
                                                                               std::size_t nLineStart)
{
    if (nLineStart == 0 || sOut[nLineStart - 1] != L'\n')
        return std::nullopt;
    std::size_t n = nLineStart - 1;
    while (n > 0 && IsFormatBlank(sOut[n - 1]))
        --n;
    // "." (not "..."), "&&" or "||".
    const bool bDot = n >= 2 && sOut[n - 1] == L'.' && sOut[n - 2] != L'.';
    const bool bLogical =
        n >= 2 && ((sOut[n - 1] == L'&' && sOut[n - 2] == L'&') || (sOut[n - 1] == L'|' && sOut[n - 2] == L'|'));
    if (!bDot && !bLogical)
        return std::nullopt;
    return LineBeforeIndent(sOut, nLineStart);
}

std::optional<std::wstring> CCommonSemanticCFHandler::LineBeforeIndent(std::wstring_view sOut, std::size_t nLineStart)
{
    if (nLineStart == 0 || sOut[nLineStart - 1] != L'\n')
        return std::nullopt;
    std::size_t n = nLineStart - 1;
    while (n > 0 && IsFormatBlank(sOut[n - 1]))
        --n;
    if (n == 0)
        return std::nullopt;
    const std::size_t nBefore = sOut.rfind(L'\n', n - 1);
    return std::wstring(LeadingBlanks(sOut, nBefore == std::wstring_view::npos ? 0 : nBefore + 1));
}

bool CCommonSemanticCFHandler::IsContinuation(std::wstring_view sOut, std::wstring_view sLine) const
{
    // The line before ends with an operator: "=>", "=", ".", "&&", "->", "?" ...
    std::size_t n = sOut.size();
    while (n > 0 && IsFormatSpace(sOut[n - 1]))
        --n;
    // Where the output holds string text, a "//" is no comment ("'https://...'").
    auto InString = [&](std::size_t nAt)
    {
        if (!m_pOutputAreas)
            return false;
        const auto it = std::upper_bound(m_pOutputAreas->begin(), m_pOutputAreas->end(), nAt,
                                         [](std::size_t k, const auto& area) { return k < area.second; });
        return it != m_pOutputAreas->end() && it->first <= nAt;
    };
    // Comments on lines of their own between the pieces of a statement ("'a' .", a comment
    // block, "'b' .") are passed over: the line before is the code line before them.
    for (;;)
    {
        const std::size_t nStart = n == 0 ? 0 : sOut.rfind(L'\n', n - 1) + 1;
        const std::size_t nCode = nStart + LeadingBlanks(sOut.substr(nStart, n - nStart), 0).size();
        std::size_t nCommentAt = std::wstring_view::npos;
        if (nCode + 1 < n && sOut[nCode] == L'/' && sOut[nCode + 1] == L'/')
            nCommentAt = nCode;
        else if (nCode < n && sOut[nCode] == L'#' && !(nCode + 1 < n && sOut[nCode + 1] == L'['))
            nCommentAt = nCode;
        else if (n >= 2 && sOut.compare(n - 2, 2, L"*/") == 0 && !InString(n - 2))
        {
            const std::size_t nOpen = n >= 3 ? sOut.rfind(L"/*", n - 3) : std::wstring_view::npos;
            if (nOpen != std::wstring_view::npos && !InString(nOpen))
            {
                const std::size_t nOpenLine = nOpen == 0 ? 0 : sOut.rfind(L'\n', nOpen - 1) + 1;
                if (nOpenLine + LeadingBlanks(sOut.substr(nOpenLine, nOpen - nOpenLine), 0).size() == nOpen)
                    nCommentAt = nOpen;
            }
        }
        if (nCommentAt == std::wstring_view::npos || InString(nCommentAt) || nCommentAt == 0)
            break;
        const std::size_t nBefore = n;
        n = nCommentAt;
        while (n > 0 && IsFormatSpace(sOut[n - 1]))
            --n;
        if (n == 0 || n >= nBefore)
            break;
    }
    // A line with a comment in it is left out: its end may be the comment's text.
    const std::size_t nLineStart = n == 0 ? 0 : sOut.rfind(L'\n', n - 1) + 1;
    const std::wstring_view sBefore = sOut.substr(nLineStart, n - nLineStart);
    const std::size_t nFirst = LeadingBlanks(sBefore, 0).size();
    bool bComment = nFirst < sBefore.size() && sBefore[nFirst] == L'*';
    for (std::size_t k = 0; !bComment && k < sBefore.size(); ++k)
    {
        const wchar_t c = sBefore[k];
        const wchar_t d = k + 1 < sBefore.size() ? sBefore[k + 1] : L' ';
        if ((c == L'#' || (c == L'/' && (d == L'/' || d == L'*')) || (c == L'*' && d == L'/')) &&
            !InString(nLineStart + k))
            bComment = true;
    }
    if (n > 0 && !bComment)
    {
        const wchar_t c = sOut[n - 1];
        const wchar_t b = n > 1 ? sOut[n - 2] : L' ';
        if (std::wstring_view(L"=.+-*%&|^<>?").find(c) != std::wstring_view::npos && !(c == L'>' && b == L'?') &&
            !(c == L'-' && b == L'-') && !(c == L'+' && b == L'+') && !(c == L'*' && b == L'/'))
            return true;
    }
    // Or the line starts with one that joins it to the line before.
    for (std::wstring_view sStart : {std::wstring_view(L"&& "), std::wstring_view(L"|| "), std::wstring_view(L". "),
                                     std::wstring_view(L"->"), std::wstring_view(L"?->"), std::wstring_view(L"? "),
                                     std::wstring_view(L": "), std::wstring_view(L"+ "), std::wstring_view(L"- "),
                                     std::wstring_view(L"* "), std::wstring_view(L"?? "), std::wstring_view(L"=> ")})
        if (sLine.substr(0, sStart.size()) == sStart)
            return true;
    return false;
}

void CCommonSemanticCFHandler::FollowIslands(IReader& reader, int nLine) const
{
    // A line after a "<?php" alone on its line starts an island: its code stands at the tag's
    // indentation, whatever the depth of the braces around it. A "?>" on a line ends it after
    // that line.
    auto LineText = [&](int y)
    {
        const CTextPoint end = reader.GetEndPos();
        return y < end.y ? reader.GetTextRange(0, y, 0, y + 1) : reader.GetTextRange(0, y, end.x, y);
    };
    auto IsBlankLine = [](std::wstring_view s) { return std::all_of(s.begin(), s.end(), IsFormatSpace); };
    if (nLine > 0)
    {
        // The line before, over lines of blanks.
        int y = nLine - 1;
        std::wstring sBefore = LineText(y);
        while (y > 0 && IsBlankLine(sBefore))
            sBefore = LineText(--y);
        std::size_t e = sBefore.size();
        while (e > 0 && IsFormatSpace(sBefore[e - 1]))
            --e;
        const std::size_t nLead = LeadingBlanks(sBefore, 0).size();
        // The text's own first line begins its code (a file's, or the tag a fragment is read
        // after): the code goes at the block's indentation.
        if (y > 0 && e == nLead + 5 && sBefore.compare(nLead, 5, L"<?php") == 0)
        {
            const std::wstring sLine = LineText(nLine);
            const std::wstring_view sTag = std::wstring_view(sBefore).substr(0, nLead);
            const std::wstring_view sFirst = LeadingBlanks(sLine, 0);
            const int nTab = m_nCommentTabSize;
            const int nUnit = m_pAltUnit ? Columns(*m_pAltUnit, nTab) : nTab;
            const int nOff = Columns(sFirst, nTab) - Columns(sTag, nTab);
            m_bIsland = true;
            m_sIslandIndent = nOff >= -nUnit && nOff <= nUnit ? sFirst : sTag;
            m_sIslandTag = sTag;
            m_nIslandAltBase = m_nAltDepth;
        }
    }
    m_bIslandEnds = m_bIsland && LineText(nLine).find(L"?>") != std::wstring::npos;
}

std::wstring CCommonSemanticCFHandler::IslandIndent(int nLevels, bool bTag) const
{
    // A line that begins with the island's "?>" stands no further in than its "<?php".
    std::wstring s = bTag && Columns(m_sIslandTag, m_nCommentTabSize) < Columns(m_sIslandIndent, m_nCommentTabSize)
                         ? m_sIslandTag
                         : m_sIslandIndent;
    for (int n = nLevels; n < 0 && !s.empty(); ++n)
    {
        // A tab, or as many spaces as a unit holds, from its end.
        if (s.back() == L'\t')
            s.pop_back();
        else
            for (int k = 0; k < m_nCommentTabSize && !s.empty() && s.back() == L' '; ++k)
                s.pop_back();
    }
    return s;
}

int CCommonSemanticCFHandler::StepAlternativeSyntax(IReader& reader, int nLine, std::size_t nFrom, bool bApply) const
{
    const CTextPoint end = reader.GetEndPos();
    if (nLine > end.y)
        return 0;
    const std::wstring sLine = nLine < end.y ? reader.GetTextRange(0, nLine, 0, nLine + 1)
                                             : reader.GetTextRange(0, nLine, end.x, nLine);
    std::size_t i = std::min(nFrom, sLine.size());
    while (i < sLine.size() && IsFormatBlank(sLine[i]))
        ++i;
    std::size_t w = i;
    while (w < sLine.size() && (std::iswalpha(static_cast<wint_t>(sLine[w])) || sLine[w] == L'_'))
        ++w;
    std::wstring sWord(sLine.substr(i, w - i));
    for (wchar_t& c : sWord)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (sWord.empty() || (w < sLine.size() && (std::iswdigit(static_cast<wint_t>(sLine[w])) || sLine[w] >= 0x80)))
        return 0;
    // A switch's body holds two levels: its labels one in, what follows a label two.
    static const wchar_t* const kEnds[] = {L"endif", L"endforeach", L"endwhile", L"endfor", L"endswitch", L"enddeclare"};
    for (const wchar_t* szEnd : kEnds)
        if (sWord == szEnd)
        {
            m_nAltDepth = std::max(0, m_nAltDepth - (sWord == L"endswitch" ? 2 : 1));
            return 0;
        }
    static const wchar_t* const kOpens[] = {L"if", L"elseif", L"else", L"foreach", L"for", L"while", L"switch", L"declare"};
    if (std::none_of(std::begin(kOpens), std::end(kOpens), [&](const wchar_t* sz) { return sWord == sz; }))
        return 0;
    // The header ends with ":" (before a "?>" or a comment, quoted text aside): the block's body
    // follows.
    std::size_t e = sLine.size();
    wchar_t chQuote = 0;
    for (std::size_t k = w; k < sLine.size(); ++k)
    {
        const wchar_t c = sLine[k];
        const wchar_t chNext = k + 1 < sLine.size() ? sLine[k + 1] : L'\0';
        if (chQuote)
        {
            if (c == L'\\')
                ++k;
            else if (c == chQuote)
                chQuote = 0;
        }
        else if (c == L'\'' || c == L'"')
            chQuote = c;
        else if ((c == L'/' && (chNext == L'/' || chNext == L'*')) || (c == L'#' && chNext != L'[') ||
                 (c == L'?' && chNext == L'>'))
        {
            e = k;
            break;
        }
    }
    while (e > w && IsFormatSpace(sLine[e - 1]))
        --e;
    if (e <= w || sLine[e - 1] != L':' || (e >= 2 && sLine[e - 2] == L':'))
        return 0;
    const bool bMiddle = sWord == L"else" || sWord == L"elseif";
    if (bMiddle && m_nAltDepth > 0)
        --m_nAltDepth;
    const int nLevels = sWord == L"switch" ? 2 : 1;
    if (bApply)
    {
        m_nAltDepth += nLevels;
        return 0;
    }
    return nLevels;
}

bool CCommonSemanticCFHandler::IsCaseLabel(std::wstring_view sLine)
{
    for (std::wstring_view sWord : {std::wstring_view(L"case"), std::wstring_view(L"default")})
        if (sLine.size() > sWord.size() && sLine.substr(0, sWord.size()) == sWord)
        {
            const wchar_t c = sLine[sWord.size()];
            if (c == L' ' || c == L'\t' || c == L':' || c == L'(' || c == L'\'' || c == L'"' || c == L'$')
                return true;
        }
    return false;
}

} // namespace QM::SyntaxParser
