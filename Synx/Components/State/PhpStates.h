#pragma once
// The states of the PHP lexer. The base state is the hub: the short-lived
// states it enters read one to three tokens (an operator, a declaration, a
// variable, a call) and let it process the token after them. Strings, heredoc
// blocks and comments take every token until their end.
//
// Most states also answer in their own code what their rules would answer, move for
// move (the same regions, contexts and states): asking the rule objects one by one was
// most of the lexer's work. The rule lists stay as they are built; a state whose list is
// changed afterwards answers through its rules again.

#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/States.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Synx/Components/State/PhpStatesSystem.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CComposeRuleOut;
class CKeywordTable;
class CRuleList;
class CTokenComparer;

class CPhpState : public CState
{
public:
    // With the identifier hook, each time a rule answers with the state the next
    // token is read as one identifier when it can be.
    CPhpState(CPhpStatesSystem* pSystem, bool bIdentHook)
        : CState(pSystem), m_pSys(pSystem), L(pSystem->L), m_bIdentHook(bIdentHook)
    {
    }
    // Arms the identifier class when the state has the hook. (In line: every token activates.)
    void OnActivate() override
    {
        if (m_bIdentHook)
            m_pSys->ArmIdent();
    }
    // Hands the state's context to its heir first. The text of a string or a
    // comment goes to the last rule at once (SetTextKinds).
    CState* FindNextState(const CToken& token) override;
    // The characters whose tokens only grow the text (SetTextKinds), while the closer waits
    // for its first token.
    const STextRun* GetTextRun(wchar_t chNever) override;

    // A state this one hands tokens to without entering it (an out-to-state rule,
    // an enter rule that keeps the target's context): it takes this state's
    // context, which the regions it makes carry on.
    CState* m_pContextHeir = nullptr;

protected:
    CRuleList Rules();
    // The moves of the rules, written out for the states whose rule lists are read as code (see
    // IsAsBuilt): what each rule class does once its test has passed, for the same regions.
    // CEnterRule: the pending text closes as pR0 (and pR1), the token opens the target's first
    // region (closed at once as pR1 when given); the target returns here, in this context.
    CState* EnterAs(CState* pTarget, const CToken& token, ISynRegion* pR0, ISynRegion* pR1 = nullptr)
    {
        // In line: most tokens of code enter a state.
        CRegionMaker* pMaker = m_pSys->GetRegionMaker();
        const std::uint32_t nContext = GetContext();
        pMaker->CloseRegions(pR0, pR1, nContext);
        pMaker->ExtendFirstRegion(token);
        if (pR1)
            pMaker->CloseRegions(pR1, nullptr, nContext);
        pTarget->SetReturnState(this);
        pTarget->SetContext(nContext);
        return pTarget;
    }
    // COutRule: the token joins the second record when pR1 is given; both close; the parent
    // takes this context and is active next.
    CState* LeaveAs(const CToken& token, ISynRegion* pR0, ISynRegion* pR1);
    // CPhpOutRule: the pending text closes as pR0, and the parent, in this context, processes
    // the token.
    CState* PassOn(const CToken& token, ISynRegion* pR0);
    // COneRegionOutRule: the token joins the pending text, which closes as pR0; the parent
    // takes this context and is active next.
    CState* LeaveWithToken(const CToken& token, ISynRegion* pR0);
    // Where the text's closer (SetTextKinds) stands: 0 until its first token has matched.
    std::size_t TextCloserStep() const { return m_pTextCloser ? m_pTextCloser->GetCurrentStep() : 0; }
    // The token is the one punctuation character; glued: with no whitespace before it.
    static bool IsChar(const CToken& token, wchar_t ch)
    {
        const std::wstring_view sText = token.GetText();
        return token.GetType() == TokenPunct && sText.size() == 1 && sText[0] == ch;
    }
    static bool IsGlued(const CToken& token, wchar_t ch)
    {
        return IsChar(token, ch) && !token.HasSpaceBefore();
    }
    // A declaration's keyword (class, interface, function and its "&"): a name that is no keyword
    // enters pName, the pending text closing as pKeyword; a line break joins the pending text;
    // anything else closes it as pKeyword for the parent to process.
    CState* AnswerDeclaration(const CToken& token, CState* pName, ISynRegion* pKeyword);
    // "@return" and "@var": a name is the tag's type (the tag closes as a command, the name as
    // pType, and the text goes on); anything else closes the tag for the text to process.
    CState* AnswerTagType(const CToken& token, ISynRegion* pType);
    // Whether the rule list is the one BuildRules made (NoteBuilt), which the state's own code
    // then answers for: a rule added later sends every token through the rules again.
    bool IsAsBuilt() const { return m_aRules.size() == m_nBuiltRules; }
    // What a coded state's FindNextState does: fnAnswer's state (the rules' answer written out)
    // while the rule list is as built, else the rules' own; the state answered is active next.
    template <class FAnswer> CState* Coded(const CToken& token, FAnswer&& fnAnswer)
    {
        if (!IsAsBuilt())
            return CPhpState::FindNextState(token);
        CState* pNext = fnAnswer();
        // No PHP state activates otherwise: this one's own activation needs no virtual call.
        if (pNext == this)
            CPhpState::OnActivate();
        else
            pNext->OnActivate();
        return pNext;
    }
    // A block comment's closer ("*" then a "/" glued to it, the first rule, with the pending text
    // as pText and "*/" as pCloser) written out: its answer while it has begun or for a "*", which
    // begins it; null for any other token, which it would refuse (the "*" it held then goes back
    // to the text).
    CState* AskBlockCloser(const CToken& token, ISynRegion* pText, ISynRegion* pCloser);
    // Whether the closer (SetTextKinds) has taken its first token, in the code or in its rule.
    bool CloserBegun() const { return m_nCloserStep != 0 || TextCloserStep() != 0; }
    // The closer's step in the code is rewound with the rules.
    void ResetRules() override;
    void NoteBuilt() { m_nBuiltRules = m_aRules.size(); }
    // The one rule of a state that only names what is pending: whatever comes, it closes as pR0
    // and the parent processes the token (CPhpOutRule for every token).
    void BuildPassOn(ISynRegion* pR0);
    // "?>" ends the block inside the state (COutToBaseRule): the "?" and ">" close as its end,
    // and the state the block interrupted (the start state's parent) goes on.
    CState* EndBlock(const CToken& token);
    // For a state that reads text up to a few punctuation or line-break tokens:
    // tokens of every kind but those in nNotText (a bit per kind) only the last
    // rule, the catch-all that grows the text, can answer, while pCloser (a
    // sequence rule among the others, or null) waits for its first token. They go
    // to the last rule without asking the others. Called last in BuildRules: the
    // rule count then is kept, and rules added later turn it off.
    void SetTextKinds(std::uint32_t nNotText, const CComposeRuleOut* pCloser = nullptr);

