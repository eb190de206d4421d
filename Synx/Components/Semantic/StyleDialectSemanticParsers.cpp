#include "Synx/Components/Semantic/StyleDialectSemanticParsers.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CStyleDialectSemanticParser::CStyleDialectSemanticParser(CDefRegions* pRegions, std::wstring sRoot,
                                                         std::wstring sWordChars)
    : CSemanticParserBase(pRegions, pRegions ? pRegions->m_pCss->m_pBase->m_a[18] : nullptr, std::move(sWordChars)),
      m_sRoot(std::move(sRoot))
{
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(0, 0);
    StartTree();
}

void CStyleDialectSemanticParser::StartTree()
{
    m_tree.clear();
    m_itRoot = m_itCurrent = m_tree.append_top(SSemanticTreeNode(m_sRoot, nullptr, 0, 0, 0, 0, GENERIC_NODE));
    m_area.m_aRanges.clear();
    // The whole text; an end far out but clear of overflow when the keeper shifts it with edits.
    m_area.AddRange(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
}

void CStyleDialectSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    CSemanticParserBase::InitComponent(pDocument);
    JoinDocumentParser(pDocument);
}

bool CStyleDialectSemanticParser::IsSignificantChar(const SChangedRange& change)
{
    if (change.m_sText.size() != 1)
        return SemanticText::IsSignificantStyleChar(m_area, change);
    // A quote opens a string and "/" a comment that may take in braces and names; "@", "$", "."
    // and "#" begin names. A letter typed into a word leaves the tree to the keeper's moves
    // until the next pass.
    return IsInStoredArea(change.m_ptFrom.x, change.m_ptFrom.y) && !SemanticText::IsWordKey(change.m_sText[0]);
}

void CStyleDialectSemanticParser::Reset(bool bFull)
{
    m_nState = 0;
    m_bFullPass = 1;
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    m_bWasFull = true;
    if (!bFull && m_pKeeper && !m_pending.IsClear())
    {
        m_pKeeper->GetSemanticTree(GetLanguage(), m_tree);
        if (m_tree.begin() && m_tree.begin()->data.m_sName == m_sRoot)
        {
            m_itRoot = m_itCurrent = m_tree.begin();
            // The keeper moves the root along with text typed at the very start; a whole pass has
            // it there.
            m_itRoot->data.m_ptStart = m_itRoot->data.m_ptEnd = CTextPoint(0, 0);
            // The pass resumes after the top-level node before the one around the change, or before
            // the last one that starts ahead of the change (whose closing brace the edit may have
            // taken): there nothing is open, and the at-rule that names a function or mixin and
            // the text a block is named by are read again.
            const CTextPoint pt = std::min(m_pending.ResumeFrom, m_pending.ChangedFrom);
            const std::vector<iterator> aChain = m_tree.ContainmentChain(pt);
            CTextPoint limit = pt;
            if (!aChain.empty())
                limit = aChain.front()->data.m_ptStart;
            else
                for (iterator c = m_itRoot->first_child; c; c = c->next_sibling)
                    if (c->data.m_ptStart < pt && (limit == pt || limit < c->data.m_ptStart))
                        limit = c->data.m_ptStart;
            CTextPoint start(-1, -1);
            for (iterator c = m_itRoot->first_child; c; c = c->next_sibling)
                if (c->data.m_ptEnd < limit && c->data.m_ptStart < limit && start < c->data.m_ptEnd)
                    start = c->data.m_ptEnd;
            m_ptNeededStart = start;
            // What lies in the stretch read again counts as found only when the pass finds it.
            for (iterator n = m_itRoot->first_child; n; n = CSemanticTree::next(n))
                if (n->data.m_ptStart >= start)
                    n->data.m_bUsed = 0;
            m_tree.m_ptRangeStart = start;
            m_tree.m_ptSync = CTextPoint(INT_MAX, INT_MAX);
            m_tree.m_nShiftX = m_tree.m_nShiftY = 0;
            m_tree.m_bResynced = false;
            m_bWasFull = false;
            return;
        }
    }
    StartTree();
    m_tree.m_ptRangeStart = CTextPoint(-1, -1);
}

std::wstring CStyleDialectSemanticParser::TextOf(const CTextPoint& from, const CTextPoint& to) const
{
    return m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
}

std::wstring CStyleDialectSemanticParser::TrimmedText(const SStateRegion& r) const
{
    return SemanticText::Trimmed(TextOf(r.m_ptStart, r.m_ptEnd));
}

bool CStyleDialectSemanticParser::OnRegion(const SStateRegion& region)
{
    if (!(region.m_ptEnd > m_ptNeededStart))
        return false;
    OnState(region);
    return false;
}

