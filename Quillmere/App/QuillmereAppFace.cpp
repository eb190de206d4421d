// What the application answers to the components as QM::SDK::IApplication: its services, the
// profile, the document templates, the active view and the session.
#include "Quillmere/App/QuillmereApp.h"

#include "Quillmere/App/NavigatorDocuments.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Lib/controls/ControlService.h"
#include "Lib/navigator/PathNavigator.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Associations/RegistryInitializer.h"
#include "Quillmere/Crash/CrashReport.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/DocManager/DocManager.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Quillmere/Frame/FrameShutdown.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Instance/MultipleInstanceResolver.h"
#include "Quillmere/Plugins/PluginManager.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PropertyPages.h"
#include "Quillmere/Recent/RecentFilesManager.h"
#include "Quillmere/Recent/RecentProjectsManager.h"
#include "Quillmere/Session/RestoreView.h"
#include "Quillmere/Settings/PoVerManager.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/StopClose/StopCloseManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/QuillmereDocTemplate.h"
#include "Quillmere/TextDocument/ReopenManager.h"
#include "Quillmere/Threads/ThreadManager.h"
#include "Quillmere/View/QuillmereView.h"

#include "Interface/Base/Check.h"
#include "Kit/DockingBar.h"
#include "Kit/MDIChildWnd.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"
#include "Win/Library.h"
#include "Win/Registry.h"

// IApplication --------------------------------------------------------------------------------------

std::vector<std::wstring> CQuillmereApp::GetPlugins()
{
    return m_pPluginManager ? m_pPluginManager->GetPluginNames() : std::vector<std::wstring>{};
}

std::wstring CQuillmereApp::GetDataFolder()
{
    if (m_pRegistryManager && m_pRegistryManager->IsPortableMode())
        return GetProgramFolder() + L"Data/";
    return Win::EnsureUserDataFolder() + L"/";
}

QM::SDK::IQMRegistryManager* CQuillmereApp::GetRegistryManager()
{
    return m_pRegistryManager.get();
}

QM::SDK::IDocManager* CQuillmereApp::GetDocManager()
{
    return m_pDocManager.get();
}

QM::Encoding::IEncoding* CQuillmereApp::GetEncoding()
{
    return m_pEncoding.get();
}

QM::SDK::IASManager* CQuillmereApp::GetASManager()
{
    return m_pASManager.get();
}

QM::SDK::IThreadManager* CQuillmereApp::GetThreadManager()
{
    return m_pThreadManager.get();
}

QM::SDK::IStopCloseManager* CQuillmereApp::GetStopCloseManager()
{
    return m_pStopCloseManager.get();
}

std::wstring CQuillmereApp::GetProgramFolder()
{
    return Win::GetProgramFolder() + L"/";
}

QM::SDK::IMainFrame* CQuillmereApp::GetMainFrame()
{
    QM::SDK::IMainFrame* pFrame = m_pMainFrame.get();
    QM_CHECK_ALIVE(pFrame);
    return pFrame;
}

QM::SDK::IPropertyBar* CQuillmereApp::GetPropertyBar()
{
    auto* pBars = dynamic_cast<CDocBarManager*>(GetMainFrame()->GetDocBarManager());
    auto* pBar = pBars ? dynamic_cast<QM::SDK::IPropertyBar*>(pBars->GetPropertyBarWnd()) : nullptr;
    if (!pBar)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return pBar;
}

namespace
{

std::wstring ProfileKey(const std::wstring& sSection)
{
    return std::wstring(CQuillmereApp::kRegistryRoot) + sSection;
}

} // namespace

void CQuillmereApp::WriteProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                                       const std::wstring& sValue)
{
    try
    {
        // A new key and its value reach the disk in one commit, not one each.
        Win::CRegistry::CTransaction write(Win::CRegistry::Default());
        Win::CRegKey key;
        if (key.Create(Win::HKEY_CURRENT_USER, ProfileKey(sSection)) && key.SetString(sEntry, sValue))
        {
            write.Commit();
            return;
        }
    }
    catch (const Win::CSystemError&)
    {
    }
    throw QM::Base::CWorkError(std::wstring(L"Cant't write to register!"), __LINE__, __FILE__);
}

std::wstring CQuillmereApp::GetProfileString(const std::wstring& sSection, const std::wstring& sEntry,
                                             const std::wstring& sDefault)
{
    try
    {
        Win::CRegKey key;
        if (key.Open(Win::HKEY_CURRENT_USER, ProfileKey(sSection)))
            if (auto value = key.QueryString(sEntry))
                return *value;
    }
    catch (const Win::CSystemError&)
    {
    }
    return sDefault;
}

void CQuillmereApp::WriteProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nValue)
{
    try
    {
        Win::CRegistry::CTransaction write(Win::CRegistry::Default());
        Win::CRegKey key;
        if (key.Create(Win::HKEY_CURRENT_USER, ProfileKey(sSection)) &&
            key.SetDWORD(sEntry, Win::DWORD(nValue)))
        {
            write.Commit();
            return;
        }
    }
    catch (const Win::CSystemError&)
    {
    }
    throw QM::Base::CWorkError(std::wstring(L"Cant't write to register!"), __LINE__, __FILE__);
}

