#include "Synx/Components/Semantic/JSSemanticParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/SpareRoom.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Synx/Components/Semantic/SemanticText.h"
#include "Win/Reaper.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

constexpr const char* kJsParserSource = "Components\\SemanticParser\\JSSemanticParser";
constexpr int kFunctionLine = 305;
constexpr int kVariableLine = 407;

const SJsRegions& JsRegionsOf(CDefRegions* pRegions)
{
    if (!pRegions)
        throw QM::Base::CCriticalError(L"pRegions", __LINE__, kJsParserSource);
    return *pRegions->m_pJs;
}

int LeadingBlanks(std::wstring_view s)
{
    int n = 0;
    while (n < static_cast<int>(s.size()) && (s[n] == L' ' || s[n] == L'\t'))
        ++n;
    return n;
}

} // namespace

// ---- object items

void CJSObjectItemsKeeper::Clear()
{
    const std::lock_guard lock(m_lock);
    m_items.clear();
}

void CJSObjectItemsKeeper::Add(const std::wstring& sObject, const std::wstring& sMember, const ISynRegion* pRegion)
{
    const std::lock_guard lock(m_lock);
    TItems& items = m_items[sObject];
    const TItem item(sMember, pRegion);
    if (items.find(item) == items.end())
        items.insert(item);
}

CJSObjectItemsKeeper::TItems CJSObjectItemsKeeper::GetItems(const std::wstring& sObject) const
{
    const std::lock_guard lock(m_lock);
    const auto it = m_items.find(sObject);
    return it == m_items.end() ? TItems() : it->second;
}

bool CJSObjectItemsKeeper::IsEmpty() const
{
    const std::lock_guard lock(m_lock);
    return m_items.empty();
}

// ---- the parser

CJSSemanticParser::CJSSemanticParser(CDefRegions* pRegions, std::shared_ptr<CJSObjectItemsKeeper> pObjectItems,
                                     bool bFileOnly, bool bInitialInArea)
    : CSemanticParserBase(pRegions, JsRegionsOf(pRegions).m_pBase->m_a[14], L"@_"), m_js(JsRegionsOf(pRegions)),
      m_pObjectItems(std::move(pObjectItems)), m_bFileOnly(bFileOnly), m_bInitialInArea(bInitialInArea)
{
    StartOver();
}

CJSSemanticParser::~CJSSemanticParser()
{
    DropKept();
    m_aScopes.clear();
    // A large file's index and marks are hundreds of thousands of entries (names, types and
    // parameters among them): they are freed on the reaper's thread, as the trees are. They are
    // plain memory, and no pass runs now (the document stopped its parser before its components
    // go).
    Win::ReapValue(std::make_tuple(std::move(m_index), std::move(m_aMarks), std::move(m_aUndo),
                                   std::move(m_aAreas), std::move(m_aUnsorted)));
    m_pObjectItems.reset();
}

void CJSSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    CSemanticParserBase::InitComponent(pDocument);
    JoinDocumentParser(pDocument);
}

bool CJSSemanticParser::IsSignificantChar(const SChangedRange& change)
{
    return !change.m_sText.empty() && std::wstring_view(L"(){}, ").find(change.m_sText[0]) != std::wstring_view::npos &&
           m_area.IsInArea(change.m_ptFrom.x, change.m_ptFrom.y);
}

// ---- text of regions

std::wstring_view CJSSemanticParser::TextView(const CTextPoint& from, const CTextPoint& to) const
{
    if (m_pLines)
    {
        const std::vector<std::wstring_view>& aLines = m_pLines->GetLines();
        if (from.y >= 0 && from.x >= 0 && from <= to && to.y < static_cast<int>(aLines.size()))
        {
            // Columns past a line's end read as its end; the lines lie one after the other in
            // the reader's text, so a range is one run of it.
            const wchar_t* pFrom = aLines[from.y].data() + std::min<std::size_t>(from.x, aLines[from.y].size());
            const wchar_t* pTo = aLines[to.y].data() + std::min<std::size_t>(to.x, aLines[to.y].size());
            return pFrom < pTo ? std::wstring_view(pFrom, static_cast<std::size_t>(pTo - pFrom)) : std::wstring_view();
        }
    }
    m_sRead = m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
    return m_sRead;
}

bool CJSSemanticParser::IsSkippable(const SStateRegion& r) const
{
    const SJsCommentSet& comment = *m_js.m_pComment;
    const ISynRegion* R = r.m_pRegion;
    if (R == comment.m_aComment[0] || R == comment.m_aComment[1] || R == comment.m_aComment[2])
        return true;
    return R == m_js.m_pBase->m_a[0] && !m_sText.empty() && m_sText.back() == L'\n';
}

bool CJSSemanticParser::IsKeyword(const SStateRegion& r, const wchar_t* szWord) const
{
    return r.m_pRegion == m_js.m_pBase->m_a[1] && TrimmedView(m_sText) == szWord;
}

// ---- passes

namespace
{
// Regions come every few hundred per screen of script: a mark this often costs little, and a
// pass that goes back to one hands the few regions after it to the machine again.
constexpr std::size_t kMarkEvery = 256;

// A region into the running hash of the regions since the last mark: a multiply-and-fold over
// the region's kind and place, cheap enough for every region of every pass.
std::uint64_t Mixed(std::uint64_t nHash, const SStateRegion& r)
{
    const auto Point = [](const CTextPoint& pt)
    { return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pt.y)) << 32) | static_cast<std::uint32_t>(pt.x); };
    const std::uint64_t v = reinterpret_cast<std::uintptr_t>(r.m_pRegion) ^ (Point(r.m_ptStart) * 0x9E3779B97F4A7C15ull) ^
                            (Point(r.m_ptEnd) * 0xC2B2AE3D27D4EB4Full);
    nHash = (nHash + v) * 0xFF51AFD7ED558CCDull;
    return nHash ^ (nHash >> 29);
}
} // namespace

