#include "Inspecta/PhpChecker/PhpExpressionParsers.h"

namespace QM::Inspecta
{

namespace
{

// The states of an expression, named by what they wait for.
enum EState : int
{
    kAfterAssign = 0,
    kAfterBareWord = 1,
    kOperand = 2,
    kAfterOperand = 3,
    kAfterArithmetic = 4,
    kAfterOutputInside = 5,
    kAfterOutputStart = 6,
    kAfterOutputParen = 7,
    kSkipArguments = 8,
    kCallArguments = 9,
    kOperandMayContinue = 10,
    kAfterArrow = 11,
    kAfterNumber = 12,
    kAfterExponent = 13,
    kAfterExponentSign = 14,
    kAfterNumberDot = 15,
    kAfterFraction = 16,
    kInString = 17,
    kInBacktick = 18,
    kAfterLeadingDot = 20,
    kAfterArray = 21,
    kArrayElement = 22,
    kAfterParen = 23,
    kAfterCast = 24,
    kAfterParenArray = 25,
    kAfterReturn = 26,
    kAfterBreak = 27,
    kAfterBreakParen = 28,
    kAfterBreakLevel = 29,
    kAfterHeredoc = 30,
    kAfterVariableDollar = 31,
    kAfterDollar = 32,
    kClosure = 33,
    kAfterConstantWord = 34,
    // PHP 8 operators the lexer splits: the second "*" of "**" or "?" of "??" (either may take
    // an "=" of a compound assignment), and the "?" that may begin "??", "?:" or "?->".
    kAfterDoubled = 35,
    kAfterQuestion = 36,
    // The second "." of a "..." (spread, unpacking).
    kAfterTwoDots = 37,
    // An arrow function: "fn", its parameters, what follows them, its return type.
    kAfterFn = 40,
    kFnParameters = 41,
    kAfterFnParameters = 42,
    kFnReturnType = 43,
    // An anonymous class: its head after "new class", its constructor's arguments, its names.
    kClassHead = 45,
    kClassArguments = 46,
    kClassNames = 47,
    // "match": its "(" and the "{" of its arms.
    kAfterMatch = 48,
    kMatchArms = 49,
    // After "yield".
    kAfterYield = 50,
    // After "exit" or "die" at a statement's start.
    kAfterExit = 51,
};

// What the saved state of a nested statement's start records about what runs in it.
enum EBody : int
{
    kClosureBody = 0,
    kClassBody = 1,
};

} // namespace

CExpressionStatementParser::CExpressionStatementParser(CPhpText& text, CParentParser* pParent)
    : CStatementParser(text, pParent), m_closure(text, this)
{
}

bool CExpressionStatementParser::IsOpenAnything() const
{
    return m_s.nIndex > 0 || m_s.nParen != 0 || m_s.nArray != 0 || m_s.nShortArray != 0;
}

int CExpressionStatementParser::IsTerminator(const SStateRegion& region)
{
    return region.m_pRegion == m_k.pSemicolon || region.m_pRegion == m_k.pEnd;
}

int CCaseExpressionParser::IsTerminator(const SStateRegion& region)
{
    return region.m_pRegion == m_k.pSemicolon || IsBaseText(region, L":");
}

int CForExpressionParser::IsTerminator(const SStateRegion& region)
{
    if (region.m_pRegion == m_k.pComma)
        return m_s.nParen == 0 && m_s.nIndex == 0 && m_s.nArray == 0;
    return region.m_pRegion == m_k.pSemicolon || region.m_pRegion == m_k.pEnd;
}

int CForeachConditionParser::IsTerminator(const SStateRegion& region)
{
    return IsKeyword(region, L"as");
}

int CForeachValueParser::IsTerminator(const SStateRegion& region)
{
    // A "=>" inside a destructuring list ("as ['x' => $x]") is the list's own.
    return region.m_pRegion == m_k.pEqualMore && !IsOpenAnything();
}

void CExpressionStatementParser::OnParseBegin(int)
{
    m_nSaved = 0;
    m_s.nState = kAfterAssign;
    m_s.nCall = m_s.nParen = m_s.nIndex = m_s.nShortArray = m_s.nArray = m_s.nElement = 0;
    m_closure.OnParseBegin(0);
}

void CExpressionStatementParser::OnResume()
{
    // A nested statement this expression started has ended: a closure's body, or an anonymous
    // class's body, which the expression itself goes on after.
    if (m_nSaved > 0 && m_aSaved[m_nSaved - 1].nBody == kClassBody)
    {
        RestoreState();
        m_s.nState = m_s.nResume;
        return;
    }
    m_s.nState = kClosure;
    m_closure.OnResume();
}

void CExpressionStatementParser::SaveState()
{
    if (m_nSaved == m_aSaved.size())
        m_aSaved.emplace_back();
    // Assigned into a kept element: its vectors reuse their room.
    m_aSaved[m_nSaved++] = m_s;
}

void CExpressionStatementParser::RestoreState()
{
    if (m_nSaved == 0)
        return;
    m_s = m_aSaved[--m_nSaved];
}

void CExpressionStatementParser::OnChildFinished(const SStateRegion& region, int nReprocess)
{
    RestoreState();
    m_s.nState = m_s.nResume;
    if (nReprocess)
        Process(region);
}

void CExpressionStatementParser::StartChild(const SStateRegion& region, int nFind)
{
    SaveState();
    m_pParent->StartChild(region, nFind);
}

void CExpressionStatementParser::ReportError(int nCode, const SStateRegion& region, int nSkip)
{
    m_pParent->ReportError(nCode, region, nSkip);
}

void CExpressionStatementParser::OpenShortArray()
{
    m_s.aShortArrays.push_back(m_s.nIndex);
    ++m_s.nShortArray;
    ++m_s.nIndex;
    m_s.nElement = 0;
}

void CExpressionStatementParser::StartClosure(const SStateRegion& region, int nResume)
{
    m_s.nResume = nResume;
    m_s.nBody = kClosureBody;
    m_s.nState = kClosure;
    m_closure.IsStart(region);
}

int CExpressionStatementParser::IsStart(const SStateRegion& region)
{
    return StartAt(region, false);
}

int CStaticOperandParser::IsStart(const SStateRegion& region)
{
    return StartAt(region, true);
}

int CExpressionStatementParser::StartAt(const SStateRegion& region, bool bHeredoc)
{
    m_s.nParen = m_s.nIndex = m_s.nBrace = m_s.nCall = m_s.nArray = m_s.nShortArray = 0;
    m_s.aArrays.clear();
    m_s.aShortArrays.clear();
    m_s.aMatches.clear();
    m_s.nYield = 0;
    m_s.bMatchHead = false;
    m_s.bAfterNew = false;
    m_s.bList = false;
    m_s.nBody = kClosureBody;
    const TKind kind = region.m_pRegion;
    if (bHeredoc && IsBaseText(region, L"<<<"))
        return Accept(kAfterHeredoc);
    if (IsOutputKeyword(region))
    {
        m_s.nCall = 0;
        // A statement of its own: what follows is read as an expression (a list of them after
        // "echo"), so that a missing ';' after it shows on the next statement. Inside an
        // expression ("or die(...)") only its brackets count.
        if (kind == m_k.pInclude)
            return Accept(kOperand);
        const std::wstring_view s = Text(region);
        if (EqualsLower(s, L"echo"))
        {
            m_s.bList = true;
            return Accept(kOperand);
        }
        if (EqualsLower(s, L"print"))
            return Accept(kOperand);
        if (EqualsLower(s, L"continue"))
            return Accept(kAfterBreak);
        if (EqualsLower(s, L"exit") || EqualsLower(s, L"die"))
            return Accept(kAfterExit);
        m_s.nState = kAfterOutputStart;
        return 1;
    }
    if (kind == m_k.pFunctionCall || IsCallLikeKeyword(region))
        return Accept(kCallArguments);
    if (kind == m_k.pVarDollar)
        return Accept(kAfterDollar);
    if (m_k.IsVarName(kind))
        return Accept(kOperandMayContinue);
    if (kind == m_k.pNumber)
        return Accept(kAfterNumber);
    if (kind == m_k.pStringBegin)
        return Accept(kInString);
    if (kind == m_k.pBase && m_text.LastChar(region) == L'`')
        return Accept(kInBacktick);
    if (kind == m_k.pKeyword)
    {
        const std::wstring_view s = Text(region);
        if (EqualsLower(s, L"array"))
        {
            ++m_s.nArray;
            return Accept(kAfterArray);
        }
        if (EqualsLower(s, L"return"))
            return Accept(kAfterReturn);
        if (EqualsLower(s, L"break"))
            return Accept(kAfterBreak);
        if (EqualsLower(s, L"yield"))
            return Accept(kAfterYield);
        if (EqualsLower(s, L"fn"))
            return Accept(kAfterFn);
        if (EqualsLower(s, L"match"))
            return Accept(kAfterMatch);
        if (EqualsLower(s, L"__halt_compiler"))
            return Accept(kAfterConstantWord);
        if (IsReservedWord(s))
            return 0;
        return Accept(kAfterOperand);
    }
    if (kind == m_k.pWord || kind == m_k.pStatic)
    {
        if (EqualsLower(Text(region), L"php"))
            return 0;
        return Accept(kAfterBareWord);
    }
    if (IsPrefixOperator(region))
    {
        m_s.bAfterNew = kind == m_k.pNew;
        return Accept(kOperand);
    }
    if (IsBaseText(region, L"$"))
        return Accept(kAfterVariableDollar);
    if (IsBaseText(region, L"\\"))
        return Accept(kOperand);
    if (IsOpen(region, L'('))
    {
        ++m_s.nParen;
        return Accept(kAfterParen);
    }
    if (IsOpen(region, L'['))
    {
        OpenShortArray();
        return Accept(kArrayElement);
    }
    return 0;
}

bool CExpressionStatementParser::IsArithmeticOperator(const SStateRegion& region)
{
    if (region.m_pRegion == m_k.pDot)
        return true;
    if (region.m_pRegion != m_k.pBase)
        return false;
    const std::wstring_view s = Text(region);
    return s == L"+" || s == L"-" || s == L"*" || s == L"/" || s == L"%" || s == L"&" || s == L"|" || s == L"^" ||
           s == L"<<" || s == L">>";
}

bool CExpressionStatementParser::IsBinaryOperator(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pDot)
        return true;
    const std::wstring_view s = Text(region);
    if (kind == m_k.pBase)
        return s == L"||" || s == L"&&" || s == L"==" || s == L"===" || s == L"!=" || s == L"!==" || s == L"<>" ||
               s == L">" || s == L"<" || s == L">=" || s == L"<=" || s == L"?" || s == L":";
    if (kind == m_k.pKeyword || kind == m_k.pWord)
        return EqualsLower(s, L"instanceof") || EqualsLower(s, L"and") || EqualsLower(s, L"or") ||
               EqualsLower(s, L"xor");
    return false;
}

