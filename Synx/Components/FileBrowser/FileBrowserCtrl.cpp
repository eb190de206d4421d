#include "Synx/Components/FileBrowser/FileBrowserCtrl.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Synx/Components/FileBrowser/FileLinkText.h"
#include "Synx/Components/FileBrowser/GotoIncludeCmd.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"
#include "Synx/Parser/ReconcileSiblings.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <functional>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{

constexpr Win::UINT kOutlineBarId = 15000;
// Icons, no column header: one column of entries as a plain tree shows them.
constexpr unsigned kOutlineFlags = TCF_ICONS | TCF_NOHEADER;

int OutlineRegionId(const ISynRegion* pRegion)
{
    // Regions answer their identifier through a non-const call; asking changes nothing.
    return pRegion ? const_cast<ISynRegion*>(pRegion)->GetId() : 0;
}

std::wstring OutlineRegionKey(const ISynRegion* pRegion)
{
    return pRegion ? const_cast<ISynRegion*>(pRegion)->GetKey() : std::wstring();
}

// A selector written over several lines shows on one, and its handler renames the bar's copy of
// the record so: a record read again still has its line breaks and must count as the same.
// Asked twice in each comparison of a sort, so one plain pass: find_first_of looks each character
// up with a call of its own, and the sort of a large file's links after each parse, which holds
// the window, spent most of its time there.
bool HasLineBreaks(const std::wstring& s)
{
    return std::any_of(s.begin(), s.end(), [](wchar_t c) { return c == L'\r' || c == L'\n' || c == L'\t'; });
}

std::wstring OnOneLine(const std::wstring& s)
{
    std::wstring r = s;
    for (wchar_t& c : r)
        if (c == L'\r' || c == L'\n' || c == L'\t')
            c = L' ';
    return r;
}

int CompareRecordNames(const std::wstring& a, const std::wstring& b, bool bExact)
{
    if (HasLineBreaks(a) || HasLineBreaks(b))
        return CompareRecordNames(OnOneLine(a), OnOneLine(b), bExact);
    if (bExact)
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareNodeNames(a, b);
}

template <class T> int CompareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An entry or a fresh record, as the sibling merge sees it.
struct SMergedSibling
{
    const SSemanticTreeNode* pRecord;
    // The entry (old side) or the index of the placed record (fresh side).
    CFileBrowserCtrl::TItems::node_type* pRow = nullptr;
    std::size_t nPlaced = 0;
    friend bool operator==(const SMergedSibling& a, const SMergedSibling& b) { return SameRecord(*a.pRecord, *b.pRecord); }
    friend bool operator<(const SMergedSibling& a, const SMergedSibling& b)
    {
        return CompareRecords(a.pRecord, b.pRecord) < 0;
    }
};

bool RecordSortsBefore(const SSemanticTreeNode& a, const SSemanticTreeNode& b)
{
    return CompareRecords(&a, &b) < 0;
}

// The bar shows names and places only: the members' details would cost a large file dearly.
void CopyOutline(SSemanticTreeNode& to, const SSemanticTreeNode& from)
{
    to.m_sName.assign(from.m_sName);
    to.m_pRegion = from.m_pRegion;
    to.m_ptStart = from.m_ptStart;
    to.m_ptEnd = from.m_ptEnd;
    to.m_Data = from.m_Data;
    to.m_nExtra = from.m_nExtra;
    to.m_bSortByPos = from.m_bSortByPos;
}

SSemanticTreeNode OutlineOf(const SSemanticTreeNode& from)
{
    SSemanticTreeNode to;
    CopyOutline(to, from);
    return to;
}

bool IsShown(const STreeInsert& item)
{
    return !item.sText.empty() && item.hParent != 0 && item.hParent != kTreeRoot;
}

} // namespace

int CompareRecords(const SSemanticTreeNode* a, const SSemanticTreeNode* b)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return a ? 1 : -1;
    if (const int n = CompareValues(OutlineRegionId(a->m_pRegion), OutlineRegionId(b->m_pRegion)))
        return n;
    // Records kept in text order (a flag all records of a region share) come after the others.
    if (const int n = CompareValues(a->m_bSortByPos != 0, b->m_bSortByPos != 0))
        return n;
    if (a->m_bSortByPos)
    {
        if (const int n = CompareValues(a->m_ptStart, b->m_ptStart))
            return n;
    }
    else if (const int n = CompareRecordNames(a->m_sName, b->m_sName, false))
        return n;
    if (a->m_pRegion != b->m_pRegion)
    {
        if (const int n = CompareValues(OutlineRegionKey(a->m_pRegion), OutlineRegionKey(b->m_pRegion)))
            return n;
        // Two regions under one key: never among the default regions, but still one order.
        return std::less<const ISynRegion*>()(a->m_pRegion, b->m_pRegion) ? -1 : 1;
    }
    if (const int n = CompareValues(a->m_ptStart, b->m_ptStart))
        return n;
    if (const int n = CompareValues(a->m_ptEnd, b->m_ptEnd))
        return n;
    if (const int n = CompareValues(a->m_Data, b->m_Data))
        return n;
    return CompareRecordNames(a->m_sName, b->m_sName, true);
}

bool SameRecord(const SSemanticTreeNode& a, const SSemanticTreeNode& b)
{
    // Records kept in another order are other records: the order must tie only equal ones.
    return (a.m_bSortByPos != 0) == (b.m_bSortByPos != 0) && a.m_pRegion == b.m_pRegion && a.m_ptStart == b.m_ptStart && a.m_ptEnd == b.m_ptEnd &&
           a.m_Data == b.m_Data && CompareRecordNames(a.m_sName, b.m_sName, true) == 0;
}

// ---- The adapter -----------------------------------------------------------------------------

Win::HICON CFileBrowserAdapter::GetIcon(bool, const SBrowserItem& value)
{
    return m_pBar ? m_pBar->GetImage(value.nImage) : nullptr;
}

void CFileBrowserAdapter::OnDblClick(const SBrowserItem& value, int)
{
    // The control has opened or closed the entry already: right for a heading or a group; a
    // record's entry only shows its text, and keeps its state.
    const TTreeItem hItem = m_pBar && value.nRecord ? m_pBar->ItemOfRecord(value.nRecord) : 0;
    if (!hItem)
        return;
    const auto it = CFileBrowserCtrl::TItems::iterator(reinterpret_cast<CFileBrowserCtrl::TItems::node_type*>(hItem));
    if (it.node->first_child)
        m_pBar->Control().Expand(it, 0);
    m_pBar->GoToItem(hItem);
}

