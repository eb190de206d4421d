#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Win/Reaper.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{
enum ETree
{
    Semantic = 0,
    Brackets = 1,
    Functions = 2,
};

// Edits kept for replay when some tree is never stored again.
constexpr std::size_t kMaxKeptEdits = 4096;

// Frees the nodes a stored semantic tree replaced. Made on the other side (a worker's pass
// stores over what a whole parse on the document's thread made, or the other way round), they
// are thousands of blocks of the other side's heap, each handed back under that heap's lock:
// the reaper does it beside the pass, which goes on at once. Made on the same side they are
// freed here, where the next tree takes them up again. The bracket and call trees keep their
// nodes in a few large pages: freed here too.
template <class TTree> void LetGoOfReplaced(TTree& replaced)
{
    if constexpr (std::is_same_v<TTree, CSemanticTree>)
    {
        if (replaced.empty())
            return;
        std::unique_ptr<TTree> pHeld;
        try
        {
            pHeld = std::make_unique<TTree>();
        }
        catch (...)
        {
            // No memory to hold them: freed by the caller, as they were.
            return;
        }
        pHeld->Exchange(replaced);
        Win::ReapValue(std::move(pHeld));
    }
}

SSemanticTreeNode EmptyRoot()
{
    return SSemanticTreeNode(std::wstring(), nullptr, 0, 0, 0, 0, GENERIC_NODE);
}

bool SameNode(const SSemanticTreeNode& a, const SSemanticTreeNode& b)
{
    return a.m_sName == b.m_sName && a.m_pRegion == b.m_pRegion && a.m_ptStart == b.m_ptStart &&
           a.m_ptEnd == b.m_ptEnd && a.m_Data == b.m_Data;
}

// Where each kind of result is kept, and which stored version is its.
template <class TTree> constexpr std::pair<TTree SLanguageStructures::*, ETree> Slot()
{
    if constexpr (std::is_same_v<TTree, CSemanticTree>)
        return {&SLanguageStructures::m_SemanticTree, Semantic};
    else if constexpr (std::is_same_v<TTree, CBracketTree>)
        return {&SLanguageStructures::m_BracketTree, Brackets};
    else
    {
        static_assert(std::is_same_v<TTree, CFunctionsTree>);
        return {&SLanguageStructures::m_FunctionsTree, Functions};
    }
}

// The last node of the way down from `node` that goes, level by level, into
// the first child whose data Encloses accepts.
template <class TIterator, class TEncloses> TIterator Innermost(TIterator node, const TEncloses& Encloses)
{
    for (bool bDeeper = node != nullptr; bDeeper;)
    {
        bDeeper = false;
        for (decltype(node) c = node->first_child; c; c = c->next_sibling)
            if (Encloses(c->data))
            {
                node = c;
                bDeeper = true;
                break;
            }
    }
    return node;
}

// Where a partial result goes: the innermost saved node around `from`.
CSemanticTree::iterator MergeParent(const CSemanticTree& tree, const CTextPoint& from)
{
    const std::vector<CSemanticTree::iterator> aChain = tree.ContainmentChain(from);
    return aChain.empty() ? tree.begin() : aChain.back();
}

// The same way down through a tree whose line index knows every position Encloses reads (a
// call's: its name, parentheses and arguments): a large file's hundred thousand calls of the top
// level are found by the index, not walked one by one, and only the children read settle the
// lines an edit left them owing.
template <class TTree, class TEncloses>
typename TTree::iterator InnermostOnLine(const TTree& tree, int nLine, const TEncloses& Encloses)
{
    std::vector<typename TTree::iterator> aNear;
    typename TTree::iterator node = tree.begin();
    while (node)
    {
        const typename TTree::iterator inner = tree.FirstChildWhere(node, nLine, Encloses, aNear);
        if (!inner)
            break;
        node = inner;
    }
    return node;
}

CFunctionsTree::iterator MergeParent(const CFunctionsTree& tree, const CTextPoint& from)
{
    return InnermostOnLine(tree, from.y, [&](const SFunctionCall& call)
                           { return call.m_ptOpen < from && from <= call.m_ptClose; });
}

// A closer that found no opener encloses nothing. Its absent opening stands at (0, 0): read as a
// place, it made the closer enclose every position before it, and a pair rebuilt before such a
// closer among its siblings was merged into the closer, beside the stored pair it was to replace.
bool EnclosesAfterOpening(const SBracketKeeper& pair, const CTextPoint& pt)
{
    return pair.HasOpening() && pair.m_ptOpenStart < pt &&
           (pair.m_ptCloseEnd == CTextPoint() || pair.m_ptCloseEnd > pt);
}

CBracketTree::iterator MergeParent(const CBracketTree& tree, const CTextPoint& from)
{
    return Innermost(tree.begin(),
                     [&](const SBracketKeeper& pair) { return EnclosesAfterOpening(pair, from); });
}

// Whether a saved node lies within a re-parsed stretch [from, to].
template <class TNode> bool Within(const TNode& n, const CTextPoint& from, const CTextPoint& to)
{
    return n.m_ptStart >= from && n.m_ptEnd <= to;
}
bool Within(const SBracketKeeper& p, const CTextPoint& from, const CTextPoint& to)
{
    return p.LiesWithin(from, to);
}

template <class TNode> CTextPoint Start(const TNode& n)
{
    return n.m_ptStart;
}
CTextPoint Start(const SBracketKeeper& p)
{
    return p.SortKey();
}

// The children of the partial tree's root replace the saved children of the
// innermost node around `from` that lie within [from, to].
template <class TTree>
void MergeInto(TTree& saved, const TTree& partial, const CTextPoint& from, const CTextPoint& to)
{
    if (!saved.begin() || !partial.begin())
        return;
    auto parent = MergeParent(saved, from);
    for (decltype(parent) c = parent->first_child; c;)
    {
        decltype(c) pNext = c->next_sibling;
        if (Within(c->data, from, to))
            saved.EraseIndexed(c);
        c = pNext;
    }
    decltype(parent) before = parent->first_child;
    while (before && !(Start(before->data) > from))
        before = before->next_sibling;
    for (decltype(partial.begin()) c = partial.begin()->first_child; c; c = c->next_sibling)
        saved.InsertIndexed(parent, before, c);
    // The first result stored, or a tree some change left without its index: indexed whole.
    if (!saved.LinesIndexed())
        saved.IndexLines();
}

