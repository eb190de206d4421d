#include "Synx/Components/Cf/PhpSemanticCFHandler.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/Cf/PhpFormatSynx.h"
#include "Synx/Components/Cf/PhpHeadersAndAlignmentFormatter.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

// The characters of which operators are made. "?" is one of them so that "??=" and "?->"
// are read whole.
bool IsOperatorChar(wchar_t c)
{
    switch (c)
    {
    case L'!': case L'%': case L'&': case L'*': case L'+': case L'-': case L'.':
    case L'/': case L'<': case L'=': case L'>': case L'^': case L'|': case L'?':
        return true;
    default:
        return false;
    }
}

bool IsSingleOperator(std::wstring_view run)
{
    return run.size() == 1 && std::wstring_view(L"+-*/%<>|&=^").find(run[0]) != std::wstring_view::npos;
}

bool IsCompoundOperator(std::wstring_view run)
{
    static const wchar_t* const kCompound[] = {L">>", L"<<", L">=", L"<=", L"<>", L"==", L"===", L"!=",
                                               L"!==", L"&&", L"||", L"+=", L"-=", L"*=", L"/=", L"%=",
                                               L".=", L"&=", L"|=", L"^=", L">>=", L"<<="};
    for (const wchar_t* szOperator : kCompound)
        if (run == szOperator)
            return true;
    return false;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Whether the "+" or "-" at i is the sign of a number's exponent ("1e-5", "2.5E+3"): spaced,
// the number would become a subtraction.
bool IsExponentSign(std::wstring_view s, std::size_t i)
{
    if (i < 2 || i + 1 >= s.size() || (s[i - 1] != L'e' && s[i - 1] != L'E') || !IsDigit(s[i + 1]))
        return false;
    std::size_t k = i - 1;
    bool bDigit = false;
    while (k > 0 && (IsDigit(s[k - 1]) || s[k - 1] == L'.' || s[k - 1] == L'_'))
    {
        bDigit = bDigit || IsDigit(s[k - 1]);
        --k;
    }
    if (!bDigit || !(IsDigit(s[k]) || s[k] == L'.'))
        return false;
    // "$x1e-5" and "0x1e-5" are a name or a hexadecimal number, then a subtraction.
    const wchar_t cBefore = k > 0 ? s[k - 1] : L' ';
    return !(std::iswalpha(static_cast<wint_t>(cBefore)) || cBefore == L'_' || cBefore == L'$' || cBefore >= 0x80);
}

bool IsWordChar(wchar_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c >= 0x80;
}

// Whether the "-", "+" or "&" at the output's end, with the code after it, is a prefix
// operator: a sign ("-1", "=> -2", "return -$a") or a reference ("&$a", "fn(&$x)", "as &$v",
// "array &$a"). Spaced, "- 1" and "& $a" are no longer the style of any standard. What stands
// before it decides: an operand ends with a word, a variable, a number, ")" or "]", or a
// string's quote; the words that take an expression after them are no operands.
bool IsPrefixOperator(std::wstring_view sOut, wchar_t cOperator, wchar_t cNext)
{
    std::size_t n = sOut.size();
    while (n > 0 && IsFormatSpace(sOut[n - 1]))
        --n;
    if (n == 0)
        return true;
    const wchar_t cBefore = sOut[n - 1];
    if (cBefore == L')' || cBefore == L']' || cBefore == L'\'' || cBefore == L'"' || cBefore == L'}')
        return false;
    if (!IsWordChar(cBefore))
        return true; // after an operator, "(", "[", ",", ";", "{", ":", "?"
    std::size_t a = n;
    while (a > 0 && IsWordChar(sOut[a - 1]))
        --a;
    const std::wstring_view word = sOut.substr(a, n - a);
    const wchar_t cWordBefore = a > 0 ? sOut[a - 1] : L' ';
    if (cWordBefore == L'$')
        return false; // a variable
    // A type before a parameter passed by reference: "array &$a", "Foo &...$b".
    if (cOperator == L'&' && (cNext == L'$' || cNext == L'.') && n < sOut.size() && !std::iswdigit(word[0]))
        return true;
    if (cWordBefore == L'>' || cWordBefore == L':')
        return false; // a member ("->name", "::NAME")
    static const wchar_t* const kWords[] = {L"return", L"echo",  L"print", L"case",    L"yield", L"as",
                                            L"and",    L"or",    L"xor",   L"throw",   L"else",  L"include",
                                            L"require", L"include_once", L"require_once", L"instanceof",
                                            L"clone",  L"new",   L"fn",    L"function"};
    for (const wchar_t* szWord : kWords)
    {
        const std::wstring_view sWord(szWord);
        if (word.size() == sWord.size() &&
            std::equal(word.begin(), word.end(), sWord.begin(),
                       [](wchar_t x, wchar_t y) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(x))) == y; }))
            return true;
    }
    return false;
}