void CFileBrowserAdapter::OnContextMenu(const SBrowserItem&, int, int x, int y)
{
    // The control selects the entry under the pointer before it asks.
    if (m_pBar)
        m_pBar->OnItemContextMenu(m_pBar->GetSelectedItem(), x, y);
}

bool CFileBrowserAdapter::OnKey(iterator node, unsigned nKey)
{
    if (nKey != Win::VK_RETURN || !m_pBar || !node.node)
        return false;
    m_pBar->GoToItem(CFileBrowserCtrl::HandleOf(node));
    return true;
}

// ---- The bar ---------------------------------------------------------------------------------

CFileBrowserCtrl::CFileBrowserCtrl(CDefRegions* pDefRegions) : m_pDefRegions(pDefRegions)
{
    // Image 0 is no image: handlers give it to regions they have no picture for.
    m_aImages.push_back(nullptr);
    m_control.GetAdapter().Bind(this);
    m_control.SetTree(&m_items, {L"File"});
    namespace ph = boost::placeholders;
    m_connections.emplace_back(m_control.m_sigExpanding.connect(
        boost::bind(&CFileBrowserCtrl::OnExpanding, this, ph::_1, ph::_2, ph::_3)));
}

CFileBrowserCtrl::~CFileBrowserCtrl()
{
    m_connections.clear();
    if (IsWindow())
        DestroyWindow();
    m_control.SetTree(nullptr, {L"File"});
    for (Win::HICON hIcon : m_aImages)
        if (hIcon)
            Win::DestroyIcon(hIcon);
}

void CFileBrowserCtrl::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CFileBrowserCtrl::Create(Win::CWnd* pParent)
{
    if (!CWnd::Create(pParent, kOutlineBarId, Win::RECT{0, 0, 0, 0}, Win::WS_CHILD | Win::WS_VISIBLE, L"File"))
        return 0;
    if (!m_control.Create(&m_items, {L"File"}, kOutlineFlags, Win::WS_CHILD | Win::WS_VISIBLE, Win::RECT{0, 0, 100, 100},
                          this))
        return 0;
    return 1;
}

void CFileBrowserCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    const Win::RECT rc = GetClientRect();
    m_control.Move(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    if (m_bStale && IsWindowVisible())
        Rebuild();
    Repaint();
}

void CFileBrowserCtrl::OnSetFocus(Win::CWnd*)
{
    if (m_control.GetWnd().IsWindow())
        m_control.GetWnd().SetFocus();
}

bool CFileBrowserCtrl::PreTranslateMessage(Win::MSG* pMsg)
{
    // Keys typed while the bar itself has the focus go to the tree (Enter goes to the entry).
    if (pMsg->message == Win::WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() && m_control.GetWnd().IsWindow())
    {
        m_control.OnKeyDown(static_cast<int>(pMsg->wParam));
        return true;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

CFileBrowserCtrl::TItems::iterator CFileBrowserCtrl::It(TTreeItem h) const
{
    return TItems::iterator(reinterpret_cast<TItems::node_type*>(h));
}

TTreeItem CFileBrowserCtrl::InsertItem(STreeInsert item)
{
    TItems::iterator parent;
    if (item.hParent != 0 && item.hParent != kTreeRoot)
    {
        // A handler may still hold an entry of an outline made before: it names no place.
        if (!IsLive(item.hParent))
            return 0;
        parent = It(item.hParent);
    }
    const TTreeItem h = HandleOf(m_items.Append(parent, SBrowserItem{std::move(item.sText), item.nImage, 0}));
    m_live.insert(h);
    return h;
}

int CFileBrowserCtrl::AddImage(Win::HICON hIcon)
{
    if (!hIcon)
        return 0;
    // The caller keeps (and may destroy) its icon.
    m_aImages.push_back(Win::CopyIcon(hIcon));
    return static_cast<int>(m_aImages.size()) - 1;
}

Win::HICON CFileBrowserCtrl::GetImage(int nImage) const
{
    return nImage > 0 && std::size_t(nImage) < m_aImages.size() ? m_aImages[std::size_t(nImage)] : nullptr;
}

void CFileBrowserCtrl::Init(QM::SDK::IApplication* pApplication, CParserComponent* pComponent)
{
    m_pApplication = pApplication;
    m_pComponent = pComponent;
    namespace ph = boost::placeholders;
    if (pApplication)
        pApplication->sigViewCreated.connect(boost::bind(&CFileBrowserCtrl::OnViewCreated, this, ph::_1));
    if (ISynxDocumentManager* pManager = pComponent ? pComponent->GetSynxDocManager() : nullptr)
        m_connections.emplace_back(pManager->sigDocumentInitialized.connect(
            boost::bind(&CFileBrowserCtrl::OnDocumentCreated, this, ph::_1)));
    // A host without a frame (a tool, a test) has no context menus to fill.
    try
    {
        if (QM::SDK::IMainFrame* pFrame = pApplication ? pApplication->GetMainFrame() : nullptr)
            pFrame->sigMainFrameCreated.connect(boost::bind(&CFileBrowserCtrl::OnMainFrameCreated, this, ph::_1));
    }
    catch (const QM::Base::CException&)
    {
    }
}

void CFileBrowserCtrl::OnViewCreated(QM::SDK::IView* pView)
{
    if (QM::SDK::IChildFrame* pFrame = QM::Base::IsAlive(pView) ? pView->GetChildFrame() : nullptr)
        pFrame->sigActivated.connect(boost::bind(&CFileBrowserCtrl::OnFrameActivated, this, boost::placeholders::_1));
}

void CFileBrowserCtrl::OnFrameActivated(QM::SDK::IChildFrame*)
{
    Rebuild();
    Repaint();
}

void CFileBrowserCtrl::OnDocumentCreated(std::shared_ptr<ISynxDocument> pDocument)
{
    if (!pDocument)
        return;
    namespace ph = boost::placeholders;
    pDocument->sigParsed.connect(boost::bind(&CFileBrowserCtrl::OnDocumentParsed, this, ph::_1));
    pDocument->sigHostClosing.connect(boost::bind(&CFileBrowserCtrl::OnDocumentClosing, this, ph::_1));
}

void CFileBrowserCtrl::OnDocumentParsed(ISynxDocument* pDocument)
{
    // A parse of a document the bar does not show changes nothing it shows; the errors of a
    // document that is going away are no one's to hear.
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
        QM::SDK::IStandartDocument* pActive = pDocs ? pDocs->GetActiveStandartDocument() : nullptr;
        if (!pActive || !pDocument || pDocument->GetDocument() != pActive)
            return;
        Update();
        Repaint();
    }
    catch (const QM::Base::CException&)
    {
    }
    catch (const std::exception&)
    {
    }
}

void CFileBrowserCtrl::OnDocumentClosing(QM::SDK::IDocument* pHost)
{
    if (!QM::Base::IsAlive(pHost) || m_sDocumentPath.empty() || !Win::PathsEqual(pHost->GetPathName(), m_sDocumentPath))
        return;
    // The document's open entries, as they are now, stay remembered for when it is opened again.
    SaveState();
    Clear();
    Repaint();
}

void CFileBrowserCtrl::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    if (QM::Base::IsAlive(pFrame))
        pFrame->sigFillCtxMenu.connect(
            boost::bind(&CFileBrowserCtrl::OnFillContextMenus, this, boost::placeholders::_1));
}

