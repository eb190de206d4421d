#pragma once
// The PHP lexer: the states that colour PHP code (keywords, declarations,
// names, variables, calls, operators, brackets and numbers), strings with their
// interpolated variables, heredoc and nowdoc blocks, comments and PHPDoc tags.
// It never runs alone: the XML/PHP system embeds it, makes its base state the
// target of "<?php" and lets "?>" return to the markup or style-sheet state the
// block interrupted.

#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/StatesSystem.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"

#include <string>

namespace QM::SyntaxParser
{

class CPhpBaseState;
class CPhpQuestMarkState;
class CPhpEqualMoreState;
class CPhpTwoEqualsState;
class CPhpMoreState;
class CPhpLessState;
class CPhpExclamationState;
class CPhpExclamationEqState;
class CPhpArrowState;
class CPhpColonState;
class CPhpNewState;
class CPhpIncludeState;
class CPhpInterfaceState;
class CPhpInterfaceNameState;
class CPhpClassState;
class CPhpClassNameState;
class CPhpClassExtendsState;
class CPhpStaticState;
class CPhpFuncState;
class CPhpFuncReferenceState;
class CPhpFuncNameState;
class CPhpVarDeclState;
class CPhpVarDollarState;
class CPhpVarNameState;
class CPhpFuncCallState;
class CPhpStringState;
class CPhpStringBackSlashState;
class CPhpVarDollarInStringState;
class CPhpVarNameInStringState;
class CPhpFigBrInStringState;
class CPhpComplexSyntaxInStringState;
class CPhpVarDollarInComplexSyntaxState;
class CPhpVarNameInComplexSyntaxState;
class CPhpSimpleStringState;
class CPhpSimpleStringBackSlashState;
class CPhpShLState;
class CPhpStreamBolckStartState;
class CPhpStreamBolckState;
class CPhpStreamBolckEndState;
class CPhpCommentBeginState;
class CPhpGrateCommentState;
class CPhpLineCommentState;
class CPhpLineCommentContentState;
class CPhpQuestMarkInCommentState;
class CPhpBeginStarCommentState;
class CPhpDoubleStarCommentState;
class CPhpStarCommentContentState;
class CPhpDocState;
class CPhpDocCommandState;
class CPhpDocParamState;
class CPhpDocParamTypeState;
class CPhpDocParamNameState;
class CPhpDocReturnState;
class CPhpDocVarState;
class CPhpDocPropertyState;
class CPhpDocPropertyTypeState;
class CPhpDocPropertyNameState;

// The PHP region group's entries under the names the rule tables use. Entries
// of one name are distinct objects, so each keeps its own label: Comment1 to
// Comment4 are all "PHP:Comment".
struct SPhpLabels
{
    explicit SPhpLabels(const CDefRegions& regions);

    ISynRegion *m_pBase, *m_pKeyword, *m_pOpenBracket, *m_pCloseBracket, *m_pComma, *m_pSemicolon, *m_pDot,
        *m_pNumber, *m_pArrow, *m_pEqualMore, *m_pAssign, *m_pNew, *m_pStatic, *m_pInclude, *m_pStringBegin,
        *m_pString, *m_pStringEnd, *m_pStream, *m_pWord;
    ISynRegion *m_pClassKeyword, *m_pClassName, *m_pClassExtends, *m_pInterfaceKeyword, *m_pInterfaceName;
    // "PHP:PHP Base" of the function group (#2): the "&" of "function &name".
    ISynRegion *m_pFuncKeyword, *m_pFuncName, *m_pFuncCall, *m_pFuncBase2;
    ISynRegion *m_pVarKeyword, *m_pVarDollar, *m_pVarName;
    // Comment1 opener, Comment2 closer, Comment3 text, Comment4 the second "*" of "/**".
    ISynRegion *m_pComment1, *m_pComment2, *m_pComment3, *m_pComment4;
    ISynRegion *m_pDocContent, *m_pDocCommand, *m_pDocParamType1, *m_pDocParamName1, *m_pDocReturnType,
        *m_pDocVarType, *m_pDocParamType2, *m_pDocParamName2;
    ISynRegion *m_pBegin, *m_pEnd;
};

class CPhpStatesSystem : public CStatesSystem
{
public:
    // The keyword file of the installation, beside the program.
    static std::wstring DefaultKeywordFile();

    // The region maker must be alive (CAccessViolation otherwise). The keywords
    // come from sKeywordFile; a missing or broken file leaves the table empty.
    CPhpStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                     const std::wstring& sKeywordFile = DefaultKeywordFile());
    ~CPhpStatesSystem() override;