bool CExpressionStatementParser::IsPrefixOperator(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pNew)
        return true;
    const std::wstring_view s = Text(region);
    if (kind == m_k.pBase)
        return s == L"++" || s == L"--" || s == L"!" || s == L"-" || s == L"+" || s == L"~" || s == L"@" || s == L"&";
    return (kind == m_k.pKeyword || kind == m_k.pWord) && EqualsLower(s, L"clone");
}

bool CExpressionStatementParser::IsIncDec(const SStateRegion& region)
{
    return IsBaseText(region, L"++") || IsBaseText(region, L"--");
}

bool CExpressionStatementParser::IsOutputKeyword(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pInclude)
        return true;
    if (kind != m_k.pKeyword && kind != m_k.pWord && kind != m_k.pFunctionCall)
        return false;
    const std::wstring_view s = Text(region);
    return EqualsLower(s, L"exit") || EqualsLower(s, L"echo") || EqualsLower(s, L"print") || EqualsLower(s, L"die") ||
           EqualsLower(s, L"continue");
}

bool CExpressionStatementParser::IsCallLikeKeyword(const SStateRegion& region)
{
    if (region.m_pRegion != m_k.pKeyword)
        return false;
    const std::wstring_view s = Text(region);
    return EqualsLower(s, L"isset") || EqualsLower(s, L"empty") || EqualsLower(s, L"eval") || EqualsLower(s, L"list") ||
           EqualsLower(s, L"unset");
}

