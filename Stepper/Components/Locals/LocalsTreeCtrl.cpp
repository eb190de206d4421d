#include "Stepper/Components/Locals/LocalsTreeCtrl.h"

#include "Stepper/Components/VarKit/VariableWindow.h"

#include "Interface/SDK/IMenu.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::Stepper
{

CLocalsTreeCtrl::CLocalsTreeCtrl(CVariablesSaxParser* pReader)
    : m_pShown(std::make_unique<CVariableSigTree>()), m_references(pReader), m_pReader(pReader)
{
}

CLocalsTreeCtrl::~CLocalsTreeCtrl()
{
    if (IsWindow())
        DestroyWindow();
    // The control goes before the tree it shows.
    m_control.GetWnd().DestroyWindow();
    if (m_hCopyIcon)
        Win::DestroyIcon(m_hCopyIcon);
    m_nValid = kReleased;
}

void CLocalsTreeCtrl::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CLocalsTreeCtrl::Create(Win::CWnd* pParent)
{
    return CWnd::Create(pParent, 0, Win::RECT{}, Win::WS_CHILD | Win::WS_VISIBLE, L"Locals") ? 1 : 0;
}

void CLocalsTreeCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    const Win::RECT rc = GetClientRect();
    FitTreeCtrl(m_control, rc.right - rc.left, rc.bottom - rc.top);
}

int CLocalsTreeCtrl::OnCreate()
{
    const std::vector<std::wstring> aCaptions{L"Name", L"Value", L"Type"};
    if (!m_control.Create(m_pShown.get(), aCaptions, kVariableTreeFlags, Win::WS_CHILD | Win::WS_VISIBLE, Win::RECT{},
                          this))
        return -1;
    m_references.SetTree(m_pShown.get());
    m_references.SetControl(&m_control);
    namespace ph = boost::placeholders;
    m_expanding = m_control.m_sigExpanding.connect(
        boost::bind(&CSeraitedVarsManager::OnItemExpanded, &m_references, ph::_1, ph::_2, ph::_3));
    return 0;
}

void CLocalsTreeCtrl::OnSize(Win::UINT, int cx, int cy)
{
    FitTreeCtrl(m_control, cx, cy);
}

void CLocalsTreeCtrl::OnSetFocus(Win::CWnd*)
{
    FocusTreeCtrl(m_control);
}

void CLocalsTreeCtrl::ShowVariables(const tree<CPhpVariable>* pVariables)
{
    if (!pVariables)
    {
        ClearVariables();
        return;
    }
    // One layout and paint at the end instead of one for each of thousands of rows.
    m_control.SetRedraw(false);
    // A reference row that is open compares its members too: the new stop's tree gets them
    // first (it gives a reference only its placeholder).
    const std::vector<CVariableSigTree::iterator> aOpen = m_control.GetExpandedNodes();
    CVariableTree next;
    if (std::any_of(aOpen.begin(), aOpen.end(), [](const auto& row) { return row->m_nReference == 1; }))
        next.CopyChildrenOf(*pVariables, tree<CPhpVariable>::iterator(), tree<CPhpVariable>::iterator());
    const bool bFilled = !next.empty() && m_references.FillOpenReferences(next);
    ApplyChanges(CompareSortedTrees(*m_pShown, bFilled ? next : *pVariables));
    m_control.SetRedraw(true);
}

void CLocalsTreeCtrl::ApplyChanges(const SVariableTreeChanges& changes)
{
    for (const auto& removed : changes.m_aRemoved)
        m_pShown->Erase(removed);
    for (const auto& [old, cur] : changes.m_aMatched)
    {
        old->m_nReferencedId = cur->m_nReferencedId;
        if (old->m_sValue != cur->m_sValue)
        {
            *old = *cur;
            m_control.SetNodeColor(old, kChanged);
        }
        else
            m_control.SetNodeColor(old, kUnchanged);
    }
    // The additions stand together by parent: each run is merged into its parent's rows at once.
    for (std::size_t i = 0; i < changes.m_aAdded.size();)
    {
        const CVariableSigTree::iterator parent = changes.m_aAdded[i].second;
        std::vector<tree<CPhpVariable>::iterator> aRun;
        for (; i < changes.m_aAdded.size() && changes.m_aAdded[i].second == parent; ++i)
            aRun.push_back(changes.m_aAdded[i].first);
        InsertSortedCopies(*m_pShown, parent, std::move(aRun),
                           [this](tree<CPhpVariable>::iterator source, CVariableSigTree::iterator copy) {
                               InsertChildren(source, copy);
                           });
    }
    m_references.ReexpandReferences();
}

void CLocalsTreeCtrl::InsertChildren(tree<CPhpVariable>::iterator source, CVariableSigTree::iterator target)
{
    InsertSortedCopies(*m_pShown, target, ChildrenOf(source));
}

void CLocalsTreeCtrl::ClearVariables()
{
    m_pShown->Clear();
    m_control.Invalidate();
}

void CLocalsTreeCtrl::CreateContextMenu(QM::SDK::IContextMenuManager* pManager)
{
    if (!pManager)
        return;
    m_pContextMenu = pManager->CreateContextMenu(0);
    if (!m_pContextMenu)
        return;
    if (!m_images.IsCreated())
        m_images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 4);
    Win::CBitmap copy;
    if (!m_hCopyIcon && copy.LoadBitmap(IDB_COPY, L"Stepper") && m_images.Add(&copy, Win::RGB(255, 255, 255)) == 0)
        m_hCopyIcon = m_images.ExtractIcon(0);
    m_pContextMenu->GetItem({})->AddCommand(new CCopyCmd(&m_control, m_hCopyIcon), -1, 0);
}

void CLocalsTreeCtrl::OnContextMenu(Win::CWnd*, Win::POINT pt)
{
    pt = SelectForContextMenu(m_control, pt);
    if (m_pContextMenu)
        m_pContextMenu->Show(pt.x, pt.y, -1, static_cast<Win::COLORREF>(-1));
}

} // namespace QM::Stepper
