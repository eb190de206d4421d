// The main frame's events once it runs: handed-over and dropped files, activation, the
// title, the document tabs with their groups and window list, full screen and Ctrl+Tab.
#include "Quillmere/Frame/MainFrame.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IReopenManager.h"
#include "Interface/SDK/IView.h"
#include "Kit/KeyboardManager.h"
#include "Kit/MDIChildWnd.h"
#include "Kit/MenuBar.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/DocManager/HostFrameTemplate.h"
#include "Quillmere/Frame/AppLookManager.h"
#include "Quillmere/Frame/FrameCommands.h"
#include "Quillmere/Frame/TabController.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Win/Gui/Accel.h"
#include "Win/Gui/Keys.h"
#include "Win/Path.h"

#include <algorithm>
#include <cwctype>

using namespace Win;
using QM::SDK::IChildFrame;
using QM::SDK::IDocument;

namespace
{

// The document a host child frame shows: that of its active view, else its own.
IDocument* DocumentOf(IChildFrame* pFrame)
{
    if (!QM::Base::IsAlive(pFrame))
        return nullptr;
    if (QM::SDK::IView* pView = pFrame->GetActiveView())
        if (IDocument* pDocument = pView->GetDocument())
            return pDocument;
    return pFrame->GetDocument();
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

QM::SDK::IReopenManager* ReopenManagerOf(QM::SDK::IApplication* pApp)
{
    return pApp ? pApp->GetReopenManager() : nullptr;
}

} // namespace

QM::SDK::IDocManager* CMainFrame::GetDocManagerOrNull() const
{
    return m_pApp ? m_pApp->GetDocManager() : nullptr;
}

// Files from outside ---------------------------------------------------------------------------

QM::Encoding::IEnc* CMainFrame::RecentEncoding(const std::wstring& sPath)
{
    if (!m_fnRecentFiles)
        return nullptr;
    // The platform decides whether two paths name one file: on a case-sensitive file system
    // "README.md" and "readme.md" are two files with encodings of their own.
    for (const SRecentCodePage& entry : m_fnRecentFiles())
        if (Win::PathsEqual(entry.sPath, sPath))
            return QM::Encoding::EncodingOfCodePage(m_pApp ? m_pApp->GetEncoding() : nullptr,
                                                    entry.nCodePage);
    return nullptr;
}

void CMainFrame::OpenFile(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding)
{
    QM::SDK::IDocManager* pManager = GetDocManagerOrNull();
    if (!pManager)
        return;
    try
    {
        pManager->OpenDocument(sPath, pEncoding, true);
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"Cannot open " + sPath + L": " + e.GetMessage());
    }
}

int CMainFrame::OpenHandedFiles(const SHandedFiles& files)
{
    QM::SDK::CReopenSuspension suspension(ReopenManagerOf(m_pApp));
    if (!IsWindow())
        return 0;
    QM::Encoding::IEnc* pCodePageEncoding =
        QM::Encoding::EncodingOfCodePage(m_pApp ? m_pApp->GetEncoding() : nullptr, files.nCodePage);
    // The tab strips are laid out once for all the files, not once per file.
    Kit::CTabBatch batch(this);
    for (const std::wstring& sPath : files.aFiles)
    {
        // The list ends at its first empty path, as the block it stands for did.
        if (sPath.empty())
            break;
        OpenFile(sPath, pCodePageEncoding ? pCodePageEncoding : RecentEncoding(sPath));
    }
    return 0;
}

void CMainFrame::OnDropFiles(const std::vector<std::wstring>& aPaths)
{
    for (const std::wstring& sPath : aPaths)
        OpenFile(sPath, RecentEncoding(sPath));
}

