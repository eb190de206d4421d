#include "Synx/Components/Cf/BracketHandlers.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/Cf/FormatAreas.h"
#include "Synx/Components/Cf/PhpFormatSynx.h"

#include <algorithm>
#include <cwctype>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

int BracketLanguageOf(const std::wstring& sLanguage)
{
    if (sLanguage == L"PHP")
        return kBracketPhp;
    if (sLanguage == L"CSS" || sLanguage == L"SCSS" || sLanguage == L"LESS")
        return kBracketCss;
    if (sLanguage == L"JS")
        return kBracketJs;
    if (sLanguage == L"HTML" || sLanguage == L"XML")
        return kBracketHtml;
    return kBracketCommon;
}

namespace
{

bool IsSpace(wchar_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

bool IsJsIdentifierChar(wchar_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'$';
}

} // namespace

std::wstring CCommonBracketHandler::TokenText(IReader& reader, const CTextPoint& from, const CTextPoint& to)
{
    if (to <= from)
        return {};
    std::wstring s = reader.GetTextRange(from.x, from.y, to.x, to.y);
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::wstring CCommonBracketHandler::TextBefore(IReader& reader, const CTextPoint& pt)
{
    if (pt.x <= 0)
        return {};
    return reader.GetTextRange(0, pt.y, pt.x, pt.y);
}

bool CCommonBracketHandler::OnlyBlanksBefore(IReader& reader, const CTextPoint& pt)
{
    // Read back one character at a time: a long line is not copied for every bracket on it.
    for (int x = pt.x; x > 0; --x)
    {
        const std::wstring c = reader.GetTextRange(x - 1, pt.y, x, pt.y);
        if (c != L" " && c != L"\t")
            return false;
    }
    return true;
}

bool CCommonBracketHandler::IsBlanks(const std::wstring& s)
{
    for (wchar_t c : s)
        if (c != L' ' && c != L'\t')
            return false;
    return true;
}

bool CCommonBracketHandler::RestOfLineIsBlank(IReader& reader, const CTextPoint& pt)
{
    const CTextPoint end = reader.GetEndPos();
    if (pt.y >= end.y)
        return false; // the end of the text counts as no line break
    const std::wstring sRest = reader.GetTextRange(pt.x, pt.y, 0, pt.y + 1);
    // The line break itself is the last character.
    return !sRest.empty() && sRest.back() == L'\n' && IsBlanks(sRest.substr(0, sRest.size() - 1));
}

bool CCommonBracketHandler::RestOfLineIsComment(IReader& reader, const CTextPoint& pt)
{
    const CTextPoint end = reader.GetEndPos();
    if (pt.y >= end.y)
        return false;
    const std::wstring sRest = reader.GetTextRange(pt.x, pt.y, 0, pt.y + 1);
    std::size_t i = 0;
    while (i < sRest.size() && (sRest[i] == L' ' || sRest[i] == L'\t'))
        ++i;
    // "// why", "# why", and a "/* why */" the line ends with; a "?>" ends the code there.
    if (sRest.compare(i, 2, L"?>") == 0)
        return true;
    if (sRest.compare(i, 2, L"//") == 0 || sRest.compare(i, 1, L"#") == 0)
        return sRest.compare(i, 2, L"#[") != 0;
    if (sRest.compare(i, 2, L"/*") != 0)
        return false;
    const std::size_t nClose = sRest.find(L"*/", i + 2);
    if (nClose == std::wstring::npos)
        return false;
    std::size_t k = nClose + 2;
    while (k < sRest.size() && (sRest[k] == L' ' || sRest[k] == L'\t'))
        ++k;
    return k + 1 == sRest.size() || sRest.compare(k, 2, L"?>") == 0;
}

bool CCommonBracketHandler::NeedsBreakBeforeOpen(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    return IsOpenOnNewLine() && TokenText(reader, p.m_ptOpenStart, p.m_ptOpenEnd) == L"{" &&
           !OnlyBlanksBefore(reader, p.m_ptOpenStart);
}

bool CCommonBracketHandler::NeedsBreakBeforeClose(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    if (!IsCloseOnNewLine() || TokenText(reader, p.m_ptCloseStart, p.m_ptCloseEnd) != L"}" ||
        OnlyBlanksBefore(reader, p.m_ptCloseStart))
        return false;
    if (p.m_ptCloseStart.y == p.m_ptOpenEnd.y &&
        IsBlanks(reader.GetTextRange(p.m_ptOpenEnd.x, p.m_ptOpenEnd.y, p.m_ptCloseStart.x, p.m_ptCloseStart.y)))
        return false; // "{}"
    // "<?php }": the brace is the island's first code, as a line's first code is.
    std::wstring sBefore = TextBefore(reader, p.m_ptCloseStart);
    while (!sBefore.empty() && (sBefore.back() == L' ' || sBefore.back() == L'\t'))
        sBefore.pop_back();
    const std::size_t nTag = sBefore.size() >= 5 ? sBefore.size() - 5 : 0;
    return !(sBefore.size() >= 5 && sBefore.compare(nTag, 5, L"<?php") == 0 && IsBlanks(sBefore.substr(0, nTag)));
}

bool CCommonBracketHandler::NeedsBreakAfterOpen(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    // An empty "{}" stays whole: no line of the block would hold anything.
    return IsBreakAfterOpen() && TokenText(reader, p.m_ptOpenStart, p.m_ptOpenEnd) == L"{" &&
           !RestOfLineIsBlank(reader, p.m_ptOpenEnd) && !RestOfLineIsComment(reader, p.m_ptOpenEnd) &&
           !(p.m_ptCloseStart.y == p.m_ptOpenEnd.y &&
             IsBlanks(reader.GetTextRange(p.m_ptOpenEnd.x, p.m_ptOpenEnd.y, p.m_ptCloseStart.x, p.m_ptCloseStart.y)));
}

std::wstring CCommonBracketHandler::FormatOpen(const SFormatPair& pair, IReader& reader, const std::wstring& sIndent)
{
    const SBracketKeeper& p = pair.m_pair;
    std::wstring s = TokenText(reader, p.m_ptOpenStart, p.m_ptOpenEnd);
    return NeedsBreakBeforeOpen(pair, reader) ? L"\n" + sIndent + s : s;
}

std::wstring CCommonBracketHandler::FormatClose(const SFormatPair& pair, IReader& reader, const std::wstring& sIndent)
{
    const SBracketKeeper& p = pair.m_pair;
    std::wstring s = TokenText(reader, p.m_ptCloseStart, p.m_ptCloseEnd);
    return NeedsBreakBeforeClose(pair, reader) ? L"\n" + sIndent + s : s;
}

bool CCommonBracketHandler::IsBlock(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    if (!p.m_bClosed)
        return false;
    const std::wstring sOpen = TokenText(reader, p.m_ptOpenStart, p.m_ptOpenEnd);
    return (!sOpen.empty() && sOpen[0] == L'<') || sOpen == L"{" || p.m_ptOpenStart.y != p.m_ptCloseStart.y;
}

bool CPhpBracketHandler::IsOpenOnNewLine()
{
    return m_pOptions->GetOpenFigBrNewLine() != 0;
}

bool CPhpBracketHandler::IsCloseOnNewLine()
{
    return m_pOptions->GetCloseFigBrNewLine() != 0;
}

bool CPhpBracketHandler::IsBreakAfterOpen()
{
    return m_pOptions->GetNewlineAterOpenFigBr() != 0;
}

std::wstring CPhpBracketHandler::FormatOpen(const SFormatPair& pair, IReader& reader, const std::wstring& sIndent)
{
    const SBracketKeeper& p = pair.m_pair;
    if (m_aMarked.count(p.m_ptOpenStart))
        return reader.GetTextRange(p.m_ptOpenStart.x, p.m_ptOpenStart.y, p.m_ptOpenEnd.x, p.m_ptOpenEnd.y);
    return CCommonBracketHandler::FormatOpen(pair, reader, sIndent);
}

void CPhpBracketHandler::Prepare(const std::shared_ptr<ISynxDocument>& pDocument)
{
    m_aMarked.clear();
    if (!pDocument)
        return;
    try
    {
        // The PHP pass leaves its recogniser with the document; the parse before this one
        // brought its constructs up to the text as it now stands.
        auto pSynx = std::dynamic_pointer_cast<CPhpFormatSynx>(pDocument->GetComponent(L"CPhpFormatSynx"));
        if (!pSynx)
            return;
        for (const SPhpConstruct& construct : pSynx->GetConstructTree())
            if (construct.HasBrace())
                m_aMarked.insert(construct.m_ptBrace);
    }
    catch (const std::exception&)
    {
        // Without the recogniser every brace follows the common rule.
    }
}

bool CCssBracketHandler::IsOpenOnNewLine()
{
    return m_pOptions->GetCssOpenFigBrNewLine() != 0;
}

bool CCssBracketHandler::IsCloseOnNewLine()
{
    return m_pOptions->GetCssCloseFigBrNewLine() != 0;
}

bool CCssBracketHandler::IsBreakAfterOpen()
{
    return m_pOptions->GetCssNewlineAterOpenFigBr() != 0;
}

bool CJSBracketHandler::IsOpenOnNewLine()
{
    return m_pOptions->GetJsOpenFigBrNewLine() != 0;
}

bool CJSBracketHandler::IsCloseOnNewLine()
{
    return m_pOptions->GetJsCloseFigBrNewLine() != 0;
}

bool CJSBracketHandler::IsBreakAfterOpen()
{
    return m_pOptions->GetJsNewlineAterOpenFigBr() != 0;
}

bool CJSBracketHandler::NeedsBreakBeforeOpen(const SFormatPair& pair, IReader& reader)
{
    if (!CCommonBracketHandler::NeedsBreakBeforeOpen(pair, reader))
        return false;
    // The end of the line before the brace is enough: the word and the character before it.
    const CTextPoint& at = pair.m_pair.m_ptOpenStart;
    int x = at.x;
    while (x > 0)
    {
        const std::wstring c = reader.GetTextRange(x - 1, at.y, x, at.y);
        if (!IsSpace(c[0]))
            break;
        --x;
    }
    std::wstring sBefore = reader.GetTextRange(std::max(0, x - 7), at.y, x, at.y);
    while (!sBefore.empty() && IsSpace(sBefore.back()))
        sBefore.pop_back();
    for (const wchar_t* szWord : {L"return", L"throw", L"yield"})
    {
        const std::wstring sWord = szWord;
        if (sBefore.size() >= sWord.size() && sBefore.compare(sBefore.size() - sWord.size(), sWord.size(), sWord) == 0 &&
            (sBefore.size() == sWord.size() || !IsJsIdentifierChar(sBefore[sBefore.size() - sWord.size() - 1])))
            return false;
    }
    return true;
}

bool CHtmlBracketHandler::NeedsBreakBeforeOpen(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    const std::wstring sOpen = TokenText(reader, p.m_ptOpenStart, p.m_ptOpenEnd);
    return m_pOptions->GetHtmlOpenTagOnNewline() && !sOpen.empty() && sOpen[0] == L'<' &&
           !OnlyBlanksBefore(reader, p.m_ptOpenStart);
}

bool CHtmlBracketHandler::NeedsBreakBeforeClose(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    const std::wstring sClose = TokenText(reader, p.m_ptCloseStart, p.m_ptCloseEnd);
    return m_pOptions->GetHtmlCloseTagOnNewline() && !sClose.empty() && sClose[0] == L'<' &&
           !OnlyBlanksBefore(reader, p.m_ptCloseStart);
}

bool CHtmlBracketHandler::NeedsBreakAfterOpen(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    const std::wstring sOpen = TokenText(reader, p.m_ptOpenStart, p.m_ptOpenEnd);
    return m_pOptions->GetNewlineAterHtmlOpenTag() && !sOpen.empty() && sOpen[0] == L'<' &&
           !RestOfLineIsBlank(reader, p.m_ptOpenEnd);
}

bool CHtmlBracketHandler::IsBlock(const SFormatPair& pair, IReader& reader)
{
    const SBracketKeeper& p = pair.m_pair;
    if (!p.m_bClosed)
        return false;
    const std::wstring sOpen = TokenText(reader, p.m_ptOpenStart, p.m_ptOpenEnd);
    return !sOpen.empty() && sOpen[0] == L'<' && !IsVerbatimElement(sOpen);
}

} // namespace QM::SyntaxParser
