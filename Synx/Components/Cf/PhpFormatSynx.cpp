#include "Synx/Components/Cf/PhpFormatSynx.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Cf/CommonSemanticCFHandler.h"
#include "Synx/Components/Cf/FormatAreas.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CPhpFormatSynx::CPhpFormatSynx(CDefRegions* pRegions)
{
    if (pRegions && pRegions->m_pPhp)
    {
        const SPhpRegions& php = *pRegions->m_pPhp;
        m_pPhpBegin = php.m_pDelimiter->m_pBegin;
        m_pPhpEnd = php.m_pDelimiter->m_pEnd;
        m_pStringBegin = php.m_pBase->m_pStringBegin;
        m_pStringEnd = php.m_pBase->m_pStringEnd;
        m_pStream = php.m_pBase->m_pStream;
        const SPhpBaseSet& base = *php.m_pBase;
        m_pBase = base.m_pBase;
        m_pKeyword = base.m_pKeyword;
        m_pOpenBracket = base.m_pOpenBracket;
        m_pCloseBracket = base.m_pCloseBracket;
        m_pEqualMore = base.m_pEqualMore;
        m_pComma = base.m_pComma;
        m_pSemicolon = base.m_pSemicolon;
        m_pAssign = base.m_pAssign;
        m_pStatic = base.m_pStatic;
        m_pArrow = base.m_pArrow;
        m_pClassKeyword = php.m_pClass->m_pKeyword;
        m_pInterfaceKeyword = php.m_pInterface->m_pKeyword;
        m_pFunctionKeyword = php.m_pFunction->m_pKeyword;
        const SPhpCommentSet& comment = *php.m_pComment;
        m_aComment.assign(std::begin(comment.m_aComment), std::end(comment.m_aComment));
        for (const ISynRegion* pRegion :
             {comment.m_pDocContent, comment.m_pDocCommand, comment.m_pDocParamType, comment.m_pDocParamName,
              comment.m_pDocReturn, comment.m_pDocVarType, comment.m_pDocParamType2, comment.m_pDocParamName2})
            m_aComment.push_back(pRegion);
    }
}

CPhpFormatSynx::~CPhpFormatSynx()
{
    Detach();
    m_nValid = 100;
}

void CPhpFormatSynx::InitComponent(ISynxDocument* pDocument)
{
    m_pParser = JoinLiveConsumers(pDocument, this, m_pReader);
}

void CPhpFormatSynx::Detach()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveLiveConsumer(this);
    m_pParser.reset();
}

bool CPhpFormatSynx::OnParseBegin(const SChangedRange&, std::shared_ptr<IReader> pReader)
{
    m_aRanges.clear();
    m_aComments.clear();
    m_aHeredocs.clear();
    m_bInCode = false;
    m_bInVerbatim = false;

    if (pReader)
        m_pReader = std::move(pReader);
    m_sTextCopy.clear();
    m_text = {};
    if (m_pReader)
        m_text = CCommonSemanticCFHandler::TextOf(*m_pReader, CTextPoint(), m_pReader->GetEndPos(), m_sTextCopy);
    m_aLineStarts = CCommonSemanticCFHandler::LineStarts(m_text);

    m_nState = 0;
    m_nDepth = 0;
    m_nSavedState = 0;
    m_bModifier = false;
    m_ptModifier = CTextPoint();
    m_bAfterMember = false;
    m_aTree.assign(1, SPhpConstruct());
    m_aStack.assign(1, {0, 0});
    return true;
}

void CPhpFormatSynx::OnParseEnd()
{
    // A heredoc or comment left open at the text end holds the rest of it.
    m_bInVerbatim = false;
    m_bInCode = false;
    // A construct still open at the end never completed: its text stays as it is. Every node
    // made after it is one of its descendants and goes with it.
    while (m_aStack.size() > 1)
    {
        if (TopIs(SPhpConstruct::Assignments))
            Pop();
        else
            Erase();
    }
    m_nState = 0;
    if (m_pReader)
        m_aTree[0].m_ptEnd = m_pReader->GetEndPos();
    // The text may change once the parse is over; nothing reads it before the next one.
    m_text = {};
    m_sTextCopy.clear();
    m_sTextCopy.shrink_to_fit();
}