void CMainFrame::OnActivateApp(bool bActive)
{
    QM::SDK::CReopenSuspension suspension(ReopenManagerOf(m_pApp));
    CMDIFrameWnd::OnActivateApp(bActive);
    sigActivateApp(bActive ? 1 : 0);
    try
    {
        QM::SDK::IDocManager* pManager = GetDocManagerOrNull();
        if (pManager && pManager->GetOpenDocumentCount() > 0 && m_pApp->GetActiveView())
            if (QM::SDK::IReopenManager* pReopen = m_pApp->GetReopenManager())
                pReopen->RequestCheck(0);
    }
    catch (...)
    {
        // No active view (or no edit view in it): nothing to check now.
    }
}

// Title ------------------------------------------------------------------------------------------

std::wstring CMainFrame::ComposeTitleText(const SProjectInfo& project, const std::wstring& sPath)
{
    std::wstring sText;
    if (!sPath.empty())
    {
        sText = sPath;
        if (!project.sName.empty() && Lower(sPath).find(Lower(project.sFolder)) != std::wstring::npos)
            sText = project.sName + L" - " + sPath;
    }
    else
        sText = project.sName;
    if (sText.size() > kMaxTitleText)
        sText = L"..." + sText.substr(sText.size() - (kMaxTitleText - 3));
    return sText;
}

std::wstring CMainFrame::ActiveDocumentPath()
{
    QM::SDK::IDocManager* pManager = GetDocManagerOrNull();
    if (!pManager)
    {
        // A frame without documents of the system (its own tests): the active window's text.
        Kit::CMDIChildWnd* pChild = ActiveChild();
        return pChild ? pChild->GetWindowText() : std::wstring();
    }
    if (pManager->GetOpenDocumentCount() <= 0)
        return {};
    return pManager->GetActiveDocument()->GetPathName();
}

void CMainFrame::UpdateFrameTitle()
{
    if (!IsWindow())
        return;
    SProjectInfo project;
    std::wstring sPath;
    try
    {
        if (m_fnProject)
            project = m_fnProject();
        sPath = ActiveDocumentPath();
    }
    catch (const std::exception&)
    {
        // What was found so far makes the title.
    }
    const std::wstring sTitle = ComposeTitle(ComposeTitleText(project, sPath), GetAppTitle());
    if (sTitle != GetWindowText())
        SetWindowText(sTitle);
}

void CMainFrame::OnUpdateFrameTitle(bool)
{
    UpdateFrameTitle();
}

void CMainFrame::OnProjectClosed()
{
    if (!IsWindow())
        return;
    std::wstring sPath;
    try
    {
        sPath = ActiveDocumentPath();
    }
    catch (const std::exception&)
    {
    }
    SetWindowText(ComposeTitle(sPath, GetAppTitle()));
}

// Document tabs -------------------------------------------------------------------------------------

