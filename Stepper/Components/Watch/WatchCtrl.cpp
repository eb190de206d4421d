#include "Stepper/Components/Watch/WatchCtrl.h"

#include "Stepper/Components/VarKit/VariableWindow.h"
#include "Stepper/Components/Watch/WatchCommands.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

#include "Interface/SDK/IMenu.h"
#include "Win/Gui/Clipboard.h"

#include <boost/bind/bind.hpp>

namespace QM::Stepper
{

namespace
{

using iterator = CVariableSigTree::iterator;

// The record a watch starts as: the name, "Item not found", no type and no identifiers.
CPhpVariable NewWatch(const std::wstring& sName)
{
    CPhpVariable v;
    v.m_sName = sName;
    return v;
}

// Keeps the flag up for a scope: evaluations started by the trees' own signals meanwhile return
// at once.
class CBusy
{
public:
    explicit CBusy(int& nBusy) : m_nBusy(nBusy) { m_nBusy = 1; }
    ~CBusy() { m_nBusy = 0; }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    int& m_nBusy;
};

// The additions of a comparison stand together by parent: each run goes into its parent's
// children at once, with the subtrees, which is linear where one sorted insertion after another
// is quadratic for an array of 100,000 elements.
void InsertAdditions(CVariableSigTree& target, const SVariableTreeChanges& changes, bool bTopLevelToo)
{
    for (std::size_t i = 0; i < changes.m_aAdded.size();)
    {
        const iterator parent = changes.m_aAdded[i].second;
        std::vector<tree<CPhpVariable>::iterator> aRun;
        for (; i < changes.m_aAdded.size() && changes.m_aAdded[i].second == parent; ++i)
            aRun.push_back(changes.m_aAdded[i].first);
        if (parent.node || bTopLevelToo)
            InsertSortedCopies(target, parent, std::move(aRun));
    }
}

} // namespace

// --- References -----------------------------------------------------------------

CWatchSeraitedVarsManager::iterator CWatchSeraitedVarsManager::FindTwin(iterator watchItem) const
{
    return m_pTree && watchItem.node ? CSeraitedVarsManager::FindTwin(*m_pTree, watchItem) : iterator();
}

void CWatchSeraitedVarsManager::ExpandReference(iterator watchItem)
{
    if (!watchItem.node || watchItem->m_nReference != 1)
        return;
    if (const iterator twin = FindTwin(watchItem); twin.node)
        CSeraitedVarsManager::ExpandReference(twin);
}

void CWatchSeraitedVarsManager::ReexpandReferences()
{
    if (!m_pControl || !m_pWatch)
        return;
    // The list's open items, taken from the watch list itself in pre-order: each one is there.
    for (const iterator& item : m_pControl->GetExpandedNodes())
        if (item->m_nReference == 1)
            if (const iterator twin = FindTwin(item); twin.node)
                CSeraitedVarsManager::ExpandReference(twin);
}

void CWatchSeraitedVarsManager::FillWatchedReferences()
{
    if (!m_pWatch)
        return;
    for (iterator watch = m_pWatch->first_of(iterator()); watch.node; watch = tree<CPhpVariable>::next_sibling(watch))
        if (const iterator twin = FindTwin(watch); twin.node && twin->m_nReference == 1)
            CSeraitedVarsManager::ExpandReference(twin);
}

// --- The window -----------------------------------------------------------------

CWatchCtrl::CWatchCtrl(CVariablesSaxParser* pParser) : m_references(pParser), m_pParser(pParser) {}

CWatchCtrl::~CWatchCtrl()
{
    m_aConnections.clear();
    if (IsWindow())
        DestroyWindow();
    // The tree list goes before the watch list it shows.
    m_control.GetWnd().DestroyWindow();
    for (Win::HICON hIcon : m_aIcons)
        if (hIcon)
            Win::DestroyIcon(hIcon);
    m_nValid = kReleased;
}

void CWatchCtrl::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CWatchCtrl::Create(Win::CWnd* pParent)
{
    // A window made again starts with a new watch list, made by the creation.
    m_aConnections.clear();
    // The list forgets the old watches' rows and its selection among them first.
    if (m_pWatch)
        m_pWatch->Clear();
    if (m_control.GetWnd().IsWindow())
        m_control.GetWnd().DestroyWindow();
    m_control.SetTree(nullptr, {});
    m_pWatch.reset();
    return CWnd::Create(pParent, 0, Win::RECT{}, Win::WS_CHILD | Win::WS_VISIBLE, L"Watch") ? 1 : 0;
}

void CWatchCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    FitTreeCtrl(m_control, nRight - nLeft, nBottom - nTop);
}