void CPhpFormatSynx::StartRange(const CTextPoint& pt)
{
    m_aRanges.emplace_back(pt, pt);
    m_bInCode = true;
}

void CPhpFormatSynx::EndRange(const CTextPoint& pt)
{
    if (m_bInCode && !m_aRanges.empty())
        m_aRanges.back().second = std::max(m_aRanges.back().first, pt);
    m_bInCode = false;
}

bool CPhpFormatSynx::FollowRanges(const SStateRegion& region)
{
    const ISynRegion* pRegion = region.m_pRegion;
    const bool bComment = std::find(m_aComment.begin(), m_aComment.end(), pRegion) != m_aComment.end();
    if (bComment)
    {
        // The lexer makes several regions of one comment.
        if (!m_aComments.empty() && m_aComments.back().second == region.m_ptStart)
            m_aComments.back().second = region.m_ptEnd;
        else
            m_aComments.emplace_back(region.m_ptStart, region.m_ptEnd);
    }
    if (pRegion == m_pStream)
        m_aHeredocs.emplace_back(region.m_ptStart, region.m_ptEnd);
    if (bComment || pRegion == m_pStream)
    {
        // Heredoc and nowdoc text is string text, however much it reads like code, and a
        // comment is a comment.
        if (m_bInCode)
        {
            EndRange(region.m_ptStart);
            m_bInVerbatim = true;
        }
        if (m_bInVerbatim)
            m_verbatimEnd = region.m_ptEnd;
        return bComment;
    }
    if (m_bInVerbatim)
    {
        m_bInVerbatim = false;
        StartRange(m_verbatimEnd);
    }
    if (pRegion == m_pPhpBegin || pRegion == m_pStringEnd)
    {
        EndRange(region.m_ptStart);
        StartRange(region.m_ptEnd);
        return false;
    }
    if (pRegion == m_pStringBegin || pRegion == m_pPhpEnd)
    {
        // The blanks that begin the region are code: its text starts after them.
        CTextPoint pt = region.m_ptStart;
        if (region.m_ptStart.y == region.m_ptEnd.y)
        {
            const std::wstring_view sText = TextOf(region.m_ptStart, region.m_ptEnd);
            std::size_t n = 0;
            while (n < sText.size() && (sText[n] == L' ' || sText[n] == L'\t'))
                ++n;
            pt.x += static_cast<int>(n);
        }
        EndRange(pt);
        return false;
    }
    if (m_bInCode && !m_aRanges.empty() && m_aRanges.back().second < region.m_ptEnd)
        m_aRanges.back().second = region.m_ptEnd;
    return false;
}

bool CPhpFormatSynx::OnRegion(const SStateRegion& region)
{
    if (!region.m_pRegion)
        return false;
    // Comments are left out of the recogniser: a header with a comment in it is found whole,
    // and its text is then left as it stands.
    if (!FollowRanges(region))
        Recognise(region);
    return false;
}

std::size_t CPhpFormatSynx::Offset(const CTextPoint& pt) const
{
    const std::size_t n = CCommonSemanticCFHandler::OffsetOf(m_aLineStarts, m_text.size(), pt);
    return n == std::wstring::npos ? m_text.size() : n;
}

CTextPoint CPhpFormatSynx::PointAt(std::size_t nOffset) const
{
    const auto it = std::upper_bound(m_aLineStarts.begin(), m_aLineStarts.end(), nOffset);
    const std::size_t nLine = it == m_aLineStarts.begin() ? 0 : static_cast<std::size_t>(it - m_aLineStarts.begin()) - 1;
    const std::size_t nStart = m_aLineStarts.empty() ? 0 : m_aLineStarts[nLine];
    return CTextPoint(static_cast<int>(nOffset - nStart), static_cast<int>(nLine));
}

std::wstring_view CPhpFormatSynx::TextOf(const CTextPoint& from, const CTextPoint& to) const
{
    const std::size_t a = Offset(from);
    const std::size_t b = Offset(to);
    return a < b ? m_text.substr(a, b - a) : std::wstring_view();
}

