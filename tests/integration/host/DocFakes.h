#pragma once
// Stand-ins for what the document manager works with but later work builds: the application's
// template list, the main frame, the host document with its template, view and child frame,
// file types and the reopen manager. The text of a fake document lives in the editor's real
// document buffer.

#include "Editor/DocBufferNew.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IReopenManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/testing/NullChildFrame.h"
#include "Quillmere/DocManager/HostDocument.h"
#include "Win/Path.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DocFakes
{

using namespace QM::SDK;
using QM::Base::CNotImplementedYetError;

#define QM_FAKE_MISSING throw CNotImplementedYetError(__LINE__, __FILE__)

// A position in a list: index + 1, so that null ends the walk.
inline Win::POSITION ToPosition(std::size_t nIndex)
{
    return reinterpret_cast<Win::POSITION>(nIndex + 1);
}
inline std::size_t FromPosition(Win::POSITION pos)
{
    return reinterpret_cast<std::size_t>(pos) - 1;
}

class CFakeController : public QM::Editor::IController
{
public:
    explicit CFakeController(const std::wstring& sText) : m_buffer(sText) {}
    void Release() override { delete this; }
    QM::Editor::IDocBuffer* GetDocBuffer() override { return &m_buffer; }
    QM::Editor::IFontColorBuffer* GetTextBuffer() override { return &m_buffer; }
    QM::Editor::IViewEdit* CreateViewEdit(QM::Editor::IWnd*, ICodeColapsingManager*) override
    {
        QM_FAKE_MISSING;
    }
    QM::Editor::IUndoRedo* GetUndoRedo() override { QM_FAKE_MISSING; }
    void SetUndoFlag(int) override {}
    void SetText(const std::wstring&) override { QM_FAKE_MISSING; }

    QM::Editor::CDocBufferNew m_buffer;
};

class CFakeDocument;

class CFakeChildFrame : public QM::Testing::CNullChildFrame, public IHostChildFrame
{
public:
    void Release() override { delete this; }
    IStandartView* GetActiveStandartView() override;
    IView* GetActiveView() override;
    void SetHidden(bool bHide, bool bRefreshTabs) override
    {
        m_aSetHidden.push_back({bHide, bRefreshTabs});
        m_bVisible = !bHide;
    }

    CFakeDocument* m_pDocument = nullptr;
    bool m_bVisible = true;
    std::vector<std::pair<bool, bool>> m_aSetHidden;
};

class CFakeView : public IStandartView
{
public:
    explicit CFakeView(CFakeDocument* pDocument, CFakeChildFrame* pFrame)
        : m_pDocument(pDocument), m_pFrame(pFrame)
    {
    }
    void Release() override { delete this; }
    IDocument* GetDocument() override;
    void Activate(bool) override { ++m_nActivations; }
    void Close() override {}
    IChildFrame* GetChildFrame() override { return m_pFrame; }
    ICodeColapsingManager* GetCodeColapsingManager() override { return nullptr; }
    QM::Editor::IViewEdit* GetViewEdit() override { QM_FAKE_MISSING; }
    IStandartDocument* GetStandartDocument() override;

    CFakeDocument* m_pDocument;
    CFakeChildFrame* m_pFrame;
    int m_nActivations = 0;
};

class CFakeDocument : public CStorageImpl<IStandartDocument>, public IHostDocument
{
public:
    // An empty path makes an untitled document with that title.
    CFakeDocument(std::wstring sPath, std::wstring sTitle = {})
        : m_sPath(std::move(sPath)), m_sTitle(std::move(sTitle)), m_pController(new CFakeController(L""))
    {
        m_pFrame->m_pDocument = this;
    }
    ~CFakeDocument() override
    {
        sigDestroying(this);
        m_pController->Release();
        QM::Base::SafeRelease(m_pFileType);
        delete m_pView;
        delete m_pFrame;
    }

    std::wstring Text()
    {
        return static_cast<QM::Editor::IDocBuffer&>(m_pController->m_buffer).GetText(L"\n");
    }

    // IBase
    void Release() override { delete this; }
    // IDocument
    IStandartView* GetActiveView() override { return m_pView; }
    void Activate() override { ++m_nActivations; }
    std::wstring GetTitle() override { return GetPathName(); }
    std::wstring GetPathName() override { return m_sPath.empty() ? m_sTitle : m_sPath; }
    void UpdateAllViews() override {}
    bool Close() override
    {
        m_aLog->push_back(L"ask " + GetPathName());
        if (m_bRefuseClose)
            return false;
        m_bClosed = true;
        return true;
    }
    bool IsModified() override { return m_bModified; }
    void Reserved9() override {}
    void Save() override { m_aLog->push_back(L"save " + GetPathName()); }
    bool WriteToFile(const std::wstring& sPath) override
    {
        m_aLog->push_back(L"write " + sPath);
        return true;
    }
    bool Rename(const std::wstring&) override { QM_FAKE_MISSING; }
    void Reserved13(int) override {}
    bool IsHiddenClosed() override { return m_bHidden; }
    void HoldDocument(IStandartDocument*) override {}
    bool IsDirty(int) override { return false; }
    void SetDirty(int, bool) override {}
    bool IsDelegatedSave() override { return m_bDelegated; }
    bool IsDirtyInHeld(int) override { return false; }
    void Reserved20(int) override {}
    void NotifyFrameCreating(IChildFrame*) override {}
    bool IsAuxiliary() override { return false; }
    bool IsSpecialDocument() override { return false; }
    std::wstring GetTabToolTip() override { return {}; }
    void SetBackground(int) override {}
    // IStandartDocument
    std::wstring GetSourceAddress() override { return {}; }
    QM::Editor::IController* GetController() override { return m_pController; }
    IFileType* GetFileType() override { return m_pFileType; }
    void SetFileType(IFileType* pFileType) override
    {
        if (!m_pFileType)
            m_pFileType = pFileType;
        else
            QM::Base::SafeRelease(pFileType);
    }
    QM::Encoding::IEnc* GetEncoding() override { return nullptr; }
    std::wstring GetLineBreak() override { return L"\r\n"; }
    std::wstring GetExtraInfo() override { return {}; }
    void SetExtraInfo(const std::wstring&) override {}
    void SetLineBreak(const std::wstring&) override {}
    void ReloadFromDisk() override {}
    // IHostDocument
    IHostChildFrame* GetHostFrame() override { return m_pHostFrame; }
    void ClearHostFrame() override { m_pHostFrame = nullptr; }
    void SetHiddenClosed(bool bHidden) override
    {
        if (bHidden == m_bHidden)
            return;
        m_bHidden = bHidden;
        sigHiddenChanged(this, bHidden);
    }
    void AddBackgroundOpen() override { ++m_nBackgroundOpens; }
    bool HasPath() override { return !m_sPath.empty(); }
    bool SaveModified() override
    {
        m_aLog->push_back(L"question " + GetPathName());
        return !m_bRefuseClose;
    }
    int AskSaveModified() override
    {
        m_aLog->push_back(L"question " + GetPathName());
        return m_bRefuseClose ? Win::IDCANCEL : Win::IDNO;
    }
    bool ApplySaveAnswer(int nAnswer) override
    {
        if (nAnswer == Win::IDNO)
            m_bModified = false;
        return nAnswer != Win::IDCANCEL;
    }
    bool DoFileSave() override
    {
        m_aLog->push_back(L"save " + GetPathName());
        return true;
    }
    bool OnSaveDocument(const std::wstring& sPath) override
    {
        m_aLog->push_back(L"save to " + sPath);
        if (m_bSaveThrows)
            throw QM::Base::CWorkError(std::wstring(L"disk full"), __LINE__, __FILE__);
        return true;
    }

    std::wstring m_sPath;
    std::wstring m_sTitle;
    CFakeController* m_pController;
    CFakeChildFrame* m_pFrame = new CFakeChildFrame;
    CFakeView* m_pView = new CFakeView(this, m_pFrame);
    // The frame the document names as its own: the fake one unless a test gives a real one.
    IHostChildFrame* m_pHostFrame = m_pFrame;
    IFileType* m_pFileType = nullptr;
    bool m_bHidden = false;
    bool m_bModified = false;
    bool m_bRefuseClose = false;
    bool m_bDelegated = false;
    bool m_bClosed = false;
    bool m_bSaveThrows = false;
    int m_nBackgroundOpens = 0;
    int m_nActivations = 0;
    std::vector<std::wstring> m_aOwnLog;
    std::vector<std::wstring>* m_aLog = &m_aOwnLog;
};

inline IStandartView* CFakeChildFrame::GetActiveStandartView()
{
    return m_pDocument ? m_pDocument->m_pView : nullptr;
}
inline IView* CFakeChildFrame::GetActiveView()
{
    return GetActiveStandartView();
}
inline IDocument* CFakeView::GetDocument()
{
    return m_pDocument;
}
inline IStandartDocument* CFakeView::GetStandartDocument()
{
    return m_pDocument;
}

// Opens documents as the host template will: a missing path makes an untitled document.
class CFakeDocTemplate : public IDocTemplate, public IHostDocTemplate
{
public:
    ~CFakeDocTemplate()
    {
        for (CFakeDocument* p : m_aDocuments)
            delete p;
    }

    Win::POSITION GetFirstDocPosition() override { return m_aDocuments.empty() ? nullptr : ToPosition(0); }
    IDocument* GetNextDoc(Win::POSITION& pos) override
    {
        const std::size_t n = FromPosition(pos);
        pos = n + 1 < m_aDocuments.size() ? ToPosition(n + 1) : nullptr;
        return m_aDocuments[n];
    }
    void AddDocument(IDocument* pDocument) override
    {
        m_aDocuments.push_back(dynamic_cast<CFakeDocument*>(pDocument));
    }
    void RemoveDocument(IDocument* pDocument) override
    {
        m_aDocuments.erase(std::remove(m_aDocuments.begin(), m_aDocuments.end(), pDocument),
                           m_aDocuments.end());
    }
    IDocument* CreateNewDocument() override { QM_FAKE_MISSING; }
    void CloseAllDocuments(bool) override { QM_FAKE_MISSING; }
    IDocument* OpenDocumentFile(const wchar_t* pszPath, bool bMakeVisible) override
    {
        m_aOpens.push_back({pszPath ? pszPath : L"", bMakeVisible});
        m_aEncodingsSeen.push_back(s_ppOpenEncoding ? *s_ppOpenEncoding : nullptr);
        m_aExtensionsSeen.push_back(s_pNewExtension ? *s_pNewExtension : L"");
        m_aPendingSeen.push_back(m_pPending);
        if (m_bFail)
            return nullptr;
        auto* pDocument = new CFakeDocument(pszPath ? pszPath : L"",
                                            pszPath ? L"" : L"QmStudio" + std::to_wstring(++m_nUntitled));
        pDocument->m_bHidden = !bMakeVisible;
        m_aDocuments.push_back(pDocument);
        return pDocument;
    }
    void SetPendingFileType(IFileType* pFileType) override { m_pPending = pFileType; }

    // Where the template looks for what the manager hands the document's loading code.
    static inline QM::Encoding::IEnc** s_ppOpenEncoding = nullptr;
    static inline std::wstring* s_pNewExtension = nullptr;

    std::vector<CFakeDocument*> m_aDocuments;
    std::vector<std::pair<std::wstring, bool>> m_aOpens;
    std::vector<QM::Encoding::IEnc*> m_aEncodingsSeen;
    std::vector<std::wstring> m_aExtensionsSeen;
    std::vector<IFileType*> m_aPendingSeen;
    IFileType* m_pPending = nullptr;
    bool m_bFail = false;
    int m_nUntitled = 0;
};

// Claims the files with its extension, or a text that starts with its marker.
class CFakeFileType : public IFileType
{
public:
    CFakeFileType(std::wstring sExtension, std::wstring sFilter, std::wstring sMarker = {})
        : m_sExtension(std::move(sExtension)), m_sFilter(std::move(sFilter)), m_sMarker(std::move(sMarker))
    {
    }
    void Release() override { delete this; }
    std::wstring GetName() override { return m_sExtension; }
    bool IsMyDocument(IDocument* pDocument) override { return IsMyFile(pDocument->GetPathName()); }
    bool IsMyFile(const std::wstring& sPath) override
    {
        return Win::Path::ExtensionOf(sPath) == L"." + m_sExtension;
    }
    bool IsMyContent(std::shared_ptr<QM::SyntaxParser::IReader>) override { return false; }
    IFileType* Clone(IDocument*) override
    {
        auto* p = new CFakeFileType(m_sExtension, m_sFilter, m_sMarker);
        p->m_pOrigin = this;
        return p;
    }
    const std::vector<std::wstring>* GetExtensions() override { return &m_aExtensions; }
    std::wstring GetFilter() override { return m_sFilter; }
    bool IsMyDocumentContent(IDocument* pDocument) override
    {
        auto* p = dynamic_cast<CFakeDocument*>(pDocument);
        return p && !m_sMarker.empty() && p->Text().rfind(m_sMarker, 0) == 0;
    }
    Win::HICON GetIcon() override { return nullptr; }
    std::wstring GetNewFileText() override { return {}; }

    std::wstring m_sExtension;
    std::wstring m_sFilter;
    std::wstring m_sMarker;
    std::vector<std::wstring> m_aExtensions{m_sExtension};
    CFakeFileType* m_pOrigin = nullptr;
};

class CFakeReopenManager : public IReopenManager
{
public:
    void Suspend() override { ++m_nSuspends; }
    void Resume() override { ++m_nResumes; }
    void RequestCheck(int) override {}
    void RemoveIgnoredPath(const std::wstring&) override {}
    void AddIgnoredPath(const std::wstring&) override {}
    void StopWatching(const std::wstring&) override {}

    int m_nSuspends = 0;
    int m_nResumes = 0;
};

class CFakeMainFrame : public IMainFrame
{
public:
    void Release() override {}
    ICommandsStorage* GetCommandsStorage() override { QM_FAKE_MISSING; }
    IHotKeyManager* GetHotKeyManager() override { QM_FAKE_MISSING; }
    std::wstring GetDefaultBrowserPath() override { QM_FAKE_MISSING; }
    QM::Base::ITimerController* GetTimerController() override { QM_FAKE_MISSING; }
    IToolBar* GetMainToolBar() override { QM_FAKE_MISSING; }
    IMenu* GetDocumentMenu() override { QM_FAKE_MISSING; }
    IMenu* GetDefaultMenu() override { QM_FAKE_MISSING; }
    void RebuildMenu() override { ++m_nMenuRebuilds; }
    IStatusBarHandler* GetStatusBarHandler() override { QM_FAKE_MISSING; }
    IToolBar* CreateToolBar(std::wstring, Win::DWORD) override { QM_FAKE_MISSING; }
    void OnFrameShown() override {}
    IDocBarManager* GetDocBarManager() override { QM_FAKE_MISSING; }
    Kit::CMDIFrameWnd* GetFrameWnd() override { QM_FAKE_MISSING; }
    int ToggleFullScreen() override { QM_FAKE_MISSING; }
    IOutputWnd* CreateOutputWindow() override { QM_FAKE_MISSING; }
    IDlgPropertyCtrl* CreatePropertyList() override { QM_FAKE_MISSING; }
    IContextMenuManager* GetContextMenuManager() override { QM_FAKE_MISSING; }
    IContextMenu* GetTabContextMenu() override { QM_FAKE_MISSING; }
    void BringToForeground() override {}
    int MessageBoxWithLink(const std::wstring&, Win::UINT, const std::wstring&) override { QM_FAKE_MISSING; }
    void ReservedOperation() override { QM_FAKE_MISSING; }
    IToolTipManager* GetToolTipManager() override { QM_FAKE_MISSING; }
    std::wstring RunHtmlWizard(const std::wstring&, IWizardHandler*) override { QM_FAKE_MISSING; }
    IOutputBar* GetOutputBar() override { QM_FAKE_MISSING; }
    ITemplateManager* GetTemplateManager() override { QM_FAKE_MISSING; }
    IStatusBar* GetStatusBar() override { QM_FAKE_MISSING; }
    IChildFrame* GetActiveChildFrame() override { return m_pActive; }
    IChildFrame* GetOtherGroupChildFrame() override { return nullptr; }
    std::vector<IChildFrame*> GetOtherGroupChildFrames() override { return {}; }
    int MoveToOtherTabGroup() override { QM_FAKE_MISSING; }

    IChildFrame* m_pActive = nullptr;
    int m_nMenuRebuilds = 0;
};

class CFakeApplication : public CStorageImpl<IApplication>
{
public:
    void Release() override {}
    std::vector<std::wstring> GetPlugins() override { return {}; }
    std::wstring GetDataFolder() override { QM_FAKE_MISSING; }
    std::wstring GetProgramFolder() override { QM_FAKE_MISSING; }
    IQMRegistryManager* GetRegistryManager() override { return nullptr; }
    IMainFrame* GetMainFrame() override { return &m_frame; }
    IPropertyBar* GetPropertyBar() override { QM_FAKE_MISSING; }
    IASManager* GetASManager() override { return nullptr; }
    IDocManager* GetDocManager() override { return nullptr; }
    IWatchCtrl* GetWatchCtrl() override { return nullptr; }
    void SetWatchCtrl(IWatchCtrl*) override {}
    QM::Encoding::IEncoding* GetEncoding() override { return m_pEncoding; }
    void WriteProfileString(const std::wstring&, const std::wstring&, const std::wstring&) override {}
    std::wstring GetProfileString(const std::wstring&, const std::wstring&, const std::wstring& s) override
    {
        return s;
    }
    // Numbers written are read back (a test sets the user's settings so).
    void WriteProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int n) override
    {
        m_aProfileInts[sSection + L"\\" + sEntry] = n;
    }
    int GetProfileInt(const std::wstring& sSection, const std::wstring& sEntry, int n) override
    {
        const auto it = m_aProfileInts.find(sSection + L"\\" + sEntry);
        return it == m_aProfileInts.end() ? n : it->second;
    }
    std::map<std::wstring, int> m_aProfileInts;
    // The active view of the frame's active document window, as the application's.
    IView* GetActiveView() override
    {
        IView* pView = m_frame.m_pActive ? m_frame.m_pActive->GetActiveView() : nullptr;
        if (!pView)
            throw QM::Base::CWorkError(std::wstring(L"No active view"), __LINE__, __FILE__);
        return pView;
    }
    QM::Editor::IViewEdit* GetActiveViewEdit() override { QM_FAKE_MISSING; }
    QM::Editor::IViewEdit* FindActiveViewEdit() override { QM_FAKE_MISSING; }
    IResourceManager* GetResourceManager() override { return nullptr; }
    IThreadManager* GetThreadManager() override { return nullptr; }
    Win::CDocTemplate* CreateDocTemplate(const std::wstring&, Win::CRuntimeClass*,
                                         Win::CRuntimeClass*) override
    {
        QM_FAKE_MISSING;
    }
    void AddDocTemplate(Win::CDocTemplate*) override { QM_FAKE_MISSING; }
    Win::POSITION GetFirstDocTemplatePosition() override
    {
        return m_aTemplates.empty() ? nullptr : ToPosition(0);
    }
    IDocTemplate* GetNextDocTemplate(Win::POSITION& pos) override
    {
        const std::size_t n = FromPosition(pos);
        pos = n + 1 < m_aTemplates.size() ? ToPosition(n + 1) : nullptr;
        return m_aTemplates[n];
    }
    IReopenManager* GetReopenManager() override { return &m_reopen; }
    IPathNavigator* GetPathNavigator() override { return nullptr; }
    IPlugin* GetPlugin(const std::wstring&) override { return nullptr; }
    IRSSReader* GetRSSReader() override { return nullptr; }
    Controls::IControlService* GetControlService() override { return nullptr; }
    void RedrawAllChildren() override {}
    IFinderController* GetFinderController() override { return nullptr; }
    void SaveSession() override {}
    IStopCloseManager* GetStopCloseManager() override { return nullptr; }
    void WriteCrashDump(const std::wstring&, QM::Editor::IDocBuffer*) override {}

    std::vector<IDocTemplate*> m_aTemplates;
    CFakeMainFrame m_frame;
    CFakeReopenManager m_reopen;
    QM::Encoding::IEncoding* m_pEncoding = nullptr;
};

#undef QM_FAKE_MISSING

} // namespace DocFakes