// The node a partial parse resumes at, and the saved nodes above it.
CTextPoint FindResumePoint(const CSemanticTree& tree, const CTextPoint& q,
                           std::vector<SSemanticTreeNode>& aPath)
{
    std::vector<CSemanticTree::iterator> aChain = tree.ContainmentChain(q);
    aPath.clear();
    if (aChain.empty())
        return q;
    for (;;)
    {
        CSemanticTree::iterator best = nullptr;
        int nBestLines = 0;
        int nBestColumns = 0;
        tree.SettleChildren(aChain.back());
        for (auto c = aChain.back()->first_child; c; c = c->next_sibling)
        {
            const CTextPoint& e = c->data.m_ptEnd;
            if (!(e < q))
                continue;
            const int nLines = q.y - e.y;
            const int nColumns = std::max(q.x - e.x, 0);
            if (!best || nLines < nBestLines || (nLines == nBestLines && nColumns < nBestColumns))
            {
                best = c;
                nBestLines = nLines;
                nBestColumns = nColumns;
            }
        }
        if (!best)
            break;
        aChain.push_back(best);
    }
    const CTextPoint p = aChain.back()->data.m_ptStart;
    aChain.pop_back();
    for (CSemanticTree::iterator n : aChain)
        aPath.push_back(n->data);
    return p;
}

template <class TTree> void ApplyToTree(TTree& tree, const CTextPoint& b, const CTextPoint& e, bool bInsert)
{
    if (bInsert)
        tree.OnTextInserted(b, e);
    else
        tree.OnTextDeleted(b, e);
}

// Moves a point as an inclusive position of the trees moves.
void MovePoint(CTextPoint& pt, const CTextPoint& b, const CTextPoint& e, bool bInsert)
{
    const CTextPoint q = bInsert ? b : e;
    if (!bInsert && b <= pt && pt < e)
    {
        pt = b;
        return;
    }
    if (pt < q)
        return;
    if (pt.y == q.y)
        pt.x += bInsert ? e.x - b.x : b.x - e.x;
    pt.y += bInsert ? e.y - b.y : b.y - e.y;
}
} // namespace

struct CSynxStructuresKeeper::SConnections
{
    boost::signals2::scoped_connection insert;
    boost::signals2::scoped_connection erase;
};

SLanguageStructures::SLanguageStructures()
{
    m_SemanticTree.append_top(EmptyRoot());
    m_BracketTree.begin()->data.m_bUsed = 1;
    // A line break in a large file moves the nodes after it when they are read, not in the
    // keystroke: most are never read before a pass stores trees that replace them.
    m_SemanticTree.DeferLineMoves();
    m_BracketTree.DeferLineMoves();
    m_FunctionsTree.DeferLineMoves();
}

CSynxStructuresKeeper::CSynxStructuresKeeper(CDefRegions* pRegions) : m_pRegions(pRegions) {}

CSynxStructuresKeeper::~CSynxStructuresKeeper()
{
    // Drop the buffer's handlers before the entries go.
    m_pConnections.reset();
    // A large file's trees are millions of nodes: they are freed on the reaper's thread. Nothing
    // refers to them now (the parse that stored them was stopped before the keeper went), and
    // they are plain memory.
    Win::ReapValue(std::move(m_entries));
}

CSynxStructuresKeeper::SEntry* CSynxStructuresKeeper::Find(const std::wstring& sLanguage)
{
    auto it = m_entries.find(sLanguage);
    return it == m_entries.end() ? nullptr : &it->second;
}

CSynxStructuresKeeper::SEntry* CSynxStructuresKeeper::FindSettled(const std::wstring& sLanguage, ETree eTree)
{
    // Only the tree the caller reads: after a line break in a large file the code model's
    // countdown reads the members' tree, and the bracket and call trees were settled whole with it
    // on the window's thread, though their own readers settle only the nodes they look up.
    SEntry* pEntry = Find(sLanguage);
    if (pEntry)
        switch (eTree)
        {
        case ETree::Members:
            pEntry->s.m_SemanticTree.SettleLines();
            break;
        case ETree::Brackets:
            pEntry->s.m_BracketTree.SettleLines();
            break;
        case ETree::Calls:
            pEntry->s.m_FunctionsTree.SettleLines();
            break;
        }
    return pEntry;
}

void CSynxStructuresKeeper::AddLanguage(const std::wstring& sLanguage)
{
    std::lock_guard lock(m_lock);
    ++m_nStores;
    // A language met for the first time is made empty in place: building an empty entry beside
    // it and copying that over (the bracket tree has no move) cost a tree's making, copying and
    // freeing at every file the code model reads.
    auto [it, bNew] = m_entries.try_emplace(sLanguage);
    SEntry& entry = it->second;
    if (!bNew)
        entry = SEntry();
    std::fill(std::begin(entry.aStored), std::end(entry.aStored), m_nVersion);
}

template <class TTree>
void CSynxStructuresKeeper::Replay(const SEntry& entry, TTree& tree, TTextVersion nVersion, CTextPoint* pFrom,
                                   CTextPoint* pTo) const
{
    for (const SEdit& edit : entry.aEdits)
    {
        if (edit.nVersion <= nVersion)
            continue;
        ApplyToTree(tree, edit.b, edit.e, edit.bInsert);
        if (pFrom)
            MovePoint(*pFrom, edit.b, edit.e, edit.bInsert);
        if (pTo)
            MovePoint(*pTo, edit.b, edit.e, edit.bInsert);
    }
}

