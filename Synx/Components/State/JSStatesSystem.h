#pragma once
// The JavaScript lexer: thirty-five states that colour keywords, strings,
// numbers, comments, regular expressions, brackets, function declarations with
// their parameters, var declarations, "new" and calls. Standalone it colours .js
// documents; the HTML and XML/PHP systems embed it (script elements, and values
// of attributes that begin with "javascript:") and link its states to theirs.

#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/SynxBase/StatesSystem.h"

#include <cstdint>
#include <string>
#include <vector>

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
class CJSRegexpClassState;
class CJSTemplateState;
class CJSTemplateCodeState;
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
class CToken;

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

    // What a token means for a "/" read after it, taken before the token is
    // processed (processing may arm another token class, which replaces the
    // token object).
    struct SOperand
    {
        bool m_bSignificant = false; // not whitespace
        bool m_bAllowsRegexp = true;
        wchar_t m_chSign = 0;        // a lone "+" or "-"
    };
    SOperand Classify(const CToken& token) const;
    // A token a state of this system has processed, from pFrom to pTo: keeps
    // whether a "/" read next may begin a regular expression. It may after
    // anything but a name, a number, ")" or "]", a string, a regular expression
    // or "++"/"--"; after a keyword only when the keyword lets an expression
    // follow ("return", "typeof", ...). Comments are passed over.
    void NoteToken(CState* pFrom, const SOperand& operand, CState* pTo);
    // Lexing enters anew: a "/" read next may begin a regular expression.
    void ForgetOperand() { m_bRegexpAllowed = m_bRegexpAllowedBefore = true, m_chSign = 0; }
    // Whether a "/" read now may begin a regular expression.
    bool IsRegexpAllowed() const { return m_bRegexpAllowed; }
    // Where a template literal's code returns: the brace depth of each
    // "${...}" open around the lexer, innermost last.
    std::vector<int> m_aTemplateCode;
    // Nesting of FindNextState calls among this system's states (one token).
    int m_nProcessing = 0;
    // The state the last processed token led to (null before the first).
    CState* m_pLastTarget = nullptr;

    // Crc8("JS") << 8: outside attribute values; +1 inline in '…', +2 inline in "…".
    std::uint32_t m_nBaseId, m_nInlineApostropheId, m_nInlineQuoteId;

    SJsLabels L;
    // Shared with every JavaScript system (SharedKeywords): only read.
    std::shared_ptr<const CKeywordTable> m_pKeywords;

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
    CJSRegexpClassState* m_pRegexpClass;
    CJSRegexpBackSlashState* m_pRegexpClassBackSlash;
    CJSTemplateState* m_pTemplate;
    CJSTemplateCodeState* m_pTemplateCode;

private:
    // Inside a string, comment, regular expression or template literal.
    bool IsQuoted(const CState* pState) const;
    bool m_bRegexpAllowed = true;
    bool m_bRegexpAllowedBefore = true;
    // The last significant token was a lone "+" or "-" (0 otherwise).
    wchar_t m_chSign = 0;
};

} // namespace QM::SyntaxParser
