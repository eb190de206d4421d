#include "Inspecta/PhpChecker/PhpStatementParser.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"

#include <algorithm>
#include <array>

namespace QM::Inspecta
{

namespace
{

// The reserved words, in lower case and sorted: one table for every parser of every checker.
constexpr std::array<std::wstring_view, 66> kReserved = [] {
    std::array<std::wstring_view, 66> a = {
        L"abstract", L"and", L"array", L"as", L"break", L"case", L"catch", L"cfunction", L"class", L"clone",
        L"const", L"continue", L"declare", L"default", L"do", L"else", L"elseif", L"enddeclare", L"endfor",
        L"endforeach", L"endif", L"endswitch", L"endwhile", L"extends", L"final", L"finally", L"for", L"foreach",
        L"function", L"global", L"goto", L"if", L"implements", L"interface", L"instanceof", L"namespace", L"new",
        L"old_function", L"or", L"private", L"protected", L"public", L"static", L"switch", L"throw", L"trait",
        L"try", L"use", L"var", L"while", L"xor", L"die", L"echo", L"empty", L"exit", L"eval", L"include",
        L"include_once", L"isset", L"list", L"require", L"require_once", L"return", L"print", L"unset", L"yield"};
    std::sort(a.begin(), a.end());
    return a;
}();

constexpr wchar_t Lower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// Compares a word with a lower-case one as if the word were lower-cased.
int CompareLower(std::wstring_view sWord, std::wstring_view sLower)
{
    const std::size_t n = std::min(sWord.size(), sLower.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const wchar_t a = Lower(sWord[i]), b = sLower[i];
        if (a != b)
            return a < b ? -1 : 1;
    }
    return sWord.size() == sLower.size() ? 0 : (sWord.size() < sLower.size() ? -1 : 1);
}

} // namespace

SPhpKinds::SPhpKinds(const QM::SyntaxParser::CDefRegions& defs)
{
    const QM::SyntaxParser::SPhpRegions& php = *defs.m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& b = *php.m_pBase;
    pBase = b.m_pBase;
    pKeyword = b.m_pKeyword;
    pOpen = b.m_pOpenBracket;
    pClose = b.m_pCloseBracket;
    pStringBegin = b.m_pStringBegin;
    pString = b.m_pString;
    pStringEnd = b.m_pStringEnd;
    pComma = b.m_pComma;
    pArrow = b.m_pArrow;
    pSemicolon = b.m_pSemicolon;
    pEqualMore = b.m_pEqualMore;
    pEqual = b.m_pEqual;
    pIdentical = b.m_pIdentical;
    pAssign = b.m_pAssign;
    pNew = b.m_pNew;
    pInclude = b.m_pInclude;
    pStatic = b.m_pStatic;
    pStream = b.m_pStream;
    pWord = b.m_pWord;
    pNumber = b.m_pNumber;
    pDot = b.m_pDot;
    pArea = b.m_pArea;
    const QM::SyntaxParser::SPhpCommentSet& c = *php.m_pComment;
    for (int i = 0; i < 5; ++i)
        aComments[i] = c.m_aComment[i];
    aComments[5] = c.m_pDocContent;
    aComments[6] = c.m_pDocCommand;
    aComments[7] = c.m_pDocParamType;
    aComments[8] = c.m_pDocParamName;
    aComments[9] = c.m_pDocReturn;
    aComments[10] = c.m_pDocVarType;
    aComments[11] = c.m_pDocParamType2;
    aComments[12] = c.m_pDocParamName2;
    pBegin = php.m_pDelimiter->m_pBegin;
    pEnd = php.m_pDelimiter->m_pEnd;
    pFunctionKeyword = php.m_pFunction->m_pKeyword;
    pFunctionName = php.m_pFunction->m_pName;
    pFunctionCall = php.m_pFunction->m_pCall;
    pFunctionBase1 = php.m_pFunction->m_pBase1;
    pFunctionFiller = php.m_pFunction->m_pBase2;
    pVarKeyword = php.m_pVar->m_pKeyword;
    pVarDollar = php.m_pVar->m_pDollar;
    pVarName = php.m_pVar->m_pName;
    pGlobalVarName = php.m_pGlobal->m_pVarName;
    pClassKeyword = php.m_pClass->m_pKeyword;
    pClassName = php.m_pClass->m_pName;
    pClassExtends = php.m_pClass->m_pExtends;
    pInterfaceKeyword = php.m_pInterface->m_pKeyword;
    pInterfaceName = php.m_pInterface->m_pName;
}

bool SPhpKinds::IsComment(TKind p) const
{
    return std::find(std::begin(aComments), std::end(aComments), p) != std::end(aComments);
}

void CPhpText::SetReader(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
    m_pSimple = dynamic_cast<QM::SyntaxParser::CSimpleReader*>(m_pReader.get());
}

std::wstring_view CPhpText::Raw(int x1, int y1, int x2, int y2)
{
    if (!m_pReader || y2 < y1 || (y2 == y1 && x2 <= x1))
        return {};
    if (m_pSimple)
        return m_pSimple->ViewRange(x1, y1, x2, y2);
    m_sBuffer = m_pReader->GetTextRange(x1, y1, x2, y2);
    return m_sBuffer;
}

std::wstring_view CPhpText::Trimmed(const SStateRegion& region)
{
    return TrimmedRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
}

std::wstring_view CPhpText::TrimmedRange(int x1, int y1, int x2, int y2)
{
    std::wstring_view s = Raw(x1, y1, x2, y2);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

wchar_t CPhpText::LastChar(const SStateRegion& region)
{
    const int x = region.m_ptEnd.x;
    const int y = region.m_ptEnd.y;
    const std::wstring_view s = Raw(std::max(x - 1, 0), y, x, y);
    return s.empty() ? 0 : s.back();
}

bool CStatementParser::EqualsLower(std::wstring_view sText, std::wstring_view sLower)
{
    return CompareLower(sText, sLower) == 0;
}

bool CStatementParser::IsReservedWord(std::wstring_view sWord)
{
    const auto it = std::lower_bound(kReserved.begin(), kReserved.end(), sWord,
                                     [](std::wstring_view a, std::wstring_view w) { return CompareLower(w, a) > 0; });
    return it != kReserved.end() && CompareLower(sWord, *it) == 0;
}

bool CStatementParser::IsRegionText(const SStateRegion& region, TKind kind, std::wstring_view sText, bool bLower)
{
    if (region.m_pRegion != kind)
        return false;
    const std::wstring_view s = Text(region);
    return bLower ? EqualsLower(s, sText) : s == sText;
}

bool CStatementParser::IsIgnorable(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pBase)
    {
        // Trimmed away entirely: only blanks (the lexer's white-space regions).
        const std::wstring_view s = m_text.Trimmed(region);
        return s.empty();
    }
    if (m_k.IsComment(kind))
        return true;
    return IsRegionText(region, m_k.pWord, L"php", true);
}

} // namespace QM::Inspecta
