#include "Synx/Components/Semantic/CssSemanticParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

// States of the pass: selector (0, 1), declarations (2-4), "@import" (5, 6), attribute selector
// (7), after a pseudo part (8), its argument (9), after ":not" (10) and inside its parentheses (11).
enum
{
    kSelectorStart = 0,
    kInSelector = 1,
    kExpectProperty = 2,
    kAfterProperty = 3,
    kInValue = 4,
    kImport = 5,
    kImportUrl = 6,
    kAttribute = 7,
    kAfterPseudo = 8,
    kPseudoArgument = 9,
    kAfterNot = 10,
    kInNot = 11,
};

constexpr const char* kCssSource = "Components\\SemanticParser\\CSSSemanticParser";

} // namespace

CCSSSemanticParser::CCSSSemanticParser(CDefRegions* pRegions, bool bInArea)
    : CSemanticParserBase(pRegions, pRegions ? pRegions->m_pCss->m_pBase->m_a[18] : nullptr, L"-"),
      m_bInitialInArea(bInArea)
{
    if (pRegions)
    {
        m_pSel = pRegions->m_pCss->m_pSelector;
        m_pBody = pRegions->m_pCss->m_pBody;
        m_pBase = pRegions->m_pCss->m_pBase;
    }
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(0, 0);
    m_itRoot = m_tree.append_top(SSemanticTreeNode(L"--CSS--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    m_itBlock = m_tree.append_child(
        m_itRoot, SSemanticTreeNode(L"CSSBLOCK1", m_pBase ? m_pBase->m_a[14] : nullptr, 0, 0, 0, 0, GENERIC_NODE));
    m_aAreas.push_back({0, 0, 0, 0, 0});
}

CCSSSemanticParser::~CCSSSemanticParser()
{
    m_aStack.clear();
}

void CCSSSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    CSemanticParserBase::InitComponent(pDocument);
    JoinDocumentParser(pDocument);
}

bool CCSSSemanticParser::IsSignificantStyleKey(const SChangedRange& change)
{
    return SemanticText::IsSignificantStyleChar(m_area, change);
}

bool CCSSSemanticParser::IsSignificantChar(const SChangedRange& change)
{
    if (!m_pRegions || change.m_sText.size() != 1)
        return IsSignificantStyleKey(change);
    // Where the rules are now: the keeper moves its areas with every edit, while this parser's
    // own stay where its last pass found them. A rule open past its style element takes in
    // every region after it, as its value does their text.
    if (!m_bRuleOpenPastArea && !IsInStoredArea(change.m_ptFrom.x, change.m_ptFrom.y))
        return false;
    // A letter typed into a name leaves the rules to the keeper's moves until the next pass,
    // unless it made or broke a PHP block's "<?php" or "?>": the rule around it then reads on
    // or stops elsewhere.
    if (!SemanticText::IsWordKey(change.m_sText[0]))
        return true;
    const SPhpDelimiterSet& php = *m_pRegions->m_pPhp->m_pDelimiter;
    return std::any_of(change.m_aRelexedKinds.begin(), change.m_aRelexedKinds.end(),
                       [&](const ISynRegion* pKind) { return pKind == php.m_pBegin || pKind == php.m_pEnd; });
}

bool CCSSSemanticParser::MovesAreaBounds(const SChangedRange& change) const
{
    if (m_bInitialInArea || !m_pRegions)
        return false;
    const SXmlBlockSet& style = *m_pRegions->m_pXml->m_pStyle;
    const ISynRegion* const aBounds[] = {style.m_pOpen,
                                         style.m_pStart,
                                         style.m_pClose,
                                         style.m_pEnd,
                                         m_pBody->m_pInlineStart,
                                         m_pBody->m_pInlineEnd,
                                         m_pRegions->m_pXml->m_pTag->m_pOpen};
    return std::any_of(
        change.m_aRelexedKinds.begin(), change.m_aRelexedKinds.end(),
        [&](const ISynRegion* pKind)
        { return std::find(std::begin(aBounds), std::end(aBounds), pKind) != std::end(aBounds); });
}

std::wstring CCSSSemanticParser::TextOf(const CTextPoint& from, const CTextPoint& to) const
{
    return m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
}