bool CExpressionStatementParser::IsCastType(const SStateRegion& region)
{
    if (region.m_pRegion != m_k.pWord && region.m_pRegion != m_k.pKeyword)
        return false;
    const std::wstring_view s = Text(region);
    using namespace std::string_view_literals;
    static constexpr std::wstring_view aTypes[] = {L"int"sv,    L"integer"sv, L"float"sv,   L"double"sv,
                                                   L"real"sv,   L"string"sv,  L"object"sv,  L"array"sv,
                                                   L"bool"sv,   L"boolean"sv, L"binary"sv,  L"unset"sv};
    for (const std::wstring_view t : aTypes)
        if (EqualsLower(s, t))
            return true;
    return false;
}

bool CExpressionStatementParser::AtMatchLevel() const
{
    if (m_s.aMatches.empty())
        return false;
    const SMatch& m = m_s.aMatches.back();
    return m.nBrace == m_s.nBrace && m.nParen == m_s.nParen && m.nIndex == m_s.nIndex &&
           m.nArrays == m_s.nArray + m_s.nShortArray;
}

int CExpressionStatementParser::Process(const SStateRegion& region)
{
    const bool bIgnorable = IsIgnorable(region);
    // Whether the region before the one now stepped was "new" (of "new class").
    const bool bNew = region.m_pRegion == m_k.pNew;
    Step(region);
    if (!bIgnorable)
        m_s.bAfterNew = bNew;
    return 0;
}

