#include "Synx/Components/Cf/CodeFormats.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Synx/Components/Cf/FormatAreas.h"
#include "Synx/Components/Cf/LiteralScanner.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{

bool EndsWith(const std::wstring& s, const wchar_t* szEnd)
{
    const std::size_t n = std::wcslen(szEnd);
    return s.size() >= n && s.compare(s.size() - n, n, szEnd) == 0;
}

std::wstring RightTrimmed(const std::wstring& s)
{
    std::size_t e = s.size();
    while (e > 0 && IsFormatSpace(s[e - 1]))
        --e;
    return s.substr(0, e);
}

// White space as the reflow's rules read it: the C locale's (space, tab, line feed, vertical
// tab, form feed, carriage return).
bool IsReflowSpace(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool IsBlankOrTab(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Replaces, left to right and without overlap, every run of cFirst, the characters IsSkipped
// takes after it and, when cSecond is given, cSecond with the skipped characters after that, by
// sWith. A cFirst whose run does not reach cSecond stays, and the scan goes on after it. One pass
// over the text: the runs are plain loops, which a text of any length cannot make fail.
std::wstring ReplaceRuns(const std::wstring& s, wchar_t cFirst, bool (*IsSkipped)(wchar_t), wchar_t cSecond,
                         const wchar_t* szWith)
{
    std::wstring sOut;
    sOut.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size())
    {
        if (s[i] != cFirst)
        {
            sOut += s[i++];
            continue;
        }
        std::size_t j = i + 1;
        while (j < s.size() && IsSkipped(s[j]))
            ++j;
        if (cSecond)
        {
            if (j == s.size() || s[j] != cSecond)
            {
                sOut += s[i++];
                continue;
            }
            ++j;
            while (j < s.size() && IsSkipped(s[j]))
                ++j;
        }
        sOut += szWith;
        i = j;
    }
    return sOut;
}

// Every "\nfunction" gets a blank line before it.
std::wstring SpaceFunctions(const std::wstring& s)
{
    static constexpr std::wstring_view kFunction = L"\nfunction";
    std::wstring sOut;
    sOut.reserve(s.size());
    std::size_t nFrom = 0;
    for (std::size_t nAt; (nAt = s.find(kFunction, nFrom)) != std::wstring::npos; nFrom = nAt + kFunction.size())
    {
        sOut.append(s, nFrom, nAt - nFrom);
        sOut += L"\n";
        sOut += kFunction;
    }
    sOut.append(s, nFrom, std::wstring::npos);
    return sOut;
}

// The PHP document's text has PHP islands in HTML; the CSS and JavaScript documents are code
// throughout, without PHP's "#" comments and heredocs. A text without a document is read as
// PHP code.
EScanMode ScriptMode(ISynxDocument* pDocument)
{
    if (!pDocument)
        return EScanMode::PhpCode;
    try
    {
        if (pDocument->GetFactoryName() == L"PHPSynxDocFactory")
            return EScanMode::Php;
    }
    catch (const std::exception&)
    {
    }
    return EScanMode::JavaScript;
}

} // namespace

std::wstring BreakReflowedCode(std::wstring s, bool bReflow)
{
    s = ReplaceRuns(s, L'\n', bReflow ? IsReflowSpace : IsBlankOrTab, 0, L"\n");
    if (bReflow)
    {
        s = ReplaceRuns(s, L')', IsReflowSpace, L'{', L")\n{\n");
        s = ReplaceRuns(s, L';', IsReflowSpace, L'}', L";\n}\n");
        s = SpaceFunctions(s);
    }
    return s;
}

void CPHPCodeFormat::Format(std::wstring& sText, int nFlag)
{
    m_nReflowMode = nFlag;
    Reflow(sText, 0);
}

void CPHPCodeFormat::FormatRange(int x1, int y1, int, int, std::wstring& sText, int nBaseTabs, int)
{
    // A page's range is read as the page reads it: text before a "<?" is the page's own, kept as
    // it stands. A range that starts in code is code up to its first "?>": it is read after an
    // opening tag that is taken off again.
    bool bInCode = false;
    try
    {
        if (m_pDocument && ScriptMode(m_pDocument) == EScanMode::Php)
            if (auto pParser = m_pDocument->GetSemanticParserAt(QM::Base::CTextPoint(x1, y1)))
                bInCode = pParser->GetLanguage() == L"PHP";
    }
    catch (const std::exception&)
    {
    }
    if (!bInCode)
        return Reflow(sText, nBaseTabs);
    std::wstring sWrapped = L"<?php\n" + sText;
    Reflow(sWrapped, nBaseTabs);
    const std::size_t nFirstBreak = sWrapped.find(L'\n');
    if (nFirstBreak == std::wstring::npos)
        return;
    sText = sWrapped.substr(nFirstBreak + 1);
}

