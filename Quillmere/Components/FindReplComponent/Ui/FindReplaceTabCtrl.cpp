#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Kit/TabWnd.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindSettings.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Win/Gui/DialogUnits.h"

namespace QM::Find
{

namespace
{

const char* const kWindowSource = "Components\\FindReplComponent\\Ui\\FindReplaceTabCtrl";

constexpr int kWidth = 299;
constexpr int kHeight = 162;

CFinder* CheckedFinder(CFinder* pFinder)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFinder), __LINE__, kWindowSource);
    return pFinder;
}

} // namespace

CFindReplaceTabCtrl::CFindReplaceTabCtrl(CFinder* pFinder)
    : Win::CDialog(L"Find and Replace", Win::DluToPixelsX(kWidth), Win::DluToPixelsY(kHeight)),
      m_page(CheckedFinder(pFinder), this)
{
}

CFindReplaceTabCtrl::~CFindReplaceTabCtrl()
{
    // The page is a child of the tab window: it goes first, while both windows still stand.
    if (m_page.IsWindow())
        m_page.DestroyWindow();
    if (IsWindow())
        DestroyWindow();
    m_nValid = 100;
}

void CFindReplaceTabCtrl::Create(Win::CWnd* pParent, QM::SDK::IApplication* pApplication)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kWindowSource);
    m_pApplication = pApplication;
    m_pOwner = pParent;
    m_page.Connect(pApplication);
}

bool CFindReplaceTabCtrl::EnsureWindow()
{
    if (IsWindow())
        return true;
    if (m_pApplication == nullptr || !CreateModeless(m_pOwner))
        return false;
    CentreOverOwner();
    return true;
}

bool CFindReplaceTabCtrl::OnInitDialog()
{
    SetWindowText(QM::Polyglot::CPolyglot::LoadStr(L"Find and Replace"));
    // The placeholder marks where the tab window goes; it never shows.
    const Win::RECT rcTabs = Win::DluToPixelsRect(0, 0, 298, 161);
    m_pPlaceholder = AddStatic(L"", rcTabs, Win::SS_LEFT, FindDlgIds::kTabPlace);
    if (m_pPlaceholder != nullptr)
        m_pPlaceholder->ShowWindow(Win::SW_HIDE);
    m_pTabWnd = std::make_unique<Kit::CTabWnd>();
    if (!m_pTabWnd->Create(Kit::CTabWnd::STYLE_3D, rcTabs, this, FindDlgIds::kTabWnd, Kit::CTabWnd::LOCATION_TOP, false))
        return true;
    m_page.Create(m_pTabWnd.get(), m_pApplication);
    m_pTabWnd->AddTab(&m_page, QM::Polyglot::CPolyglot::LoadStr(L"Find"), 0, false);
    m_pTabWnd->AddTab(&m_page, QM::Polyglot::CPolyglot::LoadStr(L"Replace"), 1, false);
    m_pTabWnd->SetActiveTab(1);
    m_pTabWnd->SetActiveTab(0);
    m_pTabWnd->ModifyTabStyle(Kit::CTabWnd::STYLE_3D_ONENOTE);
    m_pTabWnd->RecalcLayout();
    m_pTabWnd->Invalidate();
    return true;
}

void CFindReplaceTabCtrl::Show(const std::wstring& sText, bool bFindTab)
{
    if (!EnsureWindow())
        return;
    SetActiveTab(bFindTab ? 0 : 1);
    m_page.Refresh();
    ShowWindow(Win::SW_SHOW);
    BringWindowToTop();
    m_page.SetFindText(sText);
}

void CFindReplaceTabCtrl::Hide()
{
    if (IsWindow())
        ShowWindow(Win::SW_HIDE);
}

void CFindReplaceTabCtrl::Close()
{
    if (IsWindow())
        m_page.Close();
}

bool CFindReplaceTabCtrl::IsShown() const
{
    return IsWindow() && IsWindowVisible();
}

void CFindReplaceTabCtrl::EnableFindAll(bool bEnable)
{
    m_page.EnableFindAll(bEnable);
}

int CFindReplaceTabCtrl::GetActiveTab() const
{
    return m_pTabWnd != nullptr ? m_pTabWnd->GetActiveTab() : -1;
}

void CFindReplaceTabCtrl::SetActiveTab(int nTab)
{
    if (m_pTabWnd != nullptr)
        m_pTabWnd->SetActiveTab(nTab);
}

void CFindReplaceTabCtrl::OnCancel()
{
    // Esc reaches the outer window when the focus is on the tabs: the page's Close.
    m_page.Close();
}

void CFindReplaceTabCtrl::OnClose()
{
    // The system close clears the marking and hides; flags and scope are kept only by Close.
    try
    {
        if (QM::SDK::IPreferenceVariable* pMarker =
                m_page.GetFinder()->GetSettings()->GetMarkerTextVariable())
            pMarker->SetString(L"");
        if (m_pApplication != nullptr)
            if (QM::Editor::IViewEdit* pEdit = m_pApplication->GetActiveViewEdit())
                if (QM::Editor::IWnd* pWnd = pEdit->GetWnd())
                    pWnd->Invalidate();
    }
    catch (...)
    {
    }
    EndDialog(Win::IDCANCEL);
}

void CFindReplaceTabCtrl::OnSetFocus(Win::CWnd* /*pOldWnd*/)
{
    if (m_pTabWnd != nullptr && m_pTabWnd->IsWindow())
        m_pTabWnd->SetFocus();
}

Win::LRESULT CFindReplaceTabCtrl::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Kit::WM_CHANGE_ACTIVE_TAB)
    {
        if (m_page.m_nValid == 10 && m_page.IsWindow())
            m_page.GetReplaceModeHandler().SetReplaceMode(int(wParam) == 1);
        return 0;
    }
    return Win::CDialog::WindowProc(message, wParam, lParam);
}

} // namespace QM::Find