void CSynxStructuresKeeper::Stored(SEntry& entry, int nTree, TTextVersion nVersion)
{
    entry.aStored[nTree] = std::min<TTextVersion>(nVersion, m_nVersion);
    const TTextVersion nOldest = *std::min_element(std::begin(entry.aStored), std::end(entry.aStored));
    std::erase_if(entry.aEdits, [&](const SEdit& edit) { return edit.nVersion <= nOldest; });
}

template <class TTree>
void CSynxStructuresKeeper::Store(const std::wstring& sLanguage, const TTree& tree, TTextVersion nVersion,
                                  const CTextPoint* pFrom, const CTextPoint* pTo)
{
    // The copy, its index and, at the end, the freeing of the nodes it replaces happen outside
    // the lock, here on the parser's thread: the user-interface thread takes the lock with every
    // keystroke, and a large file's tree takes milliseconds to copy.
    TTree copy = tree;
    if (StoreCopy(sLanguage, copy, nVersion, pFrom, pTo))
        LetGoOfReplaced(copy);
}

template <class TTree>
void CSynxStructuresKeeper::StoreTaken(const std::wstring& sLanguage, TTree& tree, TTextVersion nVersion)
{
    TTree taken;
    taken.Exchange(tree);
    if (StoreCopy(sLanguage, taken, nVersion, nullptr, nullptr))
        LetGoOfReplaced(taken);
}

template <class TTree>
bool CSynxStructuresKeeper::StoreCopy(const std::wstring& sLanguage, TTree& copy, TTextVersion nVersion,
                                      const CTextPoint* pFrom, const CTextPoint* pTo)
{
    if (!pFrom)
        copy.IndexLines();
    std::lock_guard lock(m_lock);
    // A copy out of the trees that stepped aside for a keystroke would begin again after a store,
    // and after a few times copy in one hold that the next keystrokes wait for (a parse stores
    // about as often as the code model's copy of a large file's tree steps aside): the store, on
    // the parse's thread, waits for it instead. Only where letting go once frees the lock.
    if (m_lock.HeldOnce() && m_nCopying > 0)
    {
        ++m_nStoresWaiting;
        m_copyEnded.wait(m_lock, [this] { return m_nCopying == 0; });
        --m_nStoresWaiting;
    }
    SEntry* pEntry = Find(sLanguage);
    if (!pEntry)
        return false;
    ++m_nStores;
    const auto [pSaved, nTree] = Slot<TTree>();
    // A merge keeps most of the stored tree, and with it the side it was made on.
    bool bOtherSide = false;
    TTree& saved = pEntry->s.*pSaved;
    if (pFrom)
    {
        CTextPoint from = *pFrom;
        CTextPoint to = *pTo;
        Replay(*pEntry, copy, nVersion, &from, &to);
        saved.SettleLines();
        MergeInto(saved, copy, from, to);
    }
    else
    {
        // The edits the result has not seen move the indexed copy as they move every stored tree,
        // deferring what they move on later lines as the stored tree would: this runs under the
        // lock that every keystroke takes. What the nodes owe goes with them.
        copy.DeferLineMoves();
        Replay(*pEntry, copy, nVersion, nullptr, nullptr);
        saved.Exchange(copy);
        const bool bAtHome = std::this_thread::get_id() == m_home;
        bOtherSide = pEntry->aMadeAtHome[nTree] != bAtHome;
        pEntry->aMadeAtHome[nTree] = bAtHome;
    }
    Stored(*pEntry, nTree, nVersion);
    if (nTree != Semantic)
        return bOtherSide;
    // The semantic result consumes the pending changes; edits it has not seen stay to be parsed.
    pEntry->s.m_Pending = SPendingChanges();
    for (const SEdit& edit : pEntry->aEdits)
        if (edit.nVersion > nVersion)
            NotePending(*pEntry, edit);
    return bOtherSide;
}

void CSynxStructuresKeeper::SetSemanticTree(const std::wstring& sLanguage, const CSemanticTree& tree,
                                            TTextVersion nVersion)
{
    Store(sLanguage, tree, nVersion, nullptr, nullptr);
}

void CSynxStructuresKeeper::TakeSemanticTree(const std::wstring& sLanguage, CSemanticTree& tree,
                                             TTextVersion nVersion)
{
    StoreTaken(sLanguage, tree, nVersion);
}

void CSynxStructuresKeeper::TakeFunctionsTree(const std::wstring& sLanguage, CFunctionsTree& tree,
                                              TTextVersion nVersion)
{
    StoreTaken(sLanguage, tree, nVersion);
}

void CSynxStructuresKeeper::MergeSemanticTree(const std::wstring& sLanguage, const CSemanticTree& tree,
                                              int nFromX, int nFromY, int nToX, int nToY,
                                              TTextVersion nVersion)
{
    const CTextPoint from(nFromX, nFromY), to(nToX, nToY);
    Store(sLanguage, tree, nVersion, &from, &to);
}

void CSynxStructuresKeeper::SetFunctionsTree(const std::wstring& sLanguage, const CFunctionsTree& tree,
                                             TTextVersion nVersion)
{
    Store(sLanguage, tree, nVersion, nullptr, nullptr);
}

void CSynxStructuresKeeper::MergeFunctionsTree(const std::wstring& sLanguage, const CFunctionsTree& tree,
                                               int nFromX, int nFromY, int nToX, int nToY,
                                               TTextVersion nVersion)
{
    const CTextPoint from(nFromX, nFromY), to(nToX, nToY);
    Store(sLanguage, tree, nVersion, &from, &to);
}

void CSynxStructuresKeeper::SetBracketTree(const std::wstring& sLanguage, const CBracketTree& tree,
                                           TTextVersion nVersion)
{
    Store(sLanguage, tree, nVersion, nullptr, nullptr);
}

void CSynxStructuresKeeper::TakeBracketTree(const std::wstring& sLanguage, CBracketTree& tree, TTextVersion nVersion)
{
    StoreTaken(sLanguage, tree, nVersion);
}

void CSynxStructuresKeeper::MergeBracketTree(const std::wstring& sLanguage, const CBracketTree& tree,
                                             int nFromX, int nFromY, int nToX, int nToY,
                                             TTextVersion nVersion)
{
    const CTextPoint from(nFromX, nFromY), to(nToX, nToY);
    Store(sLanguage, tree, nVersion, &from, &to);
}

