#include "Synx/Components/State/PhpStates.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/CharClass.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/CSSFamilySystem.h"
#include "Synx/Components/State/PhpTokens.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>
#include <utility>

namespace QM::SyntaxParser
{

using namespace std::string_view_literals;

using namespace PhpTokens;

CState* CPhpState::FindNextState(const CToken& token)
{
    if (m_bPassesOn && IsAsBuilt())
    {
        CState* pNext = PassOn(token, m_pPassOnRegion);
        pNext->OnActivate();
        return pNext;
    }
    if (m_pContextHeir)
        m_pContextHeir->SetContext(GetContext());
    // Most tokens of a doc comment or a string are its text: the other rules
    // would refuse them one by one.
    const auto nKind = static_cast<unsigned>(token.GetType());
    const std::vector<CStateRuleBase*>& aRules = GetRules();
    if (nKind < 32 && aRules.size() == m_nTextRules && !CloserBegun() &&
        ((m_nTextKinds >> nKind & 1u) || (nKind == TokenPunct && m_nTextRules != 0 && IsPunctText(token))))
    {
        if (m_bTextGrows)
        {
            m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
            OnActivate();
            return this;
        }
        if (CState* pNext = aRules.back()->Apply(token))
        {
            pNext->OnActivate();
            return pNext;
        }
    }
    return CState::FindNextState(token);
}

void CPhpState::SetTextKinds(std::uint32_t nNotText, const CComposeRuleOut* pCloser)
{
    constexpr std::uint32_t kAllKinds = (1u << (TokenCSSIdent + 1)) - 1;
    m_nTextKinds = kAllKinds & ~nNotText;
    m_nTextRules = GetRules().size();
    m_pTextCloser = pCloser;
    const auto* pLast = m_nTextRules ? dynamic_cast<const CSimpleRule*>(GetRules().back()) : nullptr;
    m_bTextGrows = pLast && typeid(*pLast) == typeid(CSimpleRule) && pLast->GetState() == this &&
                   pLast->GetComparer() && typeid(*pLast->GetComparer()) == typeid(CAllTokenComparer) &&
                   !pLast->GetRegion(0) && !pLast->GetRegion(1);
    m_bMayRunText = m_bTextGrows;
    m_bRunKnown = false;
}

const STextRun* CPhpState::GetTextRun(wchar_t chNever)
{
    // The conditions of FindNextState's text path, for every token of the run.
    if (!m_bTextGrows || m_pContextHeir || GetRules().size() != m_nTextRules || CloserBegun())
        return nullptr;
    if (!m_bRunKnown || m_chRunNever != chNever)
        LearnTextRun(chNever);
    return m_bRunAble ? &m_run : nullptr;
}

void CPhpState::LearnTextRun(wchar_t chNever)
{
    m_bRunKnown = true;
    m_chRunNever = chNever;
    m_run = STextRun();
    LearnPunctText();
    const auto bText = [&](int nKind) { return (m_nTextKinds >> nKind & 1u) != 0; };
    const auto bPunctText = [&](std::size_t c)
    { return bText(TokenPunct) || (m_nTextRules != 0 && ((m_aPunctText[c / 64] >> (c % 64)) & 1)); };
    const bool bNames = bText(TokenIdent) && bText(TokenWord) && bText(TokenXmlName) && bText(TokenCSSIdent);
    for (std::size_t c = 0; c < 0x80; ++c)
    {
        const auto ch = static_cast<wchar_t>(c);
        bool bIn = false;
        // The kind of the token the character begins, by the classes' order: a name of the
        // identifier class armed (of any kind) or a word for a letter; a name or punctuation
        // for the characters names of some kind begin with.
        if (Chars::IsAsciiAlpha(ch))
            bIn = bNames;
        else if (ch == L'_' || ch == L'-' || ch == L'.' || ch == L':')
            bIn = bNames && bPunctText(c);
        else if (Chars::IsAsciiDigit(ch))
            bIn = bText(TokenDigit);
        else if (ch == L' ' || ch == L'\t')
            // Never handed on: it becomes the lead of the token after it.
            bIn = true;
        else if (ch == L'\r' || ch == L'\n')
            bIn = bText(TokenLineBreak);
        else if (Chars::IsPunct(ch))
            bIn = bPunctText(c);
        else
            bIn = bText(TokenLeastChars);
        if (bIn && ch != chNever)
            m_run.aAscii[c / 64] |= std::uint64_t(1) << (c % 64);
    }
    m_run.bOtherNames = bNames && bText(TokenDigit);
    // What a word, an identifier (of any kind), a number or a blank may go on with.
    m_bRunAble = true;
    for (wchar_t ch : std::wstring_view(L"_.-: \t"))
        m_bRunAble = m_bRunAble && m_run.Has(ch);
    for (wchar_t ch = 0; ch < 0x80; ++ch)
        if (Chars::IsAsciiAlpha(ch) || Chars::IsAsciiDigit(ch))
            m_bRunAble = m_bRunAble && m_run.Has(ch);
}

namespace
{

// Marks the one-character punctuation texts the comparer may match (a null one matches
// nothing); false when that cannot be told (a comparer that may match any punctuation).
bool MarkPunct(const CTokenComparer* pComparer, std::array<std::uint64_t, 2>& aAnswered)
{
    if (!pComparer)
        return true;
    const std::type_info& type = typeid(*pComparer);
    if (type == typeid(CIdentComparer))
        return true;
    if (type != typeid(CTokenComparer) && type != typeid(CTokenComparerNoSpace) &&
        type != typeid(CTokenComparerNoCase))
        return false;
    if (pComparer->GetKind() != TokenPunct)
        return true;
    const std::wstring& sText = pComparer->GetText();
    if (sText.empty())
        return false;
    // Punctuation has no case; a longer text never matches one character.
    if (sText.size() == 1 && sText[0] >= 0 && sText[0] < 128)
        aAnswered[std::size_t(sText[0]) / 64] |= std::uint64_t(1) << (std::size_t(sText[0]) % 64);
    return true;
}

// Marks what the rule may answer among those texts, for the rules whose answer is their
// comparer's (or their entered state's entry test's) before anything else; false for any other.
bool MarkPunct(const CStateRuleBase* pRule, std::array<std::uint64_t, 2>& aAnswered)
{
    const std::type_info& type = typeid(*pRule);
    if (type == typeid(CComposeRuleOut) || type == typeid(CComposeRuleOutToFixedState))
        // Before its first step has matched (the only time text is looked for).
        return MarkPunct(static_cast<const CComposeRuleOut*>(pRule)->GetFirstComparer(), aAnswered);
    if (type == typeid(CEnterRule) || type == typeid(CEnterAddSecondTokenRule) || type == typeid(CEnterOneRegionRule))
    {
        // Every PHP state's entry test begins with its entry comparers.
        const auto* pTarget = dynamic_cast<const CPhpState*>(static_cast<const CEnterRule*>(pRule)->GetEnteredState());
        if (!pTarget)
            return false;
        for (const CTokenComparer* pComparer : pTarget->GetEnterTokens())
            if (!MarkPunct(pComparer, aAnswered))
                return false;
        return true;
    }
    if (type == typeid(CSimpleRule) || type == typeid(CSimpleRule1) || type == typeid(CSimpleNoTokenRule) ||
        type == typeid(COutRule) || type == typeid(COneRegionOutRule) || type == typeid(COutRuleNoRegion) ||
        type == typeid(CPhpOutRule) || type == typeid(CPhpOutRule1))
        return MarkPunct(static_cast<const CSimpleRule*>(pRule)->GetComparer(), aAnswered);
    return false;
}

} // namespace

void CPhpState::LearnPunctText()
{
    if (m_bPunctKnown)
        return;
    m_bPunctKnown = true;
    std::array<std::uint64_t, 2> aAnswered{};
    const std::vector<CStateRuleBase*>& aRules = GetRules();
    bool bRead = true;
    for (std::size_t i = 0; bRead && i + 1 < aRules.size(); ++i)
        bRead = MarkPunct(aRules[i], aAnswered);
    if (bRead)
        m_aPunctText = {~aAnswered[0], ~aAnswered[1]};
}

bool CPhpState::IsPunctText(const CToken& token)
{
    LearnPunctText();
    const std::wstring_view sText = token.GetText();
    if (sText.size() != 1 || sText[0] < 0 || sText[0] >= 128)
        return false;
    const auto c = std::size_t(sText[0]);
    return (m_aPunctText[c / 64] >> (c % 64)) & 1;
}

CRuleList CPhpState::Rules()
{
    return CRuleList(this, m_pSys->GetRegionMaker());
}

namespace
{

[[noreturn, gnu::cold, gnu::noinline]] void ThrowNoParent(int nLine)
{
    throw QM::Base::CCriticalError(std::string("pState->GetParentState()"), nLine, __FILE__);
}

// The parent a rule leaves for; a missing parent is a fault in how the system was built. (In line:
// most states of code leave for their parent at their second token.)
[[gnu::always_inline]] inline CState* ParentToLeaveFor(CState& state)
{
    CState* pParent = state.GetParentState();
    if (!pParent) [[unlikely]]
        ThrowNoParent(__LINE__);
    return pParent;
}

} // namespace

// The moves of the closer's rule (CComposeRuleOut with its two steps) for the same regions.
CState* CPhpState::AskBlockCloser(const CToken& token, ISynRegion* pText, ISynRegion* pCloser)
{
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    if (m_nCloserStep == 0)
    {
        if (!IsChar(token, L'*'))
            return nullptr;
        pMaker->ExtendSecondRegion(token);
        m_nCloserStep = 1;
        return this;
    }
    if (IsGlued(token, L'/'))
    {
        pMaker->ExtendSecondRegion(token);
        pMaker->CloseRegions(pText, pCloser, GetContext());
        m_nCloserStep = 0;
        return ParentToLeaveFor(*this);
    }
    if (IsChar(token, L'*'))
    {
        // "* *": the closer begins again at this "*". The one held goes back to the text and the
        // second record begins where this token's whitespace began, so "* */" keeps " */" together.
        const QM::Base::CTextPoint ptNext = token.GetLeadPos();
        const QM::Base::CTextPoint ptStart = pMaker->GetSecondRegion().m_ptStart;
        const int nShift = ptNext.y == ptStart.y && ptNext.x > ptStart.x ? ptNext.x - ptStart.x : 1;
        pMaker->MergeSecondRegion(nShift);
        return this;
    }
    m_nCloserStep = 0;
    pMaker->MergeSecondRegion(0);
    return nullptr;
}

void CPhpState::ResetRules()
{
    m_nCloserStep = 0;
    CState::ResetRules();
}

CState* CPhpState::LeaveAs(const CToken& token, ISynRegion* pR0, ISynRegion* pR1)
{
    CState* pTarget = ParentToLeaveFor(*this);
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    if (pR1)
        pMaker->ExtendSecondRegion(token);
    pMaker->CloseRegions(pR0, pR1, GetContext());
    pTarget->SetContext(GetContext());
    return pTarget;
}

CState* CPhpState::LeaveWithToken(const CToken& token, ISynRegion* pR0)
{
    CState* pTarget = ParentToLeaveFor(*this);
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    if (pR0)
        pMaker->ExtendFirstRegion(token);
    pMaker->CloseRegions(pR0, nullptr, GetContext());
    pTarget->SetContext(GetContext());
    return pTarget;
}

void CPhpState::BuildPassOn(ISynRegion* pR0)
{
    Rules().PhpOut(Any(), pR0);
    m_pPassOnRegion = pR0;
    m_bPassesOn = true;
    NoteBuilt();
}

CState* CPhpState::EndBlock(const CToken& token)
{
    CState* pStart = m_pSys->GetStartState();
    CState* pNext = pStart ? pStart->GetParentState() : nullptr;
    if (!pNext)
        throw QM::Base::CCriticalError(std::string("pState->GetParentState()"), __LINE__, __FILE__);
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    pMaker->ExtendFirstRegion(token);
    pMaker->CloseRegions(L.m_pEnd, nullptr, GetContext());
    pNext->SetContext(GetContext());
    return pNext;
}

CState* CPhpState::AnswerDeclaration(const CToken& token, CState* pName, ISynRegion* pKeyword)
{
    // The name's entry test (CIdentComparer over the keywords): an identifier that is no keyword.
    if (token.GetType() == TokenIdent && m_pSys->m_pKeywords->FindKeywordNoCase(token.GetText()) == 0)
        return EnterAs(pName, token, pKeyword);
    if (token.GetType() == TokenLineBreak)
    {
        m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
        return this;
    }
    return PassOn(token, pKeyword);
}

CState* CPhpState::AnswerTagType(const CToken& token, ISynRegion* pType)
{
    const int nType = token.GetType();
    return nType == TokenIdent || nType == TokenWord ? LeaveAs(token, L.m_pDocCommand, pType)
                                                     : PassOn(token, L.m_pDocCommand);
}

CState* CPhpState::PassOn(const CToken& token, ISynRegion* pR0)
{
    CState* pTarget = ParentToLeaveFor(*this);
    m_pSys->GetRegionMaker()->CloseRegions(pR0, nullptr, GetContext());
    pTarget->SetContext(GetContext());
    return pTarget->FindNextState(token);
}

// ---- the base state ----------------------------------------------------------------------------

CPhpBaseState::CPhpBaseState(CPhpStatesSystem* pSystem)
    : CPhpState(pSystem, true), m_pKeywordNoCase(new CKeywordNoCaseComparer(pSystem->m_pKeywords.get()))
{
}

CPhpBaseState::~CPhpBaseState()
{
    delete m_pKeywordNoCase;
}

void CPhpBaseState::BuildRules()
{
    // The parent is the markup or style-sheet state a block interrupted; the
    // embedding system sets it.
    SetParentState(nullptr);
    AddEnterToken(Any());
    CPhpStatesSystem& s = *m_pSys;
    CRuleList r = Rules();
    r.Enter(s.m_pQuestMark, L.m_pBase);
    r.Enter(s.m_pEqualMore, L.m_pBase);
    r.Enter(s.m_pMore, L.m_pBase);
    r.Enter(s.m_pLess, L.m_pBase);
    r.Enter(s.m_pExclamation, L.m_pBase);
    r.Enter(s.m_pArrow, L.m_pBase);
    r.Enter(s.m_pColon, L.m_pBase);
    m_aFixedWordStates = {s.m_pNew,          s.m_pInclude, s.m_pInterface, s.m_pClass,
                          s.m_pClassExtends, s.m_pStatic,  s.m_pFunc,      s.m_pVarDecl};
    m_bFixedWordKeys = false;
    for (CState* pFixedWord : m_aFixedWordStates)
        r.Enter(pFixedWord, L.m_pBase);
    r.Enter(s.m_pString, L.m_pBase, L.m_pStringBegin);
    r.Enter(s.m_pSimpleString, L.m_pBase, L.m_pStringBegin);
    r.Enter(s.m_pCommentBegin, L.m_pBase);
    // The "#" waits for the token after it: "#[" is an attribute, not a comment.
    r.Enter(s.m_pGrateComment, L.m_pBase);
    r.Enter(s.m_pVarDollar, L.m_pBase);
    r.KeywordSimple(new CKeywordNoCaseComparer(s.m_pKeywords.get()), L.m_pBase, L.m_pKeyword);
    r.Enter(s.m_pFuncCall, L.m_pBase);
    r.KeywordSimple(new CSpaceTokenComparer, L.m_pBase, nullptr);
    r.Simple(Any());
    NoteBuilt();
    // The states the one-character tokens enter, as the enter rules above take them.
    m_aPunctEntries.fill(nullptr);
    const std::pair<wchar_t, CState*> aEntries[] = {
        {L'?', s.m_pQuestMark},    {L'=', s.m_pEqualMore},    {L'>', s.m_pMore},
        {L'<', s.m_pLess},         {L'!', s.m_pExclamation},  {L'-', s.m_pArrow},
        {L':', s.m_pColon},        {L'"', s.m_pString},       {L'\'', s.m_pSimpleString},
        {L'/', s.m_pCommentBegin}, {L'#', s.m_pGrateComment}, {L'$', s.m_pVarDollar}};
    for (const auto& [ch, pState] : aEntries)
        m_aPunctEntries[std::size_t(ch)] = pState;
    // The one-character tokens coloured at once (Step), with the region each closes as.
    m_aPunctRegions.fill(nullptr);
    for (wchar_t ch : std::wstring_view(L"{(["))
        m_aPunctRegions[std::size_t(ch)] = L.m_pOpenBracket;
    for (wchar_t ch : std::wstring_view(L"})]"))
        m_aPunctRegions[std::size_t(ch)] = L.m_pCloseBracket;
    m_aPunctRegions[L','] = L.m_pComma;
    m_aPunctRegions[L';'] = L.m_pSemicolon;
    m_aPunctRegions[L'.'] = L.m_pDot;
    for (wchar_t ch : std::wstring_view(L"%*~@^"))
        m_aPunctRegions[std::size_t(ch)] = L.m_pBase;
}

bool CPhpBaseState::OnEnter(const CToken& token)
{
    if (!CState::OnEnter(token))
        return false;
    if (m_pKeywordNoCase->IsMatch(token))
        m_bKeywordPending = true;
    return true;
}

bool CPhpBaseState::CanRestartAt(const SStateRegion& region) const
{
    return m_bRestart && m_pSys->IsTextContext(region.m_nContext);
}

CState* CPhpBaseState::FindNextState(const CToken& token)
{
    CState* pNext = Step(token);
    // The identifier class is armed for the next token once this one is used:
    // arming may replace the class object this token belongs to (the markup arms
    // XML names). The state answered has the last word on the class.
    OnActivate();
    if (pNext != this)
        pNext->OnActivate();
    return pNext;
}

CState* CPhpBaseState::Step(const CToken& token)
{
    const int nType = token.GetType();
    ISynRegion* pRegion = nullptr;
    CState* pEntry = nullptr;
    wchar_t chPunct = 0;
    if (nType == TokenPunct)
    {
        const std::wstring_view s = token.GetText();
        if (s.size() == 1 && s[0] >= 0 && s[0] < 0x80)
        {
            chPunct = s[0];
            pRegion = m_aPunctRegions[std::size_t(chPunct)];
            pEntry = m_aPunctEntries[std::size_t(chPunct)];
        }
    }
    else if (nType == TokenDigit)
        pRegion = L.m_pNumber;
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    if (pRegion)
    {
        pMaker->CloseRegions(L.m_pBase, nullptr, GetContext());
        pMaker->ExtendFirstRegion(token);
        pMaker->CloseRegions(pRegion, nullptr, GetContext());
        return this;
    }
    if (m_bKeywordPending)
    {
        pMaker->CloseRegions(L.m_pKeyword, nullptr, GetContext());
        m_bKeywordPending = false;
    }
    if (!IsAsBuilt())
        return ApplyRules(token);
    // The one-character operators, quotes, comment starts and "$" always enter their states,
    // each taking its character alone (a quote as the string's start).
    if (pEntry)
        return EnterAs(pEntry, token, L.m_pBase,
                       chPunct == L'"' || chPunct == L'\'' ? L.m_pStringBegin : nullptr);
    return ApplyBuiltRules(token);
}

// In line: every name in code asks it.
inline bool CPhpBaseState::MayBeFixedWord(std::wstring_view sText)
{
    if (!m_bFixedWordKeys)
        LearnFixedWordKeys();
    // A character outside ASCII might fold to an ASCII letter: asked.
    if (!m_bFixedWordFilter || sText.empty() || sText.size() >= 64 || sText[0] < 0 || sText[0] >= 0x80)
        return true;
    return (m_aFixedWordKeys[Chars::Fold(sText[0])] >> sText.size()) & 1;
}

// The first rule that answers, as CState asks them, but only among the rules the
// token can answer: a punctuation character only its own enter rule (0 to 6, 15
// to 19), a word or identifier the fixed words (7 to 14); then every token the
// keyword, name, whitespace and catch-all rules (20 to 23). The other rules'
// entry tests refuse such a token, so the answer is the same in fewer tests.
CState* CPhpBaseState::ApplyRules(const CToken& token)
{
    constexpr std::size_t kFixedWords = 7, kWordsEnd = 15, kCommon = 20, kCount = 24;
    if (m_aRules.size() != kCount)
        return CState::FindNextState(token);
    // The state answered is not activated here: FindNextState activates this
    // state and then it once the token is used (PHP states only arm the
    // identifier class, and the last arming decides).
    const auto answer = [&](std::size_t n) -> CState* { return m_aRules[n]->Apply(token); };
    const int nType = token.GetType();
    if (nType == TokenPunct && token.GetText().size() == 1)
    {
        int nRule = -1;
        switch (token.GetText()[0])
        {
        case L'?':
            nRule = 0;
            break;
        case L'=':
            nRule = 1;
            break;
        case L'>':
            nRule = 2;
            break;
        case L'<':
            nRule = 3;
            break;
        case L'!':
            nRule = 4;
            break;
        case L'-':
            nRule = 5;
            break;
        case L':':
            nRule = 6;
            break;
        case L'"':
            nRule = 15;
            break;
        case L'\'':
            nRule = 16;
            break;
        case L'/':
            nRule = 17;
            break;
        case L'#':
            nRule = 18;
            break;
        case L'$':
            nRule = 19;
            break;
        default:
            break;
        }
        if (nRule >= 0)
            if (CState* pNext = answer(std::size_t(nRule)))
                return pNext;
    }
    else if ((nType == TokenIdent || nType == TokenWord) && MayBeFixedWord(token.GetText()))
        for (std::size_t n = kFixedWords; n < kWordsEnd; ++n)
            if (CState* pNext = answer(n))
                return pNext;
    for (std::size_t n = kCommon; n < kCount; ++n)
        if (CState* pNext = answer(n))
            return pNext;
    return CState::FindNextState(token);
}

// ApplyRules' answers after the one-character entries (Step), rule by rule, with each rule's moves
// written out: a fixed word enters its state; then a keyword, a name (a call or a word), a token
// after whitespace and anything else.
CState* CPhpBaseState::ApplyBuiltRules(const CToken& token)
{
    const CPhpStatesSystem& s = *m_pSys;
    const int nType = token.GetType();
    const bool bName = nType == TokenIdent || nType == TokenWord;
    if (bName && MayBeFixedWord(token.GetText()))
        if (CState* pFixedWord = FixedWordState(token.GetText()))
            return EnterAs(pFixedWord, token, L.m_pBase);
    CRegionMaker* pMaker = m_pSys->GetRegionMaker();
    if (s.m_pKeywords->FindKeywordNoCase(token.GetText()) != 0)
    {
        pMaker->CloseRegions(L.m_pBase, nullptr, GetContext());
        pMaker->ExtendFirstRegion(token);
        pMaker->CloseRegions(L.m_pKeyword, nullptr, GetContext());
        return this;
    }
    if (bName)
        return EnterAs(s.m_pFuncCall, token, L.m_pBase);
    if (token.HasSpaceBefore() || nType == TokenSpace)
        pMaker->CloseRegions(L.m_pBase, nullptr, GetContext());
    pMaker->ExtendFirstRegion(token);
    return this;
}

CState* CPhpBaseState::FixedWordState(std::wstring_view sWord) const
{
    const CPhpStatesSystem& s = *m_pSys;
    const auto is = [&](std::wstring_view sFixed) { return Chars::EqualNoCase(sFixed, sWord); };
    // By length: a word only ever equals the fixed words of its own length.
    switch (sWord.size())
    {
    case 3:
        if (is(L"new"sv))
            return s.m_pNew;
        // The one fixed word of exact case.
        if (sWord == L"var"sv)
            return s.m_pVarDecl;
        break;
    case 5:
        if (is(L"class"sv))
            return s.m_pClass;
        break;
    case 6:
        if (is(L"static"sv))
            return s.m_pStatic;
        break;
    case 7:
        if (is(L"include"sv) || is(L"require"sv))
            return s.m_pInclude;
        if (is(L"extends"sv))
            return s.m_pClassExtends;
        break;
    case 8:
        if (is(L"function"sv))
            return s.m_pFunc;
        break;
    case 9:
        if (is(L"interface"sv))
            return s.m_pInterface;
        break;
    case 12:
        if (is(L"include_once"sv) || is(L"require_once"sv))
            return s.m_pInclude;
        break;
    default:
        break;
    }
    return nullptr;
}

void CPhpBaseState::LearnFixedWordKeys()
{
    // A plain comparer (any case or exact) of a word or identifier matches
    // only its own text; one of another kind never matches a word. Any
    // other comparer may match anything.
    m_bFixedWordFilter = true;
    std::fill(std::begin(m_aFixedWordKeys), std::end(m_aFixedWordKeys), 0);
    for (const CState* pState : m_aFixedWordStates)
        for (const CTokenComparer* pComparer : pState->GetEnterTokens())
        {
            const std::type_info& type = typeid(*pComparer);
            const std::wstring& sWord = pComparer->GetText();
            const bool bPlain = type == typeid(CTokenComparer) || type == typeid(CTokenComparerNoCase);
            const bool bWordKind = pComparer->GetKind() == TokenIdent || pComparer->GetKind() == TokenWord;
            if (bPlain && !bWordKind)
                continue;
            if (!bPlain || sWord.empty() || sWord.size() >= 64 || sWord[0] < 0 || sWord[0] >= 0x80)
                m_bFixedWordFilter = false;
            else
                m_aFixedWordKeys[Chars::Fold(sWord[0])] |= std::uint64_t(1) << sWord.size();
        }
    m_bFixedWordKeys = true;
}

void CPhpBaseState::ResetRules()
{
    m_bKeywordPending = false;
    CPhpState::ResetRules();
}

// ---- operators ---------------------------------------------------------------------------------

void CPhpQuestMarkState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"?"));
    AddRule((new COutToBaseRule(PunctNoSpace(L">"), this, m_pSys->GetRegionMaker()))->AddRegion(L.m_pEnd));
    Rules().PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}
