#include "Quillmere/Browsers/ViewInBrowser.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Quillmere/Browsers/DesktopBrowsers.h"
#include "Win/File.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Process.h"

namespace QM::Browsers
{

namespace
{

// F2, F6, F7, F8, F9: entry 0 for the default browser, then by position.
constexpr int kKeys[] = {113, 117, 118, 119, 120};

} // namespace

CViewInBrowserCtrl::CViewInBrowserCtrl(QM::SDK::IApplication* pApp, bool bDefault, const std::wstring& sName,
                                       std::wstring sExec, int nPosition)
    : CEmptyCmd(bDefault ? sName + L" (Default)" : sName), m_pApp(pApp), m_sExec(std::move(sExec)),
      m_bDefault(bDefault), m_nPosition(bDefault ? 0 : nPosition)
{
}

std::vector<QM::SDK::SHotKey> CViewInBrowserCtrl::GetDefaultHotKeys()
{
    if (m_bDefault)
        return {{kKeys[0], 0}};
    if (m_nPosition >= 1 && m_nPosition <= 3)
        return {{kKeys[m_nPosition], QM::SDK::kHotKeyCtrl}};
    return {};
}

void CViewInBrowserCtrl::Execute(int)
{
    const std::wstring sUrl = GetUrl();
    if (!sUrl.empty())
        Win::StartDetachedProgram(BrowserArguments(m_sExec, sUrl));
}

void CViewInBrowserCtrl::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI && m_bDefault)
        pCmdUI->SetCheck(1);
}

std::wstring CViewInBrowserCtrl::GetUrl()
{
    QM_CHECK_ALIVE(m_pApp);
    QM::SDK::IDocManager* pDocManager = m_pApp->GetDocManager();
    QM::SDK::IDocument* pDoc = nullptr;
    try
    {
        pDoc = pDocManager ? pDocManager->GetActiveDocument() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        // The manager's answer when no document window is active.
    }
    if (!pDoc)
        return {};
    QM_CHECK_ALIVE(pDoc);
    pDoc->Save();
    // A save-as the user cancelled leaves the document without a file (its path is its title
    // then): nothing to show.
    const std::wstring sPath = pDoc->GetTitle();
    return Win::IsFile(sPath) ? sPath : std::wstring();
}

CViewInBrowserCtrlHttp::CViewInBrowserCtrlHttp(QM::SDK::IApplication* pApp, bool bDefault, const std::wstring& sName,
                                               std::wstring sExec, int nPosition,
                                               QM::Base::ILocalPhpServers* pServers)
    : CViewInBrowserCtrl(pApp, bDefault, sName + L"(virtual host URL)", std::move(sExec), nPosition),
      m_pServers(pServers)
{
}

std::vector<QM::SDK::SHotKey> CViewInBrowserCtrlHttp::GetDefaultHotKeys()
{
    if (m_bDefault)
        return {{kKeys[0], QM::SDK::kHotKeyAlt}};
    if (m_nPosition >= 1 && m_nPosition <= 4)
        return {{kKeys[m_nPosition], QM::SDK::kHotKeyAlt}};
    return {};
}

std::wstring CViewInBrowserCtrlHttp::GetUrl()
{
    const std::wstring sPath = CViewInBrowserCtrl::GetUrl();
    if (sPath.empty())
        return {};
    std::wstring sUrl = QM::Base::ServedAddress(sPath, m_pApp, m_pServers);
    for (wchar_t& c : sUrl)
        if (c == L'\\')
            c = L'/';
    return sUrl;
}

CViewInBrowserManager::CViewInBrowserManager(QM::SDK::IMainFrame* pFrame, QM::SDK::IApplication* pApp)
    : m_pApp(pApp), m_servers(pApp)
{
    m_fillMenu = pFrame->sigFillDSMenu.connect([this](QM::SDK::IMenu* pMenu) { OnFillMenu(pMenu); });
}

CViewInBrowserManager::~CViewInBrowserManager()
{
    m_nValid = 100;
}

void CViewInBrowserManager::OnFillMenu(QM::SDK::IMenu* pMenu)
{
    const boost::shared_ptr<QM::SDK::IMenuItem> pView = pMenu->GetItem({L"&View"});
    const boost::shared_ptr<QM::SDK::IMenuItem> pSub =
        pView->AddSubMenu(new QM::SDK::CEmptyCmd(L"&View In Browser"), -1);
    // The entries are read once for both questions: a desktop may hold hundreds.
    const std::vector<SDesktopBrowser> aBrowsers = FindDesktopBrowsers();
    const std::wstring sDefaultId = FindDefaultBrowserId(aBrowsers);
    // The application's servers, which the preview shares: one origin and one process per folder.
    QM::Base::ILocalPhpServers* pServers = QM::Base::FindSharedLocalServers(m_pApp);
    if (!pServers)
        pServers = &m_servers;
    int nCounter = 1;
    for (const SDesktopBrowser& browser : aBrowsers)
    {
        const bool bDefault = browser.sId == sDefaultId;
        const int nPosition = bDefault ? 0 : nCounter++;
        // The default browser's pair goes first, its served-address command above the direct one.
        const int nAt = bDefault ? 0 : -1;
        pSub->AddCommand(new CViewInBrowserCtrl(m_pApp, bDefault, browser.sName, browser.sExec, nPosition), nAt, 0);
        pSub->AddCommand(
            new CViewInBrowserCtrlHttp(m_pApp, bDefault, browser.sName, browser.sExec, nPosition, pServers), nAt, 0);
    }
}

std::wstring CViewInBrowserManager::GetDefaultBrowserPath()
{
    const std::vector<std::wstring> aArgs = SplitExec(FindDefaultBrowser().sExec);
    return aArgs.empty() ? std::wstring() : aArgs.front();
}

} // namespace QM::Browsers
