#include "Quillmere/Preferences/PreferencesDlg.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/MessageBox.h"

namespace QM::SDK
{

using QM::Polyglot::CPolyglot;

// --- The page tree's adapter ------------------------------------------------------

void CPreferencesAdapter::OnItemClick(const CTabHandler& item, int)
{
    if (item.m_pOwner)
        item.m_pOwner->SelectPage(item.m_pTab, false);
}

void CPreferencesAdapter::OnSelChanged(const CTabHandler& item)
{
    if (item.m_pOwner)
        item.m_pOwner->SelectPage(item.m_pTab, true);
}

bool CPreferencesAdapter::OnKey(iterator node, unsigned nKey)
{
    if (nKey == Win::VK_ESCAPE && node.node && node->m_pOwner)
        node->m_pOwner->CancelDialog();
    return true;
}

// --- The dialog ---------------------------------------------------------------------

namespace
{

// The dialog is laid out in dialog units of "MS Shell Dlg" 8.
Win::RECT DluRect(int x, int y, int cx, int cy)
{
    return Win::RECT{Win::DluToPixelsX(x), Win::DluToPixelsY(y), Win::DluToPixelsX(x + cx),
                     Win::DluToPixelsY(y + cy)};
}

constexpr Win::DWORD kChildStyle = 0x50010000; // child, visible, tab stop
constexpr unsigned kTreeFlags = TCF_NOHEADER | TCF_GREYBOXES | TCF_BORDER;
constexpr Win::COLORREF kTopLevelColour = 0xFF0000;

} // namespace

CQMPreferencesDlg::CQMPreferencesDlg()
    : Win::CDialog(L"Quillmere preferences", Win::DluToPixelsX(412), Win::DluToPixelsY(351), nullptr)
{
}

CQMPreferencesDlg::~CQMPreferencesDlg()
{
    SetPageControlResources(nullptr);
}

std::vector<std::wstring> CQMPreferencesDlg::SplitPagePath(const std::wstring& sPath)
{
    std::vector<std::wstring> aParts;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nSlash = sPath.find(L'/', nStart);
        aParts.push_back(sPath.substr(nStart, nSlash == std::wstring::npos ? std::wstring::npos : nSlash - nStart));
        if (nSlash == std::wstring::npos)
            return aParts;
        nStart = nSlash + 1;
    }
}

CQMPreferencesDlg::PageTree::iterator CQMPreferencesDlg::FindOrCreateFolder(const std::vector<std::wstring>& aFolders)
{
    PageTree::iterator parent;
    bool bCreate = false;
    for (std::size_t i = 0; i < aFolders.size(); ++i)
    {
        if (!bCreate)
        {
            PageTree::iterator it = m_pPages->first_of(parent);
            while (it.node && it->m_strName != aFolders[i])
                it = PageTree::next_sibling(it);
            if (it.node)
            {
                if (i + 1 == aFolders.size())
                    return it;
                // A node found without children takes the rest as new folders.
                bCreate = PageTree::first_child(it).node == nullptr;
                parent = it;
                continue;
            }
            bCreate = true;
        }
        parent = m_pPages->AppendSorted(parent, CTabHandler{aFolders[i], nullptr, this});
    }
    return parent;
}

void CQMPreferencesDlg::BuildPageTree(IASManager* pManager)
{
    if (m_bBuilt)
        return;
    m_bPageShown = false;
    m_pManager = pManager;
    m_pPages = std::make_unique<PageTree>();
    const std::vector<IPreferenceTab*> aPages = pManager->GetPreferenceTabs();
    for (IPreferenceTab* pPage : aPages)
    {
        std::vector<std::wstring> aParts = SplitPagePath(pPage->GetName());
        const CTabHandler item{aParts.back(), pPage, this};
        aParts.pop_back();
        m_pPages->AppendSorted(aParts.empty() ? m_pPages->end() : FindOrCreateFolder(aParts), item);
    }
    for (IPreferenceTab* pPage : aPages)
        pPage->OrderByPosition();
    m_bBuilt = true;
}

CQMPreferencesDlg::PageTree::iterator CQMPreferencesDlg::FindNode(const std::vector<std::wstring>& aPath) const
{
    PageTree::iterator node;
    if (!m_pPages)
        return node;
    for (const std::wstring& sName : aPath)
    {
        PageTree::iterator it = m_pPages->first_of(node);
        while (it.node && it->m_strName != sName)
            it = PageTree::next_sibling(it);
        if (!it.node)
            return PageTree::iterator();
        node = it;
    }
    return node;
}

bool CQMPreferencesDlg::OnInitDialog()
{
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"&OK"), DluRect(157, 330, 59, 14), Win::BS_DEFPUSHBUTTON);
    AddButton(Win::IDCANCEL, CPolyglot::LoadStr(L"&Cancel"), DluRect(220, 330, 59, 14));
    AddButton(IDC_APPLY, CPolyglot::LoadStr(L"&Apply"), DluRect(283, 330, 59, 14));
    AddButton(IDC_DEFAULT, CPolyglot::LoadStr(L"&Default"), DluRect(346, 330, 59, 14));
    Win::CWnd::SetWindowText(CPolyglot::LoadStr(L"Quillmere preferences"));

    // The shared font of the page controls, made once a window can measure it.
    if (m_fontPages.GetSafeHandle() == nullptr)
        m_fontPages.CreatePointFont(85, L"MS Shell Dlg 2");
    SetPageControlResources(&m_fontPages);

    if (!m_pPages)
        m_pPages = std::make_unique<PageTree>();
    const Win::RECT rc = GetClientRect();
    m_tree.Create(m_pPages.get(), {L""}, kTreeFlags, kChildStyle, Win::RECT{10, 10, 150, rc.bottom - 30}, this);
    m_tree.SetTextColor(kTopLevelColour);
    ShowFirstPage();
    return true;
}