CStyleDialectSemanticParser::iterator CStyleDialectSemanticParser::Add(iterator parent,
                                                                       const SSemanticTreeNode& record)
{
    iterator n = m_tree.FindOrAddChild(parent, record);
    // A stored node found again takes the record's extent and details as this text has them.
    n->data.m_ptEnd = record.m_ptEnd;
    n->data.m_Info = record.m_Info;
    // The order a whole pass leaves siblings in: the tree's, and the text's among those it does
    // not tell apart (two blocks of one name). A node renamed to a sibling's name goes before
    // or after it by where it stands.
    const auto StandsAfter = [](const SSemanticTreeNode& a, const SSemanticTreeNode& b)
    { return SortsAfter(a, b) || (!SortsAfter(b, a) && b.m_ptStart < a.m_ptStart); };
    const bool bOutOfOrder = (n->prev_sibling && StandsAfter(n->prev_sibling->data, n->data)) ||
                             (n->next_sibling && StandsAfter(n->data, n->next_sibling->data));
    if (bOutOfOrder)
    {
        m_tree.erase(n);
        iterator before = parent->first_child;
        while (before && !StandsAfter(before->data, record))
            before = before->next_sibling;
        n = m_tree.insert(parent, before, record);
    }
    return n;
}

std::wstring CStyleDialectSemanticParser::BlockName(const SStateRegion& brace) const
{
    // Where the "{" itself stands: its region may begin with the blanks before it.
    const CTextPoint s(std::max(brace.m_ptEnd.x - 1, 0), brace.m_ptEnd.y);
    const CTextPoint from = s.x >= 101 ? CTextPoint(s.x - 100, s.y) : CTextPoint(0, std::max(s.y - 5, 0));
    const std::wstring sText = TextOf(from, s);
    const auto IsBlank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
    std::size_t e = sText.size();
    while (e > 0 && IsBlank(sText[e - 1]))
        --e;
    std::size_t b = e;
    while (b > 0 && !IsBlank(sText[b - 1]))
        --b;
    return sText.substr(b, e - b);
}

void CStyleDialectSemanticParser::OpenBlock(const SStateRegion& brace)
{
    const CTextPoint e = brace.m_ptEnd;
    const CTextPoint s(std::max(e.x - 1, 0), e.y);
    m_itCurrent = Add(m_itCurrent, SSemanticTreeNode(BlockName(brace), m_pRegions->m_pCss->m_pBody->m_pBase, s.x,
                                                     s.y, e.x, e.y, GENERIC_NODE));
}

void CStyleDialectSemanticParser::CloseCurrent(const SStateRegion& region)
{
    const CTextPoint e = region.m_ptEnd;
    m_itCurrent->data.m_ptEnd = CTextPoint(std::max(e.x - 1, 0), e.y);
    if (m_itCurrent->parent)
        m_itCurrent = m_itCurrent->parent;
}

void CStyleDialectSemanticParser::AddName(const SStateRegion& r)
{
    const std::wstring sName = TrimmedText(r);
    // Only what this pass found, or what lies before the stretch it reads again, counts.
    for (iterator c = m_itCurrent->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == r.m_pRegion && c->data.m_sName == sName && c->data.m_bUsed)
            return;
    Add(m_itCurrent, SSemanticTreeNode(sName, r.m_pRegion, r.m_ptStart.x, r.m_ptStart.y, r.m_ptEnd.x, r.m_ptEnd.y,
                                       GENERIC_NODE));
}

void CStyleDialectSemanticParser::OnParseEnd()
{
    // The whole stretch the pass read: what it did not find again there is gone from the text.
    FinishTree(CTextPoint(INT_MAX, INT_MAX));
}

void CStyleDialectSemanticParser::OnParseFinished()
{
    if (!m_pKeeper)
        return;
    const std::wstring sLanguage = GetLanguage();
    m_pKeeper->SetSemanticTree(sLanguage, m_tree, m_pending.m_nVersion);
    m_pKeeper->SetCodeArea(sLanguage, m_area, m_pending.m_nVersion);
}

// ---- LESS

CLESSSemanticParser::CLESSSemanticParser(CDefRegions* pRegions)
    : CStyleDialectSemanticParser(pRegions, L"--LESS--", L"-.#")
{
}

void CLESSSemanticParser::OnState(const SStateRegion& r)
{
    const SCssRegions& css = *m_pRegions->m_pCss;
    const ISynRegion* R = r.m_pRegion;
    if (m_nState == 1)
        m_itCurrent->data.m_ptEnd = r.m_ptEnd;
    if (R == css.m_pBody->m_pOpenBracket)
    {
        OpenBlock(r);
        m_nState = 1;
    }
    else if (R == css.m_pBody->m_pCloseBracket && m_nState == 1)
    {
        CloseCurrent(r);
        m_nState = OuterState();
    }
    else if (R == css.m_pLess->m_pVariable || R == css.m_pSelector->m_a[5] || R == css.m_pSelector->m_a[4])
        AddName(r);
}