void CPHPCodeFormat::Reflow(std::wstring& sText, int nDepth)
{
    const EScanMode mode = ScriptMode(m_pDocument);
    std::wstring sNew;
    try
    {
        // The breaks reach only the text outside strings and comments.
        sNew = ReplaceOutside(sText, ScanText(sText, mode),
                              [&](std::wstring s)
                              {
                                  return BreakReflowedCode(std::move(s), m_nReflowMode != 0);
                              });
    }
    catch (const std::exception&)
    {
        return; // a text that cannot be broken (out of memory) stays as it was
    }
    // Depth by the braces of the code; a line that starts inside a string keeps its start.
    const SScan scan = ScanText(sNew, mode);
    const std::vector<bool> aMask = ProtectedMask(scan, sNew.size());
    std::wstring sOut;
    sOut.reserve(sNew.size() + sNew.size() / 8);
    std::size_t nPos = 0;
    bool bPrevParen = false;
    for (;;)
    {
        const std::size_t nBreak = sNew.find(L'\n', nPos);
        if (nBreak == std::wstring::npos)
        {
            sOut.append(sNew, nPos, std::wstring::npos);
            break;
        }
        const std::wstring sLine = sNew.substr(nPos, nBreak - nPos);
        const std::wstring sCode = RightTrimmed(sLine);
        bool bOpen = false;
        bool bClose = false;
        for (std::size_t i = 0; i < sLine.size(); ++i)
            if (!aMask[nPos + i])
            {
                bOpen = bOpen || sLine[i] == L'{';
                bClose = bClose || sLine[i] == L'}';
            }
        const bool bStartProtected = nPos < aMask.size() && nPos > 0 && aMask[nPos] && aMask[nPos - 1];
        int n = nDepth;
        if (bPrevParen && !EndsWith(sCode, L"{"))
            ++n;
        if (EndsWith(sCode, L"}"))
            --n;
        if (n > 0 && !bStartProtected && !sLine.empty())
            sOut.append(static_cast<std::size_t>(n), L'\t');
        sOut += sLine;
        sOut += L'\n';
        if (!(bOpen && bClose))
        {
            if (bOpen)
                ++nDepth;
            else if (bClose && nDepth != 0)
                --nDepth;
        }
        bPrevParen = EndsWith(sCode, L")");
        nPos = nBreak + 1;
    }
    sText = std::move(sOut);
}

void CXMLCodeFormat::Format(std::wstring& sText, int)
{
    SplitLines(sText);
    Indent(sText, 0);
}

void CXMLCodeFormat::FormatRange(int, int, int, int, std::wstring& sText, int nBaseTabs, int)
{
    SplitLines(sText);
    Indent(sText, nBaseTabs);
}

void CXMLCodeFormat::Prepare(int, int, int, int, const std::wstring&)
{
    m_pCodeArea.reset();
    if (m_pDocument && m_pDocument->GetStructuresKeeper())
        m_pCodeArea = m_pDocument->GetStructuresKeeper()->GetCodeArea(m_sLanguage);
}

int CXMLCodeFormat::IsApplicable(int, int y1, int, int y2)
{
    if (!m_pCodeArea)
        throw QM::Base::CCriticalError("pCodeArea", __LINE__, "Components\\Cf\\XMLCodeFormat");
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        if (!m_pCodeArea->IsInArea(0, y))
            return 0;
    return 1;
}

bool CXMLCodeFormat::SplitsAfter(const std::wstring&) const
{
    return true;
}

bool CXMLCodeFormat::SplitsBefore(const std::wstring&) const
{
    return true;
}

bool CHTMLCodeFormat::SplitsAfter(const std::wstring& sTag) const
{
    return !(EndsWith(sTag, L"-->") || EndsWith(sTag, L"?>"));
}

bool CHTMLCodeFormat::SplitsBefore(const std::wstring& sTag) const
{
    return sTag.compare(0, 2, L"<?") != 0;
}