void CSynxStructuresKeeper::SetCodeArea(const std::wstring& sLanguage, ICodeArea& area, TTextVersion nVersion)
{
    StoreCodeArea(sLanguage, area, nVersion, false);
}

void CSynxStructuresKeeper::TakeCodeArea(const std::wstring& sLanguage, ICodeArea& area, TTextVersion nVersion)
{
    StoreCodeArea(sLanguage, area, nVersion, true);
}

void CSynxStructuresKeeper::StoreCodeArea(const std::wstring& sLanguage, ICodeArea& area, TTextVersion nVersion,
                                          bool bTake)
{
    CCodeArea* pArea = dynamic_cast<CCodeArea*>(&area);
    if (!pArea)
        return;
    // A copy is made before the lock is taken, and the ranges it replaces are freed after the
    // lock is let go (both declared before it): after a pass has freed a large file's trees, a
    // request for a large block, or its free, can take milliseconds in the C library, and every
    // keystroke takes the lock.
    CCodeArea copy;
    if (!bTake)
        copy = *pArea;
    std::vector<SAreaRange> aOld;
    std::lock_guard lock(m_lock);
    SEntry* pEntry = Find(sLanguage);
    if (!pEntry)
        return;
    aOld = std::move(pEntry->s.m_CodeArea.m_aRanges);
    // A large page's thousands of ranges move in; taken, the ones they replace go back, emptied
    // below, as the room for the parser's next pass.
    CCodeArea& source = bTake ? *pArea : copy;
    std::vector<SAreaRange> aTaken = std::move(source.m_aRanges);
    source.m_aRanges.clear();
    pEntry->s.m_CodeArea = source;
    pEntry->s.m_CodeArea.m_aRanges = std::move(aTaken);
    // A pass reads the text while it is edited: the edits it did not see move its area as they
    // moved the one it replaces. (A command that replaces lines deletes and then inserts; an
    // area read between the two would end where the lines were taken out.)
    for (const SEdit& edit : pEntry->aEdits)
        if (edit.nVersion > nVersion)
            pEntry->s.m_CodeArea.ApplyTextChange(ChangeOf(edit));
    // The ranges before and after the change, less the runs both share at the start and the end:
    // the background differs between the first and the last line those remaining ones touch.
    const std::vector<SAreaRange>& aNew = pEntry->s.m_CodeArea.m_aRanges;
    const auto same = [](const SAreaRange& a, const SAreaRange& b) { return a.start == b.start && a.end == b.end; };
    size_t nHead = 0;
    while (nHead < aOld.size() && nHead < aNew.size() && same(aOld[nHead], aNew[nHead]))
        ++nHead;
    size_t nTail = 0;
    while (nTail < aOld.size() - nHead && nTail < aNew.size() - nHead &&
           same(aOld[aOld.size() - 1 - nTail], aNew[aNew.size() - 1 - nTail]))
        ++nTail;
    int nFirst = INT_MAX;
    int nLast = -1;
    for (const std::vector<SAreaRange>* pRanges : {static_cast<const std::vector<SAreaRange>*>(&aOld), &aNew})
        for (size_t i = nHead; i < pRanges->size() - nTail; ++i)
        {
            nFirst = std::min(nFirst, (*pRanges)[i].start.y);
            nLast = std::max(nLast, (*pRanges)[i].end.y);
        }
    if (bTake)
    {
        aOld.clear();
        pArea->m_aRanges.swap(aOld);
    }
    if (nLast < nFirst)
        return;
    if (m_nAreaEnd > m_nAreaFirst)
    {
        nFirst = std::min(nFirst, m_nAreaFirst);
        nLast = std::max(nLast, m_nAreaEnd - 1);
    }
    m_nAreaFirst = nFirst;
    m_nAreaEnd = nLast + 1;
}

bool CSynxStructuresKeeper::TakeAreaChangedLines(int* pnFirst, int* pnEnd)
{
    std::lock_guard lock(m_lock);
    if (m_nAreaEnd <= m_nAreaFirst)
        return false;
    *pnFirst = m_nAreaFirst;
    *pnEnd = m_nAreaEnd;
    m_nAreaFirst = m_nAreaEnd = 0;
    return true;
}

void CKeeperLock::StepAside()
{
    unlock();
    // The waiting thread counts itself off once it holds the lock; the lock is not fair, and
    // taking it again at once would mostly win it back.
    while (m_nWaiting.load(std::memory_order_relaxed) > 0)
        std::this_thread::yield();
    lock();
}