std::wstring_view CCSSSemanticParser::RegionText() const
{
    if (!m_bTextRead)
    {
        m_sText = m_text.Of(m_pReader, m_ptTextFrom, m_ptTextTo);
        m_bTextRead = true;
    }
    return m_sText;
}

std::wstring CCSSSemanticParser::TrimmedText() const
{
    return std::wstring(TrimmedView(RegionText()));
}

CTextPoint CCSSSemanticParser::TokenStart(const SStateRegion& r) const
{
    return SemanticText::TokenStart(r, RegionText());
}

bool CCSSSemanticParser::EndsWithLineFeed() const
{
    // Only a line feed ends a region at the start of a later line: decided without the text, as
    // most regions of a page's markup and PHP are asked only this.
    return m_ptTextTo.x == 0 && m_ptTextFrom.y < m_ptTextTo.y;
}

wchar_t CCSSSemanticParser::LastChar() const
{
    return RegionText().empty() ? 0 : RegionText().back();
}

void CCSSSemanticParser::Reset(bool bFull)
{
    m_bFullPass = 1;
    m_bSynced = false;
    m_itStoredFirst = m_itStoredNext = nullptr;
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    // A pass stopped before its end may leave a move the index did not hear of: the tree is
    // replaced here, and its index with it.
    m_bRuleMoved = false;
    m_bPartial = !bFull && StartPartial();
    if (!m_bPartial)
    {
        m_bRuleOpenPastArea = false;
        m_tree.clear();
        m_itRoot = m_tree.append_top(SSemanticTreeNode(L"--CSS--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    }
    m_aStack.clear();
    m_itBlock = nullptr;
    NewRuleBlock(m_bPartial ? m_ptNeededStart : CTextPoint(0, 0));
    m_itDeclarations = m_itProperty = m_itValue = nullptr;
    m_nState = kSelectorStart;
    m_ptLastProcessed = m_ptLastEnd = CTextPoint(0, 0);
    m_bInArea = m_bInitialInArea;
    m_aAreas.assign(1, {0, 0, 0, 0, 0});
}

bool CCSSSemanticParser::StartPartial()
{
    if (!m_pKeeper)
        return false;
    {
        // The pending changes and the tree of one text version: an edit between the two reads
        // would be replayed on the stored rules twice.
        CStructuresLock lock(*m_pKeeper);
        m_pending = m_pKeeper->GetStructures(GetLanguage());
        m_pKeeper->GetSemanticTree(GetLanguage(), m_tree);
    }
    m_itRoot = m_tree.begin();
    // The keeper moves the root along with text typed at the very start; a whole pass has it there.
    if (m_itRoot)
        m_itRoot->data.m_ptStart = m_itRoot->data.m_ptEnd = CTextPoint(0, 0);
    if (m_pending.IsClear() || m_pending.ChangedTo < m_pending.ChangedFrom || !m_itRoot ||
        m_itRoot->data.m_sName != L"--CSS--")
        return false;
    // The last rule block that starts before the change: the text before it is as it was, and a
    // pass is at the start of a rule there. One that starts at the change is not taken, since
    // the token that ended the rule before it may have grown with the text typed after it.
    iterator start = nullptr;
    for (iterator c = m_itRoot->first_child; c; c = c->next_sibling)
        if (c->data.m_ptStart < m_pending.ChangedFrom &&
            (!start || start->data.m_ptStart < c->data.m_ptStart))
            start = c;
    if (!start)
        return false;
    m_ptNeededStart = start->data.m_ptStart;
    m_ptChangedTo = m_pending.ChangedTo;
    // The pass's rule blocks go in front of the stored ones from the start on, which give way
    // to them at the end of the pass.
    m_itStoredFirst = m_itStoredNext = start;
    return true;
}

void CCSSSemanticParser::NewRuleBlock(const CTextPoint& pt)
{
    if (m_bPartial && m_itBlock && IsStoredRuleAfterChange(m_itBlock, pt))
    {
        m_bSynced = true;
        m_ptSynced = pt;
    }
    // A combinator or attribute operator left without its part belongs to the rule it was
    // written in, not to the next one.
    m_nCombinator = CSS_DESCENDANT;
    m_nOperator = CSS_ATTR_EQUAL;
    const SSemanticTreeNode block(L"", m_pBase->m_a[14], pt.x, pt.y, pt.x, pt.y, GENERIC_NODE);
    m_itBlock = m_bPartial ? m_tree.insert(m_itRoot, m_itStoredFirst, block) : Add(m_itRoot, block);
    m_itSelector = Add(m_itBlock, SSemanticTreeNode(L"", m_pBase->m_a[0], pt.x, pt.y, pt.x, pt.y,
                                                    CSS_SELECTOR_DESCRIPTION));
    m_aStack.assign(1, {m_itSelector, kSelectorStart});
}

bool CCSSSemanticParser::OnRegion(const SStateRegion& r)
{
    m_ptLastEnd = r.m_ptEnd;
    if (m_bSynced || !(r.m_ptEnd > m_ptNeededStart))
    {
        // Outside the rules read again only a page's areas are followed: a partial pass finds
        // them as a full one does. A style sheet is CSS throughout and needs no more regions.
        if (m_bInitialInArea)
            return m_bSynced;
        UpdateArea(r);
        return false;
    }
    if (r.m_ptStart > m_ptNeededEnd)
        return true;
    m_ptLastProcessed = r.m_ptEnd;
    // Read once, when a step first looks at it.
    m_bTextRead = false;
    m_ptTextFrom = r.m_ptStart;
    m_ptTextTo = r.m_ptEnd;
    const bool bWasInArea = m_bInArea;
    UpdateArea(r);
    // A region of a page's markup or PHP at the start of a rule that holds nothing yet moves
    // the empty rule along (unless a line feed ends it) and does nothing else with the tree: it
    // goes past the rule's steps, and the index hears of the move later.
    if (m_nState == kSelectorStart && !m_bPlainSteps && IsRuleEmpty() && !HasSelectorStartStep(r.m_pRegion))
    {
        if (!EndsWithLineFeed())
            MoveEmptyRule(r.m_ptEnd);
        return false;
    }
    // (Plain steps settle each move at once.)
    SettleMovedRule();
    switch (m_nState)
    {
    case kExpectProperty:
    case kAfterProperty:
    case kInValue:
        if (!bWasInArea && !m_bInitialInArea && !EndsDeclarations(r.m_pRegion))
            m_bRuleOpenPastArea = true;
        OnDeclarationState(r);
        break;
    case kImport:
    case kImportUrl:
        OnImportState(r);
        break;
    default:
        OnSelectorState(r);
        break;
    }
    return false;
}

void CCSSSemanticParser::UpdateArea(const SStateRegion& r)
{
    const SXmlBlockSet& style = *m_pRegions->m_pXml->m_pStyle;
    const ISynRegion* R = r.m_pRegion;
    const CTextPoint s = r.m_ptStart, e = r.m_ptEnd;
    if (R == style.m_pOpen)
    {
        m_aAreas.push_back({s.x, s.y, s.x, s.y, 0});
        m_bInArea = true;
        return;
    }
    if (R == style.m_pStart || (R == m_pBody->m_pInlineStart && !m_bInArea))
    {
        m_aAreas.push_back({e.x, e.y, e.x, e.y, 0});
        m_bInArea = true;
        return;
    }
    if (!m_bInArea)
        return;
    SArea& last = m_aAreas.back();
    if (R == style.m_pClose || R == m_pRegions->m_pXml->m_pTag->m_pOpen || R == m_pBody->m_pInlineEnd)
    {
        const int nBack = R == m_pBody->m_pInlineEnd ? 1 : 2;
        last.x2 = std::max(e.x - nBack, 0);
        last.y2 = e.y;
        last.bClosed = 1;
        m_bInArea = false;
        return;
    }
    last.x2 = e.x;
    last.y2 = e.y;
}

CCSSSemanticParser::iterator CCSSSemanticParser::PushPart(const SStateRegion& r, int nKind)
{
    const CTextPoint s = TokenStart(r), e = r.m_ptEnd;
    std::wstring sName = TrimmedText();
    // The lexer's class and ID regions hold their "." or "#": the node is named without it.
    if ((nKind == CSS_CLASS && sName.starts_with(L'.')) || (nKind == CSS_ID && sName.starts_with(L'#')))
        sName.erase(0, 1);
    const iterator node = Add(Top(), SSemanticTreeNode(sName, r.m_pRegion, s.x, s.y, e.x, e.y, nKind));
    m_aStack.push_back({node, m_nState});
    return node;
}

CCSSSemanticParser::iterator CCSSSemanticParser::PushCompound(const SStateRegion& r)
{
    const CTextPoint s = TokenStart(r), e = r.m_ptEnd;
    const ISynRegion* pStar = m_pSel->m_a[1];
    const std::wstring sName = r.m_pRegion == pStar ? TrimmedText() : std::wstring();
    const iterator node = Add(Top(), SSemanticTreeNode(sName, pStar, s.x, s.y, e.x, e.y, CSS_COMPOUND));
    m_aStack.push_back({node, m_nState});
    return node;
}

void CCSSSemanticParser::PartAfterCombinator(const SStateRegion& r, int nKind)
{
    bool bOpen = m_nCombinator != CSS_DESCENDANT;
    if (!bOpen)
    {
        bOpen = !RegionText().empty() && (RegionText()[0] == L' ' || RegionText()[0] == L'\t');
    }
    if (bOpen)
        PushCompound(r)->data.m_Data = m_nCombinator;
    PushPart(r, nKind);
}

void CCSSSemanticParser::CloseAt(const CTextPoint& pt)
{
    for (const SEntry& entry : m_aStack)
        entry.node->data.m_ptEnd = pt;
}

void CCSSSemanticParser::Pop()
{
    if (!m_aStack.empty())
        m_aStack.pop_back();
}

void CCSSSemanticParser::UnwindToSelector()
{
    while (m_aStack.size() > 1 && Top()->data.m_Data != CSS_SELECTOR_DESCRIPTION)
        m_aStack.pop_back();
    m_nState = m_aStack.back().nReturnState;
}

bool CCSSSemanticParser::IsNot(iterator node) const
{
    return SemanticText::Lower(node->data.m_sName) == L":not";
}

void CCSSSemanticParser::OnSelectorState(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const CTextPoint s = r.m_ptStart, e = r.m_ptEnd;
    const ISynRegion* pAt = m_pSel->m_a[0];
    const ISynRegion* pStar = m_pSel->m_a[1];
    const ISynRegion* pElement = m_pSel->m_a[2];
    const ISynRegion* pId = m_pSel->m_a[4];
    const ISynRegion* pClass = m_pSel->m_a[5];
    const ISynRegion* pPseudo = m_pSel->m_a[6];
    const ISynRegion* pPseudoElement = m_pSel->m_a[7];
    const ISynRegion* pAttribute = m_pSel->m_a[8];
    const ISynRegion* pOperator = m_pSel->m_a[9];
    const ISynRegion* pAttrValue = m_pSel->m_a[10];
    const ISynRegion* pComma = m_pBase->m_a[2];
    const ISynRegion* pDot = m_pBase->m_a[1];
    const ISynRegion* pColon = m_pBase->m_a[3];
    const ISynRegion* pOpen = m_pBase->m_a[5];
    const ISynRegion* pClose = m_pBase->m_a[6];

    switch (m_nState)
    {
    case kSelectorStart:
        if (!m_bPlainSteps && !HasSelectorStartStep(R))
        {
            if (!EndsWithLineFeed())
            {
                CloseAt(s);
                Unexpected(r);
            }
        }
        else if (R == pAt)
        {
            m_nState = SemanticText::Lower(TrimmedText()) == L"@import" ? kImport : kInSelector;
        }
        else if (R == pClass || R == pId)
        {
            PushCompound(r);
            PushPart(r, R == pClass ? CSS_CLASS : CSS_ID);
            Pop();
            m_nState = kInSelector;
        }
        else if (R == pAttribute)
        {
            PushCompound(r);
            PushPart(r, CSS_ATTRIBUTE);
            m_nState = kAttribute;
        }
        else if (R == pElement)
        {
            PushPart(r, CSS_ELEMENT);
            m_nState = kInSelector;
        }
        else if (R == pStar)
        {
            PushCompound(r);
            m_nState = kInSelector;
        }
        else if (R == pPseudo || R == pPseudoElement)
        {
            PushCompound(r);
            const iterator node = PushPart(r, R == pPseudo ? CSS_PSEUDO_CLASS : CSS_PSEUDO_ELEMENT);
            m_nState = R == pPseudo && IsNot(node) ? kAfterNot : kAfterPseudo;
        }
        else if (R == m_pBody->m_pOpenBracket)
            StartBody(r);
        // An attribute selector's "[" may open a selector too: it belongs to the selector text.
        else if (R == pComma || R == pDot || EndsWithLineFeed() || (R == pOpen && LastChar() == L'['))
            ;
        else
        {
            CloseAt(s);
            Unexpected(r);
        }
        return;
    case kInSelector:
        if (R == pClass || R == pId)
        {
            PartAfterCombinator(r, R == pClass ? CSS_CLASS : CSS_ID);
            m_nCombinator = CSS_DESCENDANT;
            Pop();
        }
        else if (R == pAttribute)
        {
            PartAfterCombinator(r, CSS_ATTRIBUTE);
            m_nCombinator = CSS_DESCENDANT;
            m_nState = kAttribute;
        }
        else if (R == pElement || R == pStar)
        {
            PushPart(r, m_nCombinator);
            m_nCombinator = CSS_DESCENDANT;
        }
        else if (R == pPseudo || R == pPseudoElement)
        {
            PartAfterCombinator(r, R == pPseudo ? CSS_PSEUDO_CLASS : CSS_PSEUDO_ELEMENT);
            m_nCombinator = CSS_DESCENDANT;
            m_nState = R == pPseudo && IsNot(Top()) ? kAfterNot : kAfterPseudo;
        }
        else if (R == m_pBody->m_pOpenBracket)
            StartBody(r);
        else if (R == pComma)
        {
            CloseAt(s);
            UnwindToSelector();
            m_nState = kSelectorStart;
        }
        else if (R == m_pBase->m_a[13])
            m_nCombinator = CSS_CHILD;
        else if (R == m_pBase->m_a[16])
            m_nCombinator = CSS_ADJACENT;
        else if (R == m_pBase->m_a[17])
            m_nCombinator = CSS_SIBLING;
        else if (R == pColon || R == pDot || EndsWithLineFeed() || (R == pOpen && LastChar() == L'['))
            ;
        else
        {
            CloseAt(s);
            Unexpected(r);
        }
        return;
    case kAttribute:
        if (R == pOperator)
        {
            const std::wstring sOp = TrimmedText();
            const wchar_t c = sOp.empty() ? 0 : sOp[0];
            m_nOperator = c == L'^'   ? CSS_ATTR_PREFIX
                          : c == L'*' ? CSS_ATTR_SUBSTRING
                          : c == L'~' ? CSS_ATTR_INCLUDES
                          : c == L'$' ? CSS_ATTR_SUFFIX
                          : c == L'|' ? CSS_ATTR_DASH
                                      : CSS_ATTR_EQUAL;
        }
        else if (R == pAttrValue)
            Add(Top(), SSemanticTreeNode(SemanticText::Unquoted(TrimmedText()), R, s.x, s.y, e.x, e.y, m_nOperator));
        else if (R == pClose && LastChar() == L']')
        {
            m_nState = m_aStack.back().nReturnState;
            CloseAt(CTextPoint(std::max(e.x - 1, 0), e.y));
            Pop();
        }
        return;
    case kAfterPseudo:
    case kAfterNot:
        if (R == pOpen && LastChar() == L'(')
        {
            m_ptArgument = e;
            m_nState = m_nState == kAfterNot ? kInNot : kPseudoArgument;
        }
        else if (EndsWithLineFeed())
            ;
        else
        {
            Pop();
            m_nState = kInSelector;
            OnSelectorState(r);
        }
        return;
    case kPseudoArgument:
        if (R == pClose && LastChar() == L')')
        {
            const CTextPoint end(std::max(e.x - 1, 0), e.y);
            const std::wstring sArgument = SemanticText::Trimmed(TextOf(m_ptArgument, end));
            if (!sArgument.empty())
                Add(Top(), SSemanticTreeNode(sArgument, m_pBase->m_a[0], m_ptArgument.x, m_ptArgument.y, end.x, end.y,
                                             CSS_PSEUDO_ARGUMENT));
            m_nState = m_aStack.back().nReturnState;
            CloseAt(e);
            Pop();
        }
        else if (R == pElement)
        {
            Add(Top(), SSemanticTreeNode(SemanticText::Trimmed(TextOf(m_ptArgument, e)), m_pBase->m_a[0], m_ptArgument.x,
                                         m_ptArgument.y, e.x, e.y, CSS_PSEUDO_ARGUMENT));
            m_ptArgument = e;
        }
        return;
    case kInNot:
        if (R == pClose && LastChar() == L')')
        {
            m_nState = m_aStack.back().nReturnState;
            CloseAt(e);
            Pop();
        }
        else if (R == pClass || R == pId || R == pElement || R == pStar)
        {
            PushPart(r, R == pClass ? CSS_CLASS : R == pId ? CSS_ID : CSS_ELEMENT);
            Pop();
        }
        else if (R == pAttribute)
        {
            PushPart(r, CSS_ATTRIBUTE);
            m_nState = kAttribute;
        }
        else if (R == pPseudo || R == pPseudoElement)
        {
            const iterator node = PushPart(r, R == pPseudo ? CSS_PSEUDO_CLASS : CSS_PSEUDO_ELEMENT);
            m_nState = R == pPseudo && IsNot(node) ? kAfterNot : kAfterPseudo;
        }
        return;
    default:
        return;
    }
}

void CCSSSemanticParser::StartBody(const SStateRegion& r)
{
    const CTextPoint e = r.m_ptEnd;
    const CTextPoint brace(std::max(e.x - 1, 0), e.y);
    const std::wstring sSelector = SemanticText::Trimmed(TextOf(m_itBlock->data.m_ptStart, brace));
    m_itBlock->data.m_Info.Set(&SPhpMemberInfo::m_sValue, sSelector);
    const int nState = m_nState;
    CloseAt(r.m_ptStart);
    UnwindToSelector();
    if (m_aStack.empty() || Top()->data.m_Data != CSS_SELECTOR_DESCRIPTION)
        throw QM::Base::CCriticalError(
            L"m_aNodesStack.back().m_itNode->m_Data == SSemanticTreeNode::CSS_SELECTOR_DESCRIPTION",
            nState == kSelectorStart ? 420 : 492, kCssSource);
    Top()->data.m_sName = sSelector;
    m_itDeclarations =
        Add(m_itBlock, SSemanticTreeNode(L"CCS BODY", m_pBody->m_pBase, brace.x, brace.y, e.x, e.y, GENERIC_NODE));
    m_aStack.clear();
    m_itProperty = m_itValue = nullptr;
    m_nState = kExpectProperty;
}

void CCSSSemanticParser::MoveBlockEnds(const CTextPoint& pt)
{
    m_itBlock->data.m_ptEnd = pt;
    if (m_itDeclarations)
        m_itDeclarations->data.m_ptEnd = pt;
}

void CCSSSemanticParser::EndRule(const CTextPoint& pt)
{
    if (m_itValue)
        m_itValue->data.m_ptEnd = pt;
    if (m_itProperty)
        m_itProperty->data.m_ptEnd = pt;
    MoveBlockEnds(pt);
    m_itProperty = m_itValue = nullptr;
    m_itDeclarations = nullptr;
    NewRuleBlock(pt);
    m_nState = kSelectorStart;
}

bool CCSSSemanticParser::EndsDeclarations(const ISynRegion* R) const
{
    return R == m_pBody->m_pCloseBracket || R == m_pBody->m_pInlineEnd ||
           R == m_pRegions->m_pXml->m_pStyle->m_pEnd;
}

void CCSSSemanticParser::OnDeclarationState(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const CTextPoint e = r.m_ptEnd;
    MoveBlockEnds(e);
    if (EndsDeclarations(R))
    {
        EndRule(e);
        return;
    }
    if (m_nState != kInValue && R == m_pBody->m_pParamName)
    {
        const CTextPoint start = TokenStart(r);
        m_property = SSemanticTreeNode(TrimmedText(), R, start.x, start.y, e.x, e.y, GENERIC_NODE);
        m_itProperty = Add(m_itDeclarations, m_property);
        m_itValue = nullptr;
        m_nState = kAfterProperty;
        return;
    }
    if (m_nState == kAfterProperty)
    {
        if (R == m_pBase->m_a[3] && m_itProperty)
        {
            m_itValue = Add(m_itProperty, SSemanticTreeNode(L"", m_pBody->m_pParamValue, std::max(e.x - 1, 0), e.y,
                                                            e.x, e.y, GENERIC_NODE));
            m_itProperty->data.m_ptEnd = e;
            m_nState = kInValue;
        }
        else if (!EndsWithLineFeed())
            m_nState = kExpectProperty;
        return;
    }
    if (m_nState == kInValue)
    {
        if (R == m_pBase->m_a[4])
        {
            if (m_itValue)
                m_itValue->data.m_ptEnd = e;
            if (m_itProperty)
                m_itProperty->data.m_ptEnd = e;
            m_itProperty = m_itValue = nullptr;
            m_nState = kExpectProperty;
            return;
        }
        if (m_itValue)
        {
            m_itValue->data.m_ptEnd = e;
            m_itValue->data.m_sName += RegionText();
        }
        if (m_itProperty)
            m_itProperty->data.m_ptEnd = e;
    }
}

void CCSSSemanticParser::OnImportState(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const CTextPoint e = r.m_ptEnd;
    if (m_nState == kImportUrl)
    {
        if (R != m_pBase->m_a[6])
        {
            m_sUrl += RegionText();
            return;
        }
        const CTextPoint end(std::max(e.x - 1, 0), e.y);
        m_property = SSemanticTreeNode(SemanticText::Trimmed(SemanticText::Unquoted(SemanticText::Trimmed(m_sUrl))), m_pBase->m_a[15], m_ptUrl.x, m_ptUrl.y,
                                       end.x, end.y, CSS_IMPORT);
        Add(m_itBlock, m_property);
        m_nState = kImport;
        return;
    }
    if (R == m_pBase->m_a[4])
    {
        m_itBlock->data.m_ptEnd = e;
        NewRuleBlock(e);
        m_nState = kSelectorStart;
    }
    else if (R == m_pBase->m_a[8])
    {
        const CTextPoint start = TokenStart(r);
        m_property = SSemanticTreeNode(TrimmedText(), m_pBase->m_a[15], start.x, start.y, e.x, e.y,
                                       CSS_IMPORT);
        Add(m_itBlock, m_property);
    }
    else if (R == m_pBase->m_a[5])
    {
        m_sUrl.clear();
        m_ptUrl = e;
        m_nState = kImportUrl;
    }
}

void CCSSSemanticParser::Unexpected(const SStateRegion& r)
{
    const CTextPoint e = r.m_ptEnd;
    if (m_itSelector->first_child)
    {
        CloseAt(e);
        m_itSelector->data.m_sName = TextOf(m_itSelector->data.m_ptStart, m_itSelector->data.m_ptEnd);
        MoveBlockEnds(e);
        m_itDeclarations = nullptr;
        NewRuleBlock(e);
    }
    else
        MoveEmptyRule(e);
    m_nState = kSelectorStart;
}

bool CCSSSemanticParser::HasSelectorStartStep(const ISynRegion* R) const
{
    const ISynRegion* const* aSel = m_pSel->m_a;
    const ISynRegion* const* aBase = m_pBase->m_a;
    // At-rule, star, element, ID, class, pseudo-class and pseudo-element, attribute; the rule's
    // brace; comma, dot and "(" or "[".
    return R == aSel[0] || R == aSel[1] || R == aSel[2] || R == aSel[4] || R == aSel[5] || R == aSel[6] ||
           R == aSel[7] || R == aSel[8] || R == m_pBody->m_pOpenBracket || R == aBase[2] || R == aBase[1] ||
           R == aBase[5];
}

bool CCSSSemanticParser::IsRuleEmpty() const
{
    return m_aStack.size() == 1 && m_aStack.front().node == m_itSelector && m_itSelector && !m_itSelector->first_child;
}

void CCSSSemanticParser::MoveEmptyRule(const CTextPoint& pt)
{
    m_itBlock->data.m_ptStart = m_itBlock->data.m_ptEnd = pt;
    m_itSelector->data.m_ptStart = m_itSelector->data.m_ptEnd = pt;
    // The index keeps each node under its latest start: one move to the last place is what the
    // moves to every place before it and then to the last give.
    m_bRuleMoved = true;
    if (m_bPlainSteps)
        SettleMovedRule();
}

void CCSSSemanticParser::SettleMovedRule()
{
    if (!std::exchange(m_bRuleMoved, false))
        return;
    m_tree.OnStartMoved(m_itBlock);
    m_tree.OnStartMoved(m_itSelector);
}

namespace
{
bool SameSubtree(CSemanticTree::iterator a, CSemanticTree::iterator b)
{
    const SSemanticTreeNode &x = a->data, &y = b->data;
    if (x.m_sName != y.m_sName || x.m_pRegion != y.m_pRegion || x.m_ptStart != y.m_ptStart ||
        x.m_ptEnd != y.m_ptEnd || x.m_Data != y.m_Data || !(x.m_Info == y.m_Info))
        return false;
    CSemanticTree::iterator ca = a->first_child, cb = b->first_child;
    for (; ca && cb; ca = ca->next_sibling, cb = cb->next_sibling)
        if (!SameSubtree(ca, cb))
            return false;
    return !ca && !cb;
}
} // namespace

bool CCSSSemanticParser::IsStoredRuleAfterChange(iterator block, const CTextPoint& pt)
{
    const CTextPoint start = block->data.m_ptStart;
    // A rule that begins before the end of the changed text is read from text that changed.
    if (start < m_ptChangedTo)
        return false;
    while (m_itStoredNext && m_itStoredNext->data.m_ptStart < start)
        m_itStoredNext = m_itStoredNext->next_sibling;
    // The same rule, ending where it ended, read from the same regions: the lexer reads on as it
    // did before the change, and so does this pass (at pt it is at the start of a rule either
    // way).
    return m_itStoredNext && m_itStoredNext->data.m_ptStart == start && block->data.m_ptEnd == pt &&
           SameSubtree(block, m_itStoredNext);
}

void CCSSSemanticParser::DropReplacedRules()
{
    for (iterator c = m_itStoredFirst; c && !(m_bSynced && c->data.m_ptStart >= m_ptSynced);)
    {
        const iterator next = c->next_sibling;
        m_tree.erase(c);
        c = next;
    }
}

void CCSSSemanticParser::OnParseEnd()
{
    SettleMovedRule();
    const auto IsEmptyBlock = [this]
    {
        const iterator child = m_itBlock->first_child;
        return child && !child->next_sibling && child->data.m_Data == CSS_SELECTOR_DESCRIPTION && !child->first_child;
    };
    if (m_bSynced)
    {
        // The rule block begun where the stored rules took over is theirs.
        m_tree.erase(m_itBlock);
    }
    else if (m_ptLastEnd == m_ptLastProcessed)
    {
        // A selector still being read (no body yet) ends with the text.
        if (!m_aStack.empty() && m_aStack.front().node->first_child)
        {
            CloseAt(m_ptLastEnd);
            m_itSelector->data.m_sName = TextOf(m_itSelector->data.m_ptStart, m_itSelector->data.m_ptEnd);
            m_itBlock->data.m_ptEnd = m_ptLastEnd;
        }
        else if (IsEmptyBlock())
            m_tree.erase(m_itBlock);
    }
    else
    {
        m_itSelector->data.m_sName = SemanticText::Trimmed(TextOf(m_itSelector->data.m_ptStart, m_itSelector->data.m_ptEnd));
        if (m_bPartial && IsEmptyBlock())
            m_tree.erase(m_itBlock);
    }
    if (m_bPartial)
        DropReplacedRules();
    m_aStack.clear();
    m_itBlock = m_itSelector = m_itDeclarations = m_itProperty = m_itValue = nullptr;
    // The areas as the pass found them; CSS still open at the end runs to the end of the text.
    m_area.m_aRanges.clear();
    for (std::size_t i = 0; i < m_aAreas.size(); ++i)
    {
        const SArea& a = m_aAreas[i];
        const bool bOpenEnded = i + 1 == m_aAreas.size() && m_bInArea && !a.bClosed;
        if (bOpenEnded)
            m_area.AddRange(a.x1, a.y1, 0x3FFFFFFF, 0x3FFFFFFF);
        else
            m_area.AddRange(a.x1, a.y1, a.x2, a.y2);
    }
    FinishTree(m_ptLastProcessed);
}

void CCSSSemanticParser::OnParseFinished()
{
    StoreResults(false);
}

} // namespace QM::SyntaxParser
