#include "Synx/Components/Semantic/BracketSemanticParser.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string_view>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

bool Among(const ISynRegion* pRegion, const std::vector<ISynRegion*>& aRegions)
{
    // A plain loop, in line: asked several times for each bracket of a pass, over lists of a
    // kind or two.
    for (const ISynRegion* pListed : aRegions)
        if (pListed == pRegion)
            return true;
    return false;
}

// The bracket character a region's text holds alone after its leading blanks; 0 when it holds
// other text.
wchar_t SingleBracketOf(std::wstring_view sText)
{
    // Asked for every bracket of a pass: plain loops, not the library's searches (a call of
    // the C library for each character).
    std::size_t nFirst = 0;
    while (nFirst < sText.size() && (sText[nFirst] == L' ' || sText[nFirst] == L'\t'))
        ++nFirst;
    if (nFirst + 1 != sText.size())
        return L'\0';
    switch (const wchar_t ch = sText[nFirst])
    {
    case L'(':
    case L')':
    case L'[':
    case L']':
    case L'{':
    case L'}':
        return ch;
    default:
        return L'\0';
    }
}

// Whether the keeper's changes since the last store all lie within the edit of this pass.
bool OnlyThisChange(const SPendingChanges& pending, const SChangedRange& change)
{
    if (pending.ChangedFrom > pending.ChangedTo)
        return true;
    const CTextPoint from = std::min(change.m_ptFrom, change.m_ptTo);
    const CTextPoint to = std::max(change.m_ptFrom, change.m_ptTo);
    return from <= pending.ChangedFrom && pending.ChangedTo <= to;
}

} // namespace

// --- The common part --------------------------------------------------------------------------

CBracketSemanticParser::CBracketSemanticParser(CDefRegions* pDefRegions, std::wstring sLanguage)
    : m_sLanguage(std::move(sLanguage)), m_pDefRegions(pDefRegions)
{
}

CBracketSemanticParser::~CBracketSemanticParser()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
    m_nValid = 100;
}

void CBracketSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    m_pKeeper = pDocument->GetStructuresKeeper();
    if (m_pKeeper)
    {
        const std::vector<std::wstring> aLanguages = m_pKeeper->GetLanguages();
        if (std::find(aLanguages.begin(), aLanguages.end(), m_sLanguage) == aLanguages.end())
            m_pKeeper->AddLanguage(m_sLanguage);
    }
    for (const auto& pComponent : pDocument->GetComponents(L"IReader"))
        if (auto pReader = std::dynamic_pointer_cast<IReader>(pComponent))
        {
            m_pOwnReader = pReader;
            UseReader(pReader);
            break;
        }
    for (const auto& pComponent : pDocument->GetComponents(L"IParser"))
        if (auto pParser = std::dynamic_pointer_cast<IParser>(pComponent))
        {
            pParser->AddBackgroundConsumer(this);
            m_pParser = pParser;
            break;
        }
}

void CBracketSemanticParser::Reset()
{
    m_Tree.ForgetBuilt();
    m_Tree.clear();
    m_Tree.m_itCurrent = m_Tree.append_top(SBracketKeeper());
    m_aBracketStack.clear();
}

bool CBracketSemanticParser::IsSignificantChar(wchar_t ch) const
{
    return std::wstring_view(L"(){}[]").find(ch) != std::wstring_view::npos;
}

bool CBracketSemanticParser::LeavesPairs(const SChangedRange& change) const
{
    if (change.m_nMode == SChangedRange::Full || change.m_ptFrom.y != change.m_ptTo.y ||
        std::abs(change.m_ptTo.x - change.m_ptFrom.x) > 1)
        return false;
    // The pairs are made of the pair regions alone: a re-lex that neither made one nor replaced
    // one left them as they were (the keeper moves them with the text). A markup page's tag
    // pairs so stay when a letter is typed into its PHP code, and a letter that breaks a comment
    // opener makes a pass.
    if (!change.m_aRelexedKinds.empty())
        return std::none_of(change.m_aRelexedKinds.begin(), change.m_aRelexedKinds.end(),
                            [this](const ISynRegion* pKind) { return IsPairRegion(pKind); });
    return change.m_sText.empty() || !IsSignificantChar(change.m_sText[0]);
}