CState* CPhpQuestMarkState::FindNextState(const CToken& token)
{
    return Coded(token, [&] { return IsGlued(token, L'>') ? EndBlock(token) : PassOn(token, L.m_pBase); });
}

void CPhpEqualMoreState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"="));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pTwoEquals);
    r.OneRegionOut(PunctNoSpace(L">"), L.m_pEqualMore);
    r.PhpOut(Any(), L.m_pAssign);
    NoteBuilt();
}

CState* CPhpEqualMoreState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsGlued(token, L'=')   ? EnterAs(m_pSys->m_pTwoEquals, token, nullptr)
                            : IsGlued(token, L'>') ? LeaveWithToken(token, L.m_pEqualMore)
                                                   : PassOn(token, L.m_pAssign);
                 });
}

void CPhpTwoEqualsState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(PunctNoSpace(L"="));
    CRuleList r = Rules();
    r.OneRegionOut(PunctNoSpace(L"="), L.m_pBase);
    r.PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}

// Also "!==" (the same rules).
CState* CPhpTwoEqualsState::FindNextState(const CToken& token)
{
    return Coded(
        token,
        [&] { return IsGlued(token, L'=') ? LeaveWithToken(token, L.m_pBase) : PassOn(token, L.m_pBase); });
}

void CPhpExclamationState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"!"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pExclamationEq);
    r.PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}

