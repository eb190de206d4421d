// Reconciling two sorted member trees level by level.

#include "Synx/Parser/ReconcileSiblings.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using QM::SyntaxParser::ReconcileSiblings;

namespace
{

// A member as the file-browser trees hold it: equal by name, range and kind;
// the detail text takes no part. Ordered by kind, then name.
struct SMember
{
    std::wstring sName;
    int nLine = 0;
    int nKind = 0;
    std::wstring sDetail;
    std::list<SMember> aChildren;

    bool operator==(const SMember& o) const { return sName == o.sName && nLine == o.nLine && nKind == o.nKind; }
    bool operator<(const SMember& o) const { return nKind != o.nKind ? nKind < o.nKind : sName < o.sName; }
};

using It = std::list<SMember>::iterator;

// The bar's receiver: matched pairs are reconciled recursively, additions get
// the old parent from the stack.
struct SReconciliation
{
    std::vector<std::wstring> m_aReport;
    std::vector<It> m_aRemoved;
    std::vector<SMember*> m_aParents;

    void Reconcile(SMember& oldRoot, SMember& newRoot)
    {
        m_aParents.push_back(&oldRoot);
        ReconcileSiblings(oldRoot.aChildren.begin(), oldRoot.aChildren.end(), newRoot.aChildren.begin(),
                          newRoot.aChildren.end(), this);
        m_aParents.pop_back();
    }
    void OnMatched(It o, It n)
    {
        m_aReport.push_back(L"=" + o->sName);
        Reconcile(*o, *n);
    }
    void OnAdded(It n) { m_aReport.push_back(L"+" + n->sName + L"@" + m_aParents.back()->sName); }
    std::vector<std::wstring> Removed() const
    {
        std::vector<std::wstring> a;
        for (It o : m_aRemoved)
            a.push_back(o->sName);
        return a;
    }
};

SMember M(std::wstring sName, int nLine, std::list<SMember> aChildren = {}, int nKind = 1)
{
    return SMember{std::move(sName), nLine, nKind, L"", std::move(aChildren)};
}

struct SCase
{
    const char* sWhat;
    SMember oldRoot, newRoot;
    std::vector<std::wstring> report, removed;
};

} // namespace

TEST(ReconcileTest, ReportsMatchesAdditionsAndRemovalsDepthFirst)
{
    SMember changedDetail = M(L"b", 2);
    changedDetail.sDetail = L"new doc comment";
    const SCase cases[] = {
        {"two empty ranges", M(L"r", 0), M(L"r", 0), {}, {}},
        {"empty old range", M(L"r", 0), M(L"r", 0, {M(L"a", 1), M(L"b", 2)}), {L"+a@r", L"+b@r"}, {}},
        {"empty new range", M(L"r", 0, {M(L"a", 1), M(L"b", 2)}), M(L"r", 0), {}, {L"a", L"b"}},
        {"identical trees, depth first",
         M(L"r", 0, {M(L"a", 1, {M(L"a1", 2), M(L"a2", 3)}), M(L"b", 4)}),
         M(L"r", 0, {M(L"a", 1, {M(L"a1", 2), M(L"a2", 3)}), M(L"b", 4)}),
         {L"=a", L"=a1", L"=a2", L"=b"},
         {}},
        {"only the detail changed", M(L"r", 0, {M(L"b", 2)}), M(L"r", 0, {changedDetail}), {L"=b"}, {}},
        {"a member that moved is removed and added, its children unvisited",
         M(L"r", 0, {M(L"f", 3, {M(L"x", 4)})}),
         M(L"r", 0, {M(L"f", 5, {M(L"x", 6)})}),
         {L"+f@r"},
         {L"f"}},
        {"names differing in case are different members", M(L"r", 0, {M(L"Foo", 1)}), M(L"r", 0, {M(L"foo", 1)}),
         {L"+foo@r"}, {L"Foo"}},
        {"additions inside a matched node name it as parent",
         M(L"r", 0, {M(L"c", 1, {M(L"m", 2)})}),
         M(L"r", 0, {M(L"c", 1, {M(L"k", 3), M(L"m", 2)}), M(L"d", 9)}),
         {L"=c", L"+k@c", L"=m", L"+d@r"},
         {}},
    };
    for (const SCase& c : cases)
    {
        SMember oldRoot = c.oldRoot, newRoot = c.newRoot;
        SReconciliation r;
        r.Reconcile(oldRoot, newRoot);
        EXPECT_EQ(r.m_aReport, c.report) << c.sWhat;
        EXPECT_EQ(r.Removed(), c.removed) << c.sWhat;
    }
}

TEST(ReconcileTest, UnsortedRangesStillReportEveryNodeOnce)
{
    // "b" before "a": sorted wrongly, so the equal "a" is missed and shows as a removal and an addition.
    SMember oldRoot = M(L"r", 0, {M(L"b", 1), M(L"a", 2)});
    SMember newRoot = M(L"r", 0, {M(L"a", 2), M(L"b", 1)});
    SReconciliation r;
    r.Reconcile(oldRoot, newRoot);
    std::size_t nOld = r.m_aRemoved.size(), nNew = 0;
    for (const std::wstring& s : r.m_aReport)
    {
        nOld += s[0] == L'=';
        nNew += s[0] == L'=' || s[0] == L'+';
    }
    EXPECT_EQ(nOld, 2u);
    EXPECT_EQ(nNew, 2u);
}