int CQuillmereApp::GetProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int nDefault)
{
    try
    {
        Win::CRegKey key;
        if (key.Open(Win::HKEY_CURRENT_USER, ProfileKey(sSection)))
            if (auto value = key.QueryDWORD(sEntry))
                return int(*value);
    }
    catch (const Win::CSystemError&)
    {
    }
    return nDefault;
}

bool CQuillmereApp::HasActiveDocumentWindow() const
{
    if (!m_pMainWnd || !m_pMainFrame || !m_pMainFrame->IsWindow())
        return false;
    Kit::CMDIChildWnd* pChild = m_pMainFrame->ActiveChild();
    if (!pChild || !pChild->IsWindow())
        return false;
    // Only a host child frame has a view of ours; any other window is one (GetActiveView
    // reports it as a view that is not alive).
    auto* pHostFrame = dynamic_cast<QM::SDK::IChildFrame*>(pChild);
    return !pHostFrame || (!pChild->IsHidden() && pHostFrame->GetActiveView());
}

QM::SDK::IView* CQuillmereApp::GetActiveView()
{
    if (!HasActiveDocumentWindow())
        throw QM::Base::CWorkError(std::wstring(L"No active view"), __LINE__, __FILE__);
    auto* pHostFrame = dynamic_cast<QM::SDK::IChildFrame*>(m_pMainFrame->ActiveChild());
    QM::SDK::IView* pView = pHostFrame ? pHostFrame->GetActiveView() : nullptr;
    QM_CHECK_ALIVE(pView);
    return pView;
}

namespace
{

// The text view that has the keyboard inside the frame, null when the keyboard is elsewhere (a
// docked bar, another frame). A frame may show views of other documents beside its own (the
// inspector's CSS pane shows its pane document): the editing commands act where the user types,
// while the frame's document stays the active one.
QM::SDK::IStandartView* FocusedViewIn(Win::CWnd* pFrame)
{
    for (Win::CWnd* pWnd = Win::CWnd::GetFocus(); pWnd && pWnd != pFrame; pWnd = pWnd->GetParent())
        if (auto* pView = dynamic_cast<QM::SDK::IStandartView*>(pWnd))
            return pFrame->IsChild(pWnd) && pWnd->IsWindowVisible() ? pView : nullptr;
    return nullptr;
}

} // namespace

QM::Editor::IViewEdit* CQuillmereApp::GetActiveViewEdit()
{
    QM::SDK::IDocManager* pManager = GetDocManager();
    if (!pManager)
        throw QM::SDK::CNoSuchActiveViewEditException();
    // The commands ask this each time their buttons are updated, mostly with no document
    // open: that answer is given here at once rather than through the manager's search for an
    // active view, which fails by a second exception.
    if (!HasActiveDocumentWindow())
        throw QM::SDK::CNoSuchDocumentException(L"current doc", __LINE__, __FILE__);
    if (QM::SDK::IStandartView* pFocused = FocusedViewIn(m_pMainFrame->ActiveChild()))
        if (QM::Editor::IViewEdit* pEdit = pFocused->GetViewEdit(); QM::Base::IsAlive(pEdit))
            return pEdit;
    // The manager's own exception for a missing active document passes through.
    QM::SDK::IDocument* pDocument = pManager->GetActiveDocument();
    QM::SDK::IStandartView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    if (!pView)
        throw QM::SDK::CNoSuchActiveViewEditException();
    return pView->GetViewEdit();
}

QM::Editor::IViewEdit* CQuillmereApp::FindActiveViewEdit()
{
    auto* pView = dynamic_cast<QM::SDK::IStandartView*>(GetActiveView());
    return pView ? pView->GetViewEdit() : nullptr;
}

Win::CDocTemplate* CQuillmereApp::CreateDocTemplate(const std::wstring& sName, Win::CRuntimeClass* pDocClass,
                                                    Win::CRuntimeClass* pViewClass)
{
    auto* pTemplate = new CQuillmereDocTemplate(this, 129, pDocClass, pViewClass);
    pTemplate->SetDocStrings(sName);
    AddDocTemplate(pTemplate);
    return pTemplate;
}

void CQuillmereApp::AddDocTemplate(Win::CDocTemplate* pTemplate)
{
    if (!pTemplate)
        return;
    for (const auto& p : m_aDocTemplates)
        if (p.get() == pTemplate)
            return;
    m_aDocTemplates.emplace_back(pTemplate);
}

Win::POSITION CQuillmereApp::GetFirstDocTemplatePosition()
{
    return m_aDocTemplates.empty() ? nullptr : Win::PositionOfIndex(0);
}