CState* CPhpExclamationState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsGlued(token, L'=') ? EnterAs(m_pSys->m_pExclamationEq, token, nullptr)
                                                 : PassOn(token, L.m_pBase);
                 });
}

void CPhpMoreState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L">"));
    CRuleList r = Rules();
    r.OneRegionOut(PunctNoSpace(L"="), L.m_pBase);
    r.OneRegionOut(PunctNoSpace(L">"), L.m_pBase);
    r.PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}

CState* CPhpMoreState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsGlued(token, L'=') || IsGlued(token, L'>') ? LeaveWithToken(token, L.m_pBase)
                                                                         : PassOn(token, L.m_pBase);
                 });
}

void CPhpLessState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"<"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pShL);
    r.OneRegionOut(PunctNoSpace(L"="), L.m_pBase);
    r.OneRegionOut(PunctNoSpace(L">"), L.m_pBase);
    r.PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}

CState* CPhpLessState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsGlued(token, L'<') ? EnterAs(m_pSys->m_pShL, token, nullptr)
                            : IsGlued(token, L'=') || IsGlued(token, L'>') ? LeaveWithToken(token, L.m_pBase)
                                                                           : PassOn(token, L.m_pBase);
                 });
}

void CPhpArrowState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"-"));
    CRuleList r = Rules();
    r.OneRegionOut(PunctNoSpace(L">"), L.m_pArrow);
    r.OneRegionOut(PunctNoSpace(L"-"), L.m_pBase);
    r.PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}