std::wstring CMainFrame::OnTabTooltip(Kit::CMDIChildWnd* pChild)
{
    if (!pChild)
        throw QM::Base::CCriticalError(std::string("pInfo"), __LINE__, __FILE__);
    IDocument* pDocument = DocumentOf(dynamic_cast<IChildFrame*>(pChild));
    if (!pDocument)
        return CMDIFrameWnd::OnTabTooltip(pChild);
    if (auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
    {
        const std::wstring sRemote = pText->GetSourceAddress();
        return sRemote.empty() ? pText->GetPathName() : L"FTP: " + sRemote;
    }
    return pDocument->GetTabToolTip();
}

void CMainFrame::OnActiveTabChanged(Kit::CMDIChildWnd* pNew, Kit::CMDIChildWnd*)
{
    if (!pNew || !m_pApp)
        return;
    try
    {
        if (QM::SDK::IView* pView = m_pApp->GetActiveView())
            pView->sigTabActivated(pView);
    }
    catch (const std::exception&)
    {
        // No active view yet: the window is still being made.
    }
}

bool CMainFrame::NaturalLess(const std::wstring& a, const std::wstring& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        if (std::iswdigit(wint_t(a[i])) && std::iswdigit(wint_t(b[j])))
        {
            // Whole digit runs by value: leading zeros first, then length, then digits.
            std::size_t iEnd = i;
            std::size_t jEnd = j;
            while (iEnd < a.size() && std::iswdigit(wint_t(a[iEnd])))
                ++iEnd;
            while (jEnd < b.size() && std::iswdigit(wint_t(b[jEnd])))
                ++jEnd;
            std::size_t iStart = i;
            std::size_t jStart = j;
            while (iStart + 1 < iEnd && a[iStart] == L'0')
                ++iStart;
            while (jStart + 1 < jEnd && b[jStart] == L'0')
                ++jStart;
            if (iEnd - iStart != jEnd - jStart)
                return iEnd - iStart < jEnd - jStart;
            const int nCompare = a.compare(iStart, iEnd - iStart, b, jStart, jEnd - jStart);
            if (nCompare != 0)
                return nCompare < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return i == a.size() && j < b.size();
}

std::vector<std::pair<std::wstring, IDocument*>> CMainFrame::GetWindowList()
{
    std::vector<std::pair<std::wstring, IDocument*>> aList;
    QM::SDK::IDocManager* pManager = GetDocManagerOrNull();
    if (!pManager)
        return aList;
    for (const std::wstring& sPath : pManager->GetDocumentPaths())
    {
        IDocument* pDocument = nullptr;
        try
        {
            pDocument = pManager->FindDocument(sPath);
        }
        catch (const QM::SDK::CNoSuchDocumentException&)
        {
            continue;
        }
        if (!pDocument || pDocument->IsHiddenClosed())
            continue;
        const std::wstring sCaption = Win::Path::FileName(sPath);
        if (sCaption.empty())
            continue;
        const auto it = std::find_if(aList.begin(), aList.end(),
                                     [&](const auto& entry) { return !NaturalLess(entry.first, sCaption); });
        aList.insert(it, {sCaption, pDocument});
    }
    return aList;
}

void CMainFrame::ShowWindowList(POINT ptScreen)
{
    QM_CHECK_ALIVE(m_pWindowListMenu);
    auto pRoot = m_pWindowListMenu->GetItem({});
    pRoot->RemoveAll();
    for (const auto& [sCaption, pDocument] : GetWindowList())
        pRoot->AddCommand(new CSelectTabCmd(sCaption, pDocument), -1, 0);
    m_pWindowListMenu->Show(ptScreen.x, ptScreen.y, -1, -1);
}

void CMainFrame::OnWindowListRequest(POINT ptScreen)
{
    ShowWindowList(ptScreen);
}

// Bar menu and wait cursor ---------------------------------------------------------------------------------

void CMainFrame::ShowBarMenu(POINT ptScreen)
{
    QM_CHECK_ALIVE(m_pDocBarManager.get());
    // The popup keeps its own copy: the menu can go at once, and is rebuilt with fresh check
    // marks next time. A choice comes back as the bar's show command.
    HMENU hMenu = m_pDocBarManager->CreateBarMenu();
    Kit::TrackPopupMenu(hMenu, ptScreen, this);
    DestroyMenu(hMenu);
}

bool CMainFrame::OnBarAreaContextMenu(POINT ptScreen)
{
    ShowBarMenu(ptScreen);
    return true;
}

void CMainFrame::UpdateWaitCursor()
{
    if (!m_pStatusBar || !m_pStatusBar->IsWindow())
        return;
    const std::wstring sText = m_pStatusBar->GetPaneText(CQMBCGPStatusBar::kMessagePane);
    if (sText.empty())
        return;
    // One level at most: counting one per mouse move would keep the cursor busy long after
    // the work ended.
    if (sText == QM::Polyglot::CPolyglot::LoadStr(L"Ready"))
        m_pWaitCursor.reset();
    else if (!m_pWaitCursor)
        m_pWaitCursor = std::make_unique<CWaitCursor>();
}

bool CMainFrame::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    UpdateWaitCursor();
    return CMDIFrameWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Tab groups ----------------------------------------------------------------------------------------------

QM::SDK::IChildFrame* CMainFrame::GetActiveChildFrame()
{
    return dynamic_cast<IChildFrame*>(ActiveOfGroup(0));
}

QM::SDK::IChildFrame* CMainFrame::GetOtherGroupChildFrame()
{
    return GroupCount() < 2 ? nullptr : dynamic_cast<IChildFrame*>(ActiveOfGroup(1));
}

std::vector<QM::SDK::IChildFrame*> CMainFrame::GetOtherGroupChildFrames()
{
    std::vector<IChildFrame*> aFrames;
    if (GroupCount() < 2)
        return aFrames;
    for (Kit::CMDIChildWnd* pChild : ChildrenOfGroup(1))
        if (auto* pFrame = dynamic_cast<IChildFrame*>(pChild))
            aFrames.push_back(pFrame);
    return aFrames;
}

bool CMainFrame::ActivateOtherViewOfActiveDocument()
{
    if (!m_pApp)
        return false;
    QM::SDK::IView* pView = m_pApp->GetActiveView(); // its exception is the caller's
    IChildFrame* pActiveFrame = pView ? pView->GetChildFrame() : nullptr;
    IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
    if (!pActiveFrame || !pDocument)
        return false;
    for (Kit::CMDIChildWnd* pChild : GetChildFrames())
    {
        auto* pFrame = dynamic_cast<IChildFrame*>(pChild);
        if (pFrame && pFrame != pActiveFrame && DocumentOf(pFrame) == pDocument)
        {
            pFrame->ActivateFrame(-1);
            return true;
        }
    }
    return false;
}

int CMainFrame::MoveToOtherGroup(bool bBackFromSecond)
{
    if (ActivateOtherViewOfActiveDocument())
        return 1;
    if (GroupCount() < 2)
        return NewVerticalGroup() ? 1 : 0;
    if (!bBackFromSecond)
        return MoveToNextGroup() ? 1 : 0;
    bool bInSecond = false;
    try
    {
        IChildFrame* pActive = m_pApp ? m_pApp->GetActiveView()->GetChildFrame() : nullptr;
        if (!pActive)
            pActive = dynamic_cast<IChildFrame*>(ActiveChild());
        IChildFrame* pSecond = GetOtherGroupChildFrame();
        bInSecond = pActive && pSecond && pActive == pSecond;
    }
    catch (const std::exception&)
    {
        bInSecond = false;
    }
    return (bInSecond ? MoveToPrevGroup() : MoveToNextGroup()) ? 1 : 0;
}

int CMainFrame::MoveToOtherTabGroup()
{
    return MoveToOtherGroup(false);
}

void CMainFrame::CloneToOtherGroup()
{
    if (ActivateOtherViewOfActiveDocument())
        return;
    QM::SDK::IDocManager* pManager = GetDocManagerOrNull();
    if (!pManager)
        return;
    IDocument* pDocument = pManager->GetActiveDocument();
    QM::SDK::IHostFrameTemplate* pTemplate = nullptr;
    for (Win::POSITION pos = m_pApp->GetFirstDocTemplatePosition(); pos && !pTemplate;)
        pTemplate = dynamic_cast<QM::SDK::IHostFrameTemplate*>(m_pApp->GetNextDocTemplate(pos));
    if (!pTemplate)
        return;
    IChildFrame* pNew = pTemplate->CreateFrameFor(pDocument);
    if (GroupCount() < 2)
    {
        NewVerticalGroup();
        return;
    }
    if (pNew && pNew == GetOtherGroupChildFrame())
        MoveToPrevGroup();
    else
        MoveToNextGroup();
}

// Full screen
// ------------------------------------------------------------------------------------------------

int CMainFrame::ToggleFullScreen()
{
    QM::SDK::IQMRegistryManager* pStore = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    int nResult = 0;
    // The layout the kit writes while switching belongs in the registry, not the portable file.
    if (pStore)
        pStore->SetPortableMode(false);
    const bool bWasFull = IsFullScreen();
    if (pStore && !bWasFull)
        nResult = pStore->DeleteKey(L"BCG\\Settings");
    SetFullScreen(!bWasFull);
    if (auto* pChild = dynamic_cast<IChildFrame*>(ActiveChild()); pChild && IsFullScreen())
        pChild->RecalcLayout();
    if (m_pMainMenu)
        RebuildMenu();
    if (pStore)
        pStore->SetPortableMode(true);
    if (IsFullScreen() || !m_pApp)
        return nResult;
    try
    {
        // Back from full screen: the document gets the keyboard and its caret is in sight.
        if (QM::SDK::IView* pView = m_pApp->GetActiveView())
            if (IChildFrame* pFrame = pView->GetChildFrame())
                if (QM::SDK::IStandartView* pStandard = pFrame->GetActiveStandartView())
                    pStandard->Activate(false);
        if (auto* pVisible = dynamic_cast<QM::Editor::IVisible*>(m_pApp->GetActiveViewEdit()))
            pVisible->EnsureSelectionVisible(0);
    }
    catch (...)
    {
        nResult = 0;
    }
    return nResult;
}

// Keys
// ----------------------------------------------------------------------------------------------------------

bool CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && m_pTabController)
    {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000))
        {
            m_pTabController->SelectNext();
            return true;
        }
        if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_CONTROL)
        {
            m_pTabController->CommitSelection();
            return true;
        }
    }
    // The frame's own accelerator: Ctrl+S saves the active document, unless a command of the
    // program has been given the keys (the accelerators run after the frame).
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == 'S' && (GetKeyState(VK_CONTROL) & 0x8000) &&
        !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000))
    {
        const std::vector<Win::ACCEL>& aTable = Kit::CKeyboardManager::Get().GetAccelerators();
        const bool bTaken =
            std::any_of(aTable.begin(), aTable.end(),
                        [](const Win::ACCEL& a)
                        { return a.key == 'S' && (a.fVirt & (FCONTROL | FSHIFT | FALT)) == FCONTROL; });
        if (!bTaken)
        {
            SaveActiveDocument();
            return true;
        }
    }
    return CMDIFrameWnd::PreTranslateMessage(pMsg);
}