// Whether the output ends inside "declare(" at a directive's name: "declare(strict_types=1)"
// is written without spaces.
bool InDeclare(std::wstring_view sOut)
{
    std::size_t n = sOut.size();
    while (n > 0 && IsFormatBlank(sOut[n - 1]))
        --n;
    std::size_t a = n;
    while (a > 0 && IsWordChar(sOut[a - 1]))
        --a;
    if (a == n)
        return false;
    while (a > 0 && IsFormatBlank(sOut[a - 1]))
        --a;
    if (a == 0 || sOut[a - 1] != L'(')
        return false;
    --a;
    while (a > 0 && IsFormatBlank(sOut[a - 1]))
        --a;
    return a >= 7 && std::equal(sOut.begin() + static_cast<std::ptrdiff_t>(a - 7), sOut.begin() + static_cast<std::ptrdiff_t>(a),
                                L"declare", [](wchar_t x, wchar_t y) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(x))) == y; });
}

} // namespace

CPhpSemanticCFHandler::CPhpSemanticCFHandler(const CCFOptions* pOptions, CDefRegions* pRegions)
    : m_pOptions(pOptions), m_pRegions(pRegions), m_pItems(std::make_unique<CPhpSpecialItemsFormatter>(pOptions))
{
}

CPhpSemanticCFHandler::~CPhpSemanticCFHandler() = default;

void CPhpSemanticCFHandler::AppendSpaced(std::wstring& sOut, std::wstring_view sCode, wchar_t cAfter)
{
    const std::size_t nSegment = sOut.size();
    const std::size_t n = sCode.size();
    for (std::size_t i = 0; i < n;)
    {
        if (!IsOperatorChar(sCode[i]))
        {
            // Up to the next operator character at once.
            std::size_t j = i + 1;
            while (j < n && !IsOperatorChar(sCode[j]))
                ++j;
            sOut.append(sCode.substr(i, j - i));
            i = j;
            continue;
        }
        // An operator is the whole run of operator characters: one next to another operator
        // character belongs to a longer one ("->", "=>", "++", "??=", "<=>").
        std::size_t j = i + 1;
        while (j < n && IsOperatorChar(sCode[j]))
            ++j;
        const std::wstring_view run = sCode.substr(i, j - i);
        const bool bPrefix = run.size() == 1 && (run[0] == L'-' || run[0] == L'+' || run[0] == L'&') &&
                             IsPrefixOperator(sOut, run[0], j < n ? sCode[j] : cAfter);
        const bool bSpaced = i > 0 && !bPrefix && !(run == L"=" && InDeclare(sOut)) &&
                             ((IsSingleOperator(run) && !IsExponentSign(sCode, i)) || IsCompoundOperator(run));
        if (!bSpaced)
        {
            sOut.append(run);
            i = j;
            continue;
        }
        // The blanks around it become one space each side. Line breaks stay, and so does the
        // indentation of an operator that begins a line; no blank is left at a line end.
        std::size_t nBlanks = sOut.size();
        while (nBlanks > nSegment && IsFormatBlank(sOut[nBlanks - 1]))
            --nBlanks;
        if (!(nBlanks > 0 && sOut[nBlanks - 1] == L'\n'))
        {
            sOut.resize(nBlanks);
            sOut.push_back(L' ');
        }
        sOut.append(run);
        while (j < n && IsFormatBlank(sCode[j]))
            ++j;
        // At the segment's end the text after it (a comment or string region may begin with
        // blanks) decides.
        const wchar_t cNext = j < n ? sCode[j] : cAfter;
        if (cNext != 0 && !IsFormatSpace(cNext))
            sOut.push_back(L' ');
        i = j;
    }
}