void CQMPreferencesDlg::ShowFirstPage()
{
    const std::wstring sWanted = m_strLastPage.empty() ? CPolyglot::LoadStr(L"IDE/General") : m_strLastPage;
    for (PageTree::iterator it = m_pPages->begin(); it != m_pPages->end(); ++it)
        if (it->m_pTab && it->m_pTab->GetName() == sWanted)
        {
            m_tree.SelectNode(it);
            SelectPage(it->m_pTab, false);
            return;
        }
}

void CQMPreferencesDlg::SelectPage(IPreferenceTab* pPage, bool bFromSelection)
{
    if (pPage)
    {
        if (pPage == m_pCurPage)
            return;
        m_vTabOrder.clear();
        if (m_bPageShown && !StorePageEdits())
        {
            // The page keeps a value it cannot store: the user stays with it.
            for (PageTree::iterator it = m_pPages->begin(); it != m_pPages->end(); ++it)
                if (it->m_pTab == m_pCurPage)
                    m_tree.SelectNode(it);
            return;
        }
        if (m_host.IsWindow())
            m_host.DestroyWindow();
        if (m_bPageShown)
            m_pCurPage->DestroyControls();
        const Win::RECT rc = GetClientRect();
        m_host.Create(this, 666, Win::RECT{160, 10, rc.right - 10, rc.bottom - 40}, kChildStyle);
        pPage->CreateControls(&m_host, m_vTabOrder);
        m_bPageShown = true;
        m_pCurPage = pPage;
        return;
    }
    if (bFromSelection)
        return;
    // A folder was clicked: open it and show its first page.
    PageTree::iterator selected = m_tree.GetSelected();
    if (!selected.node)
        return;
    m_tree.Expand(selected, 2);
    PageTree::iterator next = PageTree::first_child(selected);
    if (next.node)
    {
        m_tree.SelectNode(next);
        m_tree.GetAdapter().OnSelChanged(*next);
    }
    m_tree.Redraw();
}

void CQMPreferencesDlg::ClickNode(PageTree::iterator node)
{
    const Win::RECT rc = m_tree.GetCellRect(node, 0);
    if (rc.right <= rc.left)
        return;
    m_tree.OnLButtonDown(rc.right - 5, (rc.top + rc.bottom) / 2);
}

bool CQMPreferencesDlg::StorePageEdits()
{
    try
    {
        m_pCurPage->StoreEdits();
        return true;
    }
    catch (const CPrefValueError& error)
    {
        Win::MessageBox(this, error.GetText(), CPolyglot::LoadStr(L"Quillmere preferences"),
                        Win::MB_OK | Win::MB_ICONEXCLAMATION);
        return false;
    }
}

void CQMPreferencesDlg::OnOK()
{
    // The page's own changes first, then every variable; Apply does it the other way round.
    if (m_bPageShown)
    {
        if (!StorePageEdits())
            return;
        m_pCurPage->ApplyCustomControls();
    }
    if (m_pManager)
        m_pManager->ApplyAll();
    EndDialog(Win::IDOK);
}

void CQMPreferencesDlg::OnApply()
{
    if (m_bPageShown && !StorePageEdits())
        return;
    if (m_pManager)
        m_pManager->ApplyAll();
    if (m_bPageShown)
        m_pCurPage->ApplyCustomControls();
}

void CQMPreferencesDlg::OnDefault()
{
    if (m_bPageShown)
        m_pCurPage->SetDefaults();
}

void CQMPreferencesDlg::OnCancel()
{
    if (m_bPageShown)
        m_pCurPage->CancelCustomControls();
    EndDialog(Win::IDCANCEL);
}

void CQMPreferencesDlg::CancelDialog()
{
    OnCancel();
}

bool CQMPreferencesDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::HIWORD(wParam) == Win::BN_CLICKED)
    {
        if (Win::LOWORD(wParam) == IDC_APPLY)
        {
            OnApply();
            return true;
        }
        if (Win::LOWORD(wParam) == IDC_DEFAULT)
        {
            OnDefault();
            return true;
        }
    }
    return Win::CDialog::OnCommand(wParam, lParam);
}

void CQMPreferencesDlg::OnDestroy()
{
    if (m_bPageShown)
    {
        m_tree.DeleteFonts();
        try
        {
            // Even Cancel keeps what the page stored: the edited copies wait for the next Apply.
            m_pCurPage->StoreEdits();
        }
        catch (const CPrefValueError&)
        {
            // A refused number is simply not kept.
        }
        // The page's control objects go once every window of the dialog is gone.
        m_pClosingPage = m_pCurPage;
        m_strLastPage = m_pCurPage->GetName();
        m_pCurPage = nullptr;
        m_bPageShown = false;
    }
    Win::CDialog::OnDestroy();
}

void CQMPreferencesDlg::PostNcDestroy()
{
    if (m_pClosingPage)
    {
        m_pClosingPage->DestroyControls();
        m_pClosingPage = nullptr;
    }
    Win::CDialog::PostNcDestroy();
}

} // namespace QM::SDK
