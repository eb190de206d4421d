#include "Synx/Components/State/PhpStatesSystem.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/helpers/PathHelpers.h"
#include "Synx/Components/State/CSSFamilySystem.h"
#include "Synx/Components/State/PhpStates.h"

namespace QM::SyntaxParser
{

SPhpLabels::SPhpLabels(const CDefRegions& regions)
{
    const SPhpRegions& php = *regions.m_pPhp;
    const SPhpBaseSet& b = *php.m_pBase;
    m_pBase = b.m_pBase, m_pKeyword = b.m_pKeyword, m_pOpenBracket = b.m_pOpenBracket;
    m_pCloseBracket = b.m_pCloseBracket, m_pComma = b.m_pComma, m_pSemicolon = b.m_pSemicolon;
    m_pDot = b.m_pDot, m_pNumber = b.m_pNumber, m_pArrow = b.m_pArrow, m_pEqualMore = b.m_pEqualMore;
    m_pAssign = b.m_pAssign, m_pNew = b.m_pNew, m_pStatic = b.m_pStatic, m_pInclude = b.m_pInclude;
    m_pStringBegin = b.m_pStringBegin, m_pString = b.m_pString, m_pStringEnd = b.m_pStringEnd;
    m_pStream = b.m_pStream, m_pWord = b.m_pWord;
    m_pClassKeyword = php.m_pClass->m_pKeyword, m_pClassName = php.m_pClass->m_pName;
    m_pClassExtends = php.m_pClass->m_pExtends;
    m_pInterfaceKeyword = php.m_pInterface->m_pKeyword, m_pInterfaceName = php.m_pInterface->m_pName;
    const SPhpFunctionSet& f = *php.m_pFunction;
    m_pFuncKeyword = f.m_pKeyword, m_pFuncName = f.m_pName, m_pFuncCall = f.m_pCall,
    m_pFuncBase2 = f.m_pBase2;
    m_pVarKeyword = php.m_pVar->m_pKeyword, m_pVarDollar = php.m_pVar->m_pDollar;
    m_pVarName = php.m_pVar->m_pName;
    const SPhpCommentSet& c = *php.m_pComment;
    m_pComment1 = c.m_aComment[0], m_pComment2 = c.m_aComment[1], m_pComment3 = c.m_aComment[2];
    m_pComment4 = c.m_aComment[3];
    m_pDocContent = c.m_pDocContent, m_pDocCommand = c.m_pDocCommand, m_pDocParamType1 = c.m_pDocParamType;
    m_pDocParamName1 = c.m_pDocParamName, m_pDocReturnType = c.m_pDocReturn, m_pDocVarType = c.m_pDocVarType;
    m_pDocParamType2 = c.m_pDocParamType2, m_pDocParamName2 = c.m_pDocParamName2;
    m_pBegin = php.m_pDelimiter->m_pBegin, m_pEnd = php.m_pDelimiter->m_pEnd;
}

std::wstring CPhpStatesSystem::DefaultKeywordFile()
{
    return ::GetModuleFolder() + L"Data/php_keywords.xml";
}

CPhpStatesSystem::CPhpStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                                   const std::wstring& sKeywordFile)
    : CStatesSystem(pRegions, pRegionMaker), L(LiveRegions(pRegions))
{
    m_pActiveObject = nullptr;
    // Before the states: their comparers keep the table.
    m_pKeywords = SharedKeywords(sKeywordFile, CKeywordTable::FromRegion(L.m_pKeyword));
    m_pBase = AddState(new CPhpBaseState(this));
    m_pQuestMark = AddState(new CPhpQuestMarkState(this));
    m_pEqualMore = AddState(new CPhpEqualMoreState(this));
    m_pTwoEquals = AddState(new CPhpTwoEqualsState(this));
    m_pMore = AddState(new CPhpMoreState(this));
    m_pLess = AddState(new CPhpLessState(this));
    m_pExclamation = AddState(new CPhpExclamationState(this));
    m_pExclamationEq = AddState(new CPhpExclamationEqState(this));
    m_pArrow = AddState(new CPhpArrowState(this));
    m_pColon = AddState(new CPhpColonState(this));
    m_pNew = AddState(new CPhpNewState(this));
    m_pInclude = AddState(new CPhpIncludeState(this));
    m_pInterface = AddState(new CPhpInterfaceState(this));
    m_pInterfaceName = AddState(new CPhpInterfaceNameState(this));
    m_pClass = AddState(new CPhpClassState(this));
    m_pClassName = AddState(new CPhpClassNameState(this));
    m_pClassExtends = AddState(new CPhpClassExtendsState(this));
    m_pStatic = AddState(new CPhpStaticState(this));
    m_pFunc = AddState(new CPhpFuncState(this));
    m_pFuncReference = AddState(new CPhpFuncReferenceState(this));
    m_pFuncName = AddState(new CPhpFuncNameState(this));
    m_pVarDecl = AddState(new CPhpVarDeclState(this));
    m_pVarDollar = AddState(new CPhpVarDollarState(this));
    m_pVarName = AddState(new CPhpVarNameState(this));
    m_pFuncCall = AddState(new CPhpFuncCallState(this));
    m_pString = AddState(new CPhpStringState(this));
    m_pStringBackSlash = AddState(new CPhpStringBackSlashState(this));
    m_pVarDollarInString = AddState(new CPhpVarDollarInStringState(this));
    m_pVarNameInString = AddState(new CPhpVarNameInStringState(this));
    m_pFigBrInString = AddState(new CPhpFigBrInStringState(this));
    m_pComplexSyntaxInString = AddState(new CPhpComplexSyntaxInStringState(this));
    m_pVarDollarInComplexSyntax = AddState(new CPhpVarDollarInComplexSyntaxState(this));
    m_pVarNameInComplexSyntax = AddState(new CPhpVarNameInComplexSyntaxState(this));
    m_pSimpleString = AddState(new CPhpSimpleStringState(this));
    m_pSimpleStringBackSlash = AddState(new CPhpSimpleStringBackSlashState(this));
    m_pShL = AddState(new CPhpShLState(this));
    m_pStreamBolckStart = AddState(new CPhpStreamBolckStartState(this));
    m_pStreamBolck = AddState(new CPhpStreamBolckState(this));
    m_pStreamBolckEnd = AddState(new CPhpStreamBolckEndState(this));
    m_pCommentBegin = AddState(new CPhpCommentBeginState(this));
    m_pGrateComment = AddState(new CPhpGrateCommentState(this));
    m_pLineComment = AddState(new CPhpLineCommentState(this));
    m_pLineCommentContent = AddState(new CPhpLineCommentContentState(this));
    m_pQuestMarkInComment = AddState(new CPhpQuestMarkInCommentState(this));
    m_pBeginStarComment = AddState(new CPhpBeginStarCommentState(this));
    m_pDoubleStarComment = AddState(new CPhpDoubleStarCommentState(this));
    m_pStarCommentContent = AddState(new CPhpStarCommentContentState(this));
    m_pDoc = AddState(new CPhpDocState(this));
    m_pDocCommand = AddState(new CPhpDocCommandState(this));
    m_pDocParam = AddState(new CPhpDocParamState(this));
    m_pDocParamType = AddState(new CPhpDocParamTypeState(this));
    m_pDocParamName = AddState(new CPhpDocParamNameState(this));
    m_pDocReturn = AddState(new CPhpDocReturnState(this));
    m_pDocVar = AddState(new CPhpDocVarState(this));
    m_pDocProperty = AddState(new CPhpDocPropertyState(this));
    m_pDocPropertyType = AddState(new CPhpDocPropertyTypeState(this));
    m_pDocPropertyName = AddState(new CPhpDocPropertyNameState(this));
    SetStartState(m_pBase);

    BuildAllRules();

    // A re-parse may resume only in the base state (and only in blocks in markup
    // text, see CPhpBaseState::CanRestartAt): every other state
    // holds text pending from the token that entered it, a brace depth, or a
    // heredoc label that no record carries.
    for (CState* pState : m_aStates)
        pState->m_bRestart = pState == m_pBase;
}