bool CPhpSemanticCFHandler::SpaceOperators(IReader& reader, const CPhpFormatSynx& synx, const CTextPoint& start,
                                           CTextPoint& end) const
{
    std::wstring sCopy;
    const std::wstring_view sText = TextOf(reader, CTextPoint(), reader.GetEndPos(), sCopy);
    const std::vector<std::size_t> aStarts = LineStarts(sText);
    auto Offset = [&](const CTextPoint& pt)
    {
        const std::size_t nOffset = OffsetOf(aStarts, sText.size(), pt);
        return nOffset == std::wstring::npos ? sText.size() : nOffset;
    };
    const std::size_t nFrom = std::min(Offset(start), sText.size());
    const std::size_t nTo = std::max(nFrom, std::min(Offset(end), sText.size()));
    std::vector<std::pair<std::size_t, std::size_t>> aAreas;
    for (const auto& [from, to] : m_protected.GetAreas())
        aAreas.emplace_back(Offset(from), Offset(to));

    std::wstring sOut;
    sOut.reserve(sText.size() + sText.size() / 8);
    sOut.append(sText.substr(0, nFrom));
    std::size_t nDone = nFrom;
    std::size_t nArea = 0;
    for (const auto& [rangeStart, rangeEnd] : synx.GetCodeRanges())
    {
        std::size_t a = std::max({Offset(rangeStart), nFrom, nDone});
        const std::size_t b = std::min(Offset(rangeEnd), nTo);
        if (a >= b)
            continue;
        sOut.append(sText.substr(nDone, a - nDone));
        // The range goes by the pieces between the strings and comments it holds.
        while (a < b)
        {
            while (nArea < aAreas.size() && aAreas[nArea].second <= a)
                ++nArea;
            const bool bIn = nArea < aAreas.size() && aAreas[nArea].first <= a;
            const std::size_t nPiece = bIn ? std::min(b, aAreas[nArea].second)
                                           : std::min(b, nArea < aAreas.size() ? aAreas[nArea].first : b);
            const std::wstring_view piece = sText.substr(a, nPiece - a);
            if (bIn)
                sOut.append(piece);
            else
                AppendSpaced(sOut, piece, nPiece < sText.size() ? sText[nPiece] : 0);
            a = nPiece;
        }
        nDone = b;
    }
    sOut.append(sText.substr(nDone, nTo - nDone));
    const std::size_t nWalked = sOut.size() - nFrom;
    sOut.append(sText.substr(nTo));
    if (sOut == sText)
        return false;
    end = EndOfInserted(start, sOut.substr(nFrom, nWalked));
    GiveText(reader, std::move(sOut));
    return true;
}

void CPhpSemanticCFHandler::Format(const std::shared_ptr<ISynxDocument>& pDocument, const CTextPoint& start,
                                   CTextPoint& end)
{
    if (!pDocument || !m_pRegions || !m_pOptions)
        return;
    try
    {
        if (!pDocument->GetSemanticParser(L"PHP"))
            return;
    }
    catch (const std::exception&)
    {
        return;
    }
    auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
    if (!pReader)
        return;
    // The recogniser stays with the document: the bracket pass reads from it which braces
    // this pass placed, after its own parse of the text as this pass leaves it.
    auto pSynx = std::make_shared<CPhpFormatSynx>(m_pRegions);
    pSynx->InitComponent(pDocument.get());
    pDocument->AddComponent(pSynx);
    // One full parse gives the code ranges, the constructs and the strings and comments.
    // The page around the PHP code is output as it stands: the walk of arrays and headers
    // re-indents none of its lines.
    m_protected = CollectProtectedAreas(pDocument, m_pRegions);
    AddOutsidePhp(m_protected, *pDocument);
    if (m_pOptions->GetSpacesAroundOps() && SpaceOperators(*pReader, *pSynx, start, end))
    {
        m_protected = CollectProtectedAreas(pDocument, m_pRegions);
        AddOutsidePhp(m_protected, *pDocument);
    }

    CPhpSpecialItemsFormatter::TRanges aVerbatim = m_protected.GetAreas();
    const CPhpSpecialItemsFormatter::TRanges& aHeredocs = pSynx->GetHeredocs();
    aVerbatim.insert(aVerbatim.end(), aHeredocs.begin(), aHeredocs.end());
    std::sort(aVerbatim.begin(), aVerbatim.end());

    std::wstring sCopy;
    const std::wstring_view sText = TextOf(*pReader, CTextPoint(), pReader->GetEndPos(), sCopy);
    std::wstring sWalked;
    sWalked.reserve(sText.size() + sText.size() / 16);
    m_pItems->AppendWalked(sWalked, sText, pSynx->GetConstructTree(), pSynx->GetComments(), aVerbatim, start, end);
    std::wstring sBefore;
    const std::wstring_view walked(TextOf(*pReader, start, end, sBefore));
    if (walked == sWalked)
        return;
    std::wstring sNew = TextAround(*pReader, start, end, std::wstring(sWalked));
    end = EndOfInserted(start, sWalked);
    GiveText(*pReader, std::move(sNew));
}

} // namespace QM::SyntaxParser