CState* CPhpArrowState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsGlued(token, L'>')   ? LeaveWithToken(token, L.m_pArrow)
                            : IsGlued(token, L'-') ? LeaveWithToken(token, L.m_pBase)
                                                   : PassOn(token, L.m_pBase);
                 });
}

void CPhpColonState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L":"));
    CRuleList r = Rules();
    r.OneRegionOut(PunctNoSpace(L":"), L.m_pBase);
    r.PhpOut(Any(), L.m_pBase);
    NoteBuilt();
}

CState* CPhpColonState::FindNextState(const CToken& token)
{
    return Coded(
        token,
        [&] { return IsGlued(token, L':') ? LeaveWithToken(token, L.m_pBase) : PassOn(token, L.m_pBase); });
}

// ---- fixed words and declarations ----------------------------------------------------------------

void CPhpNewState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntryNoCase(this, L"new");
    BuildPassOn(L.m_pNew);
}

void CPhpStaticState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntryNoCase(this, L"static");
    BuildPassOn(L.m_pStatic);
}

void CPhpIncludeState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    for (const wchar_t* sz : {L"include", L"include_once", L"require", L"require_once"})
        AddWordEntryNoCase(this, sz);
    BuildPassOn(L.m_pInclude);
}

void CPhpVarDeclState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntry(this, L"var");
    BuildPassOn(L.m_pVarKeyword);
}