int CWatchCtrl::OnCreate()
{
    const std::vector<std::wstring> aCaptions{L"Name", L"Value", L"Type"};
    m_pWatch = std::make_unique<CVariableSigTree>();
    if (!m_control.Create(m_pWatch.get(), aCaptions, kWatchTreeFlags, Win::WS_CHILD | Win::WS_VISIBLE, Win::RECT{},
                          this))
        return 0;
    // Only the Name cell takes typing (the list allows it for top-level items); the other two
    // open read-only.
    m_control.Column(1).bEditable = false;
    m_control.Column(2).bEditable = false;
    namespace ph = boost::placeholders;
    m_aConnections.emplace_back(m_pWatch->sigInserted.connect([this](iterator) { Evaluate(); }));
    m_aConnections.emplace_back(m_pWatch->sigChanged.connect([this](iterator item) { OnItemReplaced(item); }));
    m_nBusy = 0;
    m_references.SetTree(&m_variables);
    m_references.SetControl(&m_control);
    m_references.SetWatchList(m_pWatch.get());
    m_aConnections.emplace_back(
        m_control.m_sigExpanding.connect(boost::bind(&CWatchCtrl::OnItemExpanded, this, ph::_1, ph::_2, ph::_3)));
    return 0;
}

void CWatchCtrl::OnSize(Win::UINT, int cx, int cy)
{
    FitTreeCtrl(m_control, cx, cy);
}

void CWatchCtrl::OnSetFocus(Win::CWnd*)
{
    FocusTreeCtrl(m_control);
}

void CWatchCtrl::Refresh()
{
    m_control.ComputeColumnWidths();
    m_control.Invalidate();
}

// --- Evaluation -----------------------------------------------------------------

void CWatchCtrl::Evaluate()
{
    if (m_nBusy || !m_pWatch)
        return;
    const CBusy busy(m_nBusy);
    // One layout and paint at the end instead of one for each of thousands of members.
    m_control.SetRedraw(false);
    m_references.FillWatchedReferences();
    const SVariableTreeChanges changes = CompareSortedTrees(*m_pWatch, m_variables);
    // A watch keeps its last value when its variable is gone; a member that went goes.
    for (const iterator& gone : changes.m_aRemoved)
        if (tree<CPhpVariable>::parent(gone).node)
            m_pWatch->Erase(gone);
    for (const auto& [watch, variable] : changes.m_aMatched)
    {
        watch->m_nReferencedId = variable->m_nReferencedId;
        const bool bChanged = watch->m_sValue != variable->m_sValue;
        if (bChanged)
            *watch = *variable;
        if (m_control.HasState(watch.node))
            m_control.SetNodeColor(watch, bChanged ? kChanged : kUnchanged);
    }
    // The watch list holds only what the user watches: new top-level variables stay out.
    InsertAdditions(*m_pWatch, changes, false);
    m_control.SetRedraw(true);
}

void CWatchCtrl::ApplyToCopy(const SVariableTreeChanges& changes)
{
    for (const iterator& gone : changes.m_aRemoved)
        m_variables.Erase(gone);
    for (const auto& [copy, variable] : changes.m_aMatched)
    {
        copy->m_nReferencedId = variable->m_nReferencedId;
        if (copy->m_sValue != variable->m_sValue)
            *copy = *variable;
    }
    InsertAdditions(m_variables, changes, true);
    m_references.ReexpandReferences();
}

void CWatchCtrl::ShowVariables(const tree<CPhpVariable>* pVariables)
{
    if (!m_pWatch)
        return;
    {
        const CBusy busy(m_nBusy);
        if (!pVariables)
        {
            // A report without frames: the watches go too.
            m_pWatch->Clear();
            m_variables.Clear();
            Refresh();
            return;
        }
        ApplyToCopy(CompareSortedTrees(m_variables, *pVariables));
    }
    Evaluate();
    Refresh();
}