    CPhpStatesSystem* m_pSys;
    const SPhpLabels& L;
    bool m_bIdentHook;

private:
    // Whether the token is one character of punctuation that only the last rule can answer,
    // as text of another kind is (the other rules' tests are read at the first such token,
    // once every state of the system has its rules).
    bool IsPunctText(const CToken& token);
    // Reads the other rules' tests for m_aPunctText, once.
    void LearnPunctText();
    // Fills m_run for GetTextRun; m_bRunAble unless a character a text token may go on with
    // would not be text.
    void LearnTextRun(wchar_t chNever);

    std::size_t m_nBuiltRules = std::size_t(-1);
    // BuildPassOn's region, for the state that has that one rule alone.
    ISynRegion* m_pPassOnRegion = nullptr;
    bool m_bPassesOn = false;
    std::uint32_t m_nTextKinds = 0;
    std::size_t m_nTextRules = 0;
    // The ASCII punctuation characters that are text here (a bit each), known once
    // m_bPunctKnown is set; none when a rule's test could not be read.
    std::array<std::uint64_t, 2> m_aPunctText{};
    bool m_bPunctKnown = false;
    // The last rule is the plain catch-all (every token, no region named): the
    // text grows by the token, which is all it does.
    bool m_bTextGrows = false;
    const CComposeRuleOut* m_pTextCloser = nullptr;
    // AskBlockCloser's step: 1 once it holds a "*" in the second pending record.
    std::size_t m_nCloserStep = 0;
    STextRun m_run;
    bool m_bRunKnown = false;
    bool m_bRunAble = false;
    wchar_t m_chRunNever = 0;
};

#define QM_PHP_STATE(Name, Hook)                                                                             \
    class Name : public CPhpState                                                                            \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(CPhpStatesSystem* pSystem) : CPhpState(pSystem, Hook) {}                               \
        void BuildRules() override;                                                                          \
    };
// A state whose rules' answers are also written out as code (FindNextState), for a rule list as
// BuildRules made it.
#define QM_PHP_CODED_STATE(Name, Hook)                                                                       \
    class Name : public CPhpState                                                                            \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(CPhpStatesSystem* pSystem) : CPhpState(pSystem, Hook) {}                               \
        void BuildRules() override;                                                                          \
        CState* FindNextState(const CToken& token) override;                                                 \
    };