void CFileBrowserCtrl::OnFillContextMenus(QM::SDK::IContextMenuManager* pManager)
{
    if (!pManager)
        return;
    m_pContextMenu = pManager->CreateContextMenu(0);
    m_pContextMenu->GetItem({})->AddCommand(new CGotoIncludeCmd(this), -1, 0);
}

void CFileBrowserCtrl::Repaint()
{
    // The control lays out again what the tree told it of and paints the rows that changed.
    if (m_control.GetWnd().IsWindow())
        m_control.Redraw();
}

// ---- Records and entries ---------------------------------------------------------------------

const SSemanticTreeNode* CFileBrowserCtrl::RecordOfHandle(std::uint64_t nHandle) const
{
    const auto it = nHandle ? m_rows.find(nHandle) : m_rows.end();
    return it == m_rows.end() ? nullptr : &it->second.record;
}

TTreeItem CFileBrowserCtrl::ItemOfRecord(std::uint64_t nHandle) const
{
    const auto it = nHandle ? m_rows.find(nHandle) : m_rows.end();
    return it == m_rows.end() ? 0 : it->second.hItem;
}

const SSemanticTreeNode* CFileBrowserCtrl::RecordOf(TTreeItem hItem) const
{
    return IsLive(hItem) ? RecordOfHandle(It(hItem)->nRecord) : nullptr;
}

bool CFileBrowserCtrl::IsLinkItem(TTreeItem hItem) const
{
    const SSemanticTreeNode* pRecord = RecordOf(hItem);
    return pRecord && pRecord->m_pRegion &&
           std::find(m_aLinkKinds.begin(), m_aLinkKinds.end(), pRecord->m_pRegion) != m_aLinkKinds.end();
}

TTreeItem CFileBrowserCtrl::GetSelectedItem() const
{
    const TTreeItem h = HandleOf(m_control.GetSelected());
    return IsLive(h) ? h : 0;
}

void CFileBrowserCtrl::DeleteItem(TItems::iterator it)
{
    if (!it.node)
        return;
    // The entry's subtree goes with it, and so do the handles of the records shown there.
    std::vector<TItems::node_type*> aGone{it.node};
    for (std::size_t i = 0; i < aGone.size(); ++i)
        for (TItems::node_type* c = aGone[i]->first_child; c; c = c->next_sibling)
            aGone.push_back(c);
    for (TItems::node_type* p : aGone)
    {
        const TTreeItem h = reinterpret_cast<TTreeItem>(p);
        m_live.erase(h);
        m_touched.erase(h);
        if (p->data.nRecord)
            m_rows.erase(p->data.nRecord);
    }
    m_items.Erase(it);
}

void CFileBrowserCtrl::DeleteAllItems()
{
    m_items.Clear();
    m_live.clear();
    m_touched.clear();
    m_rows.clear();
    m_aHeadings.clear();
    m_aHeadingHandlers.clear();
    m_aHeadingErasures.clear();
}

void CFileBrowserCtrl::Clear()
{
    DeleteAllItems();
    m_sDocumentPath.clear();
    m_nShown = 0;
    m_aLinkKinds.clear();
}

CFileBrowserCtrl::TItems::iterator CFileBrowserCtrl::MakeRow(TItems::iterator parent, const SPlaced& placed)
{
    const std::uint64_t nHandle = ++m_nLastHandle;
    TItems::iterator it = m_items.Append(parent, SBrowserItem{placed.sText, placed.nImage, nHandle});
    const TTreeItem h = HandleOf(it);
    m_live.insert(h);
    m_rows.emplace(nHandle, SRow{h, placed.pNode->data});
    m_touched.insert(HandleOf(parent));
    // A rebuild opens again what was open when the document was left.
    if (!m_openAgain.empty() && m_openAgain.count({placed.pNode->data.m_sName, placed.pNode->data.m_pRegion}))
    {
        it->bFilled = true;
        m_aToOpen.push_back(h);
    }
    return it;
}

void CFileBrowserCtrl::SetStandIn(TItems::iterator row, bool bNeeded)
{
    TItems::iterator first = TItems::first_child(row);
    const bool bHas = first.node && IsStandIn(*first);
    if (bHas && !bNeeded)
        DeleteItem(first);
    else if (!bHas && bNeeded && !first.node)
        m_live.insert(HandleOf(m_items.Append(row, SBrowserItem{})));
}