void CJSSemanticParser::StartOver()
{
    DropKept();
    m_bStoppedEarly = false;
    m_calls.Reset();
    m_tree.clear();
    m_index.clear();
    m_tree.append_top(SSemanticTreeNode(L"--JS--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    static_cast<SJsMachine&>(*this) = SJsMachine();
    m_aScopes.assign(1, {Root(), Statement, 0, 0});
    m_aAreas.assign(1, {CTextPoint(0, 0), CTextPoint(0, 0), false});
    m_nAreas = 1;
    m_lastArea = m_aAreas.back();
    m_bInArea = m_bInitialInArea;
    m_aMarks.clear();
    m_aUndo.clear();
    m_aUnsorted.clear();
    m_aBuffered.clear();
    m_nHash = 0;
    m_bOpenMark = false;
    m_bComparing = false;
    m_bFullPass = 1;
    if (m_pObjectItems)
        m_pObjectItems->Clear();
}

void CJSSemanticParser::Reset(bool bFull)
{
    m_pLines = dynamic_cast<const CLinesReader*>(m_pReader.get());
    m_nRegion = m_nHandled = 0;
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    m_tree.m_ptSync = CTextPoint(INT_MAX, INT_MAX);
    m_tree.m_bResynced = false;
    m_tree.m_nShiftX = m_tree.m_nShiftY = 0;
    // A project file is read once for the code model; a pass that did not end (stopped, or
    // failed) leaves nothing to take up; and a change the keeper did not record leaves nothing
    // to compare against.
    const bool bTakeUp = !bFull && !m_bFileOnly && m_bHaveModel && !m_pending.IsClear();
    m_bHaveModel = false;
    if (!bTakeUp)
    {
        StartOver();
        m_ptChangedFrom = CTextPoint(-1, -1);
        return;
    }
    m_bFullPass = 0;
    m_bComparing = true;
    m_nComparedMark = 0;
    m_aBuffered.clear();
    m_nHash = 0;
    m_bOpenMark = false;
    m_ptChangedFrom = m_pending.ChangedFrom;
    m_ptChangedTo = m_pending.ChangedTo;
    m_nLineShift = m_nLines < 0 ? INT_MAX : LineCount() - m_nLines;
    m_bStoppedEarly = false;
}

int CJSSemanticParser::LineCount() const
{
    if (m_pLines)
        return static_cast<int>(m_pLines->GetLines().size());
    return m_pReader ? m_pReader->GetEndPos().y + 1 : -1;
}

bool CJSSemanticParser::OnRegion(const SStateRegion& r)
{
    if (m_bMatching && !m_bComparing)
        Rejoin(r);
    if (m_bComparing)
    {
        // The regions between two marks count as the last pass's when they hash alike and lie
        // where the text is as it was: before the change, or (the text keeping its lines) on a
        // line after it. They are held until that is known.
        const bool bMarked = m_nComparedMark < m_aMarks.size();
        if (bMarked && (r.m_ptEnd < m_ptChangedFrom || (m_nLineShift == 0 && r.m_ptStart.y > m_ptChangedTo.y)))
        {
            const SMark& mark = m_aMarks[m_nComparedMark];
            m_aBuffered.push_back(r);
            m_nHash = Mixed(m_nHash, r);
            ++m_nRegion;
            if (m_aBuffered.size() == mark.nCount)
            {
                if (m_nHash != mark.nHash)
                    TakeUp();
                else
                {
                    m_aBuffered.clear();
                    m_nHash = 0;
                    ++m_nComparedMark;
                }
            }
            return false;
        }
        TakeUp();
    }
    Process(r);
    return false;
}

void CJSSemanticParser::TakeUp()
{
    m_bComparing = false;
    std::vector<SStateRegion> aAgain;
    aAgain.swap(m_aBuffered);
    DropKept();
    if (m_nComparedMark == m_aMarks.size())
    {
        // Every stretch of the last pass came again and the text goes on: the machine stands
        // where that pass ended, and only what its end did goes. Its last stretch grows on.
        UndoFrom(m_nRegion, false);
        m_nHash = m_aMarks.empty() ? 0 : m_aMarks.back().nHash;
        m_bOpenMark = !m_aMarks.empty();
        return;
    }
    // The rest of the last pass is kept while this one may rejoin it: where the lines stay where
    // they were, its positions after the change are this text's.
    const bool bKeep = m_nLineShift == 0 && m_nComparedMark + 1 < m_aMarks.size();
    const SMark mark = std::move(m_aMarks[m_nComparedMark]);
    if (bKeep)
    {
        m_keptEnd = static_cast<const SJsMachine&>(*this);
        m_keptCalls = m_calls.GetState();
        m_aKeptAreas = m_aAreas;
        m_aKeptMarks.assign(std::make_move_iterator(m_aMarks.begin() + static_cast<std::ptrdiff_t>(m_nComparedMark) + 1),
                            std::make_move_iterator(m_aMarks.end()));
    }
    m_aMarks.resize(m_nComparedMark);
    UndoFrom(mark.nRegion, bKeep);
    UndoCalls(mark.ptStart, mark.pState->aOpenCalls, bKeep);
    m_bMatching = bKeep;
    m_nKeptMade = 0;
    m_nKeptMark = 0;
    static_cast<SJsMachine&>(*this) = mark.pState->machine;
    m_ptLastSeen = mark.ptLastSeen;
    m_ptLastProcessed = mark.ptLastProcessed;
    m_calls.SetState(mark.pState->calls);
    m_nRegion = mark.nRegion;
    m_nHash = 0;
    m_bOpenMark = false;
    for (const SStateRegion& r : aAgain)
        Process(r);
}

void CJSSemanticParser::UndoFrom(std::size_t nRegion, bool bKeep)
{
    // A node that gets its old region back sorts elsewhere among its siblings again.
    std::vector<iterator> aRegionBack;
    auto itFirst = m_aUndo.end();
    while (itFirst != m_aUndo.begin() && std::prev(itFirst)->nRegion >= nRegion)
        --itFirst;
    for (auto it = m_aUndo.end(); it != itFirst;)
    {
        SUndo& u = *--it;
        if (u.nWhat == SUndo::Region)
            aRegionBack.push_back(u.node);
        if (u.nWhat != SUndo::Added)
        {
            Flip(u);
            continue;
        }
        std::erase(aRegionBack, u.node);
        const auto itIndex = m_index.find(SChildKeyView{u.node->parent, u.node->data.m_pRegion, u.node->data.m_sName});
        u.bIndexed = itIndex != m_index.end() && itIndex->second.first == u.node;
        if (u.bIndexed && bKeep)
        {
            // The entry too is kept, to go back as it is.
            u.nOrder = m_aKeptIndex.size();
            m_aKeptIndex.push_back(m_index.extract(itIndex));
        }
        else if (u.bIndexed)
            m_index.erase(itIndex);
        if (bKeep)
        {
            // Unlinked, not freed: the node may come again, where it stood.
            u.before = u.node->next_sibling;
            m_tree.unlink(u.node);
        }
        else
        {
            std::erase(m_aUnsorted, u.node);
            m_tree.erase(u.node);
        }
    }
    if (bKeep)
        m_aKept.assign(std::make_move_iterator(itFirst), std::make_move_iterator(m_aUndo.end()));
    m_aUndo.erase(itFirst, m_aUndo.end());
    for (iterator node : aRegionBack)
        m_aUnsorted.push_back(node->parent);
}

void CJSSemanticParser::DropKept()
{
    std::vector<iterator> aGone;
    for (std::size_t i = m_nKeptMade; i < m_aKept.size(); ++i)
        if (m_aKept[i].nWhat == SUndo::Added)
            aGone.push_back(m_aKept[i].node);
    if (!aGone.empty() && !m_aUnsorted.empty())
    {
        std::sort(aGone.begin(), aGone.end());
        std::erase_if(m_aUnsorted, [&](iterator n) { return std::binary_search(aGone.begin(), aGone.end(), n); });
    }
    // Each was a leaf when it was unlinked: its children went before it.
    for (iterator n : aGone)
        CSemanticTree::discard(n);
    for (CFunctionsTree::iterator c : m_aKeptCalls)
        CFunctionsTree::discard(c);
    m_aKept.clear();
    m_nKeptMade = 0;
    m_aKeptMarks.clear();
    m_nKeptMark = 0;
    m_aKeptCalls.clear();
    m_aKeptIndex.clear();
    m_aKeptAreas.clear();
    m_keptEnd = SJsMachine();
    m_bMatching = false;
}

CJSSemanticParser::iterator CJSSemanticParser::Reused(iterator parent, const SSemanticTreeNode& record)
{
    if (!m_bMatching || m_nKeptMade >= m_aKept.size())
        return nullptr;
    const SUndo& redo = m_aKept[m_nKeptMade];
    if (redo.nWhat != SUndo::Added || redo.node->parent != parent)
        return nullptr;
    const SSemanticTreeNode& d = redo.node->data;
    const bool bSame = d.m_sName == record.m_sName && d.m_pRegion == record.m_pRegion &&
                       d.m_ptStart == record.m_ptStart && d.m_ptEnd == record.m_ptEnd && d.m_Data == record.m_Data &&
                       d.m_Info == record.m_Info && d.m_nExtra == record.m_nExtra &&
                       d.m_bSortByPos == record.m_bSortByPos;
    return bSame ? redo.node : nullptr;
}

void CJSSemanticParser::Made()
{
    if (!m_bMatching || m_aUndo.empty())
        return;
    const SUndo& u = m_aUndo.back();
    if (m_nKeptMade < m_aKept.size())
    {
        const SUndo& redo = m_aKept[m_nKeptMade];
        const SSemanticTreeNode& d = u.node->data;
        bool bSame = redo.nWhat == u.nWhat && redo.node == u.node;
        if (bSame)
            switch (u.nWhat)
            {
            case SUndo::Added: break;
            case SUndo::Type: bSame = d.m_Info->m_sType == redo.sType; break;
            case SUndo::Params: bSame = d.m_Info->m_aParams == redo.aParams; break;
            case SUndo::Body: bSame = d.m_Info->m_ptBody == redo.pt; break;
            case SUndo::End: bSame = d.m_ptEnd == redo.pt; break;
            case SUndo::Region: bSame = d.m_pRegion == redo.pRegion; break;
            }
        if (bSame)
        {
            ++m_nKeptMade;
            return;
        }
    }
    // This pass goes its own way: it will not rejoin the last one.
    DropKept();
}

bool CJSSemanticParser::SameMachine(const SMark& mark, int nParenShift) const
{
    return m_ptLastSeen == mark.ptLastSeen && m_ptLastProcessed == mark.ptLastProcessed &&
           Alike(*this, mark.pState->machine, nParenShift, false);
}

bool CJSSemanticParser::Alike(const SJsMachine& a, const SJsMachine& m, int nParenShift, bool bDepths)
{
    if (a.m_bInArea != m.m_bInArea || a.m_nState != m.m_nState || a.m_nBraceDepth != m.m_nBraceDepth ||
        a.m_nCallSkip != m.m_nCallSkip || a.m_aScopes.size() != m.m_aScopes.size() || a.m_sName != m.m_sName ||
        a.m_nNameBlanks != m.m_nNameBlanks || a.m_ptNameStart != m.m_ptNameStart || a.m_ptNameEnd != m.m_ptNameEnd ||
        a.m_bThisMember != m.m_bThisMember || a.m_itVariable != m.m_itVariable || a.m_ptNewEnd != m.m_ptNewEnd ||
        a.m_ptScratchStart != m.m_ptScratchStart || a.m_nAreas != m.m_nAreas ||
        a.m_lastArea.start != m.m_lastArea.start || a.m_lastArea.end != m.m_lastArea.end ||
        a.m_lastArea.bClosed != m.m_lastArea.bClosed || a.m_nAdded != m.m_nAdded ||
        a.m_aChain.size() != m.m_aChain.size() || (bDepths && a.m_nParenDepth != m.m_nParenDepth))
        return false;
    for (std::size_t i = 0; i < a.m_aChain.size(); ++i)
        if (a.m_aChain[i].sName != m.m_aChain[i].sName || a.m_aChain[i].start != m.m_aChain[i].start ||
            a.m_aChain[i].end != m.m_aChain[i].end)
            return false;
    for (std::size_t i = 0; i < a.m_aScopes.size(); ++i)
    {
        const SScope& x = a.m_aScopes[i];
        const SScope& y = m.m_aScopes[i];
        if (x.node != y.node || x.nReturn != y.nReturn || x.nBraceLevel != y.nBraceLevel ||
            (bDepths && x.nParenLevel != y.nParenLevel))
            return false;
    }
    // A parameter list's end is found by the depth it opened at: that alone is compared with
    // the depth, which the other levels are not.
    return bDepths || a.m_nState != Params ||
           a.m_aScopes.back().nParenLevel - m.m_aScopes.back().nParenLevel == nParenShift;
}

bool CJSSemanticParser::Rejoin(const SStateRegion& r)
{
    while (m_nKeptMark < m_aKeptMarks.size() && m_aKeptMarks[m_nKeptMark].ptStart < r.m_ptStart)
        ++m_nKeptMark;
    if (m_nKeptMark == m_aKeptMarks.size())
    {
        DropKept();
        return false;
    }
    const SMark& mark = m_aKeptMarks[m_nKeptMark];
    // A constructor's name is read from the "new" on: from where the text may have changed.
    if (mark.ptStart != r.m_ptStart || r.m_ptStart.y <= m_ptChangedTo.y ||
        (m_nState == AfterNew && m_ptNewEnd.y <= m_ptChangedTo.y))
        return false;
    // The changes the last pass made before that mark are those this pass has made.
    const auto itAt = std::lower_bound(m_aKept.begin(), m_aKept.end(), mark.nRegion,
                                       [](const SUndo& k, std::size_t n) { return k.nRegion < n; });
    if (static_cast<std::size_t>(itAt - m_aKept.begin()) != m_nKeptMade ||
        !SameMachine(mark, m_nParenDepth - mark.pState->machine.m_nParenDepth) || !m_calls.IsAtTop() ||
        !m_calls.IsAtTop(mark.pState->calls))
        return false;
    PutBack(m_nKeptMark);
    return true;
}

void CJSSemanticParser::PutBack(std::size_t nMark)
{
    const std::size_t nOld = m_aKeptMarks[nMark].nRegion;
    const CTextPoint ptAt = m_aKeptMarks[nMark].ptStart;
    const int nParenShift = m_nParenDepth - m_aKeptMarks[nMark].pState->machine.m_nParenDepth;
    const auto Shifted = [&](std::size_t n) { return n - nOld + m_nRegion; };
    const auto Deepened = [nParenShift](SJsMachine& m)
    {
        m.m_nParenDepth += nParenShift;
        if (m.m_nState == Params && !m.m_aScopes.empty())
            m.m_aScopes.back().nParenLevel += nParenShift;
    };
    // The stretch this pass is making ends here.
    if (m_bOpenMark)
    {
        m_aMarks.back().nHash = m_nHash;
        m_aMarks.back().nCount = m_nRegion - m_aMarks.back().nRegion;
        m_bOpenMark = false;
    }
    // The last pass's changes from the mark on, made again and logged as this pass's.
    for (std::size_t i = m_nKeptMade; i < m_aKept.size(); ++i)
    {
        SUndo& u = m_aKept[i];
        if (u.nWhat == SUndo::Added)
            Relink(u);
        else
        {
            Flip(u);
            if (u.nWhat == SUndo::Region)
                m_aUnsorted.push_back(u.node->parent);
        }
        u.nRegion = Shifted(u.nRegion);
        m_aUndo.push_back(std::move(u));
    }
    m_nKeptMade = m_aKept.size();
    // Its marks from there, to compare the rest of the regions with.
    const std::size_t nCompared = m_aMarks.size();
    // (A state is shared with other marks, those before the change among them: a deeper one is
    // a new state, which the marks that shared the old one share.)
    std::shared_ptr<const SMarkState> pShallow, pDeeper;
    for (std::size_t i = nMark; i < m_aKeptMarks.size(); ++i)
    {
        SMark& mark = m_aKeptMarks[i];
        mark.nRegion = Shifted(mark.nRegion);
        if (nParenShift != 0)
        {
            if (mark.pState != pShallow)
            {
                pShallow = mark.pState;
                auto pState = std::make_shared<SMarkState>(*pShallow);
                Deepened(pState->machine);
                pDeeper = std::move(pState);
            }
            mark.pState = pDeeper;
        }
        m_aMarks.push_back(std::move(mark));
    }
    // Its areas from the one open here on, its top-level calls named from here on.
    m_aAreas.resize(m_nAreas - 1);
    m_aAreas.insert(m_aAreas.end(), m_aKeptAreas.begin() + static_cast<std::ptrdiff_t>(m_nAreas - 1),
                    m_aKeptAreas.end());
    std::vector<CFunctionsTree::iterator> aCalls;
    aCalls.swap(m_aKeptCalls);
    for (CFunctionsTree::iterator c : aCalls)
        if (c->data.m_ptStart < ptAt)
            CFunctionsTree::discard(c);
        else
            m_functions.relink(m_functions.begin(), nullptr, c);
    // The machine and the calls where it ended.
    static_cast<SJsMachine&>(*this) = std::move(m_keptEnd);
    Deepened(*this);
    m_calls.SetState(m_keptCalls);
    DropKept();
    m_bStoppedEarly = true;
    m_bComparing = true;
    m_nComparedMark = nCompared;
    m_aBuffered.clear();
    m_nHash = 0;
}

void CJSSemanticParser::Flip(SUndo& u)
{
    SSemanticTreeNode& d = u.node->data;
    switch (u.nWhat)
    {
    case SUndo::Added: break;
    case SUndo::Type: std::swap(d.m_Info.Edit().m_sType, u.sType); break;
    case SUndo::Params: std::swap(d.m_Info.Edit().m_aParams, u.aParams); break;
    case SUndo::Body: std::swap(d.m_Info.Edit().m_ptBody, u.pt); break;
    case SUndo::End: std::swap(d.m_ptEnd, u.pt); break;
    case SUndo::Region:
    {
        const auto it = m_index.find(SChildKeyView{u.node->parent, d.m_pRegion, d.m_sName});
        const bool bIndexed = it != m_index.end() && it->second.first == u.node;
        const std::size_t nOrder = bIndexed ? it->second.second : 0;
        if (bIndexed)
            m_index.erase(it);
        std::swap(d.m_pRegion, u.pRegion);
        if (u.bIndexed)
            m_index[SChildKey{u.node->parent, d.m_pRegion, d.m_sName}] = std::make_pair(u.node, u.nOrder);
        u.bIndexed = bIndexed;
        u.nOrder = nOrder;
        break;
    }
    }
}

void CJSSemanticParser::Relink(SUndo& u)
{
    const iterator node = u.node;
    m_tree.relink(node->parent, u.before, node);
    if (u.bIndexed)
        m_index.insert(std::move(m_aKeptIndex[u.nOrder]));
    m_aUnsorted.push_back(node->parent);
}

void CJSSemanticParser::UndoCalls(const CTextPoint& pt, const std::vector<SOpenCall>& aOpen, bool bKeep)
{
    // Calls come in text order, each after the calls before it closed or inside the one still
    // open: what was named from pt on is last among its siblings and goes, and only the calls
    // on the way down the last children, those open at pt, can have got something from pt on
    // (an opening, arguments, the closing), which they lose again.
    for (CFunctionsTree::iterator c = m_functions.begin(); c; c = c->last_child)
    {
        while (c->last_child && !(c->last_child->data.m_ptStart < pt))
            if (bKeep && !c->parent)
            {
                // A top-level call comes whole again where this pass rejoins the last one.
                m_aKeptCalls.push_back(c->last_child);
                m_functions.unlink(c->last_child);
            }
            else
                m_functions.erase(c->last_child);
        if (!c->parent)
            std::reverse(m_aKeptCalls.begin(), m_aKeptCalls.end());
        if (!c->parent)
            continue;
        SFunctionCall& call = c->data;
        if (call.m_ptOpen > pt)
            call.m_ptOpen = CTextPoint(-1, -1);
        erase_if(call.m_aArgs, [&](const SArgRange& arg) { return !(arg.m_ptEnd < pt); });
        if (call.m_ptClose != CTextPoint(-1, -1) && !(call.m_ptClose < pt))
        {
            call.m_ptClose = CTextPoint(-1, -1);
            // Back to the end of its name, as it stood while the call was open.
            for (const SOpenCall& open : aOpen)
                if (open.call == c)
                    call.m_ptEnd = open.ptEnd;
        }
    }
}

CJSSemanticParser::SUndo* CJSSemanticParser::Log(SUndo::EWhat nWhat, iterator node)
{
    // A project file's pass is never taken up again.
    if (m_bFileOnly)
        return nullptr;
    SUndo u;
    u.nRegion = m_nRegion;
    u.nWhat = nWhat;
    u.node = node;
    const SSemanticTreeNode& d = node->data;
    switch (nWhat)
    {
    case SUndo::Type: u.sType = d.m_Info->m_sType; break;
    case SUndo::Params: u.aParams = d.m_Info->m_aParams; break;
    case SUndo::Body: u.pt = d.m_Info->m_ptBody; break;
    case SUndo::End: u.pt = d.m_ptEnd; break;
    case SUndo::Region: u.pRegion = d.m_pRegion; break;
    case SUndo::Added: break;
    }
    m_aUndo.push_back(std::move(u));
    return &m_aUndo.back();
}

void CJSSemanticParser::SetType(iterator node, const std::wstring& sType)
{
    if (node->data.m_Info->m_sType == sType)
        return;
    Log(SUndo::Type, node);
    node->data.m_Info.Set(&SPhpMemberInfo::m_sType, sType);
    Made();
}

void CJSSemanticParser::SetParams(iterator node, std::vector<std::wstring> aParams)
{
    if (node->data.m_Info->m_aParams == aParams)
        return;
    Log(SUndo::Params, node);
    node->data.m_Info.Set(&SPhpMemberInfo::m_aParams, std::move(aParams));
    Made();
}

void CJSSemanticParser::SetBody(iterator node, const CTextPoint& pt)
{
    if (node->data.m_Info->m_ptBody == pt)
        return;
    Log(SUndo::Body, node);
    node->data.m_Info.Set(&SPhpMemberInfo::m_ptBody, pt);
    Made();
}

void CJSSemanticParser::SetEnd(iterator node, const CTextPoint& pt)
{
    if (node->data.m_ptEnd == pt)
        return;
    Log(SUndo::End, node);
    node->data.m_ptEnd = pt;
    Made();
}

void CJSSemanticParser::Process(const SStateRegion& r)
{
    if (!m_bFileOnly && (!m_bOpenMark || m_nRegion - m_aMarks.back().nRegion >= kMarkEvery))
    {
        if (m_bOpenMark)
        {
            m_aMarks.back().nHash = m_nHash;
            m_aMarks.back().nCount = m_nRegion - m_aMarks.back().nRegion;
        }
        m_aMarks.push_back({m_nRegion, r.m_ptStart, m_ptLastSeen, m_ptLastProcessed, MarkState(), 0, 0});
        m_bOpenMark = true;
        m_nHash = 0;
    }
    m_nHash = Mixed(m_nHash, r);
    ++m_nHandled;
    m_ptLastSeen = r.m_ptEnd;
    m_sText = TextView(r.m_ptStart, r.m_ptEnd);
    // Read without the lines, the text lies where the next read goes: it is kept apart.
    if (m_sText.data() == m_sRead.data())
    {
        m_sTextCopy.assign(m_sText);
        m_sText = m_sTextCopy;
    }
    if (!m_bFileOnly)
    {
        TrackArea(r);
        TrackCalls(r);
    }
    m_ptLastProcessed = r.m_ptEnd;
    const SJsBaseSet& base = *m_js.m_pBase;
    const SJsFunctionSet& function = *m_js.m_pFunction;
    const ISynRegion* R = r.m_pRegion;
    if (R == base.m_a[2] || R == base.m_a[3] || R == function.m_pOpenBracket || R == function.m_pCloseBracket)
    {
        switch (LastChar())
        {
        case L'{': ++m_nBraceDepth; break;
        case L'}': --m_nBraceDepth; break;
        case L'(': ++m_nParenDepth; break;
        case L')': --m_nParenDepth; break;
        default: break;
        }
    }
    // Each repeat runs in a state that consumes the region or in an outer scope, so this ends.
    for (std::size_t nGuard = 0; Handle(r) && nGuard <= m_aScopes.size() + 4; ++nGuard)
    {
    }
    ++m_nRegion;
}

std::shared_ptr<const CJSSemanticParser::SMarkState> CJSSemanticParser::MarkState() const
{
    CCallTracker::SState calls = m_calls.GetState();
    std::vector<SOpenCall> aOpenCalls;
    for (CFunctionsTree::iterator c = m_calls.Current(); c && c->parent; c = c->parent)
        aOpenCalls.push_back({c, c->data.m_ptEnd});
    if (!m_aMarks.empty())
    {
        const std::shared_ptr<const SMarkState>& pLast = m_aMarks.back().pState;
        const auto SameCall = [](const CCallTracker::SCallState& a, const CCallTracker::SCallState& b)
        { return a.call == b.call && a.bInCall == b.bInCall && a.nNesting == b.nNesting; };
        if (Alike(*this, pLast->machine, 0, true) && SameCall(calls.open, pLast->calls.open) &&
            calls.aArgStarts == pLast->calls.aArgStarts &&
            std::equal(calls.aSaved.begin(), calls.aSaved.end(), pLast->calls.aSaved.begin(),
                       pLast->calls.aSaved.end(), SameCall) &&
            std::equal(aOpenCalls.begin(), aOpenCalls.end(), pLast->aOpenCalls.begin(), pLast->aOpenCalls.end(),
                       [](const SOpenCall& a, const SOpenCall& b) { return a.call == b.call && a.ptEnd == b.ptEnd; }))
            return pLast;
    }
    auto pState = std::make_shared<SMarkState>(
        SMarkState{static_cast<const SJsMachine&>(*this), std::move(calls), std::move(aOpenCalls)});
    // (The marks keep these.)
    pState->machine.m_ptLastSeen = pState->machine.m_ptLastProcessed = CTextPoint(0, 0);
    return pState;
}

std::size_t CJSSemanticParser::MarkStateCount() const
{
    std::size_t nStates = 0;
    const SMarkState* pLast = nullptr;
    for (const SMark& mark : m_aMarks)
        if (mark.pState.get() != pLast)
        {
            pLast = mark.pState.get();
            ++nStates;
        }
    return nStates;
}

void CJSSemanticParser::NewArea(const CTextPoint& pt)
{
    m_aAreas.resize(m_nAreas);
    m_aAreas.back() = m_lastArea;
    m_lastArea = {pt, pt, false};
    m_aAreas.push_back(m_lastArea);
    ++m_nAreas;
    m_bInArea = true;
    // A script island starts at the top level, whatever the one before left open.
    m_aScopes.assign(1, {Root(), Statement, 0, 0});
    m_nState = Statement;
    m_nBraceDepth = m_nParenDepth = 0;
    m_itVariable = nullptr;
}

void CJSSemanticParser::CloseArea(const CTextPoint& pt)
{
    m_lastArea.end = pt;
    m_lastArea.bClosed = true;
    m_bInArea = false;
}

void CJSSemanticParser::TrackArea(const SStateRegion& r)
{
    const SXmlBlockSet& script = *m_pRegions->m_pXml->m_pScript;
    const ISynRegion* R = r.m_pRegion;
    if (R == script.m_pOpen)
        NewArea(r.m_ptStart);
    else if (R == script.m_pStart)
        NewArea(r.m_ptEnd);
    else if (!m_bInArea)
        return;
    else if (R == script.m_pClose || R == m_pRegions->m_pXml->m_pTag->m_pOpen)
        CloseArea(CTextPoint(std::max(r.m_ptEnd.x - 2, 0), r.m_ptEnd.y));
    else if (R == script.m_pEnd)
        CloseArea(Before(r.m_ptEnd));
    else
        m_lastArea.end = r.m_ptEnd;
}

void CJSSemanticParser::TrackCalls(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    if (R == m_js.m_pFunction->m_pCall)
        m_calls.OnCallName(m_sText, r.m_ptStart, r.m_ptEnd, true);
    else if (R == base.m_a[2])
        m_calls.OnOpen(r.m_ptEnd);
    else if (R == base.m_a[3])
        m_calls.OnClose(r.m_ptEnd);
    else if (R == base.m_a[7])
        m_calls.OnComma(r.m_ptEnd);
}

void CJSSemanticParser::OnParseEnd()
{
    // The stream ended while it was still the last pass's (a change after its last region, or
    // text taken away there).
    if (m_bComparing)
        TakeUp();
    DropKept();
    m_nLines = LineCount();
    if (m_bOpenMark)
    {
        m_aMarks.back().nHash = m_nHash;
        m_aMarks.back().nCount = m_nRegion - m_aMarks.back().nRegion;
        m_bOpenMark = false;
    }
    // The marks stay until the next pass, a large file's thousands of them.
    LetGoOfSpareRoom(m_aMarks);
    // Functions the text leaves open end where the JavaScript ends.
    m_aAreas.resize(m_nAreas);
    m_aAreas.back() = m_lastArea;
    const CTextPoint ptEnd = m_lastArea.end;
    for (const SScope& scope : m_aScopes)
        if (scope.node->data.m_pRegion == m_js.m_pFunction->m_pName)
            SetEnd(scope.node, ptEnd);
    // Children go last as they come, and only the nodes that got one are put in order again.
    std::sort(m_aUnsorted.begin(), m_aUnsorted.end());
    m_aUnsorted.erase(std::unique(m_aUnsorted.begin(), m_aUnsorted.end()), m_aUnsorted.end());
    // Those whose children all came back where they stood are in order already.
    const auto InOrder = [](iterator n)
    {
        for (iterator c = n->first_child; c->next_sibling; c = c->next_sibling)
            if (SortsAfter(c->data, c->next_sibling->data))
                return false;
        return true;
    };
    for (iterator n : m_aUnsorted)
        if (n->first_child && n->first_child != n->last_child && !InOrder(n))
            m_tree.sort_children(n, [](const SSemanticTreeNode& a, const SSemanticTreeNode& b)
                                 { return SortsAfter(b, a); });
    m_aUnsorted.clear();
    // The areas as the pass found them; JavaScript still open at the end runs to the end of the
    // text. A page's first record is no area: its islands open records of their own.
    m_area.m_aRanges.clear();
    for (std::size_t i = 0; i < m_aAreas.size(); ++i)
    {
        const SArea& a = m_aAreas[i];
        if (i == 0 && !m_bInitialInArea)
            continue;
        if (i + 1 == m_aAreas.size() && m_bInArea && !a.bClosed)
            m_area.AddRange(a.start.x, a.start.y, 0x3FFFFFFF, 0x3FFFFFFF);
        else
            m_area.AddRange(a.start.x, a.start.y, a.end.x, a.end.y);
    }
    // Every node of the tree is one this text declares: none is left over to remove.
    m_tree.m_ptRangeStart = CTextPoint(INT_MAX, INT_MAX);
    FinishTree(m_ptLastProcessed);
}

void CJSSemanticParser::OnParseFinished()
{
    // The trees are whole after every pass: they are stored whole.
    const int bFullPass = m_bFullPass;
    m_bFullPass = 1;
    StoreResults(!m_bFileOnly);
    m_bFullPass = bFullPass;
    m_bHaveModel = !m_bFileOnly;
    // The pass's reader goes once the pass is done; its lines with it.
    m_pLines = nullptr;
}

// ---- scopes and nodes

bool CJSSemanticParser::Return(bool bRedispatch)
{
    m_nState = m_aScopes.back().nReturn;
    return bRedispatch;
}

void CJSSemanticParser::Pop()
{
    // The root stays: what follows a stray closer is still code of the top level.
    if (m_aScopes.size() > 1)
        m_aScopes.pop_back();
}

void CJSSemanticParser::Push(iterator node, EState nReturn, int nBraceLevel, int nParenLevel)
{
    m_aScopes.push_back({node, nReturn, nBraceLevel, nParenLevel});
}

CJSSemanticParser::iterator CJSSemanticParser::FindChild(iterator parent, const ISynRegion* pRegion,
                                                         const std::wstring& sName) const
{
    const auto it = m_index.find(SChildKeyView{parent, pRegion, sName});
    return it == m_index.end() ? nullptr : it->second.first;
}

CJSSemanticParser::iterator CJSSemanticParser::AddNew(iterator parent, const SSemanticTreeNode& record)
{
    // A pass builds its tree afresh: a new child goes last, and the children are put in the
    // tree's order once, when the pass ends.
    iterator node = Reused(parent, record);
    if (node)
        m_tree.relink(parent, m_aKept[m_nKeptMade].before, node);
    else
        node = m_tree.append_child(parent, record);
    m_index.emplace(SChildKey{parent, record.m_pRegion, record.m_sName}, std::make_pair(node, m_nAdded++));
    Log(SUndo::Added, node);
    m_aUnsorted.push_back(parent);
    Made();
    return node;
}

CJSSemanticParser::iterator CJSSemanticParser::FindOrAdd(iterator parent, const SSemanticTreeNode& record,
                                                         bool bConfirm, iterator found, int nLine)
{
    if (!found)
        return AddNew(parent, record);
    // Found where it stood before: the tree confirms it in place (and must find this very node).
    if (bConfirm && found->data.m_ptStart == record.m_ptStart && m_tree.FindOrAddChild(parent, record) != found)
        throw QM::Base::CCriticalError(L"resIter == it", nLine, kJsParserSource);
    return found;
}

void CJSSemanticParser::ChangeRegion(iterator node, const ISynRegion* pRegion)
{
    SUndo* pUndo = Log(SUndo::Region, node);
    const SChildKey old{node->parent, node->data.m_pRegion, node->data.m_sName};
    const auto it = m_index.find(old);
    std::size_t nOrder = m_nAdded++;
    if (it != m_index.end() && it->second.first == node)
    {
        nOrder = it->second.second;
        if (pUndo)
        {
            pUndo->nOrder = nOrder;
            pUndo->bIndexed = true;
        }
        m_index.erase(it);
    }
    node->data.m_pRegion = pRegion;
    m_index.emplace(SChildKey{node->parent, pRegion, node->data.m_sName}, std::make_pair(node, nOrder));
    m_aUnsorted.push_back(node->parent);
    Made();
}

void CJSSemanticParser::SetCurrentName(const SStateRegion& r, bool bThisMember)
{
    m_nNameBlanks = LeadingBlanks(m_sText);
    m_sName = TrimmedView(m_sText);
    m_ptNameStart = r.m_ptStart;
    m_ptNameEnd = r.m_ptEnd;
    m_bThisMember = bThisMember;
}

void CJSSemanticParser::DeclareVariable()
{
    m_itVariable = nullptr;
    // A name after a dot is a member access, not a declaration.
    if (!m_bThisMember && m_ptNameStart.x > 0 &&
        TextView(CTextPoint(m_ptNameStart.x - 1, m_ptNameStart.y), m_ptNameStart) == L".")
        return;
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    const ISynRegion* pFunction = m_js.m_pFunction->m_pName;
    const SSemanticTreeNode record(m_sName, pVar, m_ptNameStart.x + m_nNameBlanks, m_ptNameStart.y,
                                   m_ptNameEnd.x, m_ptNameEnd.y, GENERIC_NODE);
    iterator parent = m_aScopes.back().node;
    if (m_bThisMember)
        for (iterator n = parent; n && n->parent; n = n->parent)
            if (n->data.m_pRegion == pFunction)
            {
                parent = n;
                break;
            }
    // The earlier of a variable and a function of that name stands for it.
    const auto itVar = m_index.find(SChildKeyView{parent, pVar, m_sName});
    const auto itFunction = m_index.find(SChildKeyView{parent, pFunction, m_sName});
    iterator found = nullptr;
    if (itVar != m_index.end())
        found = itVar->second.first;
    if (itFunction != m_index.end() && (!found || itFunction->second.second < itVar->second.second))
        found = itFunction->second.first;
    m_itVariable = FindOrAdd(parent, record, found && found->data.m_pRegion == pVar, found, kVariableLine);
}

void CJSSemanticParser::DeclareFunction(const SStateRegion& r)
{
    const ISynRegion* pFunction = m_js.m_pFunction->m_pName;
    const SSemanticTreeNode record(std::wstring(TrimmedView(m_sText)), pFunction, m_ptScratchStart.x, m_ptScratchStart.y, r.m_ptEnd.x,
                                   r.m_ptEnd.y, GENERIC_NODE);
    const iterator parent = m_aScopes.back().node;
    const iterator node =
        FindOrAdd(parent, record, true, FindChild(parent, pFunction, record.m_sName), kFunctionLine);
    // A function declared again lists the parameters of its last header.
    SetParams(node, {});
    Push(node, Statement);
}

void CJSSemanticParser::AddParameter(const SStateRegion& r)
{
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    const std::wstring sName(TrimmedView(m_sText));
    const SSemanticTreeNode record(sName, pVar, r.m_ptStart.x + LeadingBlanks(m_sText), r.m_ptStart.y, r.m_ptEnd.x,
                                   r.m_ptEnd.y, GENERIC_NODE);
    const iterator function = m_aScopes.back().node;
    FindOrAdd(function, record, true, FindChild(function, pVar, sName), kFunctionLine);
    std::vector<std::wstring> aParams = function->data.m_Info->m_aParams;
    aParams.push_back(sName);
    SetParams(function, std::move(aParams));
}

CJSSemanticParser::iterator CJSSemanticParser::PrototypeOf(iterator variable, const std::wstring* pType)
{
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    iterator prototype = FindChild(variable, pVar, L"prototype");
    if (!prototype)
    {
        const SSemanticTreeNode& v = variable->data;
        prototype = AddNew(variable, SSemanticTreeNode(L"prototype", pVar, v.m_ptStart.x, v.m_ptStart.y, v.m_ptEnd.x,
                                                       v.m_ptEnd.y, GENERIC_NODE));
    }
    if (pType)
        SetType(prototype, *pType);
    return prototype;
}

// ---- the states

bool CJSSemanticParser::Handle(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const SJsFunctionSet& function = *m_js.m_pFunction;
    const ISynRegion* R = r.m_pRegion;
    switch (m_nState)
    {
    case Statement:
        return HandleStatement(r);
    case AfterFunctionKeyword:
        if (R == function.m_pName)
        {
            DeclareFunction(r);
            m_nState = ExpectParams;
            return false;
        }
        return IsSkippable(r) ? false : HandleStatement(r);
    case FunctionValue:
        if (R == base.m_a[2] && m_itVariable)
        {
            SetParams(m_itVariable, {});
            Push(m_itVariable, Statement, 0, m_nParenDepth - 1);
            m_nState = Params;
            return false;
        }
        if (R == function.m_pName)
        {
            DeclareFunction(r);
            m_nState = ExpectParams;
            return false;
        }
        return IsSkippable(r) ? false : HandleStatement(r);
    case ExpectParams:
        if (R == function.m_pOpenBracket)
        {
            m_aScopes.back().nParenLevel = m_nParenDepth - 1;
            m_nState = Params;
            return false;
        }
        if (IsSkippable(r))
            return false;
        Pop();
        return Return(true);
    case Params:
        if (m_nParenDepth == m_aScopes.back().nParenLevel)
        {
            // Read no more: a machine that rejoins another is not told apart by it.
            m_aScopes.back().nParenLevel = 0;
            m_nState = ExpectBody;
        }
        else if (R == m_js.m_pVar->m_pName)
            AddParameter(r);
        return false;
    case ExpectBody:
        if (R == base.m_a[2] && LastChar() == L'{')
        {
            m_nState = Body;
            SScope& top = m_aScopes.back();
            top.nReturn = Body;
            top.nBraceLevel = m_nBraceDepth - 1;
            SetBody(top.node, Before(r.m_ptEnd));
            return false;
        }
        if (IsSkippable(r))
            return false;
        Pop();
        return Return(true);
    case Body:
        return HandleBody(r);
    case AfterName:
        if (R == base.m_a[9] || (R == base.m_a[15] && m_aScopes.size() >= 2))
            m_nState = Value;
        else if (R == base.m_a[11])
        {
            m_aChain.clear();
            m_nState = PathPart;
        }
        else if (!IsSkippable(r))
            return Return(true);
        return false;
    case Value:
        return HandleValue(r);
    case AfterNew:
        if (!m_itVariable)
            return Return(false);
        if (R == base.m_a[2] || R == base.m_a[8])
        {
            const std::wstring sType(TrimmedView(TextView(m_ptNewEnd, r.m_ptStart)));
            SetType(m_itVariable, sType);
            PrototypeOf(m_itVariable, &sType);
            return Return(false);
        }
        return false;
    case AfterThis:
        if (R == base.m_a[11])
        {
            m_nState = AfterThisDot;
            return false;
        }
        return Return(false);
    case AfterThisDot:
        if (R == m_js.m_pVar->m_pName)
        {
            SetCurrentName(r, true);
            DeclareVariable();
            m_nState = AfterName;
            return false;
        }
        return Return(false);
    case SkipCall:
        if ((R == base.m_a[2] && LastChar() == L'(') || R == function.m_pOpenBracket)
            ++m_nCallSkip;
        else if (R == function.m_pCloseBracket || (R == base.m_a[3] && LastChar() == L')'))
        {
            if (--m_nCallSkip < 1)
                return Return(false);
        }
        return false;
    case PathPart:
    case AfterPathPart:
        return HandlePath(r);
    case AfterObject:
        if (R == function.m_pCall && TrimmedView(m_sText) == L"create")
            m_nState = ObjectCreate;
        else if (R != base.m_a[11])
            return Return(false);
        return false;
    case ObjectCreate:
        return HandleObjectCreate(r);
    }
    return false;
}

bool CJSSemanticParser::StartDeclaration(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    if (R == m_js.m_pVar->m_pName)
    {
        SetCurrentName(r, false);
        DeclareVariable();
        m_nState = AfterName;
        return true;
    }
    if (R == m_js.m_pFunction->m_pKeyword)
    {
        m_ptScratchStart = r.m_ptStart;
        m_nState = AfterFunctionKeyword;
        return true;
    }
    return false;
}

bool CJSSemanticParser::HandleStatement(const SStateRegion& r)
{
    if (!StartDeclaration(r) && r.m_pRegion == m_js.m_pFunction->m_pCall)
    {
        m_nCallSkip = 0;
        m_nState = SkipCall;
    }
    return false;
}

bool CJSSemanticParser::HandleBody(const SStateRegion& r)
{
    SScope& top = m_aScopes.back();
    if (m_nBraceDepth == top.nBraceLevel)
    {
        SetEnd(top.node, r.m_ptEnd);
        Pop();
        return Return(false);
    }
    if (IsKeyword(r, L"this"))
        m_nState = AfterThis;
    else
        StartDeclaration(r);
    return false;
}

bool CJSSemanticParser::HandleValue(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    if (!m_itVariable)
        return Return(true);
    if (R == m_js.m_pFunction->m_pKeyword)
    {
        ChangeRegion(m_itVariable, m_js.m_pFunction->m_pName);
        m_ptScratchStart = r.m_ptStart;
        m_nState = FunctionValue;
    }
    else if (R == base.m_a[2] && LastChar() == L'{')
    {
        // An object initialiser: its members are the variable's children.
        Push(m_itVariable, Body, m_nBraceDepth - 1);
        m_nState = Body;
        SetBody(m_itVariable, Before(r.m_ptEnd));
    }
    else if (IsSkippable(r))
        return false;
    else if (R == base.m_a[10])
    {
        m_ptNewEnd = r.m_ptEnd;
        m_nState = AfterNew;
    }
    else if (R == base.m_a[4])
    {
        SetType(m_itVariable, L"String");
        return Return(false);
    }
    else if (R == base.m_a[2] && LastChar() == L'[')
    {
        SetType(m_itVariable, L"Array");
        return Return(false);
    }
    else if (IsKeyword(r, L"this"))
    {
        for (auto it = m_aScopes.rbegin(); it != m_aScopes.rend(); ++it)
            if (it->node->data.m_pRegion == m_js.m_pFunction->m_pName)
            {
                SetType(m_itVariable, it->node->data.m_sName);
                break;
            }
    }
    else if (IsKeyword(r, L"Object") || (R == m_js.m_pVar->m_pName && TrimmedView(m_sText) == L"Object"))
    {
        // The JavaScript lexer reads "Object" as a name, not as a keyword.
        m_nState = AfterObject;
    }
    else if (R != base.m_a[1])
        return Return(true);
    return false;
}

bool CJSSemanticParser::HandlePath(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    if (m_nState == PathPart)
    {
        if (R != pVar && R != base.m_a[1])
            return Return(true);
        std::wstring sName(TrimmedView(m_sText));
        if (sName.empty())
            return Return(true);
        m_aChain.push_back({std::move(sName), r.m_ptStart, r.m_ptEnd});
        m_nState = AfterPathPart;
        return false;
    }
    if (R == base.m_a[11])
    {
        m_nState = PathPart;
        return false;
    }
    if (R != base.m_a[9])
        return Return(true);
    if (m_itVariable)
        for (const SChainPart& part : m_aChain)
        {
            const iterator found = FindChild(m_itVariable, pVar, part.sName);
            m_itVariable = found ? found
                                 : AddNew(m_itVariable, SSemanticTreeNode(part.sName, pVar, part.start.x, part.start.y,
                                                                          part.end.x, part.end.y, GENERIC_NODE));
        }
    m_nState = Value;
    return false;
}

bool CJSSemanticParser::HandleObjectCreate(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    if (R == base.m_a[2] && LastChar() == L'{' && m_itVariable)
    {
        const iterator prototype = PrototypeOf(m_itVariable, nullptr);
        Push(prototype, Body, m_nBraceDepth - 1);
        m_nState = Body;
        SetBody(prototype, Before(r.m_ptEnd));
    }
    else if (R == m_js.m_pVar->m_pName && m_itVariable)
    {
        const std::wstring sType(TrimmedView(m_sText));
        PrototypeOf(m_itVariable, &sType);
    }
    else if (!IsSkippable(r) && R != base.m_a[2])
        return Return(false);
    return false;
}

} // namespace QM::SyntaxParser
