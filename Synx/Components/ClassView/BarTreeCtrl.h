#pragma once
// The "Class View" bar: the PHP members of the whole project as a tree, under four group rows
// ("Variables", "Functions", "Classes", "Interfaces"), with the members of classes and
// interfaces below their owner. It keeps no member data of its own: every row of a member
// holds the handle of the code model's node, and the rows follow the PHP member tree through
// its five change signals. A row goes when its node is about to be erased (the tree announces
// that first), so a row's handle always names a live node and no record is ever read to learn
// whether it still lives.
//
// Rows are made only below what is open: a group or a member's row makes the rows of its
// members when it first opens, and until then holds one empty stand-in row when it has any
// (so that it shows it opens). A project of any size costs the rows the user opens.
//
// Rows change without a repaint; the bar repaints once, 500 ms after the last change of a
// burst (the main frame's timer controller), so that a project's hand-over of thousands of
// members paints once.
//
// The window is also the receiver of the code model's hand-overs from its parse threads: each
// arrives as a posted message (1525 to 1529) whose call the window runs on the user-interface
// thread.
//
// User-interface thread only.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IBarWnd.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/TreeCtrl/ScTreeCtrl.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class CPhpCodeStructure;
class ICodeStructure;
class ISynRegion;
class CBarTreeCtrl;

// A row of the bar: a group (no member) or a member of the code model's PHP tree.
struct SClassViewRow
{
    using CNode = CCodeStructureTree<CPhpMember>::node;

    std::wstring sText;
    int nImage = 0;
    CNode* pMember = nullptr;
    // The rows of its members are made (it was opened once).
    bool bFilled = false;

    // The rows are placed by the bar itself (CompareMembers); the tree type asks for an order.
    bool operator<(const SClassViewRow& row) const;
};

class CClassViewAdapter : public BaseAdapter<SClassViewRow>
{
public:
    void Bind(CBarTreeCtrl* pBar) { m_pBar = pBar; }

    std::vector<std::wstring> GetColumnTexts(const SClassViewRow& row) override { return {row.sText}; }
    SClassViewRow MakeItem(std::vector<std::wstring>) override { return {}; }
    Win::HICON GetIcon(bool bExpanded, const SClassViewRow& row) override;
    // A double-click jumps (members) or does nothing (groups); it never opens or closes a row.
    bool ExpandsOnDblClick(const SClassViewRow&) override { return false; }
    void OnDblClick(const SClassViewRow& row, int nColumn) override;
    bool OnKey(iterator node, unsigned nKey) override;

private:
    CBarTreeCtrl* m_pBar = nullptr;
};

