#include "Web/WebView.h"

#include "Web/Engine.h"
#include "Web/PageBridge.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/Library.h"
#include "Win/QtString.h"

#include <QtCore/QUrl>
#include <QtGui/QOpenGLContext>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

// Qt's own setter of the context every GL context of the process shares with (exported by
// QtGui; its declaration is in a private header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* pContext);

namespace Web
{

namespace
{

// The engine draws through GL contexts shared with the application's. Qt makes that shared
// context as the application starts when asked to (an attribute set before the application
// object), which loads the GL driver into every start, preview or not: a start took two to three
// times as long and 55 MB more. It is made here, once, before the engine is first loaded.
void PrepareSharedGl()
{
    if (!QOpenGLContext::globalShareContext())
    {
        auto* pContext = new QOpenGLContext; // the process's for as long as it runs
        pContext->create();
        qt_gl_set_global_share_context(pContext);
    }
}

struct SModule
{
    Engine::CreateViewFn* pfnCreate = nullptr;
    std::string sError;
    std::string sNote;
    bool bTried = false;
};

SModule& Module()
{
    static SModule s_module;
    return s_module;
}

// Opens the engine module once for the process (it stays loaded: the engine cannot be unloaded).
const SModule& LoadModule()
{
    SModule& module = Module();
    if (module.bTried)
        return module;
    module.bTried = true;
    // The engine's sandbox cannot start for root; it refuses to run unless it is off.
    if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
    {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        module.sNote = "web engine: running as root, its sandbox is off";
    }
    PrepareSharedGl();
    module.pfnCreate = reinterpret_cast<Engine::CreateViewFn*>(
        Win::LoadLayerModuleEntry(Engine::kModuleName, Engine::kCreateView, "web engine", module.sError));
    return module;
}

} // namespace

// The engine's reports, handed to the view's handlers.
class CWebView::CEvents : public Engine::IEvents
{
public:
    explicit CEvents(CWebView* pView) : m_pView(pView) {}
    bool OnNavigationRequest(const std::wstring& sUrl, bool bMainFrame, bool bUser) override
    {
        // The bridge's own empty page passes whatever the view locks; the page cannot ask for
        // it (the engine asks for it as a load the page did not ask for).
        if (bMainFrame && !bUser && m_pView->m_pBridge->IsLoadingBase() && sUrl.rfind(L"data:", 0) == 0)
            return true;
        return m_pView->OnNavigationRequest(sUrl, bMainFrame, bUser);
    }
    void OnLoadStarted() override
    {
        m_pView->m_bLoading = true;
        m_pView->m_nHttpStatus = 0;
        m_pView->m_pBridge->OnNewDocument();
        m_pView->OnLoadStarted();
    }
    void OnLoadProgress(int nPercent) override { m_pView->OnLoadProgress(nPercent); }
    void OnLoadFinished(bool bOk) override
    {
        m_pView->m_bLoading = false;
        m_pView->m_pBridge->OnLoadFinished(bOk);
        m_pView->OnLoadFinished(bOk);
    }
    void OnHttpStatus(int nStatus) override
    {
        m_pView->m_nHttpStatus = nStatus;
        m_pView->OnHttpStatus(nStatus);
    }
    void OnUrlChanged(const std::wstring& sUrl) override { m_pView->OnUrlChanged(sUrl); }
    void OnLinkHovered(const std::wstring& sUrl) override { m_pView->OnLinkHovered(sUrl); }
    void OnHistoryChanged(bool bBack, bool bForward) override { m_pView->OnHistoryChanged(bBack, bForward); }
    bool OnContextMenu(Win::POINT pt) override { return m_pView->OnContextMenuRequest(pt); }
    void OnAgentReport(const std::wstring& sKind, const std::wstring& sData) override
    {
        if (sKind == L"domevent")
            m_pView->m_pBridge->OnAgentEvent(sData);
        else if (sKind == L"sheets")
            m_pView->m_pBridge->OnSheetsSettled(sData);
        else if (sKind == L"shown")
            m_pView->m_pBridge->OnShown();
        else
            m_pView->OnAgentReport(sKind, sData);
    }

private:
    CWebView* m_pView;
};

CWebView::CWebView() : m_pEvents(std::make_unique<CEvents>(this)), m_pBridge(std::make_shared<CPageBridge>(*this)) {}

CWebView::~CWebView()
{
    m_pEngine.reset();
}

std::string CWebView::GetEngineError()
{
    return Module().sError;
}

std::string CWebView::GetEngineStartNote()
{
    return Module().sNote;
}

bool CWebView::Create(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rect, Win::DWORD dwStyle,
                      const std::wstring& sText, Win::DWORD dwExStyle)
{
    if (!Win::CView::Create(pParent, nID, rect, dwStyle, sText, dwExStyle))
        return false;
    const SModule& module = LoadModule();
    if (module.pfnCreate && GetWidget())
    {
        m_pEngine.reset(module.pfnCreate(GetWidget(), m_pEvents.get()));
        m_pEngine->SetScriptsEnabled(m_bScriptsEnabled);
        if (m_bLocalOnly)
            m_pEngine->SetLocalOnly(true);
    }
    return true;
}

void CWebView::OnDestroy()
{
    // The engine's view goes while its window is still there.
    m_pEngine.reset();
    Win::CView::OnDestroy();
}

void CWebView::Navigate(const std::wstring& sUrl, bool bBypassCache)
{
    if (m_pEngine)
        m_pEngine->Load(sUrl, bBypassCache);
}

void CWebView::LoadHtml(const std::wstring& sHtml, const std::wstring& sBaseUrl)
{
    if (m_pEngine)
        m_pEngine->LoadHtml(sHtml, sBaseUrl);
}

void CWebView::GoBack()
{
    if (m_pEngine)
        m_pEngine->Back();
}

void CWebView::GoForward()
{
    if (m_pEngine)
        m_pEngine->Forward();
}

void CWebView::Reload(bool bBypassCache)
{
    if (m_pEngine)
        m_pEngine->Reload(bBypassCache);
}

void CWebView::Stop()
{
    if (m_pEngine)
        m_pEngine->Stop();
}

std::wstring CWebView::GetLocationUrl() const
{
    return m_pEngine ? m_pEngine->GetUrl() : std::wstring();
}

bool CWebView::CanGoBack() const
{
    return m_pEngine && m_pEngine->CanGoBack();
}

bool CWebView::CanGoForward() const
{
    return m_pEngine && m_pEngine->CanGoForward();
}

void CWebView::SetScriptsEnabled(bool bEnabled)
{
    m_bScriptsEnabled = bEnabled;
    if (m_pEngine)
        m_pEngine->SetScriptsEnabled(bEnabled);
}

bool CWebView::AreScriptsEnabled() const
{
    return m_bScriptsEnabled;
}

void CWebView::SetLocalOnly(bool bLocalOnly)
{
    m_bLocalOnly = bLocalOnly;
    if (m_pEngine)
        m_pEngine->SetLocalOnly(bLocalOnly);
}

void CWebView::RunAgentScript(const std::wstring& sScript, std::function<void(const std::wstring&)> fnResult)
{
    if (m_pEngine)
        m_pEngine->RunScript(sScript, true, std::move(fnResult));
}

void CWebView::RequestAgentReport()
{
    RunAgentScript(L"window.__qmAgent && window.__qmAgent.reportNow(); 0");
}

void CWebView::RunPageScript(const std::wstring& sScript, std::function<void(const std::wstring&)> fnResult)
{
    if (m_pEngine)
        m_pEngine->RunScript(sScript, false, std::move(fnResult));
}

bool CWebView::HasPageFocus() const
{
    return m_pEngine && m_pEngine->HasPageFocus();
}

void CWebView::FocusPage()
{
    if (m_pEngine)
        m_pEngine->FocusPage();
}

std::wstring NormalizeUrl(const std::wstring& sText)
{
    if (sText.empty())
        return sText;
    const QUrl url = QUrl::fromUserInput(Win::ToQString(sText), QString(), QUrl::AssumeLocalFile);
    return url.isValid() ? Win::FromQString(url.toString()) : sText;
}

namespace
{

std::mutex g_tempMutex;
std::string g_sTempFolder;

// Removes the folder and the files left in it (it holds no folders).
void RemoveTempFolder()
{
    std::lock_guard lock(g_tempMutex);
    if (g_sTempFolder.empty())
        return;
    if (DIR* pDir = ::opendir(g_sTempFolder.c_str()))
    {
        while (const dirent* pEntry = ::readdir(pDir))
        {
            const std::string sName = pEntry->d_name;
            if (sName != "." && sName != "..")
                ::unlink((g_sTempFolder + "/" + sName).c_str());
        }
        ::closedir(pDir);
    }
    ::rmdir(g_sTempFolder.c_str());
    g_sTempFolder.clear();
}

} // namespace

std::wstring GetPrivateTempFolder()
{
    std::lock_guard lock(g_tempMutex);
    if (g_sTempFolder.empty())
    {
        const char* pszBase = std::getenv("TMPDIR");
        std::string sTemplate = std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/quillmere-XXXXXX";
        // mkdtemp makes the folder with mode 0700 under a name nobody could take first.
        if (!::mkdtemp(sTemplate.data()))
            throw Win::CSystemError("cannot make a private temporary folder in " + sTemplate, errno);
        g_sTempFolder = sTemplate;
        std::atexit(RemoveTempFolder);
    }
    return Win::FromOsPath(g_sTempFolder);
}

std::wstring WriteUniqueTempFile(const std::wstring& sPrefix, const std::wstring& sSuffix, const std::string& sBytes)
{
    const std::string sSuffixOs = Win::ToOsPath(sSuffix);
    std::string sPath = Win::ToOsPath(GetPrivateTempFolder()) + "/" + Win::ToOsPath(sPrefix) + "XXXXXX" + sSuffixOs;
    const int fd = ::mkstemps(sPath.data(), int(sSuffixOs.size()));
    if (fd < 0)
        throw Win::CSystemError("cannot make a temporary file " + sPath, errno);
    std::size_t nDone = 0;
    while (nDone < sBytes.size())
    {
        const ssize_t n = ::write(fd, sBytes.data() + nDone, sBytes.size() - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int nError = errno;
            ::close(fd);
            ::unlink(sPath.c_str());
            throw Win::CSystemError("cannot write the temporary file " + sPath, nError);
        }
        nDone += std::size_t(n);
    }
    if (::close(fd) != 0)
    {
        const int nError = errno;
        ::unlink(sPath.c_str());
        throw Win::CSystemError("cannot write the temporary file " + sPath, nError);
    }
    return Win::FromOsPath(sPath);
}

} // namespace Web
