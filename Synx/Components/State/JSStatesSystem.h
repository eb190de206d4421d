#pragma once
// The JavaScript lexer: thirty-one states that colour keywords, strings,
// numbers, comments, regular expressions, brackets, function declarations with
// their parameters, var declarations, "new" and calls. Standalone it colours .js
// documents; the HTML and XML/PHP systems embed it (script elements, and values
// of attributes that begin with "javascript:") and link its states to theirs.

#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/StatesSystem.h"

#include <cstdint>
#include <string>

namespace QM::SyntaxParser
{

class CJSNewState;
class CJSEqualState;
class CJSRoundBrState;
class CJSCommaState;
class CJSColonState;
class CJSStringState;
class CJSStringBackSlashState;
class CJSStringInFuncState;
class CJSStringBackSlashInFuncState;
class CJSVarDeclState;
class CJSVarNameState;
class CJSCommentBeginState;
class CJSCommentContentState;
class CJSRegexpStartState;
class CJSRegexpState;
class CJSRegexpBackSlashState;
class CJSRegexpEndState;
class CJSFuncNameState;
class CJSFuncStartParamState;
class CJSFuncParamState;
class CJSFuncState;
class CJSVarOrFunCallState;
class CJSVarNameInFuncState;
class CJSVarDefaultInFuncState;
class CJSVarEqualInFuncState;
class CJSCloseBracketState;
class CJSCloseTagState;
class CJSCloseScriptState;
class CJSInlineStartState;
class CJSInlineEndState;
class CJSBaseState;

// The JavaScript region group's entries under the names the rule tables use.
// Entries of one name are distinct objects, so each keeps its own label.
struct SJsLabels
{
    explicit SJsLabels(const CDefRegions& regions);

    ISynRegion *m_pBase, *m_pKeyword, *m_pOpenBracket, *m_pCloseBracket, *m_pStringOpen, *m_pString,
        *m_pStringClose, *m_pComma, *m_pSemicolon, *m_pAssign, *m_pNew, *m_pDot, *m_pNumber, *m_pRegexp,
        *m_pArea, *m_pColon;
    ISynRegion *m_pCommentOpen, *m_pCommentClose, *m_pComment;
    ISynRegion *m_pFuncKeyword, *m_pFuncName, *m_pFuncOpenBracket, *m_pFuncCloseBracket, *m_pFuncCall,
        *m_pFuncName2;
    ISynRegion *m_pVarKeyword, *m_pVarName;
    // Regions of the XML group that JavaScript rules name: "</" of a closing
    // script tag, and the two ends of JavaScript inside an attribute value.
    ISynRegion *m_pXmlTagBracket, *m_pXmlInlineOpen, *m_pXmlInlineClose;
};

class CJSStatesSystem : public CStatesSystem
{
public:
    // The keyword file of the installation, beside the program.
    static std::wstring DefaultKeywordFile();

    // The region maker must be alive (CAccessViolation otherwise). The keywords
    // come from sKeywordFile; a missing or broken file leaves the table empty.
    CJSStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker,
                    const std::wstring& sKeywordFile = DefaultKeywordFile());
    ~CJSStatesSystem() override;

    // With a record: a context of inline JavaScript (0xCB01, 0xCB02) makes the
    // inline end state expect that value's closing quote again, any other
    // context makes it expect none; the state resumes with the record's context.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;

    // The next token is read as one identifier when it can be.
    void ArmIdent();

    // Crc8("JS") << 8: outside attribute values; +1 inline in '…', +2 inline in "…".
    std::uint32_t m_nBaseId, m_nInlineApostropheId, m_nInlineQuoteId;

    SJsLabels L;
    CKeywordTable m_keywords;

    CJSNewState* m_pNew;
    CJSEqualState* m_pEqual;
    CJSRoundBrState* m_pRoundBr;
    CJSCommaState* m_pComma;
    CJSColonState* m_pColon;
    CJSStringState* m_pString;
    CJSStringBackSlashState* m_pStringBackSlash;
    CJSStringInFuncState* m_pStringInFunc;
    CJSStringBackSlashInFuncState* m_pStringBackSlashInFunc;
    CJSVarDeclState* m_pVarDecl;
    CJSVarNameState* m_pVarName;
    CJSCommentBeginState* m_pCommentBegin;
    CJSCommentContentState* m_pCommentContent;
    CJSRegexpStartState* m_pRegexpStart;
    CJSRegexpState* m_pRegexp;
    CJSRegexpBackSlashState* m_pRegexpBackSlash;
    CJSRegexpEndState* m_pRegexpEnd;
    CJSFuncNameState* m_pFuncName;
    CJSFuncStartParamState* m_pFuncStartParam;
    CJSFuncParamState* m_pFuncParam;
    CJSFuncState* m_pFunc;
    CJSVarOrFunCallState* m_pVarOrFunCall;
    CJSVarNameInFuncState* m_pVarNameInFunc;
    CJSVarDefaultInFuncState* m_pVarDefaultInFunc;
    CJSVarEqualInFuncState* m_pVarEqualInFunc;
    CJSCloseBracketState* m_pCloseBracket;
    CJSCloseTagState* m_pCloseTag;
    CJSCloseScriptState* m_pCloseScript;
    CJSInlineStartState* m_pInlineStart;
    CJSInlineEndState* m_pInlineEnd;
    CJSBaseState* m_pBase;
};

} // namespace QM::SyntaxParser
