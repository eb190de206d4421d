#pragma once
// What the style-sheet machines (CSS, LESS, SCSS) share: the restart of an
// embedded CSS part, the CSS identifier class that most of their states arm for
// the next token, and short builders for the rule tables their states are made
// of (each state's BuildRules is a list of these, in rule order).

#include "Lib/SynxBase/StatesSystem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace QM::SyntaxParser
{

class CState;
class CStateRuleBase;
class CToken;
class CTokenComparer;
class ISynRegion;
struct SCssRegions;

// CRC-8 with polynomial 0x31, initial value 0xFF, no reflection, no final XOR
// ("123456789" gives 0xF7). States systems derive their context values from
// their language name with it.
std::uint8_t Crc8(const std::string& sText);

// The region set a states system is built over; CAccessViolation when it is
// missing or dead.
const CDefRegions& LiveRegions(const CDefRegions* pRegions);

// The CSS region group's entries under the names the rule tables use. Entries of
// one name are distinct objects (consumers tell them apart), so each keeps its
// own label: ElementName1 and ElementName2 are both "CSS:CSS Element Name".
struct SCssLabels
{
    explicit SCssLabels(const SCssRegions& css);

    // Selector list.
    ISynRegion *m_pAtRuleName, *m_pStar, *m_pElementName1, *m_pElementName2, *m_pElementID, *m_pClassName,
        *m_pPseudoClassName1, *m_pPseudoClassName2, *m_pAttributeName, *m_pABase, *m_pAttributeValue,
        *m_pMediaOperator, *m_pMediaType, *m_pMediaFeature;
    // Declaration list.
    ISynRegion *m_pParamName, *m_pParamValue, *m_pBBase1, *m_pBOpenBracket, *m_pBCloseBracket, *m_pBBase2,
        *m_pBBase3;
    // Common list: m_aCBase[1..10] are C.Base1 to C.Base10.
    ISynRegion* m_aCBase[11];
    ISynRegion *m_pCOpenBracket, *m_pCCloseBracket, *m_pString1, *m_pString2, *m_pString3, *m_pComment1,
        *m_pComment2, *m_pComment3, *m_pArea;
};

class CCSSFamilyStatesSystem : public CStatesSystem
{
public:
    // The region maker must be alive (CAccessViolation otherwise).
    CCSSFamilyStatesSystem(CDefRegions* pRegions, CRegionMaker* pRegionMaker);
    ~CCSSFamilyStatesSystem() override;

    // Called by an embedding system for its CSS part where a parse (re)starts:
    // resets the region maker to the record; for a record of the language "CSS"
    // arms the CSS identifier class; rewinds every state's rules.
    virtual void OnEmbeddedRegionChange(CState* pState, const SStateRegion* pRegion);

    // A parse restarting at a record resumes its state with the record's context.
    void OnRegionChange(CState* pState, const SStateRegion* pRegion) override;

    // The next token is read as a CSS identifier when it can be ("font-size").
    void ArmCSSIdent();

    SCssRegions& Css() const;

    // The regions the rule tables name; made before any state.
    std::unique_ptr<SCssLabels> m_pLabels;
};

// In an attribute selector an operator character not followed by "=" ("[a~b]")
// is attribute-name text: it goes back from the second pending record to the
// first, so no region overlaps another.
void FoldLoneOperator(CRegionMaker& maker, const CToken& token);

// The closer of a comment opened by the token: "*" then a glued "/" (the text is
// pText, the closer pCloser) after "*"; the line break (pText, and pLineEnd for
// the break) after a second "/".
CStateRuleBase* MakeCommentCloser(CState* pState, CRegionMaker* pMaker, const CToken& token,
                                  ISynRegion* pText, ISynRegion* pCloser, ISynRegion* pLineEnd);

// Comparers of the rule tables.
namespace StyleTokens
{
CTokenComparer* Punct(const wchar_t* szText);
// Glued to the token before it (no whitespace between).
CTokenComparer* PunctNoSpace(const wchar_t* szText);
CTokenComparer* Word(const wchar_t* szText = L"");
CTokenComparer* WordNoSpace();
CTokenComparer* CssIdent(const wchar_t* szText = L"");
CTokenComparer* CssIdentNoSpace();
CTokenComparer* Digit();
CTokenComparer* LineBreak();
CTokenComparer* Any();
} // namespace StyleTokens

// Adds rules to one state; region names that are not given stay empty.
class CRuleList
{
public:
    CRuleList(CState* pState, CRegionMaker* pMaker) : m_pState(pState), m_pMaker(pMaker) {}

    void Simple(CTokenComparer* pCmp, ISynRegion* r0 = nullptr, ISynRegion* r1 = nullptr);
    // A simple rule that answers pOwner (built with it as its state).
    void SimpleTo(CState* pOwner, CTokenComparer* pCmp);
    void KeywordSimple(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1);
    void Enter(CState* pTarget, ISynRegion* r0 = nullptr, ISynRegion* r1 = nullptr,
               std::int64_t nContext = -1);
    void EnterOneRegion(CState* pTarget, ISynRegion* r0);
    void EnterAddSecondToken(CState* pTarget);
    void Out(CTokenComparer* pCmp, ISynRegion* r0 = nullptr, ISynRegion* r1 = nullptr);
    void OneRegionOut(CTokenComparer* pCmp, ISynRegion* r0);
    void OutNoRegion(CTokenComparer* pCmp, ISynRegion* r0);
    void OutToState(CTokenComparer* pCmp, CState* pTarget, ISynRegion* r0, ISynRegion* r1);
    void PhpOut(CTokenComparer* pCmp, ISynRegion* r0 = nullptr);
    void PhpOutToState(CTokenComparer* pCmp, CState* pOther);
    void NoContextOutFrom(CState* pFrom, ISynRegion* r0 = nullptr);
    void NoContextOneRegionOut(CTokenComparer* pCmp, ISynRegion* r0);
    void NoContextExecuteOut(CTokenComparer* pCmp);
    // Enters the target with the token pending.
    void EnterError(CState* pTarget, ISynRegion* r0 = nullptr, std::int64_t nContext = -1);
    // A broken construct: what is pending as r0, the token as r1 (required); to the
    // start state or to the parent.
    void OutError(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1, bool bToStart);
    void SimpleNoToken(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1);
    void PhpOut1(CTokenComparer* pCmp, ISynRegion* r0, ISynRegion* r1);
    // A comment's closer: "*" then "/" glued to it; the text is r0, the closer rCloser.
    void BlockCommentEnd(ISynRegion* r0, ISynRegion* rCloser);

    // Tables the three machines share, rule for rule.
    // The top level's one-token selector parts: names, "*", combinators, a stray
    // "}", anything else as plain text.
    void SelectorParts(const SCssLabels& L);
    // The rest of a selector after a simple one: every part joins the pending name.
    void SelectorContinued(const SCssLabels& L);
    void ClassName(const SCssLabels& L);
    void ElementId(const SCssLabels& L);
    void PseudoClass(const SCssLabels& L, CState* pPseudoElement);
    void PseudoElement(const SCssLabels& L);
    void AttributeName(const SCssLabels& L, CState* pOperator, CState* pValue);
    void AttributeOperator(const SCssLabels& L, CState* pValue);
    void AttributeValue(const SCssLabels& L);
    // An escaped backslash or quote stays in the string; anything else is the string's again.
    void EscapeInString(CState* pString);

    CStateRuleBase* Last() const { return m_pLast; }

private:
    CStateRuleBase* Add(CStateRuleBase* pRule, ISynRegion* r0, ISynRegion* r1);

    CState* m_pState;
    CRegionMaker* m_pMaker;
    CStateRuleBase* m_pLast = nullptr;
};

} // namespace QM::SyntaxParser