bool CBracketSemanticParser::FollowsStoredPairs(const SChangedRange& change)
{
    // The keeper counts every edit of the text. The stored pairs hold at the version they were
    // made from, and after each following edit that left the pairs as they were; an edit no
    // pass looked at (one made while the worker was busy, a pass that was stopped) leaves a gap
    // in the count, and the next pass is made.
    if (!m_pKeeper || change.m_nTextVersion == kLatestTextVersion)
        return false;
    TTextVersion nThrough = m_nPairsThrough.load();
    while (nThrough != kLatestTextVersion && nThrough + 1 == change.m_nTextVersion)
        if (m_nPairsThrough.compare_exchange_weak(nThrough, change.m_nTextVersion))
            return true;
    return nThrough != kLatestTextVersion && nThrough == change.m_nTextVersion;
}

bool CBracketSemanticParser::MayAccept(const SChangedRange& change)
{
    if (!LeavesPairs(change))
        return true;
    if (FollowsStoredPairs(change))
        return false;
    return !m_pKeeper || !OnlyThisChange(m_pKeeper->GetStructures(m_sLanguage), change);
}

bool CBracketSemanticParser::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    UseReader(std::move(pReader));
    m_bAccepted = false;
    SPendingChanges pending;
    if (m_pKeeper)
        pending = m_pKeeper->GetStructures(m_sLanguage);
    // A typed letter leaves the pairs as they are: the keeper moves them. Square brackets count
    // as brackets, and so does any change a pass has not looked at yet (a pass that was
    // stopped, or one that came while the worker was busy).
    if (LeavesPairs(change) && (FollowsStoredPairs(change) || OnlyThisChange(pending, change)))
    {
        UseReader(m_pOwnReader);
        return false;
    }

    m_bAccepted = true;
    Reset();
    m_aRecorded.clear();
    const bool bOlderText = m_pKeeper && ReadsOlderText(change, pending);
    m_nVersion = !m_pKeeper ? kLatestTextVersion : bOlderText ? change.m_nTextVersion : pending.m_nVersion;
    m_bFullPass = 1;
    m_ptNeededStart = CTextPoint(0, 0);
    m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    if (change.m_nMode == SChangedRange::Full || !m_pKeeper || bOlderText || pending.ChangedFrom > pending.ChangedTo)
        return true;
    // The innermost complete pair whose content holds every change.
    const std::vector<SBracketKeeper> aPath = m_pKeeper->GetBracketPath(m_sLanguage, pending.ChangedFrom);
    // An edit made since the pending changes were read moved the stored pairs past this text.
    if (m_pKeeper->GetTextVersion() != pending.m_nVersion)
        return true;
    for (auto it = aPath.rbegin(); it != aPath.rend(); ++it)
        if (it->m_bClosed && it->HasOpening() && it->HasClosing() && it->m_ptContentStart <= pending.ChangedFrom &&
            pending.ChangedTo <= it->ContentEnd())
        {
            m_expected = *it;
            m_bFullPass = 0;
            m_ptNeededStart = it->m_ptOpenStart;
            m_ptNeededEnd = it->m_ptCloseEnd;
            break;
        }
    return true;
}

bool CBracketSemanticParser::OnRegion(const SStateRegion& region)
{
    if (!IsPairRegion(region.m_pRegion))
        return false;
    if (!m_bFullPass)
    {
        m_aRecorded.push_back(region);
        if (region.m_ptStart >= m_ptNeededEnd)
            return false;
    }
    if (region.m_ptEnd <= m_ptNeededStart)
        return false;
    HandleRegion(region);
    return false;
}

bool CBracketSemanticParser::IsOrphan(const SBracketKeeper& pair) const
{
    return pair.HasClosing() && !pair.HasOpening();
}