void CFileBrowserCtrl::Reconcile(TItems::iterator row, TTreeItem hPlace, SPass& pass)
{
    static const std::vector<std::size_t> kNone;
    const auto below = pass.below.find(hPlace);
    const std::vector<std::size_t>& aBelow = below == pass.below.end() ? kNone : below->second;
    if (!row->bFilled)
    {
        SetStandIn(row, !aBelow.empty());
        return;
    }
    std::vector<SMergedSibling> aOld;
    std::vector<TItems::iterator> aGroups;
    for (TItems::iterator c = TItems::first_child(row); c.node;)
    {
        const TItems::iterator next = TItems::next_sibling(c);
        if (IsStandIn(*c))
            DeleteItem(c);
        else if (const SSemanticTreeNode* pRecord = RecordOfHandle(c->nRecord))
            aOld.push_back({pRecord, c.node, 0});
        else
            aGroups.push_back(c);
        c = next;
    }
    std::vector<SMergedSibling> aFresh;
    aFresh.reserve(aBelow.size());
    for (std::size_t i : aBelow)
        aFresh.push_back({&pass.aPlaced[i].pNode->data, nullptr, i});
    struct SReceiver
    {
        CFileBrowserCtrl& bar;
        SPass& pass;
        std::vector<std::vector<SMergedSibling>::iterator> m_aRemoved;
        std::vector<std::pair<TItems::node_type*, std::size_t>> aMatched;
        std::vector<std::size_t> aAdded;
        void OnMatched(std::vector<SMergedSibling>::iterator o, std::vector<SMergedSibling>::iterator n)
        {
            aMatched.emplace_back(o->pRow, n->nPlaced);
        }
        void OnAdded(std::vector<SMergedSibling>::iterator n) { aAdded.push_back(n->nPlaced); }
    };
    SReceiver receiver{*this, pass, {}, {}, {}};
    ReconcileSiblings(aOld.begin(), aOld.end(), aFresh.begin(), aFresh.end(), &receiver);
    for (auto it : receiver.m_aRemoved)
        DeleteItem(TItems::iterator(it->pRow));
    for (const auto& [pRow, i] : receiver.aMatched)
        Reconcile(TItems::iterator(pRow), Placed(pass.aPlaced[i].pNode), pass);
    for (std::size_t i : receiver.aAdded)
        Reconcile(MakeRow(row, pass.aPlaced[i]), Placed(pass.aPlaced[i].pNode), pass);
    // The groups are places of their own.
    for (TItems::iterator group : aGroups)
        Reconcile(group, HandleOf(group), pass);
}

bool CFileBrowserCtrl::MakePass(IFileBrowserCtrlHandler& handler, ISynxDocument& document, SPass& pass)
{
    if (TAnyDepth aAnyDepth; handler.GetAnyDepthKinds(aAnyDepth))
        return MakeNarrowPass(handler, document, aAnyDepth, pass);
    pass.pTree = BuildTree(handler, document);
    pass.aPlaced.clear();
    pass.below.clear();
    const TRecord* pTop = pass.pTree->begin();
    if (!pTop || (!pTop->first_child && !pTop->next_sibling))
        return false;
    // Where each record's parent went, as the handler names its parent.
    std::unordered_map<const TRecord*, TTreeItem> parents;
    for (TRecord* n = pass.pTree->begin(); n; n = TRecords::next(n))
    {
        if (!n->parent)
            continue;
        TTreeItem hParent = kTreeRoot;
        if (n->parent->parent)
        {
            const auto it = parents.find(n->parent);
            hParent = it == parents.end() ? 0 : it->second;
        }
        STreeInsert item;
        handler.FillInsertStruct(item, n, hParent);
        if (item.sText.empty() || item.hParent == 0 || item.hParent == kTreeRoot)
            continue;
        // A place is an entry of this outline or a record placed before.
        if (!(item.hParent & 1) && !IsLive(item.hParent))
            continue;
        parents[n] = Placed(n);
        pass.below[item.hParent].push_back(pass.aPlaced.size());
        pass.aPlaced.push_back({n, std::move(item.sText), item.nImage});
    }
    SortPlaced(pass);
    return true;
}

void CFileBrowserCtrl::SortPlaced(SPass& pass)
{
    for (auto& [hPlace, aBelow] : pass.below)
        std::stable_sort(aBelow.begin(), aBelow.end(), [&](std::size_t a, std::size_t b)
                         { return CompareRecords(&pass.aPlaced[a].pNode->data, &pass.aPlaced[b].pNode->data) < 0; });
}

// The walk reads the keeper's tree as it stands (under its lock) and copies a record only where
// an entry needs it: the levels below opened entries whole, one record for a closed place that
// has any (its stand-in), and the records of the handler's any-depth regions while their group is
// open or not yet known to have any. Each copy sits below copies of its ancestors, so that the
// handler sees a record at the depth it has.
struct CFileBrowserCtrl::SNarrowPass
{
    // A place of the pass: an entry of the bar (a group) or a copied record (its Placed handle).
    struct SPlace
    {
        // Its entry is opened: every record placed there is needed.
        bool bFilled = false;
        bool bHasRecords = false;
        // Its opened record entries, in record order, for the records whose levels are needed.
        std::vector<std::pair<const SSemanticTreeNode*, TItems::node_type*>> aFilled;
    };

    CFileBrowserCtrl& bar;
    IFileBrowserCtrlHandler& handler;
    const TAnyDepth& aAnyDepth;
    SPass& pass;
    std::unordered_map<TTreeItem, SPlace> places;
    // The kept nodes whose children were all asked about.
    std::unordered_set<const TRecord*> asked;

    void Describe(SPlace& place, TItems::iterator row)
    {
        place.bFilled = row->bFilled;
        if (!place.bFilled)
            return;
        for (TItems::iterator c = TItems::first_child(row); c.node; c = TItems::next_sibling(c))
            if (c->bFilled)
                if (const SSemanticTreeNode* pRecord = bar.RecordOfHandle(c->nRecord))
                    place.aFilled.emplace_back(pRecord, c.node);
        std::sort(place.aFilled.begin(), place.aFilled.end(),
                  [](const auto& a, const auto& b) { return CompareRecords(a.first, b.first) < 0; });
    }

    // A place the handler named: an entry of the bar, or a record copied by this pass.
    SPlace* Find(TTreeItem hPlace)
    {
        if (hPlace & 1)
        {
            const auto it = places.find(hPlace);
            return it == places.end() ? nullptr : &it->second;
        }
        if (!bar.IsLive(hPlace))
            return nullptr;
        const auto [it, bNew] = places.try_emplace(hPlace);
        if (bNew)
            Describe(it->second, bar.It(hPlace));
        return &it->second;
    }

    bool IsOpened(const SPlace& place, const SSemanticTreeNode& record) const
    {
        if (!bar.m_openAgain.empty() && bar.m_openAgain.count({record.m_sName, record.m_pRegion}))
            return true;
        auto it = std::lower_bound(place.aFilled.begin(), place.aFilled.end(), &record,
                                   [](const auto& a, const SSemanticTreeNode* b)
                                   { return CompareRecords(a.first, b) < 0; });
        for (; it != place.aFilled.end() && CompareRecords(it->first, &record) == 0; ++it)
            if (SameRecord(*it->first, record))
                return true;
        return false;
    }

    // The probe the handler is asked about: a copy of the record among the children of pParent.
    TRecord* Probe(TRecord* pParent, TRecord* pProbe, const SSemanticTreeNode& record)
    {
        if (!pProbe)
            return pass.pTree->append_child(pParent, OutlineOf(record));
        CopyOutline(pProbe->data, record);
        return pProbe;
    }