template <class TTree> bool CSynxStructuresKeeper::CopyOut(const std::wstring& sLanguage, TTree& target)
{
    using iterator = typename TTree::iterator;
    // A copy of a large file's tree takes milliseconds, and every keystroke takes the lock: the
    // copy lets it go whenever another thread waits, after at least this many nodes. Edits in
    // such a pause move the stored nodes that are still to be copied; the nodes copied before
    // it are moved by them afterwards, outside the lock, each piece by the edits that came
    // after it was copied.
    constexpr int kNodesPerHold = 64;
    // A copy whose tree changed shape in a pause (a result stored, a node taken away) begins
    // again, and after so many times copies in one hold.
    constexpr int kMaxRestarts = 3;
    struct SPiece
    {
        iterator first;
        TTextVersion nVersion;
    };
    std::vector<SPiece> aPieces;
    std::vector<SEdit> aLater;
    {
        std::lock_guard lock(m_lock);
        SEntry* pEntry = Find(sLanguage);
        if (!pEntry)
            return false;
        const TTree& source = pEntry->s.*Slot<TTree>().first;
        // Counted under way until the copy's hold ends (the guard above outlives this); not when
        // a store waits already, which goes first: copies one after another would keep it waiting.
        struct SUnderWay
        {
            CSynxStructuresKeeper& keeper;
            const bool bCounted;
            explicit SUnderWay(CSynxStructuresKeeper& k) : keeper(k), bCounted(k.m_nStoresWaiting == 0)
            {
                keeper.m_nCopying += bCounted;
            }
            ~SUnderWay()
            {
                if (bCounted && --keeper.m_nCopying == 0)
                    keeper.m_copyEnded.notify_all();
            }
        } underWay(*this);
        // Each copied node beside the stored one, for the ancestors of the next node.
        std::vector<std::pair<iterator, iterator>> aAncestors;
        std::vector<iterator> aChain;
        // The copy reads each node in place once its ancestors have passed it the lines they owe
        // (see CCacheTree::DeferLineMoves): each node's children are settled as the walk goes
        // into them, not the whole tree at once. After a line break in a large file that settle
        // took milliseconds in one hold, and again after every pause in which a line break came.
        const auto SettleWayTo = [&](iterator n)
        {
            aChain.clear();
            for (iterator p = n->parent; p; p = p->parent)
                aChain.push_back(p);
            for (auto it = aChain.rbegin(); it != aChain.rend(); ++it)
                source.SettleChildren(*it);
        };
        for (int nRestarts = 0;; ++nRestarts)
        {
            target.clear();
            aPieces.clear();
            aAncestors.clear();
            bool bSameShape = true;
            int nHeld = 0;
            for (iterator n = source.begin(); n && bSameShape; n = TTree::next(n))
            {
                if (++nHeld > kNodesPerHold && nRestarts < kMaxRestarts && m_lock.Wanted())
                {
                    const std::size_t nEdits = source.edit_count();
                    const std::uint64_t nStores = m_nStores;
                    const TTextVersion nVersion = m_nVersion;
                    m_lock.StepAside();
                    nHeld = 0;
                    bSameShape = nEdits == source.edit_count() && nStores == m_nStores;
                    if (!bSameShape)
                        break;
                    if (m_nVersion != nVersion)
                    {
                        // The nodes still to copy read as the edits in the pause left them: an
                        // edit across lines left the subtrees after it owing, the ancestors of
                        // the next node among them.
                        SettleWayTo(n);
                        aPieces.push_back({nullptr, m_nVersion});
                    }
                }
                while (!aAncestors.empty() && aAncestors.back().first != n->parent)
                    aAncestors.pop_back();
                const iterator copy =
                    target.insert(aAncestors.empty() ? nullptr : aAncestors.back().second, nullptr, n->data);
                if (aPieces.empty())
                    aPieces.push_back({copy, m_nVersion});
                else if (!aPieces.back().first)
                    aPieces.back().first = copy;
                aAncestors.emplace_back(n, copy);
                if (n->first_child)
                    source.SettleChildren(n);
            }
            if (!bSameShape)
                continue;
            // The edits that came after the first piece, each of them still in the log.
            aLater.clear();
            if (aPieces.empty() || aPieces.front().nVersion == m_nVersion)
                break;
            for (const SEdit& edit : pEntry->aEdits)
                if (edit.nVersion > aPieces.front().nVersion)
                    aLater.push_back(edit);
            if (aLater.size() == m_nVersion - aPieces.front().nVersion)
                break;
            // The log kept fewer than came: copied again in one hold.
            nRestarts = kMaxRestarts - 1;
        }
    }
    for (std::size_t i = 0; i < aPieces.size() && !aLater.empty(); ++i)
    {
        const iterator end = i + 1 < aPieces.size() ? aPieces[i + 1].first : nullptr;
        for (iterator n = aPieces[i].first; n != end; n = TTree::next(n))
            for (const SEdit& edit : aLater)
                if (edit.nVersion > aPieces[i].nVersion)
                    target.MoveForEdit(n, edit.b, edit.e, edit.bInsert);
    }
    return true;
}

void CSynxStructuresKeeper::GetSemanticTree(const std::wstring& sLanguage, CSemanticTree& target)
{
    if (!CopyOut(sLanguage, target))
        target.prepend_top(EmptyRoot());
}

void CSynxStructuresKeeper::GetBracketTree(const std::wstring& sLanguage, CBracketTree& target)
{
    if (!CopyOut(sLanguage, target))
        target.prepend_top(SBracketKeeper());
    target.m_itCurrent = target.begin();
}

std::vector<SBracketKeeper> CSynxStructuresKeeper::GetUnclosedBrackets(const std::wstring& sLanguage)
{
    std::lock_guard lock(m_lock);
    std::vector<SBracketKeeper> aUnclosed;
    SEntry* pEntry = Find(sLanguage);
    if (!pEntry)
        return aUnclosed;
    const auto Take = [&](CBracketTree::iterator n)
    {
        if (const SBracketKeeper& pair = n->data;
            !pair.m_bClosed && (pair.m_ptOpenStart != pair.m_ptOpenEnd || pair.m_ptCloseStart != pair.m_ptCloseEnd))
            aUnclosed.push_back(pair);
    };
    // Asked after every pass: the index steps over the closed blocks that make most of a file.
    CBracketTree& tree = pEntry->s.m_BracketTree;
    if (!tree.ForEachMarked(Take))
    {
        tree.SettleLines();
        for (auto n = tree.begin(); n; n = CBracketTree::next(n))
            Take(n);
    }
    return aUnclosed;
}

void CSynxStructuresKeeper::GetFunctionsTree(const std::wstring& sLanguage, CFunctionsTree& target)
{
    if (!CopyOut(sLanguage, target))
        target.prepend_top(SFunctionCall(std::wstring(), CTextPoint(), CTextPoint()));
}

const std::pair<const std::wstring, CSynxStructuresKeeper::SEntry>* CSynxStructuresKeeper::HolderAt(int x,
                                                                                                    int y) const
{
    // A page's style sheet and markup begin with an area that is only the text's first position:
    // it holds that position only when no other language's code does (a page's first line is
    // markup or PHP, not CSS). Of two such points the markup's wins: the style sheet's is there
    // before any style element, and commenting a page's first line must not wrap it in "/* */".
    const CTextPoint pt(x, y);
    const std::pair<const std::wstring, SEntry>* pPoint = nullptr;
    for (const auto& item : m_entries)
        for (const SAreaRange& r : item.second.s.m_CodeArea.m_aRanges)
            if (r.start <= pt && pt <= r.end)
            {
                if (r.start != r.end)
                    return &item;
                if (!pPoint || pPoint->first == L"CSS")
                    pPoint = &item;
            }
    return pPoint;
}

