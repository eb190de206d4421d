#pragma once
// The sorted tree of code-model members that the code structure keeps once per
// language. Every member lies below one top-level node named "root". Siblings
// keep the one sibling order of Lib/SynxStructures/NodeOrder.h; under one
// parent there is at most one member of a (region, name): a second
// declaration only adds its location.
//
// Finding a member's place must not walk all siblings (a project may have
// thousands of top-level functions), so each parent that takes merging
// insertions keeps an index of its children by (region, name) in that order.
// It is made the first time a parent of kIndexFrom children or more is merged
// into and kept up to date by every change made through this class; the plain
// tree's own changers are hidden here for that reason. Merging into a parent
// of fewer children walks them: most parents are classes and functions of a
// few members, and an index would cost such a parent more than its members.
//
// A lookup by region and name (FindMember, FindMembers, FindChild, FindPath)
// does not walk the tree either: the tree keeps every node by (region, name)
// in a name index, made at the first lookup and from then on kept current by
// every insertion, erasure and move made through this class, and each node
// carries its place among its siblings as a number (the node's first_line,
// which only cache trees use otherwise), so that the first of several nodes
// in pre-order is found by climbing to their common parent.
//
// Every change takes the tree's lock (a recursive critical section); readers
// off the user-interface thread take it too, and so do the lookups by name,
// which may make the index.

#include "Interface/Base/LazySignal.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/PhpMember.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Lib/SynxStructures/Tree.h"
#include "Win/Reaper.h"
#include "Win/Sync.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