    // The record (copied to pCopy, the handler asked) goes where the handler placed it; false
    // when the copy is not needed.
    bool Keep(TRecord* pCopy, const TRecord* pSaved, STreeInsert& item)
    {
        SPlace* pPlace = Find(item.hParent);
        if (!pPlace)
            return false;
        const bool bFirst = !pPlace->bHasRecords;
        pPlace->bHasRecords = true;
        // A closed place not made yet only shows whether it has any.
        if (!pPlace->bFilled && !bFirst)
            return false;
        pass.below[item.hParent].push_back(pass.aPlaced.size());
        pass.aPlaced.push_back({pCopy, std::move(item.sText), item.nImage});
        if (!pPlace->bFilled)
            return true;
        const bool bOpened = IsOpened(*pPlace, pCopy->data);
        SPlace& mine = places[Placed(pCopy)];
        if (bOpened)
        {
            // The entries opened below its entry (or entries, for records alike) are known by it.
            for (const auto& [pRecord, pRow] : pPlace->aFilled)
                if (SameRecord(*pRecord, pCopy->data))
                    Describe(mine, TItems::iterator(pRow));
            // A record opened again by a rebuild has no entry yet.
            mine.bFilled = true;
            AskChildren(pSaved, pCopy);
        }
        else
            AskFirstChild(pSaved, pCopy);
        return true;
    }

    // Every child of an opened record (or of the root) asked where it goes.
    void AskChildren(const TRecord* pSaved, TRecord* pCopy)
    {
        asked.insert(pSaved);
        const TTreeItem hParent = pCopy->parent ? Placed(pCopy) : kTreeRoot;
        TRecord* pProbe = nullptr;
        for (const TRecord* c = pSaved->first_child; c; c = c->next_sibling)
        {
            pProbe = Probe(pCopy, pProbe, c->data);
            STreeInsert item;
            handler.FillInsertStruct(item, pProbe, hParent);
            if (IsShown(item) && Keep(pProbe, c, item))
                pProbe = nullptr;
        }
        if (pProbe)
            pass.pTree->erase(pProbe);
    }

    // A closed record's entry shows whether any child goes below it.
    void AskFirstChild(const TRecord* pSaved, TRecord* pCopy)
    {
        const TTreeItem hPlace = Placed(pCopy);
        TRecord* pProbe = nullptr;
        for (const TRecord* c = pSaved->first_child; c; c = c->next_sibling)
        {
            pProbe = Probe(pCopy, pProbe, c->data);
            STreeInsert item;
            handler.FillInsertStruct(item, pProbe, hPlace);
            if (IsShown(item) && item.hParent == hPlace && Keep(pProbe, c, item))
            {
                pProbe = nullptr;
                break;
            }
        }
        if (pProbe)
            pass.pTree->erase(pProbe);
    }

    // A group of the any-depth regions is open, or not known yet to have any records.
    bool AnyDepthNeeded()
    {
        for (const auto& [pRegion, hGroup] : aAnyDepth)
            if (const SPlace* pPlace = Find(hGroup); pPlace && (pPlace->bFilled || !pPlace->bHasRecords))
                return true;
        return false;
    }

    // The records of the any-depth regions below parents not asked about: each is asked about as
    // a record whose parent has no entry.
    void AskAnyDepth(const CSemanticTree& saved, TRecord* pTop)
    {
        if (aAnyDepth.empty() || !AnyDepthNeeded())
            return;
        TRecord* pHolder = nullptr;
        TRecord* pProbe = nullptr;
        for (const TRecord* n = saved.begin(); n; n = TRecords::next(const_cast<TRecord*>(n)))
        {
            if (!n->parent || !n->parent->parent ||
                std::none_of(aAnyDepth.begin(), aAnyDepth.end(),
                             [&](const auto& k) { return k.first == n->data.m_pRegion; }) ||
                asked.count(n->parent))
                continue;
            if (!pHolder)
                pHolder =
                    pass.pTree->append_child(pTop, SSemanticTreeNode(L"", nullptr, 0, 0, 0, 0, GENERIC_NODE));
            pProbe = Probe(pHolder, pProbe, n->data);
            STreeInsert item;
            handler.FillInsertStruct(item, pProbe, 0);
            if (IsShown(item) && Keep(pProbe, n, item))
            {
                pProbe = nullptr;
                if (!AnyDepthNeeded())
                    break;
            }
        }
        if (pProbe)
            pass.pTree->erase(pProbe);
    }
};

bool CFileBrowserCtrl::MakeNarrowPass(IFileBrowserCtrlHandler& handler, ISynxDocument& document,
                                      const TAnyDepth& aAnyDepth, SPass& pass)
{
    pass.pTree = std::make_unique<TRecords>();
    pass.aPlaced.clear();
    pass.below.clear();
    ISynxStructuresKeeper* pKeeper = document.GetStructuresKeeper();
    std::shared_ptr<ISemanticParserBase> pParser = handler.GetSemanticParser();
    if (!pKeeper || !pParser)
        return false;
    const std::wstring sLanguage = pParser->GetLanguage();
    // The keeper's tree is read where it is kept, for as long as the walk takes: the parse that
    // stores the next result waits that long, the user-interface thread copies no more than the
    // entries need.
    CStructuresLock lock(*pKeeper);
    const CSemanticTree* pSaved = pKeeper->GetSemanticTreeUnlocked(sLanguage);
    const TRecord* pFirst = pSaved ? pSaved->begin() : nullptr;
    if (!pFirst || (!pFirst->first_child && !pFirst->next_sibling))
        return false;
    SNarrowPass walk{*this, handler, aAnyDepth, pass, {}, {}};
    TRecord* pTopCopy = nullptr;
    for (const TRecord* t = pFirst; t; t = t->next_sibling)
    {
        TRecord* pCopy = pass.pTree->append_top(OutlineOf(t->data));
        if (!pTopCopy)
            pTopCopy = pCopy;
        walk.AskChildren(t, pCopy);
    }
    walk.AskAnyDepth(*pSaved, pTopCopy);
    SortPlaced(pass);
    return true;
}

int CFileBrowserCtrl::HandlerOf(TItems::iterator row) const
{
    while (row.node && TItems::parent(row).node)
        row = TItems::parent(row);
    for (std::size_t i = 0; i < m_aHeadings.size(); ++i)
        if (m_aHeadings[i] == HandleOf(row))
            return int(m_aHeadingHandlers[i]);
    return -1;
}