CPhpFormatSynx::SToken CPhpFormatSynx::Classify(const SStateRegion& region)
{
    SToken token;
    const ISynRegion* pRegion = region.m_pRegion;
    const std::wstring_view sText = TextOf(region.m_ptStart, region.m_ptEnd);
    // The lexer puts the blanks and the indentation before a token into its region.
    std::size_t nBlanks = 0;
    while (nBlanks < sText.size() && IsFormatBlank(sText[nBlanks]))
        ++nBlanks;
    token.m_ptFirst = CTextPoint(region.m_ptStart.x + static_cast<int>(nBlanks), region.m_ptStart.y);
    if (region.m_ptStart.y != region.m_ptEnd.y && nBlanks == sText.size())
        token.m_ptFirst = region.m_ptStart;
    if (pRegion == m_pKeyword)
    {
        token.m_eKind = EToken::Keyword;
        std::size_t nEnd = sText.size();
        while (nEnd > nBlanks && IsFormatSpace(sText[nEnd - 1]))
            --nEnd;
        for (std::size_t i = nBlanks; i < nEnd; ++i)
            token.m_sWord.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(sText[i]))));
        // A trait and an enum declare a class as "class" does, though the lexer gives their
        // words as plain keywords: their braces follow the class brace option.
        if (token.m_sWord == L"trait" || token.m_sWord == L"enum")
            token.m_eKind = EToken::ClassKeyword;
    }
    else if ((pRegion == m_pOpenBracket || pRegion == m_pCloseBracket) && !sText.empty())
    {
        token.m_eKind = pRegion == m_pOpenBracket ? EToken::Open : EToken::Close;
        token.m_cBracket = sText.back();
    }
    else if (pRegion == m_pEqualMore)
        token.m_eKind = EToken::EqualMore;
    else if (pRegion == m_pComma)
        token.m_eKind = EToken::Comma;
    else if (pRegion == m_pSemicolon)
        token.m_eKind = EToken::Semicolon;
    else if (pRegion == m_pAssign)
        token.m_eKind = EToken::Assign;
    else if (pRegion == m_pStatic)
        token.m_eKind = EToken::Static;
    else if (pRegion == m_pBase && !sText.empty() && sText.back() == L'\n')
        token.m_eKind = EToken::BlankLineEnd;
    else if (pRegion == m_pClassKeyword || pRegion == m_pInterfaceKeyword)
        token.m_eKind = EToken::ClassKeyword;
    else if (pRegion == m_pFunctionKeyword)
        token.m_eKind = EToken::FunctionKeyword;

    // "$a->class", "Foo::class", "$o?->if" and "static::f()": a word after a member operator
    // names a member and begins no construct.
    if (m_bAfterMember && (token.m_eKind == EToken::Keyword || token.m_eKind == EToken::ClassKeyword ||
                           token.m_eKind == EToken::FunctionKeyword || token.m_eKind == EToken::Static))
        token.m_eKind = EToken::Other;
    std::size_t nEnd = sText.size();
    while (nEnd > 0 && IsFormatBlank(sText[nEnd - 1]))
        --nEnd;
    m_bAfterMember = pRegion == m_pArrow || (pRegion == m_pBase && nEnd >= 2 && sText.substr(nEnd - 2, 2) == L"::");
    return token;
}

int CPhpFormatSynx::Create(int nKind, const SToken& token, const SStateRegion& region)
{
    const int nParent = m_aStack.back().second;
    const int nNode = static_cast<int>(m_aTree.size());
    SPhpConstruct construct;
    construct.m_nKind = nKind;
    construct.m_ptStart = token.m_ptFirst;
    construct.m_ptKeywordEnd = region.m_ptEnd;
    construct.m_ptEnd = region.m_ptEnd;
    construct.m_sKeyword = std::wstring(TextOf(token.m_ptFirst, region.m_ptEnd));
    construct.m_nParent = nParent;
    m_aTree.push_back(std::move(construct));
    m_aTree[nParent].m_aChildren.push_back(nNode);
    return nNode;
}

void CPhpFormatSynx::Push(int nNode, int nReturnState)
{
    m_aStack.emplace_back(nReturnState, nNode);
}

void CPhpFormatSynx::Pop()
{
    if (m_aStack.size() > 1)
        m_aStack.pop_back();
}