QM::SDK::IDocTemplate* CQuillmereApp::GetNextDocTemplate(Win::POSITION& pos)
{
    const std::size_t n = Win::IndexOfPosition(pos);
    if (n >= m_aDocTemplates.size())
    {
        pos = nullptr;
        return nullptr;
    }
    pos = n + 1 < m_aDocTemplates.size() ? Win::PositionOfIndex(n + 1) : nullptr;
    return dynamic_cast<QM::SDK::IDocTemplate*>(m_aDocTemplates[n].get());
}

void CQuillmereApp::CloseAllDocuments()
{
    // The tab strips are laid out once when the windows have gone, not once per window.
    Kit::CTabBatch batch(m_pMainFrame && m_pMainFrame->IsWindow() ? m_pMainFrame.get() : nullptr);
    for (const auto& pTemplate : m_aDocTemplates)
        if (auto* pDocTemplate = dynamic_cast<QM::SDK::IDocTemplate*>(pTemplate.get()))
        {
            try
            {
                pDocTemplate->CloseAllDocuments(true);
            }
            catch (const std::exception& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        std::string("Closing documents failed: ") + e.what());
            }
        }
}

QM::SDK::IPlugin* CQuillmereApp::GetPlugin(const std::wstring& sName)
{
    return m_pPluginManager ? m_pPluginManager->FindPlugin(sName) : nullptr;
}

void CQuillmereApp::RedrawAllChildren()
{
    if (!m_pMainFrame || !m_pMainFrame->IsWindow())
        return;
    Kit::CMDIChildWnd* pActive = m_pMainFrame->ActiveChild();
    if (!pActive)
        return;
    // Document tabs have no stacking order: the active window first, then every other one.
    std::vector<Kit::CMDIChildWnd*> aChildren{pActive};
    for (Kit::CMDIChildWnd* pChild : m_pMainFrame->GetChildFrames())
        if (pChild != pActive)
            aChildren.push_back(pChild);
    for (Kit::CMDIChildWnd* pChild : aChildren)
    {
        pChild->Invalidate(true);
        pChild->UpdateWindow();
    }
}

std::string CQuillmereApp::DescribeOpenDocuments()
{
    std::string sState;
    QM::SDK::IDocManager* pManager = GetDocManager();
    if (!pManager)
        return sState;
    for (QM::SDK::IDocument* pAny : pManager->GetDocuments())
    {
        try
        {
            auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pAny);
            if (!pDocument)
                continue;
            const std::wstring sPath = pDocument->GetPathName();
            const QM::Base::CTextPoint caret = pDocument->GetActiveView()
                                                   ->GetViewEdit()
                                                   ->GetTextProcessor()
                                                   ->GetSelection()
                                                   ->GetSel()
                                                   .begin.GetDocPos()
                                                   .GetPos();
            sState += "document: " + Win::ToUtf8(sPath) + " | code page " +
                      std::to_string(pDocument->GetEncoding()->GetCodePage()) + " | caret " +
                      std::to_string(caret.x) + "," + std::to_string(caret.y) + "\n";
        }
        catch (const std::exception&)
        {
            // A document without a text view says nothing.
        }
    }
    return sState;
}

std::string CQuillmereApp::DescribeWindowLayout()
{
    std::string sState;
    if (!m_pMainFrame || !m_pMainFrame->IsWindow())
        return sState;
    auto rect = [](const Win::RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    sState += "frame: " + rect(m_pMainFrame->GetWindowRect()) + "\n";
    const Kit::CDockManager* pDock = m_pMainFrame->GetBarManager()->GetDockManager();
    for (Kit::CDockingBar* pBar : pDock->GetBars())
    {
        const Win::DWORD dwSide = pDock->GetSide(pBar);
        const char* pszSide = dwSide == Kit::DOCK_RIGHT    ? "right"
                              : dwSide == Kit::DOCK_TOP    ? "top"
                              : dwSide == Kit::DOCK_BOTTOM ? "bottom"
                                                           : "left";
        sState += "bar: " + Win::ToUtf8(pBar->GetCaption()) + " | " +
                  (pDock->IsBarVisible(pBar) ? "shown" : "hidden") + " | " + pszSide + " | " +
                  rect(pBar->GetWindowRect()) + "\n";
    }
    return sState;
}

void CQuillmereApp::CaptureSession()
{
    if (m_pRestoreView)
        m_pRestoreView->CollectState();
}

void CQuillmereApp::SaveSession()
{
    if (!m_pRestoreView)
        return;
    m_pRestoreView->SaveSession();
    m_bSessionSaved = true;
}

void CQuillmereApp::WriteCrashDump(const std::wstring& sPath, QM::Editor::IDocBuffer* pBuffer)
{
    QM::Crash::WriteCrashDump(sPath, pBuffer);
}

bool CQuillmereApp::AddCrashBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    return QM::Crash::AddBackupSource(pSource);
}

void CQuillmereApp::RemoveCrashBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    QM::Crash::RemoveBackupSource(pSource);
}