// ---- SCSS

namespace
{
enum
{
    kTop = 0,
    kInBlock = 1,
    kAfterFunction = 2,
    kSignature = 3,
    kFunctionBody = 4,
    kAfterMixin = 5,
};
} // namespace

CSCSSSemanticParser::CSCSSSemanticParser(CDefRegions* pRegions)
    : CStyleDialectSemanticParser(pRegions, L"--SCSS--", L"-")
{
}

void CSCSSSemanticParser::Reset(bool bFull)
{
    m_nDepth = 0;
    CStyleDialectSemanticParser::Reset(bFull);
}

void CSCSSSemanticParser::OnState(const SStateRegion& r)
{
    const SCssRegions& css = *m_pRegions->m_pCss;
    const ISynRegion* R = r.m_pRegion;
    const ISynRegion* pVariable = css.m_pScss->m_pVariable;
    const ISynRegion* pClass = css.m_pSelector->m_a[5];
    const ISynRegion* pElement = css.m_pSelector->m_a[2];
    const ISynRegion* pOpen = css.m_pBody->m_pOpenBracket;
    const ISynRegion* pClose = css.m_pBody->m_pCloseBracket;
    const auto LastChar = [&]
    {
        const std::wstring s = TextOf(r.m_ptStart, r.m_ptEnd);
        return s.empty() ? L'\0' : s.back();
    };
    switch (m_nState)
    {
    case kAfterFunction:
    case kAfterMixin:
        if (R == pElement)
        {
            const CTextPoint s = r.m_ptStart, e = r.m_ptEnd;
            if (m_nState == kAfterFunction)
            {
                m_itCurrent = Add(m_itCurrent,
                                  SSemanticTreeNode(TrimmedText(r), css.m_pScss->m_pFunction, s.x, s.y, e.x, e.y));
                m_nState = kSignature;
                return;
            }
            const std::wstring sName = TrimmedText(r);
            bool bKnown = false;
            for (iterator c = m_itCurrent->first_child; c && !bKnown; c = c->next_sibling)
                bKnown = c->data.m_pRegion == css.m_pScss->m_pMixin && c->data.m_sName == sName && c->data.m_bUsed;
            if (!bKnown)
                Add(m_itCurrent, SSemanticTreeNode(sName, css.m_pScss->m_pMixin, s.x, s.y, e.x, e.y));
            m_nState = OuterState();
            return;
        }
        m_nState = OuterState();
        OnState(r);
        return;
    case kSignature:
        if (R == pOpen)
        {
            m_nDepth = 1;
            m_itCurrent->data.m_Info.Set(&SPhpMemberInfo::m_ptBody, r.m_ptEnd);
            m_itCurrent->data.m_ptEnd = r.m_ptEnd;
            m_nState = kFunctionBody;
        }
        else if (R == pVariable)
            AddName(r);
        // The lexer gives a signature's ";" its plain region: the text tells.
        else if (R == css.m_pBase->m_a[4] || TrimmedText(r) == L";")
        {
            const iterator function = m_itCurrent;
            m_itCurrent = function->parent;
            m_tree.erase(function);
            m_nState = OuterState();
        }
        return;
    case kFunctionBody:
        m_itCurrent->data.m_ptEnd = r.m_ptEnd;
        if (R == pOpen || (R == css.m_pBase->m_a[5] && LastChar() == L'{'))
            ++m_nDepth;
        else if (R == pClose || (R == css.m_pBase->m_a[6] && LastChar() == L'}'))
        {
            if (--m_nDepth == 0)
            {
                CloseCurrent(r);
                m_nState = OuterState();
            }
        }
        else if (R == pVariable)
            AddName(r);
        return;
    case kInBlock:
        m_itCurrent->data.m_ptEnd = r.m_ptEnd;
        if (R == pOpen)
            OpenBlock(r);
        else if (R == pClose)
        {
            CloseCurrent(r);
            m_nState = OuterState();
        }
        else if (R == pVariable || R == pClass)
            AddName(r);
        return;
    default:
        if (R == pOpen)
        {
            OpenBlock(r);
            m_nState = kInBlock;
        }
        else if (R == css.m_pSelector->m_a[0] && AtRoot())
        {
            const std::wstring sRule = TrimmedText(r);
            if (sRule == L"@function")
                m_nState = kAfterFunction;
            else if (sRule == L"@mixin")
                m_nState = kAfterMixin;
        }
        else if (R == pVariable || R == pClass)
            AddName(r);
        return;
    }
}

} // namespace QM::SyntaxParser