void CPhpFormatSynx::Erase()
{
    if (m_aStack.size() <= 1)
        return;
    const int nNode = m_aStack.back().second;
    m_aStack.pop_back();
    // The node on the stack top was made after every other node still open, so it is the
    // last child of its parent and the nodes after it are its own.
    std::vector<int>& aSiblings = m_aTree[m_aTree[nNode].m_nParent].m_aChildren;
    if (!aSiblings.empty() && aSiblings.back() == nNode)
        aSiblings.pop_back();
    m_aTree.resize(static_cast<std::size_t>(nNode));
}

void CPhpFormatSynx::AddAssignment(const SStateRegion& region)
{
    const std::wstring_view sRegion = TextOf(region.m_ptStart, region.m_ptEnd);
    const std::size_t nEqual = sRegion.find(L'=');
    if (nEqual == std::wstring_view::npos)
        return;
    const std::size_t nAt = Offset(region.m_ptStart) + nEqual;
    // Back over the blanks, then over the name to the word delimiter before it: a plain
    // variable has its "$" there.
    std::size_t i = nAt;
    while (i > 0 && IsFormatBlank(m_text[i - 1]))
        --i;
    static constexpr std::wstring_view kDelimiters = L"+-*/~`!#$%^&()=|\\[]{}:;<,>.?@\"' \t\n\r\x01";
    while (i > 0 && kDelimiters.find(m_text[i - 1]) == std::wstring_view::npos)
        --i;
    if (i == 0 || m_text[i - 1] != L'$' || i == nAt)
        return;
    const CTextPoint dollar = PointAt(i - 1);
    const CTextPoint equal = PointAt(nAt);
    if (!TopIs(SPhpConstruct::Assignments))
    {
        const int nParent = m_aStack.back().second;
        const int nNode = static_cast<int>(m_aTree.size());
        SPhpConstruct group;
        group.m_nKind = SPhpConstruct::Assignments;
        group.m_ptStart = dollar;
        group.m_nParent = nParent;
        m_aTree.push_back(std::move(group));
        m_aTree[nParent].m_aChildren.push_back(nNode);
        Push(nNode, 0);
    }
    SPhpConstruct& group = Top();
    SPhpElement element;
    element.m_ptStart = dollar;
    element.m_ptKeyEnd = equal;
    group.m_aElements.push_back(element);
    group.m_ptEnd = equal;
}

bool CPhpFormatSynx::OpensShortArray(const SToken& token) const
{
    // What stands before the "[", over blanks and comments: after an operand it is an index
    // ("$a[", "f()[", "$a['k'][", "'abc'[", "FOO["), anywhere else an array ("= [", "( [", ", [",
    // "=> [", "return [").
    std::size_t i = Offset(token.m_ptFirst);
    for (auto it = m_aComments.rbegin();;)
    {
        while (i > 0 && IsFormatSpace(m_text[i - 1]))
            --i;
        while (it != m_aComments.rend() && Offset(it->first) >= i)
            ++it;
        if (it == m_aComments.rend() || Offset(it->second) < i)
            break;
        i = Offset(it->first);
    }
    if (i == 0)
        return true;
    const wchar_t c = m_text[i - 1];
    if (c == L')' || c == L']' || c == L'}' || c == L'\'' || c == L'"' || c == L'`')
        return false;
    auto IsWordChar = [](wchar_t x) { return std::iswalnum(static_cast<wint_t>(x)) || x == L'_' || x >= 0x80; };
    if (!IsWordChar(c))
        return true;
    std::size_t a = i;
    while (a > 0 && IsWordChar(m_text[a - 1]))
        --a;
    if (a > 0 && (m_text[a - 1] == L'$' || m_text[a - 1] == L'>' || m_text[a - 1] == L':'))
        return false; // a variable, a property, a class constant
    std::wstring sWord;
    for (std::size_t k = a; k < i; ++k)
        sWord.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(m_text[k]))));
    // The words after which an expression begins.
    static const wchar_t* const kWords[] = {L"return", L"yield", L"echo", L"print", L"case", L"and", L"or",
                                            L"xor", L"else", L"as", L"throw", L"include", L"include_once",
                                            L"require", L"require_once", L"from"};
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const wchar_t* sz) { return sWord == sz; });
}