void CWatchCtrl::Clear()
{
    m_variables.Clear();
    Evaluate();
    Refresh();
}

void CWatchCtrl::AddWatch(const std::wstring& sExpression)
{
    if (!m_pWatch)
        return;
    m_pWatch->AppendSorted(iterator(), NewWatch(sExpression));
    Evaluate();
    // A name being typed in the list meanwhile is dropped, as the new watch takes the focus.
    if (m_control.GetEditor())
        m_control.EndEdit(false);
    Refresh();
}

void CWatchCtrl::OnItemReplaced(iterator item)
{
    if (!item.node)
        return;
    // The members of the old name go; the list forgets their rows with them.
    while (tree<CPhpVariable>::first_child(item).node)
        m_pWatch->Erase(tree<CPhpVariable>::first_child(item));
    item->m_sValue = CPhpVariable().m_sValue;
    item->m_sType.clear();
    // The new name's place among the watches: the comparison walks them in their order, and a
    // watch left at its old name's place would not meet its variable.
    iterator before = m_pWatch->first_of(tree<CPhpVariable>::parent(item));
    while (before.node && (before == item || !(*item < *before)))
        before = tree<CPhpVariable>::next_sibling(before);
    m_pWatch->move_before(item, before);
    Evaluate();
    Refresh();
}

void CWatchCtrl::OnItemExpanded(iterator item, int, int)
{
    if (!item.node || item->m_nReference != 1)
        return;
    m_references.ExpandReference(item);
    Evaluate();
}

void CWatchCtrl::PasteWatch()
{
    const std::optional<std::wstring> sText = Win::GetClipboardText();
    if (!sText)
        return;
    AddWatch(*sText);
}

// --- Context menu ---------------------------------------------------------------

void CWatchCtrl::InitContextMenu(QM::SDK::IContextMenuManager* pManager)
{
    if (!pManager)
        return;
    m_pContextMenu = pManager->CreateContextMenu(0);
    if (!m_pContextMenu)
        return;
    if (!m_images.IsCreated())
        m_images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 4);
    if (m_aIcons.empty())
        for (const Win::UINT nBitmap : {IDB_COPY, IDB_REMOVE, IDB_PASTE})
        {
            Win::CBitmap bitmap;
            const int nIndex = bitmap.LoadBitmap(nBitmap, L"Stepper") ? m_images.Add(&bitmap, Win::RGB(255, 255, 255))
                                                                      : -1;
            m_aIcons.push_back(nIndex >= 0 ? m_images.ExtractIcon(nIndex) : nullptr);
        }
    auto pRoot = m_pContextMenu->GetItem({});
    pRoot->AddCommand(new CWatchCopyCmd(&m_control, m_aIcons[0]), -1, 0);
    pRoot->AddCommand(new CDeleteItemCmd(&m_control, m_aIcons[1]), -1, 0);
    pRoot->AddCommand(new CPasteCmd(this, m_aIcons[2]), -1, 0);
}

void CWatchCtrl::OnContextMenu(Win::CWnd*, Win::POINT pt)
{
    pt = SelectForContextMenu(m_control, pt);
    if (m_control.GetEditor())
        m_control.EndEdit(false);
    if (m_pContextMenu)
        m_pContextMenu->Show(pt.x, pt.y, -1, static_cast<Win::COLORREF>(-1));
}

// --- Commands -------------------------------------------------------------------

void CDeleteItemCmd::Execute(int)
{
    if (!m_pControl || !m_pControl->GetSelected().node)
        return;
    m_pControl->EraseSelected();
    m_pControl->ComputeColumnWidths();
    m_pControl->Invalidate();
}

void CDeleteItemCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pControl && m_pControl->GetSelected().node ? 1 : 0);
}

void CPasteCmd::Execute(int)
{
    if (m_pWatch)
        m_pWatch->PasteWatch();
}

void CPasteCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(Win::IsClipboardTextAvailable() ? 1 : 0);
}

} // namespace QM::Stepper