// The frame's own menu entries
// -------------------------------------------------------------------------------

void CMainFrame::AddTabGroupCommands(bool bTabMenu)
{
    // Their places assume the entries components put there first; with fewer, they go last.
    auto at = [](const boost::shared_ptr<QM::SDK::IMenuItem>& pItem, int nPosition)
    { return nPosition < pItem->GetItemCount() ? nPosition : -1; };
    if (!bTabMenu)
    {
        auto pView = GetDefaultMenu()->GetItem({L"&View"});
        pView->AddSeparator(at(pView, 10));
        pView->AddCommand(new CMoveToOtherViewCmd(this), at(pView, 11), 0);
        pView->AddCommand(new CCloneToOtherViewCmd(this), at(pView, 12), 0);
        return;
    }
    auto pTabRoot = GetTabContextMenu()->GetItem({});
    pTabRoot->AddCommand(new CMoveToOtherViewCmd(this), at(pTabRoot, 12), 0);
    pTabRoot->AddCommand(new CCloneToOtherViewCmd(this), at(pTabRoot, 13), 0);
    pTabRoot->AddSeparator(at(pTabRoot, 14));
}

void CMainFrame::AddViewCommands()
{
    auto pView = GetDocumentMenu()->GetItem({L"&View"});
    m_pLookManager->FillLookMenu(pView);
    pView->AddCommand(new QM::SDK::CFullScreenCmd(m_pApp, m_hFullScreenImage), -1, 0);
}