bool CBracketSemanticParser::PartialHoldsUp() const
{
    const CBracketTree::iterator root = m_Tree.begin();
    const CBracketTree::iterator pair = root ? static_cast<CBracketTree::iterator>(root->first_child) : nullptr;
    if (!pair || pair->next_sibling || !pair->data.m_bClosed ||
        pair->data.m_ptOpenStart != m_expected.m_ptOpenStart || pair->data.m_ptCloseEnd != m_expected.m_ptCloseEnd)
        return false;
    // A closer that found no opener inside might have found one outside in a whole pass.
    for (CBracketTree::iterator n = pair; n; n = CBracketTree::next(n))
        if (IsOrphan(n->data))
            return false;
    return true;
}

void CBracketSemanticParser::OnParseEnd()
{
    if (!m_bAccepted || m_bFullPass)
        return;
    if (!PartialHoldsUp())
    {
        Reset();
        m_bFullPass = 1;
        m_ptNeededStart = CTextPoint(0, 0);
        m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
        for (const SStateRegion& region : m_aRecorded)
            HandleRegion(region);
    }
    // A partial pass records the pair regions of the whole text: let them go, not only empty them.
    m_aRecorded = std::vector<SStateRegion>();
}

void CBracketSemanticParser::OnParseDone()
{
    UseReader(m_pOwnReader);
    if (!m_bAccepted)
        return;
    m_bAccepted = false;
    if (!m_pKeeper)
        return;
    if (m_bFullPass)
    {
        if (IndexesAsItPairs())
        {
            // The pairs left open are done with now, innermost first.
            for (CBracketTree::iterator n = m_Tree.m_itCurrent; n; n = n->parent)
                m_Tree.IndexBuilt(n);
            m_Tree.Built();
        }
        m_pKeeper->TakeBracketTree(m_sLanguage, m_Tree, m_nVersion);
    }
    else
        m_pKeeper->MergeBracketTree(m_sLanguage, m_Tree, m_ptNeededStart.x, m_ptNeededStart.y, m_ptNeededEnd.x,
                                    m_ptNeededEnd.y, m_nVersion);
    if (m_nVersion != kLatestTextVersion)
        m_nPairsThrough.store(m_nVersion);
    // The keeper has the pairs now (a whole pass's nodes themselves, a partial pass's as a copy)
    // and the next pass starts from an empty tree: a large file's pairs are kept once.
    Reset();
}

void CBracketSemanticParser::UseReader(std::shared_ptr<IReader> pReader)
{
    m_pReader = std::move(pReader);
    m_pPlainReader = dynamic_cast<const CSimpleReader*>(m_pReader.get());
}

std::wstring_view CBracketSemanticParser::ViewText(const CTextPoint& from, const CTextPoint& to,
                                                   std::wstring& sRoom) const
{
    // A pass's reader holds the text in lines: a bracket's few characters are read where they
    // stand, not copied out for every bracket of a large file.
    if (m_pPlainReader)
        return m_pPlainReader->ViewRange(from.x, from.y, to.x, to.y);
    sRoom = m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
    return sRoom;
}

std::wstring CBracketSemanticParser::TextOf(const SStateRegion& region)
{
    std::wstring sRoom;
    return std::wstring(ViewText(BracketStart(region), region.m_ptEnd, sRoom));
}

wchar_t CBracketSemanticParser::BracketChar(const SStateRegion& region)
{
    const std::wstring sText = TextOf(region);
    return sText.empty() ? L'\0' : sText[0];
}

CTextPoint CBracketSemanticParser::BracketStart(const SStateRegion& region) const
{
    return CTextPoint(std::max(region.m_ptEnd.x - 1, 0), region.m_ptEnd.y);
}

void CBracketSemanticParser::OpenBracket(const SStateRegion& region)
{
    const CTextPoint b = BracketStart(region);
    CBracketTree::iterator node =
        m_Tree.FindOrAddPair(m_Tree.m_itCurrent, SBracketKeeper(b, region.m_ptEnd, {}, {}, {}));
    node->data.m_ptContentStart = region.m_ptEnd;
    m_Tree.m_itCurrent = node;
    m_aBracketStack.push_back(BracketChar(region));
}