// Code.
QM_PHP_CODED_STATE(CPhpQuestMarkState, false)
QM_PHP_CODED_STATE(CPhpEqualMoreState, true)
QM_PHP_CODED_STATE(CPhpTwoEqualsState, true)
QM_PHP_CODED_STATE(CPhpMoreState, true)
QM_PHP_CODED_STATE(CPhpLessState, true)
QM_PHP_CODED_STATE(CPhpExclamationState, true)
QM_PHP_CODED_STATE(CPhpArrowState, true)
QM_PHP_CODED_STATE(CPhpColonState, true)
QM_PHP_STATE(CPhpNewState, true)
QM_PHP_STATE(CPhpIncludeState, false)
QM_PHP_CODED_STATE(CPhpInterfaceState, true)
QM_PHP_STATE(CPhpInterfaceNameState, false)
QM_PHP_CODED_STATE(CPhpClassState, true)
QM_PHP_STATE(CPhpClassNameState, false)
QM_PHP_STATE(CPhpClassExtendsState, false)
QM_PHP_STATE(CPhpStaticState, true)
QM_PHP_CODED_STATE(CPhpFuncState, true)
QM_PHP_CODED_STATE(CPhpFuncReferenceState, true)
QM_PHP_STATE(CPhpFuncNameState, false)
QM_PHP_STATE(CPhpVarDeclState, false)
// The name after "$": closed as a variable name when the next token comes, which the base reads.
class CPhpVarNameState : public CPhpState
{
public:
    explicit CPhpVarNameState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, false) {}
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;
};
// A name in code: a call when "(" follows, else a plain word the base reads on from.
class CPhpFuncCallState : public CPhpState
{
public:
    explicit CPhpFuncCallState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, false) {}
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;
};
// Strings and heredoc.
QM_PHP_CODED_STATE(CPhpStringState, false)
QM_PHP_STATE(CPhpVarNameInStringState, false)
QM_PHP_STATE(CPhpFigBrInStringState, false)
QM_PHP_STATE(CPhpVarNameInComplexSyntaxState, false)
QM_PHP_CODED_STATE(CPhpSimpleStringState, false)
QM_PHP_STATE(CPhpSimpleStringBackSlashState, false)
QM_PHP_STATE(CPhpShLState, true)
QM_PHP_STATE(CPhpStreamBolckStartState, true)
// Comments and PHPDoc.
QM_PHP_CODED_STATE(CPhpCommentBeginState, false)
// "#": a comment, unless "[" follows at once: then a PHP 8 attribute, which is code.
class CPhpGrateCommentState : public CPhpState
{
public:
    explicit CPhpGrateCommentState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, false) {}
    void BuildRules() override;
    // A "#" that ends the text is a comment.
    void FlushRegion() override;
    CState* FindNextState(const CToken& token) override;
};
QM_PHP_STATE(CPhpLineCommentState, false)
QM_PHP_CODED_STATE(CPhpLineCommentContentState, false)
QM_PHP_CODED_STATE(CPhpQuestMarkInCommentState, false)
QM_PHP_CODED_STATE(CPhpBeginStarCommentState, false)
QM_PHP_CODED_STATE(CPhpDoubleStarCommentState, false)
QM_PHP_CODED_STATE(CPhpStarCommentContentState, false)
QM_PHP_CODED_STATE(CPhpDocState, true)
QM_PHP_CODED_STATE(CPhpDocCommandState, true)
QM_PHP_CODED_STATE(CPhpDocParamState, true)
QM_PHP_CODED_STATE(CPhpDocParamTypeState, true)
QM_PHP_CODED_STATE(CPhpDocParamNameState, true)
QM_PHP_CODED_STATE(CPhpDocReturnState, true)
QM_PHP_CODED_STATE(CPhpDocVarState, true)
QM_PHP_CODED_STATE(CPhpDocPropertyState, true)
QM_PHP_STATE(CPhpDocPropertyTypeState, true)
QM_PHP_STATE(CPhpDocPropertyNameState, true)

#undef QM_PHP_STATE
#undef QM_PHP_CODED_STATE

// "!=" and "!==" are read as "==" and "===" are.
class CPhpExclamationEqState : public CPhpTwoEqualsState
{
public:
    using CPhpTwoEqualsState::CPhpTwoEqualsState;
};