void CFileBrowserCtrl::OnExpanding(TItems::iterator row, int, int nMode)
{
    if (!row.node || row->bFilled || nMode == 1 || (nMode == 0 && m_control.IsExpanded(row)))
        return;
    Fill(row);
}

std::shared_ptr<ISynxDocument> CFileBrowserCtrl::ShownDocument()
{
    QM::SDK::IDocument* pDocument = nullptr;
    std::shared_ptr<ISynxDocument> pSynx;
    if (!FindActive(pDocument, pSynx) || !pSynx || !Win::PathsEqual(pDocument->GetPathName(), m_sDocumentPath))
        return nullptr;
    return pSynx;
}

void CFileBrowserCtrl::Fill(TItems::iterator row)
{
    row->bFilled = true;
    SetStandIn(row, false);
    const int nHandler = HandlerOf(row);
    if (nHandler < 0)
        return;
    const std::shared_ptr<ISynxDocument> pSynx = ShownDocument();
    if (!pSynx)
        return;
    const THandlers aHandlers = HandlersOf(*pSynx);
    if (aHandlers.size() != m_nShown)
        return;
    try
    {
        SPass pass;
        if (!MakePass(*aHandlers[std::size_t(nHandler)], *pSynx, pass))
            return;
        // The entry's place in the fresh records: from the group it is under, record by record.
        std::vector<TItems::iterator> aChain;
        for (TItems::iterator it = row; it.node && it->nRecord; it = TItems::parent(it))
            aChain.push_back(it);
        TTreeItem hPlace = HandleOf(aChain.empty() ? row : TItems::parent(aChain.back()));
        for (auto it = aChain.rbegin(); it != aChain.rend(); ++it)
        {
            const SSemanticTreeNode* pRecord = RecordOfHandle((*it)->nRecord);
            const auto below = pass.below.find(hPlace);
            if (!pRecord || below == pass.below.end())
                return;
            const auto found = std::find_if(below->second.begin(), below->second.end(), [&](std::size_t i)
                                            { return SameRecord(pass.aPlaced[i].pNode->data, *pRecord); });
            // The records moved on since the entries were made: the next parse's update fills it.
            if (found == below->second.end())
                return;
            hPlace = Placed(pass.aPlaced[*found].pNode);
        }
        Reconcile(row, hPlace, pass);
        SortTouched();
    }
    catch (const QM::Base::CCriticalError&)
    {
    }
}

bool CFileBrowserCtrl::SortChildren(TItems::iterator parent)
{
    std::vector<TItems::iterator> aChildren;
    for (TItems::iterator c = TItems::first_child(parent); c.node; c = TItems::next_sibling(c))
        aChildren.push_back(c);
    const auto Record = [this](TItems::iterator c) { return RecordOfHandle(c->nRecord); };
    if (std::is_sorted(aChildren.begin(), aChildren.end(), [&](TItems::iterator a, TItems::iterator b)
                       { return CompareRecords(Record(a), Record(b)) < 0; }))
        return false;
    std::stable_sort(aChildren.begin(), aChildren.end(), [&](TItems::iterator a, TItems::iterator b)
                     { return CompareRecords(Record(a), Record(b)) < 0; });
    for (TItems::iterator c : aChildren)
        m_items.move_before(c, TItems::iterator());
    return true;
}

void CFileBrowserCtrl::SortTouched()
{
    // Headings keep their groups in the handlers' order; below them entries go in record order.
    for (TTreeItem h : m_aHeadings)
        m_touched.erase(h);
    bool bMoved = false;
    for (TTreeItem h : m_touched)
        if (IsLive(h))
            bMoved = SortChildren(It(h)) || bMoved;
    m_touched.clear();
    // Moving entries tells the control nothing: it lays them out again.
    if (bMoved)
        m_control.Invalidate();
}

void CFileBrowserCtrl::SortRecords(TRecords& records)
{
    for (TRecord* n = records.begin(); n; n = TRecords::next(n))
        if (n->first_child && n->first_child != n->last_child)
            records.sort_children(n, RecordSortsBefore);
}

// ---- Building ------------------------------------------------------------------------------

