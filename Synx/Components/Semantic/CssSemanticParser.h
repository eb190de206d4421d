#pragma once
// The rule tree of CSS: under the root "--CSS--" one rule block per rule, holding its selector
// with every part of it (elements, compounds, classes, IDs, combinators, attribute selectors,
// pseudo-classes with their arguments, pseudo-elements), its declaration block "CCS BODY" with
// properties and raw values, and the targets of "@import". It also keeps where CSS is written:
// a whole style sheet, or the contents of the style elements of a page.
//
// A partial pass starts at the stored rule block before the change and reads rule by rule until a
// rule after the change comes out as the stored one: the rules from there on are the stored ones,
// and the stored rules in between give way to the ones read again.

#include "Lib/SynxBase/RegionText.h"
#include "Synx/Components/Semantic/SemanticParserBase.h"

#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

struct SCssBaseSet;
struct SCssBodySet;
struct SCssSelectorSet;

class CCSSSemanticParser : public CSemanticParserBase
{
public:
    // bInArea: CSS from the first character on (a style sheet); else only inside style elements.
    CCSSSemanticParser(CDefRegions* pRegions, bool bInArea);
    ~CCSSSemanticParser() override;

    std::wstring GetLanguage() override { return L"CSS"; }
    std::wstring GetHandlerName() override { return L"CCSSSemanticParser"; }
    // Keeps the document and joins its parser's passes, unless SetParser gave it one.
    void InitComponent(ISynxDocument* pDocument) override;
    // Whether a single character may change rules where CSS is written now: any but a letter,
    // digit or "_" (a quote opens a string, "/" and "*" a comment, a PHP block's text goes into
    // the value it stands in), and a letter that made or broke a PHP block's "<?php" or "?>".
    bool IsSignificantChar(const SChangedRange& change) override;
    // The keys a page's markup parser re-reads a style element for: a bracket, brace, comma,
    // blank, ":" or ";" typed where this parser's last pass found CSS.
    bool IsSignificantStyleKey(const SChangedRange& change);
    // In a page, also anywhere once a pass has left a rule's declarations open past the end of
    // its style element: every region after it moves that rule's end.
    bool NeedsReparse(int x, int y) override { return m_bRuleOpenPastArea || IsInStoredArea(x, y); }
    // In a page: the edit's re-lex made or took away a region that opens or closes a style
    // element or a style attribute, or a closing tag's "</" (which ends CSS inside a style
    // element), wherever the edit lies: the areas, and the rules in them, change.
    bool MovesAreaBounds(const SChangedRange& change) const override;
    void Reset(bool bFull) override;
    bool OnRegion(const SStateRegion& region) override;
    void OnParseEnd() override;
    void OnParseFinished() override;

    bool WasFullPass() const { return !m_bPartial; }
    // Every region at a rule's start goes through each of its steps in turn, and the index hears
    // of each move of the empty rule block at once: the steps read plainly, which the shortcut
    // for the regions of a page's markup and PHP is held to.
    void SetPlainSteps(bool bPlain) { m_bPlainSteps = bPlain; }

private:
    using iterator = CSemanticTree::iterator;
    using CTextPoint = QM::Base::CTextPoint;

    struct SEntry
    {
        iterator node;
        int nReturnState;
    };

    void UpdateArea(const SStateRegion& r);
    void OnSelectorState(const SStateRegion& r);
    void OnDeclarationState(const SStateRegion& r);
    // The rule's "}", a style attribute's end or a style element's end.
    bool EndsDeclarations(const ISynRegion* pRegion) const;
    void OnImportState(const SStateRegion& r);

    std::wstring TextOf(const CTextPoint& from, const CTextPoint& to) const;
    // Valid while the region is handled.
    std::wstring_view RegionText() const;
    // RegionText without the white space at both ends.
    std::wstring TrimmedText() const;
    CTextPoint TokenStart(const SStateRegion& r) const;
    bool EndsWithLineFeed() const;
    wchar_t LastChar() const;

