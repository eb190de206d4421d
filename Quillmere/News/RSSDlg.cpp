#include "Quillmere/News/RSSDlg.h"

#include "Polyglot/Polyglot.h"
#include "Quillmere/Browsers/DesktopBrowsers.h"
#include "Quillmere/News/RSSReader.h"
#include "Win/CharType.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"
#include "Win/Shell.h"
#include "Lib/navigator/DesktopOpener.h"
#include "Win/Process.h"

#include <algorithm>

using QM::Polyglot::CPolyglot;

namespace QM::News
{

bool OpenNewsLink(const std::wstring& sLink)
{
    const std::wstring sScheme = Win::Path::UrlScheme(sLink);
    if (sScheme != L"http" && sScheme != L"https")
        return false;
    // The default browser's own command line, as "View In Browser" starts it.
    const QM::Browsers::SDesktopBrowser browser = QM::Browsers::FindDefaultBrowser();
    if (browser.sId.empty())
        return QM::SDK::OpenWithDesktop(sLink);
    return Win::StartDetachedProgram(QM::Browsers::BrowserArguments(browser.sExec, sLink));
}

std::vector<std::wstring> CNewsAdapter::GetColumnTexts(const QM::SDK::SRSS& item)
{
    return {item.m_strDate + L": " + item.m_strTitle};
}

void CNewsAdapter::OnLinkClick(const QM::SDK::SRSS& item, int)
{
    OpenNewsLink(item.m_strLink);
}

void CNewsAdapter::OnSetCursor(int nKind, const QM::SDK::SRSS&)
{
    Win::SetCursor(Win::LoadStandardCursor(nKind == 2 ? Win::EStdCursor::Hand : Win::EStdCursor::Arrow));
}

void CNewsAdapter::IsBold(const QM::SDK::SRSS& item, int, bool* pbBold)
{
    if (pbBold)
        *pbBold = item.m_bSeen == 0;
}

CRSSDlg::CRSSDlg(Win::CWnd* pParent)
    : CDialog(CPolyglot::LoadStr(L"Latest News"), Win::DluToPixelsX(427), Win::DluToPixelsY(213), pParent)
{
}

CRSSDlg::~CRSSDlg()
{
    // The list goes before the tree it shows.
    if (m_ctrlList.GetWnd().IsWindow())
        m_ctrlList.GetWnd().DestroyWindow();
}

bool CRSSDlg::OnInitDialog()
{
    using Win::DluToPixelsRect;
    AddButton(Win::IDOK, CPolyglot::LoadStr(L"OK"), DluToPixelsRect(370, 192, 50, 14), Win::BS_DEFPUSHBUTTON);
    Win::CStatic* pHeading = AddStatic(CPolyglot::LoadStr(L"Latest News Topics:"), DluToPixelsRect(7, 7, 127, 11));
    AddButton(kShowId, CPolyglot::LoadStr(L"Show on Startup"), DluToPixelsRect(7, 197, 215, 9), Win::BS_AUTOCHECKBOX);
    CheckDlgButton(kShowId, m_bShow ? Win::BST_CHECKED : Win::BST_UNCHECKED);
    // The heading: the dialog's font at twice its size, bold.
    Win::CFont dialogFont;
    Win::LOGFONTW lf{};
    if (pHeading && dialogFont.CreatePointFont(80, L"MS Shell Dlg") && dialogFont.GetLogFont(&lf))
    {
        lf.lfHeight *= 2;
        lf.lfWidth *= 2;
        lf.lfWeight = 700;
        if (m_headingFont.CreateFontIndirect(&lf))
        {
            pHeading->SendMessage(Win::WM_SETFONT, Win::WPARAM(m_headingFont.GetSafeHandle()), 1);
            // The text at twice the size does not fit the label's place: the label grows to it.
            Win::SIZE size{};
            {
                Win::CClientDC dc(pHeading);
                Win::CFont* pOld = dc.SelectObject(&m_headingFont);
                size = dc.GetTextExtent(pHeading->GetWindowText());
                dc.SelectObject(pOld);
            }
            const Win::RECT rc = DluToPixelsRect(7, 7, 127, 11);
            pHeading->MoveWindow(rc.left, rc.top, std::max<int>(rc.right - rc.left, size.cx + 4),
                                 std::max<int>(rc.bottom - rc.top, size.cy));
        }
    }
    Win::CTabCtrl* pTabs = AddTabCtrl(kTabsId, DluToPixelsRect(7, 29, 413, 14));
    if (pTabs)
    {
        pTabs->InsertItem(0, L"All");
        for (std::size_t i = 0; i < m_aFeeds.size(); ++i)
            pTabs->InsertItem(int(i) + 1, m_aFeeds[i]->m_strName);
    }
    FillList(L"All");
    const Win::RECT rcClient = GetClientRect();
    const Win::RECT rcList{rcClient.left + 10, rcClient.top + 70, rcClient.right - 10, rcClient.bottom - 40};
    m_ctrlList.Create(&m_tree, {L"1"}, kListOptions, Win::WS_CHILD | Win::WS_VISIBLE, rcList, this);
    m_ctrlList.Column(0).bLink = true;
    m_ctrlList.Column(0).crLink = Win::RGB(0, 0, 255);
    m_ctrlList.GetAdapter().m_pApplication = m_pApplication;
    if (!m_strSelectedFeed.empty() && pTabs)
    {
        bool bSelected = false;
        for (std::size_t i = 0; i < m_aFeeds.size(); ++i)
            if (m_aFeeds[i]->m_strName == m_strSelectedFeed)
            {
                pTabs->SetCurSel(int(i) + 1);
                bSelected = true;
            }
        if (bSelected)
            FillList(pTabs->GetItemText(pTabs->GetCurSel()));
    }
    return true;
}

void CRSSDlg::FillList(const std::wstring& sTab)
{
    m_tree.Clear();
    std::vector<QM::SDK::SRSS> aItems;
    for (const QM::SDK::SRSSFeed* pFeed : m_aFeeds)
    {
        const bool bTaken = sTab == L"All" || Win::ToLowerCase(pFeed->m_strName) == Win::ToLowerCase(sTab);
        if (bTaken)
            aItems.insert(aItems.end(), pFeed->m_aItems.begin(), pFeed->m_aItems.end());
    }
    // Newest first; an empty date has the lowest value of all.
    std::stable_sort(aItems.begin(), aItems.end(), [](const QM::SDK::SRSS& a, const QM::SDK::SRSS& b)
                     { return DateValue(a.m_strDate) > DateValue(b.m_strDate); });
    for (const QM::SDK::SRSS& item : aItems)
        m_tree.Append(sigtree<QM::SDK::SRSS>::iterator(), item);
    if (m_ctrlList.GetWnd().IsWindow())
    {
        m_ctrlList.ComputeColumnWidths();
        m_ctrlList.Invalidate();
        m_ctrlList.Redraw();
    }
}

void CRSSDlg::OnOK()
{
    m_bShow = IsDlgButtonChecked(kShowId) == Win::BST_CHECKED ? 1 : 0;
    EndDialog(Win::IDOK);
}

bool CRSSDlg::OnCommand(Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (Win::LOWORD(wParam) == kTabsId && Win::HIWORD(wParam) == Win::TCN_SELCHANGE)
    {
        if (Win::CTabCtrl* pTabs = GetTabs())
            FillList(pTabs->GetItemText(pTabs->GetCurSel()));
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

} // namespace QM::News