template <class TFind> std::unique_ptr<ICodeArea> CSynxStructuresKeeper::CopyCodeArea(const TFind& fnFind)
{
    // The room for the ranges is taken before the lock (see StoreCodeArea); the copy into it
    // under the lock reuses it. Ranges added in between ask for more room, taken again outside.
    auto pCopy = std::make_unique<CCodeArea>();
    for (std::size_t nRoom = 0;;)
    {
        pCopy->m_aRanges.reserve(nRoom);
        std::lock_guard lock(m_lock);
        const CCodeArea* pStored = fnFind();
        if (!pStored)
            return pCopy;
        if (pStored->m_aRanges.size() <= pCopy->m_aRanges.capacity())
        {
            *pCopy = *pStored;
            return pCopy;
        }
        nRoom = pStored->m_aRanges.size() + pStored->m_aRanges.size() / 8;
    }
}

std::unique_ptr<ICodeArea> CSynxStructuresKeeper::GetCodeAreaAt(int x, int y)
{
    return CopyCodeArea(
        [&]() -> const CCodeArea*
        {
            const auto* pHolder = HolderAt(x, y);
            return pHolder ? &pHolder->second.s.m_CodeArea : nullptr;
        });
}

std::unique_ptr<ICodeArea> CSynxStructuresKeeper::GetCodeArea(const std::wstring& sLanguage)
{
    return CopyCodeArea(
        [&]() -> const CCodeArea*
        {
            const SEntry* pEntry = Find(sLanguage);
            return pEntry ? &pEntry->s.m_CodeArea : nullptr;
        });
}

std::wstring CSynxStructuresKeeper::GetLanguageAt(int x, int y)
{
    std::lock_guard lock(m_lock);
    const auto* pHolder = HolderAt(x, y);
    return pHolder ? pHolder->first : std::wstring();
}

std::vector<std::wstring> CSynxStructuresKeeper::GetLanguages()
{
    std::lock_guard lock(m_lock);
    std::vector<std::wstring> aLanguages;
    for (const auto& [sLanguage, entry] : m_entries)
        aLanguages.push_back(sLanguage);
    return aLanguages;
}

void CSynxStructuresKeeper::OnTextChanged(const SChangedRange& change)
{
    if (change.m_nMode == SChangedRange::Full)
        return;
    // The edits the keeper followed since it last heard of a change moved the areas already, with
    // the trees and the text version; only a change it did not follow moves them here. Told
    // without the lock: the keystroke that brings the change need not wait while the parser's
    // thread holds it.
    const TTextVersion nVersion = m_nVersion;
    if (m_nVersionHeard.exchange(nVersion) != nVersion)
        return;
    std::lock_guard lock(m_lock);
    for (auto& [sLanguage, entry] : m_entries)
        entry.s.m_CodeArea.ApplyTextChange(change);
}

void CSynxStructuresKeeper::NotePending(SEntry& entry, const SEdit& edit)
{
    SPendingChanges& p = entry.s.m_Pending;
    // What was noted before moves with this edit, as the stored trees do.
    if (!p.IsClear())
        for (CTextPoint* pt : {&p.ResumeFrom, &p.ResumeTo, &p.ChangedFrom, &p.ChangedTo})
            MovePoint(*pt, edit.b, edit.e, edit.bInsert);
    std::vector<SSemanticTreeNode> aPath;
    const CTextPoint r = FindResumePoint(entry.s.m_SemanticTree, edit.b, aPath);
    if (r < p.ResumeFrom)
    {
        p.ResumeFrom = r;
        p.ResumePath = std::move(aPath);
    }
    // An insertion reaches its end; a deletion leaves only its start behind.
    const CTextPoint reach = edit.bInsert ? edit.e : edit.b;
    if (reach > p.ResumeTo)
        p.ResumeTo = reach;
    if (edit.b < p.ChangedFrom)
        p.ChangedFrom = edit.b;
    if (reach > p.ChangedTo)
        p.ChangedTo = reach;
}

SChangedRange CSynxStructuresKeeper::ChangeOf(const SEdit& edit)
{
    SChangedRange change;
    change.m_ptFrom = edit.b;
    change.m_ptTo = edit.e;
    change.m_nMode = edit.bInsert ? SChangedRange::Inserted : SChangedRange::Deleted;
    return change;
}

void CSynxStructuresKeeper::ApplyEdit(SEntry& entry, const SEdit& edit, bool bLog)
{
    // The tree's link count grows with every node unlinked: a deletion that took records away.
    const std::size_t nTreeEdits = entry.s.m_SemanticTree.edit_count();
    ApplyToTree(entry.s.m_SemanticTree, edit.b, edit.e, edit.bInsert);
    if (!edit.bInsert && entry.s.m_SemanticTree.edit_count() != nTreeEdits)
        entry.nRecordsErasedAt = edit.nVersion;
    NotePending(entry, edit);
    ApplyToTree(entry.s.m_BracketTree, edit.b, edit.e, edit.bInsert);
    ApplyToTree(entry.s.m_FunctionsTree, edit.b, edit.e, edit.bInsert);
    entry.s.m_CodeArea.ApplyTextChange(ChangeOf(edit));
    if (bLog)
    {
        entry.aEdits.push_back(edit);
        if (entry.aEdits.size() > kMaxKeptEdits)
            entry.aEdits.erase(entry.aEdits.begin());
    }
}

void CSynxStructuresKeeper::OnTextInserted(const CTextPoint& b, const CTextPoint& e)
{
    std::lock_guard lock(m_lock);
    const SEdit edit{++m_nVersion, b, e, true};
    for (auto& [sLanguage, entry] : m_entries)
        ApplyEdit(entry, edit, true);
}