void CPhpClassExtendsState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntryNoCase(this, L"extends");
    BuildPassOn(L.m_pClassExtends);
}

void CPhpClassState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntryNoCase(this, L"class");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pClassName, L.m_pClassKeyword);
    r.Simple(LineBreak());
    r.PhpOut(Any(), L.m_pClassKeyword);
    NoteBuilt();
}

// A name that is no keyword enters the class name (kept as the keyword closes); a line break
// waits with it.
CState* CPhpClassState::FindNextState(const CToken& token)
{
    return Coded(token, [&] { return AnswerDeclaration(token, m_pSys->m_pClassName, L.m_pClassKeyword); });
}

void CPhpClassNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CIdentComparer(m_pSys->m_pKeywords.get()));
    BuildPassOn(L.m_pClassName);
}

void CPhpInterfaceState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntryNoCase(this, L"interface");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pInterfaceName, L.m_pInterfaceKeyword);
    r.Simple(LineBreak());
    r.PhpOut(Any(), L.m_pInterfaceKeyword);
    NoteBuilt();
}

CState* CPhpInterfaceState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&] { return AnswerDeclaration(token, m_pSys->m_pInterfaceName, L.m_pInterfaceKeyword); });
}

void CPhpInterfaceNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CIdentComparer(m_pSys->m_pKeywords.get()));
    BuildPassOn(L.m_pInterfaceName);
}