    // At a record of PHP (or "<?php" / "?>"): the block returns to the state the
    // host answers for the record's context, or to the host's start state, and
    // the resumed state takes the record's context.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;

    // The next token is read as one identifier when it can be. Without a
    // tokenizer nothing happens. (Most states arm it for every token: in line.)
    void ArmIdent()
    {
        if (m_pTokenClasses && m_pActiveObject->m_nValid == 10)
            m_pTokenClasses->ArmIdentKind(TokenIdent);
        else
            ArmIdentByCall();
    }
    // The state a block whose regions carry nContext returns to after a restart:
    // what the host answers for it, else the host's start state; null without a host.
    CState* ReturnStateFor(std::uint32_t nContext);
    // Whether the host answers its start state (markup text) for the context.
    bool IsTextContext(std::uint32_t nContext) const;

    SPhpLabels L;
    // Shared with every PHP system (SharedKeywords): only read.
    std::shared_ptr<const CKeywordTable> m_pKeywords;

    CPhpBaseState* m_pBase;
    CPhpQuestMarkState* m_pQuestMark;
    CPhpEqualMoreState* m_pEqualMore;
    CPhpTwoEqualsState* m_pTwoEquals;
    CPhpMoreState* m_pMore;
    CPhpLessState* m_pLess;
    CPhpExclamationState* m_pExclamation;
    CPhpExclamationEqState* m_pExclamationEq;
    CPhpArrowState* m_pArrow;
    CPhpColonState* m_pColon;
    CPhpNewState* m_pNew;
    CPhpIncludeState* m_pInclude;
    CPhpInterfaceState* m_pInterface;
    CPhpInterfaceNameState* m_pInterfaceName;
    CPhpClassState* m_pClass;
    CPhpClassNameState* m_pClassName;
    CPhpClassExtendsState* m_pClassExtends;
    CPhpStaticState* m_pStatic;
    CPhpFuncState* m_pFunc;
    CPhpFuncReferenceState* m_pFuncReference;
    CPhpFuncNameState* m_pFuncName;
    CPhpVarDeclState* m_pVarDecl;
    CPhpVarDollarState* m_pVarDollar;
    CPhpVarNameState* m_pVarName;
    CPhpFuncCallState* m_pFuncCall;
    CPhpStringState* m_pString;
    CPhpStringBackSlashState* m_pStringBackSlash;
    CPhpVarDollarInStringState* m_pVarDollarInString;
    CPhpVarNameInStringState* m_pVarNameInString;
    CPhpFigBrInStringState* m_pFigBrInString;
    CPhpComplexSyntaxInStringState* m_pComplexSyntaxInString;
    CPhpVarDollarInComplexSyntaxState* m_pVarDollarInComplexSyntax;
    CPhpVarNameInComplexSyntaxState* m_pVarNameInComplexSyntax;
    CPhpSimpleStringState* m_pSimpleString;
    CPhpSimpleStringBackSlashState* m_pSimpleStringBackSlash;
    CPhpShLState* m_pShL;
    CPhpStreamBolckStartState* m_pStreamBolckStart;
    CPhpStreamBolckState* m_pStreamBolck;
    CPhpStreamBolckEndState* m_pStreamBolckEnd;
    CPhpCommentBeginState* m_pCommentBegin;
    CPhpGrateCommentState* m_pGrateComment;
    CPhpLineCommentState* m_pLineComment;
    CPhpLineCommentContentState* m_pLineCommentContent;
    CPhpQuestMarkInCommentState* m_pQuestMarkInComment;
    CPhpBeginStarCommentState* m_pBeginStarComment;
    CPhpDoubleStarCommentState* m_pDoubleStarComment;
    CPhpStarCommentContentState* m_pStarCommentContent;
    CPhpDocState* m_pDoc;
    CPhpDocCommandState* m_pDocCommand;
    CPhpDocParamState* m_pDocParam;
    CPhpDocParamTypeState* m_pDocParamType;
    CPhpDocParamNameState* m_pDocParamName;
    CPhpDocReturnState* m_pDocReturn;
    CPhpDocVarState* m_pDocVar;
    CPhpDocPropertyState* m_pDocProperty;
    CPhpDocPropertyTypeState* m_pDocPropertyType;
    CPhpDocPropertyNameState* m_pDocPropertyName;

private:
    // ArmIdent through the tokenizer's class set, whatever it is.
    void ArmIdentByCall();
};

} // namespace QM::SyntaxParser
