#include "Synx/Components/ClassView/BarTreeCtrl.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"
#include "Win/Gui/MessageBox.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <memory>

namespace QM::SyntaxParser
{

namespace
{
namespace ph = boost::placeholders;

// The parent of the code model's top-level members.
bool IsTreeRoot(const CBarTreeCtrl::CNode* pNode)
{
    return pNode && !pNode->parent && !pNode->data.m_pRegion && pNode->data.m_sName == L"root";
}

int Sign(bool bAfter)
{
    return bAfter ? 1 : -1;
}
} // namespace

bool SClassViewRow::operator<(const SClassViewRow& row) const
{
    return CBarTreeCtrl::CompareMembers(pMember, row.pMember) < 0;
}

// CClassViewAdapter ------------------------------------------------------------------------------

Win::HICON CClassViewAdapter::GetIcon(bool, const SClassViewRow& row)
{
    return m_pBar ? m_pBar->GetImage(row.nImage) : nullptr;
}

void CClassViewAdapter::OnDblClick(const SClassViewRow& row, int)
{
    if (m_pBar && row.pMember)
        m_pBar->GoToItem(m_pBar->GetItemOf(row.pMember));
}

bool CClassViewAdapter::OnKey(iterator node, unsigned nKey)
{
    if (nKey != Win::VK_RETURN || !m_pBar)
        return false;
    m_pBar->GoToItem(node.node);
    return true;
}

// CBarTreeCtrl -----------------------------------------------------------------------------------

CBarTreeCtrl::CBarTreeCtrl(CDefRegions* pRegions) : m_pDefRegions(pRegions)
{
    m_control.GetAdapter().Bind(this);
    m_aOwnConnections.emplace_back(m_control.m_sigExpanding.connect(
        boost::bind(&CBarTreeCtrl::OnExpanding, this, ph::_1, ph::_2, ph::_3)));
}

CBarTreeCtrl::~CBarTreeCtrl()
{
    DisconnectAll();
    m_aOwnConnections.clear();
    if (IsWindow())
        DestroyWindow();
}

void CBarTreeCtrl::Init(QM::SDK::IApplication* pApplication, ICodeStructure* pCodeStructure)
{
    if (m_pCodeStructure || !pCodeStructure)
        return;
    m_pApplication = pApplication;
    m_pCodeStructure = pCodeStructure;
    m_pTree = pCodeStructure->GetPhpTree();
    try
    {
        if (QM::SDK::IMainFrame* pFrame = pApplication ? pApplication->GetMainFrame() : nullptr)
            m_aOwnConnections.emplace_back(
                pFrame->sigMainFrameDestroyed.connect(boost::bind(&CBarTreeCtrl::DisconnectAll, this)));
    }
    catch (const QM::Base::CException&)
    {
        // A host without a frame: the connections end with the bar.
    }
    m_aConnections.push_back(m_pTree->sigMemberErased.connect(boost::bind(&CBarTreeCtrl::RemoveMember, this, ph::_1)));
    m_aConnections.push_back(
        m_pTree->sigMemberAdded.connect(boost::bind(&CBarTreeCtrl::AddMemberSorted, this, ph::_1)));
    m_aConnections.push_back(m_pTree->sigMemberInserted.connect(boost::bind(&CBarTreeCtrl::AddMember, this, ph::_1)));
    m_aConnections.push_back(m_pTree->sigMembersAdded.connect(boost::bind(&CBarTreeCtrl::AddMembers, this, ph::_1)));
    m_aConnections.push_back(
        m_pTree->sigMembersChanged.connect(boost::bind(&CBarTreeCtrl::ResortParents, this, ph::_1)));
    // Both fire before the project's members go: the rows go first.
    m_aOwnConnections.emplace_back(
        pCodeStructure->sigProjectMembersDropped.connect(boost::bind(&CBarTreeCtrl::Reset, this)));
    if (auto* pPhp = dynamic_cast<CPhpCodeStructure*>(pCodeStructure))
        m_aOwnConnections.emplace_back(
            pPhp->sigProjectMembersReplaced.connect(boost::bind(&CBarTreeCtrl::Reset, this)));
}

void CBarTreeCtrl::DisconnectAll()
{
    for (boost::signals2::connection& connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    // The frame is going, and its timer controller with it.
    StopTimer();
}

// --- the window --------------------------------------------------------------------------------

void CBarTreeCtrl::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CBarTreeCtrl::Create(Win::CWnd* pParent)
{
    if (IsWindow())
        return 1;
    if (!CWnd::Create(pParent, 0, Win::RECT{0, 0, 0, 0}, Win::WS_CHILD | Win::WS_VISIBLE, L"Class View"))
        return 0;
    if (!m_control.Create(&m_model, {L""}, TCF_ICONS | TCF_NOHEADER | TCF_GREYBOXES, Win::WS_CHILD | Win::WS_VISIBLE,
                          Win::RECT{0, 0, 0, 0}, this))
        return 0;
    m_control.GetWnd().SetDlgCtrlID(kControlId);
    // After the control's own handling: a click beside every row clears the selection, and one
    // on a row's expand box selects the row too.
    m_aOwnConnections.emplace_back(
        m_control.GetWnd().sigLButtonDown.connect(boost::bind(&CBarTreeCtrl::OnLButtonDownInTree, this, ph::_1, ph::_2)));
    ClearRows();
    BuildImageList();
    FillGroups();
    // Members the code model took before the window existed (a project opened at start).
    if (m_pTree)
    {
        std::lock_guard lock(m_pTree->m_cs);
        Mirror(m_pTree->GetRoot());
    }
    if (auto* pPhp = dynamic_cast<CPhpCodeStructure*>(m_pCodeStructure))
    {
        const Win::HWND hWnd = GetSafeHwnd();
        pPhp->SetHandOverReceiver([hWnd](unsigned nMessage, std::function<void()> fnRun)
                                  { return PostHandOver(hWnd, nMessage, std::move(fnRun)); });
    }
    return 1;
}

void CBarTreeCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    const Win::RECT rc = GetClientRect();
    m_control.Move(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    m_control.Redraw();
}

void CBarTreeCtrl::OnSetFocus(Win::CWnd*)
{
    if (m_control.GetWnd().IsWindow())
        m_control.GetWnd().SetFocus();
}

void CBarTreeCtrl::OnDestroy()
{
    // Hand-overs still queued for the window run all the same, in their order, once it is gone.
    if (auto* pPhp = dynamic_cast<CPhpCodeStructure*>(m_pCodeStructure))
        pPhp->SetHandOverReceiver({});
    for (const Win::MSG& msg : Win::RemovePendingMessages(GetSafeHwnd(), kFirstHandOver, kLastHandOver))
    {
        std::unique_ptr<SHandOver> pHandOver(reinterpret_cast<SHandOver*>(msg.lParam));
        if (pHandOver && pHandOver->fnRun)
            Win::PostToUIThread(std::move(pHandOver->fnRun));
    }
    StopTimer();
    ReleaseRedraw();
    // Without a window the bar holds no rows: none can keep a node the model erases meanwhile.
    ClearRows();
    CWnd::OnDestroy();
}

bool CBarTreeCtrl::PostHandOver(Win::HWND hWnd, Win::UINT nMessage, std::function<void()> fnRun)
{
    if (nMessage < kFirstHandOver || nMessage > kLastHandOver)
        return false;
    auto pHandOver = std::make_unique<SHandOver>(SHandOver{std::move(fnRun)});
    if (!Win::PostMessage(hWnd, nMessage, 0, reinterpret_cast<Win::LPARAM>(pHandOver.get())))
        return false;
    pHandOver.release();
    return true;
}

Win::LRESULT CBarTreeCtrl::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message >= kFirstHandOver && message <= kLastHandOver)
    {
        std::unique_ptr<SHandOver> pHandOver(reinterpret_cast<SHandOver*>(lParam));
        if (pHandOver && pHandOver->fnRun)
            pHandOver->fnRun();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CBarTreeCtrl::PreTranslateMessage(Win::MSG* pMsg)
{
    // Keys typed while the bar itself has the focus go to the tree (Enter jumps there).
    if (pMsg->message == Win::WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() && m_control.GetWnd().IsWindow())
    {
        m_control.OnKeyDown(static_cast<int>(pMsg->wParam));
        return true;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CBarTreeCtrl::OnLButtonDownInTree(int x, int y)
{
    int nColumn = 0;
    void* hHit = m_control.HitTest(Win::POINT{x, y}, &nColumn);
    if (hHit != m_control.GetSelectedHandle())
        m_control.SelectHandle(hHit);
}

QM::Base::ITimerController* CBarTreeCtrl::Timers() const
{
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
        return QM::Base::IsAlive(pFrame) ? pFrame->GetTimerController() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

// Called before each change: the control paints at every change it hears of unless held.
void CBarTreeCtrl::Changed(bool bRestartTimer)
{
    if (!m_bHeld)
    {
        m_bHeld = true;
        m_control.SetRedraw(false);
    }
    if (!bRestartTimer && m_bTimerAdded)
        return;
    if (QM::Base::ITimerController* pTimers = Timers())
        m_bTimerAdded = pTimers->AddTimer(this) != 0;
    if (!m_bTimerAdded)
        // No timer to wait for (no frame): the rows show at once.
        OnTimer();
}

void CBarTreeCtrl::OnTimer()
{
    StopTimer();
    if (!ReleaseRedraw())
        m_control.Invalidate();
}

void CBarTreeCtrl::StopTimer()
{
    if (m_bTimerAdded)
        if (QM::Base::ITimerController* pTimers = Timers())
            pTimers->RemoveTimer(this);
    m_bTimerAdded = false;
}

bool CBarTreeCtrl::ReleaseRedraw()
{
    if (!m_bHeld)
        return false;
    m_bHeld = false;
    // Lays the rows out and paints once.
    m_control.SetRedraw(true);
    return true;
}

// --- images and groups ---------------------------------------------------------------------------

void CBarTreeCtrl::BuildImageList()
{
    m_aImages.clear();
    m_mapImages.clear();
    if (!m_pDefRegions || !m_pDefRegions->m_pPhp)
        return;
    const SPhpRegions& php = *m_pDefRegions->m_pPhp;
    for (ISynRegion* pKind : {php.m_pVar->m_pName, php.m_pFunction->m_pName, php.m_pClass->m_pName,
                              php.m_pInterface->m_pName, php.m_pGlobal->m_pVarName, php.m_pGlobal->m_pFuncName,
                              php.m_pGlobal->m_pBlock})
    {
        m_mapImages[pKind] = static_cast<int>(m_aImages.size());
        m_aImages.push_back(pKind ? pKind->GetIcon() : nullptr);
    }
}

int CBarTreeCtrl::ImageOf(const ISynRegion* pKind) const
{
    const auto it = m_mapImages.find(pKind);
    return it == m_mapImages.end() ? 0 : it->second;
}

Win::HICON CBarTreeCtrl::GetImage(int nImage) const
{
    return nImage >= 0 && std::size_t(nImage) < m_aImages.size() ? m_aImages[std::size_t(nImage)] : nullptr;
}

void CBarTreeCtrl::FillGroups()
{
    m_mapGroups.clear();
    if (!m_pDefRegions || !m_pDefRegions->m_pPhp)
        return;
    const SPhpRegions& php = *m_pDefRegions->m_pPhp;
    const std::pair<ISynRegion*, const wchar_t*> aGroups[] = {{php.m_pVar->m_pName, L"Variables"},
                                                              {php.m_pFunction->m_pName, L"Functions"},
                                                              {php.m_pClass->m_pName, L"Classes"},
                                                              {php.m_pInterface->m_pName, L"Interfaces"}};
    for (const auto& [pKind, szCaption] : aGroups)
    {
        TModel::iterator it = m_model.insert(TModel::iterator(), TModel::iterator(),
                                             SClassViewRow{szCaption, ImageOf(pKind), nullptr});
        m_model.sigInserted(it);
        m_mapGroups[pKind] = it.node;
    }
}

CBarTreeCtrl::HTREEITEM CBarTreeCtrl::GetGroup(const ISynRegion* pKind) const
{
    const auto it = m_mapGroups.find(pKind);
    return it == m_mapGroups.end() ? nullptr : it->second;
}

CBarTreeCtrl::HTREEITEM CBarTreeCtrl::GetItemOf(const CNode* pNode) const
{
    const auto it = m_mapItems.find(pNode);
    return it == m_mapItems.end() ? nullptr : it->second;
}

// --- the order -----------------------------------------------------------------------------------

int CBarTreeCtrl::CompareMembers(const CNode* a, const CNode* b)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return a ? 1 : -1;
    const CPhpMember& ma = a->data;
    const CPhpMember& mb = b->data;
    if (!ma.m_pRegion || !mb.m_pRegion)
    {
        if (ma.m_pRegion || mb.m_pRegion)
            return Sign(!ma.m_pRegion);
        if (const int nNames = CompareNodeNames(ma.m_sName, mb.m_sName))
            return nNames;
    }
    else if (SortsAfter(ma.m_pRegion, ma.m_sName, mb.m_pRegion, mb.m_sName))
        return 1;
    else if (SortsAfter(mb.m_pRegion, mb.m_sName, ma.m_pRegion, ma.m_sName))
        return -1;
    // Equal by the shared order: distinct regions of one key, or two nodes of one region and
    // name (never siblings in the code model); their identities still order them.
    if (ma.m_pRegion != mb.m_pRegion)
        return Sign(std::less<const ISynRegion*>()(mb.m_pRegion, ma.m_pRegion));
    return Sign(std::less<const CNode*>()(b, a));
}

void CBarTreeCtrl::SortChildren(HTREEITEM hParent)
{
    m_unsorted.erase(hParent);
    std::vector<HTREEITEM> aChildren;
    for (HTREEITEM c = hParent ? hParent->first_child : m_model.begin().node; c; c = c->next_sibling)
        aChildren.push_back(c);
    if (std::is_sorted(aChildren.begin(), aChildren.end(), [](HTREEITEM a, HTREEITEM b)
                       { return CompareMembers(a->data.pMember, b->data.pMember) < 0; }))
        return;
    std::sort(aChildren.begin(), aChildren.end(),
              [](HTREEITEM a, HTREEITEM b) { return CompareMembers(a->data.pMember, b->data.pMember) < 0; });
    for (HTREEITEM c : aChildren)
        m_model.move_before(TModel::iterator(c), TModel::iterator());
}

// --- the members -----------------------------------------------------------------------------------

CBarTreeCtrl::HTREEITEM CBarTreeCtrl::ParentItemOf(CNode* it) const
{
    CNode* pParent = it->parent;
    if (!pParent)
        return nullptr;
    if (IsTreeRoot(pParent))
        return GetGroup(it->data.m_pRegion);
    // A member inside a container that is not shown ("__GLOBAL__", "__LIBRARY__") has none.
    return GetItemOf(pParent);
}

CBarTreeCtrl::HTREEITEM CBarTreeCtrl::NewRow(HTREEITEM hParent, CNode* it, bool bSorted)
{
    // Members mostly come in the code model's own order, which is the rows' order too: the
    // place is looked for from the end.
    HTREEITEM hBefore = nullptr;
    if (bSorted && !m_unsorted.count(hParent))
        for (HTREEITEM c = hParent->last_child; c && CompareMembers(c->data.pMember, it) > 0; c = c->prev_sibling)
            hBefore = c;
    else if (!bSorted)
        m_unsorted.insert(hParent);
    TModel::iterator row = m_model.insert(TModel::iterator(hParent), TModel::iterator(hBefore),
                                          SClassViewRow{it->data.m_sName, ImageOf(it->data.m_pRegion), it});
    m_mapItems[it] = row.node;
    m_model.sigInserted(row);
    if (it->first_child)
        SetStandIn(row.node, true);
    if (bSorted && m_unsorted.count(hParent))
        SortChildren(hParent);
    return row.node;
}

void CBarTreeCtrl::SetStandIn(HTREEITEM hRow, bool bNeeded)
{
    HTREEITEM hFirst = hRow->first_child;
    const bool bHas = hFirst && IsStandIn(hFirst->data);
    if (bHas && !bNeeded)
        m_model.Erase(TModel::iterator(hFirst));
    else if (!bHas && bNeeded && !hFirst)
        m_model.Append(TModel::iterator(hRow), SClassViewRow{});
}

std::size_t CBarTreeCtrl::GetRowCount() const
{
    std::size_t n = 0;
    for (TModel::iterator it = m_model.begin(); it.node; ++it)
        ++n;
    return n;
}

void CBarTreeCtrl::OnExpanding(TModel::iterator row, int, int nMode)
{
    if (!row.node || row->bFilled || nMode == 1 || (nMode == 0 && m_control.IsExpanded(row)))
        return;
    row->bFilled = true;
    SetStandIn(row.node, false);
    if (!m_pTree)
        return;
    // Made straight away (the row is opening before the user's eyes), in order.
    std::lock_guard lock(m_pTree->m_cs);
    if (CNode* pMember = row->pMember)
    {
        for (CNode* c = pMember->first_child; c; c = c->next_sibling)
            if (!GetItemOf(c))
                NewRow(row.node, c, false);
    }
    else if (CNode* pRoot = m_pTree->GetRoot())
    {
        for (CNode* c = pRoot->first_child; c; c = c->next_sibling)
            if (!GetItemOf(c) && ParentItemOf(c) == row.node)
                NewRow(row.node, c, false);
    }
    SortChildren(row.node);
}

CBarTreeCtrl::HTREEITEM CBarTreeCtrl::InsertMember(CNode* it)
{
    if (!it)
        return nullptr;
    // The code model announces a file's new members one by one and then as a list: a member
    // keeps the one row it has.
    if (HTREEITEM hItem = GetItemOf(it))
        return hItem;
    HTREEITEM hParent = ParentItemOf(it);
    if (!hParent)
        return nullptr;
    // Below a row not opened yet only its stand-in shows that there is something.
    if (!hParent->data.bFilled)
    {
        if (!hParent->first_child)
        {
            Changed(false);
            SetStandIn(hParent, true);
        }
        return nullptr;
    }
    Changed(false);
    return NewRow(hParent, it, false);
}

void CBarTreeCtrl::AddMemberSorted(CNode* it)
{
    if (!it || GetItemOf(it))
        return;
    if (HTREEITEM hParent = ParentItemOf(it))
    {
        Changed(true);
        if (hParent->data.bFilled)
            NewRow(hParent, it, true);
        else
            SetStandIn(hParent, true);
    }
}

void CBarTreeCtrl::AddMember(CNode* it)
{
    InsertMember(it);
}

void CBarTreeCtrl::AddMembers(std::vector<CNode*> aNodes)
{
    if (aNodes.empty() || !aNodes.front()->parent)
        return;
    std::unordered_set<HTREEITEM> parents;
    for (CNode* it : aNodes)
        if (HTREEITEM hItem = InsertMember(it))
            parents.insert(hItem->parent);
    for (HTREEITEM hParent : parents)
        if (hParent && m_unsorted.count(hParent))
            SortChildren(hParent);
}

void CBarTreeCtrl::ResortParents(std::vector<CNode*>& aNodes)
{
    std::vector<HTREEITEM> aParents;
    for (CNode* it : aNodes)
    {
        HTREEITEM hItem = it ? GetItemOf(it) : nullptr;
        if (hItem && hItem->parent && std::find(aParents.begin(), aParents.end(), hItem->parent) == aParents.end())
            aParents.push_back(hItem->parent);
    }
    if (aParents.empty())
        return;
    Changed(false);
    for (HTREEITEM hParent : aParents)
        SortChildren(hParent);
}

void CBarTreeCtrl::ForgetSubtree(CNode* it)
{
    m_mapItems.erase(it);
    for (CNode* c = it->first_child; c; c = c->next_sibling)
        ForgetSubtree(c);
}

void CBarTreeCtrl::RemoveMember(CNode* it)
{
    if (!it)
        return;
    HTREEITEM hItem = GetItemOf(it);
    if (!hItem)
    {
        // Only members with a row can hold rows below them, and the top-level members' parent.
        if (IsTreeRoot(it))
            for (CNode* c = it->first_child; c; c = c->next_sibling)
                RemoveMember(c);
        return;
    }
    Changed(false);
    ForgetSubtree(it);
    for (TModel::iterator row(hItem), end(TModel::iterator::SkipChildren(hItem)); row.node != end.node; ++row)
        m_unsorted.erase(row.node);
    m_model.Erase(TModel::iterator(hItem));
}

void CBarTreeCtrl::ClearRows()
{
    m_mapItems.clear();
    m_unsorted.clear();
    m_mapGroups.clear();
    m_model.Clear();
}

void CBarTreeCtrl::Reset()
{
    // Before the window there are no rows (and no groups to take members).
    if (!IsWindow())
        return ClearRows();
    Changed(false);
    ClearRows();
    FillGroups();
}

void CBarTreeCtrl::Mirror(CNode* pFrom)
{
    for (CNode* c = pFrom->first_child; c; c = c->next_sibling)
        if (InsertMember(c))
            Mirror(c);
    if (HTREEITEM hItem = GetItemOf(pFrom))
        SortChildren(hItem);
    else if (IsTreeRoot(pFrom))
        for (const auto& [pKind, hGroup] : m_mapGroups)
            SortChildren(hGroup);
}

// --- the jump ----------------------------------------------------------------------------------------

std::wstring CBarTreeCtrl::GetItemPath(HTREEITEM hItem) const
{
    if (!hItem || !hItem->data.pMember)
        return {};
    const std::wstring sParent = GetItemPath(hItem->parent);
    return sParent.empty() ? hItem->data.pMember->data.m_sName : sParent + L"::" + hItem->data.pMember->data.m_sName;
}

void CBarTreeCtrl::GoToItem(HTREEITEM hItem)
{
    if (!hItem || !hItem->data.pMember)
        return;
    const CPhpMember& member = hItem->data.pMember->data;
    try
    {
        std::vector<SSymbolRef> aRefs;
        const std::wstring sPath = GetItemPath(hItem);
        for (const SMemberLocation& location : member.m_aLocations)
        {
            SSymbolRef& ref = aRefs.emplace_back();
            ref.name = member.m_sName;
            ref.qualifiedName = sPath;
            ref.file = location.file.str();
            ref.aPosition[0] = location.x1;
            ref.aPosition[1] = location.y1;
            ref.aPosition[2] = location.x2;
            ref.aPosition[3] = location.y2;
            ref.pKind = const_cast<ISynRegion*>(member.m_pRegion);
        }
        std::wstring sCurrent;
        try
        {
            if (QM::SDK::IView* pView = m_pApplication ? m_pApplication->GetActiveView() : nullptr)
                if (QM::SDK::IDocument* pDocument = pView->GetDocument())
                    sCurrent = pDocument->GetPathName();
        }
        catch (const std::exception&)
        {
            // No current document: nothing is preselected, the jump still goes.
        }
        Win::CWnd* pParent = nullptr;
        try
        {
            QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
            pParent = QM::Base::IsAlive(pFrame) ? pFrame->GetFrameWnd() : nullptr;
        }
        catch (const QM::Base::CException&)
        {
        }
        const std::wstring sName = member.m_sName;
        CResolveAmbiguityDlg(m_pApplication, &aRefs, sName, sCurrent, pParent);
    }
    catch (const QM::Base::CException& e)
    {
        Win::MessageBox(this, e.GetMessage(), {}, Win::MB_OK);
    }
    catch (...)
    {
        // Anything else leaves the bar as it was.
    }
}

} // namespace QM::SyntaxParser