void CPhpFuncState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddWordEntryNoCase(this, L"function");
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pFuncName, L.m_pFuncKeyword);
    r.Enter(m_pSys->m_pFuncReference, L.m_pFuncKeyword);
    r.Simple(LineBreak());
    r.PhpOut(Any(), L.m_pFuncKeyword);
    NoteBuilt();
}

// As a class's keyword, and "&" first for "function &name".
CState* CPhpFuncState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]
                 {
                     return IsChar(token, L'&')
                                ? EnterAs(m_pSys->m_pFuncReference, token, L.m_pFuncKeyword)
                                : AnswerDeclaration(token, m_pSys->m_pFuncName, L.m_pFuncKeyword);
                 });
}

void CPhpFuncReferenceState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"&"));
    CRuleList r = Rules();
    r.Enter(m_pSys->m_pFuncName, L.m_pFuncBase2);
    r.Simple(LineBreak());
    r.PhpOut(Any(), L.m_pFuncBase2);
    NoteBuilt();
}

CState* CPhpFuncReferenceState::FindNextState(const CToken& token)
{
    return Coded(token, [&] { return AnswerDeclaration(token, m_pSys->m_pFuncName, L.m_pFuncBase2); });
}

void CPhpFuncNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(new CIdentComparer(m_pSys->m_pKeywords.get()));
    BuildPassOn(L.m_pFuncName);
}