CPhpStatesSystem::~CPhpStatesSystem() = default;

void CPhpStatesSystem::OnRegionChange(CState* pState, const SStateRegion* pRegion)
{
    if (pRegion && pRegion->m_pRegion &&
        (pRegion->m_pRegion == L.m_pBegin || pRegion->m_pRegion == L.m_pEnd ||
         pRegion->m_pRegion->GetLanguage() == L"PHP"))
    {
        m_pBase->SetParentState(ReturnStateFor(pRegion->m_nContext));
        if (pState)
            pState->SetContext(pRegion->m_nContext);
    }
    CStatesSystem::OnRegionChange(pState, pRegion);
}

CState* CPhpStatesSystem::ReturnStateFor(std::uint32_t nContext)
{
    CStatesSystemBase* pHost = GetHostSystem();
    if (!pHost)
        return nullptr;
    CState* pReturn = pHost->GetStateForRegion(nContext);
    return pReturn ? pReturn : pHost->GetStartState();
}

bool CPhpStatesSystem::IsTextContext(std::uint32_t nContext) const
{
    CStatesSystemBase* pHost = GetHostSystem();
    return pHost && pHost->GetStateForRegion(nContext) == pHost->GetStartState();
}

void CPhpStatesSystem::ArmIdentByCall()
{
    // A machine without a tokenizer still lexes, with the default token classes.
    if (!m_pActiveObject || m_pActiveObject->m_nValid != 10)
        return;
    if (CBaseTokens* pClasses = m_pActiveObject->GetSyntaxSystem())
        pClasses->SetIdentTokenKind(TokenIdent);
}

} // namespace QM::SyntaxParser
