#include "Synx/Components/State/JSStatesSystem.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/helpers/PathHelpers.h"
#include "Synx/Components/State/CSSFamilySystem.h"
#include "Synx/Components/State/JSStates.h"

#include <string_view>

namespace QM::SyntaxParser
{

SJsLabels::SJsLabels(const CDefRegions& regions)
{
    const SJsRegions& js = *regions.m_pJs;
    ISynRegion* const* b = js.m_pBase->m_a;
    m_pBase = b[0], m_pKeyword = b[1], m_pOpenBracket = b[2], m_pCloseBracket = b[3];
    m_pStringOpen = b[4], m_pString = b[5], m_pStringClose = b[6], m_pComma = b[7], m_pSemicolon = b[8];
    m_pAssign = b[9], m_pNew = b[10], m_pDot = b[11], m_pNumber = b[12], m_pRegexp = b[13], m_pArea = b[14];
    m_pColon = b[15];
    m_pCommentOpen = js.m_pComment->m_aComment[0];
    m_pCommentClose = js.m_pComment->m_aComment[1];
    m_pComment = js.m_pComment->m_aComment[2];
    const SJsFunctionSet& f = *js.m_pFunction;
    m_pFuncKeyword = f.m_pKeyword, m_pFuncName = f.m_pName, m_pFuncOpenBracket = f.m_pOpenBracket;
    m_pFuncCloseBracket = f.m_pCloseBracket, m_pFuncCall = f.m_pCall, m_pFuncName2 = f.m_pName2;
    m_pVarKeyword = js.m_pVar->m_pKeyword, m_pVarName = js.m_pVar->m_pName;
    m_pXmlTagBracket = regions.m_pXml->m_pTag->m_pOpen;
    m_pXmlInlineOpen = regions.m_pXml->m_pScript->m_pStart;
    m_pXmlInlineClose = regions.m_pXml->m_pScript->m_pEnd;
}

std::wstring CJSStatesSystem::DefaultKeywordFile()
{
    return ::GetModuleFolder() + L"Data/js_keywords.xml";
}

CJSStatesSystem::CJSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                                 const std::wstring& sKeywordFile)
    : CStatesSystem(pRegions, pRegionMaker), L(LiveRegions(pRegions))
{
    m_pActiveObject = nullptr;
    // Before the states: their comparers keep the table.
    m_pKeywords = SharedKeywords(sKeywordFile, 1);
    m_nBaseId = std::uint32_t(Crc8("JS")) << 8;
    m_nInlineApostropheId = m_nBaseId + 1;
    m_nInlineQuoteId = m_nBaseId + 2;

    m_pNew = AddState(new CJSNewState(this));
    m_pEqual = AddState(new CJSEqualState(this));
    m_pRoundBr = AddState(new CJSRoundBrState(this));
    m_pComma = AddState(new CJSCommaState(this));
    m_pColon = AddState(new CJSColonState(this));
    m_pString = AddState(new CJSStringState(this));
    m_pStringBackSlash = AddState(new CJSStringBackSlashState(this));
    m_pStringInFunc = AddState(new CJSStringInFuncState(this));
    m_pStringBackSlashInFunc = AddState(new CJSStringBackSlashInFuncState(this));
    m_pVarDecl = AddState(new CJSVarDeclState(this));
    m_pVarName = AddState(new CJSVarNameState(this));
    m_pCommentBegin = AddState(new CJSCommentBeginState(this));
    m_pCommentContent = AddState(new CJSCommentContentState(this));
    m_pRegexpStart = AddState(new CJSRegexpStartState(this));
    m_pRegexp = AddState(new CJSRegexpState(this));
    m_pRegexpBackSlash = AddState(new CJSRegexpBackSlashState(this, false));
    m_pRegexpEnd = AddState(new CJSRegexpEndState(this));
    m_pFuncName = AddState(new CJSFuncNameState(this));
    m_pFuncStartParam = AddState(new CJSFuncStartParamState(this));
    m_pFuncParam = AddState(new CJSFuncParamState(this));
    m_pFunc = AddState(new CJSFuncState(this));
    m_pVarOrFunCall = AddState(new CJSVarOrFunCallState(this));
    m_pVarNameInFunc = AddState(new CJSVarNameInFuncState(this));
    m_pVarDefaultInFunc = AddState(new CJSVarDefaultInFuncState(this));
    m_pVarEqualInFunc = AddState(new CJSVarEqualInFuncState(this));
    m_pCloseBracket = AddState(new CJSCloseBracketState(this));
    m_pCloseTag = AddState(new CJSCloseTagState(this));
    m_pCloseScript = AddState(new CJSCloseScriptState(this));
    m_pInlineStart = AddState(new CJSInlineStartState(this));
    m_pInlineEnd = AddState(new CJSInlineEndState(this));
    m_pRegexpClass = AddState(new CJSRegexpClassState(this));
    m_pRegexpClassBackSlash = AddState(new CJSRegexpBackSlashState(this, true));
    m_pTemplate = AddState(new CJSTemplateState(this));
    m_pTemplateCode = AddState(new CJSTemplateCodeState(this));
    m_pBase = AddState(new CJSBaseState(this));
    SetStartState(m_pBase);

    BuildAllRules();

    // A re-parse may resume only in the base state (and there only at some
    // records): every other state holds text pending from the token that
    // entered it, a closer rebuilt from that token, or a flag no record carries.
    for (CState* pState : m_aStates)
        pState->m_bRestart = pState == m_pBase;
}

