#include "Synx/Components/Semantic/XmlSemanticParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/SemanticText.h"
#include "Synx/Components/Semantic/VoidElements.h"
#include "Win/Reaper.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

SSemanticTreeNode Record(std::wstring sName, const ISynRegion* pRegion, const CTextPoint& s, const CTextPoint& e,
                         int nKind)
{
    return SSemanticTreeNode(std::move(sName), pRegion, s.x, s.y, e.x, e.y, nKind);
}

// Whether the edit's re-lex made or took away a region of that kind.
bool Relexed(const SChangedRange& change, const ISynRegion* pKind)
{
    return pKind && std::find(change.m_aRelexedKinds.begin(), change.m_aRelexedKinds.end(), pKind) !=
                        change.m_aRelexedKinds.end();
}

// The nodes of a tree's top level, taken out of it with everything below them, freed where the
// reaper frees (see Win::Reap).
struct STakenNodes final : Win::CReaped
{
    std::vector<CSemanticTree::iterator> aTops;
    ~STakenNodes() override
    {
        for (CSemanticTree::iterator n : aTops)
            CSemanticTree::discard(n);
    }
};

// Empties the tree as clear() does. A tree built on the other side (a worker's pass, then a whole
// parse on the document's own thread, or the other way round) holds thousands of blocks of the
// other side's heap, each handed back under that heap's lock: the reaper does it beside the pass,
// which builds the new tree at once. A tree built on the same side (the document's thread, or the
// workers, which one after the other take up the heap the last one left) is freed in place, where
// its blocks are taken up again by the new one: handed to the reaper, they went back under the
// lock this side's allocations wait for.
void LetGoOfNodes(CSemanticTree& tree, bool bSameSide)
{
    if (bSameSide || tree.empty())
    {
        tree.clear();
        return;
    }
    std::unique_ptr<STakenNodes> pTaken;
    try
    {
        pTaken = std::make_unique<STakenNodes>();
        for (CSemanticTree::iterator n = tree.begin(); n; n = n->next_sibling)
            pTaken->aTops.push_back(n);
    }
    catch (...)
    {
        // No memory to note them: freed here.
        tree.clear();
        return;
    }
    for (CSemanticTree::iterator n : pTaken->aTops)
        tree.unlink(n);
    Win::Reap(std::move(pTaken));
}

} // namespace