bool CFileBrowserCtrl::FindActive(QM::SDK::IDocument*& pDocument, std::shared_ptr<ISynxDocument>& pSynx)
{
    pDocument = nullptr;
    pSynx.reset();
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
        if (!pDocs)
            return false;
        pDocument = pDocs->GetActiveDocument();
        // The frame in front may show another document through the active one's view.
        if (auto* pStd = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
            if (QM::SDK::IStandartView* pView = pStd->GetActiveView())
                if (QM::SDK::IDocument* pShown = pView->GetDocument())
                    pDocument = pShown;
        if (!QM::Base::IsAlive(pDocument))
            return false;
        if (ISynxDocumentManager* pManager = m_pComponent ? m_pComponent->GetSynxDocManager() : nullptr)
            pSynx = pManager->GetDocument(pDocument);
        return true;
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

CFileBrowserCtrl::THandlers CFileBrowserCtrl::HandlersOf(ISynxDocument& document)
{
    THandlers aHandlers;
    for (const auto& pComponent : document.GetComponents(L"IFileBrowserCtrlHandler"))
        if (auto pHandler = std::dynamic_pointer_cast<IFileBrowserCtrlHandler>(pComponent))
            aHandlers.push_back(std::move(pHandler));
    return aHandlers;
}

std::unique_ptr<CFileBrowserCtrl::TRecords> CFileBrowserCtrl::BuildTree(IFileBrowserCtrlHandler& handler,
                                                                        ISynxDocument& document)
{
    auto pTree = std::make_unique<TRecords>();
    ISynxStructuresKeeper* pKeeper = document.GetStructuresKeeper();
    std::shared_ptr<ISemanticParserBase> pParser = handler.GetSemanticParser();
    const std::wstring sLanguage = pParser ? pParser->GetLanguage() : std::wstring();
    CSemanticTree copy;
    if (!pKeeper)
        ;
    else if (sLanguage == L"CSS")
    {
        // The outline of a style sheet: its rule blocks, selectors and imports (GetCssBrowserTree's
        // rule), told apart by the bar's regions: a document's keeper may know none.
        CSemanticTree full;
        pKeeper->GetSemanticTree(L"CSS", full);
        const ISynRegion* pBlock = m_pDefRegions ? m_pDefRegions->m_pCss->m_pBase->m_a[14] : nullptr;
        const ISynRegion* pImport = m_pDefRegions ? m_pDefRegions->m_pCss->m_pBase->m_a[15] : nullptr;
        const auto Copy = [&](auto&& self, const TRecord* pFrom, TRecord* pTo) -> void
        {
            for (const TRecord* c = pFrom->first_child; c; c = c->next_sibling)
                if (c->data.m_Data == CSS_SELECTOR_DESCRIPTION || (c->data.m_pRegion && (c->data.m_pRegion == pBlock ||
                                                                                         c->data.m_pRegion == pImport)))
                    self(self, c, copy.append_child(pTo, c->data));
        };
        if (const TRecord* pRoot = full.begin())
            Copy(Copy, pRoot, copy.append_top(pRoot->data));
    }
    else if (sLanguage == L"HTML")
    {
        // The page's links under one top record, in the order of the page, read where the keeper
        // keeps them: only links have entries. The other records (tags and close tags, most of a
        // large page's records) have none, and copying and sorting them held the window after
        // each parse; the first comes along (it shows nowhere), so that a page whose last link
        // went still counts as having records and its entry goes, while a text that has none for
        // a moment (an opened comment swallowing the page) leaves the outline as it was.
        const ISynRegion* pLink =
            m_pDefRegions ? m_pDefRegions->m_pXml->m_pElement->m_pAttribute->m_pLinkValue : nullptr;
        TRecord* pTop = pTree->append_top(SSemanticTreeNode(L"--XML--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
        CStructuresLock lock(*pKeeper);
        const CSemanticTree* pSaved = pKeeper->GetSemanticTreeUnlocked(L"HTML");
        const TRecord* pRoot = pSaved ? pSaved->begin() : nullptr;
        bool bOther = false;
        for (const TRecord* n = pRoot ? pRoot->first_child : nullptr; n; n = TRecords::next(const_cast<TRecord*>(n)))
            if (pLink && n->data.m_pRegion == pLink)
                pTree->append_child(pTop, OutlineOf(n->data));
            else if (!std::exchange(bOther, true))
                pTree->append_child(pTop, OutlineOf(n->data));
    }
    else
        pKeeper->GetSemanticTree(sLanguage, copy);
    for (TRecord* n = copy.begin(); n; n = n->next_sibling)
        pTree->insert_subtree(nullptr, nullptr, n);
    if (pTree->empty())
        pTree->append_top(SSemanticTreeNode(L"", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    // The bar shows names and places only: the members' details would cost a large file dearly.
    for (TRecord* n = pTree->begin(); n; n = TRecords::next(n))
        n->data.m_Info = SPhpMemberInfo();
    SortRecords(*pTree);
    return pTree;
}

SPendingChanges CFileBrowserCtrl::PendingOf(IFileBrowserCtrlHandler& handler, ISynxDocument& document)
{
    ISynxStructuresKeeper* pKeeper = document.GetStructuresKeeper();
    std::shared_ptr<ISemanticParserBase> pParser = handler.GetSemanticParser();
    return pKeeper && pParser ? pKeeper->GetStructures(pParser->GetLanguage()) : SPendingChanges{};
}

bool CFileBrowserCtrl::Dormant()
{
    // A bar nobody sees keeps no outline: a large file's records would be held twice for
    // nothing, and a start would pay for an outline before the bar shows. It is made when the
    // bar shows.
    if (IsWindow() && IsWindowVisible())
        return false;
    SaveState();
    Clear();
    m_bStale = true;
    return true;
}

void CFileBrowserCtrl::OnShowWindow(bool bShow, Win::UINT)
{
    if (bShow && m_bStale)
    {
        Rebuild();
        Repaint();
    }
}

void CFileBrowserCtrl::Rebuild()
{
    if (Dormant())
        return;
    m_bStale = false;
    SaveState();
    QM::SDK::IDocManager* pDocs = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    if (!pDocs || pDocs->GetOpenDocumentCount() == 0)
    {
        Clear();
        return;
    }
    QM::SDK::IDocument* pDocument = nullptr;
    std::shared_ptr<ISynxDocument> pSynx;
    if (!FindActive(pDocument, pSynx) || !dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
        return;
    m_control.SetRedraw(false);
    struct SRedraw
    {
        TControl& control;
        ~SRedraw() { control.SetRedraw(true); }
    } redraw{m_control};
    Clear();
    m_sDocumentPath = pDocument->GetPathName();
    if (!pSynx)
        return;
    try
    {
        const THandlers aHandlers = HandlersOf(*pSynx);
        // The last handler's heading comes first.
        for (std::size_t i = aHandlers.size(); i-- > 0;)
        {
            const TTreeItem hHeading = aHandlers[i]->AddHeading(this);
            if (!IsLive(hHeading))
                continue;
            m_aHeadings.push_back(hHeading);
            m_aHeadingHandlers.push_back(i);
            m_aHeadingErasures.push_back(PendingOf(*aHandlers[i], *pSynx).m_nRecordsErasedAt);
            It(hHeading)->bFilled = true;
            m_control.Expand(It(hHeading), 2);
        }
        m_nShown = aHandlers.size();
        SSavedState saved;
        if (const auto it = m_mapSavedStates.find(m_sDocumentPath); it != m_mapSavedStates.end())
            saved = it->second;
        // The groups and records open when the document was left open again; their entries are
        // made with the others.
        m_openAgain = saved.records;
        m_aToOpen.clear();
        for (const auto& [sGroup, sHeading] : saved.groups)
        {
            const auto heading = std::find_if(m_aHeadings.begin(), m_aHeadings.end(),
                                              [&](TTreeItem h) { return It(h)->sText == sHeading; });
            if (heading == m_aHeadings.end())
                continue;
            for (TItems::iterator c = TItems::first_child(It(*heading)); c.node; c = TItems::next_sibling(c))
                if (c->sText == sGroup)
                {
                    c->bFilled = true;
                    m_aToOpen.push_back(HandleOf(c));
                    break;
                }
        }
        struct SOpenAgain
        {
            CFileBrowserCtrl& bar;
            ~SOpenAgain()
            {
                bar.m_openAgain.clear();
                bar.m_aToOpen.clear();
            }
        } openAgain{*this};
        for (std::size_t i = 0; i < aHandlers.size(); ++i)
        {
            aHandlers[i]->AddLinkKinds(m_aLinkKinds);
            const auto heading = std::find(m_aHeadingHandlers.begin(), m_aHeadingHandlers.end(), i);
            if (heading == m_aHeadingHandlers.end())
                continue;
            const TTreeItem hHeading = m_aHeadings[std::size_t(heading - m_aHeadingHandlers.begin())];
            SPass pass;
            MakePass(*aHandlers[i], *pSynx, pass);
            Reconcile(It(hHeading), hHeading, pass);
        }
        SortTouched();
        // Each with its closed ancestors, outermost first.
        for (TTreeItem h : m_aToOpen)
        {
            std::vector<TItems::iterator> aChain;
            for (TItems::iterator it = It(h); it.node; it = TItems::parent(it))
                aChain.push_back(it);
            for (auto it = aChain.rbegin(); it != aChain.rend(); ++it)
                if (!m_control.IsExpanded(*it))
                    m_control.Expand(*it, 2);
        }
    }
    catch (const QM::Base::CCriticalError&)
    {
        // What stands is shown.
    }
}

void CFileBrowserCtrl::Update()
{
    if (Dormant())
        return;
    QM::SDK::IDocManager* pDocs = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    if (!pDocs || pDocs->GetOpenDocumentCount() == 0)
    {
        Clear();
        return;
    }
    const std::shared_ptr<ISynxDocument> pSynx = ShownDocument();
    if (!pSynx)
        return;
    const THandlers aHandlers = HandlersOf(*pSynx);
    if (m_nShown == 0 || m_nShown != aHandlers.size())
    {
        Rebuild();
        return;
    }
    m_control.SetRedraw(false);
    struct SRedraw
    {
        TControl& control;
        ~SRedraw() { control.SetRedraw(true); }
    } redraw{m_control};
    try
    {
        for (std::size_t k = 0; k < m_aHeadings.size(); ++k)
        {
            IFileBrowserCtrlHandler& handler = *aHandlers[m_aHeadingHandlers[k]];
            // Another file's parse (an included one read in the background) tells of itself
            // while this text's edits wait for their own parse: the records are then only moved
            // along by the edit, and would replace entries that the coming parse gives back
            // unchanged, or take those of text a comment is about to swallow. Edits the
            // language's parser declined (a letter typed into a word, a deletion outside its
            // code) stay noted for its next pass, but no pass comes for them: the records as the
            // keeper moved them are what a rebuild shows, and are shown.
            const SPendingChanges pending = PendingOf(handler, *pSynx);
            if (pending.AwaitsPass() || !IsLive(m_aHeadings[k]))
                continue;
            SPass pass;
            // A text that does not parse for a moment (an opened comment that swallows what
            // follows) leaves the outline as it was; the last records erased with their text
            // leave none, as a rebuild shows.
            const TTextVersion nErased = pending.m_nRecordsErasedAt;
            if (!MakePass(handler, *pSynx, pass) && !(pass.pTree && nErased > m_aHeadingErasures[k]))
                continue;
            m_aHeadingErasures[k] = nErased;
            Reconcile(It(m_aHeadings[k]), m_aHeadings[k], pass);
        }
        SortTouched();
    }
    catch (const QM::Base::CCriticalError&)
    {
    }
}

// ---- Expansion state -----------------------------------------------------------------------

void CFileBrowserCtrl::SaveState()
{
    if (m_sDocumentPath.empty())
        return;
    SSavedState state;
    for (TItems::iterator it = m_items.begin(); it.node; ++it)
    {
        if (!m_control.IsVisible(it) || !m_control.IsExpanded(it))
            continue;
        if (const SSemanticTreeNode* pRecord = RecordOf(HandleOf(it)))
            state.records.insert({pRecord->m_sName, pRecord->m_pRegion});
        else if (TItems::iterator parent = TItems::parent(it);
                 parent.node && std::find(m_aHeadings.begin(), m_aHeadings.end(), HandleOf(parent)) != m_aHeadings.end())
            state.groups.emplace_back(it->sText, parent->sText);
    }
    m_mapSavedStates[m_sDocumentPath] = std::move(state);
}

// ---- Going to entries ----------------------------------------------------------------------

void CFileBrowserCtrl::GoToItem(TTreeItem hItem)
{
    if (!IsLive(hItem))
        return;
    TItems::iterator it = It(hItem);
    if (!it->nRecord)
    {
        m_control.Expand(it, 0);
        return;
    }
    const SSemanticTreeNode* pRecord = RecordOf(hItem);
    if (!pRecord)
        return;
    SSymbolData place;
    place.name = pRecord->m_sName;
    place.file = m_sDocumentPath;
    place.aPosition[0] = pRecord->m_ptStart.x;
    place.aPosition[1] = pRecord->m_ptStart.y;
    place.aPosition[2] = pRecord->m_ptEnd.x;
    place.aPosition[3] = pRecord->m_ptEnd.y;
    place.pKind = const_cast<ISynRegion*>(pRecord->m_pRegion);
    std::vector<SSymbolRef> aPlaces{place};
    // The record's text is copied first: showing the document may parse it and change the bar.
    const std::wstring sName = pRecord->m_sName;
    Win::CWnd* pMain = nullptr;
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
        pMain = QM::Base::IsAlive(pFrame) ? pFrame->GetFrameWnd() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
    }
    try
    {
        CResolveAmbiguityDlg(m_pApplication, &aPlaces, sName, m_sDocumentPath, pMain);
    }
    catch (const QM::Base::CException& e)
    {
        Win::MessageBox(this, e.GetMessage(), {}, Win::MB_OK);
    }
}

void CFileBrowserCtrl::GoToSelectedInclude()
{
    const TTreeItem hItem = GetSelectedItem();
    if (!IsLinkItem(hItem) || !m_pApplication)
        return;
    const std::wstring sTarget = GetLinkTarget(RecordOf(hItem)->m_sName, m_sDocumentPath);
    if (sTarget.empty())
        return;
    // Built from what was read once: decoding the text again could turn an escaped "%" into a
    // separator.
    QM::SDK::CFileLink link;
    link.m_sPath = sTarget;
    link.m_bExternal = IsOutsideLink(sTarget) ? 1 : 0;
    if (QM::SDK::IPathNavigator* pNavigator = m_pApplication->GetPathNavigator())
        pNavigator->Navigate(link, 1);
}

void CFileBrowserCtrl::OnItemContextMenu(TTreeItem hItem, int x, int y)
{
    // Only entries that name another file have anything to offer.
    if (!IsLinkItem(hItem) || !m_pContextMenu || !m_control.GetWnd().IsWindow())
        return;
    Win::POINT pt{x, y};
    m_control.GetWnd().ClientToScreen(&pt);
    m_pContextMenu->Show(pt.x, pt.y, -1, static_cast<Win::COLORREF>(-1));
}

} // namespace QM::SyntaxParser