// The hub of PHP code: brackets, separators and numbers are coloured at once;
// keywords, fixed words and names go through their states.
class CPhpBaseState final : public CPhpState
{
public:
    explicit CPhpBaseState(CPhpStatesSystem* pSystem);
    ~CPhpBaseState() override;
    void BuildRules() override;
    // Entered on a keyword, the keyword is closed as one when the next token arrives.
    bool OnEnter(const CToken& token) override;
    CState* FindNextState(const CToken& token) override;
    void ResetRules() override;
    // Only in a block in markup text: elsewhere (a quoted value, a style sheet)
    // the state the block returns to keeps what no record shows, such as the
    // quote that ends the value.
    bool CanRestartAt(const SStateRegion& region) const override;

private:
    CState* Step(const CToken& token);
    CState* ApplyRules(const CToken& token);
    // The rules' answer for the rule lists as BuildRules made them, written out.
    CState* ApplyBuiltRules(const CToken& token);
    // The state of the fixed word (rules 7 to 14, in their order) that enters on the word; null
    // for any other word.
    CState* FixedWordState(std::wstring_view sWord) const;
    // Whether the word or identifier may be one of the fixed words (rules 7 to
    // 14): their entries, learnt on first use, by first letter and length.
    bool MayBeFixedWord(std::wstring_view sText);
    // Fills m_aFixedWordKeys and m_bFixedWordFilter from the fixed words' entries.
    void LearnFixedWordKeys();

    CTokenComparer* m_pKeywordNoCase;
    bool m_bKeywordPending = false;
    // The states of the fixed words, in the order of their rules.
    std::vector<CState*> m_aFixedWordStates;
    // Per lower-case ASCII first letter, a bit per length (below 64) of the
    // fixed words; m_bFixedWordKeys once learnt, m_bFixedWordFilter while every
    // entry is a plain word comparer (else every word tries the rules).
    std::uint64_t m_aFixedWordKeys[0x80] = {};
    // By ASCII character, the state its one-character punctuation token enters (rules 0 to 6
    // and 15 to 19), else null.
    std::array<CState*, 0x80> m_aPunctEntries{};
    // By ASCII character, the region its one-character punctuation token closes as at once (a
    // bracket, a separator, a few operators), else null.
    std::array<ISynRegion*, 0x80> m_aPunctRegions{};
    bool m_bFixedWordKeys = false;
    bool m_bFixedWordFilter = true;
};

// "$": a variable when a name follows; "$this" is finished at once.
class CPhpVarDollarState : public CPhpState
{
public:
    explicit CPhpVarDollarState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, true) {}
    void BuildRules() override;
    CState* FindNextState(const CToken& token) override;

protected:
    // The state a name after "$" enters, and whether it takes words too (in a string) or
    // identifiers alone, "$this" then closing at once.
    CState* m_pNameState = nullptr;
    bool m_bNameWords = false;
};

// "$" inside a double-quoted string ("this" is nothing special there).
class CPhpVarDollarInStringState : public CPhpVarDollarState
{
public:
    using CPhpVarDollarState::CPhpVarDollarState;
    void BuildRules() override;
};

// "$" inside "{$…}" of a double-quoted string.
class CPhpVarDollarInComplexSyntaxState : public CPhpVarDollarState
{
public:
    using CPhpVarDollarState::CPhpVarDollarState;
    void BuildRules() override;
};

// After a backslash in a double-quoted string: an escaped backslash, quote or
// "$" stays in the string's text.
class CPhpStringBackSlashState : public CPhpState
{
public:
    explicit CPhpStringBackSlashState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, false) {}
    void BuildRules() override;
    virtual void SetStringParent();
};

// "{$…}" in a double-quoted string: braces are counted, the outermost "}" ends it.
class CPhpComplexSyntaxInStringState : public CPhpState
{
public:
    explicit CPhpComplexSyntaxInStringState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, false) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;
    CState* FindNextState(const CToken& token) override;

private:
    int m_nDepth = 0;
};

// The lines of a heredoc or nowdoc block. Its first word is the label that ends
// the block; the end state is told it on entry.
class CPhpStreamBolckState : public CPhpState
{
public:
    explicit CPhpStreamBolckState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, true) {}
    void BuildRules() override;
    bool OnEnter(const CToken& token) override;

private:
    // Nothing fills it: the first rule only names the region of an open block.
    CKeywordTable m_keywords;
};

// The first token of each block line: the end label closes the block.
class CPhpStreamBolckEndState : public CPhpState
{
public:
    explicit CPhpStreamBolckEndState(CPhpStatesSystem* pSystem) : CPhpState(pSystem, true) {}
    void BuildRules() override;
    // Takes the end label (a word comparer) and rebuilds the two end rules from it.
    void ReleaseComparer(CTokenComparer* pComparer) override;
};

} // namespace QM::SyntaxParser