void CPhpFormatSynx::OpenShortArray(const SToken& token, const SStateRegion& region, int nReturnState)
{
    Push(Create(SPhpConstruct::Array, token, region), nReturnState);
    Top().m_ptOpen = token.m_ptFirst;
    SPhpElement element;
    element.m_ptStart = region.m_ptEnd;
    Top().m_aElements.push_back(element);
    m_nState = 5;
}

void CPhpFormatSynx::Statement(const SToken& token, const SStateRegion& region)
{
    using K = SPhpConstruct;
    if (TopIs(K::Assignments) && (token.m_eKind == EToken::Keyword || token.m_eKind == EToken::ClassKeyword ||
                                  token.m_eKind == EToken::FunctionKeyword))
        Pop();
    switch (token.m_eKind)
    {
    case EToken::Keyword:
    {
        static const std::pair<const wchar_t*, int> kConditioned[] = {
            {L"if", K::If},       {L"elseif", K::ElseIf},   {L"while", K::While},  {L"for", K::For},
            {L"foreach", K::Foreach}, {L"switch", K::Switch}, {L"catch", K::Catch}};
        static const std::pair<const wchar_t*, int> kBare[] = {{L"else", K::Else}, {L"do", K::Do}, {L"try", K::Try}};
        for (const auto& [szWord, nKind] : kConditioned)
            if (token.m_sWord == szWord)
            {
                Push(Create(nKind, token, region), 0);
                m_nState = 1;
                return;
            }
        for (const auto& [szWord, nKind] : kBare)
            if (token.m_sWord == szWord)
            {
                Push(Create(nKind, token, region), 0);
                m_nState = 3;
                return;
            }
        if (token.m_sWord == L"array")
        {
            Push(Create(K::Array, token, region), 0);
            m_nState = 4;
        }
        else if (token.m_sWord == L"public" || token.m_sWord == L"private" || token.m_sWord == L"protected")
        {
            m_bModifier = true;
            m_ptModifier = token.m_ptFirst;
            m_nState = 12;
        }
        return;
    }
    case EToken::Static:
        m_bModifier = true;
        m_ptModifier = token.m_ptFirst;
        m_nState = 12;
        return;
    case EToken::Assign:
        AddAssignment(region);
        return;
    case EToken::Open:
        if (token.m_cBracket == L'[' && OpensShortArray(token))
        {
            // As "array" does: the group of assignments ends at the "=" before it.
            if (TopIs(K::Assignments))
                Pop();
            OpenShortArray(token, region, 0);
        }
        return;
    case EToken::Close:
        if (token.m_cBracket == L'}' && TopIs(K::Assignments))
            Pop();
        return;
    case EToken::ClassKeyword:
        Push(Create(K::Class, token, region), 0);
        m_nState = 9;
        return;
    case EToken::FunctionKeyword:
    {
        const int nNode = Create(K::Function, token, region);
        if (m_bModifier)
            m_aTree[nNode].m_ptStart = m_ptModifier;
        m_bModifier = false;
        Push(nNode, 0);
        m_nState = 10;
        return;
    }
    default:
        return;
    }
}