CXmlSemanticParser::CXmlSemanticParser(CDefRegions* pRegions, bool bHtml)
    : CSemanticParserBase(pRegions, pRegions ? pRegions->m_pXml->m_pArea : nullptr, L"-:"), m_bXmlMode(!bHtml)
{
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    m_Stack.push_back(m_tree.append_top(SSemanticTreeNode(L"--XML--", nullptr, 0, 0, 0, 0, GENERIC_NODE)));
    if (bHtml)
        m_setVoidElements = HtmlVoidElements();
    // The whole document is XML.
    m_area.AddRange(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
}

CXmlSemanticParser::~CXmlSemanticParser()
{
    m_Stack.clear();
    m_aSaved.clear();
}

bool CXmlSemanticParser::IsSignificantChar(const SChangedRange& change)
{
    return (!change.m_sText.empty() && std::wstring_view(L" \t>=").find(change.m_sText[0]) != std::wstring_view::npos) ||
           ChangesMarkup(change);
}

bool CXmlSemanticParser::MayAccept(const SChangedRange& change)
{
    return ChangesMarkup(change) || CSemanticParserBase::MayAccept(change);
}

bool CXmlSemanticParser::ChangesLink(const SChangedRange& change) const
{
    return m_pRegions && Relexed(change, m_pRegions->m_pXml->m_pElement->m_pAttribute->m_pLinkValue);
}

bool CXmlSemanticParser::ChangesMarkup(const SChangedRange& change) const
{
    if (!m_pRegions)
        return false;
    const SXmlRegions& xml = *m_pRegions->m_pXml;
    const SXmlElementSet& element = *xml.m_pElement;
    const SXmlAttributeSet& attribute = *element.m_pAttribute;
    const SCssBodySet& css = *m_pRegions->m_pCss->m_pBody;
    const ISynRegion* const aTree[] = {xml.m_pDoctype->m_pBegin, xml.m_pDoctype->m_pBody, xml.m_pDoctype->m_pEnd,
                                       element.m_pOpen, element.m_pClose, element.m_pSelfClose, element.m_pName,
                                       attribute.m_pLinkValue, xml.m_pTag->m_pOpen, xml.m_pTag->m_pName,
                                       xml.m_pTag->m_pClose};
    // In XML mode the attributes are kept as well, with their names and values.
    const ISynRegion* const aAttributes[] = {element.m_pAttrName, element.m_pAttrEq, attribute.m_pOpenQuote,
                                             attribute.m_pCloseQuote, attribute.m_pValue, css.m_pInlineStart,
                                             css.m_pInlineEnd};
    return std::any_of(std::begin(aTree), std::end(aTree), [&](const ISynRegion* p) { return Relexed(change, p); }) ||
           (m_bXmlMode && std::any_of(std::begin(aAttributes), std::end(aAttributes),
                                      [&](const ISynRegion* p) { return Relexed(change, p); }));
}

void CXmlSemanticParser::Reset(bool)
{
    // Every pass the parser takes part in rebuilds the whole tree: a partial tree cut at a start
    // tag does not merge back under the element it re-creates, and a text of markup parses fast
    // enough on the re-parse worker.
    m_bFullPass = 1;
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    const bool bAtHome = std::this_thread::get_id() == m_home;
    // A parser that stores keeps its last tree while the pass builds the next: the keeper takes
    // the nodes the pass builds, and the parser goes on reading a copy written over the last
    // tree's nodes (see OnParseFinished). A page's thousands of elements are then neither
    // allocated for the copy nor freed here, and no other side's heap takes them back (a worker's
    // pass, then a whole parse on the document's thread). A tree already kept (a pass stopped
    // before its store, or a second Reset of one pass) lets go of this one.
    if (m_lastTree.empty() && m_pKeeper && m_bStoresResults)
        m_lastTree.Exchange(m_tree);
    else
        LetGoOfNodes(m_tree, bAtHome == m_bBuiltAtHome);
    m_bBuiltAtHome = bAtHome;
    m_aSaved.clear();
    m_bEndsMoved = false;
    m_Stack.clear();
    m_Stack.push_back(m_tree.append_top(SSemanticTreeNode(L"--XML--", nullptr, 0, 0, 0, 0, GENERIC_NODE)));
    m_ptTagStart = m_ptLastProcessed = m_ptLastEnd = m_ptLastTagEnd = m_ptStyleStart = CTextPoint(0, 0);
}

void CXmlSemanticParser::OnParseFinished()
{
    if (m_lastTree.empty())
    {
        StoreResults(false);
        return;
    }
    m_lastTree = m_tree;
    StoreResults(false, true);
    // A keeper that copies what it is given (one without taking) leaves the tree built here.
    if (!m_tree.empty())
    {
        m_lastTree.clear();
        return;
    }
    m_tree.Exchange(m_lastTree);
    // The stack named nodes of the tree the keeper took.
    m_Stack.assign(1, m_tree.begin());
}

CXmlSemanticParser::iterator CXmlSemanticParser::Top() const
{
    if (m_Stack.empty())
        throw QM::Base::CCriticalError(L"!m_Stack.empty()", 221, "Components\\SemanticParser\\XmlSemanticParser");
    return m_Stack.back();
}

void CXmlSemanticParser::PopUntil(int nKind)
{
    while (m_Stack.size() >= 2 && Top()->data.m_Data != nKind)
        Pop();
}

void CXmlSemanticParser::SetKind(iterator node, int nKind)
{
    if (node->data.m_Data == nKind)
        return;
    m_aSaved.emplace_back(node, node->data.m_Data);
    node->data.m_Data = nKind;
}

void CXmlSemanticParser::Push(iterator node, const SSemanticTreeNode& record)
{
    SetKind(node, record.m_Data);
    node->data.m_Info.Set(&SPhpMemberInfo::m_sValue, record.m_Info->m_sValue);
    m_Stack.push_back(node);
}

void CXmlSemanticParser::ExtendEnds(const CTextPoint& pt)
{
    for (std::size_t i = 1; i < m_Stack.size(); ++i)
    {
        SSemanticTreeNode& node = m_Stack[i]->data;
        if (node.m_ptEnd < pt && node.m_Data != XML_VOID_ELEMENT)
            node.m_ptEnd = pt;
    }
}

void CXmlSemanticParser::SetAllEnds(const CTextPoint& pt)
{
    for (std::size_t i = 1; i < m_Stack.size(); ++i)
        m_Stack[i]->data.m_ptEnd = pt;
}

bool CXmlSemanticParser::HasStep(const ISynRegion* R) const
{
    const SXmlRegions& xml = *m_pRegions->m_pXml;
    const SXmlElementSet& element = *xml.m_pElement;
    const SXmlAttributeSet& attribute = *element.m_pAttribute;
    const SXmlTagSet& tag = *xml.m_pTag;
    const SCssBodySet& css = *m_pRegions->m_pCss->m_pBody;
    return R == xml.m_pDoctype->m_pBegin || R == xml.m_pDoctype->m_pEnd || R == element.m_pOpen ||
           R == element.m_pName || R == element.m_pAttrName || R == element.m_pAttrEq || R == attribute.m_pValue ||
           R == attribute.m_pLinkValue || R == css.m_pInlineStart || R == css.m_pInlineEnd ||
           R == attribute.m_pCloseQuote || R == element.m_pClose || R == element.m_pSelfClose || R == tag.m_pOpen ||
           R == tag.m_pName || R == tag.m_pClose;
}

void CXmlSemanticParser::SettleEnds()
{
    // The stack is as it was when the ends were noted: only regions without a step came since.
    if (std::exchange(m_bEndsMoved, false))
        SetAllEnds(m_ptEndsTo);
}

std::wstring CXmlSemanticParser::TextOf(const CTextPoint& from, const CTextPoint& to)
{
    return m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
}

bool CXmlSemanticParser::OnRegion(const SStateRegion& r)
{
    const CTextPoint s = r.m_ptStart, e = r.m_ptEnd;
    const ISynRegion* R = r.m_pRegion;
    m_ptLastEnd = e;
    if (!(e > m_ptNeededStart))
        return false;
    if (s > m_ptNeededEnd)
        return true;
    m_ptLastProcessed = e;
    if (!m_bPlainSteps && !HasStep(R))
    {
        m_ptEndsTo = e;
        m_bEndsMoved = true;
        return false;
    }
    SettleEnds();

    const SXmlRegions& xml = *m_pRegions->m_pXml;
    const SXmlElementSet& element = *xml.m_pElement;
    const SXmlAttributeSet& attribute = *element.m_pAttribute;
    const SXmlTagSet& tag = *xml.m_pTag;
    const SCssBodySet& css = *m_pRegions->m_pCss->m_pBody;

    if (R == xml.m_pDoctype->m_pBegin)
        m_ptTagStart = s;
    else if (R == xml.m_pDoctype->m_pEnd)
    {
        // The declaration as written, from "<!" to its ">".
        m_tree.FindOrAddChild(m_Stack.front(), Record(TextOf(m_ptTagStart, e), R, m_ptTagStart, e, XML_DOCTYPE));
    }
    else if (R == element.m_pOpen)
    {
        const CTextPoint p(std::max(e.x - 1, 0), e.y);
        ExtendEnds(p);
        m_ptTagStart = p;
        return false;
    }
    else if (R == element.m_pName)
    {
        if (Top()->data.m_Data == XML_VOID_ELEMENT)
        {
            Top()->data.m_ptEnd = m_ptLastTagEnd;
            Pop();
            PopUntil(XML_ELEMENT);
        }
        PopUntil(XML_ELEMENT);
        const std::wstring sText = TextOf(s, e);
        const std::wstring sName = SemanticText::Lower(sText);
        SSemanticTreeNode record =
            Record(sName, R, m_ptTagStart, e, m_setVoidElements.count(sName) ? XML_VOID_ELEMENT : XML_ELEMENT);
        record.m_Info.Set(&SPhpMemberInfo::m_sValue, sText);
        Push(Add(record), record);
        record.m_Data = XML_START_TAG;
        Push(Add(record), record);
        if (m_bXmlMode)
        {
            record.m_ptStart = s;
            record.m_Data = XML_TAG_NAME;
            Add(record);
        }
        return false;
    }
    else if (m_bXmlMode && R == element.m_pAttrName && !AtRoot())
    {
        PopUntil(XML_START_TAG);
        SSemanticTreeNode record = Record(TextOf(s, e), R, s, e, XML_ATTRIBUTE);
        Push(Add(record), record);
        record.m_Data = XML_ATTRIBUTE_NAME;
        Add(record);
        ExtendEnds(e);
        return false;
    }
    else if (m_bXmlMode && R == element.m_pAttrEq && !AtRoot())
    {
        PopUntil(XML_ATTRIBUTE);
        const std::size_t i = TextOf(s, e).find(L'=');
        const CTextPoint at(s.x + static_cast<int>(i == std::wstring::npos ? 0 : i), s.y);
        const SSemanticTreeNode record = Record(L"", attribute.m_pValue, at, e, XML_ATTRIBUTE_VALUE_OPEN);
        Push(Add(record), record);
        ExtendEnds(e);
        return false;
    }
    else if (m_bXmlMode && R == attribute.m_pValue && !AtRoot())
    {
        Top()->data.m_sName += TextOf(s, e);
        Top()->data.m_ptEnd = e;
        return false;
    }
    else if (R == attribute.m_pLinkValue && !AtRoot())
    {
        if (m_bXmlMode)
        {
            SSemanticTreeNode& node = Top()->data;
            node.m_sName += TextOf(s, e);
            node.m_ptStart = s;
            node.m_ptEnd = e;
            node.m_pRegion = R;
            SetKind(Top(), XML_ATTRIBUTE_VALUE);
        }
        else
            Add(Record(TextOf(s, e), R, s, e, XML_ATTRIBUTE_VALUE));
        return false;
    }
    else if (m_bXmlMode && R == css.m_pInlineStart && !AtRoot())
    {
        m_ptStyleStart = e;
        return false;
    }
    else if (m_bXmlMode && R == css.m_pInlineEnd && !AtRoot())
    {
        const CTextPoint p(std::max(e.x - 1, 0), e.y);
        Top()->data.m_sName += TextOf(m_ptStyleStart, p);
        Top()->data.m_ptEnd = p;
        PopUntil(XML_START_TAG);
        ExtendEnds(e);
        return false;
    }
    else if (m_bXmlMode && R == attribute.m_pCloseQuote && !AtRoot())
    {
        if (Top()->data.m_Data == XML_ATTRIBUTE_VALUE)
            Pop();
        PopUntil(XML_START_TAG);
        ExtendEnds(e);
        return false;
    }
    else if ((R == element.m_pClose || R == element.m_pSelfClose) && !AtRoot())
    {
        if (m_bXmlMode)
        {
            const SSemanticTreeNode& top = Top()->data;
            const std::wstring sText = TextOf(s, e);
            const std::size_t nBlanks = std::min(sText.find_first_not_of(L" \t"), sText.size());
            if (top.m_pRegion == attribute.m_pValue && top.m_sName.empty() && nBlanks > 0)
                ExtendEnds(CTextPoint(s.x + static_cast<int>(nBlanks), s.y));
        }
        PopUntil(XML_START_TAG);
        ExtendEnds(s);
        // A ">" with no start tag open (a stray one after an element) is plain text.
        if (Top()->data.m_Data == XML_START_TAG)
        {
            Top()->data.m_ptEnd = e;
            SetKind(Top(), XML_COMPLETE_START_TAG);
            Pop();
            Top()->data.m_ptEnd = e;
            m_ptLastTagEnd = e;
            if (R == element.m_pSelfClose && !AtRoot())
            {
                SetKind(Top(), XML_EMPTY_ELEMENT);
                Pop();
            }
            for (std::size_t i = 1; i < m_Stack.size(); ++i)
                if (m_Stack[i]->data.m_Data == XML_ELEMENT)
                    m_Stack[i]->data.m_ptEnd = e;
            return false;
        }
    }
    else if (R == tag.m_pOpen)
    {
        m_ptTagStart = CTextPoint(std::max(e.x - 2, 0), e.y);
        ExtendEnds(m_ptTagStart);
        return false;
    }
    else if (R == tag.m_pName)
    {
        const std::wstring sName = SemanticText::Lower(SemanticText::Trimmed(TextOf(s, e)));
        std::size_t nFound = 0;
        for (std::size_t i = m_Stack.size() - 1; i > 0 && !nFound; --i)
        {
            const SSemanticTreeNode& node = m_Stack[i]->data;
            if ((node.m_Data == XML_ELEMENT || node.m_Data == XML_VOID_ELEMENT) && node.m_sName == sName)
                nFound = i;
        }
        if (nFound)
        {
            m_Stack.resize(nFound + 1);
            Top()->data.m_ptEnd = e;
            SetKind(Top(), XML_CLOSED_ELEMENT);
        }
        else
        {
            const SSemanticTreeNode record = Record(sName, element.m_pName, m_ptTagStart, e, XML_UNMATCHED_CLOSE);
            Push(Add(record), record);
        }
        SSemanticTreeNode closing = Record(L"/" + sName, R, m_ptTagStart, e, XML_CLOSE_TAG);
        closing.m_Info.Set(&SPhpMemberInfo::m_sValue, L"/" + sName);
        Push(Add(closing), closing);
        return false;
    }
    else if (R == tag.m_pClose && !AtRoot())
    {
        Top()->data.m_ptEnd = e;
        Pop();
        Top()->data.m_ptEnd = e;
        Pop();
        return false;
    }
    SetAllEnds(e);
    return false;
}

void CXmlSemanticParser::OnParseEnd()
{
    SettleEnds();
    ExtendEnds(m_ptLastProcessed);
    CTextPoint rangeEnd(INT_MAX, INT_MAX);
    if (m_ptLastEnd == m_ptLastProcessed)
    {
        for (std::size_t i = 1; i < m_Stack.size(); ++i)
        {
            SSemanticTreeNode& node = m_Stack[i]->data;
            if (node.m_ptEnd < m_ptLastEnd && node.m_Data != XML_VOID_ELEMENT)
                node.m_ptEnd = m_ptLastEnd;
        }
        m_Stack.resize(1);
    }
    else
    {
        // The pass stopped early: nodes still open get back the kinds they had.
        for (auto it = m_aSaved.rbegin(); it != m_aSaved.rend(); ++it)
            if (std::find(m_Stack.begin(), m_Stack.end(), it->first) != m_Stack.end())
                it->first->data.m_Data = it->second;
        rangeEnd = m_ptLastProcessed;
    }
    // Needed no longer (the next pass starts a list of its own): a large page's are thousands.
    m_aSaved = decltype(m_aSaved)();
    FinishTree(rangeEnd);
}

} // namespace QM::SyntaxParser