void CBracketSemanticParser::CloseBracket(const SStateRegion& region)
{
    const CTextPoint b = BracketStart(region);
    const CTextPoint e = region.m_ptEnd;
    const auto orphan = [&] { return SBracketKeeper({}, {}, b, e, {}); };
    // Each pair is indexed once nothing of it changes any more: a closer that pairs with nothing
    // at once, a pair when it closes, after the pairs left open inside it.
    if (m_aBracketStack.empty())
    {
        m_Tree.IndexBuilt(m_Tree.FindOrAddPair(m_Tree.m_itCurrent, orphan()));
        return;
    }
    const wchar_t c = BracketChar(region);
    const wchar_t expected = c == L'}' ? L'{' : c == L']' ? L'[' : L'(';
    CBracketTree::iterator node = m_Tree.m_itCurrent;
    for (int i = static_cast<int>(m_aBracketStack.size()) - 1;; --i, node = node->parent)
    {
        if (!node->parent || i < 0)
        {
            m_Tree.IndexBuilt(m_Tree.FindOrAddPair(m_Tree.m_itCurrent, orphan()));
            return;
        }
        if (m_aBracketStack[i] == expected)
        {
            SBracketKeeper& pair = node->data;
            pair.m_bClosed = 1;
            pair.m_ptCloseStart = b;
            pair.m_ptCloseEnd = e;
            for (CBracketTree::iterator open = m_Tree.m_itCurrent; open != node; open = open->parent)
                m_Tree.IndexBuilt(open);
            m_Tree.IndexBuilt(node);
            m_Tree.m_itCurrent = node->parent;
            m_aBracketStack.resize(static_cast<std::size_t>(i));
            return;
        }
        if (m_aBracketStack[i] == L'{')
        {
            m_Tree.IndexBuilt(m_Tree.FindOrAddPair(m_Tree.m_itCurrent, SBracketKeeper(b, e, b, e, {})));
            return;
        }
    }
}

// --- Scripts and style sheets ----------------------------------------------------------------

bool CPhpBracketSemanticParser::IsPairRegion(const ISynRegion* pRegion) const
{
    const SPhpBaseSet& base = *m_pDefRegions->m_pPhp->m_pBase;
    return pRegion == base.m_pOpenBracket || pRegion == base.m_pCloseBracket;
}

void CPhpBracketSemanticParser::HandleRegion(const SStateRegion& region)
{
    const SPhpBaseSet& base = *m_pDefRegions->m_pPhp->m_pBase;
    if (region.m_pRegion == base.m_pOpenBracket)
        OpenBracket(region);
    else if (region.m_pRegion == base.m_pCloseBracket)
        CloseBracket(region);
}

bool CJSBracketSemanticParser::IsPairRegion(const ISynRegion* pRegion) const
{
    const SJsRegions& js = *m_pDefRegions->m_pJs;
    return pRegion == js.m_pBase->m_a[2] || pRegion == js.m_pFunction->m_pOpenBracket ||
           pRegion == js.m_pBase->m_a[3] || pRegion == js.m_pFunction->m_pCloseBracket;
}

void CJSBracketSemanticParser::HandleRegion(const SStateRegion& region)
{
    const SJsRegions& js = *m_pDefRegions->m_pJs;
    if (region.m_pRegion == js.m_pBase->m_a[2] || region.m_pRegion == js.m_pFunction->m_pOpenBracket)
        OpenBracket(region);
    else if (region.m_pRegion == js.m_pBase->m_a[3] || region.m_pRegion == js.m_pFunction->m_pCloseBracket)
        CloseBracket(region);
}

bool CCSSBracketSemanticParser::IsPairRegion(const ISynRegion* pRegion) const
{
    const SCssRegions& css = *m_pDefRegions->m_pCss;
    return pRegion == css.m_pBase->m_a[5] || pRegion == css.m_pBody->m_pOpenBracket ||
           pRegion == css.m_pBase->m_a[6] || pRegion == css.m_pBody->m_pCloseBracket;
}