void CSynxStructuresKeeper::OnTextDeleting(const CTextPoint& b, const CTextPoint& e)
{
    std::lock_guard lock(m_lock);
    const SEdit edit{++m_nVersion, b, e, false};
    for (auto& [sLanguage, entry] : m_entries)
        ApplyEdit(entry, edit, true);
}

SBracketKeeper CSynxStructuresKeeper::GetBracketAt(const std::wstring& sLanguage, const CTextPoint& pt)
{
    std::lock_guard lock(m_lock);
    SEntry* pEntry = Find(sLanguage);
    if (!pEntry || !pEntry->s.m_BracketTree.begin())
        return SBracketKeeper();
    // The answer is the innermost closed pair on the way down.
    CBracketTree& tree = pEntry->s.m_BracketTree;
    SBracketKeeper answer = tree.begin()->data;
    // Asked at every caret move: a file's thousands of top-level pairs, and the thousands a pair
    // left open holds, are found by their lines. Of the children that may enclose the caret, the
    // first of those that do (a pair left open above the caret encloses it too).
    const auto Encloses = [&](const SBracketKeeper& pair) { return EnclosesAfterOpening(pair, pt); };
    for (CBracketTree::iterator from = tree.begin(); from;)
    {
        from = tree.FirstChildWhere(from, pt.y, Encloses, m_aNear);
        if (from && from->data.m_bClosed)
            answer = from->data;
    }
    return answer;
}

std::vector<SSemanticTreeNode> CSynxStructuresKeeper::GetSemanticPath(const std::wstring& sLanguage,
                                                                      const CTextPoint& pt)
{
    std::lock_guard lock(m_lock);
    std::vector<SSemanticTreeNode> aPath;
    if (SEntry* pEntry = Find(sLanguage))
        for (CSemanticTree::iterator n : pEntry->s.m_SemanticTree.ContainmentChain(pt))
            aPath.push_back(n->data);
    return aPath;
}

std::vector<SSemanticTreeNode> CSynxStructuresKeeper::GetChildNodes(const std::wstring& sLanguage,
                                                                    const SSemanticTreeNode& node,
                                                                    const CTextPoint& pt)
{
    std::lock_guard lock(m_lock);
    std::vector<SSemanticTreeNode> aChildren;
    SEntry* pEntry = FindSettled(sLanguage, ETree::Members);
    if (!pEntry || !pEntry->s.m_SemanticTree.begin())
        return aChildren;
    CSemanticTree::iterator parent = nullptr;
    if (SameNode(node, EmptyRoot()))
        parent = pEntry->s.m_SemanticTree.begin();
    else
        for (CSemanticTree::iterator n : pEntry->s.m_SemanticTree.ContainmentChain(pt))
            if (SameNode(n->data, node))
            {
                parent = n;
                break;
            }
    for (auto c = parent ? parent->first_child : nullptr; c; c = c->next_sibling)
        aChildren.push_back(c->data);
    return aChildren;
}

std::vector<SBracketKeeper> CSynxStructuresKeeper::GetBracketPath(const std::wstring& sLanguage,
                                                                  const CTextPoint& pt)
{
    std::lock_guard lock(m_lock);
    std::vector<SBracketKeeper> aPath;
    SEntry* pEntry = FindSettled(sLanguage, ETree::Brackets);
    if (!pEntry || !pEntry->s.m_BracketTree.begin())
        return aPath;
    const auto Around = [&](const SBracketKeeper& pair)
    {
        return (pair.m_ptOpenEnd != CTextPoint() && pair.m_ptOpenEnd <= pt && pair.m_ptCloseStart >= pt) ||
               (pair.m_ptCloseEnd == CTextPoint() && pair.m_ptOpenEnd <= pt);
    };
    const auto Walk = [&](auto&& self, CBracketTree::iterator parent) -> void
    {
        for (decltype(parent) c = parent->first_child; c; c = c->next_sibling)
            if (Around(c->data))
            {
                aPath.push_back(c->data);
                self(self, c);
            }
    };
    Walk(Walk, pEntry->s.m_BracketTree.begin());
    return aPath;
}

SFunctionCall CSynxStructuresKeeper::GetFunctionCallAt(const std::wstring& sLanguage, const CTextPoint& pt,
                                                       bool bByParens)
{
    std::lock_guard lock(m_lock);
    // Asked by every partial PHP pass, twice: the calls on the way down settle what they owe,
    // not the whole tree.
    SEntry* pEntry = Find(sLanguage);
    if (!pEntry || !pEntry->s.m_FunctionsTree.begin())
        return SFunctionCall();
    const auto Contains = [&](const SFunctionCall& c)
    { return bByParens ? c.m_ptOpen < pt && pt <= c.m_ptClose : c.m_ptStart <= pt && pt <= c.m_ptEnd; };
    return InnermostOnLine(pEntry->s.m_FunctionsTree, pt.y, Contains)->data;
}

void CSynxStructuresKeeper::CopyCssTree(CSemanticTree& target,
                                        const std::function<bool(const SSemanticTreeNode&)>& Qualifies)
{
    SEntry* pEntry = FindSettled(L"CSS", ETree::Members);
    if (!pEntry || !pEntry->s.m_SemanticTree.begin())
    {
        target.prepend_top(EmptyRoot());
        return;
    }
    const auto Copy = [&](auto&& self, CSemanticTree::iterator from, CSemanticTree::iterator to) -> void
    {
        for (decltype(from) c = from->first_child; c; c = c->next_sibling)
            if (Qualifies(c->data))
                self(self, c, target.append_child(to, c->data));
    };
    CSemanticTree::iterator root = pEntry->s.m_SemanticTree.begin();
    Copy(Copy, root, target.prepend_top(root->data));
}