// ---- variables and calls -------------------------------------------------------------------------

void CPhpVarDollarState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(Punct(L"$"));
    CRuleList r = Rules();
    r.Out(new CTokenComparer(TokenIdent, L"this"), L.m_pVarDollar, L.m_pVarName);
    r.Enter(m_pSys->m_pVarName, L.m_pVarDollar);
    r.Simple(Punct(L"$"));
    r.PhpOut(Any());
    m_pNameState = m_pSys->m_pVarName;
    m_bNameWords = false;
    NoteBuilt();
}

// The rules' answers written out: "$this" (in code), a name, another "$" ("$$x"), anything else
// back to the parent.
CState* CPhpVarDollarState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     const int nType = token.GetType();
                     CState* pNext;
                     if (nType == TokenIdent && !m_bNameWords && token.GetText() == L"this"sv)
                         pNext = LeaveAs(token, L.m_pVarDollar, L.m_pVarName);
                     else if (nType == TokenIdent || (m_bNameWords && nType == TokenWord))
                         pNext = EnterAs(m_pNameState, token, L.m_pVarDollar);
                     else if (nType == TokenPunct && token.GetText() == L"$"sv)
                     {
                         m_pSys->GetRegionMaker()->ExtendFirstRegion(token);
                         pNext = this;
                     }
                     else
                         pNext = PassOn(token, nullptr);
                     return pNext;
                 });
}

void CPhpVarNameState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(AnyIdent());
    Rules().PhpOut(Any(), L.m_pVarName);
    NoteBuilt();
}

CState* CPhpVarNameState::FindNextState(const CToken& token)
{
    return Coded(token, [&] { return PassOn(token, L.m_pVarName); });
}

void CPhpFuncCallState::BuildRules()
{
    SetParentState(m_pSys->m_pBase);
    AddEnterToken(AnyIdent());
    AddEnterToken(AnyWord());
    CRuleList r = Rules();
    r.Out(Punct(L"("), L.m_pFuncCall, L.m_pOpenBracket);
    r.PhpOut(Any(), L.m_pWord);
    NoteBuilt();
}

CState* CPhpFuncCallState::FindNextState(const CToken& token)
{
    return Coded(token,
                 [&]() -> CState*
                 {
                     const std::wstring_view sText = token.GetText();
                     CState* pNext = token.GetType() == TokenPunct && sText.size() == 1 && sText[0] == L'('
                                         ? LeaveAs(token, L.m_pFuncCall, L.m_pOpenBracket)
                                         : PassOn(token, L.m_pWord);
                     return pNext;
                 });
}

} // namespace QM::SyntaxParser