CJSStatesSystem::~CJSStatesSystem() = default;

void CJSStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    // Lexing starts afresh or resumes at a record where nothing of the tokens
    // before it is needed.
    m_aTemplateCode.clear();
    m_nProcessing = 0;
    m_pLastTarget = nullptr;
    ForgetOperand();
    if (pRegion)
    {
        if (pRegion->m_nContext == m_nInlineApostropheId)
            m_pInlineEnd->ReleaseComparer(new CTokenComparer(TokenPunct, L"'"));
        else if (pRegion->m_nContext == m_nInlineQuoteId)
            m_pInlineEnd->ReleaseComparer(new CTokenComparer(TokenPunct, L"\""));
        else
            m_pInlineEnd->ReleaseComparer(nullptr);
        if (pState)
            pState->SetContext(pRegion->m_nContext);
    }
    else
        // A parse from the top starts outside any attribute value.
        m_pInlineEnd->ReleaseComparer(nullptr);
    CStatesSystem::OnRegionChange(pState, pRegion);
}

bool CJSStatesSystem::IsQuoted(const CState* pState) const
{
    return pState == m_pString || pState == m_pStringBackSlash || pState == m_pStringInFunc ||
           pState == m_pStringBackSlashInFunc || pState == m_pCommentContent || pState == m_pRegexp ||
           pState == m_pRegexpBackSlash || pState == m_pRegexpClass || pState == m_pRegexpClassBackSlash ||
           pState == m_pTemplate || pState == m_pTemplateCode;
}

namespace
{

// Keywords after which an expression, so a regular expression, may follow.
bool LetsExpressionFollow(std::wstring_view s)
{
    // Views with their lengths known: every name of a script is compared with each.
    using namespace std::string_view_literals;
    static constexpr std::wstring_view kWords[] = {L"return"sv, L"typeof"sv, L"instanceof"sv, L"in"sv, L"of"sv,
                                                   L"new"sv,    L"delete"sv, L"void"sv,       L"throw"sv, L"case"sv,
                                                   L"do"sv,     L"else"sv,   L"yield"sv,      L"await"sv};
    for (const std::wstring_view word : kWords)
        if (s == word)
            return true;
    return false;
}

} // namespace

CJSStatesSystem::SOperand CJSStatesSystem::Classify(const CToken& token) const
{
    SOperand operand;
    const std::wstring_view s = token.GetText();
    switch (token.GetType())
    {
    case TokenSpace:
    case TokenLineBreak:
        return operand;
    case TokenPunct:
    {
        const wchar_t ch = s.empty() ? 0 : s[0];
        if (ch == L')' || ch == L']' || ch == L'$' || ch == L'_' || ch == L'#')
            operand.m_bAllowsRegexp = false; // a closed group, or a character of a name
        else if ((ch == L'+' || ch == L'-') && m_chSign == ch && !token.HasSpaceBefore())
            operand.m_bAllowsRegexp = false; // "++" or "--" after an operand
        else if (ch == L'+' || ch == L'-')
            operand.m_chSign = ch;
        break;
    }
    case TokenIdent:
    case TokenWord:
        operand.m_bAllowsRegexp = LetsExpressionFollow(s);
        break;
    default:
        operand.m_bAllowsRegexp = false;
        break;
    }
    operand.m_bSignificant = true;
    return operand;
}

void CJSStatesSystem::NoteToken(CState* pFrom, const SOperand& operand, CState* pTo)
{
    m_pLastTarget = pTo;
    if (IsQuoted(pFrom))
    {
        // Leaving a string, a regular expression or a template: an operand
        // ends there. A comment leaves things as they were before it.
        if (!IsQuoted(pTo) && pFrom != m_pCommentContent)
            m_bRegexpAllowed = false, m_chSign = 0;
        return;
    }
    if (pTo == m_pCommentContent)
    {
        // The "/" just read opened a comment, not an operator.
        m_bRegexpAllowed = m_bRegexpAllowedBefore;
        return;
    }
    if (IsQuoted(pTo) || !operand.m_bSignificant)
        return;
    m_bRegexpAllowedBefore = m_bRegexpAllowed;
    m_bRegexpAllowed = operand.m_bAllowsRegexp;
    m_chSign = operand.m_chSign;
}

void CJSStatesSystem::ArmIdent()
{
    if (CBaseTokens* pClasses = GetActiveObject()->GetSyntaxSystem())
        pClasses->SetIdentTokenKind(TokenIdent);
}

} // namespace QM::SyntaxParser