void CExpressionStatementParser::Step(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    switch (m_s.nState)
    {
    case kAfterAssign:
        if (kind == m_k.pKeyword && EqualsLower(Text(region), L"array"))
        {
            ++m_s.nArray;
            m_s.nState = kAfterArray;
        }
        else if (IsOpen(region, L'['))
        {
            OpenShortArray();
            m_s.nState = kArrayElement;
        }
        else
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterBareWord:
        if (IsBaseText(region, L":"))
            FinishExpression(region);
        // "static function" and "static fn" at a statement's start.
        else if (kind == m_k.pFunctionKeyword)
            StartClosure(region, kAfterOperand);
        else if (kind == m_k.pKeyword && EqualsLower(Text(region), L"fn"))
            m_s.nState = kAfterFn;
        else
        {
            m_s.nState = kOperandMayContinue;
            OperandStep(region);
        }
        return;
    case kOperand:
        Operand(region);
        return;
    case kAfterOperand:
        AfterOperand(region);
        return;
    case kAfterArithmetic:
        if (kind == m_k.pAssign)
            m_s.nState = kAfterAssign;
        else if (IsBaseText(region, L"*"))
            m_s.nState = kAfterDoubled;
        else
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterDoubled:
        // "**=" and "??=" arrive as two operator halves and an "=".
        if (kind == m_k.pAssign)
            m_s.nState = kAfterAssign;
        else
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterQuestion:
        if (IsBaseText(region, L"?"))
            m_s.nState = kAfterDoubled;
        else if (kind == m_k.pArrow)
            m_s.nState = kAfterArrow; // "?->"
        else if (IsBaseText(region, L":"))
            m_s.nState = kOperand; // "?:"
        else
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterOutputInside:
        if (IsOpen(region, L'('))
            m_s.nState = kAfterOutputParen;
        else if (!IsIgnorable(region))
        {
            m_s.nSkip = 1;
            m_s.nState = kSkipArguments;
            Step(region);
        }
        return;
    case kAfterOutputStart:
        if (!IsIgnorable(region))
        {
            m_s.nSkip = 1;
            m_s.nState = kSkipArguments;
            Step(region);
        }
        return;
    case kAfterOutputParen:
        if (IsCastType(region))
        {
            ++m_s.nParen;
            m_s.nState = kAfterCast;
        }
        else if (!IsIgnorable(region))
        {
            ++m_s.nCall;
            m_s.nState = kCallArguments;
            Step(region);
        }
        return;
    case kSkipArguments:
        if (IsTerminator(region))
        {
            if (IsOpenAnything())
                Fail(101, region);
            else
                FinishExpression(region);
        }
        else if (IsOpen(region, L'('))
            ++m_s.nSkip;
        else if (IsClose(region, L')'))
        {
            if (--m_s.nSkip == 0)
            {
                m_s.nState = kOperandMayContinue;
                OperandStep(region);
            }
        }
        return;
    case kCallArguments:
    {
        if (IsOpen(region, L'('))
            ++m_s.nCall;
        else if (IsClose(region, L')'))
        {
            if (--m_s.nCall == 0)
            {
                m_s.nState = m_s.bMatchHead ? kMatchArms : kOperandMayContinue;
                m_s.bMatchHead = false;
            }
        }
        else if (kind == m_k.pFunctionKeyword && m_s.nNotArrow)
        {
            m_s.nNotArrow = 1;
            StartClosure(region, kCallArguments);
            return;
        }
        // An anonymous class in an argument: its body holds statements of its own.
        else if (kind == m_k.pClassKeyword && m_s.bAfterNew)
        {
            m_s.nResume = kCallArguments;
            m_s.nState = kClassHead;
        }
        else if (kind == m_k.pSemicolon)
        {
            Fail(101, region);
            return;
        }
        if (!IsIgnorable(region))
            m_s.nNotArrow = kind != m_k.pArrow;
        return;
    }
    case kOperandMayContinue:
        OperandStep(region);
        return;
    case kAfterArrow:
        if (kind == m_k.pFunctionCall)
        {
            m_s.nCall = 0;
            m_s.nState = kCallArguments;
        }
        else if (kind == m_k.pWord || kind == m_k.pKeyword || kind == m_k.pClassKeyword ||
                 kind == m_k.pInterfaceKeyword || kind == m_k.pFunctionKeyword || kind == m_k.pNew ||
                 kind == m_k.pStatic || kind == m_k.pVarKeyword || m_k.IsVarName(kind))
            m_s.nState = kOperandMayContinue;
        else if (kind == m_k.pVarDollar)
        {
        }
        else if (IsOpen(region, L'{'))
        {
            ++m_s.nBrace;
            m_s.nState = kOperand;
        }
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kAfterNumber:
        if (kind == m_k.pDot)
            m_s.nState = kAfterNumberDot;
        else if (kind == m_k.pWord)
        {
            const std::wstring_view s = Text(region);
            if (EqualsLower(s, L"e"))
                m_s.nState = kAfterExponent;
            else if (!s.empty() && (s[0] == L'e' || s[0] == L'E'))
            {
                for (std::size_t i = 1; i < s.size(); ++i)
                    if (s[i] < L'0' || s[i] > L'9')
                    {
                        Fail(101, region);
                        return;
                    }
                m_s.nState = kAfterOperand;
            }
        }
        else
        {
            m_s.nState = kAfterOperand;
            AfterOperand(region);
        }
        return;
    case kAfterExponent:
        if (IsBaseText(region, L"+") || IsBaseText(region, L"-"))
            m_s.nState = kAfterExponentSign;
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kAfterExponentSign:
        if (IsIgnorable(region))
            return;
        if (kind == m_k.pNumber)
            m_s.nState = kAfterOperand;
        else
            Fail(101, region);
        return;
    case kAfterNumberDot:
        if (kind == m_k.pNumber)
            m_s.nState = kAfterFraction;
        else if (!IsIgnorable(region))
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterFraction:
        if (kind == m_k.pWord && EqualsLower(Text(region), L"e"))
            m_s.nState = kAfterExponent;
        else
        {
            m_s.nState = kAfterOperand;
            AfterOperand(region);
        }
        return;
    case kInString:
        if (kind == m_k.pStringEnd)
            m_s.nState = kAfterOperand;
        return;
    case kInBacktick:
        if (kind == m_k.pBase && m_text.LastChar(region) == L'`')
            m_s.nState = kAfterOperand;
        return;
    case kAfterLeadingDot:
        if (kind == m_k.pNumber)
            m_s.nState = kAfterOperand;
        else if (kind == m_k.pStringBegin)
            m_s.nState = kInString;
        else if (kind == m_k.pDot)
            m_s.nState = kAfterTwoDots;
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kAfterTwoDots:
        if (kind == m_k.pDot)
            m_s.nState = kOperand; // "...": what it spreads follows
        else
            Fail(101, region);
        return;
    case kAfterArray:
        if (IsOpen(region, L'('))
        {
            m_s.aArrays.push_back(m_s.nParen);
            ++m_s.nParen;
            m_s.nElement = 0;
            m_s.nState = kArrayElement;
        }
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kArrayElement:
        if (IsClose(region, L')'))
        {
            --m_s.nParen;
            if (m_s.nArray < 1)
                Fail(101, region);
            else
            {
                m_s.aArrays.pop_back();
                --m_s.nArray;
                m_s.nElement = 1;
                m_s.nState = kAfterOperand;
            }
        }
        else if (IsClose(region, L']'))
        {
            --m_s.nIndex;
            if (m_s.nShortArray < 1)
                Fail(101, region);
            else
            {
                m_s.aShortArrays.pop_back();
                --m_s.nShortArray;
                m_s.nElement = 1;
                m_s.nState = kAfterOperand;
            }
        }
        else if (!IsIgnorable(region))
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterParen:
        if ((kind == m_k.pWord || kind == m_k.pKeyword) && EqualsLower(Text(region), L"array"))
            m_s.nState = kAfterParenArray;
        else if (IsCastType(region))
            m_s.nState = kAfterCast;
        else if (!IsIgnorable(region))
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterCast:
        if (IsClose(region, L')'))
        {
            --m_s.nParen;
            m_s.nState = kOperand;
        }
        else if (!IsIgnorable(region))
        {
            m_s.nState = kAfterOperand;
            AfterOperand(region);
        }
        return;
    case kAfterParenArray:
        if (IsClose(region, L')'))
        {
            --m_s.nParen;
            m_s.nState = kOperand;
        }
        else if (IsOpen(region, L'('))
        {
            ++m_s.nArray;
            m_s.nElement = 0;
            m_s.aArrays.push_back(m_s.nParen);
            ++m_s.nParen;
            m_s.nState = kArrayElement;
        }
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kAfterReturn:
        if (kind == m_k.pSemicolon)
            FinishExpression(region);
        else if (!IsIgnorable(region))
        {
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    case kAfterBreak:
        if (kind == m_k.pNumber)
            m_s.nState = kAfterBreakLevel;
        else if (IsIgnorable(region))
        {
        }
        else if (kind == m_k.pSemicolon)
            FinishExpression(region);
        else if (IsOpen(region, L'('))
            m_s.nState = kAfterBreakParen;
        else
            Fail(102, region);
        return;
    case kAfterBreakParen:
        if (kind == m_k.pSemicolon)
            Fail(101, region);
        else if (IsClose(region, L')'))
            m_s.nState = kAfterBreakLevel;
        return;
    case kAfterBreakLevel:
        if (IsIgnorable(region))
            return;
        if (kind == m_k.pSemicolon)
            FinishExpression(region);
        else
            Fail(102, region);
        return;
    case kAfterHeredoc:
        if (kind == m_k.pStream)
            m_s.nState = kAfterOperand;
        else
            Fail(102, region);
        return;
    case kAfterVariableDollar:
        if (IsOpen(region, L'{'))
        {
            ++m_s.nBrace;
            m_s.nState = kOperand;
        }
        else if (IsBaseText(region, L"$"))
        {
        }
        else if (m_k.IsVarName(kind))
            m_s.nState = kAfterDollar;
        else
            Fail(101, region);
        return;
    case kAfterDollar:
        if (m_k.IsVarName(kind))
            m_s.nState = kOperandMayContinue;
        else
            Fail(101, region);
        return;
    case kClosure:
        m_closure.Process(region);
        return;
    case kAfterConstantWord:
        if (IsOpen(region, L'('))
        {
            ++m_s.nCall;
            m_s.nState = kCallArguments;
        }
        else if (IsOpen(region, L'['))
        {
            m_s.nState = kOperandMayContinue;
            OperandStep(region);
        }
        else if (IsBaseText(region, L"\\"))
            m_s.nState = kOperand;
        // "static function" and "static fn" inside an expression.
        else if (kind == m_k.pFunctionKeyword)
            StartClosure(region, kAfterOperand);
        else if (kind == m_k.pKeyword && EqualsLower(Text(region), L"fn"))
            m_s.nState = kAfterFn;
        else if (!IsIgnorable(region))
        {
            m_s.nState = kAfterOperand;
            AfterOperand(region);
        }
        return;
    case kAfterFn:
        if (IsOpen(region, L'('))
        {
            m_s.nFnParen = 1;
            m_s.nState = kFnParameters;
        }
        else if (!IsIgnorable(region) && !IsBaseText(region, L"&"))
            Fail(101, region);
        return;
    case kFnParameters:
        BracketedStep(region, kAfterFnParameters);
        return;
    case kAfterFnParameters:
        if (kind == m_k.pEqualMore)
            m_s.nState = kOperand; // the body is the rest of the expression
        else if (IsBaseText(region, L":"))
            m_s.nState = kFnReturnType;
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kFnReturnType:
        if (kind == m_k.pEqualMore)
            m_s.nState = kOperand;
        else if (kind == m_k.pSemicolon)
            Fail(101, region);
        return;
    case kClassHead:
        if (IsOpen(region, L'('))
        {
            m_s.nFnParen = 1;
            m_s.nState = kClassArguments;
        }
        else if (kind == m_k.pClassExtends || IsKeyword(region, L"extends") || IsKeyword(region, L"implements"))
            m_s.nState = kClassNames;
        else if (IsOpen(region, L'{'))
            StartClassBody(region);
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kClassArguments:
        BracketedStep(region, kClassHead);
        return;
    case kClassNames:
        if (IsOpen(region, L'{'))
            StartClassBody(region);
        else if (kind == m_k.pWord || kind == m_k.pComma || IsBaseText(region, L"\\") ||
                 (kind == m_k.pKeyword && (IsKeyword(region, L"implements") || !IsReservedWord(Text(region)))))
        {
        }
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kAfterMatch:
        if (IsOpen(region, L'('))
        {
            m_s.nCall = 1;
            m_s.bMatchHead = true;
            m_s.nState = kCallArguments;
        }
        else if (!IsIgnorable(region))
        {
            // A constant or function of that name (older code).
            m_s.nState = kAfterConstantWord;
            Step(region);
        }
        return;
    case kMatchArms:
        if (IsOpen(region, L'{'))
        {
            ++m_s.nBrace;
            m_s.aMatches.push_back(SMatch{m_s.nBrace, m_s.nParen, m_s.nIndex, m_s.nArray + m_s.nShortArray});
            m_s.nState = kOperand;
        }
        else if (!IsIgnorable(region))
            Fail(101, region);
        return;
    case kAfterExit:
        if (IsIgnorable(region))
            return;
        if (IsOpen(region, L'('))
        {
            m_s.nState = kCallArguments;
            Step(region);
        }
        else
        {
            m_s.nState = kAfterOperand;
            AfterOperand(region);
        }
        return;
    case kAfterYield:
        if (IsIgnorable(region))
            return;
        if (kind == m_k.pWord && EqualsLower(Text(region), L"from"))
            m_s.nState = kOperand;
        else if (IsTerminator(region) || IsClose(region, L')') || IsClose(region, L']') || kind == m_k.pComma)
        {
            // A bare "yield".
            m_s.nState = kAfterOperand;
            AfterOperand(region);
        }
        else
        {
            // "yield $key => $value": one "=>" of its own.
            m_s.nYield = m_s.nParen + 1;
            m_s.nState = kOperand;
            Operand(region);
        }
        return;
    default:
        return;
    }
}

void CExpressionStatementParser::BracketedStep(const SStateRegion& region, int nNext)
{
    if (IsOpen(region, L'('))
        ++m_s.nFnParen;
    else if (IsClose(region, L')'))
    {
        if (--m_s.nFnParen == 0)
            m_s.nState = nNext;
    }
    else if (region.m_pRegion == m_k.pSemicolon)
        Fail(101, region);
}

void CExpressionStatementParser::StartClassBody(const SStateRegion& region)
{
    // The body is a block of its own; the expression goes on after its "}".
    m_s.nBody = kClassBody;
    StartChild(region, 1);
}

void CExpressionStatementParser::Operand(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (kind == m_k.pVarDollar)
        return;
    if (IsOutputKeyword(region))
    {
        m_s.nCall = 0;
        m_s.nState = kAfterOutputInside;
        return;
    }
    if (kind == m_k.pFunctionCall || IsCallLikeKeyword(region))
    {
        m_s.nCall = 0;
        m_s.nState = kCallArguments;
        return;
    }
    if (m_k.IsVarName(kind))
        m_s.nState = kOperandMayContinue;
    else if (kind == m_k.pNumber)
        m_s.nState = kAfterNumber;
    else if (kind == m_k.pStringBegin)
        m_s.nState = kInString;
    else if (kind == m_k.pBase && m_text.LastChar(region) == L'`')
        m_s.nState = kInBacktick;
    else if (IsClose(region, L']'))
    {
        --m_s.nIndex;
        m_s.nState = kOperandMayContinue;
    }
    else if (IsClose(region, L'}') && AtMatchLevel())
    {
        // A trailing comma before the end of a "match".
        m_s.aMatches.pop_back();
        --m_s.nBrace;
        m_s.nState = kOperandMayContinue;
    }
    else if (IsOpen(region, L'('))
    {
        ++m_s.nParen;
        m_s.nState = kAfterParen;
    }
    else if (IsOpen(region, L'{'))
        ++m_s.nBrace;
    else if (IsOpen(region, L'['))
    {
        OpenShortArray();
        m_s.nState = kArrayElement;
    }
    else if (IsPrefixOperator(region))
    {
    }
    else if (kind == m_k.pKeyword)
    {
        const std::wstring_view s = Text(region);
        if (EqualsLower(s, L"array"))
        {
            ++m_s.nArray;
            m_s.nState = kAfterArray;
        }
        else if (EqualsLower(s, L"fn"))
            m_s.nState = kAfterFn;
        else if (EqualsLower(s, L"match"))
            m_s.nState = kAfterMatch;
        else if (EqualsLower(s, L"yield"))
            m_s.nState = kAfterYield;
        else if (EqualsLower(s, L"throw") || EqualsLower(s, L"namespace"))
        {
            // "throw" is an expression since PHP 8: what it throws follows. "namespace\f()"
            // names f in the current namespace: its "\" and name follow.
        }
        else if (EqualsLower(s, L"default") && AtMatchLevel())
            m_s.nState = kAfterOperand;
        else if (!IsReservedWord(s))
            m_s.nState = kAfterConstantWord;
        else
            Fail(101, region);
    }
    else if (kind == m_k.pClassKeyword && m_s.bAfterNew)
    {
        m_s.nResume = kAfterOperand;
        m_s.nState = kClassHead;
    }
    else if (kind == m_k.pWord || kind == m_k.pStatic || kind == m_k.pClassKeyword)
        m_s.nState = kAfterConstantWord;
    else if (kind == m_k.pBase)
    {
        const std::wstring_view s = Text(region);
        if (s == L"<<<")
            m_s.nState = kAfterHeredoc;
        else if (s == L"$")
            m_s.nState = kAfterVariableDollar;
        // Anything else (a "\" of a qualified name, the second half of a split operator): stay.
    }
    else if (kind == m_k.pFunctionKeyword)
        StartClosure(region, kAfterOperand);
    else if (kind == m_k.pDot)
        m_s.nState = kAfterLeadingDot;
    else if (!IsIgnorable(region))
        Fail(101, region);
}

void CExpressionStatementParser::AfterOperand(const SStateRegion& region)
{
    if (IsArithmeticOperator(region))
    {
        m_s.nState = kAfterArithmetic;
        return;
    }
    if (IsTerminator(region))
    {
        if (IsOpenAnything())
            Fail(101, region);
        else
            FinishExpression(region);
        return;
    }
    if (IsBaseText(region, L"?"))
    {
        m_s.nState = kAfterQuestion;
        return;
    }
    if (IsBinaryOperator(region))
    {
        m_s.nState = kOperand;
        return;
    }
    ContinueAfterOperand(region);
}

void CExpressionStatementParser::ContinueAfterOperand(const SStateRegion& region)
{
    const TKind kind = region.m_pRegion;
    if (IsBaseText(region, L"::"))
    {
        m_s.nState = kOperand;
        return;
    }
    // The expressions of an "echo".
    if (kind == m_k.pComma && m_s.bList && !IsOpenAnything() && m_s.nBrace == 0 && m_s.aMatches.empty())
    {
        m_s.nState = kOperand;
        return;
    }
    // The arms of a "match": conditions and results at its own depth.
    if ((kind == m_k.pComma || kind == m_k.pEqualMore) && AtMatchLevel())
    {
        m_s.nState = kOperand;
        return;
    }
    if (kind == m_k.pComma && (m_s.nArray > 0 || m_s.nShortArray > 0))
    {
        m_s.nElement = 0;
        m_s.nState = kArrayElement;
        return;
    }
    if (kind == m_k.pEqualMore && (m_s.nArray >= 1 || m_s.nShortArray >= 1))
    {
        if (m_s.nElement == 0)
        {
            m_s.nElement = 1;
            m_s.nState = kOperand;
        }
        else
            Fail(101, region);
        return;
    }
    if (kind == m_k.pEqualMore && m_s.nYield == m_s.nParen + 1)
    {
        m_s.nYield = 0;
        m_s.nState = kOperand;
        return;
    }
    if (IsClose(region, L']'))
    {
        const int nBefore = m_s.nIndex--;
        if (!m_s.aShortArrays.empty() && nBefore == m_s.aShortArrays.back() + 1)
        {
            m_s.aShortArrays.pop_back();
            --m_s.nShortArray;
            m_s.nElement = 1;
        }
        m_s.nState = kOperandMayContinue;
        return;
    }
    if (IsClose(region, L')'))
    {
        const int nBefore = m_s.nParen--;
        m_s.nState = kOperandMayContinue;
        if (!m_s.aArrays.empty() && nBefore == m_s.aArrays.back() + 1)
        {
            m_s.aArrays.pop_back();
            --m_s.nArray;
            m_s.nElement = 1;
        }
        if (m_s.nParen < 0)
        {
            // The ")" closes a bracket of the owner (an "if" condition).
            m_s.nParen = 0;
            FinishExpression(region);
        }
        return;
    }
    if (IsClose(region, L'}'))
    {
        if (m_s.nBrace > 0)
        {
            if (!m_s.aMatches.empty() && m_s.aMatches.back().nBrace == m_s.nBrace)
                m_s.aMatches.pop_back();
            --m_s.nBrace;
            m_s.nState = kOperandMayContinue;
        }
        else
            Fail(102, region);
        return;
    }
    if (kind == m_k.pAssign)
    {
        m_s.nState = kAfterAssign;
        return;
    }
    if (IsBaseText(region, L"\\"))
    {
        m_s.nState = kOperand;
        return;
    }
    if (IsIgnorable(region))
        return;
    Fail(102, region);
}

void COperandParser::AfterOperand(const SStateRegion& region)
{
    if (IsBaseText(region, L"::"))
    {
        m_s.nState = kOperand;
        return;
    }
    if (m_s.nParen != 0 || m_s.nIndex != 0 || m_s.nArray != 0)
    {
        CExpressionStatementParser::AfterOperand(region);
        return;
    }
    FinishExpression(region);
}

void CStaticOperandParser::AfterOperand(const SStateRegion& region)
{
    if (region.m_pRegion == m_k.pComma && !IsOpenAnything() && m_s.nBrace == 0 && !AtMatchLevel())
        FinishExpression(region);
    else
        CExpressionStatementParser::AfterOperand(region);
}

void CStaticOperandParser::OperandStep(const SStateRegion& region)
{
    CExpressionStatementParser::OperandStep(region);
}

void CExpressionStatementParser::OperandStep(const SStateRegion& region)
{
    if (region.m_pRegion == m_k.pArrow)
        m_s.nState = kAfterArrow;
    else if (IsOpen(region, L'['))
    {
        ++m_s.nIndex;
        m_s.nState = kOperand;
    }
    else if (IsOpen(region, L'('))
    {
        m_s.nState = kCallArguments;
        Step(region);
    }
    else if (IsOpen(region, L'{'))
    {
        ++m_s.nBrace;
        m_s.nState = kOperand;
    }
    else if (IsIgnorable(region))
    {
    }
    else
    {
        m_s.nState = kAfterOperand;
        if (!IsIncDec(region))
            AfterOperand(region);
    }
}

void COperandParser::OperandStep(const SStateRegion& region)
{
    if (region.m_pRegion == m_k.pArrow)
        m_s.nState = kAfterArrow;
    else if (IsOpen(region, L'['))
    {
        ++m_s.nIndex;
        m_s.nState = kOperand;
    }
    else
    {
        m_s.nState = kAfterOperand;
        if (!IsIncDec(region))
            AfterOperand(region);
    }
}

} // namespace QM::Inspecta