void CXMLCodeFormat::SplitLines(std::wstring& sText)
{
    const SScan scan = ScanText(sText, IsHtml() ? EScanMode::Html : EScanMode::Xml);
    if (scan.m_aTags.empty())
        return;
    // Whether [a, b) lies whole in one protected stretch (the content of a pre or script).
    auto IsKept = [&](std::size_t a, std::size_t b)
    {
        for (const SSpan& span : scan.m_aProtected)
            if (span.m_nFrom <= a && b <= span.m_nTo)
                return true;
        return false;
    };
    std::wstring sOut;
    sOut.reserve(sText.size() + scan.m_aTags.size() * 2);
    std::size_t nPos = 0;
    bool bAfterSplit = false; // the tag before the current text splits after its end
    for (std::size_t k = 0; k <= scan.m_aTags.size(); ++k)
    {
        const bool bLast = k == scan.m_aTags.size();
        const std::size_t nTextEnd = bLast ? sText.size() : scan.m_aTags[k].m_nFrom;
        std::wstring sSegment = sText.substr(nPos, nTextEnd - nPos);
        const std::wstring sTag =
            bLast ? std::wstring() : sText.substr(scan.m_aTags[k].m_nFrom, scan.m_aTags[k].m_nTo - scan.m_aTags[k].m_nFrom);
        const bool bBeforeSplit = !bLast && SplitsBefore(sTag);
        if (!sSegment.empty() && IsKept(nPos, nTextEnd))
            sOut += sSegment;
        else
        {
            std::size_t b = 0;
            std::size_t e = sSegment.size();
            if (bAfterSplit)
                while (b < e && IsFormatSpace(sSegment[b]))
                    ++b;
            if (bBeforeSplit)
                while (e > b && IsFormatSpace(sSegment[e - 1]))
                    --e;
            const std::wstring sCore = sSegment.substr(b, e - b);
            if (bAfterSplit)
                sOut += L'\n';
            sOut += sCore;
            if (bBeforeSplit && !(bAfterSplit && sCore.empty()))
                sOut += L'\n';
        }
        if (bLast)
            break;
        sOut += sTag;
        bAfterSplit = SplitsAfter(sTag);
        nPos = scan.m_aTags[k].m_nTo;
    }
    if (!sOut.empty() && sOut[0] == L'\n' && (sText.empty() || sText[0] != L'\n'))
        sOut.erase(0, 1);
    sText = std::move(sOut);
}

void CXMLCodeFormat::Indent(std::wstring& sText, int nDepth)
{
    const SScan scan = ScanText(sText, EScanMode::Xml);
    const std::vector<bool> aMask = ProtectedMask(scan, sText.size());
    std::wstring sOut;
    sOut.reserve(sText.size() + sText.size() / 4);
    std::size_t nPos = 0;
    for (;;)
    {
        const std::size_t nBreak = sText.find(L'\n', nPos);
        if (nBreak == std::wstring::npos || nPos + 2 >= sText.size())
        {
            sOut.append(sText, nPos, std::wstring::npos);
            break;
        }
        std::wstring sLine = sText.substr(nPos, nBreak - nPos);
        if (nPos > 0 && aMask[nPos] && aMask[nPos - 1])
            sOut += sLine; // inside a comment, a CDATA section or a value: kept
        else
        {
            std::size_t b = 0;
            while (b < sLine.size() && IsFormatBlank(sLine[b]))
                ++b;
            sLine.erase(0, b);
            const bool bClosing = sLine.compare(0, 2, L"</") == 0;
            if (bClosing && nDepth > 0)
                --nDepth;
            int n = nDepth;
            if (!sLine.empty() && sLine[0] != L'<' && EndsWith(sLine, L">"))
                ++n;
            if (n > 0 && !sLine.empty())
                sOut.append(static_cast<std::size_t>(n), L'\t');
            sOut += sLine;
            // Declarations, comments and CDATA sections open no element.
            const bool bMarkup = sLine.compare(0, 2, L"<!") == 0 || sLine.compare(0, 2, L"<?") == 0;
            if (EndsWith(sLine, L">") && !EndsWith(sLine, L"/>") && !EndsWith(sLine, L"?>") && !bClosing && !bMarkup)
                ++nDepth;
        }
        sOut += L'\n';
        nPos = nBreak + 1;
    }
    sText = std::move(sOut);
}

} // namespace QM::SyntaxParser