void CCSSBracketSemanticParser::HandleRegion(const SStateRegion& region)
{
    const SCssRegions& css = *m_pDefRegions->m_pCss;
    if (region.m_pRegion == css.m_pBase->m_a[5] || region.m_pRegion == css.m_pBody->m_pOpenBracket)
        OpenBracket(region);
    else if (region.m_pRegion == css.m_pBase->m_a[6] || region.m_pRegion == css.m_pBody->m_pCloseBracket)
        CloseBracket(region);
}

// --- Markup -----------------------------------------------------------------------------------

CXmlBracketSemanticParser::CXmlBracketSemanticParser(CDefRegions* pDefRegions, std::wstring sLanguage, bool bHtml)
    : CBracketSemanticParser(pDefRegions, std::move(sLanguage))
{
    if (bHtml)
        m_setVoidElements = HtmlVoidElements();
    Reset();
}

CXmlBracketSemanticParser::~CXmlBracketSemanticParser()
{
    m_aTagStack.clear();
    m_itLastClosed = nullptr;
}

void CXmlBracketSemanticParser::Reset()
{
    CBracketSemanticParser::Reset();
    m_aTagStack.clear();
    m_aTagStack.push_back({m_Tree.begin(), std::wstring()});
    m_itLastClosed = nullptr;
}

bool CXmlBracketSemanticParser::IsPairRegion(const ISynRegion* pRegion) const
{
    const SXmlElementSet& element = *m_pDefRegions->m_pXml->m_pElement;
    const SXmlTagSet& tag = *m_pDefRegions->m_pXml->m_pTag;
    return pRegion == element.m_pOpen || pRegion == element.m_pClose || pRegion == element.m_pSelfClose ||
           pRegion == element.m_pName || pRegion == tag.m_pOpen || pRegion == tag.m_pClose ||
           pRegion == tag.m_pName;
}

bool CXmlBracketSemanticParser::IsOrphan(const SBracketKeeper& pair) const
{
    // An end tag without its start tag is "opened" where its name ends.
    return pair.HasClosing() && !pair.m_bClosed && pair.m_ptOpenStart == pair.m_ptOpenEnd;
}

std::wstring CXmlBracketSemanticParser::NameOf(const SStateRegion& region)
{
    std::wstring sRoom;
    std::wstring_view sName = ViewText(region.m_ptStart, region.m_ptEnd, sRoom);
    const auto IsBlank = [](wchar_t ch) { return std::iswspace(static_cast<wint_t>(ch)) != 0; };
    while (!sName.empty() && IsBlank(sName.back()))
        sName.remove_suffix(1);
    while (!sName.empty() && IsBlank(sName.front()))
        sName.remove_prefix(1);
    std::wstring sLower(sName);
    for (wchar_t& ch : sLower)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return sLower;
}

void CXmlBracketSemanticParser::Dissolve(CBracketTree::iterator node)
{
    const CBracketTree::iterator parent = node->parent;
    for (CBracketTree::iterator c = node->first_child; c; c = c->next_sibling)
        m_Tree.insert_subtree(parent, nullptr, c);
    m_Tree.erase(node);
}