void CSynxStructuresKeeper::GetCssBrowserTree(CSemanticTree& target)
{
    std::lock_guard lock(m_lock);
    std::vector<const ISynRegion*> aKeep;
    if (m_pRegions && m_pRegions->m_pCss)
    {
        aKeep.push_back(m_pRegions->m_pCss->m_pBase->m_a[14]);
        aKeep.push_back(m_pRegions->m_pCss->m_pBase->m_a[15]);
    }
    CopyCssTree(target,
                [&](const SSemanticTreeNode& n)
                {
                    return n.m_Data == CSS_SELECTOR_DESCRIPTION ||
                           std::find(aKeep.begin(), aKeep.end(), n.m_pRegion) != aKeep.end();
                });
}

void CSynxStructuresKeeper::GetCssTreeWithoutBodies(CSemanticTree& target)
{
    std::lock_guard lock(m_lock);
    const ISynRegion* pBody =
        m_pRegions && m_pRegions->m_pCss ? m_pRegions->m_pCss->m_pBody->m_pBase : nullptr;
    CopyCssTree(target, [&](const SSemanticTreeNode& n) { return !pBody || n.m_pRegion != pBody; });
}

void CSynxStructuresKeeper::FindNodes(const std::wstring& sLanguage, std::vector<SSemanticTreeNode>& list,
                                      const ISynRegion* pRegion, int nKind)
{
    std::lock_guard lock(m_lock);
    if (SEntry* pEntry = FindSettled(sLanguage, ETree::Members))
        for (auto n = pEntry->s.m_SemanticTree.begin(); n; n = CSemanticTree::next(n))
            if (n->data.m_pRegion == pRegion || n->data.m_Data == nKind)
                list.push_back(n->data);
}

void CSynxStructuresKeeper::FindCssNodes(std::vector<SSemanticTreeNode>& list, const ISynRegion* pRegion,
                                         int nKind)
{
    FindNodes(L"CSS", list, pRegion, nKind);
}

void CSynxStructuresKeeper::Lock()
{
    m_lock.lock();
}

void CSynxStructuresKeeper::Unlock()
{
    m_lock.unlock();
}

const CSemanticTree* CSynxStructuresKeeper::GetSemanticTreeUnlocked(const std::wstring& sLanguage)
{
    SEntry* pEntry = FindSettled(sLanguage, ETree::Members);
    return pEntry ? &pEntry->s.m_SemanticTree : nullptr;
}

const CSemanticTree* CSynxStructuresKeeper::GetSemanticTreeShapeUnlocked(const std::wstring& sLanguage)
{
    SEntry* pEntry = Find(sLanguage);
    return pEntry ? &pEntry->s.m_SemanticTree : nullptr;
}

const CBracketTree* CSynxStructuresKeeper::GetBracketTreeUnlocked(const std::wstring& sLanguage)
{
    SEntry* pEntry = FindSettled(sLanguage, ETree::Brackets);
    return pEntry ? &pEntry->s.m_BracketTree : nullptr;
}

const CBracketTree* CSynxStructuresKeeper::GetBracketTreeOwing(const std::wstring& sLanguage)
{
    SEntry* pEntry = Find(sLanguage);
    return pEntry ? &pEntry->s.m_BracketTree : nullptr;
}

std::uint64_t CSynxStructuresKeeper::GetStoreCount()
{
    std::lock_guard lock(m_lock);
    return m_nStores;
}

SPendingChanges CSynxStructuresKeeper::GetStructures(const std::wstring& sLanguage)
{
    std::lock_guard lock(m_lock);
    SPendingChanges pending;
    if (SEntry* pEntry = Find(sLanguage))
    {
        pending = pEntry->s.m_Pending;
        pending.m_nDeclinedThrough = pEntry->nDeclinedThrough;
        pending.m_nRecordsErasedAt = pEntry->nRecordsErasedAt;
    }
    pending.m_nVersion = m_nVersion;
    return pending;
}

void CSynxStructuresKeeper::NoteDeclined(const std::wstring& sLanguage, TTextVersion nVersion)
{
    std::lock_guard lock(m_lock);
    SEntry* pEntry = Find(sLanguage);
    if (!pEntry)
        return;
    // Only the next edit after those a pass stored or the parser declined counts: an edit between
    // that no pass looked at (one made while the worker was busy) still waits for one.
    const TTextVersion nThrough = std::min<TTextVersion>(nVersion, m_nVersion);
    const TTextVersion nSeen = std::max(pEntry->nDeclinedThrough, pEntry->aStored[Semantic]);
    if (nThrough == nSeen + 1)
        pEntry->nDeclinedThrough = nThrough;
}

void CSynxStructuresKeeper::GetCssTreeByRegions(CSemanticTree& target, const ISynRegion* pRegionA,
                                                const ISynRegion* pRegionB)
{
    std::lock_guard lock(m_lock);
    SEntry* pEntry = FindSettled(L"CSS", ETree::Members);
    if (!pEntry)
    {
        target.prepend_top(EmptyRoot());
        return;
    }
    CSemanticTree::iterator root =
        target.prepend_top(SSemanticTreeNode(L"root", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    std::set<std::wstring> aTaken[2];
    for (auto n = pEntry->s.m_SemanticTree.begin(); n; n = CSemanticTree::next(n))
    {
        const int nSet = n->data.m_pRegion == pRegionA ? 0 : n->data.m_pRegion == pRegionB ? 1 : -1;
        if (nSet >= 0 && aTaken[nSet].insert(n->data.m_sName).second)
            target.append_child(root, n->data);
    }
}

void CSynxStructuresKeeper::ConnectToDocument(QM::Editor::IDocBuffer* pBuffer)
{
    if (!pBuffer)
        return;
    auto pConnections = std::make_unique<SConnections>();
    pConnections->insert = pBuffer->sigAfterTextInsert.connect(
        [this](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        { OnTextInserted(from.GetPos(), to.GetPos()); });
    pConnections->erase = pBuffer->sigBeforeTextDelete.connect(
        [this](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        { OnTextDeleting(from.GetPos(), to.GetPos()); });
    std::lock_guard lock(m_lock);
    m_pConnections = std::move(pConnections);
}

TTextVersion CSynxStructuresKeeper::GetTextVersion()
{
    std::lock_guard lock(m_lock);
    return m_nVersion;
}

} // namespace QM::SyntaxParser