    iterator Top() const { return m_aStack.back().node; }
    iterator Add(iterator parent, const SSemanticTreeNode& record) { return m_tree.FindOrAddChild(parent, record); }
    // A part of kind nKind under the stack top, pushed with the current state to return to.
    iterator PushPart(const SStateRegion& r, int nKind);
    // A compound over the token, under the stack top, pushed.
    iterator PushCompound(const SStateRegion& r);
    // A part after the pending combinator: in a compound of the combinator's kind when one opens.
    void PartAfterCombinator(const SStateRegion& r, int nKind);
    void CloseAt(const CTextPoint& pt);
    void Pop();
    void UnwindToSelector();
    void StartBody(const SStateRegion& r);
    void EndRule(const CTextPoint& pt);
    void Unexpected(const SStateRegion& r);
    // Whether the rule's start has a step of its own for regions of this kind; any other region
    // there is not part of a rule (a page's markup and PHP between its style elements).
    bool HasSelectorStartStep(const ISynRegion* pRegion) const;
    // The rule block begun last holds nothing yet: its selector has no part.
    bool IsRuleEmpty() const;
    // Moves the empty rule block and its selector to pt. The tree's index of starts hears of it
    // once something else is done with the tree (SettleMovedRule): a page moves its empty rule
    // along every region of markup and PHP, and only where it stands at the end counts.
    void MoveEmptyRule(const CTextPoint& pt);
    void SettleMovedRule();
    void NewRuleBlock(const CTextPoint& pt);
    bool IsNot(iterator node) const;
    void MoveBlockEnds(const CTextPoint& pt);
    // Takes the stored tree and the rule block the pass starts at; false: the pass is a full one.
    bool StartPartial();
    // After a rule block ended at pt: whether it is a stored one lying after the change, so that
    // the stored rules from pt on stand as they are.
    bool IsStoredRuleAfterChange(iterator block, const CTextPoint& pt);
    // The stored rule blocks of the stretch read again give way to the pass's own.
    void DropReplacedRules();

    const SCssSelectorSet* m_pSel = nullptr;
    const SCssBodySet* m_pBody = nullptr;
    const SCssBaseSet* m_pBase = nullptr;

    int m_nState = 0;
    iterator m_itRoot = nullptr;
    iterator m_itBlock = nullptr;
    iterator m_itDeclarations = nullptr;
    iterator m_itProperty = nullptr;
    iterator m_itValue = nullptr;
    iterator m_itSelector = nullptr;
    // Reused for every property and "@import" node of a pass.
    SSemanticTreeNode m_property;
    std::vector<SEntry> m_aStack;
    int m_nCombinator = CSS_DESCENDANT;
    int m_nOperator = CSS_ATTR_EQUAL;
    CTextPoint m_ptArgument;
    CTextPoint m_ptLastEnd;
    CTextPoint m_ptLastProcessed;
    // The text of the region being handled (RegionText), read at its first use, where the
    // reader holds it when it can: most regions of a page's PHP and markup are handled without
    // it, or only look at its last character.
    mutable CRegionText m_text;
    mutable std::wstring_view m_sText;
    mutable bool m_bTextRead = true;
    // The empty rule block moved without the index hearing of it yet.
    bool m_bRuleMoved = false;
    bool m_bPlainSteps = false;
    CTextPoint m_ptTextFrom;
    CTextPoint m_ptTextTo;
    std::wstring m_sUrl;
    CTextPoint m_ptUrl;
    bool m_bInArea = false;
    bool m_bInitialInArea;
    // A page's rule whose declarations went on past the end of its style element (its
    // closing "}" missing): a whole pass clears it, a partial one only sets it.
    bool m_bRuleOpenPastArea = false;
    struct SArea
    {
        int x1, y1, x2, y2, bClosed;
    };
    std::vector<SArea> m_aAreas;

    // A partial pass reads into the stored tree: the end of the changed text, the first stored
    // rule block from the pass's start on, the one compared next, and where the pass met the
    // stored rules again.
    bool m_bPartial = false;
    CTextPoint m_ptChangedTo;
    iterator m_itStoredFirst = nullptr;
    iterator m_itStoredNext = nullptr;
    bool m_bSynced = false;
    CTextPoint m_ptSynced;
};

} // namespace QM::SyntaxParser