void CXmlBracketSemanticParser::HandleRegion(const SStateRegion& region)
{
    const SXmlElementSet& element = *m_pDefRegions->m_pXml->m_pElement;
    const SXmlTagSet& tag = *m_pDefRegions->m_pXml->m_pTag;
    const ISynRegion* pRegion = region.m_pRegion;
    const CTextPoint e = region.m_ptEnd;
    if (pRegion == element.m_pOpen)
        m_ptTagStart = CTextPoint(std::max(e.x - 1, 0), e.y);
    else if (pRegion == tag.m_pOpen)
        m_ptTagStart = CTextPoint(std::max(e.x - 2, 0), e.y);
    else if (pRegion == element.m_pName)
    {
        CBracketTree::iterator node =
            m_Tree.FindOrAddPair(m_aTagStack.back().node, SBracketKeeper(m_ptTagStart, e, {}, {}, e));
        m_aTagStack.push_back({node, NameOf(region)});
    }
    else if (pRegion == element.m_pClose || pRegion == element.m_pSelfClose)
    {
        if (m_aTagStack.size() < 2)
            return;
        if (pRegion == element.m_pSelfClose)
        {
            m_Tree.erase(m_aTagStack.back().node);
            m_aTagStack.pop_back();
            return;
        }
        SBracketKeeper& pair = m_aTagStack.back().node->data;
        if (pair.m_ptOpenEnd == region.m_ptStart)
            pair.m_ptOpenEnd = e;
        pair.m_ptContentStart = e;
    }
    else if (pRegion == tag.m_pName)
    {
        const std::wstring sName = NameOf(region);
        std::size_t nFound = 0;
        for (std::size_t i = m_aTagStack.size() - 1; i > 0 && !nFound; --i)
            if (m_aTagStack[i].sName == sName)
                nFound = i;
        if (!nFound)
        {
            m_itLastClosed =
                m_Tree.FindOrAddPair(m_aTagStack.back().node, SBracketKeeper(e, e, m_ptTagStart, e, {}));
            return;
        }
        SBracketKeeper& pair = m_aTagStack[nFound].node->data;
        pair.m_ptCloseStart = m_ptTagStart;
        pair.m_ptCloseEnd = e;
        pair.m_bClosed = 1;
        m_itLastClosed = m_aTagStack[nFound].node;
        // Elements left open inside stay where they are, unclosed; void ones give their
        // content to their parent.
        while (m_aTagStack.size() > nFound + 1)
        {
            const STag top = m_aTagStack.back();
            m_aTagStack.pop_back();
            if (m_setVoidElements.count(top.sName))
                Dissolve(top.node);
        }
        m_aTagStack.pop_back();
    }
    else if (pRegion == tag.m_pClose)
    {
        if (m_itLastClosed)
            m_itLastClosed->data.m_ptCloseEnd = e;
        m_itLastClosed = nullptr;
    }
}

// --- Kinds given at run time ------------------------------------------------------------------

CommonSemanticBracketParser::CommonSemanticBracketParser(std::vector<ISynRegion*> aOpenRegions,
                                                         std::vector<ISynRegion*> aCloseRegions,
                                                         std::wstring sLanguage, std::wstring sName)
    : CBracketSemanticParser(nullptr, std::move(sLanguage)), m_aOpenRegions(std::move(aOpenRegions)),
      m_aCloseRegions(std::move(aCloseRegions)), m_sName(std::move(sName))
{
}

CommonSemanticBracketParser::~CommonSemanticBracketParser() = default;

bool CommonSemanticBracketParser::IsPairRegion(const ISynRegion* pRegion) const
{
    return Among(pRegion, m_aOpenRegions) || Among(pRegion, m_aCloseRegions);
}

wchar_t CommonSemanticBracketParser::SingleBracket(const SStateRegion& region) const
{
    return &region == m_pHandled ? m_chHandled : ReadSingleBracket(region);
}

wchar_t CommonSemanticBracketParser::ReadSingleBracket(const SStateRegion& region) const
{
    if (!m_pReader || region.m_ptEnd.y != region.m_ptStart.y || region.m_ptEnd.x <= region.m_ptStart.x)
        return L'\0';
    std::wstring sRoom;
    return SingleBracketOf(ViewText(region.m_ptStart, region.m_ptEnd, sRoom));
}

wchar_t CommonSemanticBracketParser::BracketChar(const SStateRegion& region)
{
    // Delimiters of several characters pair by their kinds alone.
    const wchar_t ch = SingleBracket(region);
    return ch ? ch : L'(';
}

CTextPoint CommonSemanticBracketParser::BracketStart(const SStateRegion& region) const
{
    return SingleBracket(region) ? CTextPoint(region.m_ptEnd.x - 1, region.m_ptEnd.y) : region.m_ptStart;
}

void CommonSemanticBracketParser::Reset()
{
    CBracketSemanticParser::Reset();
    m_nQueueFirst = 0;
    m_nQueued = 0;
}

bool CommonSemanticBracketParser::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    const bool bAccepted = CBracketSemanticParser::OnParseBegin(change, std::move(pReader));
    m_bQueueing = bAccepted && m_bFullPass;
    return bAccepted;
}