template <class T> class CCodeStructureTree : public tree<T>
{
public:
    using base = tree<T>;
    using node = typename base::node;
    using iterator = node*;
    using pre_order_iterator = node*;
    using sibling_iterator = node*;

    // Walks the siblings from a node on, stopping only at members that have at
    // least one location in the file; null at the end.
    class file_sibling_iterator
    {
    public:
        file_sibling_iterator() = default;
        file_sibling_iterator(node* pFrom, CSharedPath file) : m_pNode(pFrom), m_file(std::move(file)) { Skip(); }

        node* operator*() const { return m_pNode; }
        node* operator->() const { return m_pNode; }
        explicit operator bool() const { return m_pNode != nullptr; }
        file_sibling_iterator& operator++()
        {
            m_pNode = m_pNode->next_sibling;
            Skip();
            return *this;
        }
        bool operator==(const file_sibling_iterator& it) const { return m_pNode == it.m_pNode; }

    private:
        void Skip()
        {
            while (m_pNode && !m_pNode->data.HasLocationIn(m_file))
                m_pNode = m_pNode->next_sibling;
        }

        node* m_pNode = nullptr;
        CSharedPath m_file;
    };

    CCodeStructureTree() { MakeRoot(); }
    CCodeStructureTree(const CCodeStructureTree&) = delete;
    CCodeStructureTree& operator=(const CCodeStructureTree&) = delete;
    ~CCodeStructureTree() override { m_nValid = 100; }

    node* GetRoot() const { return base::begin(); }

    // The first node in pre-order, from "root" itself, of the probe's region
    // (identity) and name (exact); null when there is none.
    pre_order_iterator FindMember(const SSemanticTreeNode& probe) const
    {
        std::lock_guard lock(m_cs);
        const std::vector<node*>* pNodes = Named(probe.m_pRegion, probe.m_sName);
        return pNodes ? FirstOf(*pNodes, nullptr, false) : nullptr;
    }

    // Every node of the region and name, in pre-order.
    std::vector<node*> FindMembers(const ISynRegion* pRegion, std::wstring_view sName) const
    {
        std::lock_guard lock(m_cs);
        const std::vector<node*>* pNodes = Named(pRegion, sName);
        if (!pNodes)
            return {};
        std::vector<node*> aNodes = *pNodes;
        std::sort(aNodes.begin(), aNodes.end(), [](const node* a, const node* b) { return Precedes(a, b); });
        return aNodes;
    }

    // The first child of pParent (null: a top-level node) of the region and
    // name in sibling order; null when there is none.
    node* FindChild(const node* pParent, const ISynRegion* pRegion, std::wstring_view sName) const
    {
        std::lock_guard lock(m_cs);
        const std::vector<node*>* pNodes = Named(pRegion, sName);
        return pNodes ? FirstOf(*pNodes, pParent, true) : nullptr;
    }

    // Follows the path level by level from the children of "root"; answers the
    // first child of the node the last element matched (null when it has
    // none, and when an element is not found). An empty path answers the first
    // child of "root".
    sibling_iterator FindPath(const std::vector<SSemanticTreeNode>& aPath) const
    {
        std::lock_guard lock(m_cs);
        node* pFound = GetRoot();
        for (const SSemanticTreeNode& element : aPath)
            if (!(pFound = FindChild(pFound, element.m_pRegion, element.m_sName)))
                return nullptr;
        return pFound->first_child;
    }

    // Whether a comes before b in pre-order (a node before its subtree); both
    // in the tree, and the name index made (every lookup by name makes it).
    static bool Precedes(const node* a, const node* b)
    {
        if (a == b)
            return false;
        std::size_t nA = base::depth(const_cast<node*>(a));
        std::size_t nB = base::depth(const_cast<node*>(b));
        for (; nA > nB; --nA)
            if ((a = a->parent) == b)
                return false;
        for (; nB > nA; --nB)
            if ((b = b->parent) == a)
                return true;
        while (a->parent != b->parent)
        {
            a = a->parent;
            b = b->parent;
        }
        return a->first_line < b->first_line;
    }

    // The member of the node, with one location in the file and the node's
    // details, merged in below parent; fires sigMemberAdded when a node was made.
    sibling_iterator InsertFromNode(node* pParent, const SSemanticTreeNode& source, const CSharedPath& file)
    {
        return MergeFromNode(pParent, source, file, sigMemberAdded);
    }
    // The same for the code structure's own root members; fires sigMemberInserted.
    sibling_iterator InsertRootFromNode(node* pParent, const SSemanticTreeNode& source, const CSharedPath& file)
    {
        return MergeFromNode(pParent, source, file, sigMemberInserted);
    }
    // Merging insertion of a ready member; fires sigMemberAdded when a node was made.
    sibling_iterator InsertMember(node* pParent, T member)
    {
        std::lock_guard lock(m_cs);
        bool bCreated = false;
        node* n = Merge(pParent, std::move(member), bCreated);
        if (bCreated)
            sigMemberAdded(n);
        return n;
    }
    // Merging insertion of copies of the children of pFrom (a node of another tree) and of
    // everything below them, below pTo, in their order.
    void InsertCopies(node* pTo, const node* pFrom)
    {
        std::lock_guard lock(m_cs);
        for (const node* c = pFrom->first_child; c; c = c->next_sibling)
            InsertCopies(InsertMember(pTo, c->data), c);
    }
    // Appends as last child without sorting or merging and records the node
    // in the list of appended nodes.
    sibling_iterator AppendChild(node* pParent, T member)
    {
        std::lock_guard lock(m_cs);
        node* n = NewNode(pParent, nullptr, std::move(member));
        IndexAdd(pParent, n);
        m_aAppended.push_back(n);
        return n;
    }

    // Takes the file's locations from every member below "root"; a member left
    // without any is erased with its subtree after sigMemberErased. An empty
    // path names no file and changes nothing (the root members have no file).
    void RemoveFile(const std::wstring& sFile)
    {
        if (sFile.empty())
            return;
        const CSharedPath file(sFile);
        std::lock_guard lock(m_cs);
        DropPending(file);
        RemoveFileBelow(GetRoot(), file);
    }

    // Brings the members that sFile declares in line with a semantic tree of
    // that file (the children of its top-level nodes are the file's top-level
    // members): members both hold keep their node and take the file's new
    // places and details, members the file no longer declares lose the file
    // (and go when no other file declares them), new ones are added. Only
    // what changed fires signals; the members added are listed in one
    // sigMembersAdded. An empty file name changes nothing. A pending update
    // or removal of the file (below) is dropped: this one stands.
    void UpdateFile(const tree<SSemanticTreeNode>& source, const std::wstring& sFile)
    {
        if (sFile.empty())
            return;
        std::lock_guard lock(m_cs);
        if (!GetRoot()->first_child)
        {
            // A tree that holds nothing yet (a parse worker's, for each file it parses) has no
            // member to match or withdraw: every member is an addition, made here as the plan
            // would make it, without the plan's lists.
            const CSharedPath file(sFile);
            DropPending(file);
            if (m_aPending.empty())
            {
                AddFileToEmpty(source, file);
                return;
            }
        }
        const std::shared_ptr<CFileUpdate> pUpdate = PlanFileUpdate(source, sFile);
        ContinueFileUpdate(*pUpdate, std::chrono::steady_clock::duration::max());
    }

    // Merging insertion of the children of pFrom, a node of the tree `from`, below pTo, with
    // what each holds: the tree comes out as InsertMember of each child and then of what it
    // holds would leave it, and `from` is left to be cleared. A child of a region and name
    // that pTo holds no member of yet moves over whole, its node and subtree taken out of
    // `from` (what it holds is merged and in order already, as in any tree filled by merging
    // insertions: not for one filled by AppendChild); one that pTo holds gives that member its
    // places and has what it holds merged in below it the same way. sigMemberAdded is fired for
    // every node that came over, in pre-order. The caller holds `from`'s lock.
    void AdoptMembers(node* pTo, CCodeStructureTree& from, node* pFrom)
    {
        std::lock_guard lock(m_cs);
        // Its children leave it: an index of them, kept up to date entry by entry, would only
        // be emptied (one that is needed again is made again).
        from.m_indexes.erase(pFrom);
        for (node* c = pFrom->first_child; c;)
        {
            node* pNext = c->next_sibling;
            bool bMoved = false;
            node* n = Place(
                pTo, c->data.m_pRegion, c->data.m_sName,
                [&](node* pBefore)
                {
                    from.unlink(c);
                    base::relink(pTo, pBefore, c);
                    NameSubtree(c);
                    bMoved = true;
                    return c;
                });
            if (bMoved)
                for (node* d = c; d; d = NextWithin(d, c))
                    sigMemberAdded(d);
            else
            {
                TakeLocations(n->data, c->data);
                AdoptMembers(n, from, c);
            }
            c = pNext;
        }
    }

    // ---- a large file's update in turns
    //
    // UpdateFile of a file of a hundred thousand members holds the window for
    // a fifth of a second. The same update can be found once (PlanFileUpdate,
    // on any thread: it only reads the tree, under its lock, and the source,
    // under the source's), kept, and made in turns of bounded time on the
    // thread that changes the tree (ContinueFileUpdate). Between turns each
    // member of the file stands either as it was or as it will be: its places
    // in the file change at once, and a new member comes whole with what it
    // holds (merged into an equal sibling as UpdateFile merges it), so no reader
    // meets a member twice or a freed one. An update found is pending from then
    // on until it is made; one file has at most one pending: a later plan for
    // the file, UpdateFile or RemoveFile of it drops the earlier (which then
    // changes nothing more). A member the plan would touch that goes in
    // between by other means (a project's members dropped, the tree cleared)
    // makes the plan stale: it changes nothing more and the file wants a new
    // plan. A removal of the file can go in turns the same way.

    // What one ContinueFileUpdate left.
    enum class EFileStep
    {
        Done,    // the update is made
        More,    // another turn is needed
        Dropped, // a later update or removal of the file took its place
        Stale,   // a member it would touch went by other means; plan again
    };

    class CFileUpdate
    {
    public:
        bool IsDropped() const { return m_state == EFileStep::Dropped; }
        bool IsStale() const { return m_state == EFileStep::Stale; }
        // What is left to make, in member changes; 0 once settled.
        std::size_t Left() const
        {
            if (m_state != EFileStep::More)
                return 0;
            return (m_aUpdates.size() - m_nUpdate) + (m_aWithdrawn.size() - m_nWithdrawn) +
                   (m_aAdditions.size() - m_nAdded);
        }

    private:
        friend class CCodeStructureTree;
        using Info = decltype(T::m_Info);
        // A member both hold: the file's places in it, and its details.
        struct SUpdate
        {
            node* pNode;
            std::vector<SMemberLocation> aLocations;
            Info info;
        };
        // A new member, made ready: below a member of the tree (pParent) or below the
        // node an earlier addition made (nParent), in pre-order.
        struct SAddition
        {
            node* pParent;
            std::size_t nParent;
            T member;
            // Another declaration of the member the addition before it adds: they go in one turn.
            bool bFollows = false;
        };
        static constexpr std::size_t kNoAddition = SIZE_MAX;

        CSharedPath m_file;
        EFileStep m_state = EFileStep::More;
        std::vector<SUpdate> m_aUpdates;
        std::vector<node*> m_aWithdrawn;
        std::vector<SAddition> m_aAdditions;
        // The node each addition made or merged into, for the additions below it.
        std::vector<node*> m_aMade;
        // The members of the tree the changes still to make name, with how many name each: one
        // that goes by other means makes the plan stale. All are named while the plan is made
        // (Name, then SealNames once), in address order: a hash map of a large file's hundred
        // thousand members took a tenth of a second to build, in the close of the file among
        // others.
        using SNamed = std::pair<const node*, std::size_t>;
        std::vector<SNamed> m_named;
        void Name(const node* n) { m_named.emplace_back(n, 1); }
        void SealNames()
        {
            std::sort(m_named.begin(), m_named.end(),
                      [](const SNamed& a, const SNamed& b) { return std::less<const node*>()(a.first, b.first); });
            std::size_t nTo = 0;
            for (std::size_t i = 0; i < m_named.size(); ++i)
                if (nTo > 0 && m_named[nTo - 1].first == m_named[i].first)
                    m_named[nTo - 1].second += m_named[i].second;
                else
                    m_named[nTo++] = m_named[i];
            m_named.resize(nTo);
        }
        SNamed* FindNamed(const node* n)
        {
            auto it = std::lower_bound(m_named.begin(), m_named.end(), n, [](const SNamed& a, const node* b)
                                       { return std::less<const node*>()(a.first, b); });
            return it != m_named.end() && it->first == n ? &*it : nullptr;
        }
        bool Names(const node* n)
        {
            const SNamed* p = FindNamed(n);
            return p && p->second > 0;
        }
        void Unname(const node* n)
        {
            if (SNamed* p = FindNamed(n); p && p->second > 0)
                --p->second;
        }
        // The members already listed in a sigMembersAdded, so that a later turn lists none again.
        std::unordered_set<const node*> m_announced;
        std::size_t m_nUpdate = 0, m_nWithdrawn = 0, m_nAdded = 0;
    };

    // Finds what UpdateFile would do for the file and makes it pending
    // (dropping the file's earlier pending update or removal); changes no
    // member. Any thread; the caller holds the source's lock all along. The
    // tree's lock is held only to match the source's members with the
    // tree's: the new members are made ready without it (a large file's are
    // most of the work), so that the thread that changes the tree, and the
    // readers that take its lock, wait for the matching alone. pStop, when
    // set, ends the making ready early and leaves the plan dropped. Null for
    // an empty file name.
    //
    // nTicket (from FileTicket, taken when the plan was asked for): a plan
    // asked for before the file's latest UpdateFile, RemoveFile or removal
    // planned comes too late and is left dropped; 0 asks for none.
    std::shared_ptr<CFileUpdate> PlanFileUpdate(const tree<SSemanticTreeNode>& source, const std::wstring& sFile,
                                                const std::atomic<bool>* pStop = nullptr, std::uint64_t nTicket = 0)
    {
        if (sFile.empty())
            return nullptr;
        auto pUpdate = std::make_shared<CFileUpdate>();
        CFileUpdate& update = *pUpdate;
        update.m_file = CSharedPath(sFile);
        std::vector<const SourceNode*> aTop;
        for (const SourceNode* pTop = source.begin(); pTop; pTop = pTop->next_sibling)
            for (const SourceNode* c = pTop->first_child; c; c = c->next_sibling)
                aTop.push_back(c);
        SFileMerge merge;
        {
            std::lock_guard lock(m_cs);
            MatchLevel(GetRoot(), aTop, update.m_file, merge);
            // Named from now on: a member the plan names that goes before its turns makes it stale.
            for (const auto& [n, aNodes] : merge.aUpdates)
                update.Name(n);
            for (const node* n : merge.aWithdrawn)
                update.Name(n);
            for (const auto& [pParent, pNode] : merge.aAdditions)
                update.Name(pParent);
            update.SealNames();
            update.m_aWithdrawn = std::move(merge.aWithdrawn);
            if (nTicket && nTicket < m_latest[update.m_file.str()])
            {
                Settle(update, EFileStep::Dropped);
                return pUpdate;
            }
            Pend(pUpdate);
        }
        // The source's part, made ready apart from the tree: only the plan's own lists.
        std::vector<typename CFileUpdate::SUpdate> aUpdates;
        aUpdates.reserve(merge.aUpdates.size());
        for (const auto& [n, aNodes] : merge.aUpdates)
        {
            // Every place of the file goes before the new ones come: a name the
            // file declares twice keeps two places, however often it is merged.
            typename CFileUpdate::SUpdate& change = aUpdates.emplace_back();
            change.pNode = n;
            change.aLocations.reserve(aNodes.size());
            for (const SourceNode* pNode : aNodes)
                change.aLocations.push_back(SMemberLocation{update.m_file, pNode->data.m_ptStart.x,
                                                            pNode->data.m_ptStart.y, pNode->data.m_ptEnd.x,
                                                            pNode->data.m_ptEnd.y});
            change.info = aNodes.front()->data.m_Info;
        }
        std::vector<typename CFileUpdate::SAddition> aAdditions;
        std::size_t nPrevious = CFileUpdate::kNoAddition;
        bool bStopped = false;
        for (const auto& [pParent, pNode] : merge.aAdditions)
        {
            if (pStop && pStop->load(std::memory_order_relaxed))
            {
                bStopped = true;
                break;
            }
            const std::size_t nAt = aAdditions.size();
            PrepareAddition(aAdditions, update.m_file, pParent, CFileUpdate::kNoAddition, *pNode);
            // The declarations of one name stand together in the merge, each of them whole.
            if (nPrevious != CFileUpdate::kNoAddition)
            {
                const typename CFileUpdate::SAddition& previous = aAdditions[nPrevious];
                typename CFileUpdate::SAddition& addition = aAdditions[nAt];
                addition.bFollows = previous.pParent == pParent &&
                                    previous.member.m_pRegion == addition.member.m_pRegion &&
                                    previous.member.m_sName == addition.member.m_sName;
            }
            nPrevious = nAt;
        }
        std::lock_guard lock(m_cs);
        if (update.m_state != EFileStep::More || bStopped)
        {
            if (update.m_state == EFileStep::More)
                Settle(update, EFileStep::Dropped);
            Win::ReapValue(std::move(aAdditions));
            Win::ReapValue(std::move(aUpdates));
            return pUpdate;
        }
        // A member the update would leave exactly as it stands is no change to make: after a line
        // break every member above it keeps its places and details, and making those changes on
        // the window's thread was half of what a line break in a large file cost it there. Looked
        // at here, under the lock, because the window's thread changes the members' places.
        std::erase_if(aUpdates,
                      [&](const typename CFileUpdate::SUpdate& change)
                      {
                          if (!LeavesAsItStands(*change.pNode, change, update.m_file))
                              return false;
                          update.Unname(change.pNode);
                          return true;
                      });
        update.m_aUpdates = std::move(aUpdates);
        update.m_aAdditions = std::move(aAdditions);
        update.m_aMade.assign(update.m_aAdditions.size(), nullptr);
        return pUpdate;
    }

    // Makes the pending update's next changes until the budget is spent
    // (checked every few members, so a turn may pass it by a few members'
    // worth); the members added in the turn are listed in one sigMembersAdded.
    // The thread that changes the tree.
    EFileStep ContinueFileUpdate(CFileUpdate& update, std::chrono::steady_clock::duration budget)
    {
        std::lock_guard lock(m_cs);
        if (update.m_state != EFileStep::More)
            return update.m_state;
        const auto tEnd = budget == std::chrono::steady_clock::duration::max()
                              ? std::chrono::steady_clock::time_point::max()
                              : std::chrono::steady_clock::now() + budget;
        std::size_t nSinceCheck = 0;
        const auto Spent = [&]
        {
            if (++nSinceCheck < kChangesBetweenChecks)
                return false;
            nSinceCheck = 0;
            return std::chrono::steady_clock::now() >= tEnd;
        };
        const CSharedPath& file = update.m_file;
        for (; update.m_nUpdate < update.m_aUpdates.size(); ++update.m_nUpdate)
        {
            if (Spent())
                return EFileStep::More;
            typename CFileUpdate::SUpdate& change = update.m_aUpdates[update.m_nUpdate];
            node* n = change.pNode;
            std::vector<SMemberLocation>& aHeld = n->data.m_aLocations;
            if (HoldsTheFileLast(aHeld, change.aLocations.size(), file))
            {
                // Moved by an edit above it: the same places, now on other lines, taken where
                // they stand.
                SMemberLocation* pHeld = aHeld.data() + (aHeld.size() - change.aLocations.size());
                for (const SMemberLocation& next : change.aLocations)
                {
                    pHeld->x1 = next.x1;
                    pHeld->y1 = next.y1;
                    pHeld->x2 = next.x2;
                    pHeld->y2 = next.y2;
                    ++pHeld;
                }
            }
            else
            {
                std::erase_if(aHeld, [&](const SMemberLocation& location) { return location.file == file; });
                aHeld.insert(aHeld.end(), std::make_move_iterator(change.aLocations.begin()),
                             std::make_move_iterator(change.aLocations.end()));
            }
            // Packed again only when they changed. The old details stay with the plan, freed with it
            // off this thread when it settles.
            if (!(n->data.m_Info == change.info))
                std::swap(n->data.m_Info, change.info);
            update.Unname(n);
        }
        // Its own withdrawals do not make the plan stale.
        m_pApplying = &update;
        for (; update.m_nWithdrawn < update.m_aWithdrawn.size(); ++update.m_nWithdrawn)
        {
            if (Spent())
            {
                m_pApplying = nullptr;
                return EFileStep::More;
            }
            node* n = update.m_aWithdrawn[update.m_nWithdrawn];
            update.Unname(n);
            WithdrawFile(n, file);
        }
        m_pApplying = nullptr;
        std::vector<pre_order_iterator> aAdded;
        // A member made whole: its place below a parent found before it, and what it holds after it.
        bool bSpent = false;
        while (update.m_nAdded < update.m_aAdditions.size())
        {
            bSpent = bSpent || Spent();
            const typename CFileUpdate::SAddition& next = update.m_aAdditions[update.m_nAdded];
            if (bSpent && next.nParent == CFileUpdate::kNoAddition && !next.bFollows)
                break;
            typename CFileUpdate::SAddition& addition = update.m_aAdditions[update.m_nAdded];
            node* pParent =
                addition.nParent == CFileUpdate::kNoAddition ? addition.pParent : update.m_aMade[addition.nParent];
            bool bCreated = false;
            node* n = Merge(pParent, std::move(addition.member), bCreated);
            if (bCreated)
                sigMemberAdded(n);
            // Needed only by what it holds, which comes in this turn: a turn ends before a
            // member of its own.
            update.m_aMade[update.m_nAdded] = n;
            if (addition.nParent == CFileUpdate::kNoAddition)
                update.Unname(addition.pParent);
            if (addition.nParent == CFileUpdate::kNoAddition && update.m_announced.insert(n).second)
                aAdded.push_back(n);
            ++update.m_nAdded;
        }
        const bool bDone = update.m_nAdded == update.m_aAdditions.size();
        if (bDone)
            Settle(update, EFileStep::Done);
        if (!aAdded.empty())
            sigMembersAdded(std::move(aAdded));
        return bDone ? EFileStep::Done : EFileStep::More;
    }

    // Makes the file's removal pending (dropping its pending update), to be
    // made by ContinueFileUpdate in turns: each turn takes the file from some
    // of the top-level members that hold it, each whole. The thread that
    // changes the tree. Null for an empty file name.
    std::shared_ptr<CFileUpdate> PlanFileRemoval(const std::wstring& sFile)
    {
        if (sFile.empty())
            return nullptr;
        auto pUpdate = std::make_shared<CFileUpdate>();
        pUpdate->m_file = CSharedPath(sFile);
        std::lock_guard lock(m_cs);
        // The lists are sized first: a large file's hundred thousand members grew them block by
        // block otherwise, each new block a fresh allocation while the closed file's memory is
        // still being merged back into the heap.
        std::size_t nMembers = 0;
        for (file_sibling_iterator it(GetRoot()->first_child, pUpdate->m_file); it; ++it)
            ++nMembers;
        pUpdate->m_aWithdrawn.reserve(nMembers);
        pUpdate->m_named.reserve(nMembers);
        for (file_sibling_iterator it(GetRoot()->first_child, pUpdate->m_file); it; ++it)
        {
            pUpdate->m_aWithdrawn.push_back(*it);
            pUpdate->Name(*it);
        }
        pUpdate->SealNames();
        Pend(pUpdate);
        return pUpdate;
    }

    // A number for a plan asked for now, to be planned on another thread.
    std::uint64_t FileTicket()
    {
        std::lock_guard lock(m_cs);
        return ++m_nTickets;
    }

    // The file's pending update or removal; null when none is.
    std::shared_ptr<CFileUpdate> PendingUpdate(const std::wstring& sFile) const
    {
        std::lock_guard lock(m_cs);
        for (const auto& pUpdate : m_aPending)
            if (pUpdate->m_file == sFile)
                return pUpdate;
        return nullptr;
    }

    void EraseChildren(node* n)
    {
        std::lock_guard lock(m_cs);
        erase_children(n);
    }
    // Erases the member with its subtree; answers its next sibling.
    sibling_iterator Erase(sibling_iterator n)
    {
        std::lock_guard lock(m_cs);
        node* pNext = n->next_sibling;
        erase(n);
        return pNext;
    }
    // Erases everything, then makes "root" again.
    void Clear()
    {
        std::lock_guard lock(m_cs);
        clear();
        MakeRoot();
    }

    file_sibling_iterator FileSiblings(node* pFrom, const std::wstring& sFile) const
    {
        return file_sibling_iterator(pFrom, CSharedPath(sFile));
    }

    // The plain tree's changers, kept in step with the sibling indexes.
    iterator insert(iterator pParent, iterator pBefore, const T& value) { return insert(pParent, pBefore, T(value)); }
    iterator insert(iterator pParent, iterator pBefore, T&& value)
    {
        std::lock_guard lock(m_cs);
        node* n = NewNode(pParent, pBefore, std::move(value));
        IndexAdd(pParent, n);
        return n;
    }
    iterator append_child(iterator pParent, const T& value) { return insert(pParent, nullptr, value); }
    iterator append_top(const T& value) { return insert(nullptr, nullptr, value); }
    iterator prepend_top(const T& value) { return insert(nullptr, base::begin(), value); }
    iterator insert_subtree(iterator pParent, iterator pBefore, iterator pFrom)
    {
        std::lock_guard lock(m_cs);
        node* n = base::insert_subtree(pParent, pBefore, pFrom);
        IndexAdd(pParent, n);
        NameSubtree(n);
        return n;
    }
    iterator erase(iterator n)
    {
        std::lock_guard lock(m_cs);
        StalePlansWithin(n);
        Unindex(n);
        UnnameSubtree(n);
        return base::erase(n);
    }
    // A move is an unlink and a relink: the node with its subtree leaves the
    // tree (and its lookups) in between.
    void unlink(iterator n)
    {
        std::lock_guard lock(m_cs);
        StalePlansWithin(n);
        Unindex(n);
        UnnameSubtree(n);
        base::unlink(n);
    }
    void relink(iterator pParent, iterator pBefore, iterator n)
    {
        std::lock_guard lock(m_cs);
        base::relink(pParent, pBefore, n);
        IndexAdd(pParent, n);
        NameSubtree(n);
    }
    template <class L> void sort_children(iterator pParent, L less)
    {
        std::lock_guard lock(m_cs);
        base::sort_children(pParent, less);
        if (m_bNamed && pParent->first_child)
            Renumber(pParent->first_child);
    }
    // Trading nodes with a tree would leave both trees' indexes behind.
    void swap_nodes(base&) = delete;
    void erase_children(iterator n)
    {
        std::lock_guard lock(m_cs);
        while (n->first_child)
            erase(n->first_child);
    }
    void clear()
    {
        std::lock_guard lock(m_cs);
        while (!m_aPending.empty())
            Settle(*m_aPending.back(), EFileStep::Stale);
        m_indexes.clear();
        m_names.clear();
        m_bNamed = false;
        base::clear();
    }

    int m_nValid = 10;
    // Held by the updaters for a batch of changes, and by every reader off the
    // user-interface thread.
    mutable Win::CCriticalSection m_cs;

    // roots-added: the root members of the code structure.
    QM::Base::CLazySignal<void(pre_order_iterator)> sigMemberInserted;
    // added: every other insertion that made a node.
    QM::Base::CLazySignal<void(pre_order_iterator)> sigMemberAdded;
    // removing: a member about to be erased with its subtree.
    QM::Base::CLazySignal<void(pre_order_iterator)> sigMemberErased;
    // appended: by value, so that every slot has its own copy.
    QM::Base::CLazySignal<void(std::vector<pre_order_iterator>)> sigMembersAdded;
    // changed: fired by the updaters after a batch.
    QM::Base::CLazySignal<void(std::vector<pre_order_iterator>&)> sigMembersChanged;

    // The nodes AppendChild made since the list was last emptied.
    std::vector<pre_order_iterator> m_aAppended;

private:
    // An index entry carries what decides most comparisons (the region's
    // identifier and the first folded characters of the name), so that a
    // search touches the members themselves only among names that begin alike
    // in their first 24 characters (names of a large code base share their
    // first words: "wp_get_attachment_", "get_post_meta_").
    static constexpr std::size_t kPrefixWords = 8;
    static constexpr std::size_t kCharsPerWord = 3;
    struct SEntry
    {
        int nId;
        std::uint64_t aPrefix[kPrefixWords];
        const ISynRegion* pRegion;
        const std::wstring* pName;
        node* pNode;
    };
    static SEntry MakeEntry(const ISynRegion* pRegion, const std::wstring& sName, node* pNode)
    {
        SEntry entry{pRegion ? const_cast<ISynRegion*>(pRegion)->GetId() : 0, {}, pRegion, &sName, pNode};
        NamePrefix(sName, entry.aPrefix);
        return entry;
    }
    struct SLess
    {
        // a before b: b sorts after a. The prefixes hold the first characters
        // as the name order folds them, each whole (21 bits hold every code
        // point) and padded with 0 (a shorter name goes first), so where they
        // differ they decide as the full comparison would.
        bool operator()(const SEntry& a, const SEntry& b) const
        {
            if (a.nId != b.nId)
                return a.nId < b.nId;
            for (std::size_t i = 0; i < kPrefixWords; ++i)
                if (a.aPrefix[i] != b.aPrefix[i])
                    return a.aPrefix[i] < b.aPrefix[i];
            return SortsAfter(b.pRegion, *b.pName, a.pRegion, *a.pName);
        }
    };
    // The entries of one parent in order, kept in blocks of contiguous
    // entries with a copy of each block's last entry beside them: a search
    // reads the short list of last entries and then one block, where a tree
    // of single entries would fetch one entry from memory per level.
    class CIndex
    {
    public:
        // A place between entries: the block and the index in it. The end is
        // the place after the last entry of the last block.
        struct SPos
        {
            std::size_t nBlock = 0;
            std::size_t nAt = 0;
        };

        bool IsEnd(SPos pos) const { return pos.nBlock >= m_aBlocks.size() || pos.nAt >= m_aBlocks[pos.nBlock].size(); }
        const SEntry& At(SPos pos) const { return m_aBlocks[pos.nBlock][pos.nAt]; }

        // The place of the first entry that sorts after the key (entries
        // equal to it in the order stand right before it).
        SPos UpperBound(const SEntry& key) const
        {
            // The first block whose last entry sorts after the key. The
            // search reads the small heads of the last entries and the
            // entries themselves only where a head equals the key's.
            const SHead head = Head(key);
            std::size_t nBlock = 0;
            std::size_t nCount = m_aLastHeads.size();
            while (nCount > 0)
            {
                const std::size_t nHalf = nCount / 2;
                const std::size_t nMid = nBlock + nHalf;
                const SHead& last = m_aLastHeads[nMid];
                const bool bKeyFirst = head.nId != last.nId     ? head.nId < last.nId
                                       : head.nWord != last.nWord ? head.nWord < last.nWord
                                                                  : SLess()(key, m_aLast[nMid]);
                if (bKeyFirst)
                    nCount = nHalf;
                else
                {
                    nBlock = nMid + 1;
                    nCount -= nHalf + 1;
                }
            }
            if (nBlock == m_aLast.size())
                return End();
            const std::vector<SEntry>& aBlock = m_aBlocks[nBlock];
            return {nBlock, static_cast<std::size_t>(std::upper_bound(aBlock.begin(), aBlock.end(), key, SLess()) -
                                                     aBlock.begin())};
        }
        // The entry before the place, moving the place onto it; null at the start.
        const SEntry* StepBack(SPos& pos) const
        {
            if (pos.nAt == 0)
            {
                if (pos.nBlock == 0)
                    return nullptr;
                --pos.nBlock;
                pos.nAt = m_aBlocks[pos.nBlock].size();
            }
            return &m_aBlocks[pos.nBlock][--pos.nAt];
        }

        void Insert(SPos pos, const SEntry& entry)
        {
            if (m_aBlocks.empty())
            {
                // Most parents hold a few members: their one block grows as
                // a vector does.
                m_aBlocks.emplace_back();
                PushLast(entry);
                m_aBlocks.back().push_back(entry);
                return;
            }
            if (pos.nBlock >= m_aBlocks.size())
                pos = {m_aBlocks.size() - 1, m_aBlocks.back().size()};
            std::vector<SEntry>& aBlock = m_aBlocks[pos.nBlock];
            aBlock.insert(aBlock.begin() + static_cast<std::ptrdiff_t>(pos.nAt), entry);
            if (aBlock.size() < 2 * kBlock)
            {
                SetLast(pos.nBlock, aBlock.back());
                return;
            }
            // A full block gives its second half to a new block after it.
            // Blocks made so have their whole room from the start: growing
            // by reallocation would copy their entries again, and every large
            // allocation makes the allocator sort its small freed chunks.
            std::vector<SEntry> aSecond;
            aSecond.reserve(2 * kBlock);
            aSecond.assign(aBlock.begin() + kBlock, aBlock.end());
            aBlock.resize(kBlock);
            SetLast(pos.nBlock, aBlock.back());
            InsertLast(pos.nBlock + 1, aSecond.back());
            m_aBlocks.insert(m_aBlocks.begin() + static_cast<std::ptrdiff_t>(pos.nBlock) + 1, std::move(aSecond));
        }
        void Insert(const SEntry& entry) { Insert(UpperBound(entry), entry); }

        // Takes out the entry of the node (found among the entries equal to it).
        void Erase(const SEntry& entry)
        {
            SPos pos = UpperBound(entry);
            while (const SEntry* pEntry = StepBack(pos))
            {
                if (SLess()(*pEntry, entry))
                    return;
                if (pEntry->pNode != entry.pNode)
                    continue;
                std::vector<SEntry>& aBlock = m_aBlocks[pos.nBlock];
                aBlock.erase(aBlock.begin() + static_cast<std::ptrdiff_t>(pos.nAt));
                if (aBlock.empty())
                {
                    m_aBlocks.erase(m_aBlocks.begin() + static_cast<std::ptrdiff_t>(pos.nBlock));
                    EraseLast(pos.nBlock);
                }
                else
                    SetLast(pos.nBlock, aBlock.back());
                return;
            }
        }

        // Made at once from entries in any order; equal ones keep theirs.
        void Assign(std::vector<SEntry> aEntries)
        {
            std::stable_sort(aEntries.begin(), aEntries.end(), SLess());
            m_aBlocks.clear();
            m_aLast.clear();
            m_aLastHeads.clear();
            for (std::size_t nFrom = 0; nFrom < aEntries.size(); nFrom += kBlock)
            {
                const std::size_t nTo = std::min(aEntries.size(), nFrom + kBlock);
                std::vector<SEntry>& aBlock = m_aBlocks.emplace_back();
                if (aEntries.size() > kBlock)
                    aBlock.reserve(2 * kBlock);
                aBlock.assign(aEntries.begin() + static_cast<std::ptrdiff_t>(nFrom),
                              aEntries.begin() + static_cast<std::ptrdiff_t>(nTo));
                PushLast(aBlock.back());
            }
        }

    private:
        static constexpr std::size_t kBlock = 64;

        SPos End() const { return m_aBlocks.empty() ? SPos{} : SPos{m_aBlocks.size() - 1, m_aBlocks.back().size()}; }

        std::vector<std::vector<SEntry>> m_aBlocks;
        // What decides most comparisons of an entry, small enough that the
        // heads of all blocks stay in the nearest cache.
        struct SHead
        {
            int nId;
            std::uint64_t nWord;
        };
        static SHead Head(const SEntry& entry) { return {entry.nId, entry.aPrefix[0]}; }

        void SetLast(std::size_t nBlock, const SEntry& entry)
        {
            m_aLast[nBlock] = entry;
            m_aLastHeads[nBlock] = Head(entry);
        }
        void InsertLast(std::size_t nBlock, const SEntry& entry)
        {
            m_aLast.insert(m_aLast.begin() + static_cast<std::ptrdiff_t>(nBlock), entry);
            m_aLastHeads.insert(m_aLastHeads.begin() + static_cast<std::ptrdiff_t>(nBlock), Head(entry));
        }
        void PushLast(const SEntry& entry) { InsertLast(m_aLast.size(), entry); }
        void EraseLast(std::size_t nBlock)
        {
            m_aLast.erase(m_aLast.begin() + static_cast<std::ptrdiff_t>(nBlock));
            m_aLastHeads.erase(m_aLastHeads.begin() + static_cast<std::ptrdiff_t>(nBlock));
        }

        std::vector<SEntry> m_aLast;
        std::vector<SHead> m_aLastHeads;
    };

    void MakeRoot() { base::append_top(T(L"root", nullptr)); }

    // A node that takes the value over: its strings and lists are moved
    // rather than copied.
    node* NewNode(node* pParent, node* pBefore, T&& value)
    {
        node* n = base::insert(pParent, pBefore, std::move(value));
        if (m_bNamed)
        {
            Name(n);
            Number(n);
        }
        return n;
    }

    sibling_iterator MergeFromNode(node* pParent, const SSemanticTreeNode& source, const CSharedPath& file,
                                   QM::Base::CLazySignal<void(pre_order_iterator)>& signal)
    {
        std::lock_guard lock(m_cs);
        bool bCreated = false;
        // The details are copied only for a member that makes a node (a
        // second declaration adds its location alone), and only once its
        // place is known, while the siblings it goes between are fetched.
        node* n = Merge(pParent, T(source, file), bCreated, [&](T& member) { member.m_Info = source.m_Info; });
        if (bCreated)
            signal(n);
        return n;
    }

    node* Merge(node* pParent, T&& member, bool& bCreated)
    {
        return Merge(pParent, std::move(member), bCreated, [](T&) {});
    }

    // Complete(member) finishes a member that is to make a node.
    template <class FComplete> node* Merge(node* pParent, T&& member, bool& bCreated, FComplete&& Complete)
    {
        node* n = Place(pParent, member.m_pRegion, member.m_sName,
                        [&](node* pBefore)
                        {
                            Complete(member);
                            bCreated = true;
                            return NewNode(pParent, pBefore, std::move(member));
                        });
        if (!bCreated)
            TakeLocations(n->data, member);
        return n;
    }

    // The member of pParent of the region and name; when it holds none, the node fnLink(pBefore)
    // links in before pBefore (null: at the end), where a member of that region and name
    // belongs, then kept in pParent's index.
    template <class FLink>
    node* Place(node* pParent, const ISynRegion* pRegion, const std::wstring& sName, FLink&& fnLink)
    {
        if (!pParent->first_child)
        {
            node* n = fnLink(nullptr);
            IndexAdd(pParent, n);
            return n;
        }
        if (HasFewChildren(pParent) && !m_indexes.contains(pParent))
        {
            // The member goes before the first sibling that sorts after it, or merges into the
            // one of its region and name.
            node* pBefore = nullptr;
            for (node* c = pParent->first_child; c; c = c->next_sibling)
            {
                const T& existing = c->data;
                if (existing.m_pRegion == pRegion && existing.m_sName == sName)
                    return c;
                if (!pBefore && SortsAfter(existing.m_pRegion, existing.m_sName, pRegion, sName))
                    pBefore = c;
            }
            return fnLink(pBefore);
        }
        CIndex& index = Index(pParent);
        const SEntry key = MakeEntry(pRegion, sName, nullptr);
        // One search: the member goes before the first entry that sorts after
        // it; entries equal to it in the order stand right before that place.
        const typename CIndex::SPos after = index.UpperBound(key);
        node* pBefore = index.IsEnd(after) ? nullptr : index.At(after).pNode;
        typename CIndex::SPos pos = after;
        // Linking a new node writes into both its siblings, which lie
        // anywhere in memory among thousands: they are asked for now.
        if (pBefore)
            __builtin_prefetch(pBefore, 1);
        if (typename CIndex::SPos prev = after; const SEntry* pPrev = index.StepBack(prev))
            __builtin_prefetch(pPrev->pNode, 1);
        while (const SEntry* pEntry = index.StepBack(pos))
        {
            if (SLess()(*pEntry, key))
                break;
            const T& existing = pEntry->pNode->data;
            if (existing.m_pRegion == pRegion && existing.m_sName == sName)
                return pEntry->pNode;
        }
        node* n = fnLink(pBefore);
        // The key already holds the member's identifier and prefix.
        SEntry entry = key;
        entry.pRegion = n->data.m_pRegion;
        entry.pName = &n->data.m_sName;
        entry.pNode = n;
        index.Insert(after, entry);
        return n;
    }

    // UpdateFile of a file into a tree that holds no member: the additions the plan would list,
    // in its order (a name declared twice at the top level with its first declaration), each
    // merged as the plan's turn merges it, with the same signals.
    void AddFileToEmpty(const tree<SSemanticTreeNode>& source, const CSharedPath& file)
    {
        std::vector<const tree_node_<SSemanticTreeNode>*> aTop;
        for (const auto* pTop = source.begin(); pTop; pTop = pTop->next_sibling)
            for (const auto* c = pTop->first_child; c; c = c->next_sibling)
                aTop.push_back(c);
        // Each top-level declaration's group: the index of the first of its region and name.
        std::vector<std::size_t> aGroup(aTop.size());
        bool bTwice = false;
        if (aTop.size() > 1)
        {
            std::unordered_map<SMemberKey, std::size_t, SMemberKeyHash> firstOf;
            firstOf.reserve(aTop.size());
            for (std::size_t i = 0; i < aTop.size(); ++i)
            {
                const auto [it, bNew] = firstOf.try_emplace(
                    SMemberKey{aTop[i]->data.m_pRegion, TrimMemberNameView(aTop[i]->data.m_sName)}, i);
                aGroup[i] = it->second;
                bTwice = bTwice || !bNew;
            }
        }
        std::vector<pre_order_iterator> aAdded;
        for (std::size_t i = 0; i < aTop.size(); ++i)
        {
            if (bTwice && aGroup[i] != i)
                continue;
            node* n = AddFromSource(GetRoot(), *aTop[i], file);
            aAdded.push_back(n);
            if (bTwice)
                for (std::size_t j = i + 1; j < aTop.size(); ++j)
                    if (aGroup[j] == i)
                        AddFromSource(GetRoot(), *aTop[j], file);
        }
        if (!aAdded.empty())
            sigMembersAdded(std::move(aAdded));
    }

    // The source node's member merged in below pParent, and then what the node holds below it.
    node* AddFromSource(node* pParent, const tree_node_<SSemanticTreeNode>& source, const CSharedPath& file)
    {
        bool bCreated = false;
        node* n = Merge(pParent, T(source.data, file), bCreated, [&](T& member) { member.m_Info = source.data.m_Info; });
        if (bCreated)
            sigMemberAdded(n);
        for (const auto* c = source.first_child; c; c = c->next_sibling)
            AddFromSource(n, *c, file);
        return n;
    }

    // A second declaration of a member: its places join the member's.
    static void TakeLocations(T& existing, T& member)
    {
        existing.m_aLocations.insert(existing.m_aLocations.end(), std::make_move_iterator(member.m_aLocations.begin()),
                                     std::make_move_iterator(member.m_aLocations.end()));
    }

    // Parents of fewer children than this are merged into without an index.
    static constexpr std::size_t kIndexFrom = 16;
    static bool HasFewChildren(const node* pParent)
    {
        std::size_t nChildren = 0;
        for (const node* c = pParent->first_child; c; c = c->next_sibling)
            if (++nChildren >= kIndexFrom)
                return false;
        return true;
    }

    CIndex& Index(node* pParent)
    {
        auto [it, bNew] = m_indexes.try_emplace(pParent);
        if (bNew)
        {
            it->second = std::make_unique<CIndex>();
            std::vector<SEntry> aEntries;
            for (node* c = pParent->first_child; c; c = c->next_sibling)
                aEntries.push_back(Entry(c));
            it->second->Assign(std::move(aEntries));
        }
        return *it->second;
    }

    void IndexAdd(node* pParent, node* n)
    {
        if (!pParent)
            return;
        auto it = m_indexes.find(pParent);
        if (it != m_indexes.end())
            it->second->Insert(Entry(n));
    }

    // Takes n from its parent's index and drops the indexes of its subtree.
    void Unindex(node* n)
    {
        if (m_indexes.empty())
            return;
        if (n->parent)
        {
            auto it = m_indexes.find(n->parent);
            if (it != m_indexes.end())
                it->second->Erase(Entry(n));
        }
        for (node* c = n; c; c = NextWithin(c, n))
            m_indexes.erase(c);
    }

    static SEntry Entry(node* n) { return MakeEntry(n->data.m_pRegion, n->data.m_sName, n); }

    static void NamePrefix(const std::wstring& sName, std::uint64_t (&aPrefix)[kPrefixWords])
    {
        const std::size_t nChars = std::min(sName.size(), kPrefixWords * kCharsPerWord);
        for (std::size_t i = 0; i < nChars; ++i)
        {
            const auto ch = static_cast<std::uint32_t>(sName[i]);
            // Nothing decoded lies above 0x10FFFF. A value that did ends the
            // prefix, as one value above every code point, so that the full
            // comparison decides between two such names.
            const bool bBeyond = ch > 0x10FFFF;
            const std::uint64_t c = ch >= L'A' && ch <= L'Z' ? ch - L'A' + L'a' : (bBeyond ? 0x110000 : ch);
            aPrefix[i / kCharsPerWord] |= c << (42 - 21 * (i % kCharsPerWord));
            if (bBeyond)
                break;
        }
    }

    // The pre-order successor of c that still lies in top's subtree.
    static node* NextWithin(node* c, node* top)
    {
        if (c->first_child)
            return c->first_child;
        while (c != top)
        {
            if (c->next_sibling)
                return c->next_sibling;
            c = c->parent;
        }
        return nullptr;
    }

    using SourceNode = tree_node_<SSemanticTreeNode>;

    // What one UpdateFile does, found before anything changes.
    struct SFileMerge
    {
        // A member and the nodes of its region and name under the matched parent.
        std::vector<std::pair<node*, std::vector<const SourceNode*>>> aUpdates;
        std::vector<node*> aWithdrawn;
        std::vector<std::pair<node*, const SourceNode*>> aAdditions;
    };

    // The name is the node's own (a member's or a source node's), which outlives the match.
    struct SMemberKey
    {
        const ISynRegion* pRegion;
        std::wstring_view sName;
        bool operator==(const SMemberKey&) const = default;
    };
    struct SMemberKeyHash
    {
        std::size_t operator()(const SMemberKey& key) const
        {
            return std::hash<std::wstring_view>()(key.sName) ^ (std::hash<const void*>()(key.pRegion) << 1);
        }
    };

    // Matches the members of pParent that carry the file with the nodes of one
    // level by region and name (a parent holds one member of each), so that
    // neither side needs to be in any order: a semantic tree keeps some
    // levels by position. Nodes of one region and name are one member; their
    // children are merged together.
    void MatchLevel(node* pParent, const std::vector<const SourceNode*>& aNodes, const CSharedPath& file,
                    SFileMerge& merge)
    {
        std::unordered_map<SMemberKey, std::pair<node*, bool>, SMemberKeyHash> members;
        for (file_sibling_iterator it(pParent->first_child, file); it; ++it)
            members.emplace(SMemberKey{it->data.m_pRegion, it->data.m_sName}, std::make_pair(*it, false));
        std::vector<std::pair<SMemberKey, std::vector<const SourceNode*>>> aGroups;
        std::unordered_map<SMemberKey, std::size_t, SMemberKeyHash> groupOf;
        for (const SourceNode* pNode : aNodes)
        {
            SMemberKey key{pNode->data.m_pRegion, TrimMemberNameView(pNode->data.m_sName)};
            auto [it, bNew] = groupOf.try_emplace(key, aGroups.size());
            if (bNew)
                aGroups.emplace_back(std::move(key), std::vector<const SourceNode*>());
            aGroups[it->second].second.push_back(pNode);
        }
        for (auto& [key, aGroup] : aGroups)
        {
            auto it = members.find(key);
            if (it == members.end())
            {
                for (const SourceNode* pNode : aGroup)
                    merge.aAdditions.emplace_back(pParent, pNode);
                continue;
            }
            it->second.second = true;
            node* pMember = it->second.first;
            std::vector<const SourceNode*> aChildren;
            for (const SourceNode* pNode : aGroup)
                for (const SourceNode* c = pNode->first_child; c; c = c->next_sibling)
                    aChildren.push_back(c);
            merge.aUpdates.emplace_back(pMember, std::move(aGroup));
            MatchLevel(pMember, aChildren, file, merge);
        }
        for (file_sibling_iterator it(pParent->first_child, file); it; ++it)
            if (!members.at(SMemberKey{it->data.m_pRegion, it->data.m_sName}).second)
                merge.aWithdrawn.push_back(*it);
    }

    // Takes the file from the member and from what it holds; a member left
    // with no place goes with its subtree.
    void WithdrawFile(node* n, const CSharedPath& file)
    {
        std::erase_if(n->data.m_aLocations, [&](const SMemberLocation& location) { return location.file == file; });
        if (n->data.m_aLocations.empty())
        {
            sigMemberErased(n);
            erase(n);
        }
        else
            RemoveFileBelow(n, file);
    }

    void RemoveFileBelow(node* pParent, const CSharedPath& file)
    {
        file_sibling_iterator it(pParent->first_child, file);
        while (it)
        {
            node* n = *it;
            ++it;
            WithdrawFile(n, file);
        }
    }

    std::unordered_map<node*, std::unique_ptr<CIndex>> m_indexes;

    // ---- updates in turns

    // A turn looks at the clock after this many changes.
    static constexpr std::size_t kChangesBetweenChecks = 64;

    // Whether making the change (the file's places taken out, the new ones appended, the details
    // replaced) would give the member what it holds already: its places of the file are the last
    // it holds, equal and in the same order, and its details are equal.
    static bool LeavesAsItStands(const node& n, const typename CFileUpdate::SUpdate& change, const CSharedPath& file)
    {
        const std::vector<SMemberLocation>& aHeld = n.data.m_aLocations;
        const std::size_t nNew = change.aLocations.size();
        if (!HoldsTheFileLast(aHeld, nNew, file))
            return false;
        const SMemberLocation* pHeld = aHeld.data() + (aHeld.size() - nNew);
        for (const SMemberLocation& next : change.aLocations)
        {
            if (pHeld->x1 != next.x1 || pHeld->y1 != next.y1 || pHeld->x2 != next.x2 || pHeld->y2 != next.y2)
                return false;
            ++pHeld;
        }
        return n.data.m_Info == change.info;
    }

    // Whether the member holds exactly nPlaces places of the file, and they are its last: then the
    // file's new places, as many, go where the old ones stand, in their order.
    static bool HoldsTheFileLast(const std::vector<SMemberLocation>& aHeld, std::size_t nPlaces, const CSharedPath& file)
    {
        if (aHeld.size() < nPlaces)
            return false;
        for (std::size_t i = 0; i < aHeld.size(); ++i)
            if ((aHeld[i].file == file) != (i >= aHeld.size() - nPlaces))
                return false;
        return true;
    }

    // The new member of the source node, ready to be linked in, and after it
    // those of what it holds.
    static void PrepareAddition(std::vector<typename CFileUpdate::SAddition>& aAdditions, const CSharedPath& file,
                                node* pParent, std::size_t nParent, const SourceNode& source)
    {
        const std::size_t nAt = aAdditions.size();
        T member(source.data, file);
        member.m_Info = source.data.m_Info;
        aAdditions.push_back(typename CFileUpdate::SAddition{pParent, nParent, std::move(member)});
        for (const SourceNode* c = source.first_child; c; c = c->next_sibling)
            PrepareAddition(aAdditions, file, nullptr, nAt, *c);
    }

    void Pend(const std::shared_ptr<CFileUpdate>& pUpdate)
    {
        DropPending(pUpdate->m_file);
        m_aPending.push_back(pUpdate);
    }

    // Drops the file's pending update, and makes a plan asked for until now too late.
    void DropPending(const CSharedPath& file)
    {
        m_latest[file.str()] = ++m_nTickets;
        for (std::size_t i = m_aPending.size(); i-- > 0;)
            if (m_aPending[i]->m_file == file)
                Settle(*m_aPending[i], EFileStep::Dropped);
    }

    // The update is no longer pending. What it still holds is plain memory,
    // freed on the reaper's thread: a dropped plan of a large file holds a
    // hundred thousand members, and even a finished one's lists of what it
    // made and announced, emptied here, held the window for a tenth of a
    // second (a hundred thousand blocks handed back, then the heap's merge of
    // them at the next large block freed).
    void Settle(CFileUpdate& update, EFileStep state)
    {
        update.m_state = state;
        // Held to the end: the list may hold the last reference.
        std::shared_ptr<CFileUpdate> pHeld;
        for (const auto& p : m_aPending)
            if (p.get() == &update)
                pHeld = p;
        std::erase_if(m_aPending, [&](const std::shared_ptr<CFileUpdate>& p) { return p.get() == &update; });
        Win::ReapValue(std::move(update.m_aAdditions));
        Win::ReapValue(std::move(update.m_aUpdates));
        Win::ReapValue(std::move(update.m_named));
        Win::ReapValue(std::move(update.m_aWithdrawn));
        Win::ReapValue(std::move(update.m_aMade));
        Win::ReapValue(std::move(update.m_announced));
        update.m_aAdditions = {};
        update.m_aUpdates = {};
        update.m_named = {};
        update.m_aWithdrawn = {};
        update.m_aMade = {};
        update.m_announced = {};
    }

    // A member about to leave the tree by other means than the plan that is
    // being made makes every other pending plan that names it or what it
    // holds stale.
    void StalePlansWithin(node* n)
    {
        if (m_aPending.empty() || (m_aPending.size() == 1 && m_aPending.front().get() == m_pApplying))
            return;
        std::vector<CFileUpdate*> aStale;
        for (node* c = n; c; c = NextWithin(c, n))
            for (const auto& pUpdate : m_aPending)
                if (pUpdate.get() != m_pApplying && pUpdate->Names(c) &&
                    std::find(aStale.begin(), aStale.end(), pUpdate.get()) == aStale.end())
                    aStale.push_back(pUpdate.get());
        for (CFileUpdate* pUpdate : aStale)
            Settle(*pUpdate, EFileStep::Stale);
    }

    // The tickets given, and the latest change of each file that outdates plans asked for before it.
    std::uint64_t m_nTickets = 0;
    std::unordered_map<std::wstring, std::uint64_t> m_latest;
    // The file updates found and not yet made, one a file at most.
    std::vector<std::shared_ptr<CFileUpdate>> m_aPending;
    // The update whose turn is running.
    const CFileUpdate* m_pApplying = nullptr;

    // ---- the name index

    // A key views the name of one of its nodes (another one's when that node goes), so that
    // the index holds no copy of the names.
    struct SNameKey
    {
        const ISynRegion* pRegion;
        mutable std::wstring_view sName;
        bool operator==(const SNameKey& key) const { return pRegion == key.pRegion && sName == key.sName; }
    };
    struct SNameHash
    {
        std::size_t operator()(const SNameKey& key) const
        {
            return std::hash<std::wstring_view>()(key.sName) ^
                   (std::hash<const void*>()(key.pRegion) * 0x9E3779B97F4A7C15ull);
        }
    };

    // The nodes of a region and name (in no order); null when there are none.
    const std::vector<node*>* Named(const ISynRegion* pRegion, std::wstring_view sName) const
    {
        if (!m_bNamed)
            const_cast<CCodeStructureTree*>(this)->MakeNames();
        auto it = m_names.find(SNameKey{pRegion, sName});
        return it == m_names.end() ? nullptr : &it->second;
    }

    // The first of the nodes in pre-order; with bOfParent only among the children of pParent.
    static node* FirstOf(const std::vector<node*>& aNodes, const node* pParent, bool bOfParent)
    {
        node* pFirst = nullptr;
        for (node* n : aNodes)
            if ((!bOfParent || n->parent == pParent) && (!pFirst || Precedes(n, pFirst)))
                pFirst = n;
        return pFirst;
    }

    void MakeNames()
    {
        m_bNamed = true;
        for (node* n = base::begin(); n; n = base::next(n))
        {
            if (!n->prev_sibling)
                Renumber(n);
            Name(n);
        }
    }

    void Name(node* n)
    {
        m_names[SNameKey{n->data.m_pRegion, n->data.m_sName}].push_back(n);
    }

    // The nodes of a subtree that came into the tree in one piece.
    void NameSubtree(node* n)
    {
        if (!m_bNamed)
            return;
        Number(n);
        for (node* c = n; c; c = NextWithin(c, n))
        {
            Name(c);
            if (c != n && !c->prev_sibling)
                Renumber(c);
        }
    }

    void UnnameSubtree(node* n)
    {
        if (!m_bNamed)
            return;
        for (node* c = n; c; c = NextWithin(c, n))
        {
            auto it = m_names.find(SNameKey{c->data.m_pRegion, c->data.m_sName});
            if (it == m_names.end())
                continue;
            std::vector<node*>& aNodes = it->second;
            auto at = std::find(aNodes.begin(), aNodes.end(), c);
            if (at != aNodes.end())
            {
                *at = aNodes.back();
                aNodes.pop_back();
            }
            if (aNodes.empty())
                m_names.erase(it);
            else if (it->first.sName.data() == c->data.m_sName.data())
                it->first.sName = aNodes.front()->data.m_sName;
        }
    }

    // Sibling numbers leave room between them, so that a node linked in
    // takes a number between its neighbours' and only a run of insertions at
    // one place numbers the siblings again.
    static constexpr long long kNumberStep = 1 << 16;

    void Number(node* n)
    {
        const long long nLow = n->prev_sibling ? n->prev_sibling->first_line : INT_MIN - 1LL;
        const long long nHigh = n->next_sibling ? n->next_sibling->first_line : INT_MAX + 1LL;
        long long nAt = !n->next_sibling ? (n->prev_sibling ? nLow + kNumberStep : 0)
                        : !n->prev_sibling ? nHigh - kNumberStep
                                           : nLow + (nHigh - nLow) / 2;
        if (nAt <= nLow || nAt >= nHigh)
            nAt = nLow + (nHigh - nLow) / 2;
        if (nAt <= nLow || nAt >= nHigh)
            Renumber(n);
        else
            n->first_line = static_cast<int>(nAt);
    }

    // Numbers all siblings of n, around 0.
    static void Renumber(node* n)
    {
        node* pFirst = n;
        while (pFirst->prev_sibling)
            pFirst = pFirst->prev_sibling;
        long long nCount = 0;
        for (node* c = pFirst; c; c = c->next_sibling)
            ++nCount;
        const long long nStep = std::max(1LL, std::min(kNumberStep, (UINT_MAX - 1LL) / (nCount + 1)));
        long long nAt = -(nStep * (nCount - 1)) / 2;
        for (node* c = pFirst; c; c = c->next_sibling, nAt += nStep)
            c->first_line = static_cast<int>(nAt);
    }

    std::unordered_map<SNameKey, std::vector<node*>, SNameHash> m_names;
    bool m_bNamed = false;
};

extern template class CCodeStructureTree<CPhpMember>;

} // namespace QM::SyntaxParser