class CBarTreeCtrl : public Win::CWnd,
                     public QM::SDK::IBarWnd,
                     public QM::Base::ITimerHandler,
                     public boost::signals2::trackable
{
public:
    using CNode = SClassViewRow::CNode;
    using TModel = sigtree<SClassViewRow>;
    using TControl = CscTreeCtrl<SClassViewRow, CClassViewAdapter>;
    using HTREEITEM = TModel::node_type*;

    // The control identifier of the tree's window.
    static constexpr Win::UINT kControlId = 15000;
    // The hand-overs of the code model's parse threads.
    static constexpr Win::UINT kFirstHandOver = 1525;
    static constexpr Win::UINT kLastHandOver = 1529;

    // Only remembers the regions: nothing is made before the window.
    explicit CBarTreeCtrl(CDefRegions* pRegions);
    ~CBarTreeCtrl() override;

    // Once, from the component's initialisation: connects the main frame's end and the PHP
    // member tree's five signals, and the code model's drop and replace of the project's
    // members.
    virtual void Init(QM::SDK::IApplication* pApplication, ICodeStructure* pCodeStructure);
    // Cuts the member tree's connections (the main frame is going).
    void DisconnectAll();

    // IBarWnd. Release destroys the window only: the parser component owns the object.
    void Release() override;
    using Win::CWnd::Create;
    // The window, its images, the four groups and the members the code model holds already.
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // ITimerHandler: the one repaint after a burst of changes.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 500; }
    std::wstring GetName() override { return L"BarTreeCtrl"; }

    // The member tree's changes.
    virtual HTREEITEM InsertMember(CNode* it);
    virtual void RemoveMember(CNode* it);
    virtual void AddMemberSorted(CNode* it);
    virtual void AddMember(CNode* it);
    virtual void AddMembers(std::vector<CNode*> aNodes);
    void ResortParents(std::vector<CNode*>& aNodes);
    // Every member row goes and the groups are made again.
    void Reset();

    // Jumps to the member's declaration; several declarations are offered in the
    // "Resolve Ambiguity" dialog. Nothing for a group or a null row.
    virtual void GoToItem(HTREEITEM hItem);
    // Owner names and the member's joined by "::"; empty for a group and a null row.
    std::wstring GetItemPath(HTREEITEM hItem) const;

    // The order of member rows among their siblings: the code model's sibling order (region
    // identifier, name, region key), with members of no region after all others, and a last
    // step on the records' identities, so that two distinct rows never compare equal. Null
    // (a group) goes first. < 0, 0 (the same record only) or > 0.
    static int CompareMembers(const CNode* a, const CNode* b);

    // What tests and the frame look at.
    TModel& Model() { return m_model; }
    TControl& Control() { return m_control; }
    HTREEITEM GetItemOf(const CNode* pNode) const;
    HTREEITEM GetGroup(const ISynRegion* pKind) const;
    // An empty row that stands for the members of a closed row not made yet.
    static bool IsStandIn(const SClassViewRow& row) { return !row.pMember && row.sText.empty(); }
    // The rows made, stand-ins included.
    std::size_t GetRowCount() const;
    // The image index of a kind region; 0 for a region without an image of its own.
    int ImageOf(const ISynRegion* pKind) const;
    Win::HICON GetImage(int nImage) const;
    bool IsRepaintPending() const { return m_bHeld; }
    // The code model's hand-over calls, run from the window's messages.
    struct SHandOver
    {
        std::function<void()> fnRun;
    };
    // Queues a hand-over for the window; false when there is no window (the caller then runs
    // it another way). Any thread.
    static bool PostHandOver(Win::HWND hWnd, Win::UINT nMessage, std::function<void()> fnRun);

    bool PreTranslateMessage(Win::MSG* pMsg) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    using Win::CWnd::OnTimer;
    virtual void BuildImageList();
    virtual void FillGroups();
    void OnSetFocus(Win::CWnd* pOldWnd) override;
    void OnDestroy() override;

private:
    // The parent row of a member's row; null when the member is not shown.
    HTREEITEM ParentItemOf(CNode* it) const;
    // A member row among the parent's children at its place (bSorted), or last.
    HTREEITEM NewRow(HTREEITEM hParent, CNode* it, bool bSorted);
    void SortChildren(HTREEITEM hParent);
    // Holds the repaint back until the timer; every change calls it.
    void Changed(bool bRestartTimer);
    // The members of the code model's tree below pFrom that have a place in the bar.
    void Mirror(CNode* pFrom);
    // A row not opened yet holds a stand-in while members wait below it.
    void SetStandIn(HTREEITEM hRow, bool bNeeded);
    // A row about to open for the first time: the rows of its members are made.
    void OnExpanding(TModel::iterator row, int nColumn, int nMode);
    void ForgetSubtree(CNode* it);
    // Every row goes, the groups too.
    void ClearRows();
    QM::Base::ITimerController* Timers() const;
    // The repaint timer taken off the frame's controller, if it is on it.
    void StopTimer();
    // Ends the redraw hold a burst of changes took; false when none was held.
    bool ReleaseRedraw();
    void OnLButtonDownInTree(int x, int y);

    CDefRegions* m_pDefRegions;
    QM::SDK::IApplication* m_pApplication = nullptr;
    ICodeStructure* m_pCodeStructure = nullptr;
    CCodeStructureTree<CPhpMember>* m_pTree = nullptr;
    TModel m_model;
    TControl m_control;
    std::vector<Win::HICON> m_aImages;
    std::map<const ISynRegion*, int> m_mapImages;
    std::map<const ISynRegion*, HTREEITEM> m_mapGroups;
    std::unordered_map<const CNode*, HTREEITEM> m_mapItems;
    // Parents whose children were appended without sorting.
    std::unordered_set<HTREEITEM> m_unsorted;
    std::vector<boost::signals2::connection> m_aConnections;
    std::vector<boost::signals2::scoped_connection> m_aOwnConnections;
    bool m_bHeld = false;
    bool m_bTimerAdded = false;
};

} // namespace QM::SyntaxParser