void CommonSemanticBracketParser::OnParseEnd()
{
    if (m_bQueueing)
    {
        m_bQueueing = false;
        while (m_nQueued > 0)
            HandleFirstQueued();
    }
    CBracketSemanticParser::OnParseEnd();
}

bool CommonSemanticBracketParser::OnRegion(const SStateRegion& region)
{
    // A whole pass queues its pair regions: what the common part does with each, in line.
    if (!m_bQueueing)
        return CBracketSemanticParser::OnRegion(region);
    // Its kind is looked up once, here.
    const bool bOpens = Among(region.m_pRegion, m_aOpenRegions);
    const bool bCloses = Among(region.m_pRegion, m_aCloseRegions);
    if ((bOpens || bCloses) && !(region.m_ptEnd <= m_ptNeededStart))
        Queue(region, bOpens, bCloses);
    return false;
}

bool CommonSemanticBracketParser::ViewInLine(const SStateRegion& region, std::wstring_view& sText) const
{
    // As ReadSingleBracket reads a region of one line through the reader (columns past the
    // line's end read as its end), from the line where it stands.
    const int y = region.m_ptStart.y;
    if (!m_pPlainReader || y != region.m_ptEnd.y || region.m_ptStart.x < 0 || region.m_ptEnd.x <= region.m_ptStart.x ||
        y < 0)
        return false;
    const std::vector<std::wstring_view>& aLines = m_pPlainReader->GetLines();
    if (y >= static_cast<int>(aLines.size()))
        return false;
    const std::wstring_view sLine = aLines[static_cast<std::size_t>(y)];
    const std::size_t nFrom = std::min<std::size_t>(static_cast<std::size_t>(region.m_ptStart.x), sLine.size());
    const std::size_t nTo = std::min<std::size_t>(static_cast<std::size_t>(region.m_ptEnd.x), sLine.size());
    sText = sLine.substr(nFrom, nTo - nFrom);
    return true;
}

void CommonSemanticBracketParser::Queue(const SStateRegion& region, bool bOpens, bool bCloses)
{
    if (m_nQueued == kQueued)
        HandleFirstQueued();
    // Its character is on its way while the regions before it are handled.
    SQueued& queued = m_aQueue[(m_nQueueFirst + m_nQueued) % kQueued];
    queued.region = region;
    queued.bOpens = bOpens;
    queued.bCloses = bCloses;
    queued.bInLine = ViewInLine(region, queued.sText);
    if (queued.bInLine)
        __builtin_prefetch(queued.sText.data());
    ++m_nQueued;
}

void CommonSemanticBracketParser::HandleFirstQueued()
{
    // Handle queues nothing: the slot stays as it is while it is handled.
    const SQueued& queued = m_aQueue[m_nQueueFirst];
    m_nQueueFirst = (m_nQueueFirst + 1) % kQueued;
    --m_nQueued;
    Handle(queued.region, queued.bInLine ? SingleBracketOf(queued.sText) : ReadSingleBracket(queued.region),
           queued.bOpens, queued.bCloses);
}

void CommonSemanticBracketParser::HandleRegion(const SStateRegion& region)
{
    const bool bOpens = Among(region.m_pRegion, m_aOpenRegions);
    const bool bCloses = Among(region.m_pRegion, m_aCloseRegions);
    if (!bOpens && !bCloses)
        return;
    if (m_bQueueing)
    {
        Queue(region, bOpens, bCloses);
        return;
    }
    Handle(region, ReadSingleBracket(region), bOpens, bCloses);
}

void CommonSemanticBracketParser::Handle(const SStateRegion& region, wchar_t chSingle, bool bOpens, bool bCloses)
{
    // Its start, its character and its text are asked several times over: read once.
    m_chHandled = chSingle;
    m_pHandled = &region;
    struct SForget
    {
        const SStateRegion*& pHandled;
        ~SForget() { pHandled = nullptr; }
    } forget{m_pHandled};
    if (bOpens)
        OpenBracket(region);
    if (bCloses)
        CloseBracket(region);
}

} // namespace QM::SyntaxParser