void CPhpFormatSynx::Recognise(const SStateRegion& region)
{
    using K = SPhpConstruct;
    const SToken token = Classify(region);
    const EToken e = token.m_eKind;
    const wchar_t c = token.m_cBracket;
    const bool bOpen = e == EToken::Open && c == L'(';
    const bool bClose = e == EToken::Close && c == L')';
    const bool bBrace = e == EToken::Open && c == L'{';
    const bool bSquare = e == EToken::Open && c == L'[';
    // Where the bracket of the region stands: its last character.
    const CTextPoint bracket(std::max(region.m_ptEnd.x - 1, 0), region.m_ptEnd.y);
    switch (m_nState)
    {
    case 0:
        Statement(token, region);
        break;
    case 1: // the condition's "("
        if (bOpen)
        {
            Top().m_ptOpen = bracket;
            m_nDepth = 1;
            m_nState = 2;
        }
        else if (e != EToken::BlankLineEnd)
        {
            Erase();
            m_nState = 11;
        }
        break;
    case 2: // inside the condition
        if (bOpen)
            ++m_nDepth;
        else if (bClose && --m_nDepth == 0)
        {
            Top().m_ptCloseEnd = region.m_ptEnd;
            Top().m_ptEnd = region.m_ptEnd;
            m_nState = 3;
        }
        else if (bBrace)
        {
            Erase();
            m_nState = 11;
        }
        break;
    case 3: // the body's "{", if there is one
        if (bBrace)
        {
            Top().m_ptBrace = bracket;
            Top().m_ptEnd = region.m_ptEnd;
            Pop();
            m_nState = 0;
        }
        else if (e != EToken::BlankLineEnd)
        {
            Pop();
            m_nState = 0;
            Statement(token, region);
        }
        break;
    case 4: // the array's "("
        if (bOpen)
        {
            Top().m_ptOpen = bracket;
            SPhpElement element;
            element.m_ptStart = region.m_ptEnd;
            Top().m_aElements.push_back(element);
            m_nState = 5;
        }
        else if (e != EToken::BlankLineEnd)
        {
            // "array" as a type: back to where the word stood, an element of an enclosing
            // array or a statement.
            const int nReturn = m_aStack.back().first;
            Erase();
            m_nState = nReturn;
        }
        break;
    case 5: // an array's key or plain value
    case 6: // the value after "=>"
        if (m_nState == 5 && e == EToken::EqualMore)
        {
            SPhpElement& element = Top().m_aElements.back();
            element.m_ptKeyEnd = region.m_ptStart;
            element.m_ptArrowEnd = region.m_ptEnd;
            m_nState = 6;
        }
        else if (e == EToken::Comma)
        {
            if (m_nState == 6)
                Top().m_aElements.back().m_ptEnd = region.m_ptEnd;
            SPhpElement element;
            element.m_ptStart = region.m_ptEnd;
            Top().m_aElements.push_back(element);
            m_nState = 5;
        }
        else if (bOpen || (bSquare && !OpensShortArray(token)))
        {
            // A call's arguments or an index: its commas and arrows are none of this array's.
            m_nSavedState = m_nState;
            m_nDepth = 1;
            m_nState = 7;
        }
        else if (bSquare)
            OpenShortArray(token, region, m_nState);
        else if (e == EToken::Keyword && token.m_sWord == L"array")
        {
            Push(Create(K::Array, token, region), m_nState);
            m_nState = 4;
        }
        else if (e == EToken::FunctionKeyword)
        {
            // A closure as an element: its header, and the element goes on after its "{".
            Push(Create(K::Function, token, region), m_nState);
            m_nState = 10;
        }
        else if (e == EToken::Close && c == (Top().m_sKeyword == L"[" ? L']' : L')'))
        {
            SPhpElement& element = Top().m_aElements.back();
            if (m_nState == 5)
                element.m_ptKeyEnd = region.m_ptStart;
            else
                element.m_ptEnd = region.m_ptStart;
            Top().m_ptEnd = region.m_ptEnd;
            m_nState = m_aStack.back().first;
            Pop();
        }
        break;
    case 7: // parentheses or an index inside an element (brackets of both kinds nest in step)
        if (bOpen || bSquare)
            ++m_nDepth;
        else if ((bClose || (e == EToken::Close && c == L']')) && --m_nDepth < 1)
            m_nState = m_nSavedState;
        break;
    case 9:  // a class header
    case 10: // a function header
        if (bBrace)
        {
            Top().m_ptBrace = bracket;
            Top().m_ptEnd = region.m_ptEnd;
            const int nReturn = m_aStack.back().first;
            Pop();
            m_nState = nReturn;
        }
        else if (e == EToken::Semicolon)
        {
            const int nReturn = m_aStack.back().first;
            Erase();
            m_nState = nReturn;
        }
        break;
    case 11: // the rest of a statement
        if (e == EToken::Semicolon)
            m_nState = 0;
        break;
    case 12: // after a modifier
        if (e == EToken::FunctionKeyword)
        {
            m_nState = 0;
            Statement(token, region);
        }
        else if (!(e == EToken::Static || e == EToken::BlankLineEnd ||
                   (e == EToken::Keyword &&
                    (token.m_sWord == L"public" || token.m_sWord == L"private" || token.m_sWord == L"protected"))))
        {
            m_bModifier = false;
            m_nState = 0;
            Statement(token, region);
        }
        break;
    default:
        m_nState = 0;
        break;
    }
}

} // namespace QM::SyntaxParser
